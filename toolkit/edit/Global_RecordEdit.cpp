#include "toolkit/edit/Global_RecordEdit.h"

#include "core/language/Translation.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Unconfirmed.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/forms/ModalEnd.h"
#include "platform/forms/SaveQuestion.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "toolkit/edit/EditorLeaving.h"
#include "toolkit/edit/EditorTyping.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <exception>

TRecordEdit_Form::TRecordEdit_Form(const QString& iTableName, const QString& iKeyField,
                                   const TRecordEditTexts& iTexts, QWidget* parent)
    : TDialogForm(parent), m_keyField(iKeyField), m_texts(iTexts)
{
    RecordTable = new IBTable(this);
    RecordTable->setObjectName(iTableName);
    RecordTable->TableName = iTableName;
    RecordTable->Filtered = true;
    RecordSource = new TDataSource(RecordTable, this);
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    for (QPushButton* b : {BitBtnOK, BitBtnCancel})
        b->setAutoDefault(false);
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TRecordEdit_Form::OKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, Guarded(this, &TRecordEdit_Form::CancelClick));
    // A post that leaves the record being edited was refused (its message
    // told why); one that goes through, or a cancel, ends the refusal.
    m_refusals = new TRefusalWatch(this);
    m_refusals->WatchPosts(RecordTable);
    // The editor's own result; callers that read the global one see it too.
    LastDialogResult = DialogResult::OK;
    InstallEnterGoesOn(this);
}

TRecordEdit_Form::~TRecordEdit_Form() = default;

bool TRecordEdit_Form::OpenRecord(int iNumber, const std::function<int()>& iNewNumber,
                                  const std::function<void(IBTable*)>& iInitNew)
{
    RecordTable->Database = MainConnector.Database;
    RecordTable->Transaction = MainConnector.Transaction;
    const auto open = [this](int number) {
        RecordTable->Filter = MANDATFilter + QStringLiteral(" and ") + m_keyField + QStringLiteral(" = ")
                              + QString::number(number);
        Global_DBFunctions_Form->IBOpenTable(RecordTable);
    };
    open(iNumber);
    if (RecordTable->IsEmpty()) {
        if (RecordTable->ReadOnly)
            return false;
        m_new = true;
        m_number = iNewNumber();
        setWindowTitle(TranslateText(m_texts.NewCaption));
        RecordTable->Append();
        RecordTable->FieldByName(QStringLiteral("MANDAT"))->SetValue(CurrentMANDAT);
        RecordTable->FieldByName(m_keyField)->SetValue(m_number);
        if (iInitNew)
            iInitNew(RecordTable);
        RecordTable->Post();
        // Unconfirmed until the editor ends: a program ended meanwhile
        // leaves it to the next start to remove.
        MarkUnconfirmed(MainConnector.Transaction, RecordTable->TableName, m_keyField, CurrentMANDAT, m_number);
        MainConnector.Transaction->CommitRetaining();
        open(m_number);
    } else {
        m_number = iNumber;
        QString caption = TranslateText(m_texts.EditCaption);
        if (TField* creator = RecordTable->FindField(QStringLiteral("CREUSR")); creator && !creator->AsString().isEmpty())
            caption += QStringLiteral(" - ") + TranslateFormat(QStringLiteral("Angelegt von %s"), {creator->AsString()});
        setWindowTitle(caption);
        BitBtnCancel->hide();
    }
    return true;
}

bool TRecordEdit_Form::RecordExists() const
{
    if (m_number < 0)
        return false;
    return IBSQL::SelectValue(MainConnector.Transaction,
                              QStringLiteral("select count(*) from ") + RecordTable->TableName
                                  + QStringLiteral(" where MANDAT = :MANDAT and ") + m_keyField
                                  + QStringLiteral(" = :NUMBER"),
                              {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("NUMBER"), m_number}})
               .toInt()
           > 0;
}

void TRecordEdit_Form::EditRecord()
{
    if (RecordTable->Active() && !RecordTable->IsEmpty() && !RecordTable->Editing() && !RecordTable->ReadOnly)
        RecordTable->Edit();
}

QVariant TRecordEdit_Form::RecordValue(const char* iColumn) const
{
    if (!RecordTable->Active() || RecordTable->IsEmpty())
        return QVariant();
    return RecordTable->FieldByName(QLatin1String(iColumn))->Value();
}

void TRecordEdit_Form::PostRecordValue(const char* iColumn, const QVariant& iValue, bool iCommit)
{
    if (RecordTable->ReadOnly)
        return;
    HandOverEditors();
    EditRecord();
    RecordTable->FieldByName(QLatin1String(iColumn))->SetValue(iValue);
    RecordTable->Post();
    if (iCommit)
        MainConnector.Transaction->CommitRetaining();
    RecordPosted();
    EditRecord();
}

bool TRecordEdit_Form::PostPendingChange()
{
    HandOverEditors();
    return !RecordTable->Editing() || RecordTable->ReadOnly || Global_DBFunctions_Form->DBCheckTableState(RecordTable);
}

void TRecordEdit_Form::OKClick()
{
    m_confirmed = true;
    if (!close())
        m_confirmed = false;
}

void TRecordEdit_Form::CancelClick()
{
    if (!DiscardNewUnlessOK) {
        const TSaveAnswer answer = AskSaveRecord(this, TranslateText(m_texts.SaveQuestion));
        if (answer == TSaveAnswer::Stay)
            return;
        if (answer == TSaveAnswer::Discard)
            DiscardNewRecord();
        // "Ja" stores as "OK" does.
        m_confirmed = answer == TSaveAnswer::Save;
    }
    if (!close())
        m_confirmed = false;
}

