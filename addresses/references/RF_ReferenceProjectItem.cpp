/*
 * Lets the user choose one activity from the tree of a project's records in T_PJ00003. The
 * constructor prepares table, tree and menu but opens nothing; the caller has to call LoadPRJNUM
 * before exec. ButtonOKClick accepts only a record below an operation, writes it to the globals
 * SelectedRefType and SelectedRefNumber and closes with OK. A cancelled window leaves both globals
 * as they were.
 */
#include "addresses/references/RF_ReferenceProjectItem.h"
#include "platform/forms/Guard.h"

#include "addresses/references/RF_ReferenceList.h"
#include "addresses/references/RF_ReferenceQueries.h"
#include "addresses/references/RF_ReferenceSelect.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TRF_ReferenceProjectItem_Form::TRF_ReferenceProjectItem_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("RF_ReferenceProjectItem_Form"));
    setWindowTitle(QStringLiteral("Tätigkeit auswählen"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    setMinimumSize(400, 250);
    resize(520, 420);

    T_PJ00003 = new IBTable(this);
    T_PJ00003->setObjectName(QStringLiteral("T_PJ00003"));
    T_PJ00003->TableName = QStringLiteral("T_PJ00003");
    // The pickers change no data.
    T_PJ00003->ReadOnly = true;
    // The records are read in the order of REFSOR.
    T_PJ00003->IndexFieldNames = QStringLiteral("REFSOR");
    // Ten characters: both prefixes below take seven, which leaves three for ISERLE.
    T_PJ00003->AddCalculatedField(QStringLiteral("CALC_ISERLE"), TFieldType::ftString, 10);
    T_PJ00003->OnCalcFields = [](TDataSet* ds) {
        // A REFPAR of -1 marks an operation, anything else an activity. An ISERLE of 1 thus gives
        // "VORGAN_1" on an operation and "TAETIG_1" on an activity, so the status column can tell
        // the two apart.
        const bool operation = ds->FieldByName(QStringLiteral("REFPAR"))->AsInteger() == -1;
        ds->FieldByName(QStringLiteral("CALC_ISERLE"))
            ->SetValue((operation ? QStringLiteral("VORGAN_") : QStringLiteral("TAETIG_"))
                       + ds->FieldByName(QStringLiteral("ISERLE"))->AsString());
    };
    DataSourceItem = new TDataSource(T_PJ00003, this);

    auto* main = new QVBoxLayout(this);
    TreeList = new TTreeList(this);
    TreeList->setObjectName(QStringLiteral("TreeList"));
    TreeList->SetDataSource(DataSourceItem);
    // PITNUM is a record's key, REFPAR the key of its parent and -1 the parent of the top level. A
    // record with REFPAR 5 hangs below the one with PITNUM 5.
    TreeList->SetTreeFields(QStringLiteral("PITNUM"), QStringLiteral("REFPAR"), -1);
    TreeList->SetEditing(false);
    TreeList->BeginUpdate();
    TGridColumn* text = TreeList->CreateColumn(QStringLiteral("TreeListREFTXT"), QStringLiteral("REFTXT"));
    text->Caption = QStringLiteral("Bezeichnung");
    text->Width = 300;
    TGridColumn* state = TreeList->CreateColumn(QStringLiteral("TreeListCALC_ISERLE"), QStringLiteral("CALC_ISERLE"));
    state->Caption = QStringLiteral("Status");
    // The layout form sets up the status column; without that form the column stays as created.
    if (Global_Layout_Form)
        Global_Layout_Form->LoadItemStatusColumn(state);
    TGridColumn* number = TreeList->CreateColumn(QStringLiteral("TreeListPITNUM"), QStringLiteral("PITNUM"));
    number->Caption = QStringLiteral("Nummer");
    number->Visible = false;
    TreeList->EndUpdate();
    main->addWidget(TreeList, 1);

    main->addLayout(CreatePickerButtons(this, ButtonExtras, ButtonOK, ButtonCancel));

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    // Adds one menu entry. The action parameter is auto because each lambda passed in has its own
    // type; captions are read as UTF-8.
    const auto item = [this](const char* name, const char* caption, auto action) {
        QAction* a = PopupExtras->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, Guarded(action));
    };
    item("MenuEditFields", "Ansicht anpassen", [this] {
        ShowTreeFieldsDialog(TreeList, this);
    });
    item("MenuEditRecord", "Datensatz zeigen", [this] { EditRecordClick(); });
    item("MenuExpand", "Alles aufklappen", [this] { TreeList->FullExpand(); });
    item("MenuCollapse", "Alles zuklappen", [this] { TreeList->FullCollapse(); });

    connect(ButtonExtras, &QPushButton::clicked, this, Guarded([this] { PopupExtras->popup(QCursor::pos()); }));
    connect(ButtonOK, &QPushButton::clicked, this, Guarded([this] { ButtonOKClick(); }));
    // The clicked index is not needed: ButtonOKClick looks at the table's current record and turns
    // down operations itself.
    connect(TreeList, &QAbstractItemView::doubleClicked, this, Guarded([this] { ButtonOKClick(); }));

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    // Needs the columns created above, and has to run before LoadPRJNUM, which reads the tree's
    // Tag.
    RestoreTreeListLayout(TreeList, objectName());
    TranslateForm(this);
}

