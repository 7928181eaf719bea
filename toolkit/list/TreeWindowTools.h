#pragma once
// What the tree windows share (the campaign, budget and cost trees) around their tree list
// over a read-only work table: the value of the focused row, going to a
// row by a key, and the panel's tree anchors ("Print", "Export" of the
// tree, "EditFields", "ExpandCollapse", "ShowRecord"), the node pictures.
#include <QString>
#include <QVariant>

class QMenu;
class QSettings;
class QSplitter;
class TGrid;
class QWidget;
class TDataSet;
class TTreeList;

// The focused row's value of iField (the dataset's current row while the
// tree has no focus); null without a row.
QVariant FocusedTreeValue(const TTreeList* iTree, TDataSet* iDataSet, const char* iField);
// Goes to the first row whose iField is iValue and focuses its node.
void LocateTreeRow(TTreeList* iTree, TDataSet* iDataSet, const QString& iField, const QVariant& iValue);
// The node pictures of the shared tree pictures: a sheet (1) for the rows
// whose iLevelField holds iEndLevel, a folder (0) for the others.
void SetTreeNodeImages(TTreeList* iTree, TDataSet* iDataSet, const char* iLevelField, int iEndLevel);
// Runs a tree anchor; false for any other. iExpandCollapse gets the two
// items "Alles aufklappen" and "Alles zuklappen"; iExportName is the
// suggested file name ("Export" runs only when it is not empty).
bool RunTreeAnchor(QWidget* iWindow, TTreeList* iTree, TDataSet* iDataSet, QMenu* iExpandCollapse,
                   const QString& iAnchor, const QString& iExportName);

// The master data panel below a tree (the splitter's second part): shown or
// not ("PanelMasterDataVisible", default shown), its height
// ("PanelMasterDataHeight") and its grid's active tab (iTabKey), below the
// window's section; the tree takes the rest of iWindowHeight.
void ReadMasterDataPanel(QSettings& iReg, const QString& iSection, QWidget* iPanel, QSplitter* iSplitter,
                         TGrid* iGrid, int iDefaultHeight, const QString& iTabKey, int iWindowHeight);
void WriteMasterDataPanel(QSettings& iReg, const QString& iSection, const QWidget* iPanel, const QSplitter* iSplitter,
                          const TGrid* iGrid, const QString& iTabKey);
