/*
 * Shows groups of addresses that a database rule finds, lets the user tick single addresses and
 * runs a final procedure on OK. The work is split with the database: ProcA and ProcB run before
 * each load, the grid is read from the kind's table, and ProcC runs after the confirmation. Ticks
 * travel through that table too, as each one is written and committed at once. Closing by either
 * way runs ProcA again and stores the layout. The flag m_loading separates the user's ticks from
 * changes the code makes in the grid.
 */
#include "sync/import/EX_AddressGroups.h"

#include "core/app/Start.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ViewToolsService.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/ItemViewColumns.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/print/Global_Print.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// The order is that of the header labels, and ColANRTXT to ColNAMTIT also follow the order of the
// select in Load, which fills them in a loop. A column moved here has to move in both places.
enum GroupColumn { ColFlag, ColADRNUM, ColANRTXT, ColFIRNAM, ColVORNAM, ColNACNAM, ColNAMTIT, ColAddress, ColEMA_01, ColEMA_03 };

} // namespace

TEX_AddressGroups_Form::TEX_AddressGroups_Form(const TAddressGroupKind& iKind, QWidget* parent)
    : TDialogForm(parent), m_kind(iKind)
{
    setObjectName(m_kind.FormName);
    setWindowTitle(m_kind.Caption);
    resize(820, 560);
    auto* main = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    EditMARTYP = new QComboBox(this);
    EditMARTYP->setObjectName(QStringLiteral("EditMARTYP"));
    // The item's data is the rule number counted from 1, which CallProcedure passes as MARTYP; the
    // index counts from 0.
    for (int i = 0; i < m_kind.Rules.size(); ++i)
        EditMARTYP->addItem(m_kind.Rules[i], i + 1);
    EditMARTYP->setCurrentIndex(m_kind.DefaultRule - 1);
    top->addRow(new QLabel(QStringLiteral("Zusammenfassen nach"), this), EditMARTYP);
    main->addLayout(top);
    Grid1 = new QTreeWidget(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setColumnCount(ColEMA_03 + 1);
    Grid1->setHeaderLabels({m_kind.FlagCaption, QStringLiteral("Adresse Nr."), QStringLiteral("Anrede"), QStringLiteral("Firma"),
                            QStringLiteral("Vorname"), QStringLiteral("Nachname"), QStringLiteral("Titel"),
                            QStringLiteral("Adresse"), QStringLiteral("E-Mail Geschäftlich"), QStringLiteral("E-Mail Privat")});
    Grid1->setColumnHidden(ColADRNUM, !m_kind.Duplicates);
    Grid1->setColumnHidden(ColEMA_01, true);
    Grid1->setColumnHidden(ColEMA_03, true);
    // The e-mail addresses of the duplicates wait until the user shows them.
    if (m_kind.Duplicates)
        TItemViewColumns::SetUserHiddenSections(Grid1, {ColEMA_01, ColEMA_03});
    Grid1->setUniformRowHeights(true);
    Grid1->setAlternatingRowColors(true);
    main->addWidget(Grid1, 1);
    if (!m_kind.Hint.isEmpty()) {
        LabelHint = new QLabel(m_kind.Hint, this);
        LabelHint->setObjectName(QStringLiteral("LabelHint"));
        main->addWidget(LabelHint);
    }
    auto* buttons = new QHBoxLayout;
    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    buttons->addWidget(BitBtnExtras);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    main->addLayout(buttons);
    ExtrasPopup = new QMenu(this);
    ExtrasPopup->setObjectName(QStringLiteral("ExtrasPopup"));
    QAction* print = ExtrasPopup->addAction(QStringLiteral("Drucken"));
    print->setObjectName(QStringLiteral("PopupPrint"));
    QAction* exportGrid = ExtrasPopup->addAction(QStringLiteral("Exportieren"));
    exportGrid->setObjectName(QStringLiteral("PopupExport"));
    QAction* editFields = ExtrasPopup->addAction(QStringLiteral("Anpassen"));
    editFields->setObjectName(QStringLiteral("PopupEditFields"));
    PopupShowRecord = ExtrasPopup->addAction(QStringLiteral("Datensatz zeigen"));
    PopupShowRecord->setObjectName(QStringLiteral("PopupShowRecord"));
    PopupShowRecord->setShortcut(Qt::Key_F9);
    PopupShowRecord->setShortcutContext(Qt::WindowShortcut);
    // The action otherwise sits only in a popup menu that belongs to no menu bar, where its
    // shortcut would not fire; added to the dialog, F9 works while the menu is closed.
    addAction(PopupShowRecord);
    QAction* expand = ExtrasPopup->addAction(QStringLiteral("Alles aufklappen"));
    expand->setObjectName(QStringLiteral("PopupExpand"));
    QAction* collapse = ExtrasPopup->addAction(QStringLiteral("Alles zuklappen"));
    collapse->setObjectName(QStringLiteral("PopupCollapse"));

    connect(BitBtnOK, &QPushButton::clicked, this, Guarded([this] { BitBtnOKClick(); }));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { ExtrasPopup->popup(QCursor::pos()); });
    connect(print, &QAction::triggered, this, Guarded([this] {
                if (Global_Print_Form)
                    Global_Print_Form->PrintGrid(Grid1);
            }));
    connect(exportGrid, &QAction::triggered, this, Guarded([this] {
                Services::ViewTools().ExportGrid(Grid1, Start_Form ? Start_Form->LabelHeader->text() : windowTitle());
            }));
    connect(editFields, &QAction::triggered, this, Guarded([this] { Services::ViewTools().EditViewFields(Grid1); }));
    connect(PopupShowRecord, &QAction::triggered, this, Guarded([this] {
                ShowItemViewRecordDialog(Grid1, this);
            }));
    connect(expand, &QAction::triggered, Grid1, &QTreeView::expandAll);
    connect(collapse, &QAction::triggered, Grid1, &QTreeView::collapseAll);
    // The signal comes for changes made by code as well as for the user's, so ItemChanged has to
    // sort them out.
    connect(Grid1, &QTreeWidget::itemChanged, this, Guarded([this](QTreeWidgetItem* item, int column) { ItemChanged(item, column); }));

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    TranslateForm(this);
    SetStandardPrintLayout(windowTitle());
    Load();
    // The user's columns over the widths of the first load.
    RestoreItemViewLayout(Grid1, objectName());
    // From here on a reload leaves the column widths alone, so choosing another rule does not undo
    // the user's widths.
    m_keepWidths = true;
    connect(EditMARTYP, &QComboBox::currentIndexChanged, this, Guarded([this] { Load(); }));
}

