#pragma once
// The find dialog "Suchen": searches a dataset row by row for a text, in one
// chosen field or in all fields ("<<all>>"), and leaves the dataset on the
// first matching row, so that the grid over it shows the match. "Suchen"
// starts at the first row, "Weitersuchen" at the row after the current one;
// without a match the dataset goes back to where it was and a notice says
// so. The comparison ignores letter case; "Ganze Wörter" matches only whole
// blank-separated words or whole values; an empty text never matches.
//
// The last search per dataset is kept in "Find\" + the dataset's component
// name: "LastText", "LastField", "LastWordsOnly".
//
// Calling protocol: ShowFindDialog; Global_Find_Form points at the dialog
// while it runs. The dialog sets no dialog result.
#include "platform/forms/DialogBase.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TDataSet;
class TMemTable;

class TGlobal_Find_Form : public TDialogBase {
    Q_OBJECT
public:
    // Stands for every field of the dataset.
    static const QString AllFields;

    explicit TGlobal_Find_Form(QWidget* parent = nullptr);
    ~TGlobal_Find_Form() override;

    // The dataset, the fields on offer (names, or AllFields) and the one to
    // show when nothing is remembered. Names the dataset lacks are left out.
    void LoadFields(TDataSet* iDataSet, const QStringList& iFields, const QString& iDefault);

    // The settings section of a dataset's last search.
    static QString SettingsSection(const TDataSet* iDataSet);

    QLineEdit* EditFind;
    QComboBox* ComboFindIn;
    QCheckBox* CheckWordsOnly;
    QPushButton* ButtonFind;
    QPushButton* ButtonFindNext;
    QPushButton* ButtonCancel;
    TMemTable* dxMemData;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The search of "Suchen" and "Weitersuchen": as long work (the progress
    // window with "Abbrechen" once it takes longer than a moment); without
    // a match, or stopped, the dataset goes back to where it was.
    void Search(bool fromStart);
    // Moves the dataset to the first matching row (from its first row, or
    // after the current one); false when none. In grid mode the database
    // names the rows that may match and the window of the dataset moves
    // there: no row is fetched beyond those.
    bool FindMatch(const QString& field, bool fromStart);
    // Focus on "Weitersuchen" after a match, else the notice.
    void ShowResult(bool found);
    // The field name behind the shown caption; null when none matches.
    QString ChosenField() const;

    QPointer<TDataSet> iActiveDataSet;
};

extern TGlobal_Find_Form* Global_Find_Form;

// For a dataset in grid mode the database picks the rows that may match:
// an SQL condition over the data fields searched (a field's name, or
// AllFields), true for every row whose text can hold the searched text
// (lower case; the row itself decides after), with its parameters in
// *params. Empty when no row can match; *narrowed false when the database
// cannot tell (a calculated field chosen on its own, too many words for a
// calculated one, a name that cannot stand in SQL).
QString FindCandidateCondition(const TDataSet* iDataSet, const QString& iField, const QString& iSearched,
                               QVariantMap* oParams, bool* oNarrowed);

// The find dialog over the dataset, offering the fields (as LoadFields), run
// modally over iParent (made on the stack, into Global_Find_Form).
void ShowFindDialog(TDataSet* iDataSet, const QStringList& iFields, const QString& iDefault, QWidget* iParent);
