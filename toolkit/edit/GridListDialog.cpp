/*
 * Builds the common parts of a list dialog, a grid view over a memory table and a button row with
 * a popup menu, and leaves their arrangement to the subclass. The subclass constructs the base,
 * makes its fields, columns and layout, may add the selection actions, and then calls
 * FinishCreation. Printing and the selection actions ask ShownGrid and ShownTable when they are
 * triggered, so a subclass can switch lists while it is open. The view's layout is restored and
 * stored under the object name.
 */
#include "toolkit/edit/GridListDialog.h"
#include "platform/forms/Guard.h"

#include "core/language/Global_Language.h"
#include "core/layout/Global_Layout.h"
#include "core/language/Translation.h"
#include "platform/ib/MemTable.h"
#include "core/services/ViewToolsService.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridTableView.h"
#include "platform/forms/Forms.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

TGridListDialog::TGridListDialog(const QString& name, const QString& caption, bool functionPanelFlag, QWidget* parent)
    : TDialogBase(parent), m_functionPanel(functionPanelFlag)
{
    setObjectName(name);
    setWindowTitle(caption);
    dxMemData = new TMemTable(this);
    dxMemData->setObjectName(QStringLiteral("dxMemData"));
    dxMemDataSource = new TDataSource(dxMemData, this);
    Grid1View = new TGridTableView(this);
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->SetDataSource(dxMemDataSource);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    MenuPrint = PopupMenu->addAction(QStringLiteral("Drucken"), this, [this] {
        Services::ViewTools().PrintDialogGrid(ShownGrid(), windowTitle(), false);
    });
    ButtonExtras = new QPushButton(QStringLiteral("Extras"), this);
    ButtonExtras->setObjectName(QStringLiteral("ButtonExtras"));
    // Without this QDialog would let Enter press a button while the user works in the grid.
    ButtonExtras->setAutoDefault(false);
    connect(ButtonExtras, &QPushButton::clicked, this, Guarded([this] { PopupMenu->popup(QCursor::pos()); }));
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnOK->setAutoDefault(false);
    connect(BitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(ButtonExtras);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    // The row is in no layout yet; the subclass has to put ButtonRow() into its own.
    m_buttons = buttons;
}

void TGridListDialog::FinishCreation()
{
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    // Needs the subclass's columns to exist already, since the stored layout is applied to them.
    RestoreGridViewLayout(Grid1View, objectName());
    TranslateForm(this);
    SetColumnCaptions(Grid1View);
    iLnYes = TranslateText(QStringLiteral("ja"));
    iLnNo = TranslateText(QStringLiteral("nein"));
}

void TGridListDialog::AddSelectionActions()
{
    PopupMenu->addSeparator();
    MenuSelectAll = PopupMenu->addAction(QStringLiteral("Alle auswählen"), this, Guarded([this] {
        WalkVisibleRows([](const QString&) { return QStringLiteral("T"); });
    }));
    MenuSelectNone = PopupMenu->addAction(QStringLiteral("Auswahl löschen"), this, Guarded([this] {
        WalkVisibleRows([](const QString&) { return QStringLiteral("F"); });
    }));
    MenuInvert = PopupMenu->addAction(QStringLiteral("Auswahl umkehren"), this, Guarded([this] {
        WalkVisibleRows(
            [](const QString& v) { return v == QLatin1String("T") ? QStringLiteral("F") : QStringLiteral("T"); });
    }));
}

// Passes each row's "Visible" through the function and posts only real changes. Inverting the rows
// T, F, T gives F, T, F with three posts; selecting all of them posts only the second. A value
// other than "T", an empty one included, becomes "T" when inverted.
void TGridListDialog::WalkVisibleRows(const std::function<QString(const QString&)>& visible)
{
    TMemTable* table = ShownTable();
    // A table that is not open has no rows to walk, and the current row need not be restored.
    if (!table->Active())
        return;
    TWaitCursor wait;
    const int remembered = table->RecNo();
    TField* field = table->FieldByName(QStringLiteral("Visible"));
    for (int row = 0; row < table->RecordCount(); ++row) {
        table->SetCurrentRow(row);
        const QString value = visible(field->AsString());
        // Skipping unchanged rows spares their posts and whatever handlers hang on them.
        if (value == field->AsString())
            continue;
        table->Edit();
        field->SetAsString(value);
        table->Post();
    }
    table->SetRecNo(remembered);
}

void TGridListDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape goes through the same click as "OK", so the dialog ends as accepted and the result
    // does not tell the two keys apart.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F8) {
        BitBtnOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TGridListDialog::done(int result)
{
    // Accepting and rejecting both end here, so size and layout are stored either way. That
    // happens while the window is still shown and the table still open; after exec() dxMemData is
    // closed.
    TGlobal_Layout_Form::WriteFormSize(this, m_functionPanel);
    StoreGridViewLayout(Grid1View, objectName());
    dxMemData->Close();
    QDialog::done(result);
}
