/*
 * Edits one row of T_PJ00003 in place and supplies what its derived editors have in common.
 * OpenItem loads the row, has the derived ShowValues fill the widgets and enters the edit state. A
 * committing PostValue and ReloadItem do the same again after writing or re-reading the row. Both
 * first call HandOverEditors, because refilling the widgets would otherwise overwrite notes that
 * exist only in the rich-text field. m_loading is true during each such refill.
 */
#include "projects/editors/PJ_ItemEdit.h"

#include "core/language/Global_LanguageList.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/ButtonField.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "platform/registry/Registry.h"
#include "projects/project/PJ_ProjectBar.h"
#include "projects/project/PJ_ProjectValues.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/richtext/Global_RichEdit.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TPJ_ItemEdit_Form::TPJ_ItemEdit_Form(const QString& iName, const char* iTitle, QWidget* parent)
    : TRecordEdit_Form(QStringLiteral("T_PJ00003"), QStringLiteral("PITNUM"), {}, parent),
      m_title(QString::fromUtf8(iTitle))
{
    setObjectName(iName);
    setWindowTitle(m_title);
    RecordTable->IndexName = QStringLiteral("I_PJ00003A");
    // FinishLayout casts layout() back to QVBoxLayout without a check, so the root layout must
    // stay of this type.
    auto* root = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    root->addWidget(PageControl, 1);
}

TPJ_ItemEdit_Form::~TPJ_ItemEdit_Form() = default;

void TPJ_ItemEdit_Form::FinishLayout()
{
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    // Changes are committed one by one, so a cancel could not take back the earlier ones.
    BitBtnCancel->hide();
    buttons->addWidget(BitBtnOK);
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    // Styling and translation come last, on the form as it then stands; derived editors add their
    // pages before calling this.
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
}

bool TPJ_ItemEdit_Form::OpenItem(int iPITNUM, const QString& iCaption)
{
    // The editors open existing items only; the tree makes them.
    if (IBSQL::SelectValue(MainConnector.Transaction,
                           QStringLiteral("select count(*) from T_PJ00003 where MANDAT = :M and PITNUM = :P"),
                           {{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("P"), iPITNUM}})
            .toInt()
        == 0)
        return false;
    m_loading = true;
    // Clears the flag on every way out, including the early return when OpenRecord fails.
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    if (!OpenRecord(iPITNUM, nullptr, nullptr))
        return false;
    // Only the title is translated; iCaption is appended as passed, so "Vorgang" with "Montage"
    // gives "Vorgang: Montage" where the title stays untranslated.
    QString caption = TranslateText(m_title);
    if (!iCaption.isEmpty())
        caption += QStringLiteral(": ") + iCaption;
    setWindowTitle(caption);
    ShowValues();
    if (!IsReadOnly())
        EditRecord();
    return true;
}

bool TPJ_ItemEdit_Form::IsReadOnly() const { return RecordTable->ReadOnly; }

void TPJ_ItemEdit_Form::HandOverEditors()
{
    if (!RecordTable->Active() || RecordTable->IsEmpty() || IsReadOnly())
        return;
    const QString notes = EditMemo ? EditMemo->Rtf() : QString();
    TField* field = RecordTable->FieldByName(QStringLiteral("REFINF"));
    // Comparing first keeps unchanged notes from being written to the record. EditMemo is null in
    // an editor that never called MakeNotesPage.
    if (EditMemo && field->Value().toString() != notes) {
        EditRecord();
        field->SetValue(notes);
    }
    // Runs even when the notes are unchanged, so the derived editor's own fields are still handed
    // over.
    HandOverOwn();
}

void TPJ_ItemEdit_Form::PostValue(const char* iColumn, const QVariant& iValue, bool iCommit)
{
    if (IsReadOnly())
        return;
    // Pending input goes in before iValue is set, so iValue wins if HandOverOwn writes the same
    // column.
    HandOverEditors();
    EditRecord();
    RecordTable->FieldByName(QLatin1String(iColumn))->SetValue(iValue);
    // If the check fails, nothing is committed and the widgets are not refilled, so the user's
    // input stays visible.
    if (!Global_DBFunctions_Form->DBCheckTableState(RecordTable))
        return;
    // Without iCommit the caller is left to commit, and neither the refill nor the return to the
    // edit state happens here.
    if (!iCommit)
        return;
    MainConnector.Transaction->CommitRetaining();
    // The earlier value is restored instead of plain false, so a post made while OpenItem is still
    // loading does not end the loading state early.
    const bool loading = m_loading;
    m_loading = true;
    ShowValues();
    m_loading = loading;
    EditRecord();
}

void TPJ_ItemEdit_Form::ReloadItem()
{
    if (!RecordTable->Active())
        return;
    // Input is handed over and checked before Close, which would discard it; if the check fails,
    // the row stays open and is not re-read.
    HandOverEditors();
    if (RecordTable->Editing() && !Global_DBFunctions_Form->DBCheckTableState(RecordTable))
        return;
    RecordTable->Close();
    Global_DBFunctions_Form->IBOpenTable(RecordTable);
    const bool loading = m_loading;
    m_loading = true;
    ShowValues();
    m_loading = loading;
    EditRecord();
}

