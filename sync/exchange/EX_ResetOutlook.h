#pragma once
// The tool "Aus Groupware löschen": empties the chosen folders of the
// groupware store the settings name (shown in the window and in the
// warning: the local folder or the server) after a warning, also items
// that no synchronisation made. No sync row changes: the user resets them
// with the other tool when the next run should start afresh.
#include "platform/forms/Forms.h"
#include "sync/pim/PimStore.h"

#include <QList>

class QCheckBox;
class QLabel;
class QPushButton;

namespace Exchange {

// Deletes every item of the folders, in their order, each from the last to
// the first, behind the progress window. A store error stops it (what was
// deleted stays deleted) and throws. The number of items deleted.
int EmptyGroupwareFolders(Pim::IPimStore& ioStore, const QList<Pim::TPimFolder>& iFolders);

} // namespace Exchange

class TEX_ResetOutlook_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TEX_ResetOutlook_Form(QWidget* parent = nullptr);

    // The store emptied (folder or server).
    QLabel* LabelStore = nullptr;
    QCheckBox* CheckAddress = nullptr;
    QCheckBox* CheckDate = nullptr;
    QCheckBox* CheckTask = nullptr;
    QPushButton* ButtonSelectAll = nullptr;
    QPushButton* ButtonDelete = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // "Löschen" on the store of the settings.
    void ButtonDeleteClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

extern TEX_ResetOutlook_Form* EX_ResetOutlook_Form;
