/*
 * Shows a formula catalogue as a tree and puts the chosen entry's template into a line edit
 * supplied from outside. The catalogue is not held here: the tree, the two text labels and the
 * insert action all work on dxMemFormula of Global_SpreadSheet_Form, so that dataset's current row
 * is the shared selection. Moving in the tree changes the current row, and its currentChanged
 * signal refreshes the labels through ShowCurrent. LoadEdit has to supply the target edit before
 * an insert has any effect.
 */
#include "archive/spreadsheetui/Global_SpreadSheetFormula.h"

#include "archive/spreadsheetui/Global_SpreadSheet.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/LayoutColors.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/MemTable.h"
#include "toolkit/print/Global_Print.h"

#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// The dataset is bound to the tree and to ShowCurrent only here, so Global_SpreadSheet_Form must
// already exist at this point. Without it the window still opens, but tree and labels stay empty
// and inserting does nothing.
TGlobal_SpreadSheetFormula_Form::TGlobal_SpreadSheetFormula_Form(QWidget* parent)
    : TForm(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Global_SpreadSheetFormula_Form"));
    SetCaption(QStringLiteral("Formeln"));
    setMinimumSize(312, 300);
    auto* main = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    main->addLayout(body, 1);

    TreeList1 = new TTreeList(this);
    TreeList1->setObjectName(QStringLiteral("TreeList1"));
    if (Global_SpreadSheet_Form)
        TreeList1->SetDataSource(Global_SpreadSheet_Form->dxMemFormula_Data);
    // Each row hangs below the row whose FORNUM equals its FORPAR; -1 is the parent value of the
    // top level.
    TreeList1->SetTreeFields(QStringLiteral("FORNUM"), QStringLiteral("FORPAR"), -1);
    TreeList1->SetEditing(false);
    TreeList1->BeginUpdate();
    TGridColumn* text = TreeList1->CreateColumn(QStringLiteral("TreeListFormulaFORTXT"), QStringLiteral("FORTXT"));
    text->SortOrder = TGridSortOrder::Ascending;
    // FORNUM is needed for linking the rows, not for reading, so its column stays hidden.
    TGridColumn* number = TreeList1->CreateColumn(QStringLiteral("TreeListFormulaFORNUM"), QStringLiteral("FORNUM"));
    number->Visible = false;
    TreeList1->EndUpdate();
    TGlobal_Layout_Form::SetColumnCaption(TreeList1);
    // Group rows in the shared bold blue.
    TreeList1->OnGetContentStyle = [this](int iRow, const TGridColumn*, TGridContentStyle& oStyle) {
        TDataSet* ds = Global_SpreadSheet_Form ? Global_SpreadSheet_Form->dxMemFormula : nullptr;
        if (!ds || !Global_Layout_Form || iRow < 0)
            return;
        // Column 1 of the data model is read as the parent number. A value of -1 matches the root
        // value given to SetTreeFields, so such a row is a top-level group; a row with parent 12,
        // say, keeps the normal style.
        const QVariant parent = TreeList1->DataModel()->data(TreeList1->DataModel()->index(iRow, 1));
        if (parent.toInt() == -1) {
            oStyle.Bold = Global_Layout_Form->StyleBoldBlue.Bold;
            oStyle.TextColor = ColorToQColor(Global_Layout_Form->StyleBoldBlue.TextColor);
        }
    };
    body->addWidget(TreeList1, 1);

    auto* right = new QVBoxLayout;
    // Adds a bold caption with a line under it to the right column. It captures the local layout
    // pointer by reference, so it can only be used while the constructor runs.
    auto heading = [&](const char* caption) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        right->addWidget(label);
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        right->addWidget(line);
    };
    heading("Syntax");
    EditFORSYN = new QLabel(this);
    EditFORSYN->setObjectName(QStringLiteral("EditFORSYN"));
    // Syntax and description can be long; wrapping lets them grow downwards instead of forcing the
    // window wider.
    EditFORSYN->setWordWrap(true);
    right->addWidget(EditFORSYN);
    heading("Beschreibung");
    EditFORINF = new QLabel(this);
    EditFORINF->setObjectName(QStringLiteral("EditFORINF"));
    EditFORINF->setWordWrap(true);
    right->addWidget(EditFORINF);
    right->addStretch(1);
    body->addLayout(right, 1);

    auto* buttons = new QHBoxLayout;
    ButtonInsert = new QPushButton(QStringLiteral("Einfügen"), this);
    ButtonInsert->setObjectName(QStringLiteral("ButtonInsert"));
    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    BitBtnClose = new QPushButton(QStringLiteral("Ausblenden"), this);
    BitBtnClose->setObjectName(QStringLiteral("BitBtnClose"));
    buttons->addWidget(ButtonInsert);
    buttons->addWidget(BitBtnExtras);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnClose);
    main->addLayout(buttons);

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    PopupExtras->addAction(QStringLiteral("Drucken"), this, [this] {
        if (Global_Print_Form)
            Global_Print_Form->PrintDialogTree(TreeList1, windowTitle());
    });
    PopupExtras->addSeparator();
    PopupExtras->addAction(QStringLiteral("Alles aufklappen"), this, [this] { TreeList1->FullExpand(); });
    PopupExtras->addAction(QStringLiteral("Alles zuklappen"), this, [this] { TreeList1->FullCollapse(); });

    connect(ButtonInsert, &QPushButton::clicked, this, &TGlobal_SpreadSheetFormula_Form::ButtonInsertClick);
    // A double-click runs the same slot as the button. Qt drops the signal's index argument, so
    // the slot relies on the dataset's current row rather than on the row that was clicked.
    connect(TreeList1, &QAbstractItemView::doubleClicked, this, &TGlobal_SpreadSheetFormula_Form::ButtonInsertClick);
    // popup returns at once, unlike exec, and the chosen action runs later from the event loop.
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    connect(BitBtnClose, &QPushButton::clicked, this, &QWidget::close);
    // The window is the context object of the connection, so Qt removes it when the window is
    // destroyed, although the dataset lives on in the editor form.
    if (Global_SpreadSheet_Form)
        connect(Global_SpreadSheet_Form->dxMemFormula, &TDataSet::currentChanged, this, [this] { ShowCurrent(); });

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    // Collapse first, then select the first top-level row, so the window opens with just the
    // groups visible.
    TreeList1->FullCollapse();
    if (TreeList1->TreeModel()->rowCount() > 0)
        TreeList1->setCurrentIndex(TreeList1->TreeModel()->index(0, 0));
    // Called directly because selecting the first row need not change the dataset's current row,
    // and without a change signal the labels would stay blank.
    ShowCurrent();
    TranslateForm(this);
}

