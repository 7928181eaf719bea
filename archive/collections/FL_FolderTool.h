#pragma once
// The tool window "Aktive Sammelmappen": the active collections the user may
// see, in a small window that stays on top of the main window. Records
// dragged from any grid of the program whose key is an element kind
// ("MANDAT;ADRNUM", "DOKNUM", ...) are added to the collection they are
// dropped on. Its table is the list from which the user chooses a
// collection when adding records from a menu (FL_FolderAdd.h). Closing only
// hides it.
#include <QWidget>

class IBTable;
class QMenuBar;
class QToolBar;
class TDataSource;
class TGrid;
class TGridTableView;
struct TGridDragRecords;

class TFL_FolderTool_Form : public QWidget {
    Q_OBJECT
public:
    explicit TFL_FolderTool_Form(QWidget* parent = nullptr);
    ~TFL_FolderTool_Form() override;

    IBTable* T_FL00001 = nullptr;
    TDataSource* T_FL00001_Data = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    QMenuBar* MainMenu = nullptr;
    QToolBar* BarFolder = nullptr;

    // The list read again (nothing while no tenant is open).
    void UpdateReport();
    // Whether records of the grid payload may be dropped here.
    static bool AcceptsRecords(const TGridDragRecords& iRecords);
    // The records dropped on collection iFOLNUM: added, the list read
    // again, the user told what was there already.
    void DropRecords(const TGridDragRecords& iRecords, int iFOLNUM);

    void NewFolder();
    void EditFolderClick();
    void DeleteFolders();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StoreLayout();
};

// The tool window of the run (null until the start-up made it).
extern TFL_FolderTool_Form* FL_FolderTool_Form;
