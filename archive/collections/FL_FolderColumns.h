#pragma once
// What the windows that list collections share: the table T_FL00001 with
// the computed address name CALC_Name, and the columns of their views.
class IBTable;
class QObject;
class TGridTableView;

// The collections' table (not opened) with CALC_Name, its fields headed as
// the columns once it opens.
IBTable* NewFolderTable(QObject* iParent);
// The columns: number (hidden), text (sorted, counted in the footer), the
// address, active, status, element count, group, fiscal year, business
// area, the creator (iCreator) and the rating; shown at first the text,
// the element count, the rating and with iAddress the address.
void BuildFolderColumns(TGridTableView* iView, bool iAddress, bool iCreator);

// Deleting collections: only SYSDBA may (the list, the collections of an
// address and the tool window alike); anyone else is told so.
bool MayDeleteFolders();
