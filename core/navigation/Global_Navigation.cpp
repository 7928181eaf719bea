/*
 * Shows the entries of a memory table as a two-level tree in a modal dialog and returns the key of
 * the one the user opens. The table, not the tree, holds the choice: each node stores its row
 * number, and selecting a node moves the table's current row there. OK checks that row, and
 * ShowNavigationDialog reads the key from it once the dialog has ended. The table therefore has to
 * be filled before the dialog is constructed, because the tree is built only once, in the
 * constructor.
 */
#include "core/navigation/Global_Navigation.h"
#include "platform/forms/Guard.h"

#include "core/layout/Global_Layout.h"
#include "core/navigation/Global_NavBar.h"
#include "core/navigation/Global_NavigationData.h"
#include "core/services/ViewToolsService.h"
#include "core/language/Translation.h"
#include "platform/ib/MemTable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

TGlobal_Navigation_Form* Global_Navigation_Form = nullptr;

namespace {
// The table row a tree node stands for.
constexpr int RowRole = Qt::UserRole;
}

// The order at the end matters: the tree is filled before its selection signal is connected, so
// that setting the first node does not write back to the table, and it is expanded last, when all
// nodes exist.
TGlobal_Navigation_Form::TGlobal_Navigation_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("Global_Navigation_Form"));
    setWindowTitle(QStringLiteral("Öffnen"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    resize(296, 328);
    setMinimumSize(312, 200);

    TreeList = new QTreeWidget(this);
    TreeList->setObjectName(QStringLiteral("TreeList"));
    TreeList->setHeaderHidden(true);
    TreeList->setColumnCount(1);
    TreeList->setHeaderLabels({QStringLiteral("Struktur")});
    TreeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The double-click handler below toggles groups itself; with Qt's own toggling left on, a
    // group would open and close again in one double click.
    TreeList->setExpandsOnDoubleClick(false);
    // Lets the dialog see Enter, Escape and F8 before the tree handles them while the tree has the
    // focus.
    TreeList->installEventFilter(this);
    BitBtnOK = new QPushButton(QStringLiteral("Öffnen"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    for (QPushButton* b : {BitBtnOK, BitBtnCancel, BitBtnExtras})
        b->setAutoDefault(false); // the keys are the dialog's own (HandleKey)

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    PopupExtras->addAction(QStringLiteral("Drucken"), this, &TGlobal_Navigation_Form::ExtrasPrintClick);
    PopupExtras->addAction(QStringLiteral("Explorer anpassen"), this, &TGlobal_Navigation_Form::ExtrasCustomizeClick);
    PopupExtras->addAction(QStringLiteral("Alles aufklappen"), TreeList, &QTreeView::expandAll);
    PopupExtras->addAction(QStringLiteral("Alles zuklappen"), TreeList, &QTreeView::collapseAll);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnExtras);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(TreeList, 1);
    layout->addLayout(buttons);

    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TGlobal_Navigation_Form::BitBtnOKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnExtras, &QPushButton::clicked, this, Guarded([this] { PopupExtras->popup(QCursor::pos()); }));
    // A double click opens a window and opens or closes a group.
    connect(TreeList, &QTreeWidget::itemDoubleClicked, this, Guarded([this](QTreeWidgetItem* item) {
        // A node without a parent is a group. For a window the button is clicked in code, so a
        // double click passes the same checks as OK.
        if (item && !item->parent())
            item->setExpanded(!item->isExpanded());
        else
            BitBtnOK->click();
    }));

    TGlobal_Layout_Form::SetFormStyle(this);
    FillTree();
    connect(TreeList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { TreeListCurrentChanged(current); });
    TGlobal_Layout_Form::ReadFormSize(this, true);
    TranslateForm(this);
    TreeList->expandAll(); // the tree's stored option: all nodes open
}

TGlobal_Navigation_Form::~TGlobal_Navigation_Form()
{
    // Clears the global pointer only if it still refers to this object, so that destroying one
    // instance does not drop another that has taken its place.
    if (Global_Navigation_Form == this)
        Global_Navigation_Form = nullptr;
}

// Null when the data module does not exist, so callers test the result before using it.
TMemTable* TGlobal_Navigation_Form::Table() const
{
    return Global_NavigationData_Form ? Global_NavigationData_Form->dxMemNavigation : nullptr;
}

// Builds the tree in one pass, which needs each group row to come before the rows of its windows.
// Without an open table the tree stays empty.
void TGlobal_Navigation_Form::FillTree()
{
    TMemTable* t = Table();
    if (!t || !t->Active())
        return;
    t->FetchAll();
    const int parentField = t->FieldByName(QStringLiteral("PARENT"))->Index();
    const int identiField = t->FieldByName(QStringLiteral("IDENTI"))->Index();
    const int captionField = t->FieldByName(QStringLiteral("Caption"))->Index();
    // Group nodes by their IDENTI. Looking up a double by equality works because the numbers are
    // whole and therefore exact: a row with PARENT 100 finds the group stored under 100.
    QHash<double, QTreeWidgetItem*> groups;
    const QIcon groupImage = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon windowImage = style()->standardIcon(QStyle::SP_FileIcon);
    for (int row = 0; row < t->RecordCount(); ++row) {
        const double parent = t->RowValue(row, parentField).toDouble();
        const QString caption = t->RowValue(row, captionField).toString();
        QTreeWidgetItem* node = nullptr;
        if (parent == -1) {
            node = new QTreeWidgetItem(TreeList, {caption});
            node->setIcon(0, groupImage);
            groups.insert(t->RowValue(row, identiField).toDouble(), node);
        } else if (QTreeWidgetItem* group = groups.value(parent)) {
            node = new QTreeWidgetItem(group, {caption});
            node->setIcon(0, windowImage);
        }
        // A row whose PARENT matches no group read so far gets no node and is left out of the
        // tree.
        if (node)
            node->setData(0, RowRole, row);
    }
    // The tree starts on the table's current row.
    for (QTreeWidgetItemIterator it(TreeList); *it; ++it)
        if ((*it)->data(0, RowRole).toInt() == t->CurrentRow())
            TreeList->setCurrentItem(*it);
}

// Carries the selection over to the table. The current node can be null, for example when the tree
// loses its last node, and the row then stays as it was.
void TGlobal_Navigation_Form::TreeListCurrentChanged(QTreeWidgetItem* current)
{
    if (TMemTable* t = Table(); t && current)
        t->SetCurrentRow(current->data(0, RowRole).toInt());
}

// Both refusals return before ModalOK, so the dialog stays open and the user can choose again.
void TGlobal_Navigation_Form::BitBtnOKClick()
{
    TMemTable* t = Table();
    if (!t || !t->Active() || t->CurrentRow() < 0) {
        ShowMessage(TranslateText(QStringLiteral("Nichts ausgewählt.")));
        return;
    }
    // Reads the field of the table's current row; -1 marks a group, which has no key to open.
    if (t->FieldByName(QStringLiteral("PARENT"))->AsFloat() == -1) {
        ShowMessage(TranslateText(QStringLiteral("Eine Gruppe kann nicht geöffnet werden.")));
        return;
    }
    ModalOK();
}

void TGlobal_Navigation_Form::ExtrasPrintClick() { Services::ViewTools().PrintDialogTree(TreeList, windowTitle()); }

void TGlobal_Navigation_Form::ExtrasCustomizeClick() { Services::ViewTools().EditViewFields(TreeList); }

// Stores the size before the base class ends the dialog. Cancel comes through here too, by way of
// QDialog::reject, so the size is kept whatever the result.
void TGlobal_Navigation_Form::done(int result)
{
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, false);
    TDialogForm::done(result);
}

// Returns true when the key has been used up. The keys click the buttons instead of calling the
// handlers, so keyboard and mouse take the same path.
bool TGlobal_Navigation_Form::HandleKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        BitBtnOK->setFocus();
        BitBtnOK->click();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_F8:
        BitBtnCancel->click();
        return true;
    default:
        return false;
    }
}

bool TGlobal_Navigation_Form::eventFilter(QObject* watched, QEvent* event)
{
    // The cast is valid only because the event type is tested first. Returning true keeps the key
    // from the tree.
    if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return TDialogForm::eventFilter(watched, event);
}

// Receives the keys that the focused child has not consumed; those HandleKey does not know go on
// to the base class.
void TGlobal_Navigation_Form::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event))
        TDialogForm::keyPressEvent(event);
}

// Returns an empty string on cancel or without the data module. The key can still be read after
// the dialog has closed because the table belongs to the data module, not to the dialog.
QString ShowNavigationDialog()
{
    RunDialog(Global_Navigation_Form, QApplication::activeWindow());
    if (LastDialogResult != DialogResult::OK || !Global_NavigationData_Form)
        return QString();
    return Global_NavigationData_Form->dxMemNavigation->FieldByName(QStringLiteral("CustomData"))->AsString();
}
