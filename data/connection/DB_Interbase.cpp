/*
 * Builds the datasets the program's look-up lists and user lists run on, and gives their columns
 * captions, formats and calculated texts. One static list describes the code tables; the
 * constructor, the look-up by name and the opening loop all walk it, so they agree on names and
 * order. The constructor makes the components and ties them to the connection, but opens nothing.
 * OpenTables then reads the current tenant's rows, and at each open the after-open handlers apply
 * the captions, while the calculation handlers fill the extra columns through text functions that
 * other callers can use too. Changing the connection closes every dataset, so the tables have to
 * be opened again afterwards.
 */
#include "data/connection/DB_Interbase.h"

#include "core/app/Global_Bar.h"
#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageList.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSecurityService.h"
#include "platform/ib/IBSQL.h"

#include <QLocale>

// The constructor does not set this pointer; the destructor clears it when it points at the object
// being destroyed.
TDB_Interbase_Form* DB_Interbase_Form = nullptr;

namespace {

// The caption and formats of one column; the edit format is kept as the
// field's property "EditFormat".
struct TFieldLook {
    const char* Field;
    // Read as UTF-8, so that captions such as "Geschäftsjahr" keep their umlauts; the other three
    // strings are read as Latin-1.
    const char* Label;
    // Null leaves the field's own format as it is.
    const char* DisplayFormat = nullptr;
    const char* EditFormat = nullptr;
};

// A code table: its name, the index that orders its rows, its member and the
// looks of its columns (the code column is "Nummer").
struct TCodeTableDef {
    const char* Name;
    // Written out for each table because it does not follow from the table's name: T_ST00010 is
    // ordered by I_ST00010A, but T_ST00200 by I_ST00200B.
    const char* Index;
    // A pointer to member, so that the one list serves every instance of the module: the
    // constructor stores the table through it and CodeTable reads it back.
    IBTable* TDB_Interbase_Form::*Member;
    QList<TFieldLook> Fields;
};

using M = TDB_Interbase_Form;

// The order of the entries is the order in which OpenTables opens the tables. A new code table
// needs its member in the class and an entry here, and adds one step to the progress count.
const QList<TCodeTableDef>& CodeTableDefs()
{
    // Built at the first call and kept until the program ends. The after-open handlers hold
    // references into this list, so it must stay static and unchanged.
    static const QList<TCodeTableDef> defs = {
        {"T_ST00010", "I_ST00010A", &M::T_ST00010, {{"GSJAHR", "Geschäftsjahr"}}},
        {"T_ST00011", "I_ST00011A", &M::T_ST00011, {{"GESBER", "Nummer"}, {"GESTXT", "Geschäftsbereich"}}},
        {"T_ST00012", "I_ST00012A", &M::T_ST00012, {{"WERART", "Nummer"}, {"WEATXT", "Werbeart"}}},
        {"T_ST00013", "I_ST00013A", &M::T_ST00013, {{"PERIOD", "Nummer"}, {"PERTXT", "Periode"}}},
        {"T_ST00014", "I_ST00014A", &M::T_ST00014, {{"WERWEG", "Nummer"}, {"WEWTXT", "Werbeweg"}}},
        {"T_ST00050", "I_ST00050A", &M::T_ST00050, {{"KAMGRP", "Nummer"}, {"KAGTXT", "Gruppe"}}},
        {"T_ST00100", "I_ST00100A", &M::T_ST00100,
         {{"ANREDE", "Nummer"},
          {"ANRTXT", "Anrede"},
          {"ANF_01", "Anredeformel 1"},
          {"ANF_02", "Anredeformel 2"},
          {"ANF_03", "Anredeformel 3"},
          {"ANF_04", "Anredeformel 4"}}},
        {"T_ST00101", "I_ST00101A", &M::T_ST00101, {{"KATEGO", "Nummer"}, {"KATTXT", "Kategorie"}, {"KATCOL", "Farbe"}}},
        {"T_ST00102", "I_ST00102A", &M::T_ST00102,
         {{"LNDNUM", "Nummer"},
          {"LNDTXT", "Land"},
          {"LNDABK", "Abkürzung"},
          {"LNDGRP", "Ländergruppe Nummer"},
          {"LNGTXT", "Ländergruppe"}}},
        {"T_ST00103", "I_ST00103A", &M::T_ST00103, {{"GEBIET", "Nummer"}, {"GEBTXT", "Verkaufsgebiet"}}},
        {"T_ST00104", "I_ST00104A", &M::T_ST00104, {{"BETREU", "Nummer"}, {"BETTXT", "Betreuer"}}},
        {"T_ST00105", "I_ST00105A", &M::T_ST00105, {{"STATUS", "Nummer"}, {"STATXT", "Status"}}},
        {"T_ST00106", "I_ST00106A", &M::T_ST00106,
         {{"BRANCH", "Nummer"}, {"BRATXT", "Branche"}, {"BRAEXT", "Externe Nummer"}}},
        {"T_ST00107", "I_ST00107A", &M::T_ST00107, {{"PRUEFU", "Nummer"}, {"PRUTXT", "Adressprüfung"}}},
        {"T_ST00108", "I_ST00108A", &M::T_ST00108, {{"ABTEIL", "Nummer"}, {"ABTTXT", "Abteilung"}}},
        {"T_ST00109", "I_ST00109A", &M::T_ST00109, {{"POSITI", "Nummer"}, {"POSTXT", "Position"}}},
        {"T_ST00110", "I_ST00110A", &M::T_ST00110, {{"LNDGRP", "Nummer"}, {"LNGTXT", "Ländergruppe"}}},
        {"T_ST00111", "I_ST00111A", &M::T_ST00111,
         {{"KONZER", "Nummer"}, {"KNZTXT", "Konzern"}, {"KNZEXT", "Externe Nummer"}}},
        {"T_ST00200", "I_ST00200B", &M::T_ST00200,
         {{"ERGEBN", "Nummer"}, {"ERGTXT", "Ergebnis"}, {"ERGTYP", "Einschätzung"}}},
        {"T_ST00201", "I_ST00201B", &M::T_ST00201,
         {{"ERGWEG", "Nummer"}, {"ERWTXT", "Ergebnis Weg"}, {"ERWICO", "Symbol"}}},
        {"T_ST00202", "I_ST00202B", &M::T_ST00202, {{"ERGTHE", "Nummer"}, {"ERTTXT", "Ergebnis Thema"}}},
        {"T_ST00300", "I_ST00300A", &M::T_ST00300, {{"PRJGRP", "Nummer"}, {"PJGTXT", "Gruppe"}}},
        {"T_ST00301", "I_ST00301A", &M::T_ST00301,
         {{"VORGAN", "Nummer"},
          {"VORTXT", "Vorgang"},
          {"ERFWAH", "Erfolgswahrscheinlichkeit", "#,###,##0.## %", "0"},
          {"DAUTAG", "Dauer in Tagen", "#,###,##0"},
          {"VORWAR", "Vorwarnung in Tagen", "#,###,##0"},
          {"VORERL", "Vorgänger muss erledigt sein"},
          {"TAEVER", "Tätigkeiten mit verschieben"},
          {"ONLWOR", "Nur Arbeitstage"},
          {"COLORS", "Diagrammfarbe"}}},
        {"T_ST00302", "I_ST00302A", &M::T_ST00302,
         {{"TAETIG", "Nummer"},
          {"TAETXT", "Tätigkeit"},
          {"TAEGRP", "Gruppe"},
          {"ZEISTD", "Aufwand in Std.", "#,###,##0.0", "0.0"},
          {"LFDKOS", "Lfd. Kosten", "#,###,##0"}}},
        {"T_ST00400", "I_ST00400A", &M::T_ST00400, {{"AUFTHE", "Nummer"}, {"AUTTXT", "Thema"}}},
        {"T_ST00500", "I_ST00500A", &M::T_ST00500, {{"PRGR_A", "Nummer"}, {"PGATXT", "Produktgruppe A"}}},
        {"T_ST00501", "I_ST00501A", &M::T_ST00501, {{"PRGR_B", "Nummer"}, {"PGBTXT", "Produktgruppe B"}}},
        {"T_ST00502", "I_ST00502A", &M::T_ST00502, {{"PRGR_C", "Nummer"}, {"PGCTXT", "Produktgruppe C"}}},
        {"T_ST00550", "I_ST00550A", &M::T_ST00550,
         {{"MWSTEU", "Nummer"}, {"MWSSAT", "Mehrwertsteuer", "#,###,##0.00 %", "0"}}},
        {"T_ST00600", "I_ST00600A", &M::T_ST00600, {{"ZUSTAN", "Nummer"}, {"ZUSTXT", "Zustand"}}},
        {"T_ST00700", "I_ST00700A", &M::T_ST00700, {{"FOLGRP", "Nummer"}, {"FLGTXT", "Gruppe"}}},
        {"T_ST00800", "I_ST00800A", &M::T_ST00800, {{"INTGRP", "Nummer"}, {"INGTXT", "Gruppe"}}},
        {"T_ST00801", "I_ST00801A", &M::T_ST00801, {{"INTSER", "Nummer"}, {"INSTXT", "Server"}}},
        {"T_ST00802", "I_ST00802A", &M::T_ST00802, {{"INTDOM", "Nummer"}, {"INDTXT", "Domain"}}},
    };
    return defs;
}

// These lists have static storage, so the handlers that use them need no capture.
const QList<TFieldLook> TenantLooks = {{"MANDAT", "Nummer"}, {"MDTEXT", "Mandant"}};
const QList<TFieldLook> UserLooks = {{"SYSUSR", "Benutzer"},
                                     {"FIRNAM", "Vorname"},
                                     {"MIDNAM", "Mittlerer Name"},
                                     {"LASNAM", "Nachname"},
                                     {"STSINT", "Stundensatz intern", "#,###,##0.00", "0.##"},
                                     {"STSEXT", "Stundensatz extern", "#,###,##0.00", "0.##"}};
const QList<TFieldLook> MailAccountLooks = {{"CAPTIO", "Bezeichnung"}, {"ADDRES", "E-Mail Adresse"}};
const QList<TFieldLook> RightsLooks = {{"DESUSR", "Benutzer"}};

// Fields are made when a dataset opens: the looks are applied after each
// open (the fields stay the same objects while the columns do).
void ApplyLooks(TDataSet* ds, const QList<TFieldLook>& looks)
{
    for (const TFieldLook& look : looks) {
        TField* f = ds->FindField(QString::fromLatin1(look.Field));
        // A column the dataset does not have is passed over: a query over a code table may select
        // only some of its columns.
        if (!f)
            continue;
        f->DisplayLabel = QString::fromUtf8(look.Label);
        if (look.DisplayFormat)
            f->DisplayFormat = QString::fromLatin1(look.DisplayFormat);
        if (look.EditFormat)
            f->setProperty("EditFormat", QString::fromLatin1(look.EditFormat));
    }
}

void AddCalculated(TDataSet* ds, const QString& name, int size, const QString& label)
{
    // The caption is set here because the lists of looks name no calculated column.
    TField* f = ds->AddCalculatedField(name, TFieldType::ftString, size);
    f->DisplayLabel = label;
}

// Text and Value use the field without a null check, so the column must be in the dataset;
// ApplyLooks, which allows for missing columns, uses FindField instead.
QString Text(const TDataSet* ds, const char* field) { return ds->FieldByName(QString::fromLatin1(field))->AsString(); }

QVariant Value(const TDataSet* ds, const char* field) { return ds->FieldByName(QString::fromLatin1(field))->Value(); }

void SetCalculated(TDataSet* ds, const char* field, const QString& text)
{
    ds->FieldByName(QString::fromLatin1(field))->SetValue(text);
}

// Ends with the from clause, so a caller's condition has to bring its own "where". "distinct"
// compares all six columns: a user comes twice if two rows differ in RIGHTO or RIGHFR. OpenTables
// sets the parameter MANDAT.
const QStringList RightsSelect = {QStringLiteral("select distinct"), QStringLiteral("  A.DESUSR ,"),
                                  QStringLiteral("  A.FIRNAM ,"),    QStringLiteral("  A.MIDNAM ,"),
                                  QStringLiteral("  A.LASNAM ,"),    QStringLiteral("  A.RIGHTO ,"),
                                  QStringLiteral("  A.RIGHFR"),      QStringLiteral("from P_UR00002A(:MANDAT) A")};

} // namespace

