/*
 * Runs the template list and the date dialog behind it as two nested modal windows.
 * ShowProjectVariants creates the list, LoadPRJNUM fixes the project and the mode and opens the
 * table, and only then does exec start. OK branches on iReportAction: saving writes directly
 * through kc::projects, while loading opens the second dialog, whose Take does the writing.
 * LastDialogResult carries that dialog's outcome back, so the list closes only after a template
 * was really taken over.
 */
#include "projects/templates/PJ_ProjectVariant.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/util/Global_Functions.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "projects/templates/PJ_Variants.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"

#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kc::projects;

namespace {

// The tables checked for write permission before a template is saved or deleted.
const QStringList VariantTables = {QStringLiteral("T_PJ00010"), QStringLiteral("T_PJ00011"), QStringLiteral("T_PJ00012"),
                                   QStringLiteral("T_PJ00014")};

} // namespace

TPJ_ProjectVariant_Form::TPJ_ProjectVariant_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("PJ_ProjectVariant_Form"));
    setWindowTitle(TranslateText(QStringLiteral("Vorlage")));
    resize(460, 420);

    T_PJ00010 = new IBTable(this);
    T_PJ00010->setObjectName(QStringLiteral("T_PJ00010"));
    T_PJ00010->TableName = QStringLiteral("T_PJ00010");
    T_PJ00010->IndexFieldNames = QStringLiteral("PRVTXT");
    // Copies the focused template's name into the save field, which makes overwriting it a matter
    // of pressing OK. EditSaveAs is created further down, so the table must not be opened before
    // the constructor has got that far. An empty table leaves the typed text alone.
    T_PJ00010->AfterScroll = [this](TDataSet* ds) {
        if (!ds->IsEmpty())
            EditSaveAs->setText(ds->FieldByName(QStringLiteral("PRVTXT"))->AsString());
    };

    auto* root = new QVBoxLayout(this);
    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    // A template number is looked up per tenant throughout, so the row key pairs it with MANDAT.
    Grid1View->KeyFieldNames = QStringLiteral("MANDAT;PRJVAR");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    TGridViewOptions options = Grid1View->Options();
    options.GroupByBox = false;
    options.ColumnAutoWidth = true;
    Grid1View->SetOptions(options);
    Grid1View->SetDataSource(new TDataSource(T_PJ00010, this));
    Grid1View->BeginUpdate();
    TGridColumn* number = Grid1View->CreateColumn(QStringLiteral("Grid1ViewPRJVAR"), QStringLiteral("PRJVAR"));
    number->Caption = QStringLiteral("Nummer");
    number->Visible = false;
    TGridColumn* name = Grid1View->CreateColumn(QStringLiteral("Grid1ViewPRVTXT"), QStringLiteral("PRVTXT"));
    name->Caption = QStringLiteral("Vorlage");
    name->Width = 380;
    Grid1View->SetSortOrder(name, TGridSortOrder::Ascending);
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    root->addWidget(Grid1, 1);

    PanelSaveAs = new QWidget(this);
    PanelSaveAs->setObjectName(QStringLiteral("PanelSaveAs"));
    auto* saveRow = new QHBoxLayout(PanelSaveAs);
    saveRow->setContentsMargins(0, 0, 0, 0);
    saveRow->addWidget(new QLabel(QStringLiteral("Speichern unter"), PanelSaveAs));
    EditSaveAs = new QLineEdit(PanelSaveAs);
    EditSaveAs->setObjectName(QStringLiteral("EditSaveAs"));
    // The same limit as the cut in VariantNameOf, so the user sees while typing what will fit.
    EditSaveAs->setMaxLength(50);
    saveRow->addWidget(EditSaveAs, 1);
    root->addWidget(PanelSaveAs);

    auto* buttons = new QHBoxLayout;
    ButtonExtras = new QPushButton(QStringLiteral("Extras"), this);
    ButtonExtras->setObjectName(QStringLiteral("ButtonExtras"));
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    // Without this, Qt would let Enter press whichever of these buttons it treats as the dialog's
    // automatic default.
    for (QPushButton* b : {ButtonExtras, BitBtnOK, BitBtnCancel})
        b->setAutoDefault(false);
    buttons->addWidget(ButtonExtras);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    root->addLayout(buttons);

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    // keyPressEvent triggers entries by position: this is 0, "Datensatz zeigen" 1 and "Suchen" 2.
    // Inserting or moving an entry among these three changes what F9 and F10 do; the separator and
    // the entry after it come too late to matter.
    PopupExtras->addAction(QStringLiteral("Ansicht anpassen"), this, Guarded([this] {
        ShowFieldsDialog(Grid1View, this);
    }));
    PopupExtras->addAction(QStringLiteral("Datensatz zeigen"), this, Guarded([this] {
        if (!T_PJ00010->Active() || T_PJ00010->IsEmpty())
            return;
        ShowRecordDialog(Grid1View, this);
    }));
    PopupExtras->addAction(QStringLiteral("Suchen"), this, Guarded([this] {
        if (!T_PJ00010->Active())
            return;
        ShowFindDialog(T_PJ00010, {QStringLiteral("PRVTXT")}, QStringLiteral("PRVTXT"), this);
    }));
    PopupExtras->addSeparator();
    PopupExtras->addAction(QStringLiteral("Vorlage löschen"), this, Guarded([this] { DeleteVariants(); }));

    connect(ButtonExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    connect(BitBtnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // The mode is read at the click, because LoadPRJNUM sets it only after the constructor has
    // run.
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded([this] {
        if (iReportAction == TVariantAction::rpSave)
            SaveVariant();
        else
            LoadVariant();
    }));
    // A double click is a shortcut for OK in load mode only; in save mode it does nothing, so it
    // cannot start an overwrite. Group rows are skipped because they stand for no template.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
                if (iReportAction == TVariantAction::rpLoad && !index.data(GridRole::GroupRow).toBool())
                    LoadVariant();
            }));

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, false);
    // The stored layout can only be applied once the columns exist. done() stores it under the
    // same object name, so changing that name separates users from their saved layout.
    RestoreGridViewLayout(Grid1View, objectName());
    TranslateForm(this);
}

