#pragma once
// What the start-up builds right after the login: the import rules, which
// let the database import read the text exports of older database versions,
// the version of the connected database, and the catalogue of every table
// and stored procedure the program knows (MainConnector.Infos) with its
// module, description and the privileges an account needs on it.
#include <QList>
#include <QString>

// One import rule. Version .. Value05 and Info are fixed here; Active, Index
// and Done belong to the import, which applies the rules.
struct TIBImportRule {
    int Version = 0; // the database version whose exports the rule converts
    QString Table;
    QString Field;
    QString Rule; // "Delete", "Rename", "RenameAndReplace", "RenameTable", ...
    QString Value01;
    QString Value02;
    QString Value03;
    QString Value04;
    QString Value05;
    bool Active = false;
    int Index = 0;
    bool Done = false;
    QString Info;
};

// The import rules in the order they are applied; built once per run.
extern QList<TIBImportRule> ImportRules;

// Appends one rule to ImportRules.
void AddImportRule(int version, const QString& table, const QString& field, const QString& rule,
                   const QString& value01, const QString& value02, const QString& value03, const QString& value04,
                   const QString& value05, const QString& info);
// Appends the program's 95 import rules to ImportRules.
void CreateImportRules();

// Appends one entry to MainConnector.Infos; module and info are translated.
void AddDatabaseObject(const QString& otherApp, const QString& name, const QString& module, const QString& info,
                       const QString& needRead, const QString& needWrite, const QString& needExecute);
// Reads MainConnector.DatabaseVersion from T_SY10000 through the main data
// module's query (kept when the table holds no row), then rebuilds
// MainConnector.Infos: the tables, then the stored procedures.
void LoadDatabaseCatalogue();
