/*
 * Edits one row of T_ME00001 in a modal dialog. LoadMEMNUM opens the table filtered to one number,
 * inserts a row when none is found and puts a writable row into edit mode; from then on the
 * bindings tie the widgets to its fields through DataSource. OK, a settled "Abbrechen" and the
 * window frame all end in close(), so closeEvent and CloseMemo are the one place that posts,
 * commits and sets LastDialogResult. NewMEMNUM outlives the dialog, which lets a caller find the
 * row that was just created.
 */
#include "organizer/memos/ME_MemoEdit.h"
#include "platform/forms/SaveQuestion.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Unconfirmed.h"
#include "data/connection/Global_DBFunctions.h"
#include "organizer/memos/ME_Memo.h"
#include "platform/forms/Guard.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "platform/state/GlobalsReset.h"
#include "toolkit/edit/EditorTyping.h"
#include "toolkit/edit/Global_Color.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/richtext/Global_RichEdit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Written only when LoadMEMNUM inserts a row; opening an existing memo leaves the previous value
// in place.
int NewMEMNUM = -1;

using namespace kc::organizer;

namespace {

const QString FormSection = QStringLiteral("Forms\\ME_MemoEdit_Form");

} // namespace

TME_MemoEdit_Form::TME_MemoEdit_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("ME_MemoEdit_Form"));
    setWindowTitle(QStringLiteral("Notiz"));
    T_ME00001 = new IBTable(this);
    T_ME00001->setObjectName(QStringLiteral("T_ME00001"));
    T_ME00001->TableName = QStringLiteral("T_ME00001");
    // The filter text itself is set anew by LoadMEMNUM before the table is opened.
    T_ME00001->Filtered = true;
    DataSource = new TDataSource(T_ME00001, this);

    auto* outer = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    outer->addLayout(fields);
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    EditCAPTIO = new QLineEdit(this);
    EditCAPTIO->setObjectName(QStringLiteral("EditCAPTIO"));
    fields->addWidget(label("LabelCAPTIO", "Bezeichnung"), 0, 0);
    fields->addWidget(EditCAPTIO, 0, 1, 1, 2);
    EditMEMDAT = new QDateEdit(this);
    EditMEMDAT->setObjectName(QStringLiteral("EditMEMDAT"));
    EditMEMDAT->setCalendarPopup(true);
    ButtonToday = new QToolButton(this);
    ButtonToday->setObjectName(QStringLiteral("ButtonToday"));
    ButtonToday->setText(QStringLiteral("Heute"));
    fields->addWidget(label("LabelMEMDAT", "Datum"), 1, 0);
    fields->addWidget(EditMEMDAT, 1, 1);
    fields->addWidget(ButtonToday, 1, 2, Qt::AlignLeft);
    EditCOLORS = new QComboBox(this);
    EditCOLORS->setObjectName(QStringLiteral("EditCOLORS"));
    EditCOLORS->setMaxVisibleItems(20);
    EditCOLORS->setIconSize(QSize(40, 14));
    for (TColor color : MemoColorList()) {
        // An entry has an icon but no text; the colour value travels as the item's user data.
        EditCOLORS->addItem(ColorBoxIcon(color), QString(), int(color));
        // Without a text in the list, the tooltip is what names the standard colour.
        if (color == MemoStandardColor)
            EditCOLORS->setItemData(EditCOLORS->count() - 1, TranslateText(QStringLiteral("Standard")),
                                    Qt::ToolTipRole);
    }
    fields->addWidget(label("LabelCOLORS", "Farbe"), 2, 0);
    fields->addWidget(EditCOLORS, 2, 1);
    fields->setColumnStretch(1, 1);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto* tabMemo = new QWidget(PageControl);
    tabMemo->setObjectName(QStringLiteral("TabMemo"));
    auto* memoLayout = new QVBoxLayout(tabMemo);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    EditNOTICE = new TDBRichEdit(tabMemo);
    EditNOTICE->setObjectName(QStringLiteral("EditNOTICE"));
    BarMemo = CreateRichEditToolBar(EditNOTICE, tabMemo);
    memoLayout->addWidget(BarMemo);
    memoLayout->addWidget(EditNOTICE, 1);
    PageControl->addTab(tabMemo, QStringLiteral("Notiz"));
    outer->addWidget(PageControl, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnPrint = new QPushButton(QStringLiteral("Drucken"), this);
    BitBtnPrint->setObjectName(QStringLiteral("BitBtnPrint"));
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    // In a QDialog push buttons are auto-default, so Enter in a field would press one of them;
    // that is switched off here because Enter is handled by InstallEnterGoesOn.
    for (QPushButton* b : {BitBtnOK, BitBtnPrint, BitBtnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    const std::pair<QWidget*, const char*> bindings[] = {
        {EditCAPTIO, "CAPTIO"}, {EditMEMDAT, "MEMDAT"}, {EditCOLORS, "COLORS"}, {EditNOTICE, "NOTICE"}};
    for (const auto& [editor, field] : bindings)
        TDBBinding::Bind(editor, DataSource, QString::fromLatin1(field))->PostChangeMessage = false;

    // The date goes into the field, not into the widget, and the binding is then asked to update
    // the widget. When the row is not in edit state nothing is written.
    connect(ButtonToday, &QToolButton::clicked, this, Guarded([this] {
        if (T_ME00001->Editing())
            T_ME00001->FieldByName(QStringLiteral("MEMDAT"))->SetValue(QDate::currentDate());
        if (auto* binding = TDBBinding::Of(EditMEMDAT))
            binding->UpdateEditor();
    }));
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TME_MemoEdit_Form::OKClick));
    connect(BitBtnPrint, &QPushButton::clicked, this, Guarded(this, &TME_MemoEdit_Form::PrintClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, Guarded(this, &TME_MemoEdit_Form::CancelClick));

    resize(460, 420);
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, FormSection, true);
    // This runs once, before any memo is loaded, so LoadMEMNUM has to pass its later window titles
    // through TranslateText itself.
    TranslateForm(this);
    InstallEnterGoesOn(this);
}