void NextBarStep()
{
    if (Global_Bar_Form)
        Global_Bar_Form->NextStep();
}

QString StartMonthText(const QVariant& month)
{
    if (!month.isValid() || month.isNull())
        return {};
    // Text that is no number converts to 0 and so falls out with the range check below.
    const int m = month.toInt();
    if (m < 1 || m > 12)
        return {};
    return QStringLiteral("%1 - %2").arg(m, 2, 10, QLatin1Char('0')).arg(QLocale().monthName(m, QLocale::LongFormat));
}

QString ResultText(const QVariant& text, const QVariant& kind)
{
    const QString t = text.toString();
    // A missing kind counts as neutral, like 0.
    const bool none = !kind.isValid() || kind.isNull();
    // Null stands for "no assessment": kind 1 gives the text followed by TextPositive in brackets,
    // kind 5 gives the text alone. A kind that cannot be read as a number converts to 0 and is
    // shown as neutral.
    const QString* assessment = none || kind.toInt() == 0 ? &TextNeutral
                                : kind.toInt() == 1       ? &TextPositive
                                : kind.toInt() == 2       ? &TextNegative
                                                          : nullptr;
    return assessment ? t + QStringLiteral(" (") + *assessment + QLatin1Char(')') : t;
}

QString UserDisplayName(const QVariant& account, const QVariant& firstName, const QVariant& lastName)
{
    const QString last = lastName.toString();
    // Without a last name the account name is shown even if a first name is there: "Anna" with a
    // blank last name gives the account, not "Anna".
    if (last.trimmed().isEmpty())
        return account.toString();
    const QString first = firstName.toString();
    // The space comes only with a first name, so a last name alone has none in front.
    return first.isEmpty() ? last : first + QLatin1Char(' ') + last;
}