TEX_AddressGroups_Form::~TEX_AddressGroups_Form() = default;

// Runs a procedure of the kind for the current tenant and commits it. The name is joined into the
// statement because a parameter cannot stand for a procedure name; it comes from the kind, and the
// values go as parameters. With iWithRule the number of the chosen rule is the second argument.
void TEX_AddressGroups_Form::CallProcedure(const QString& iProcedure, bool iWithRule)
{
    QVariantMap params{{QStringLiteral("MANDAT"), CurrentMANDAT}};
    if (iWithRule)
        params.insert(QStringLiteral("MARTYP"), EditMARTYP->currentData().toInt());
    IBSQL::Exec(MainConnector.Transaction,
                QStringLiteral("execute procedure ") + iProcedure + (iWithRule ? QStringLiteral("(:MANDAT, :MARTYP)") : QStringLiteral("(:MANDAT)")),
                params);
    MainConnector.Transaction->CommitRetaining();
}

// Rebuilds the grid for the chosen rule: ProcA, then ProcB with the rule number, then the rows of
// the table. Runs once from the constructor and again whenever the rule changes.
void TEX_AddressGroups_Form::Load()
{
    TWaitCursor wait;
    CallProcedure(m_kind.ProcA, false);
    CallProcedure(m_kind.ProcB, true);
    m_loading = true;
    Grid1->setUpdatesEnabled(false);
    Grid1->clear();
    IBSQL q(MainConnector.Transaction);
    // The sort by MARNUM is what the grouping below relies on: a new group starts wherever the
    // number changes, so unsorted rows would split a group. The two nulls keep the result at
    // sixteen columns for a kind without e-mail addresses, so that indexes 14 and 15 are valid for
    // both.
    q.SetSQL(QStringLiteral("select MARNUM, ADRNUM, MARFLG, ANRTXT, FIRNAM, VORNAM, NACNAM, NAMTIT, ADA_01, ADB_01, PLZ_01, "
                            "ORT_01, REG_01, LNT_01, %1 from %2 where MANDAT = :MANDAT order by MARNUM, ADRNUM")
                 .arg(m_kind.Duplicates ? QStringLiteral("EMA_01, EMA_03") : QStringLiteral("null, null"), m_kind.Table));
    q.SetParam(QStringLiteral("MANDAT"), CurrentMANDAT);
    q.ExecQuery();
    // The items are made apart from the grid and given to it at once: a
    // grid told of each row on its own takes longer the more it holds.
    QList<QTreeWidgetItem*> groups;
    // Until the grid takes them, the items belong to this list; should reading fail halfway, the
    // guard deletes the groups, and their rows with them.
    auto unused = qScopeGuard([&groups] { qDeleteAll(groups); });
    QTreeWidgetItem* group = nullptr;
    int groupNumber = -1;
    // The group's caption holds its number of rows, which is known only when the next group begins
    // or the rows end, so this is called at both places. With MARNUM 1, 1, 2 the third row
    // captions group 1 with 2, and the call after the loop captions group 2 with 1. Before the
    // first row, or for an empty table, there is no group and nothing happens.
    auto closeGroup = [&] {
        if (group)
            group->setText(ColFlag, TranslateFormatValue(QStringLiteral("Kennzeichen Nr. %s"), groupNumber) + QStringLiteral(" (")
                                        + TranslateText(QStringLiteral("Anzahl:")) + QLatin1Char(' ')
                                        + QString::number(group->childCount()) + QLatin1Char(')'));
    };
    while (q.Next()) {
        const int marnum = q.Value(0).toInt();
        if (!group || marnum != groupNumber) {
            closeGroup();
            group = new QTreeWidgetItem;
            // Without the selectable and checkable flags a group row can be neither selected nor
            // ticked.
            group->setFlags(Qt::ItemIsEnabled);
            groups.append(group);
            group->setData(ColFlag, GridRole::GroupRow, true);
            group->setData(ColFlag, GridRole::GroupLevel, 0);
            groupNumber = marnum;
        }
        auto* row = new QTreeWidgetItem(group);
        // ItemChanged takes the address number from here when the row is ticked.
        row->setData(ColFlag, Qt::UserRole, q.Value(1));
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Any value other than "T", null included, shows as not ticked.
        ShowFlag(row, q.Value(2).toString() == QLatin1String("T"));
        row->setText(ColADRNUM, q.Value(1).toString());
        // The select has one more column in front than the grid, hence c + 1: ColANRTXT is 2 and
        // reads value 3, ColNAMTIT is 6 and reads value 7.
        for (int c = ColANRTXT; c <= ColNAMTIT; ++c)
            row->setText(c, q.Value(c + 1).toString());
        row->setText(ColAddress, CalcAddressText(q.Value(8).toString(), q.Value(9).toString(), q.Value(10).toString(),
                                                 q.Value(11).toString(), q.Value(12).toString(), q.Value(13).toString(), 0));
        row->setText(ColEMA_01, q.Value(14).toString());
        row->setText(ColEMA_03, q.Value(15).toString());
    }
    closeGroup();
    q.Close();
    Grid1->addTopLevelItems(groups);
    // The grid owns the items now; left armed, the guard would delete them under it.
    unused.dismiss();
    // Spanning has an effect only on an item that is already in a tree, so it cannot be set while
    // the groups are built.
    for (QTreeWidgetItem* g : groups)
        g->setFirstColumnSpanned(true);
    Grid1->expandAll();
    // Fitted after expanding, as rows in collapsed groups are not measured. The flag column is
    // left out.
    for (int c = ColADRNUM; c <= ColEMA_03 && !m_keepWidths; ++c)
        Grid1->resizeColumnToContents(c);
    Grid1->setUpdatesEnabled(true);
    m_loading = false;
}

