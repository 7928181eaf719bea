/*
 * Describes the code-table dialogs as data and answers the questions that depend on those
 * descriptions. The form reads an entry to build its rows, defaults, key handling and filter,
 * while TableOf and NextCode lead from the same entry to its table and next free number. For
 * deletion, CountUses turns the entry's UsedBy list into count queries, and DeleteQuestion words
 * the result. The list is built once and never changed; the database functions also need the data
 * module, the main transaction and the current tenant to be set up.
 */
#include "addresses/masterdata/ST_CodeTables.h"

#include "core/language/Translation.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/IBSQL.h"

#include <QMap>

namespace CodeTables {

namespace {

using E = TEditor;

// The light grey of a new project operation's chart colour (red, green and
// blue 238 each).
constexpr int LightGrey = 0xEEEEEE;

// The tables whose rows carry the codes of the address tabs.
QList<TUse> Addresses(const char* column) { return {{"T_AD00001", column}}; }

// The campaign tables carry the four codes of a campaign's structure.
QList<TUse> Campaigns(const char* column) { return {{"T_MA00001", column}, {"T_MA00020", column}}; }

} // namespace

// For ST_GESBER this gives "TST_GESBER_Form": the "T" is put before FormName, which adds "_Form"
// to the unit. FindDialog accepts this form as well as the bare unit.
QString TDialog::ClassName() const { return QLatin1Char('T') + FormName(); }

QString TDialog::FormName() const { return QString::fromLatin1(Unit) + QStringLiteral("_Form"); }

// Built on first use and then constant, so pointers and references to entries stay valid until the
// program ends; forms and callbacks rely on that. Designated initialisers must follow the order in
// which the members are declared, and members left out take their defaults from the struct.
const QList<TDialog>& Dialogs()
{
    // Columns appear in the dialog in the order given here, between text and buttons. Unit, table
    // and field names must be plain ASCII, captions and labels are read as UTF-8. UsedBy names the
    // columns that hold the code, which may be called differently from the key: countries are used
    // as LND_01 and LND_02. An entry without UsedBy, such as ST_TAETIG, is deleted without a count
    // of uses. A null TextField, as in ST_GSJAHR and ST_STSINT, leaves out the text row and its
    // check.
    static const QList<TDialog> dialogs = {
        {.Unit = "ST_GESBER", .Caption = "Geschäftsbereich", .Table = "T_ST00011", .KeyField = "GESBER",
         .KeyLabel = "Nummer", .TextField = "GESTXT", .TextLabel = "Geschäftsbereich",
         .UsedBy = {{"T_AD00001", "GESBER"},
                    {"T_FL00001", "GESBER"},
                    {"T_PJ00001", "GESBER"},
                    {"T_FK00010", "GESBER"},
                    {"T_FI00010", "GESBER"},
                    {"T_MA00001", "GESBER"},
                    {"T_MA00020", "GESBER"}}},
        {.Unit = "ST_AUFTHE", .Caption = "Aufgaben Thema", .Table = "T_ST00400", .KeyField = "AUFTHE",
         .KeyLabel = "Nummer", .TextField = "AUTTXT", .TextLabel = "Thema", .UsedBy = {{"T_TD00001", "AUFTHE"}}},
        {.Unit = "ST_GSJAHR", .Caption = "Geschäftsjahr", .Table = "T_ST00010", .KeyField = "GSJAHR",
         .KeyLabel = "Geschäftsjahr", .TextField = nullptr, .TextLabel = nullptr,
         .Columns = {{"GSJSTA", "Startmonat", E::StartMonth}},
         .Defaults = {{"GSJSTA", 1}},
         .UsedBy = {{"T_FL00001", "GSJAHR"},
                    {"T_PJ00001", "GSJAHR"},
                    {"T_MA00001", "GSJAHR"},
                    {"T_FI00010", "GSJAHR"},
                    {"T_FI00020", "GSJAHR"},
                    {"T_FI00030", "GSJAHR"}},
         .Key = TKey::Typed},
        {.Unit = "ST_PRJGRP", .Caption = "Gruppe", .Table = "T_ST00300", .KeyField = "PRJGRP", .KeyLabel = "Nummer",
         .TextField = "PJGTXT", .TextLabel = "Gruppe", .UsedBy = {{"T_PJ00001", "PRJGRP"}}},
        {.Unit = "ST_VORGAN", .Caption = "Vorgang", .Table = "T_ST00301", .KeyField = "VORGAN", .KeyLabel = "Nummer",
         .TextField = "VORTXT", .TextLabel = "Vorgang",
         .Columns = {{"ERFWAH", "Erfolgswahrscheinlichkeit", E::Text, nullptr, true},
                     {"DAUTAG", "Dauer in Tagen", E::Text, nullptr, true},
                     {"VORWAR", "Vorwarnung in Tagen", E::Text, nullptr, true},
                     {"VORERL", "Vorgänger muss erledigt sein", E::Check, nullptr, true},
                     {"TAEVER", "Tätigkeiten mit verschieben", E::Check, nullptr, true},
                     {"ONLWOR", "Nur Arbeitstage", E::Check, nullptr, true},
                     {"COLORS", "Diagrammfarbe", E::ColorField, nullptr, true}},
         .Defaults = {{"ERFWAH", 0},
                      {"VORWAR", 2},
                      {"VORERL", QStringLiteral("F")},
                      {"TAEVER", QStringLiteral("T")},
                      {"ONLWOR", QStringLiteral("T")},
                      {"COLORS", LightGrey}},
         .PresetLine = true},
        {.Unit = "ST_TAETIG", .Caption = "Tätigkeit", .Table = "T_ST00302", .KeyField = "TAETIG", .KeyLabel = "Nummer",
         .TextField = "TAETXT", .TextLabel = "Tätigkeit",
         .Columns = {{"TAEGRP", "Gruppe"},
                     {"ZEISTD", "Aufwand", E::Text, "Std.", true},
                     {"LFDKOS", "Lfd. Kosten", E::Text, nullptr, true}}},
        {.Unit = "ST_FOLGRP", .Caption = "Gruppe", .Table = "T_ST00700", .KeyField = "FOLGRP", .KeyLabel = "Nummer",
         .TextField = "FLGTXT", .TextLabel = "Gruppe", .UsedBy = {{"T_FL00001", "FOLGRP"}}},
        {.Unit = "ST_WERART", .Caption = "Werbeart", .Table = "T_ST00012", .KeyField = "WERART", .KeyLabel = "Nummer",
         .TextField = "WEATXT", .TextLabel = "Geschäftsart", .UsedBy = Campaigns("WERART")},
        {.Unit = "ST_WERWEG", .Caption = "Werbeweg", .Table = "T_ST00014", .KeyField = "WERWEG", .KeyLabel = "Nummer",
         .TextField = "WEWTXT", .TextLabel = "Werbeweg", .UsedBy = Campaigns("WERWEG")},
        {.Unit = "ST_KAMGRP", .Caption = "Gruppe", .Table = "T_ST00050", .KeyField = "KAMGRP", .KeyLabel = "Nummer",
         .TextField = "KAGTXT", .TextLabel = "Gruppe", .UsedBy = {{"T_MA00001", "KAMGRP"}}},
        {.Unit = "ST_PERIOD", .Caption = "Periode", .Table = "T_ST00013", .KeyField = "PERIOD", .KeyLabel = "Nummer",
         .TextField = "PERTXT", .TextLabel = "Periode", .UsedBy = Campaigns("PERIOD")},
        {.Unit = "ST_ERGEBN", .Caption = "Ergebnis", .Table = "T_ST00200", .KeyField = "ERGEBN", .KeyLabel = "Nummer",
         .TextField = "ERGTXT", .TextLabel = "Ergebnis", .Columns = {{"ERGTYP", "Einschätzung", E::ResultType}},
         .Defaults = {{"ERGTYP", 0}},
         .UsedBy = {{"T_KT00001", "ERGEBN"}, {"T_KT00010", "ERGEBN"}}},
        {.Unit = "ST_ERGTHE", .Caption = "Ergebnis Thema", .Table = "T_ST00202", .KeyField = "ERGTHE",
         .KeyLabel = "Nummer", .TextField = "ERTTXT", .TextLabel = "Ergebnis Thema",
         .UsedBy = {{"T_KT00001", "ERGTHE"}, {"T_KT00010", "ERGTHE"}}},
        {.Unit = "ST_ERGWEG", .Caption = "Ergebnis Weg", .Table = "T_ST00201", .KeyField = "ERGWEG",
         .KeyLabel = "Nummer", .TextField = "ERWTXT", .TextLabel = "Ergebnis Weg",
         .Columns = {{"ERWICO", "Symbol", E::WaySymbol}}, .Defaults = {{"ERWICO", 0}},
         .UsedBy = {{"T_KT00001", "ERGWEG"}}},
        {.Unit = "ST_ANREDE", .Caption = "Anrede", .Table = "T_ST00100", .KeyField = "ANREDE", .KeyLabel = "Nummer",
         .TextField = "ANRTXT", .TextLabel = "Anrede",
         .Columns = {{"ANF_01", "Anredeformel 1"},
                     {"ANF_02", "Anredeformel 2"},
                     {"ANF_03", "Anredeformel 3"},
                     {"ANF_04", "Anredeformel 4"}},
         .UsedBy = Addresses("ANREDE")},
        {.Unit = "ST_LNDNUM", .Caption = "Land", .Table = "T_ST00102", .KeyField = "LNDNUM", .KeyLabel = "Nummer",
         .TextField = "LNDTXT", .TextLabel = "Land",
         .Columns = {{"LNDABK", "Abkürzung"}, {"LNDGRP", "Ländergruppe", E::Lookup}},
         .UsedBy = {{"T_AD00001", "LND_01"}, {"T_AD00001", "LND_02"}}},
        {.Unit = "ST_KATEGO", .Caption = "Kategorie", .Table = "T_ST00101", .KeyField = "KATEGO", .KeyLabel = "Nummer",
         .TextField = "KATTXT", .TextLabel = "Kategorie", .Columns = {{"KATCOL", "Farbe", E::ColorCombo}},
         .UsedBy = Addresses("KATEGO")},
        {.Unit = "ST_GEBIET", .Caption = "Verkaufsgebiet", .Table = "T_ST00103", .KeyField = "GEBIET",
         .KeyLabel = "Nummer", .TextField = "GEBTXT", .TextLabel = "Verkaufsgebiet", .UsedBy = Addresses("GEBIET")},
        {.Unit = "ST_BETREU", .Caption = "Betreuer", .Table = "T_ST00104", .KeyField = "BETREU", .KeyLabel = "Nummer",
         .TextField = "BETTXT", .TextLabel = "Betreuer", .UsedBy = Addresses("BETREU")},
        {.Unit = "ST_STATUS", .Caption = "Status", .Table = "T_ST00105", .KeyField = "STATUS", .KeyLabel = "Nummer",
         .TextField = "STATXT", .TextLabel = "Status", .UsedBy = Addresses("STATUS")},
        {.Unit = "ST_BRANCH", .Caption = "Branche", .Table = "T_ST00106", .KeyField = "BRANCH", .KeyLabel = "Nummer",
         .TextField = "BRATXT", .TextLabel = "Branche", .UsedBy = Addresses("BRANCH")},
        {.Unit = "ST_PRUEFU", .Caption = "Adressprüfung", .Table = "T_ST00107", .KeyField = "PRUEFU",
         .KeyLabel = "Nummer", .TextField = "PRUTXT", .TextLabel = "Adressprüfung", .UsedBy = Addresses("PRUEFU")},
        {.Unit = "ST_ABTEIL", .Caption = "Abteilung", .Table = "T_ST00108", .KeyField = "ABTEIL", .KeyLabel = "Nummer",
         .TextField = "ABTTXT", .TextLabel = "Abteilung",
         .UsedBy = {{"T_AD00001", "ABTEIL"}, {"T_AD00010", "ABTEIL"}}},
        {.Unit = "ST_POSITI", .Caption = "Position", .Table = "T_ST00109", .KeyField = "POSITI", .KeyLabel = "Nummer",
         .TextField = "POSTXT", .TextLabel = "Position",
         .UsedBy = {{"T_AD00001", "POSITI"}, {"T_AD00010", "POSITI"}}},
        {.Unit = "ST_LNDGRP", .Caption = "Ländergruppe", .Table = "T_ST00110", .KeyField = "LNDGRP",
         .KeyLabel = "Nummer", .TextField = "LNGTXT", .TextLabel = "Ländergruppe",
         .UsedBy = {{"T_ST00102", "LNDGRP"}}},
        {.Unit = "ST_KONZER", .Caption = "Konzern", .Table = "T_ST00111", .KeyField = "KONZER", .KeyLabel = "Nummer",
         .TextField = "KNZTXT", .TextLabel = "Konzern", .UsedBy = Addresses("KONZER")},
        {.Unit = "ST_PRGR_A", .Caption = "Produktegruppe A", .Table = "T_ST00500", .KeyField = "PRGR_A",
         .KeyLabel = "Nummer", .TextField = "PGATXT", .TextLabel = "Produktegruppe A",
         .UsedBy = {{"T_AR00001", "PRGR_A"}}},
        {.Unit = "ST_PRGR_B", .Caption = "Produktegruppe B", .Table = "T_ST00501", .KeyField = "PRGR_B",
         .KeyLabel = "Nummer", .TextField = "PGBTXT", .TextLabel = "Produktegruppe B",
         .UsedBy = {{"T_AR00001", "PRGR_B"}}},
        {.Unit = "ST_PRGR_C", .Caption = "Produktegruppe C", .Table = "T_ST00502", .KeyField = "PRGR_C",
         .KeyLabel = "Nummer", .TextField = "PGCTXT", .TextLabel = "Produktegruppe C",
         .UsedBy = {{"T_AR00001", "PRGR_C"}}},
        {.Unit = "ST_MWSTEU", .Caption = "Mehrwertsteuer Satz", .Table = "T_ST00550", .KeyField = "MWSTEU",
         .KeyLabel = "Nummer", .TextField = "MWSSAT", .TextLabel = "Mehrwertsteuer Satz",
         .UsedBy = {{"T_AR00001", "MWSTEU"}}},
        {.Unit = "ST_ZUSTAN", .Caption = "Zustand", .Table = "T_ST00600", .KeyField = "ZUSTAN", .KeyLabel = "Nummer",
         .TextField = "ZUSTXT", .TextLabel = "Zustand",
         .UsedBy = {{"T_FI00010", "ZUSTAN"}, {"T_FI00020", "ZUSTAN"}, {"T_FI00030", "ZUSTAN"}}},
        {.Unit = "ST_INTGRP", .Caption = "Gruppe", .Table = "T_ST00800", .KeyField = "INTGRP", .KeyLabel = "Nummer",
         .TextField = "INGTXT", .TextLabel = "Gruppe", .UsedBy = {{"T_IN00001", "INTGRP"}}},
        {.Unit = "ST_INTSER", .Caption = "Server", .Table = "T_ST00801", .KeyField = "INTSER", .KeyLabel = "Nummer",
         .TextField = "INSTXT", .TextLabel = "Server", .UsedBy = {{"T_IN00001", "INTSER"}}},
        {.Unit = "ST_INTDOM", .Caption = "Domain", .Table = "T_ST00802", .KeyField = "INTDOM", .KeyLabel = "Nummer",
         .TextField = "INDTXT", .TextLabel = "Domain", .UsedBy = {{"T_IN00010", "INTDOM"}},
         .Filter = TKeyFilter::Domain},
        {.Unit = "ST_STSINT", .Caption = "Stundensatz", .Table = "T_UR00001", .KeyField = "SYSUSR",
         .KeyLabel = "Mitarbeiter", .TextField = nullptr, .TextLabel = nullptr,
         .Columns = {{"STSINT", "Stundensatz intern"}, {"STSEXT", "Stundensatz extern"}}, .Key = TKey::Shown,
         .Filter = TKeyFilter::None, .Checked = false},
    };
    return dialogs;
}

// Compares exactly, with case, against the unit and then the class name, and returns null when
// neither matches. The pointer leads into the static list, so the caller must not delete it.
const TDialog* FindDialog(const QString& unitOrClass)
{
    for (const TDialog& d : Dialogs())
        if (unitOrClass == QLatin1String(d.Unit) || unitOrClass == d.ClassName())
            return &d;
    return nullptr;
}

// The user table is a member of the data module of its own; the other names go through CodeTable.
// The result belongs to the data module and is shared, so its state is visible to every other user
// of the same table.
IBTable* TableOf(const TDialog& dialog)
{
    const QString name = QString::fromLatin1(dialog.Table);
    if (name == QLatin1String("T_UR00001"))
        return DB_Interbase_Form->T_UR00001;
    return DB_Interbase_Form->CodeTable(name);
}

// Nothing is reserved by asking: two users can get the same number. That is why CheckInput asks
// again at OK and PostRow still handles a unique violation.
int NextCode(const TDialog& dialog)
{
    return Global_DBFunctions_Form->IBNextNumber(QString::fromLatin1(dialog.Table),
                                                 QString::fromLatin1(dialog.KeyField));
}

// Changes the typed character in place: small letters a to z become capitals, while capitals, the
// full stop and backspace stay as they are. Anything else, such as a digit, a space or an umlaut,
// becomes the null character. Backspace has to be let through because it arrives as a character
// too.
void CheckDomainKey(QChar& iKey)
{
    const char16_t c = iKey.unicode();
    // Moves the letter by its distance from "a": "d" is 3 places on and becomes "D". An umlaut
    // lies outside the range and so reaches the other branch.
    if (c >= u'a' && c <= u'z')
        iKey = QChar(char16_t(c - u'a' + u'A'));
    else if (!((c >= u'A' && c <= u'Z') || c == u'.' || c == u'\b'))
        iKey = QChar(0);
}

// Counts the rows of the current tenant that hold any of the codes, with one query per table. For
// a country and the codes 3 and 7 the condition on T_AD00001 is "LND_01 in (:K0, :K1) or LND_02 in
// (:K0, :K1)", with K0 = 3 and K1 = 7. A row that matches in both columns counts once, because the
// columns of a table share a query. The result is a number of rows, not of codes in use.
qlonglong CountUses(const TDialog& dialog, const QVariantList& codes)
{
    // An empty list would produce "in ()", which is not valid SQL.
    if (codes.isEmpty())
        return 0;
    IBTransaction* tr = MainConnector.Transaction;
    // The columns per table, as far as the database holds them.
    QMap<QString, QStringList> columns;
    // Looks up each listed column in the system table first, since a count on a column that the
    // database lacks would fail and block the deletion.
    for (const TUse& use : dialog.UsedBy) {
        const QString table = QString::fromLatin1(use.Table);
        const QString column = QString::fromLatin1(use.Column);
        // The query yields 1 for a column that exists; without a row the value is taken as
        // invalid. The system table holds ordinary names in capitals and the comparison respects
        // case, so the names in UsedBy must be written in capitals.
        const bool held = IBSQL::SelectValue(tr,
                                             QStringLiteral("select 1 from RDB$RELATION_FIELDS "
                                                            "where RDB$RELATION_NAME = :T and RDB$FIELD_NAME = :C"),
                                             {{QStringLiteral("T"), table}, {QStringLiteral("C"), column}})
                              .isValid();
        if (held)
            columns[table] << column;
    }
    QVariantMap params{{QStringLiteral("MANDAT"), CurrentMANDAT}};
    QStringList marks;
    // Each code gets a parameter of its own, K0, K1 and so on, so its value never becomes part of
    // the SQL text and needs no quoting.
    for (int i = 0; i < codes.size(); ++i) {
        const QString name = QStringLiteral("K%1").arg(i);
        params.insert(name, codes.at(i));
        marks << QLatin1Char(':') + name;
    }
    const QString list = QStringLiteral(" in (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    qlonglong uses = 0;
    // Adds up the tables: two addresses and one project with the code give 3. If no listed column
    // exists, the loop does not run and the result is 0.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        QStringList conditions;
        for (const QString& column : it.value())
            conditions << column + list;
        // The brackets around the "or" terms are needed because "and" binds more tightly; without
        // them the second column would also match rows of other tenants. Table and column names
        // cannot be parameters, so they are joined in from the descriptions. The same parameter
        // map fits all the queries, as they use the same names.
        uses += IBSQL::SelectValue(tr,
                                   QStringLiteral("select count(*) from ") + it.key()
                                       + QStringLiteral(" where MANDAT = :MANDAT and (")
                                       + conditions.join(QStringLiteral(" or ")) + QLatin1Char(')'),
                                   params)
                    .toLongLong();
    }
    return uses;
}

// With no uses the plain question is enough. Otherwise the text has three lines: the number of
// rows, the note that they keep their text, and the question last, next to the buttons that answer
// it.
QString DeleteQuestion(qlonglong uses)
{
    const QString really = TranslateText(QStringLiteral("Wirklich löschen?"));
    if (uses <= 0)
        return really;
    // The sentences are translated one at a time and joined afterwards, so the line breaks are not
    // part of the texts to be translated.
    const QString lineBreak = QStringLiteral("\r\n");
    return TranslateFormatValue(QStringLiteral("Datensätze, die den Eintrag noch verwenden: %s"), QString::number(uses))
           + lineBreak + TranslateText(QStringLiteral("Sie behalten den gespeicherten Text.")) + lineBreak + really;
}

} // namespace CodeTables
