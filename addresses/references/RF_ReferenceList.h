#pragma once
// What the list pickers of the reference chooser share: a filter panel over
// a splitter, the search box, the grid with one level, "Extras" ("Ansicht
// anpassen", "Datensatz zeigen"), "OK" and "Abbrechen". Each picker gives
// its filter items, loads its list and says what OK on a row does. The
// window size, the height of the filter panel and the grid layout are kept
// under "Forms\" + the window name.
#include "platform/forms/Forms.h"

#include <QList>
#include <QString>

class QAction;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QVBoxLayout;
class TDataSet;
class TDataSource;
class TFilterItem;
class TGrid;
class TGridColumn;
class TGridTableView;
struct TFilter;

// The pickers' button row: "Extras", a gap, "OK" and "Abbrechen" (which
// rejects the dialog).
QHBoxLayout* CreatePickerButtons(QDialog* iDialog, QPushButton*& oExtras, QPushButton*& oOK, QPushButton*& oCancel);

class TRF_ReferenceList_Form : public TDialogForm {
    Q_OBJECT
public:
    ~TRF_ReferenceList_Form() override;

    QWidget* PanelFilter = nullptr;
    QSplitter* Splitter = nullptr;
    QLabel* LabelNameFilter = nullptr;
    QLineEdit* EditNameFilter = nullptr;
    QAction* ButtonSearch = nullptr; // edit button 0 (Enter, F6)
    QAction* ButtonClear = nullptr;  // edit button 1 (Delete, F7)
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    QPushButton* ButtonExtras = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* MenuEditFields = nullptr; // "Ansicht anpassen"
    QAction* MenuEditRecord = nullptr; // "Datensatz zeigen" (F9)

    // Loads the list with the search text and the filter values.
    virtual void LoadList() = 0;
    // OK: with a current row the picker's choice, else "Nichts ausgewählt.".
    void ButtonOKClick();

protected:
    // iName: the window name (settings section and layout key).
    TRF_ReferenceList_Form(QWidget* parent, const QString& iName, const QString& iCaption,
                           const QString& iSearchLabel);
    // The dataset of the list and its source (made by the picker before
    // Prepare).
    virtual TDataSet* ListDataSet() const = 0;
    // OK on the current row.
    virtual void SelectCurrent() = 0;
    // Called at the end of the picker's constructor, once its columns exist:
    // the filter panel with the items, the stored size and layout, the
    // translation, and the list when the setting says it loads at once.
    void Prepare(const QList<TFilterItem*>& iItems);
    // Closing: what the picker stores beside size, filter height and layout.
    virtual void StoreSettings() {}
    // The grid's own area, for a picker that puts tabs above the grid.
    QVBoxLayout* GridArea = nullptr;
    TDataSource* DataSourceList = nullptr;
    // A column of the view with its caption and visibility.
    TGridColumn* AddColumn(const QString& iField, const QString& iCaption, bool iVisible);
    QString Section() const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;

private:
    void ClearSearch();
    void EditFieldsClick();
    void EditRecordClick();

    TFilter* iFilter = nullptr;
};
