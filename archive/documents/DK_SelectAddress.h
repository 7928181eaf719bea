#pragma once
// "Adresse einfügen": the picker of the reference address of a mail stored
// as a document. The tenant's addresses that the user may see, narrowed by
// a search in first name, last name, company and the four e-mail fields;
// with the setting Forms\AutoUpdate\Selection off the list stays empty
// until the user searches. The picker's own result: 0 after OK with an
// address (SelectedADRNUM), 1 otherwise (LastDialogResult follows it).
#include "platform/forms/Forms.h"

#include <QString>

class IBTable;
class QLineEdit;
class QMenu;
class QPushButton;
class TDataSource;
class TGrid;
class TGridTableView;

// The search condition of the picker for the text (" /* NameFilter */" for
// an empty one); the text enters the SQL only through the quoting helper.
QString DocumentAddressFilter(const QString& iText);

class TDK_SelectAddress_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TDK_SelectAddress_Form(QWidget* parent = nullptr);

    // iADRNUM: the address to go to (-1 the first).
    void LoadAddress(int iADRNUM);
    // Reopens the list with the search text.
    void FilterAddresses();
    // Empties the search text and reloads.
    void ClearSearch();
    // OK: takes the current row and closes, or says "Nichts ausgewählt.".
    void SelectCurrent();

    QLineEdit* EditNameFilter = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    IBTable* T_AD00001 = nullptr;
    TDataSource* DataSourceAddress = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonExtras = nullptr;
    QMenu* PopupExtras = nullptr;

    int SelectedADRNUM = -1;
    int Result() const { return m_result; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;

private:
    void EditFieldsClick();
    void EditRecordClick();
    int m_result = DialogResult::Cancelled;
};
