/*
 * Sets up the general archive list for texts. One constant descriptor carries the table, the key
 * and title fields, the columns and the callbacks, and the constructor hands it to the base form;
 * the class itself adds only the choice of filter items.
 */
#include "archive/texts/TX_TextList.h"

#include "archive/texts/TX_TextEdit.h"
#include "archive/documents/DK_DocumentListQuery.h"
#include "core/settings/Global_Settings.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

namespace {

const TArchiveListColumn TextColumns[] = {
    {"TEXNUM", "Text Nr."},          {"TEXTXT", "Text"},         {"TEXDAT", "Datum"},
    {"PRIORI", "Priorität"},     {"ISVORL", "Vorlage"},       {"CALC_REFTYP", "Bezug"},
    {"KEY_01", "Stichwort 1"},   {"KEY_02", "Stichwort 2"},   {"KEY_03", "Stichwort 3"},
    {"KEY_04", "Stichwort 4"},   {"CREUSR", "Angelegt von"},  {"BEWERT", "Bewertung"},
};

// Adapts the editor to the descriptor's callback, which passes only parent and number; a new text
// opened from the list therefore gets no reference.
int OpenTextEditor(QWidget* iParent, int iNumber) { return ShowTextEditor(iParent, iNumber, QStringLiteral("ALL"), -1); }

const TArchiveListKind TextListKind = {
    "TX_TextList_Form", "Texte", "T_TX00001", "TEXNUM", "TEXTXT", TextColumns,
    &TTX_TextList_Form::FilterItems, &SettingAutoUpdateTX_TextList, false, "TextToFolder", "TEX",
    OpenTextEditor, AddReferenceCalcField, CalcReferenceField, ReferenceCalcFieldColumns, nullptr,
};

} // namespace

QList<TFilterItem*> TTX_TextList_Form::FilterItems()
{
    QList<TFilterItem*> items = {FilterTEXDAT_1, FilterISVORL_1, FilterBEWERT_1};
    // A filter item that does not exist is null here and is dropped, so callers need not test for
    // it.
    items.removeAll(nullptr);
    return items;
}

TTX_TextList_Form::TTX_TextList_Form(QWidget* parent) : TArchiveList_Form(TextListKind, parent) {}

TTX_TextList_Form::~TTX_TextList_Form() = default;
