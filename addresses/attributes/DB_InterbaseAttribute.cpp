/*
 * Sets up the table components over the attribute tables and keeps one reference kind, addresses
 * or contacts, selected in the global ActiveAttribute. The constructor gives the tables their
 * names, index orders, labels and number formats but opens none of them. Opening a tenant runs
 * OpenAttribute and changing the kind runs SetAttributeContext; both reach the definitions, cards
 * and pictures through UpdateAttribute, which filters them with the current MANDATFilter. That
 * filter and the main connection must therefore already belong to the new tenant. The value tables
 * and the layout table are wired here but not opened.
 */
#include "addresses/attributes/DB_InterbaseAttribute.h"

#include "core/app/Global_Bar.h"
#include "core/language/Global_LanguageList.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/state/GlobalsReset.h"

#include <QDate>

TDB_InterbaseAttribute_Form* DB_InterbaseAttribute_Form = nullptr;
TAttribute ActiveAttribute;

namespace {

// Component name and table name are separate arguments because T_AT00002ADR is a second view of
// the table T_AT00002 with a filter of its own. The data source gets the component name plus
// "_Data"; table and source both belong to the owner.
IBTable* MakeTable(QObject* owner, const QString& name, const QString& table, const QString& order,
                   TDataSource** source)
{
    auto* t = new IBTable(owner);
    t->setObjectName(name);
    t->TableName = table;
    t->IndexFieldNames = order;
    *source = new TDataSource(t, owner);
    (*source)->setObjectName(name + QStringLiteral("_Data"));
    return t;
}

void SetLabels(TDataSet* ds, std::initializer_list<std::pair<const char*, const char*>> labels)
{
    // A column that the opened table does not have is skipped, so a label list may name more
    // fields than exist.
    for (const auto& [field, label] : labels)
        if (TField* f = ds->FindField(QLatin1String(field)))
            f->DisplayLabel = QString::fromUtf8(label);
}

// Closes, refilters and reopens a table on the main connection.
void Reopen(IBTable* table, const QString& filter)
{
    // The table is closed before its connection and filter change, and the reopening then fetches
    // rows under the new ones. Database and transaction are assigned again at each call, because
    // the constructor leaves them unset.
    table->Close();
    table->Database = MainConnector.Database;
    table->Transaction = MainConnector.Transaction;
    table->Filtered = false;
    table->Filter = filter;
    table->Filtered = true;
    if (Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBOpenTable(table);
    else
        table->Open();
}

} // namespace

TDB_InterbaseAttribute_Form::TDB_InterbaseAttribute_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DB_InterbaseAttribute_Form"));
    T_AT00001 = MakeTable(this, QStringLiteral("T_AT00001"), QStringLiteral("T_AT00001"), QStringLiteral("MANDAT;ADRNUM"),
                          &T_AT00001_Data);
    T_AT00002 = MakeTable(this, QStringLiteral("T_AT00002"), QStringLiteral("T_AT00002"),
                          QStringLiteral("MANDAT;REFTYP;IDENTI"), &T_AT00002_Data);
    T_AT00003 = MakeTable(this, QStringLiteral("T_AT00003"), QStringLiteral("T_AT00003"),
                          QStringLiteral("MANDAT;REFTYP;FORNUM"), &T_AT00003_Data);
    T_AT00004 = MakeTable(this, QStringLiteral("T_AT00004"), QStringLiteral("T_AT00004"),
                          QStringLiteral("MANDAT;REFTYP;FORNUM;OBJORD"), &T_AT00004_Data);
    T_AT00010 = MakeTable(this, QStringLiteral("T_AT00010"), QStringLiteral("T_AT00010"), QStringLiteral("MANDAT;PICNUM"),
                          &T_AT00010_Data);
    T_AT00020 = MakeTable(this, QStringLiteral("T_AT00020"), QStringLiteral("T_AT00020"), QStringLiteral("MANDAT;KONNUM"),
                          &T_AT00020_Data);
    T_AT00002ADR = MakeTable(this, QStringLiteral("T_AT00002ADR"), QStringLiteral("T_AT00002"),
                             QStringLiteral("MANDAT;REFTYP;IDENTI"), &T_AT00002ADR_Data);