TDB_Interbase_Form::TDB_Interbase_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DB_Interbase_Form"));
    IBDatabase_ = new IBDatabase(this);
    IBDatabase_->setObjectName(QStringLiteral("IBDatabase"));
    IBTransaction_ = new IBTransaction(this);
    IBTransaction_->setObjectName(QStringLiteral("IBTransaction"));
    // The link is made both ways: the transaction knows its database, and the database its default
    // transaction.
    IBTransaction_->SetDefaultDatabase(IBDatabase_);
    IBDatabase_->DefaultTransaction = IBTransaction_;
    IBSecurityService_ = new IBSecurityService(this);
    IBSecurityService_->setObjectName(QStringLiteral("IBSecurityService"));

    T_ST00001 = MakeTable(QStringLiteral("T_ST00001"), QStringLiteral("I_ST00001A"));
    T_ST00001->AfterOpen = [](TDataSet* ds) { ApplyLooks(ds, TenantLooks); };
    T_ST00001_Data = DataSourceOf(QStringLiteral("T_ST00001"));

    // Has to run before the lines below that use T_ST00010 and T_ST00200, which are null until
    // this loop sets them.
    for (const TCodeTableDef& def : CodeTableDefs()) {
        IBTable* t = MakeTable(QString::fromLatin1(def.Name), QString::fromLatin1(def.Index));
        this->*def.Member = t;
        const QList<TFieldLook>& looks = def.Fields;
        // The handler runs long after the constructor has returned. The reference stays valid
        // because it leads into the static list, not to a local copy.
        t->AfterOpen = [&looks](TDataSet* ds) { ApplyLooks(ds, looks); };
    }
    AddCalculated(T_ST00010, QStringLiteral("CALC_GSJSTA"), 50, QStringLiteral("Startmonat"));
    T_ST00010->OnCalcFields = [this](TDataSet* ds) { T_ST00010CalcFields(ds); };
    AddCalculated(T_ST00200, QStringLiteral("CALC_ERGTXT"), 80, QStringLiteral("Ergebnis"));
    T_ST00200->OnCalcFields = [this](TDataSet* ds) { T_ST00200CalcFields(ds); };

    T_UR00001 = MakeTable(QStringLiteral("T_UR00001"), QStringLiteral("I_UR00001A"));
    T_UR00001->AfterOpen = [](TDataSet* ds) { ApplyLooks(ds, UserLooks); };
    AddCalculated(T_UR00001, QStringLiteral("CALC_Name"), 100, QStringLiteral("Name"));
    T_UR00001->OnCalcFields = [this](TDataSet* ds) { T_UR00001CalcFields(ds); };

    // OpenTables does not open this table; its looks and calculated field are ready for whoever
    // does.
    T_UR00004 = MakeTable(QStringLiteral("T_UR00004"), QStringLiteral("I_UR00004A"));
    T_UR00004->AfterOpen = [](TDataSet* ds) { ApplyLooks(ds, MailAccountLooks); };
    AddCalculated(T_UR00004, QStringLiteral("CALC_LAYOUT"), 400, QString());
    T_UR00004->OnCalcFields = [this](TDataSet* ds) { T_UR00004CalcFields(ds); };

    // The wider of the two queries: a user whose RIGHFR is 'ReadWrite' is listed here even if
    // RIGHTO gives no right to read, but is not in P_UR00002Ar.
    P_UR00002A = MakeRightsQuery(QStringLiteral("P_UR00002A"),
                                 QStringLiteral("where  (  A.RIGHTO in ('Read','ReadWrite')\n"
                                                "or A.RIGHFR =  'ReadWrite')"));
    AddCalculated(P_UR00002A, QStringLiteral("CALC_Name"), 120, QStringLiteral("Name"));
    P_UR00002A->OnCalcFields = [this](TDataSet* ds) { P_UR00002ACalcFields(ds); };
    P_UR00002A->AfterOpen = [this](TDataSet* ds) {
        // The captions are in place before the visibility conditions are built from the same rows.
        ApplyLooks(ds, RightsLooks);
        P_UR00002AAfterOpen(ds);
    };
    P_UR00002Ar = MakeRightsQuery(QStringLiteral("P_UR00002Ar"),
                                  QStringLiteral("where A.RIGHTO in ('Read','ReadWrite')"));
    // Spelled in capitals, unlike the CALC_Name of P_UR00002A; P_UR00002ArCalcFields writes to the
    // field under this spelling, so change both together.
    AddCalculated(P_UR00002Ar, QStringLiteral("CALC_NAME"), 120, QStringLiteral("Name"));
    P_UR00002Ar->OnCalcFields = [this](TDataSet* ds) { P_UR00002ArCalcFields(ds); };
    P_UR00002Ar->AfterOpen = [](TDataSet* ds) { ApplyLooks(ds, RightsLooks); };

    IBQuery_ = new IBQuery(this);
    IBQuery_->setObjectName(QStringLiteral("IBQuery"));

    // Comes last because it reaches only the datasets that exist by now; one made after this line
    // would have no database or transaction.
    SetConnection(IBDatabase_, IBTransaction_);
}

