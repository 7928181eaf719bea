#pragma once
// The tool "Synchronisationsinformationen löschen": deletes the logged-in
// user's sync rows of the chosen kinds (addresses, appointments, to-dos)
// and systems (groupware, server database), which separates the systems:
// the next run pairs nothing and takes every record as new. Only the user's
// rows of the current tenant go; the records on both sides stay.
#include "platform/forms/Forms.h"

#include <QString>
#include <QStringList>

class IBTransaction;
class QCheckBox;
class QMenu;
class QPushButton;

namespace Exchange {

struct TSyncReset {
    bool Address = false, Date = false, ToDo = false;
    bool Server = false, Groupware = false;
};

// The message of a missing choice ("Kein Objekt ausgewählt.", "Kein System
// ausgewählt."); empty when something can be deleted.
QString SyncResetRefusal(const TSyncReset& iChoice);
// The sync tables of the chosen kinds, in their order.
QStringList SyncResetTables(const TSyncReset& iChoice);
// Deletes the user's rows of the tables and systems of the tenant, all in
// one commit; a failure deletes nothing and throws.
void DeleteSyncRows(IBTransaction* iTransaction, const QStringList& iTables, const TSyncReset& iChoice, int iMANDAT,
                    const QString& iUser);

} // namespace Exchange

class TEX_DeleteSync_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TEX_DeleteSync_Form(QWidget* parent = nullptr);

    QCheckBox* CheckAddress = nullptr;
    QCheckBox* CheckDate = nullptr;
    QCheckBox* CheckTask = nullptr;
    QCheckBox* CheckServer = nullptr;
    QCheckBox* CheckOutlook = nullptr;
    QPushButton* BitBtnSelect = nullptr;
    QMenu* PopupSelect = nullptr;
    QPushButton* ButtonDelete = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // Ticks the three kinds and only the system (Server / groupware).
    void SelectSystem(bool iServer);
    // "Löschen": the checks, the question, the deletion, "Fertig".
    void ButtonDeleteClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

extern TEX_DeleteSync_Form* EX_DeleteSync_Form;
