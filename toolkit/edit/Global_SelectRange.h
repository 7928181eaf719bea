#pragma once
// The range selection "Auswahl": a decision per row of the caller's
// dataset, by a tick or by one of a few values, and "Auswahl für alle",
// which sets every row at once. The dialog writes the decisions straight
// into the select field of the caller's dataset (typically a memory table
// made for the purpose); the caller reads them afterwards and acts on them
// only when LastDialogResult is 0: rows already written stay written when
// the dialog is cancelled.
//
// Calling protocol: create into Global_SelectRange_Form, call LoadGrid,
// show modally, test LastDialogResult. Keys: Enter and F8 OK, Escape
// "Abbrechen", F9 the record viewer, F10 "Suchen".
#include "toolkit/edit/ValueDialog.h"

#include <QList>
#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class TDataSource;
class TGrid;
class TGridColumn;
class TGridTableView;

// One value of the select field: Value is stored, Description shown.
struct TSelectRangeValue {
    QString Value;
    QString Description;
};
using TSelectRangeValues = QList<TSelectRangeValue>;

class TGlobal_SelectRange_Form : public TValueDialog {
    Q_OBJECT
public:
    explicit TGlobal_SelectRange_Form(QWidget* parent = nullptr);
    ~TGlobal_SelectRange_Form() override;

    // The grid over iDataSource keyed by iKeyField: the two texts, the
    // yes/no field and the select field; an empty text or check field
    // leaves its column out. iSelectType "CheckBox": the select field is
    // ticked ('T') or not ('F'); "ComboBox": it holds one of the values.
    // An empty hint hides the hint.
    void LoadGrid(TDataSource* iDataSource, const QString& iKeyField, const QString& iTextField1,
                  const QString& iTextField2, const QString& iCheckField, const QString& iSelectField,
                  const QString& iSelectType, const TSelectRangeValues& iSelectValues, const QString& iHint);

    QLabel* LabelHint;
    QLabel* LabelAll;
    // "Auswahl für alle": the item data is the value written into every row.
    QComboBox* EditAll;
    TGrid* Grid1;
    TGridTableView* Grid1View;
    TGridColumn* Grid1ViewText1;
    TGridColumn* Grid1ViewText2;
    TGridColumn* Grid1ViewCheck;
    TGridColumn* Grid1ViewSelect;
    QPushButton* ButtonExtras;
    QMenu* PopupMenu;
    QAction* MenuPrint;
    QAction* MenuFind;

    void done(int result) override;

protected:
    bool DialogKey(int key) override;

private:
    void EditAllChange();
    void FindClick();
    void ShowRecord();
    // The tick and decision columns wide enough for their captions and the
    // values, the dialog for its columns.
    void FitColumns(const TSelectRangeValues& iSelectValues);

    QString m_selectField;
};

extern TGlobal_SelectRange_Form* Global_SelectRange_Form;
