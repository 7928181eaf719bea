/*
 * Supplies what is particular to calculations for the general archive list: captions, table and
 * key names, filter items and the function that opens an editor. The constructor hands them to the
 * base class as one constant, and the class adds no behaviour of its own.
 */
#include "archive/calculations/KA_CalculationList.h"

#include "archive/calculations/KA_CalculationEdit.h"
#include "archive/documents/DK_DocumentListQuery.h"
#include "core/settings/Global_Settings.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

namespace {

const TArchiveListColumn CalculationColumns[] = {
    {"KALNUM", "Kalkulation Nr."},          {"KALTXT", "Text"},         {"KALDAT", "Datum"},
    {"PRIORI", "Priorität"},     {"ISVORL", "Vorlage"},       {"CALC_REFTYP", "Bezug"},
    {"KEY_01", "Stichwort 1"},   {"KEY_02", "Stichwort 2"},   {"KEY_03", "Stichwort 3"},
    {"KEY_04", "Stichwort 4"},   {"CREUSR", "Angelegt von"},  {"BEWERT", "Bewertung"},
};

// Adapts the editor call to the two arguments of the list kind; "ALL" and -1 give a new
// calculation no reference.
int OpenCalculationEditor(QWidget* iParent, int iNumber) { return ShowCalculationEditor(iParent, iNumber, QStringLiteral("ALL"), -1); }

const TArchiveListKind CalculationListKind = {
    "KA_CalculationList_Form", "Kalkulationen", "T_KA00001", "KALNUM", "KALTXT", CalculationColumns,
    &TKA_CalculationList_Form::FilterItems, &SettingAutoUpdateKA_CalculationList, false, "CalculationToFolder", "KAL",
    OpenCalculationEditor, AddReferenceCalcField, CalcReferenceField, ReferenceCalcFieldColumns, nullptr,
};

} // namespace

QList<TFilterItem*> TKA_CalculationList_Form::FilterItems()
{
    QList<TFilterItem*> items = {FilterKALDAT_1, FilterISVORL_1, FilterBEWERT_1};
    // Items that are null are dropped; the others keep their order.
    items.removeAll(nullptr);
    return items;
}

TKA_CalculationList_Form::TKA_CalculationList_Form(QWidget* parent) : TArchiveList_Form(CalculationListKind, parent) {}

TKA_CalculationList_Form::~TKA_CalculationList_Form() = default;