TDB_Interbase_Form::~TDB_Interbase_Form()
{
    // Another instance may be the global one; destroying this object must not clear that pointer.
    if (DB_Interbase_Form == this)
        DB_Interbase_Form = nullptr;
}

IBTable* TDB_Interbase_Form::MakeTable(const QString& name, const QString& indexName)
{
    // The module is the parent, so it deletes the table, and SetConnection finds it among its
    // direct children.
    auto* t = new IBTable(this);
    t->setObjectName(name);
    t->Name = name;
    t->TableName = name;
    t->IndexName = indexName;
    // The pointer is not kept: DataSourceOf finds the source by its object name, "T_ST00105_Data"
    // for T_ST00105.
    auto* source = new TDataSource(t, this);
    source->setObjectName(name + QStringLiteral("_Data"));
    source->Name = source->objectName();
    return t;
}

IBQuery* TDB_Interbase_Form::MakeRightsQuery(const QString& name, const QString& condition)
{
    auto* q = new IBQuery(this);
    q->setObjectName(name);
    q->Name = name;
    // The lines are joined in the order select, condition, order by; the rows come sorted by
    // account name.
    q->SetSQL(RightsSelect + QStringList{condition, QStringLiteral("order by"), QStringLiteral("  A.DESUSR")});
    auto* source = new TDataSource(q, this);
    source->setObjectName(name + QStringLiteral("_Data"));
    source->Name = source->objectName();
    return q;
}

