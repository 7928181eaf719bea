/*
 * Builds and fills the program's fixed code lists as memory tables, all described by one table of
 * definitions. The constructor creates each table and its data source from that description,
 * OpenLocal fills them with translated texts, and LoadINTDOM fills the domain list separately from
 * a database table. Until those two run the lists hold no rows. The file also turns the chosen
 * customer/supplier values into an SQL condition, taking them from a function that can be
 * installed later.
 */
#include "data/services/DB_InterbaseLocal.h"

#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageList.h"
#include "data/connection/DB_Interbase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"

#include <utility>

TDB_InterbaseLocal_Form* DB_InterbaseLocal_Form = nullptr;

namespace {

// Size is the length of a text column and 0 for integers. A null Label leaves the field's display
// label untouched.
struct TColumnDef {
    const char* Name;
    TFieldType Type;
    int Size;
    const char* Label;
};

// One fixed list: its code and text columns and its rows (code, German
// text) in their order.
struct TLocalListDef {
    const char* Name;
    // A pointer to member ties the description to the form's variable, so the constructor and
    // OpenLocal can reach every list in a loop.
    TMemTable* TDB_InterbaseLocal_Form::*Member;
    TColumnDef Code;
    TColumnDef Text;
    QList<std::pair<QVariant, const char*>> Rows;
};

using M = TDB_InterbaseLocal_Form;
constexpr TFieldType Str = TFieldType::ftString;
constexpr TFieldType Int = TFieldType::ftInteger;

// T_TURMET and T_COSMET share these codes, T_COSMET adding 4 and 5. T_PAYMET has its own rows:
// there 2 means "Vorperiode", which is 3 here, so codes cannot be carried from one list to the
// other.
const QList<std::pair<QVariant, const char*>> MethodRows = {
    {0, "Eingabe"}, {1, "Fixer Monatswert"}, {2, "Saisonverlauf"}, {3, "Vorperiode"}};

// The lists in the order OpenLocal fills them; T_INTDOM last (filled by
// LoadINTDOM). T_BEWERT's rows are made from the word "Bewertung".
const QList<TLocalListDef>& LocalListDefs()
{
    // Built once, on the first call, and kept with the German texts. Translation happens at each
    // fill, so OpenLocal can run again after a change of language.
    static const QList<TLocalListDef> defs = {
        {"T_YESNO", &M::T_YESNO, {"YESNO", Str, 1, nullptr}, {"YNCAP", Str, 50, "Text"}, {{"T", "Ja"}, {"F", "Nein"}}},
        {"T_REFTYP", &M::T_REFTYP, {"REFTYP", Str, 5, nullptr}, {"REFTXT", Str, 20, "Bezug"},
         {{"ALL", "Allgemein"}, {"KAM", "Kampagne"}, {"PRJ", "Projekte"}}},
        {"T_PRJSTA", &M::T_PRJSTA, {"PRJSTA", Str, 5, "Nummer"}, {"STATXT", Str, 20, "Status"},
         {{"RUN", "Läuft"}, {"PLN", "In Planung"}, {"FIN", "Abgeschlossen"}, {"STO", "Abgebrochen"}}},
        {"T_KUNLIF", &M::T_KUNLIF, {"KUNLIF", Str, 5, nullptr}, {"KULTXT", Str, 50, "Kunden/Lieferant"},
         {{"KUN", "Kunden"}, {"LIF", "Lieferanten"}, {"OTH", "Kein Kunde oder Lieferanten"}}},
        {"T_FAKTYP", &M::T_FAKTYP, {"FAKTYP", Str, 5, "Nummer"}, {"FATTXT", Str, 50, "Typ"},
         {{"ANG", "Angebot"}, {"REC", "Rechnung"}}},
        {"T_FAKART", &M::T_FAKART, {"FAKART", Str, 5, "Nummer"}, {"FAATXT", Str, 50, "Art"},
         {{"VER", "Verkauf"}, {"EIN", "Einkauf"}}},
        {"T_FAKSTA", &M::T_FAKSTA, {"FAKSTA", Str, 10, "Nummer"}, {"FASTXT", Str, 50, "Status"},
         {{"ANG_OFF", "Angebot offen"},
          {"ANG_ABG", "Angebot abgelehnt"},
          {"ANG_GEA", "Angebot geändert"},
          {"ANG_ANG", "Angebot angenommen"},
          {"ANG_GEL", "Angebot angenommen und geliefert"},
          {"ANG_BER", "Angebot angenommen, geliefert und berechnet"},
          {"REC_OFF", "Rechnung offen"},
          {"REC_BEZ", "Rechnung bezahlt"}}},
        {"T_TURMET", &M::T_TURMET, {"METHOD", Int, 0, nullptr}, {"METTXT", Str, 50, nullptr}, MethodRows},
        {"T_PAYMET", &M::T_PAYMET, {"METHOD", Int, 0, nullptr}, {"METTXT", Str, 50, nullptr},
         {{0, "Eingabe"}, {1, "Fixer Monatswert"}, {2, "Vorperiode"}}},
        {"T_COSMET", &M::T_COSMET, {"METHOD", Int, 0, nullptr}, {"METTXT", Str, 50, nullptr},
         MethodRows + QList<std::pair<QVariant, const char*>>{{4, "Umsatz"}, {5, "Personalkosten"}}},
        {"T_BEWERT", &M::T_BEWERT, {"BEWERT", Int, 0, "Nummer"}, {"BEWTXT", Str, 50, "Bewertung"}, {}},
        {"T_ACTTYP", &M::T_ACTTYP, {"ACTTYP", Str, 10, "Nummer"}, {"ACTTXT", Str, 50, "Typ"},
         {{"TER", "Termine"},
          {"AUF", "Aufgaben"},
          {"EMA", "E-Mails"},
          {"PRJ_VOR", "Projekte/Vorgänge aus Mitarbeiterzuordnung"},
          {"PRJ_TAE", "Projekte/Tätigkeiten"}}},
        {"T_INTDOM", &M::T_INTDOM, {"INTDOM", Int, 0, "Nummer"}, {"INDTXT", Str, 253, "Domain"}, {}},
    };
    return defs;
}

void AddColumn(TMemTable* t, const TColumnDef& c)
{
    TField* f = t->AddField(QString::fromLatin1(c.Name), c.Type, c.Size);
    if (c.Label)
        f->DisplayLabel = QString::fromUtf8(c.Label);
}

// Closes the list and opens it empty.
void Reopen(TMemTable* t)
{
    t->Close();
    t->Open();
    t->EmptyTable();
}

void AppendRow(TMemTable* t, const QVariant& code, const QString& text)
{
    // Fields are addressed by position, which relies on the constructor adding the code column
    // before the text column.
    t->Append();
    t->Fields().at(0)->SetValue(code);
    t->Fields().at(1)->SetValue(text);
    t->Post();
}

} // namespace

