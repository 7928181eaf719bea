/*
 * Sets up three code tables on the shared master data window by handing their names and special
 * columns to the base constructor, then adjusts the grid of the second one.
 */
#include "projects/masterdata/PJ_MasterData.h"

#include "platform/grid/CellPainting.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"

TPJ_MasterData_Form::TPJ_MasterData_Form(QWidget* parent)
    : TCodeTableMasterData_Form(QStringLiteral("PJ_MasterData_Form"), QStringLiteral("Projekte Stammdaten"),
                                {{"Projekt Gruppe", "ST_PRJGRP"},
                                 {"Vorgänge", "ST_VORGAN", {"ERFWAH"}, {"DAUTAG", "VORWAR", "VORERL", "TAEVER", "ONLWOR"}},
                                 {"Tätigkeiten", "ST_TAETIG", {"TAEGRP", "ZEISTD", "LFDKOS"}}},
                                0, false, parent)
{
    // The operations' yes/no columns as check boxes; no grouping by columns.
    TGridTableView* operations = View(1);
    // View(1) is the second table of the list above, counted from 0. Putting another table before
    // it would make these column lookups meet the wrong grid.
    for (const char* field : {"VORERL", "TAEVER", "ONLWOR"})
        operations->ColumnByFieldName(QLatin1String(field))->Painting = int(TCellPainting::CheckBox);
    for (int i = 0; i < operations->ColumnCount(); ++i)
        operations->Column(i)->Grouping = false;
}

TPJ_MasterData_Form::~TPJ_MasterData_Form() = default;
