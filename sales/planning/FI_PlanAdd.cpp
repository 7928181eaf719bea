/*
 * Handles the search box, the keys and the closing of the dialogs that add subjects to a plan. A
 * derived constructor calls AddSearchRow and creates both buttons; from then on searching and
 * clearing end in its FilterRows.
 */
#include "sales/planning/FI_PlanAdd.h"

#include "core/layout/Global_Layout.h"
#include "core/util/Global_Input.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridTableView.h"
#include "toolkit/list/ListWindowTools.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TFI_PlanAdd_Form::TFI_PlanAdd_Form(QWidget* parent) : TDialogForm(parent) {}

TFI_PlanAdd_Form::~TFI_PlanAdd_Form() = default;

void TFI_PlanAdd_Form::AddSearchRow(QBoxLayout* iLayout, const QString& iLabel, int iLength)
{
    const TSearchRow search = CreateListSearchRow(this, iLayout, iLabel, false);
    EditNameFilter = search.Edit;
    EditNameFilter->setMaxLength(iLength);
    EditNameFilter->installEventFilter(this);
    InstallCheckSQLKey(EditNameFilter);
    connect(search.Search, &QAction::triggered, this, Guarded([this] { FilterRows(); }));
    connect(search.Clear, &QAction::triggered, this, Guarded([this] { ClearSearch(); }));
}

void TFI_PlanAdd_Form::ClearSearch()
{
    EditNameFilter->clear();
    FilterRows();
}

bool TFI_PlanAdd_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditNameFilter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        bool used = false;
        // Set once SearchEditKey has returned. A key it did not use goes on to the base class, so
        // normal typing still reaches the edit.
        RunGuarded([&] { used = SearchEditKey(key, [this] { FilterRows(); }, [this] { ClearSearch(); }); });
        if (used)
            return true;
    }
    return TDialogForm::eventFilter(watched, event);
}

void TFI_PlanAdd_Form::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F8:
        // Through the button, so the keys do the same as "Fertig".
        BitBtnCancel->click();
        return;
    case Qt::Key_F7:
        RunGuarded([this] { ClearSearch(); });
        return;
    case Qt::Key_F9:
        RunGuarded([this] { ShowRecord(); });
        return;
    default:
        TDialogForm::keyPressEvent(event);
    }
}

// QDialog's accept and reject both end here, so the size and layout are kept however the dialog is
// closed. The object name is the key of the layout, so a derived class must set its own.
void TFI_PlanAdd_Form::done(int r)
{
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, false);
    StoreGridViewLayout(RowsView(), objectName());
    TDialogForm::done(r);
}
