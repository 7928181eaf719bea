/*
 * Edits the mail rules in a grid over an in-memory table. LoadRules fills the table from the rules
 * file, inserting, deleting and cell editing change the table alone, and the OK button writes it
 * back through SaveRules; cancelling leaves the file as it was. Rule type and domain are
 * calculated from the rule text and are not passed on when saving. The folder columns hold folder
 * numbers as text and show paths built from the local store's folder table. ShowMailRules runs the
 * whole sequence.
 */
#include "mail/window/EM_Rules.h"

#include "addresses/references/CL_AddAddress.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Global_Functions.h"
#include "data/connection/Global_DBFunctions.h"
#include "mail/store/MailRules.h"
#include "mail/store/UN_MailLocal.h"
#include "platform/forms/DialogButtons.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/MemTable.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/print/GridSystemMenu.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Reads the dataset's current row, so the caller has to stand on the row it means.
QString Text(const TDataSet* iRow, const char* iField) { return iRow->FieldByName(QLatin1String(iField))->AsString(); }

void SetText(TDataSet* iRow, const char* iField, const QVariant& iValue)
{
    iRow->FieldByName(QLatin1String(iField))->SetValue(iValue);
}

} // namespace

// Builds pairs of folder number and full path. All folders are collected first, since a path may
// lead through parents that are not offered themselves.
QList<QPair<QString, QString>> MailRuleFolderChoices(TUN_MailLocal_Form& iStore)
{
    TDataSet* folders = iStore.dxMemFolder;
    const int identi = folders->FieldByName(QStringLiteral("IDENTI"))->Index();
    const int parent = folders->FieldByName(QStringLiteral("PARENT"))->Index();
    const int caption = folders->FieldByName(QStringLiteral("FOLCAP"))->Index();
    // A number that occurs twice keeps its last row. The hash has no useful order, hence the sort
    // at the end.
    QHash<int, QPair<int, QString>> byNumber; // number -> parent, caption
    for (int r = 0; r < folders->RecordCount(); ++r)
        byNumber.insert(folders->RowValue(r, identi).toInt(),
                        {folders->RowValue(r, parent).toInt(), folders->RowValue(r, caption).toString()});
    QList<QPair<QString, QString>> choices;
    for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it) {
        const int number = it.key();
        // Offers the deleted folder and the numbers 100 to 9999, both ends included.
        if (number != MailFolderNo::Deleted && (number < 100 || number > 9999))
            continue;
        QString path = it->second;
        int up = it->first;
        // Guarded against a circle in a damaged folder table.
        for (int depth = 0; up != -1 && byNumber.contains(up) && depth < 1000; ++depth) {
            // Goes up from the folder and puts each parent in front: "Rechnungen" below "Kunden",
            // whose parent is -1, becomes "Kunden\Rechnungen". The walk also ends at a parent the
            // table does not contain.
            path = byNumber.value(up).second + QLatin1Char('\\') + path;
            up = byNumber.value(up).first;
        }
        choices << qMakePair(QString::number(number), path);
    }
    // Sorted by the whole path in the user's language, which puts subfolders near their parent.
    std::sort(choices.begin(), choices.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.second, b.second) < 0;
    });
    return choices;
}