TDataSource* TDB_Interbase_Form::DataSourceOf(const QString& name) const
{
    return findChild<TDataSource*>(name + QStringLiteral("_Data"), Qt::FindDirectChildrenOnly);
}

IBTable* TDB_Interbase_Form::CodeTable(const QString& name) const
{
    for (const TCodeTableDef& def : CodeTableDefs())
        if (name == QLatin1String(def.Name))
            return this->*def.Member;
    return nullptr;
}

const QStringList& TDB_Interbase_Form::CodeTableNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const TCodeTableDef& def : CodeTableDefs())
            n << QString::fromLatin1(def.Name);
        return n;
    }();
    return names;
}

void TDB_Interbase_Form::ApplyCodeTableLooks(TDataSet* ioDataSet, const QString& iTable)
{
    // An unknown name leaves the dataset as it is.
    for (const TCodeTableDef& def : CodeTableDefs())
        if (iTable.compare(QLatin1String(def.Name), Qt::CaseInsensitive) == 0)
            ApplyLooks(ioDataSet, def.Fields);
}

void TDB_Interbase_Form::SetConnection(IBDatabase* database, IBTransaction* transaction)
{
    // Neither object is taken over: the caller keeps a connection of its own alive for as long as
    // the module works on it. IBDatabase_ and IBTransaction_ still point to the module's own pair.
    m_database = database;
    m_transaction = transaction;
    IBSecurityService_->Database = database;
    // The statement was made on the former transaction and must not outlive the change.
    m_sql.reset();
    for (IBCustomDataSet* ds : findChildren<IBCustomDataSet*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Closed before the connection is exchanged, as an open dataset still holds a cursor on
        // the old one. Nothing here opens it again.
        ds->Close();
        ds->Database = database;
        ds->Transaction = transaction;
    }
}

