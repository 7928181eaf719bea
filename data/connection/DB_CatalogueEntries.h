#pragma once
// The fixed rows behind the catalogue of database objects and the import
// rules (DB_Catalogue), in their order.
#include <span>

struct TCatalogueRow {
    const char* Module;
    const char* Name;
    const char* Info;
    bool Needed; // tables: every account needs all privileges; procedures: the execute privilege
    // Tables: no account holds a privilege on it (it is read and written
    // through a view of the catalogue); procedures: unused.
    bool NoAccount = false;
};

struct TImportRuleRow {
    int Version;
    const char* Table;
    const char* Field;
    const char* Rule;
    const char* Value01;
    const char* Value02;
    const char* Value03;
    const char* Value04;
    const char* Value05;
    const char* Info;
};

std::span<const TCatalogueRow> CatalogueTables();
std::span<const TCatalogueRow> CatalogueProcedures();
std::span<const TImportRuleRow> ImportRuleRows();