TME_MemoEdit_Form::~TME_MemoEdit_Form() = default;

bool TME_MemoEdit_Form::LoadMEMNUM(int iMEMNUM, int iMEMCNT)
{
    return LoadMEMNUM(MainConnector.User, iMEMNUM, iMEMCNT);
}

// The filter holds tenant and number only; iSYSUSR serves the title and is handed to InsertMemo
// for a new row. The title comparison ignores case: with User ABC, "abc" adds nothing while "XYZ"
// adds " (XYZ)".
bool TME_MemoEdit_Form::LoadMEMNUM(const QString& iSYSUSR, int iMEMNUM, int iMEMCNT)
{
    // 1.
    const QString owner = iSYSUSR.compare(MainConnector.User, Qt::CaseInsensitive) == 0
                              ? QString()
                              : QStringLiteral(" (") + iSYSUSR + QStringLiteral(")");
    // 2.
    T_ME00001->Database = MainConnector.Database;
    T_ME00001->Transaction = MainConnector.Transaction;
    // Used twice, first for the requested number and then for the inserted one. For 42 the tenant
    // filter is extended by " and MEMNUM = 42", so the table holds at most that memo.
    const auto open = [this](int number) {
        T_ME00001->Filter = MANDATFilter + QStringLiteral(" and MEMNUM = ") + QString::number(number);
        Global_DBFunctions_Form->IBOpenTable(T_ME00001);
    };
    open(iMEMNUM);
    if (T_ME00001->IsEmpty()) {
        // 3.
        if (T_ME00001->ReadOnly)
            return false;
        // CloseMemo relies on this flag to call ForgetUnconfirmed for the inserted row.
        m_new = true;
        setWindowTitle(TranslateText(QStringLiteral("Neue Notiz")) + owner);
        NewMEMNUM = InsertMemo(MainConnector.Transaction, CurrentMANDAT, iSYSUSR, iMEMCNT, true);
        // The table was opened on a filter without a match, so it must be reopened on the new
        // number before its fields can be read or edited.
        open(NewMEMNUM);
    } else {
        // 4.
        setWindowTitle(TranslateText(QStringLiteral("Notiz ändern")) + owner);
        // "Abbrechen" can delete the row, which must not be offered for a memo that existed
        // before. Hiding it also disarms Escape, because reject() looks at the button.
        BitBtnCancel->hide();
    }
    // Taken from the row, not from the parameter: after a request for -1 it holds the number just
    // inserted, which CancelClick and CloseMemo need.
    m_MEMNUM = T_ME00001->FieldByName(QStringLiteral("MEMNUM"))->AsInteger();
    // 5.
    if (!T_ME00001->ReadOnly) {
        // The today button, HandOverEditors and CloseMemo all test Editing(), so without this call
        // no change would reach the row.
        T_ME00001->Edit();
    } else {
        TGlobal_Layout_Form::DisableAllFields(this);
        for (QWidget* editor : {static_cast<QWidget*>(EditCAPTIO), static_cast<QWidget*>(EditMEMDAT),
                                static_cast<QWidget*>(ButtonToday), static_cast<QWidget*>(EditCOLORS),
                                static_cast<QWidget*>(BarMemo)})
            editor->setEnabled(false);
        EditNOTICE->setReadOnly(true);
        // This blocks F8 as well, since keyPressEvent asks whether the button is enabled. The
        // window frame still closes the dialog.
        BitBtnOK->setEnabled(false);
    }
    return true;
}

// Nothing is saved here; close() leads to closeEvent, and CloseMemo does the posting.
void TME_MemoEdit_Form::OKClick() { close(); }

void TME_MemoEdit_Form::PrintClick()
{
    if (!Global_Print_Form)
        return;
    // The page title reads CAPTIO from the row while the body comes from the editor, so a caption
    // still being typed must be handed over first. Nothing is posted by printing.
    HandOverEditors();
    TReportLink* link = Global_Print_Form->cpDBRichEdit;
    link->SetComponent(EditNOTICE);
    link->PrinterPage.LeftTitle = {
        TranslateText(QStringLiteral("Notiz")) + QStringLiteral(": ")
            + T_ME00001->FieldByName(QStringLiteral("CAPTIO"))->DisplayText(),
        TranslateText(QStringLiteral("Datum")) + QStringLiteral(": ")
            + T_ME00001->FieldByName(QStringLiteral("MEMDAT"))->DisplayText()};
    Global_Print_Form->ComponentPrinter->Print(true, link);
}