void TPJ_ItemEdit_Form::ChooseUser()
{
    if (!SelectUser(RecordValue("SYSUSR").toString(), true, false))
        return;
    // OK posts only the first selected user, and "no selection" posts a null value. Any other
    // result, or OK with an empty list, leaves the user as it is.
    if (LastDialogResult == DialogResult::OK && !SelectedValues.isEmpty())
        PostValue("SYSUSR", SelectedValues.first());
    else if (LastDialogResult == DialogResult::NoSelection)
        PostValue("SYSUSR", QVariant());
}

QWidget* TPJ_ItemEdit_Form::MakeUserField(QWidget* iParent)
{
    const TButtonField field = MakeButtonField(iParent, QStringLiteral("EditSYSUSR"));
    EditSYSUSR = field.Edit;
    ButtonSYSUSR = field.Button;
    ButtonSYSUSR->setObjectName(QStringLiteral("ButtonSYSUSR"));
    connect(ButtonSYSUSR, &QToolButton::clicked, this, Guarded([this] { ChooseUser(); }));
    return field.Box;
}

QWidget* TPJ_ItemEdit_Form::MakeNotesPage(QWidget* iParent)
{
    auto* page = new QWidget(iParent);
    auto* layout = new QVBoxLayout(page);
    EditMemo = new TDBRichEdit(page);
    EditMemo->setObjectName(QStringLiteral("EditMemo"));
    QToolBar* bar = CreateRichEditToolBar(EditMemo, page);
    bar->setWindowTitle(QStringLiteral("Notizen"));
    layout->addWidget(bar);
    layout->addWidget(EditMemo, 1);
    return page;
}

void TPJ_ItemEdit_Form::ShowMeasures()
{
    const QLocale locale;
    const QList<TProjectMeasure> measures = ReadItemMeasures(MainConnector.Transaction, CurrentMANDAT, ActiveNumber());
    for (const TMeasureRow& row : Measures) {
        // Starts fresh for each row, so a measure missing from the result shows default values,
        // not those of the row before. If a name occurs twice, the last one wins.
        TProjectMeasure m;
        for (const TProjectMeasure& candidate : measures)
            if (candidate.Name == row.Measure)
                m = candidate;
        const bool hours = row.Measure != QLatin1String("LFDKOS");
        const int decimals = hours ? 1 : 0;
        const QString unit = hours ? QStringLiteral(" Std") : QString();
        // The plan sits either in PlanEdit, without a unit so that the text remains a plain
        // number, or in Labels[0]. Labels[1], Labels[2] and Bar are used for every row and must
        // exist. With a decimal comma, 12.5 hours read "12,5" in the field and "12,5 Std" in a
        // label.
        if (row.PlanEdit) {
            row.PlanEdit->setText(m.Plan.Text(decimals, locale));
            // A value set by code does not count as typed, so isModified reports user input only.
            row.PlanEdit->setModified(false);
        } else {
            row.Labels[0]->setText(m.Plan.Text(decimals, locale) + unit);
        }
        row.Labels[1]->setText(m.Actual.Text(decimals, locale) + unit);
        row.Labels[2]->setText(m.Deviation().Text(decimals, locale) + unit);
        row.Bar->SetPercent(m.Percent());
    }
}

void TPJ_ItemEdit_Form::DisableEditors(const QList<QWidget*>& iAreas)
{
    // Every field of the areas, however deep it lies in them, and the tool
    // bars of the notes.
    for (QWidget* area : iAreas) {
        TGlobal_Layout_Form::DisableAllFields(area);
        TGlobal_Layout_Form::DisableBarManager(area);
    }
}

int TPJ_ItemEdit_Form::ReadActiveTab() const
{
    const auto reg = OpenRegistry();
    // The object name given to the constructor is part of the key; renaming the window loses the
    // remembered page, and page 0 is returned.
    return ReadRegInteger(*reg, QStringLiteral("Forms\\") + objectName(), QStringLiteral("ActiveTab"), 0);
}

void TPJ_ItemEdit_Form::WriteActiveTab() const
{
    const auto reg = OpenRegistry();
    WriteRegInteger(*reg, QStringLiteral("Forms\\") + objectName(), QStringLiteral("ActiveTab"),
                    PageControl->currentIndex());
}

void TPJ_ItemEdit_Form::closeEvent(QCloseEvent* event)
{
    TRecordEdit_Form::closeEvent(event);
    // The base class may refuse to close; then the window stays open, and neither the page is
    // stored nor ItemClosed called.
    if (event->isAccepted()) {
        WriteActiveTab();
        ItemClosed();
    }
}

std::optional<Money> TPJ_ItemEdit_Form::TypedNumber(QLineEdit* iEdit, const char* iLabel, int iDecimals)
{
    return TypedProjectNumber(iEdit, iLabel, iDecimals);
}
