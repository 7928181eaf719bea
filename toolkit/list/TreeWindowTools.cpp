/*
 * Connects a tree list with the dataset behind it and stores the state of the panel below the
 * tree. Dataset row numbers link the two sides: reading goes from the focused node to a row,
 * locating goes from a key to a row and on to its node. RunTreeAnchor passes the panel's commands
 * to printing, export, the dialogs or the expand popup. ReadMasterDataPanel and
 * WriteMasterDataPanel use the same value names and must be changed together.
 */
#include "toolkit/list/TreeWindowTools.h"

#include "core/language/Translation.h"
#include "platform/grid/Grid.h"
#include "core/layout/Global_Layout.h"
#include "platform/grid/TreeList.h"
#include "platform/registry/Registry.h"
#include "platform/ib/DataSet.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"

#include <QCursor>
#include <QMenu>
#include <QSettings>
#include <QSplitter>

// The focused node and the dataset's current row can differ, and the node wins: with the focus on
// row 7 and the dataset on row 2, the value comes from row 7. An unknown field gives the same
// invalid value as a missing row.
QVariant FocusedTreeValue(const TTreeList* iTree, TDataSet* iDataSet, const char* iField)
{
    if (!iDataSet->Active() || iDataSet->IsEmpty())
        return {};
    const TField* field = iDataSet->FindField(QLatin1String(iField));
    if (!field)
        return {};
    const int row = iTree->FocusedDataSetRow();
    return row >= 0 ? iDataSet->RowValue(row, field->Index()) : field->Value();
}

void LocateTreeRow(TTreeList* iTree, TDataSet* iDataSet, const QString& iField, const QVariant& iValue)
{
    if (!iDataSet->Active() || !iDataSet->Locate(iField, iValue))
        return;
    // The dataset has already moved here and stays on the found row even when the tree has no node
    // for it.
    const QModelIndex node = iTree->TreeModel()->IndexOfDataSetRow(iDataSet->CurrentRow());
    if (node.isValid()) {
        iTree->setCurrentIndex(node);
        iTree->scrollTo(node);
    }
}

void SetTreeNodeImages(TTreeList* iTree, TDataSet* iDataSet, const char* iLevelField, int iEndLevel)
{
    iTree->Images = Global_Layout_Form ? &Global_Layout_Form->ImageListTree : nullptr;
    const QString field = QLatin1String(iLevelField);
    // The closure keeps the plain dataset pointer, so the dataset must live as long as the tree
    // asks for pictures. The field is looked up on each call; if it is missing, the row gets
    // picture 0.
    iTree->OnGetNodeImageIndex = [iDataSet, field, iEndLevel](int iRow) {
        const TField* level = iDataSet->FindField(field);
        return level && iDataSet->RowValue(iRow, level->Index()).toInt() == iEndLevel ? 1 : 0;
    };
}

// True means that the anchor is known, not that something happened: "Print" without a print form
// also gives true. "Export" with an empty name matches no branch and gives false.
bool RunTreeAnchor(QWidget* iWindow, TTreeList* iTree, TDataSet* iDataSet, QMenu* iExpandCollapse,
                   const QString& iAnchor, const QString& iExportName)
{
    if (iAnchor == QLatin1String("Print")) {
        if (Global_Print_Form)
            Global_Print_Form->PrintGrid(iTree);
    } else if (iAnchor == QLatin1String("Export") && !iExportName.isEmpty()) {
        if (Global_Export_Form)
            Global_Export_Form->ExportTreeList(iTree, iExportName);
    } else if (iAnchor == QLatin1String("EditFields")) {
        ShowTreeFieldsDialog(iTree, iWindow);
    } else if (iAnchor == QLatin1String("ExpandCollapse")) {
        // The menu is refilled each time. clear() deletes the old actions along with their
        // connections, so items do not pile up.
        iExpandCollapse->clear();
        QObject::connect(iExpandCollapse->addAction(TranslateText(QStringLiteral("Alles aufklappen"))),
                         &QAction::triggered, iTree, [iTree] { iTree->FullExpand(); });
        QObject::connect(iExpandCollapse->addAction(TranslateText(QStringLiteral("Alles zuklappen"))),
                         &QAction::triggered, iTree, [iTree] { iTree->FullCollapse(); });
        // popup() returns at once, so the menu must outlive this call.
        iExpandCollapse->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("ShowRecord")) {
        if (!iDataSet->Active() || iDataSet->IsEmpty())
            return true;
        ShowTreeRecordDialog(iTree, iWindow);
    } else {
        return false;
    }
    return true;
}

void ReadMasterDataPanel(QSettings& iReg, const QString& iSection, QWidget* iPanel, QSplitter* iSplitter,
                         TGrid* iGrid, int iDefaultHeight, const QString& iTabKey, int iWindowHeight)
{
    iPanel->setVisible(ReadRegBool(iReg, iSection, QStringLiteral("PanelMasterDataVisible"), true));
    const int height = ReadRegInteger(iReg, iSection, QStringLiteral("PanelMasterDataHeight"), iDefaultHeight);
    // With a window height of 700 and a stored 200 the parts get 500 and 200; at 250 the tree gets
    // its minimum of 100. The splitter scales the two to the space it has.
    iSplitter->setSizes({qMax(100, iWindowHeight - height), qMax(60, height)});
    const int tab = ReadRegInteger(iReg, iSection, iTabKey, 0);
    // A stored tab may no longer exist: with 3 levels, a stored 3 falls back to 0.
    iGrid->SetActiveLevel(tab >= 0 && tab < iGrid->LevelCount() ? tab : 0);
}

void WriteMasterDataPanel(QSettings& iReg, const QString& iSection, const QWidget* iPanel, const QSplitter* iSplitter,
                          const TGrid* iGrid, const QString& iTabKey)
{
    // isHidden() tells whether the panel itself was switched off; isVisible() would also be false
    // while the window around it is not shown.
    WriteRegBool(iReg, iSection, QStringLiteral("PanelMasterDataVisible"), !iPanel->isHidden());
    // A hidden panel takes no space in the splitter, so its height is not written and the last
    // stored one remains.
    if (!iPanel->isHidden() && iSplitter->sizes().size() == 2)
        WriteRegInteger(iReg, iSection, QStringLiteral("PanelMasterDataHeight"), iSplitter->sizes().at(1));
    WriteRegInteger(iReg, iSection, iTabKey, iGrid->ActiveLevel());
}