TPJ_ProjectVariant_Form::~TPJ_ProjectVariant_Form() = default;

// Must run before exec, since it supplies the project and the mode that the OK handler relies on.
// The table is opened last, when the window is already set up for the mode.
void TPJ_ProjectVariant_Form::LoadPRJNUM(int iPRJNUM, bool iDoSave)
{
    iActivePRJNUM = iPRJNUM;
    iReportAction = iDoSave ? TVariantAction::rpSave : TVariantAction::rpLoad;
    // The constructor's TranslateForm pass is already over, so this caption has to be translated
    // here.
    BitBtnOK->setText(TranslateText(iDoSave ? QStringLiteral("Speichern") : QStringLiteral("OK")));
    PanelSaveAs->setVisible(iDoSave);
    setWindowIcon(style()->standardIcon(iDoSave ? QStyle::SP_DialogSaveButton : QStyle::SP_DialogOpenButton));
    // The name field is hidden in load mode, so Tab leads from the grid straight to OK.
    if (!iDoSave)
        setTabOrder(Grid1View, BitBtnOK);
    OpenVariants();
}

void TPJ_ProjectVariant_Form::OpenVariants()
{
    // Without a transaction the table stays closed; the load, delete, record and search actions
    // test Active() for that case.
    if (!MainConnector.Transaction)
        return;
    // Lives until the method returns, so it spans the closing, the reopening and the labels.
    const TControlsOff off(T_PJ00010);
    T_PJ00010->Close();
    T_PJ00010->Database = MainConnector.Database;
    T_PJ00010->Transaction = MainConnector.Transaction;
    // Limits the list to the current tenant's templates.
    T_PJ00010->Filter = MANDATFilter;
    T_PJ00010->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(T_PJ00010);
    T_PJ00010->FieldByName(QStringLiteral("PRJVAR"))->DisplayLabel = QStringLiteral("Nummer");
    T_PJ00010->FieldByName(QStringLiteral("PRVTXT"))->DisplayLabel = QStringLiteral("Vorlage");
}