void TME_MemoEdit_Form::CancelClick()
{
    const TSaveAnswer answer = AskSaveRecord(this, TranslateText(QStringLiteral("Notiz speichern?")));
    if (answer == TSaveAnswer::Stay)
        return;
    if (answer == TSaveAnswer::Discard) {
        // Cancel only drops the pending field changes. The row exists since LoadMEMNUM inserted
        // it, so it needs DeleteMemo as well.
        if (T_ME00001->Editing())
            T_ME00001->Cancel();
        // With the table closed, CloseMemo finds it inactive, posts nothing and reports Cancelled.
        T_ME00001->Close();
        DeleteMemo(MainConnector.Transaction, CurrentMANDAT, m_MEMNUM);
    }
    close();
}

void TME_MemoEdit_Form::HandOverEditors()
{
    if (!T_ME00001->Active() || !T_ME00001->Editing())
        return;
    if (EditCAPTIO->isModified()) {
        // Clearing the flag keeps a second call from writing the same text again, as when printing
        // is followed by closing.
        EditCAPTIO->setModified(false);
        T_ME00001->FieldByName(QStringLiteral("CAPTIO"))->SetValue(EditCAPTIO->text());
    }
    // An untouched note is not converted, so the stored rich text stays as it was.
    if (EditNOTICE->document()->isModified()) {
        EditNOTICE->document()->setModified(false);
        T_ME00001->FieldByName(QStringLiteral("NOTICE"))->SetValue(EditNOTICE->Rtf());
    }
}

bool TME_MemoEdit_Form::CloseMemo()
{
    if (m_closed)
        return true;
    HandOverEditors();
    if (T_ME00001->Active() && T_ME00001->Editing()) {
        T_ME00001->Post();
        // CommitRetaining makes the change permanent but keeps the transaction context, which
        // matters because this transaction is the shared one of MainConnector.
        MainConnector.Transaction->CommitRetaining();
    }
    if (m_new)
        ForgetUnconfirmed(MainConnector.Transaction, QStringLiteral("T_ME00001"), CurrentMANDAT, m_MEMNUM);
    // Set only after posting and committing, so a failure there leaves the memo open for another
    // attempt.
    m_closed = true;
    // An unchanged memo also counts as OK, because the row exists. After a discard the table is
    // inactive and the result is Cancelled.
    const int result = T_ME00001->Active() && !T_ME00001->IsEmpty() ? DialogResult::OK : DialogResult::Cancelled;
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, FormSection, false);
    // The two scales run opposite: the header gives LastDialogResult 0 for a memo row, while
    // QDialog::Accepted is 1. The result is therefore mapped for Qt and stored separately.
    QDialog::done(result == DialogResult::OK ? QDialog::Accepted : QDialog::Rejected);
    LastDialogResult = result;
    return true;
}

// The base version is not called, so Escape cannot end the dialog without CloseMemo. For an
// existing memo it does nothing.
void TME_MemoEdit_Form::reject()
{
    // Escape is "Abbrechen" while it is shown.
    if (!BitBtnCancel->isHidden())
        BitBtnCancel->click();
}

void TME_MemoEdit_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        if (BitBtnOK->isEnabled())
            BitBtnOK->click();
        // F8 is consumed even when OK is disabled.
        return;
    }
    TDialogForm::keyPressEvent(event);
}

// QDialog's own handler would call reject() and so press "Abbrechen"; it is bypassed here. As
// closed starts as false, a CloseMemo that does not finish keeps the window and its input.
void TME_MemoEdit_Form::closeEvent(QCloseEvent* event)
{
    bool closed = false;
    RunGuarded([&] { closed = CloseMemo(); });
    if (closed)
        event->accept();
    else
        event->ignore();
}

int ShowMemoEditor(QWidget* iParent, int iMEMNUM, int iMEMCNT)
{
    TME_MemoEdit_Form form(iParent);
    if (!form.LoadMEMNUM(iMEMNUM, iMEMCNT)) {
        // CloseMemo has not run in this case, so the result of an earlier dialog would otherwise
        // be returned.
        LastDialogResult = DialogResult::Cancelled;
        return LastDialogResult;
    }
    form.exec();
    return LastDialogResult;
}

// --- start values ------------------------------------------------------------

namespace kc::organizer {
// The qualified definition below needs this earlier declaration inside the namespace.
void ResetMemoGlobals();
}

namespace {
const kc::platform::TStartValues MemoEditStartValues(NewMEMNUM);
}

void kc::organizer::ResetMemoGlobals() { MemoEditStartValues.Restore(); }

namespace {
// The initialiser registers the reset at program start; the constant exists to carry that call.
const bool MemoEditResetAdded = kc::platform::AddGlobalsReset("organizer", &kc::organizer::ResetMemoGlobals);
}