void TRecordEdit_Form::DiscardNewRecord()
{
    // The editor with the focus would hand its text over as the window
    // closes, after the record is gone: it loses the focus now, silently.
    DropFocusQuietly(this);
    if (RecordTable->Editing())
        RecordTable->Cancel();
    RecordTable->Close();
    IBSQL::Exec(MainConnector.Transaction,
                QStringLiteral("delete from ") + RecordTable->TableName + QStringLiteral(" where MANDAT = :MANDAT and ")
                    + m_keyField + QStringLiteral(" = :NUMBER"),
                {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("NUMBER"), m_number}});
    MainConnector.Transaction->CommitRetaining();
    m_discarded = true;
}

bool TRecordEdit_Form::CloseRecord(TEditorLeaving iHow)
{
    if (m_closed)
        return true;
    // At a quit nobody presses OK: what the user typed stays as OK keeps it,
    // an untouched new record goes as on any other way out.
    const bool keptAtQuit = ModalWindowsEnding() && UserChangedInput(this);
    if (DiscardNewUnlessOK && m_new && !m_confirmed && !keptAtQuit && !m_discarded && !RecordTable->ReadOnly)
        DiscardNewRecord();
    if (iHow != TEditorLeaving::Store)
        TellNoMoreRefusals(this);
    // Escape stores nothing: not even the field being typed as it loses the
    // focus with the window.
    if (iHow == TEditorLeaving::StoreNothing)
        DropFocusQuietly(this);
    if (!m_discarded && RecordTable->Active()) {
        if (iHow == TEditorLeaving::StoreNothing) {
            // What was refused goes; the record stays as it is stored.
            if (RecordTable->Editing())
                RecordTable->Cancel();
        } else if (iHow == TEditorLeaving::StoreWhatIsTaken) {
            // The field being typed is stored as it is left, unless the
            // record is held (its post would be refused and told again).
            if (m_refusals->PostRefused() && RecordTable->Editing())
                DropFocusQuietly(this);
            else
                HandOverTypedFields();
            HandOverEditors();
            if (RecordTable->Editing()) {
                bool posted = false;
                try {
                    RecordTable->Post();
                    MainConnector.Transaction->CommitRetaining();
                    posted = true;
                } catch (const std::exception&) {
                }
                if (!posted && RecordTable->Editing())
                    RecordTable->Cancel();
            }
            // The editor's own values: a value it still refuses is dropped
            // without a word (it was told); the editor goes all the same.
            try {
                if (RecordExists())
                    CanCloseRecord();
            } catch (const std::exception&) {
            }
        } else {
            // A typed text the editor refuses keeps it open with what was
            // typed, told (again) by the field's own check, as a post the
            // field's text made and the database refused.
            const quint64 posts = m_refusals->PostsStarted();
            HandOverTypedFields();
            if (EditorHoldsRefusedText(this)) {
                m_refusals->Note();
                return false;
            }
            if (m_refusals->PostsStarted() != posts && m_refusals->PostRefused() && RecordTable->Editing())
                return false;
            HandOverEditors();
            // A refused post keeps the editor open with what was typed.
            if (RecordTable->Editing() && !Global_DBFunctions_Form->DBCheckTableState(RecordTable))
                return false;
            if (RecordExists() && !CanCloseRecord()) {
                m_refusals->Note();
                return false;
            }
        }
    }
    const bool exists = !m_discarded && RecordExists();
    if (exists && !RecordTable->ReadOnly)
        FinishRecord();
    if (m_new)
        ForgetUnconfirmed(MainConnector.Transaction, RecordTable->TableName, CurrentMANDAT, m_number);
    m_closed = true;
    m_result = exists ? DialogResult::OK : DialogResult::Cancelled;
    LastDialogResult = m_result;
    // Handed over above: the field with the focus stores nothing more as
    // the window goes.
    DropFocusQuietly(this);
    hide();
    QDialog::done(exists ? QDialog::Accepted : QDialog::Rejected);
    LastDialogResult = m_result;
    return true;
}

void TRecordEdit_Form::HandOverTypedFields()
{
    const QList<QLineEdit*> edits = findChildren<QLineEdit*>();
    for (const QPointer<QLineEdit> edit : edits)
        if (edit && edit->isModified() && !edit->isReadOnly() && edit->isEnabled()
            && (edit == focusWidget() || HoldsRefusedText(edit)))
            emit edit->editingFinished();
}

void TRecordEdit_Form::reject()
{
    // Escape is "Abbrechen" while it is shown; otherwise, after a refused
    // value, it leaves the editor without storing anything more; else it
    // does nothing.
    if (!BitBtnCancel->isHidden()) {
        BitBtnCancel->click();
        return;
    }
    if (!m_refusals->EscapeLeaves() || !m_refusals->EscapeConfirmed())
        return;
    m_leaving = true;
    if (!close())
        m_leaving = false;
}

void TRecordEdit_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        if (BitBtnOK->isEnabled())
            BitBtnOK->click();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

void TRecordEdit_Form::closeEvent(QCloseEvent* event)
{
    // "OK" stores what the editor shows or stays; the close box too until
    // a value was refused, then it stores what the database takes.
    const TEditorLeaving how = m_leaving ? TEditorLeaving::StoreNothing : m_refusals->CloseBoxLeaving(m_confirmed);
    bool closed = false;
    RunGuarded([&] { closed = CloseRecord(how); });
    if (closed)
        event->accept();
    else
        event->ignore();
}