TGlobal_SpreadSheetFormula_Form::~TGlobal_SpreadSheetFormula_Form() = default;

// Sets the edit that receives templates. The pointer is neither owned nor watched here, so the
// caller must call again, with nullptr if there is no successor, before the edit is destroyed.
void TGlobal_SpreadSheetFormula_Form::LoadEdit(QLineEdit* iEdit)
{
    iActiveEdit = iEdit;
}

void TGlobal_SpreadSheetFormula_Form::ShowCurrent()
{
    TDataSet* ds = Global_SpreadSheet_Form ? Global_SpreadSheet_Form->dxMemFormula : nullptr;
    // The order of the tests matters: the pointer comes first, and fields are read only from an
    // open dataset with rows. Otherwise both labels are cleared, so no text of an earlier entry
    // remains.
    const bool has = ds && ds->Active() && !ds->IsEmpty();
    EditFORSYN->setText(has ? ds->FieldByName(QStringLiteral("FORSYN"))->AsString() : QString());
    EditFORINF->setText(has ? ds->FieldByName(QStringLiteral("FORINF"))->AsString() : QString());
}

// Passes the FORSYN text that ShowCurrent displays on to the editor form, which does the actual
// insertion. With no current entry or no edit loaded it returns silently.
void TGlobal_SpreadSheetFormula_Form::ButtonInsertClick()
{
    TDataSet* ds = Global_SpreadSheet_Form ? Global_SpreadSheet_Form->dxMemFormula : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty() || !iActiveEdit)
        return;
    Global_SpreadSheet_Form->AddFormulaToEdit(iActiveEdit, ds->FieldByName(QStringLiteral("FORSYN"))->AsString(), true);
}

void TGlobal_SpreadSheetFormula_Form::FormClose()
{
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, false);
    // Hands the keyboard focus back to the formula edit, so typing can continue there after the
    // window is hidden.
    if (iActiveEdit)
        iActiveEdit->setFocus();
}