// The order matters in places: the table's fields exist before the columns, the columns before the
// stored layout and the folder choices are applied, and the table is open before rules are
// appended.
TEM_Rules_Form::TEM_Rules_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("EM_Rules_Form"));
    setWindowTitle(QStringLiteral("E-Mail Regeln"));
    resize(760, 420);

    dxMemRules = new TMemTable(this);
    dxMemRules->setObjectName(QStringLiteral("dxMemRules"));
    dxMemRules->AddField(QStringLiteral("RULKEY"), TFieldType::ftString, 50);
    dxMemRules->AddField(QStringLiteral("RULTXT"), TFieldType::ftString, 200)->DisplayLabel = QStringLiteral("Text");
    dxMemRules->AddField(QStringLiteral("OPERAT"), TFieldType::ftString, 10)->DisplayLabel = QStringLiteral("Methode");
    dxMemRules->AddField(QStringLiteral("INPATH"), TFieldType::ftString, 500)->DisplayLabel =
        QStringLiteral("Eingangs Verzeichnis");
    dxMemRules->AddField(QStringLiteral("OUPATH"), TFieldType::ftString, 500)->DisplayLabel =
        QStringLiteral("Ausgangs Verzeichnis");
    dxMemRules->AddCalculatedField(QStringLiteral("RULTYP"), TFieldType::ftString, 50)->DisplayLabel =
        QStringLiteral("Abfragetyp");
    dxMemRules->AddCalculatedField(QStringLiteral("RULDOM"), TFieldType::ftString, 100)->DisplayLabel =
        QString::fromUtf8("Domäne");
    // RULKEY exists for the table and the grid; AppendRule makes a new one for each row, and
    // SaveRules does not hand it to the file.
    dxMemRules->KeyFields = {QStringLiteral("RULKEY")};
    // Runs on the table's rows, so type and domain follow a changed RULTXT without being stored.
    dxMemRules->OnCalcFields = [](TDataSet* ds) {
        const QString text = Text(ds, "RULTXT");
        SetText(ds, "RULTYP", MailRuleKind(text));
        SetText(ds, "RULDOM", MailRuleDomain(text));
    };
    DataSourceRules = new TDataSource(dxMemRules, this);

    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("RULKEY");
    Grid1View->SetDataSource(DataSourceRules);
    Grid1View->SetMultiSelect(true);
    Grid1View->BeginUpdate();
    for (const char* field : {"RULTYP", "RULTXT", "RULDOM", "OPERAT", "INPATH", "OUPATH"}) {
        TGridColumn* c =
            Grid1View->CreateColumn(QStringLiteral("Grid1View") + QLatin1String(field), QLatin1String(field));
        // The two calculated columns are locked, because their values come from RULTXT and an
        // entry there would have no source to change.
        c->Editing = qstrcmp(field, "RULTYP") != 0 && qstrcmp(field, "RULDOM") != 0;
        c->Width = qstrcmp(field, "RULTXT") == 0 || qstrcmp(field, "INPATH") == 0 || qstrcmp(field, "OUPATH") == 0
                       ? 180
                       : 90;
    }
    TGridColumn* method = Grid1View->ColumnByFieldName(QStringLiteral("OPERAT"));
    method->Kind = TGridColumnKind::ImageComboBox;
    // The sign is the stored value of OPERAT, the translated word what the user sees. AppendRule's
    // callers must pass one of these signs for the column to show a word.
    method->Items = {{QStringLiteral("="), TranslateText(QStringLiteral("Gleich")), -1},
                     {QStringLiteral("%"), TranslateText(QString::fromUtf8("Enthält")), -1},
                     {QStringLiteral("_%"), TranslateText(QStringLiteral("Beginnt mit")), -1}};
    // Just the kind is set here; FillFolderChoices supplies the items later.
    for (const char* field : {"INPATH", "OUPATH"})
        Grid1View->ColumnByFieldName(QLatin1String(field))->Kind = TGridColumnKind::ImageComboBox;
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));

    auto* main = new QVBoxLayout(this);
    BarManager = new QMenuBar(this);
    BarManager->setObjectName(QStringLiteral("BarManager"));
    BarManager->setWindowTitle(QStringLiteral("E-Mail Regeln"));
    BarManager->setNativeMenuBar(false);
    main->setMenuBar(BarManager);
    // The generic owner lets one helper add entries to the menu bar and to a menu. Each step is
    // wrapped in Guarded, so the steps passed in need no error handling of their own.
    const auto item = [this](auto* iOwner, const char* iName, const char* iCaption, auto iStep) {
        QAction* action = iOwner->addAction(QString::fromUtf8(iCaption));
        action->setObjectName(QLatin1String(iName));
        connect(action, &QAction::triggered, this, Guarded(iStep));
        return action;
    };
    // Comes first because the two expand entries are added to the menu it returns.
    const TGridSystemMenu system = AddGridSystemMenu(BarManager, this, Grid1, Grid1View, [this] { return windowTitle(); });
    MenuSystem = system.Menu;
    MenuPrint = system.Print;
    MenuExport = system.Export;
    MenuEditFields = system.EditFields;
    MenuShowRecord = system.ShowRecord;
    MenuExpand = item(MenuSystem, "MenuExpand", "Alles aufklappen", [this] { Grid1View->FullExpand(); });
    MenuCollapse = item(MenuSystem, "MenuCollapse", "Alles zuklappen", [this] { Grid1View->FullCollapse(); });
    MenuInsert = item(BarManager, "MenuInsert", "Einfügen", [this] { InsertRule(); });
    MenuDelete = item(BarManager, "MenuDelete", "Löschen", [this] { DeleteRules(); });
    MenuDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    MenuDelete->setShortcutContext(Qt::WidgetShortcut); // the window's key handling deletes
    MenuInsertAddresses =
        item(BarManager, "MenuInsertAddresses", "Aus Adressen einfügen", [this] { InsertFromAddresses(); });

    main->addWidget(Grid1, 1);

    BitBtnOK = MakeDialogButton(this, "BitBtnOK", QStringLiteral("OK"));
    BitBtnCancel = MakeDialogButton(this, "BitBtnCancel", QStringLiteral("Abbrechen"));
    AddButtonRow(main, {BitBtnOK, BitBtnCancel});
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded([this] { ButtonOKClick(); }));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    // The view must have its columns by now; done stores the layout under the same name.
    RestoreGridViewLayout(Grid1View, objectName());
    FillFolderChoices();
    dxMemRules->Open();
    TranslateForm(this);
    // Printed on landscape pages with the standard margins, the caption as header.
    SetStandardPrintLayout(windowTitle());
    CurrentPrintLayout.Orientation = 1;
}