TDB_InterbaseLocal_Form::TDB_InterbaseLocal_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DB_InterbaseLocal_Form"));
    for (const TLocalListDef& def : LocalListDefs()) {
        auto* t = new TMemTable(this);
        const QString name = QString::fromLatin1(def.Name);
        t->setObjectName(name);
        t->Name = name;
        AddColumn(t, def.Code);
        AddColumn(t, def.Text);
        t->KeyFields = QStringList{QString::fromLatin1(def.Code.Name)};
        this->*def.Member = t;
        // The form must be the direct parent and the name must end in "_Data", because
        // DataSourceOf searches exactly that way: "T_YESNO" finds "T_YESNO_Data".
        auto* source = new TDataSource(t, this);
        source->setObjectName(name + QStringLiteral("_Data"));
        source->Name = source->objectName();
    }
    // The source is looked up at each call and not copied here, so one installed after the form
    // was created still takes effect.
    FilterKUNLIFValues = [] { return FilterKUNLIFSource() ? FilterKUNLIFSource()() : QStringList(); };
}

std::function<QStringList()>& FilterKUNLIFSource()
{
    // A static inside the function is created on first use, so a caller can install its source
    // during program start regardless of the order in which source files are initialised.
    static std::function<QStringList()> source;
    return source;
}