void TPJ_ProjectVariant_Form::SaveVariant()
{
    if (Global_DBFunctions_Form->IBCheckReadOnly(VariantTables, true))
        return;
    // Cleaned before both the test and the lookup: a name of blanks only is refused, and the
    // search uses exactly the text that would be saved.
    QString name = VariantNameOf(EditSaveAs->text());
    if (name.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Keine Bezeichnung eingetragen.")));
        return;
    }
    int number = -1;
    // An existing template is overwritten under its own number and spelling: typing "standard"
    // when "Standard" is stored replaces that template and keeps "Standard". Any answer but Yes
    // returns with nothing written and the window still open.
    if (const std::optional<TVariantName> found = FindVariant(MainConnector.Transaction, CurrentMANDAT, name)) {
        if (QMessageBox::question(this, TranslateText(QStringLiteral("Bestätigung")),
                                  TranslateText(QStringLiteral("Vorlage bereits vorhanden, überschreiben?")))
            != QMessageBox::Yes)
            return;
        number = found->PRJVAR;
        name = found->PRVTXT;
    } else {
        // A number is drawn only for a new name, after all the questions that could end the save.
        number = NextVariantNumber(MainConnector.Transaction, CurrentMANDAT);
    }
    // The qualification is needed: inside the class the member SaveVariant hides the free function
    // of the same name.
    kc::projects::SaveVariant(MainConnector.Transaction, CurrentMANDAT, iActivePRJNUM, number, name);
    ModalOK();
}

// Writes nothing itself. It hands the project and the focused template's number to the date
// dialog, which adds the template or is cancelled.
void TPJ_ProjectVariant_Form::LoadVariant()
{
    if (!T_PJ00010->Active() || T_PJ00010->IsEmpty())
        return;
    TPJ_ProjectVariantOffset_Form offset(this);
    offset.LoadPRJVAR(iActivePRJNUM, T_PJ00010->FieldByName(QStringLiteral("PRJVAR"))->AsInteger());
    offset.exec();
    // Read straight after exec, because any later dialog may overwrite this shared value. After a
    // cancel the list stays open for another choice.
    if (LastDialogResult == DialogResult::OK)
        ModalOK();
}

void TPJ_ProjectVariant_Form::DeleteVariants()
{
    if (Global_DBFunctions_Form->IBCheckReadOnly(VariantTables, true))
        return;
    // A closed or empty table has nothing to delete, so the grid deletion is not started.
    if (T_PJ00010->Active() && !T_PJ00010->IsEmpty())
        Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true);
}