TEM_Rules_Form::~TEM_Rules_Form() = default;

void TEM_Rules_Form::FillFolderChoices()
{
    // Without the local store the list stays empty and both columns offer no folders.
    QList<TGridImageItem> items;
    if (UN_MailLocal_Form)
        for (const auto& [number, path] : MailRuleFolderChoices(*UN_MailLocal_Form))
            items << TGridImageItem{number, path, -1};
    Grid1View->BeginUpdate();
    for (const char* field : {"INPATH", "OUPATH"})
        Grid1View->ColumnByFieldName(QLatin1String(field))->Items = items;
    Grid1View->EndUpdate();
}

void TEM_Rules_Form::AppendRule(const QString& iRULTXT, const QString& iOPERAT, const QString& iINPATH,
                                const QString& iOUPATH)
{
    dxMemRules->Append();
    // The key must be unique within the table, so it is made here and not taken from the caller.
    SetText(dxMemRules, "RULKEY", CreateGUIDString());
    SetText(dxMemRules, "RULTXT", iRULTXT);
    SetText(dxMemRules, "OPERAT", iOPERAT);
    SetText(dxMemRules, "INPATH", iINPATH);
    SetText(dxMemRules, "OUPATH", iOUPATH);
    dxMemRules->Post();
}

void TEM_Rules_Form::LoadRules()
{
    TWaitCursor wait;
    // Makes a repeated call replace the rows instead of doubling them.
    dxMemRules->EmptyTable();
    // Lets the parser ask whether a folder number is known; without the local store the answer is
    // no for all of them.
    const auto exists = [](int folder) { return UN_MailLocal_Form && UN_MailLocal_Form->FolderExists(folder); };
    {
        // Keeps the grid from following each append. The block ends before First, so the controls
        // are on again when the cursor moves.
        const TControlsOff off(dxMemRules);
        // A line for which the parser returns no row is skipped and does not reach the table.
        for (const QStringList& fields : ReadMailRulesFile(MailRulesFileName()))
            if (const auto row = ParseMailRuleLine(fields, exists))
                AppendRule(row->RULTXT, row->OPERAT, row->INPATH, row->OUPATH);
    }
    dxMemRules->First();
}

