/*
 * Turns the fixed rows of DB_CatalogueEntries into the lists the program works with: import rules
 * into ImportRules, tables and procedures into MainConnector.Infos. The rules need no database,
 * while LoadDatabaseCatalogue needs the main data module with an open connection. At the end the
 * unit adds its reset to the "data" group.
 */
#include "data/connection/DB_Catalogue.h"
#include "data/DataGlobals.h"
#include "core/language/Global_Language.h"
#include "core/util/IBConnector.h"
#include "data/connection/DB_CatalogueEntries.h"
#include "data/connection/DB_Interbase.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"

QList<TIBImportRule> ImportRules;

void AddImportRule(int version, const QString& table, const QString& field, const QString& rule,
                   const QString& value01, const QString& value02, const QString& value03, const QString& value04,
                   const QString& value05, const QString& info)
{
    TIBImportRule r;
    r.Version = version;
    r.Table = table;
    r.Field = field;
    r.Rule = rule;
    r.Value01 = value01;
    r.Value02 = value02;
    r.Value03 = value03;
    r.Value04 = value04;
    r.Value05 = value05;
    r.Info = info;
    // Active, Index and Done keep their defaults, false, 0 and false, until the import sets them.
    ImportRules.append(r);
}

void CreateImportRules()
{
    for (const TImportRuleRow& r : ImportRuleRows())
        AddImportRule(r.Version, QString::fromUtf8(r.Table), QString::fromUtf8(r.Field), QString::fromUtf8(r.Rule),
                      QString::fromUtf8(r.Value01), QString::fromUtf8(r.Value02), QString::fromUtf8(r.Value03),
                      QString::fromUtf8(r.Value04), QString::fromUtf8(r.Value05), QString::fromUtf8(r.Info));
}

void AddDatabaseObject(const QString& otherApp, const QString& name, const QString& module, const QString& info,
                       const QString& needRead, const QString& needWrite, const QString& needExecute)
{
    // The values fill the entry by position, so their order has to follow its fields. The texts
    // are translated now; after a change of language they stay as they are until the catalogue is
    // rebuilt.
    MainConnector.Infos.append(
        {otherApp, name, TranslateText(module), TranslateText(info), needRead, needWrite, needExecute});
}

void LoadDatabaseCatalogue()
{
    IBQuery* q = DB_Interbase_Form->IBQuery_;
    q->Close();
    q->SetSQL(QStringList{QStringLiteral("select distinct "), QStringLiteral("  A.VERSIO      "),
                          QStringLiteral("from T_SY10000 A")});
    q->Open();
    q->First();
    if (!q->Eof())
        MainConnector.DatabaseVersion = q->FieldByName(QStringLiteral("VERSIO"))->AsString();
    q->Close();

    const QString yes = QStringLiteral("T"), no = QStringLiteral("F"), none = QStringLiteral("-");
    // Without this a second load would list each object twice.
    MainConnector.Infos.clear();
    // A needed table that accounts may hold privileges on gets read T, write T and execute "-";
    // one that is not needed gets read T, write F.
    for (const TCatalogueRow& t : CatalogueTables())
        AddDatabaseObject(no, QString::fromUtf8(t.Name), QString::fromUtf8(t.Module), QString::fromUtf8(t.Info),
                          t.NoAccount ? no : yes, t.Needed ? yes : no, none);
    // For procedures only the execute privilege counts: T when needed, else F, with "-" for read
    // and write.
    for (const TCatalogueRow& p : CatalogueProcedures())
        AddDatabaseObject(no, QString::fromUtf8(p.Name), QString::fromUtf8(p.Module), QString::fromUtf8(p.Info), none,
                          none, p.Needed ? yes : no);
}

// --- start values ------------------------------------------------------------

namespace {
// Has to stay below the definition of ImportRules: globals of one unit are initialized from top to
// bottom, so the list exists and is still empty here.
const kc::platform::TStartValues CatalogueStartValues(ImportRules);
}

void kc::data::ResetCatalogueGlobals() { CatalogueStartValues.Restore(); }

namespace {
// The constant exists for its initializer, which adds the reset as the program starts, before
// ResetDataGlobals can be called from main.
const bool CatalogueResetAdded = kc::platform::AddGlobalsReset("data", &kc::data::ResetCatalogueGlobals);
}