// Can be called again for another project, since it closes the table first and replaces the
// filter.
void TRF_ReferenceProjectItem_Form::LoadPRJNUM(int iPRJNUM)
{
    T_PJ00003->Close();
    T_PJ00003->Database = MainConnector.Database;
    T_PJ00003->Transaction = MainConnector.Transaction;
    // For project 42 the filter is MANDATFilter followed by " and PRJNUM = 42".
    T_PJ00003->Filter = ReferenceProjectItemFilter(iPRJNUM);
    T_PJ00003->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(T_PJ00003);
    // Opening sets the switch by the user's rights; the picker reads only.
    T_PJ00003->ReadOnly = true;
    // SelectedRefNumber is a PITNUM only for a project reference. For a contact or an invoice it
    // numbers something else and could hit an unrelated activity by chance. An activity of a
    // different project is not in the filtered table and is not found.
    if (SelectedRefType == ReferenceKind::Project)
        T_PJ00003->Locate(QStringLiteral("PITNUM"), SelectedRefNumber);
    // The stored layout's full-expand option.
    if (TreeList->Tag == 1)
        TreeList->FullExpand();
}

// Both refusals show a message and leave the window open with the globals unchanged.
void TRF_ReferenceProjectItem_Form::ButtonOKClick()
{
    if (!T_PJ00003->Active() || T_PJ00003->IsEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Nichts ausgewählt.")));
        return;
    }
    // An operation only groups activities and cannot be a reference itself.
    if (T_PJ00003->FieldByName(QStringLiteral("REFPAR"))->AsInteger() == -1) {
        ShowMessage(TranslateText(QStringLiteral("Keine Tätigkeit ausgewählt.")));
        return;
    }
    // Both globals are set before the window closes, because SelectReference copies them once the
    // dialogs have returned OK.
    SelectedRefType = ReferenceKind::Project;
    SelectedRefNumber = T_PJ00003->FieldByName(QStringLiteral("PITNUM"))->AsInteger();
    ModalOK();
}

void TRF_ReferenceProjectItem_Form::EditRecordClick()
{
    ShowTreeRecordDialog(TreeList, this);
}

void TRF_ReferenceProjectItem_Form::keyPressEvent(QKeyEvent* event)
{
    // Enter means OK only while the tree has the focus; elsewhere it goes on to the dialog, so
    // that it does not choose an activity from a focused button.
    if (event->key() == Qt::Key_F8 || ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
                                       && TreeList->hasFocus())) {
        RunGuarded([this] { ButtonOKClick(); });
        return;
    }
    if (event->key() == Qt::Key_F9) {
        RunGuarded([this] { EditRecordClick(); });
        return;
    }
    TDialogForm::keyPressEvent(event);
}

// Qt comes through here for OK and for cancel, so size and tree layout are stored either way.
void TRF_ReferenceProjectItem_Form::done(int r)
{
    TGlobal_Layout_Form::WriteFormSize(this, false);
    StoreTreeListLayout(TreeList, objectName());
    TDialogForm::done(r);
}
