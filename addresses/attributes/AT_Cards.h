#pragma once
// The card list "Karten": the attribute cards of the tenant, one tab for
// address cards ("Karten Adressen") and one for contact cards ("Karten
// Kontakte"); the tab shown makes its kind the active attribute set. New
// cards come from the dialog "Neue Karte"; "Ändern" opens the card designer
// on the focused card; "Löschen" deletes the selected cards with their
// objects.
#include "data/services/MasterDataForm.h"

class TAT_Cards_Form : public TMasterDataForm {
    Q_OBJECT
public:
    explicit TAT_Cards_Form(QWidget* parent = nullptr);
    ~TAT_Cards_Form() override;

    // The tab change: the kind of the tab becomes the active attribute set.
    void PageControlChange();

protected:
    // The window's caption.
    QString ExportFileName() const override { return windowTitle(); }
    void FindRecord() override;
    void NewRecord() override;
    void EditRecord() override;
    void DeleteRecords() override;
};