    // The labels are set in AfterOpen, so they are applied again each time Reopen closes and opens
    // the table.
    T_AT00002ADR->AfterOpen = [](TDataSet* ds) { SetLabels(ds, {{"FLDNAM", "Nummer"}, {"FLDTXT", "Attribute"}}); };
    // Both calculated fields are filled by T_AT00002CalcFields; two characters are enough for the
    // family prefix, such as "DC".
    T_AT00002->AddCalculatedField(QStringLiteral("CALC_FLDTYP"), TFieldType::ftString, 2);
    T_AT00002->AddCalculatedField(QStringLiteral("CALC_TYPNAM"), TFieldType::ftString, 50)->DisplayLabel =
        QStringLiteral("Typ");
    T_AT00002->OnCalcFields = &TDB_InterbaseAttribute_Form::T_AT00002CalcFields;
    T_AT00002->AfterOpen = [](TDataSet* ds) {
        SetLabels(ds, {{"FLDTXT", "Bezeichnung"}, {"FLDGRP", "Gruppe"}, {"FLDNAM", "Feld (intern)"},
                       {"CALC_TYPNAM", "Typ"}, {"IDENTI", "Nummer"}});
    };
    T_AT00003->AfterOpen = [](TDataSet* ds) { SetLabels(ds, {{"FORNUM", "Karte Nr."}, {"FORTXT", "Karte"}, {"ISACTI", "Aktiv"}}); };
    T_AT00010->AfterOpen = [](TDataSet* ds) { SetLabels(ds, {{"PICNUM", "Nummer"}, {"PICTXT", "Bezeichnung"}, {"PICTUR", "Bild"}}); };
    // Builds an AfterOpen handler for the columns DC_001 to DC_050; the number is padded to three
    // digits, so 7 gives DC_007. The inner function keeps the bare pointer to the format, so the
    // argument must outlive the tables, as a string literal does.
    const auto valueLooks = [](const char* editFormat) {
        return [editFormat](TDataSet* ds) {
            for (int i = 1; i <= 50; ++i)
                if (TField* f = ds->FindField(QStringLiteral("DC_%1").arg(i, 3, 10, QLatin1Char('0')))) {
                    f->DisplayFormat = QStringLiteral("###,###,###.##");
                    f->setProperty("EditFormat", QString::fromLatin1(editFormat));
                }
        };
    };
    // Contact numbers keep their decimals while being edited, as address numbers do.
    T_AT00001->AfterOpen = valueLooks("#.##");
    T_AT00020->AfterOpen = valueLooks("#.##");
}

TDB_InterbaseAttribute_Form::~TDB_InterbaseAttribute_Form()
{
    // The active set points to tables owned by this object, so it is emptied before they are
    // destroyed. An instance that is not the registered one leaves both globals alone.
    if (DB_InterbaseAttribute_Form == this) {
        DB_InterbaseAttribute_Form = nullptr;
        ActiveAttribute = TAttribute();
    }
}

void TDB_InterbaseAttribute_Form::OpenAttribute()
{
    // PARENT = -1 selects the fields themselves; choice items carry the number of their field
    // there.
    Reopen(T_AT00002ADR, MANDATFilter + QStringLiteral(" and REFTYP = 'ADR' and PARENT = -1"));
    // The tables of the active kind belong to the tenant that was open.
    if (!ActiveAttribute.RefType.isEmpty())
        UpdateAttribute();
    if (Global_Bar_Form)
        Global_Bar_Form->NextStep();
}

void TDB_InterbaseAttribute_Form::UpdateAttribute()
{
    // The condition starts with "and", so MANDATFilter must hold a condition of its own in front
    // of it.
    const QString kind = QStringLiteral(" and REFTYP = '%1'").arg(ActiveAttribute.RefType);
    Reopen(T_AT00002, MANDATFilter + kind);
    Reopen(T_AT00003, MANDATFilter + kind);
    // Pictures are filtered by tenant alone, as addresses and contacts share one library.
    Reopen(T_AT00010, MANDATFilter);
}

