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
class QSettings;

// One entry of the catalogue of database objects (used by the window of
// database privileges). The marks are texts: "T", "F", or "-" where a mark
// does not apply (NeedExecute of a table, NeedRead and NeedWrite of a
// procedure).
struct TIBInfos {
    QString OtherApp;    // "F": the object is this program's
    QString Name;        // table or procedure
    QString Module;      // translated
    QString Info;        // short description, translated
    QString NeedRead;    // every account needs the select privilege ("F": no account holds any)
    QString NeedWrite;   // every account, also a read-only one, needs all privileges
    QString NeedExecute; // every account, also a read-only one, needs to execute it
};

struct TIBConnector {
    IBDatabase* Database = nullptr;
    IBTransaction* Transaction = nullptr;
    QObject* Security = nullptr;     // the user administration service, where bound
    QList<IBEvents*> Events;
    QString Protocol = QStringLiteral("Local"); // "Local", "TCP/IP", "NetBEUI", "SPX"
    QString Server;
    QString DatabaseName;
    QString DatabaseVersion;         // read after the login; empty when the database holds none
    QString CharacterSet;
    bool Embedded = false;
    QString User = QStringLiteral("SYSDBA");
    QString EditUser;
    QString Pass;                    // as typed; memory only
    bool SavePass = false;
    int MaxRecords = 10000;
    QString RegistrySection;
    QList<TIBInfos> Infos;           // the catalogue of database objects (main connection only)
    QStringList NoExport;
};

extern TIBConnector MainConnector;
extern TIBConnector ServerConnector;

// Whether an account name is the administrator's, SYSDBA: in any letter case
// and with blanks around it, as the server compares names.
bool IsSYSDBA(const QString& account);
// Whether the logged-in user (MainConnector.User) is SYSDBA.
bool LoggedInAsSYSDBA();

// The stored values of a connection record in its settings section
// (RegistrySection): Protocol, Server, Database, User, SavePass, MaxRecords
// with their defaults "Local", "", "", "SYSDBA", false, 10000. Passwords are
// not among them: a saved password lives in the desktop's secret store.
void ReadConnectionValues(TIBConnector& connector);
void WriteConnectionValues(const TIBConnector& connector);
// Only "MaxRecords" of the record's section, in an open block of the store
// (the settings dialog changes nothing else of the record); nothing without
// a section.
void WriteConnectionMaxRecords(QSettings& reg, const TIBConnector& connector);