void TPJ_ProjectVariant_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        reject();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F9 || event->key() == Qt::Key_F10) {
        const QList<QAction*> actions = PopupExtras->actions();
        // F9 gives index 1, "Datensatz zeigen", and F10 index 2, "Suchen". Triggering the menu
        // action runs the same guarded handler as a click on it.
        actions[event->key() == Qt::Key_F9 ? 1 : 2]->trigger();
        event->accept();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

// Qt's accept and reject both end here, so size and grid layout are stored however the window is
// closed.
void TPJ_ProjectVariant_Form::done(int result)
{
    if (!m_closed) {
        // Set before the writing, so a repeated call of done() does not store the layout twice.
        m_closed = true;
        TGlobal_Layout_Form::WriteFormSize(this, false);
        StoreGridViewLayout(Grid1View, objectName());
    }
    TDialogForm::done(result);
}

// --- "Datum setzen" ------------------------------------------------------------

TPJ_ProjectVariantOffset_Form::TPJ_ProjectVariantOffset_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("PJ_ProjectVariantOffset_Form"));
    setWindowTitle(TranslateText(QStringLiteral("Datum setzen")));
    iNullDate = VariantNullDate();

    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* dateRow = new QHBoxLayout;
    EditERLDAT = new QLineEdit(this);
    EditERLDAT->setObjectName(QStringLiteral("EditERLDAT"));
    // Filled before textChanged is connected, so this does not start a calculation while the
    // template's date is still unknown.
    EditERLDAT->setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    ButtonToday = new QPushButton(QStringLiteral("Heute"), this);
    ButtonToday->setObjectName(QStringLiteral("ButtonToday"));
    ButtonToday->setAutoDefault(false);
    dateRow->addWidget(EditERLDAT, 1);
    dateRow->addWidget(ButtonToday);
    form->addRow(QStringLiteral("Erledigt Datum in Projekt"), dateRow);
    EditVARDAT = new QLineEdit(this);
    EditVARDAT->setObjectName(QStringLiteral("EditVARDAT"));
    // Both result fields are display only, and without focus Tab passes over them.
    EditVARDAT->setReadOnly(true);
    EditVARDAT->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("Erledigt Datum in Variante"), EditVARDAT);
    EditOFFSET = new QLineEdit(this);
    EditOFFSET->setObjectName(QStringLiteral("EditOFFSET"));
    EditOFFSET->setReadOnly(true);
    EditOFFSET->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("Versatz in Tagen"), EditOFFSET);
    root->addLayout(form);

    auto* buttons = new QHBoxLayout;
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    ButtonWithout = new QPushButton(QStringLiteral("Ohne Versatz übernehmen"), this);
    ButtonWithout->setObjectName(QStringLiteral("ButtonWithout"));
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    for (QPushButton* b : {BitBtnOK, ButtonWithout, BitBtnCancel})
        b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(ButtonWithout);
    buttons->addWidget(BitBtnCancel);
    root->addLayout(buttons);

    // Recalculates with each change the user types. Changes before the window is shown are
    // ignored, as LoadPRJVAR calculates the first shift itself.
    connect(EditERLDAT, &QLineEdit::textChanged, this, [this] {
        if (isVisible())
            CalcOffset();
    });
    connect(ButtonToday, &QPushButton::clicked, this, [this] {
        EditERLDAT->setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        // Called explicitly because Qt sends no textChanged when the field already holds today's
        // text.
        CalcOffset();
    });
    // iOFFSET is read at the click, so the last calculated shift counts.
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded([this] { Take(iOFFSET); }));
    connect(ButtonWithout, &QPushButton::clicked, this, Guarded([this] { Take(0); }));
    connect(BitBtnCancel, &QPushButton::clicked, this, [this] { reject(); });

    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
}

TPJ_ProjectVariantOffset_Form::~TPJ_ProjectVariantOffset_Form() = default;

// Must run before exec: Take uses the two numbers kept here, and the first shift needs the
// template's date.
void TPJ_ProjectVariantOffset_Form::LoadPRJVAR(int iPRJNUM, int iPRJVAR)
{
    iActivePRJNUM = iPRJNUM;
    iActivePRJVAR = iPRJVAR;
    iVARDAT = ReadVariantDueDate(MainConnector.Transaction, CurrentMANDAT, iPRJVAR);
    // The null date only marks a missing due date, so the user sees "--" instead of it.
    EditVARDAT->setText(iVARDAT == iNullDate ? QStringLiteral("--") : QLocale().toString(iVARDAT, QLocale::ShortFormat));
    CalcOffset();
}

void TPJ_ProjectVariantOffset_Form::CalcOffset()
{
    // Input that yields no valid date gives 0, so OK then adds the template unshifted. A project
    // date five days after the template's gives 5, one two days before it gives -2.
    iOFFSET = VariantOffset(iVARDAT, TextToDate(EditERLDAT->text().trimmed()));
    EditOFFSET->setText(QString::number(iOFFSET));
}

void TPJ_ProjectVariantOffset_Form::Take(int iOffset)
{
    // This class has no LoadVariant of its own, so the call reaches the function in kc::projects,
    // which also commits.
    LoadVariant(MainConnector.Transaction, CurrentMANDAT, iActivePRJNUM, iActivePRJVAR, iOffset);
    // Reached only when the load has returned; the list window reads this result and closes too.
    ModalOK();
}

void TPJ_ProjectVariantOffset_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        reject();
        event->accept();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

// The window lives on the stack and exec blocks, so the caller continues only after it has closed.
void ShowProjectVariants(QWidget* iParent, int iPRJNUM, bool iDoSave)
{
    TPJ_ProjectVariant_Form form(iParent);
    form.LoadPRJNUM(iPRJNUM, iDoSave);
    form.exec();
}