// The first two characters of FLDNAM decide the type name, except for "SE": single choice,
// multiple choice and their items share that family, so FLDTYP tells them apart. A row with SE_003
// and "Item" gets TextChoice; a combination not listed gets an empty name.
void TDB_InterbaseAttribute_Form::T_AT00002CalcFields(TDataSet* iDataSet)
{
    const QString family = iDataSet->FieldByName(QStringLiteral("FLDNAM"))->AsString().left(2);
    const QString type = iDataSet->FieldByName(QStringLiteral("FLDTYP"))->AsString();
    iDataSet->FieldByName(QStringLiteral("CALC_FLDTYP"))->SetValue(family);
    QString name;
    if (family == QLatin1String("DC"))
        name = TextNumeric;
    else if (family == QLatin1String("TX"))
        name = TextText;
    else if (family == QLatin1String("DA"))
        name = TextDate;
    else if (family == QLatin1String("SE")) {
        if (type == QLatin1String("SelSingle"))
            name = TextSingleChoice;
        else if (type == QLatin1String("SelMulti"))
            name = TextMultipleChoice;
        else if (type == QLatin1String("Item"))
            name = TextChoice;
    }
    iDataSet->FieldByName(QStringLiteral("CALC_TYPNAM"))->SetValue(name);
}

void TDB_InterbaseAttribute_Form::SetAttributeContext(TDataSource* iSrcData)
{
    if (ActiveAttribute.SrcData == iSrcData)
        return;
    // Any source other than that of T_AT00020 selects addresses.
    const bool contacts = iSrcData == T_AT00020_Data;
    ActiveAttribute.SrcData = iSrcData;
    ActiveAttribute.TabData = contacts ? T_AT00020 : T_AT00001;
    ActiveAttribute.SrcFields = T_AT00002_Data;
    ActiveAttribute.TabFields = T_AT00002;
    ActiveAttribute.SrcForms = T_AT00003_Data;
    ActiveAttribute.TabForms = T_AT00003;
    ActiveAttribute.SrcLayout = T_AT00004_Data;
    ActiveAttribute.TabLayout = T_AT00004;
    ActiveAttribute.SrcPict = T_AT00010_Data;
    ActiveAttribute.TabPict = T_AT00010;
    ActiveAttribute.KeyField = contacts ? QStringLiteral("KONNUM") : QStringLiteral("ADRNUM");
    ActiveAttribute.RefType = contacts ? QStringLiteral("KON") : QStringLiteral("ADR");
    ActiveAttribute.NextFieldProced = QStringLiteral("P_AT00002N");
    ActiveAttribute.NextFormProced = QStringLiteral("P_AT00003N");
    // This comes last because UpdateAttribute builds its filter from the RefType set above.
    UpdateAttribute();
}

void SetAttributeContextAddress()
{
    if (DB_InterbaseAttribute_Form)
        DB_InterbaseAttribute_Form->SetAttributeContext(DB_InterbaseAttribute_Form->T_AT00001_Data);
}

void SetAttributeContextContact()
{
    if (DB_InterbaseAttribute_Form)
        DB_InterbaseAttribute_Form->SetAttributeContext(DB_InterbaseAttribute_Form->T_AT00020_Data);
}

void TDB_InterbaseAttribute_Form::SetAddressDateToday()
{
    if (!T_AT00001->Active() || T_AT00001->IsEmpty())
        return;
    // The row must be in edit state before the value is set. CommitRetaining then makes the posted
    // change permanent and keeps the transaction open for the tables that use it.
    T_AT00001->Edit();
    T_AT00001->FieldByName(QStringLiteral("DA_001"))->SetValue(QDate::currentDate());
    T_AT00001->Post();
    if (IBTransaction* tr = T_AT00001->ActiveTransaction())
        tr->CommitRetaining();
}

// --- start values ------------------------------------------------------------

namespace {
// The active set goes back to empty; the data module itself belongs to the
// service modules.
void ResetAttributeSet() { ActiveAttribute = TAttribute(); }
// The constant exists for the side effect of its initializer, which registers the reset function
// during program start.
const bool InterbaseAttributeResetAdded = kc::platform::AddGlobalsReset("addresses", &ResetAttributeSet);
} // namespace