// Sets tick and text together. Both raise itemChanged on a row in the grid, so m_loading is on
// meanwhile. Its former value is put back rather than false, because Load calls this while it is
// loading itself.
void TEX_AddressGroups_Form::ShowFlag(QTreeWidgetItem* item, bool iOn)
{
    const bool loading = std::exchange(m_loading, true);
    item->setCheckState(ColFlag, iOn ? Qt::Checked : Qt::Unchecked);
    item->setText(ColFlag, TranslateText(iOn ? QStringLiteral("Ja") : QStringLiteral("Nein")));
    m_loading = loading;
}

// Passes on a tick of the user to the table. Group rows have no parent and are skipped, as are
// other columns and changes made while m_loading is on.
void TEX_AddressGroups_Form::ItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_loading || column != ColFlag || !item->parent())
        return;
    const bool on = item->checkState(ColFlag) == Qt::Checked;
    SetFlag(item->data(ColFlag, Qt::UserRole).toInt(), on);
    ShowFlag(item, on);
}

// The address is found by tenant and number, not by group, so the flag goes to its rows in
// whichever group they stand. The commit follows at once because ProcC is given no list of ticked
// addresses, only the tenant.
void TEX_AddressGroups_Form::SetFlag(int iADRNUM, bool iOn)
{
    IBSQL::Exec(MainConnector.Transaction,
                QStringLiteral("update %1 set MARFLG = :MARFLG where MANDAT = :MANDAT and ADRNUM = :ADRNUM").arg(m_kind.Table),
                {{QStringLiteral("MARFLG"), iOn ? QStringLiteral("T") : QStringLiteral("F")},
                 {QStringLiteral("MANDAT"), CurrentMANDAT},
                 {QStringLiteral("ADRNUM"), iADRNUM}});
    MainConnector.Transaction->CommitRetaining();
}

