#pragma once
// Everything the program knows about one database connection: the record
// that the start-up binds to the data modules' components, that the settings
// store loads and saves, and that the login fills.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class IBDatabase;
class IBTransaction;
class IBEvents;

// One entry of the catalogue of database objects (used for privileges and
// the database export).
struct TIBInfos {
    QString OtherApp;
    QString Name;
    QString Module;
    QString Info;
    bool NeedRead = false;
    bool NeedWrite = false;
    bool NeedExecute = false;
};

struct TIBConnector {
    IBDatabase* Database = nullptr;
    IBTransaction* Transaction = nullptr;
    QObject* Security = nullptr;     // the user administration service, where bound
    QList<IBEvents*> Events;
    QString Protocol = QStringLiteral("Local"); // "Local", "TCP/IP", "NetBEUI", "SPX"
    QString Server;
    QString DatabaseName;
    QString DatabaseVersion;
    QString CharacterSet;
    bool Embedded = false;
    QString User = QStringLiteral("SYSDBA");
    QString EditUser;
    QString Pass;                    // as typed; memory only
    bool SavePass = false;
    int MaxRecords = 10000;
    QString RegistrySection;
    QList<TIBInfos> Infos;
    QStringList NoExport;
};

extern TIBConnector MainConnector;
extern TIBConnector ServerConnector;

// The stored values of a connection record in its settings section
// (RegistrySection): Protocol, Server, Database, User, SavePass, MaxRecords
// with their defaults "Local", "", "", "SYSDBA", false, 10000. Passwords are
// not among them: a saved password lives in the desktop's secret store.
void ReadConnectionValues(TIBConnector& connector);
void WriteConnectionValues(const TIBConnector& connector);
