#pragma once
// "E-Mail Adressen auswählen" of the address check: the candidates for one
// name among the tenant's addresses ("Externe Adressen") and the users
// ("Interne Adressen"). The only candidate is taken at once (LoadName
// closes the dialog with LastDialogResult 0 before it is shown); otherwise
// the user chooses ("OK", 0), skips ("Überspringen", 4) or cancels (1).
// Made on the stack and run modally.
#include "mail/composer/EM_RecipientSource.h"

#include <functional>

class QPushButton;
class QTabWidget;

// The recipient text the last address check dialog chose.
extern QString CheckedAddress;

// The check of one address text: ";" counts as ","; every entry (trimmed)
// that is not empty and holds no "@" is resolved by iResolve (a dialog
// result: 0 chosen, the text in oChecked; 4 skipped; 1 cancelled). Returns
// the entries joined by ", " (empty entries left out); on a cancel the
// entries as far as they are resolved, with oCancelled set.
QString CheckAddressEntries(const QString& iText, const std::function<int(const QString&, QString&)>& iResolve,
                            bool& oCancelled);

class TEM_CheckAddress_Form : public TEM_RecipientSource_Form {
    Q_OBJECT
public:
    explicit TEM_CheckAddress_Form(QWidget* parent = nullptr);

    QTabWidget* PageControl = nullptr;
    QWidget* TabAddress = nullptr;
    QWidget* TabUser = nullptr;
    QPushButton* ButtonNext = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // Loads the candidates for the name; takes the only one at once.
    void LoadName(const QString& iName);
    // Loads the candidates for the search text (RefreshCandidates).
    void Search() override;
    void OKClick() override;

protected:
    void done(int r) override;
};

// Resolves one name with the dialog (shown when it did not choose by
// itself); the dialog result, the chosen text in oChecked.
int ResolveAddressName(QWidget* iParent, const QString& iName, QString& oChecked);