// Answering no leaves the dialog open with its ticks. After a yes, ProcC has to run before accept,
// since closing calls ProcA.
void TEX_AddressGroups_Form::BitBtnOKClick()
{
    if (!AskYesNo(TranslateText(m_kind.Question), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    MainConnector.Transaction->CommitRetaining();
    {
        TWaitCursor wait;
        CallProcedure(m_kind.ProcC, false);
    }
    LastDialogResult = DialogResult::OK;
    accept();
}

void TEX_AddressGroups_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8 || (event->key() == Qt::Key_Escape && m_kind.EscapeCancels)) {
        reject();
        return;
    }
    // QDialog would reject on Escape, so the key is swallowed for a kind that does not cancel with
    // it.
    if (event->key() == Qt::Key_Escape)
        return;
    TDialogForm::keyPressEvent(event);
}

// Both accept and reject end here, so the closing work is done for OK and cancel alike; m_closed
// keeps it to one run.
void TEX_AddressGroups_Form::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        hide();
        try {
            CallProcedure(m_kind.ProcA, false);
        } catch (const std::exception& e) {
            // An error is shown but not passed on, so that the sizes are still stored and the
            // dialog still closes with its result.
            TApplication::ShowException(e);
        }
        TGlobal_Layout_Form::WriteFormSize(this, false);
        // Kept under the object name, the same key the constructor restores from.
        StoreItemViewLayout(Grid1, objectName());
    }
    TDialogForm::done(result);
}
