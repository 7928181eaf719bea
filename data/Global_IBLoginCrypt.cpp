/*
 * Finds the database, builds its connection string and opens it. LoadLogin sets the user and calls
 * ConnectDatabase, which in single-user mode first fills MainConnector from
 * SingleUserDatabaseName, then has ConnectionString turn the connector into the name to open.
 * MainConnector needs its database and transaction before that.
 */
#include "data/Global_IBLoginCrypt.h"

#include "core/Globals.h"
#include "core/IBConnector.h"
#include "core/Translation.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"

#include <QCoreApplication>
#include <QFile>

const QString DatabaseBaseName = QStringLiteral("kelmar_cm");

QString SingleUserDatabaseName()
{
    const QString programData = ProgramFolder + QStringLiteral("/Data/") + DatabaseBaseName;
    QString name = programData + QStringLiteral(".IB");
    const QString dataBase = DataFolder + QLatin1Char('/') + DatabaseBaseName;
    // The loop goes on after a hit, so later candidates win: with a .FB file in the data folder
    // and a .IB file in the program folder, the latter is used.
    for (const QString& candidate : {dataBase + QStringLiteral(".FB"), dataBase + QStringLiteral(".IB"),
                                     programData + QStringLiteral(".FB"), programData + QStringLiteral(".IB")}) {
        if (QFile::exists(candidate))
            name = candidate;
    }
    return name;
}

QString ConnectionString(const TIBConnector& c)
{
    // Compared in lower case, so the "TCP/IP" and "Local" set by ConnectDatabase match.
    const QString p = c.Protocol.toLower();
    if (p == QLatin1String("local"))
        return c.DatabaseName;
    if (p == QLatin1String("tcp/ip"))
        return c.Server + QLatin1Char(':') + c.DatabaseName;
    if (p == QLatin1String("netbeui"))
        return QStringLiteral("\\\\") + c.Server + QLatin1Char('\\') + c.DatabaseName;
    if (p == QLatin1String("spx"))
        return c.Server + QLatin1Char('@') + c.DatabaseName;
    // An unknown protocol keeps the name the database component already has.
    return c.Database ? c.Database->DatabaseName : QString();
}

bool ConnectDatabase(const QString& iPassword, QString* error)
{
    TIBConnector& c = MainConnector;
    IBDatabase* db = c.Database;
    db->Close();
    db->Params.clear();
    db->Params.insert(QStringLiteral("user_name"), c.User);
    // Without a password the parameter is left out instead of being sent empty.
    if (!iPassword.isEmpty())
        db->Params.insert(QStringLiteral("password"), iPassword);
    db->Params.insert(QStringLiteral("lc_ctype"), c.CharacterSet.isEmpty() ? QStringLiteral("UTF8") : c.CharacterSet);
    if (ConnectionMode == QLatin1String("SingleUser")) {
        c.Protocol = QStringLiteral("Local");
        c.Server.clear();
        c.DatabaseName = SingleUserDatabaseName();
        // Here the file is reached through the local server: the path /d/x.FB becomes
        // localhost:/d/x.FB.
        if (OperatingSystemName() == QLatin1String("Unknown")) {
            c.Server = QStringLiteral("localhost");
            c.Protocol = QStringLiteral("TCP/IP");
        }
    }
    // Has to follow the block above, which may replace protocol, server and path.
    db->DatabaseName = ConnectionString(c);
    db->SQLDialect = 3;
    try {
        db->Open();
        // Inside the try as well, so a transaction that can't start also counts as a failed
        // connect.
        c.Transaction->StartTransaction();
    } catch (const EIBError& e) {
        if (error)
            *error = e.Message();
        return false;
    }
    return true;
}

void LoadLogin()
{
    if (ConnectionMode == QLatin1String("SingleUser")) {
        MainConnector.User = QStringLiteral("SYSDBA");
        QString error;
        if (ConnectDatabase(QString(), &error))
            return;
        ShowMessage(TranslateText(QStringLiteral("Bei der Verbindung zur Datenbank ist ein Fehler aufgetreten."))
                    + QStringLiteral("\r\n\r\n") + error);
    } else {
        ShowMessage(TranslateText(QStringLiteral("Die Anmeldung am Datenbankserver ist noch nicht verfügbar.")));
    }
    // Reached after either message; only a successful connect returns earlier.
    QuitRequested = true;
    QCoreApplication::exit(0);
}
