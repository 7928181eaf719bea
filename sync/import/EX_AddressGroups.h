#pragma once
// The base of the two address assistants that work on groups: the database
// fills a work table with the groups of addresses that a chosen rule puts
// together, the user ticks addresses in the grid (each tick is stored at
// once), and on OK the database acts on the ticked ones. Closing empties the
// work table.
#include "platform/forms/Forms.h"

#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// What makes one assistant of the family.
struct TAddressGroupKind {
    QString FormName;     // the window's object name
    QString Caption;      // untranslated
    QString Table;        // the work table
    QString ProcA, ProcB, ProcC;
    QStringList Rules;    // the rule captions, value = index + 1
    int DefaultRule = 1;
    QString FlagCaption;  // the caption of the tick column
    QString Question;     // asked before OK acts
    QString Hint;         // below the grid; empty for none
    bool Duplicates = false; // the address number and the e-mail columns
    bool EscapeCancels = false;
};

class TEX_AddressGroups_Form : public TDialogForm {
    Q_OBJECT
public:
    TEX_AddressGroups_Form(const TAddressGroupKind& iKind, QWidget* parent);
    ~TEX_AddressGroups_Form() override;

    QComboBox* EditMARTYP = nullptr;
    QTreeWidget* Grid1 = nullptr;
    QLabel* LabelHint = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QMenu* ExtrasPopup = nullptr;
    QAction* PopupShowRecord = nullptr;

    // Empties and refills the work table with the chosen rule and shows it.
    void Load();
    // The tick of an address, stored at once.
    void SetFlag(int iADRNUM, bool iOn);
    // The question; on Yes the procedure that acts, and the dialog closes.
    void BitBtnOKClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void CallProcedure(const QString& iProcedure, bool iWithRule);
    void ItemChanged(QTreeWidgetItem* item, int column);
    // The tick and its text, without storing it.
    void ShowFlag(QTreeWidgetItem* item, bool iOn);
    TAddressGroupKind m_kind;
    bool m_loading = false;
    bool m_closed = false;
    bool m_keepWidths = false; // the columns keep the user's widths
};