IBSQL* TDB_Interbase_Form::IBSQL_()
{
    if (!m_transaction)
        throw EIBError(TranslateText(QStringLiteral("Es besteht keine Verbindung zur Datenbank.")));
    // Destroys the statement handed out before, so a pointer from an earlier call is invalid after
    // this one, and also after SetConnection. Callers should not keep it or use two at once.
    m_sql = std::make_unique<IBSQL>(m_transaction);
    return m_sql.get();
}

namespace {

// A code table (re)opened on the current tenant's codes.
void OpenTenantCodes(IBTable* t)
{
    // Closed first, so that the open below reads the rows anew under the filter of the tenant now
    // current.
    t->Close();
    // The filter is off while its text changes and goes on again only with the new condition.
    // MANDATFilter is read at each call, so a change of tenant takes effect at the next opening.
    t->Filtered = false;
    t->Filter = MANDATFilter;
    t->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(t);
}

} // namespace

IBTable* TDB_Interbase_Form::OpenCodeTable(const QString& name)
{
    IBTable* t = CodeTable(name);
    // A table already open is returned as it stands, without new rows or a new filter; after a
    // change of tenant it is OpenTables that brings it up to date.
    if (t && !t->Active())
        OpenTenantCodes(t);
    return t;
}

void TDB_Interbase_Form::OpenTables()
{
    // The names come from the same list CodeTable searches, so it finds each of them. The steps
    // add up to 34 code tables, 1 users table and 2 queries, 37 in all.
    for (const QString& name : CodeTableNames()) {
        OpenTenantCodes(CodeTable(name));
        NextBarStep();
    }
    // Opened without a tenant filter, since users belong to no tenant.
    T_UR00001->Close();
    Global_DBFunctions_Form->IBOpenTable(T_UR00001);
    NextBarStep();
    // The order matters to the visibility conditions: they are built as P_UR00002A opens, when
    // P_UR00002Ar is still closed or holds the rows of the opening before.
    for (IBQuery* q : {P_UR00002A, P_UR00002Ar}) {
        q->Close();
        // Set between closing and opening, because the query takes the tenant's number when it is
        // executed.
        q->ParamByName(QStringLiteral("MANDAT"))->SetAsInteger(CurrentMANDAT);
        q->Open();
        NextBarStep();
    }
}