void TEM_Rules_Form::SaveRules()
{
    TWaitCursor wait;
    // Ends a cell edit that is still open, so that the loop below reads its value too.
    dxMemRules->CheckBrowseMode();
    QList<TMailRuleRow> rows;
    // Remembered so the cursor can be put back after the file is written.
    const int current = dxMemRules->CurrentRow();
    const auto column = [this](const char* field) { return dxMemRules->FieldByName(QLatin1String(field))->Index(); };
    for (int r = 0; r < dxMemRules->RecordCount(); ++r) {
        TMailRuleRow row;
        row.RULTXT = dxMemRules->RowValue(r, column("RULTXT")).toString();
        row.OPERAT = dxMemRules->RowValue(r, column("OPERAT")).toString();
        row.INPATH = dxMemRules->RowValue(r, column("INPATH")).toString();
        row.OUPATH = dxMemRules->RowValue(r, column("OUPATH")).toString();
        rows << row;
    }
    WriteMailRulesFile(MailRulesFileName(), rows);
    // An empty table has no row to return to, so the range is checked first.
    if (current >= 0 && current < dxMemRules->RecordCount())
        dxMemRules->SetCurrentRow(current);
}

void TEM_Rules_Form::InsertRule()
{
    // A new rule has no text, the method "Gleich" and -1 for both folders, a number that
    // MailRuleFolderChoices does not offer.
    AppendRule(QString(), QStringLiteral("="), QStringLiteral("-1"), QStringLiteral("-1"));
    Grid1View->setFocus();
}

void TEM_Rules_Form::DeleteRules()
{
    // An open edit is ended before rows are removed beneath it.
    dxMemRules->CheckBrowseMode();
    if (Global_DBFunctions_Form)
        Global_DBFunctions_Form->DBDeleteFromGrid(Grid1View, false);
}

void TEM_Rules_Form::InsertFromAddresses()
{
    dxMemRules->CheckBrowseMode();
    TCL_AddAddress_Form dialog(this);
    // The dialog is given this table before it runs. Being on the stack, it is gone when this
    // method returns.
    dialog.LoadAddressMailRule(dxMemRules);
    dialog.exec();
}

void TEM_Rules_Form::ButtonOKClick()
{
    // Saving comes first: if it throws, accept is not reached and the window stays open with the
    // rules still in it.
    SaveRules();
    accept();
}

void TEM_Rules_Form::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must be exactly Ctrl; with Shift added the key goes on to the base class.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        RunGuarded([this] { DeleteRules(); });
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        // Clicking the button instead of calling reject keeps key and mouse on one path, and a
        // disabled button blocks both. F8 does the same for OK.
        BitBtnCancel->click();
        return;
    case Qt::Key_F8:
        BitBtnOK->click();
        return;
    case Qt::Key_F9:
        // Key events do not pass through the guarded connections, so the call is guarded here.
        RunGuarded([this] { ShowGridRecord(this, Grid1View); });
        return;
    default:
        TDialogForm::keyPressEvent(event);
    }
}

void TEM_Rules_Form::done(int result)
{
    // The flag makes size and column layout be stored once, even if done is called again while
    // closing. The rules are not saved here, which is why cancelling discards them.
    if (!m_closed) {
        m_closed = true;
        hide();
        TGlobal_Layout_Form::WriteFormSize(this, false);
        StoreGridViewLayout(Grid1View, objectName());
    }
    TDialogForm::done(result);
}

void ShowMailRules(QWidget* iParent)
{
    TEM_Rules_Form form(iParent);
    // Must come before exec, or the grid would open empty and OK would save that empty table.
    form.LoadRules();
    form.exec();
}
