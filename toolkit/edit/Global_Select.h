#pragma once
// The selection dialog "Auswahl": the caller hands over a data source and
// the names of a number field, a text field and up to two extra fields; the
// dialog shows them in a grid (every row loaded, the text column sorted),
// positions on a preset value, and returns the chosen rows' values of the
// number field (else of the text field) as texts in SelectedValues.
// "Keine Auswahl" (when offered) ends with LastDialogResult 3; "Einfügen"
// (F5, when the caller gives an edit window and the dataset is writable)
// inserts a row and opens the caller's edit window for it.
//
// Calling protocol: RunDialog (DialogBase.h) into Global_Select_Form with
// LoadGrid, then test LastDialogResult: 0 chosen, 1 cancelled, 3 no
// selection.
// Keys: Enter and F8 OK, Escape "Abbrechen", F5 "Einfügen", F9 the record
// viewer, F10 "Suchen"; a double click in the grid presses OK.
#include "platform/forms/Forms.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QMenu;
class QPushButton;
class TDataSource;
class TGrid;
class TGridColumn;
class TGridTableView;

// The chosen key values of the last selection dialog; empty unless it ended
// with OK.
extern QStringList SelectedValues;

// Makes the caller's edit window for a new row, or null (the selection
// dialog runs it modally and frees it; it fills and posts the row and sets
// LastDialogResult).
using TSelectAddFormClass = std::function<std::unique_ptr<QDialog>(QWidget* parent)>;

class TGlobal_Select_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_Select_Form(QWidget* parent = nullptr);
    ~TGlobal_Select_Form() override;

    // An empty field name leaves its column out; an empty value presets nothing.
    void LoadGrid(const TSelectAddFormClass& iFormClass, QPointer<QDialog>* iForm, TDataSource* iDataSource,
                  const QString& iNumberField, const QString& iNumber, const QString& iTextField, const QString& iText,
                  const QString& iExtraField1, const QString& iExtraField2, bool iNumIsVisible, bool iNoSelection,
                  bool iMultiSelect);

    TGrid* Grid1;
    TGridTableView* Grid1View;
    TGridColumn* Grid1ViewNumber;
    TGridColumn* Grid1ViewText;
    TGridColumn* Grid1ViewExtra1;
    TGridColumn* Grid1ViewExtra2;
    QPushButton* BitBtnOK;
    QPushButton* BitBtnCancel;
    QPushButton* ButtonExtras;
    QPushButton* ButtonNoSelection;
    QMenu* PopupMenu;
    QAction* MenuPrint;
    QAction* MenuFind;
    QAction* MenuInsert;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OKClick();
    void NoSelectionClick();
    void InsertClick();
    void FindClick();
    void ShowRecord();

    QString iActiveField;
    TSelectAddFormClass iAddFormClass;
    QPointer<QDialog>* iAddForm = nullptr;
};

extern TGlobal_Select_Form* Global_Select_Form;

// "Auswahl" over the open tenant's rows of a code table of the main data
// module (sorted by the text column, else by the number; the columns
// captioned as the code table's), single choice, "Keine Auswahl" allowed,
// the number iCurrent preselected and shown when iNumberShown; "Einfügen"
// opens iAddFormClass (the code table's dialog) when given. Returns
// LastDialogResult as the dialog left it (0 OK with the chosen number in
// oValue, 3 "Keine Auswahl").
int SelectCodeTableValue(QWidget* iParent, const QString& iTable, const QString& iNumberField,
                         const QString& iTextField, const QString& iCurrent, bool iNumberShown, QString& oValue,
                         const TSelectAddFormClass& iAddFormClass = {});