void TDB_Interbase_Form::T_ST00010CalcFields(TDataSet* dataSet)
{
    // Goes through the variant and not the text, so that a null month stays apart from a number
    // and gives an empty text.
    SetCalculated(dataSet, "CALC_GSJSTA", StartMonthText(Value(dataSet, "GSJSTA")));
}

void TDB_Interbase_Form::T_ST00200CalcFields(TDataSet* dataSet)
{
    // ERGTXT keeps the plain text; the one with the assessment goes only into the calculated
    // field.
    SetCalculated(dataSet, "CALC_ERGTXT", ResultText(Value(dataSet, "ERGTXT"), Value(dataSet, "ERGTYP")));
}

void TDB_Interbase_Form::T_UR00001CalcFields(TDataSet* dataSet)
{
    SetCalculated(dataSet, "CALC_Name",
                  UserDisplayName(Value(dataSet, "SYSUSR"), Value(dataSet, "FIRNAM"), Value(dataSet, "LASNAM")));
}

void TDB_Interbase_Form::T_UR00004CalcFields(TDataSet* dataSet)
{
    // Puts the address in angle brackets after the caption: "Info" and "x" give "Info <x>".
    SetCalculated(dataSet, "CALC_LAYOUT",
                  Text(dataSet, "CAPTIO") + QStringLiteral(" <") + Text(dataSet, "ADDRES") + QLatin1Char('>'));
}

void TDB_Interbase_Form::P_UR00002ACalcFields(TDataSet* dataSet)
{
    // The rights queries carry the account name in DESUSR, where the users table has SYSUSR.
    SetCalculated(dataSet, "CALC_Name",
                  UserDisplayName(Value(dataSet, "DESUSR"), Value(dataSet, "FIRNAM"), Value(dataSet, "LASNAM")));
}

void TDB_Interbase_Form::P_UR00002ArCalcFields(TDataSet* dataSet)
{
    SetCalculated(dataSet, "CALC_NAME",
                  UserDisplayName(Value(dataSet, "DESUSR"), Value(dataSet, "FIRNAM"), Value(dataSet, "LASNAM")));
}

void TDB_Interbase_Form::P_UR00002AAfterOpen(TDataSet* dataSet)
{
    // Calling an empty std::function throws, so without a registered builder the query just opens
    // and no conditions are built.
    if (BuildVisibilityFilters)
        BuildVisibilityFilters(dataSet);
}
