#pragma once
// The tools on a dialog's plain table, tree or grid (list and record
// toolkit): the column chooser and the print of trees and grids.
#include <QString>
#include <memory>

class QAbstractItemView;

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
};

class ViewToolsStandIn : public ViewToolsService {
public:
    // Both say that they are not there yet.
    void EditViewFields(QAbstractItemView* view) override;
    void PrintDialogTree(QAbstractItemView* tree, const QString& caption) override;
    void PrintDialogGrid(QObject* grid, const QString& caption, bool fitToPage) override;
};

namespace Services {
ViewToolsService& ViewTools();
std::unique_ptr<ViewToolsService> Install(std::unique_ptr<ViewToolsService> service);
}
