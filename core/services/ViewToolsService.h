#pragma once
// The tools on a dialog's plain table, tree or grid (list and record
// toolkit): the column chooser and the print of trees and grids.
#include <QString>
#include <QStringList>
#include <memory>

class QAbstractItemView;
class QObject;
class TCustomGridView;
class TDataSet;

class ViewToolsService {
public:
    virtual ~ViewToolsService() = default;
    // The column chooser of the view, modal.
    virtual void EditViewFields(QAbstractItemView* view) = 0;
    // Prints a dialog's tree (portrait, the caption as page header) with the
    // print dialog.
    virtual void PrintDialogTree(QAbstractItemView* tree, const QString& caption) = 0;
    // Prints a dialog's grid view (or plain table) with the print dialog,
    // scaled to the page width when fitToPage.
    virtual void PrintDialogGrid(QObject* grid, const QString& caption, bool fitToPage) = 0;
    // Prints a dialog's grid view as PrintDialogGrid does (portrait, normal
    // size, the stored page layouts neither applied nor written), headed by
    // the shared layout's header, a blank and the text.
    virtual void PrintDialogGridUnderHeader(QObject* grid, const QString& text) = 0;

    // Prints a dialog's grid of caption and value rows as a sheet
    // (portrait, no page header, no column headers) with the print dialog.
    virtual void PrintSheetGrid(QObject* grid) = 0;

    // What a list window of a lower subsystem offers on its grid, as the
    // list windows above do it: the grid printed with the shared layout,
    // exported under a file name, the column chooser (for a chart view the
    // chart view dialog) and the record viewer on a grid view, and the find
    // dialog over a dataset.
    virtual void PrintGrid(QObject* grid) = 0;
    // The grid on the standard page of a list window (landscape, normal
    // size, the standard margins) with CurrentPrintLayout.Header, a blank
    // and headerText as page header; the shared layout stays as it is.
    virtual void PrintGridStandardPage(QObject* grid, const QString& headerText) = 0;
    virtual void ExportGrid(QObject* grid, const QString& fileName) = 0;
    virtual void EditGridViewFields(TCustomGridView* view) = 0;
    virtual void ShowGridViewRecord(TCustomGridView* view) = 0;
    virtual void FindInDataSet(TDataSet* dataSet, const QStringList& fields, const QString& defaultField) = 0;
    // The shared page layout's standard page values (normal size, the
    // standard margins) in the orientation (0 portrait, 1 landscape); its
    // header stays.
    virtual void SetStandardPageLayout(int orientation) = 0;
    // As PrintGrid, with title as the page header in place of the shared
    // layout's header.
    virtual void PrintGridTitled(QObject* grid, const QString& title) = 0;
    // The standard page layout of a list window, with the header given
    // (what a list window sets when it is created).
    virtual void SetStandardPrintLayout(const QString& header) = 0;
};

// Until the toolkit is installed: no print layout to set; the tools are not
// there (Services::NotInstalled).
class ViewToolsStandIn : public ViewToolsService {
public:
    void EditViewFields(QAbstractItemView* view) override;
    void PrintDialogTree(QAbstractItemView* tree, const QString& caption) override;
    void PrintDialogGrid(QObject* grid, const QString& caption, bool fitToPage) override;
    void PrintDialogGridUnderHeader(QObject* grid, const QString& text) override;
    void PrintSheetGrid(QObject* grid) override;
    void PrintGrid(QObject* grid) override;
    void PrintGridStandardPage(QObject* grid, const QString& headerText) override;
    void ExportGrid(QObject* grid, const QString& fileName) override;
    void EditGridViewFields(TCustomGridView* view) override;
    void ShowGridViewRecord(TCustomGridView* view) override;
    void FindInDataSet(TDataSet* dataSet, const QStringList& fields, const QString& defaultField) override;
    // Keeps no layout.
    void SetStandardPageLayout(int orientation) override;
    void PrintGridTitled(QObject* grid, const QString& title) override;
    // Without the toolkit nothing is printed: no layout to set.
    void SetStandardPrintLayout(const QString&) override {}
};

namespace Services {
ViewToolsService& ViewTools();
std::unique_ptr<ViewToolsService> Install(std::unique_ptr<ViewToolsService> service);
}
