#pragma once
// Login and connect of the main database.
#include <QString>

struct TIBConnector;

// Base name of the single-user database file (".FB" or ".IB" is appended).
extern const QString DatabaseBaseName;

// The single-user database file: the last existing of the four candidates
// (documents data folder .FB, .IB, program folder Data/ .FB, .IB); the
// program folder's ".IB" name when none exists.
QString SingleUserDatabaseName();

// The connection string of a connector by its protocol: "local" the path,
// "tcp/ip" server:path, "netbeui" \\server\path, "spx" server@path.
QString ConnectionString(const TIBConnector& connector);

// Opens MainConnector's connection with the given server password and starts
// its one transaction. On a database error returns false and gives the
// server's message in error.
bool ConnectDatabase(const QString& iPassword, QString* error);

// The login of the start-up. Single-user mode connects as SYSDBA without
// asking; a failed connection shows "Bei der Verbindung zur Datenbank ist
// ein Fehler aufgetreten." with the server's message and ends the program
// (QuitRequested).
void LoadLogin();