TDB_InterbaseLocal_Form::~TDB_InterbaseLocal_Form()
{
    if (DB_InterbaseLocal_Form == this)
        DB_InterbaseLocal_Form = nullptr;
}

TDataSource* TDB_InterbaseLocal_Form::DataSourceOf(const QString& name) const
{
    return findChild<TDataSource*>(name + QStringLiteral("_Data"), Qt::FindDirectChildrenOnly);
}

void TDB_InterbaseLocal_Form::OpenLocal()
{
    for (const TLocalListDef& def : LocalListDefs()) {
        TMemTable* t = this->*def.Member;
        // T_INTDOM depends on the tenant's data and is left to LoadINTDOM; skipping it here also
        // keeps it out of the progress steps.
        if (t == T_INTDOM)
            continue;
        Reopen(t);
        if (t == T_BEWERT) {
            // Makes six rows, from "Bewertung 0" to "Bewertung 5" in the German text. The
            // definition has no rows for this list, so the loop below adds nothing to it.
            for (int rating = 0; rating <= 5; ++rating)
                AppendRow(t, rating, TranslateText(QStringLiteral("Bewertung")) + QLatin1Char(' ') + QString::number(rating));
        }
        for (const auto& [code, text] : def.Rows)
            AppendRow(t, code, TranslateText(QString::fromUtf8(text)));
        t->First();
        NextBarStep();
    }
}

void TDB_InterbaseLocal_Form::LoadINTDOM()
{
    Reopen(T_INTDOM);
    // This row is added before the database table is looked at, so the list offers "none" even
    // when T_ST00802 is not open.
    AppendRow(T_INTDOM, -1, TextNone);
    IBTable* domains = DB_Interbase_Form ? DB_Interbase_Form->T_ST00802 : nullptr;
    if (domains && domains->Active()) {
        // The domains table is shared with the rest of the program, so its row is remembered and
        // its controls are detached while the loop moves through it.
        const int kept = domains->CurrentRow();
        domains->DisableControls();
        for (domains->First(); !domains->Eof(); domains->Next())
            AppendRow(T_INTDOM, domains->FieldByName(QStringLiteral("INTDOM"))->Value(),
                      domains->FieldByName(QStringLiteral("INDTXT"))->AsString());
        // A negative number means there was no current row to return to.
        if (kept >= 0)
            domains->SetCurrentRow(kept);
        domains->EnableControls();
    }
    T_INTDOM->First();
}

QString TDB_InterbaseLocal_Form::LoadQueryKUNLIF()
{
    return QueryKUNLIF(QStringLiteral("KUNLIF_1"), FilterKUNLIFValues ? FilterKUNLIFValues() : QStringList());
}

QString QueryKUNLIF(const QString& iItemName, const QStringList& iValues)
{
    // The comment text keeps the item's name visible in the query without adding a condition.
    if (iValues.isEmpty())
        return QStringLiteral("/* ") + iItemName + QStringLiteral(" */");
    QStringList conditions;
    // Unknown values are skipped, so the number of conditions can be smaller than the number of
    // values.
    for (const QString& value : iValues) {
        if (value == QLatin1String("KUN"))
            conditions << QStringLiteral("(KUNNUM is not null)");
        else if (value == QLatin1String("LIF"))
            conditions << QStringLiteral("(LIFNUM is not null)");
        else if (value == QLatin1String("OTH"))
            conditions << QStringLiteral("((KUNNUM is null) and (LIFNUM is null))");
    }
    if (conditions.size() == 1)
        return QStringLiteral(" and  ") + conditions.first();
    // The outer brackets keep the "or" from loosening the conditions before it. KUN and LIF give "
    // and ((KUNNUM is not null) or (LIFNUM is not null))". All three together match every row,
    // since a row has one of the numbers or neither.
    if (conditions.size() == 2 || conditions.size() == 3)
        return QStringLiteral(" and (") + conditions.join(QStringLiteral(" or ")) + QLatin1Char(')');
    // Also reached when none of the values was known; the empty text then adds no restriction.
    return {};
}
