/*
 * Edits an archive record together with its body, for calculations and texts alike; the kind
 * supplies tables and fields, and the derived window supplies LoadBody, SaveBody and the body's
 * editor. The record's fields are bound to RecordTable, while the body bypasses the bindings:
 * LoadRecord reads it once and CanCloseRecord writes it back. Two flags, m_unreadable and
 * m_bodyReadOnly, decide whether that write happens, so they must be settled before the window can
 * close. ImportClick replaces the body and the keywords from a template, and the new body reaches
 * the database only through CanCloseRecord.
 */
#include "archive/calculations/ArchiveBodyEdit.h"

#include "archive/documents/DK_DocumentFields.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/binding/DBBinding.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

QString BodyEditField(const char* iName) { return QString::fromLatin1(iName); }

// The dialog "Auswahl" over the templates: number hidden, title, date.
int SelectTemplate(QWidget* iParent, IBTable* iTemplates, const Archive::TBodyKind& iKind)
{
    // The data source lives on the stack, which is enough because the dialog is run and finished
    // before this function returns.
    TDataSource source(iTemplates);
    RunDialog(Global_Select_Form, iParent, [&](TGlobal_Select_Form& select) {
        select.LoadGrid({}, nullptr, &source, BodyEditField(iKind.Key), QString(), BodyEditField(iKind.Title),
                        QString(), BodyEditField(iKind.Date), QString(), false, false, false);
    });
    // Cancelling and an empty selection both give -1, which ImportClick takes as no choice.
    if (LastDialogResult != DialogResult::OK || SelectedValues.isEmpty())
        return -1;
    return SelectedValues.first().toInt();
}

} // namespace

// The base class gets the table and key of the kind and provides RecordTable, RecordSource and the
// two standard buttons, which are only placed in the layout here. Nothing is loaded yet; that is
// LoadRecord's part.
TArchiveBodyEdit_Form::TArchiveBodyEdit_Form(const Archive::TBodyKind& iKind, const TArchiveBodyTexts& iTexts,
                                             QWidget* parent)
    : TRecordEdit_Form(QLatin1String(iKind.Table), QLatin1String(iKind.Key), iTexts.Record, parent), m_kind(iKind),
      m_texts(iTexts)
{
    setObjectName(QLatin1String(iTexts.Name));
    setWindowTitle(QStringLiteral("Ändern"));
    setMinimumSize(600, 436);
    setSizeGripEnabled(true);

    auto* outer = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabBody = new QWidget(PageControl);
    TabBody->setObjectName(QStringLiteral("TabBody"));
    auto* bodyLayout = new QVBoxLayout(TabBody);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    PageControl->addTab(TabBody, QString::fromUtf8(iTexts.BodyTab));
    TabInfo = new QWidget(PageControl);
    TabInfo->setObjectName(QStringLiteral("TabInfo"));
    PageControl->addTab(TabInfo, QStringLiteral("Info"));
    outer->addWidget(PageControl, 1);

    // The record on "Info".
    auto* fields = new QGridLayout(TabInfo);
    const auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), TabInfo);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // Object names are built from the field names: a calculation's title field is called
    // "EditKALTXT", a text's "EditTEXTXT". Code that looks a field up by name must use the name of
    // the kind.
    const QByteArray titleName = QByteArray("Edit") + iKind.Title;
    EditTitle = NewDocumentLineEdit(TabInfo, titleName.constData());
    fields->addWidget(label("LabelTitle", "Text"), 0, 0);
    fields->addWidget(EditTitle, 0, 1, 1, 3);
    EditDate = new QDateEdit(TabInfo);
    EditDate->setObjectName(QStringLiteral("Edit") + BodyEditField(iKind.Date));
    EditDate->setCalendarPopup(true);
    ButtonToday = new QToolButton(TabInfo);
    ButtonToday->setObjectName(QStringLiteral("ButtonToday"));
    ButtonToday->setText(QStringLiteral("Heute"));
    fields->addWidget(label("LabelDate", "Datum"), 1, 0);
    fields->addWidget(EditDate, 1, 1);
    fields->addWidget(ButtonToday, 1, 2, Qt::AlignLeft);
    EditPRIORI = new QComboBox(TabInfo);
    EditPRIORI->setObjectName(QStringLiteral("EditPRIORI"));
    FillDocumentPriorityBox(EditPRIORI);
    fields->addWidget(label("LabelPRIORI", "Priorität"), 2, 0);
    fields->addWidget(EditPRIORI, 2, 1);
    EditBEWERT = new QComboBox(TabInfo);
    EditBEWERT->setObjectName(QStringLiteral("EditBEWERT"));
    FillDocumentRatingBox(EditBEWERT);
    fields->addWidget(label("LabelBEWERT", "Bewertung"), 3, 0);
    fields->addWidget(EditBEWERT, 3, 1);
    EditISVORL = new QCheckBox(QStringLiteral("Vorlage"), TabInfo);
    EditISVORL->setObjectName(QStringLiteral("EditISVORL"));
    EditVERTRA = new QCheckBox(QStringLiteral("Vertraulich"), TabInfo);
    EditVERTRA->setObjectName(QStringLiteral("EditVERTRA"));
    fields->addWidget(EditISVORL, 4, 1);
    fields->addWidget(EditVERTRA, 4, 2, 1, 2);
    for (int i = 0; i < 4; ++i) {
        // For i = 0 the field is "EditKEY_01" in row 5; mid(4) cuts off "Edit", so its label is
        // "LabelKEY_01". The four keywords fill rows 5 to 8, which is why the reference follows in
        // row 9.
        const QByteArray name = "EditKEY_0" + QByteArray::number(i + 1);
        const QByteArray caption = "Stichwort " + QByteArray::number(i + 1);
        EditKEY[i] = NewDocumentLineEdit(TabInfo, name.constData());
        fields->addWidget(label(("Label" + name.mid(4)).constData(), caption.constData()), 5 + i, 0);
        fields->addWidget(EditKEY[i], 5 + i, 1, 1, 3);
    }
    LabelReference = label("LabelReference", "Bezug");
    EditReference = NewDocumentLineEdit(TabInfo, "EditReference", true);
    fields->addWidget(LabelReference, 9, 0);
    fields->addWidget(EditReference, 9, 1, 1, 3);
    // Column 3 and the empty row 10 take the spare room, so the fields stay together at the top
    // when the window grows.
    fields->setColumnStretch(3, 1);
    fields->setRowStretch(10, 1);

    auto* buttons = new QHBoxLayout;
    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    BitBtnExtras->setAutoDefault(false);
    buttons->addWidget(BitBtnExtras);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    outer->addLayout(buttons);
    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    PopupImport = PopupExtras->addAction(QStringLiteral("Aus Vorlage laden"));
    PopupImport->setObjectName(QStringLiteral("PopupImport"));
    PopupExtras->addSeparator();
    PopupAddToFolder = PopupExtras->addAction(QStringLiteral("In Sammelmappe einfügen"));
    PopupAddToFolder->setObjectName(QStringLiteral("PopupAddToFolder"));
    PopupAddToFolder->setEnabled(UserMODARC);
    connect(PopupImport, &QAction::triggered, this, Guarded(this, &TArchiveBodyEdit_Form::ImportClick));
    // The number is asked for at the click. When the constructor runs there is no record yet, so
    // it could not be captured here.
    connect(PopupAddToFolder, &QAction::triggered, this, Guarded([this] {
        AddRecordToFolder(this, QLatin1String(m_kind.FolderKind), ActiveNumber());
    }));
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });

    // Every field that is saved with the record needs its pair in this table. EditReference is
    // absent on purpose of its content: it shows a text that ShowReference composes from two
    // fields.
    const std::pair<QWidget*, const char*> bindings[] = {
        {EditTitle, iKind.Title}, {EditDate, iKind.Date},   {EditPRIORI, "PRIORI"},   {EditBEWERT, "BEWERT"},
        {EditISVORL, "ISVORL"},   {EditVERTRA, "VERTRA"},   {EditKEY[0], "KEY_01"},   {EditKEY[1], "KEY_02"},
        {EditKEY[2], "KEY_03"},   {EditKEY[3], "KEY_04"}};
    for (const auto& [editor, field] : bindings)
        TDBBinding::Bind(editor, RecordSource, BodyEditField(field))->PostChangeMessage = false;
    connect(ButtonToday, &QToolButton::clicked, this, Guarded([this] {
        // The record has to be in edit state before a field is set. If EditRecord does not get it
        // there, the date is left alone, and the editor merely shows the table's value again.
        EditRecord();
        if (RecordTable->Editing())
            RecordTable->FieldByName(BodyEditField(m_kind.Date))->SetValue(QDate::currentDate());
        if (auto* binding = TDBBinding::Of(EditDate))
            binding->UpdateEditor();
    }));

    // Templates are read through tables of their own, so that moving to a template never moves
    // RecordTable off the record being edited. Database, transaction and filter are set just
    // before each opening.
    const auto templateTable = [this](const char* table) {
        auto* t = new IBTable(this);
        t->setObjectName(BodyEditField(table) + QStringLiteral("VORL"));
        t->TableName = BodyEditField(table);
        t->Filtered = true;
        t->ReadOnly = true;
        return t;
    };
    TemplateTable = templateTable(iKind.Table);
    TemplateBodyTable = templateTable(iKind.BodyTable);
    // ImportClick asks through this member, not through SelectTemplate directly. Whatever is
    // assigned here must return the template's number, or a negative number for none.
    ChooseTemplate = [this](QWidget* iParent, IBTable* iTemplates) { return SelectTemplate(iParent, iTemplates, m_kind); };

    resize(760, 560);
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    TranslateForm(this);
}

// Counterpart of ReadFormSize in the constructor: the size is written when the window is
// destroyed, however it was closed.
TArchiveBodyEdit_Form::~TArchiveBodyEdit_Form() { TGlobal_Layout_Form::WriteFormSize(this, false); }

// Opens the record through two callbacks, one drawing a new number and one filling the defaults,
// then shows the reference and loads the body. The read-only handling comes last because it
// depends on how the table opened and on whether the body could be read. iREFTYP and iREFNUM are
// used only in the defaults. False means that no record was opened and the body was not touched.
bool TArchiveBodyEdit_Form::LoadRecord(int iNumber, const QString& iREFTYP, int iREFNUM)
{
    // 1., 2. The record, or a new one.
    const bool opened = OpenRecord(
        iNumber,
        [this] {
            // The procedure's name comes from the table's: mid(2) turns "T_KA00001" into
            // "KA00001", and the statement becomes "select KALNUM from P_KA00001N(:MANDAT)". A new
            // kind needs a procedure named by the same pattern.
            return IBSQL::SelectValue(MainConnector.Transaction,
                                      QStringLiteral("select %1 from P_%2N(:MANDAT)")
                                          .arg(BodyEditField(m_kind.Key), BodyEditField(m_kind.Table).mid(2)),
                                      {{QStringLiteral("MANDAT"), CurrentMANDAT}})
                .toInt();
        },
        [&](IBTable* table) {
            // The title starts as the translated caption for a new record, and the reference is
            // the one the caller passed in.
            table->FieldByName(BodyEditField(m_kind.Title))->SetValue(TranslateText(m_texts.Record.NewCaption));
            table->FieldByName(BodyEditField(m_kind.Date))->SetValue(QDate::currentDate());
            table->FieldByName(QStringLiteral("PRIORI"))->SetValue(0);
            table->FieldByName(QStringLiteral("ISVORL"))->SetValue(QStringLiteral("F"));
            table->FieldByName(QStringLiteral("BEWERT"))->SetValue(0);
            table->FieldByName(QStringLiteral("REFTYP"))->SetValue(iREFTYP);
            table->FieldByName(QStringLiteral("REFNUM"))->SetValue(iREFNUM);
        });
    if (!opened)
        return false;
    // A new record starts on its fields, an existing one on its content.
    PageControl->setCurrentWidget(IsNewRecord() ? TabInfo : TabBody);
    // 3., 4.
    ShowReference();
    // 5. The stored body; one that cannot be read stays stored as it is.
    m_bodyReadOnly = RecordTable->ReadOnly
                     || (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(BodyEditField(m_kind.BodyTable)));
    // Failures of the query and of LoadBody end in the same handler, so the window still opens and
    // the record's fields stay usable.
    try {
        const std::optional<QVariant> body = Archive::ReadBody(MainConnector.Transaction, m_kind, CurrentMANDAT, ActiveNumber());
        // Without a row LoadBody is not called and the editor stays as it was built. A row holding
        // null does call it, so LoadBody has to cope with a null value.
        if (body)
            LoadBody(*body);
    } catch (const std::exception& e) {
        ShowUnreadable(TApplication::ExceptionText(e));
    }
    // 6.
    BodyLoaded();
    // 7. Without the insert privilege the window only shows.
    if (RecordTable->ReadOnly) {
        PopupImport->setEnabled(false);
        TGlobal_Layout_Form::DisableAllFields(TabInfo);
    }
    // The body can be locked while the record's fields remain editable: the body table has its own
    // read-only check, and an unreadable body locks only itself.
    if (m_bodyReadOnly || m_unreadable)
        SetBodyReadOnly();
    return true;
}

// Marks the body as not taken over from the database. CanCloseRecord then skips storing, since it
// would otherwise replace the stored body with whatever the editor holds, and the import is closed
// off as well.
void TArchiveBodyEdit_Form::ShowUnreadable(const QString& iReason)
{
    m_unreadable = true;
    PopupImport->setEnabled(false);
    ShowMessage(TranslateFormatValue(QString::fromUtf8(m_texts.Unreadable), iReason));
}

void TArchiveBodyEdit_Form::ShowReference()
{
    QString caption;
    QString text;
    // Type and number are read from the record, not from LoadRecord's arguments, so new and
    // existing records take the same path.
    GetReferenceText(RecordTable->FieldByName(QStringLiteral("REFTYP"))->AsString(),
                     RecordTable->FieldByName(QStringLiteral("REFNUM"))->AsInteger(), caption, text);
    LabelReference->setText(caption);
    EditReference->setText(text);
}

// Passes the text of the title and the four keywords from their editors to the record. The other
// bound fields are not part of this list.
void TArchiveBodyEdit_Form::HandOverEditors()
{
    // With the table closed there is no record to receive the values.
    if (!RecordTable->Active())
        return;
    for (QWidget* editor : {static_cast<QWidget*>(EditTitle), static_cast<QWidget*>(EditKEY[0]),
                            static_cast<QWidget*>(EditKEY[1]), static_cast<QWidget*>(EditKEY[2]),
                            static_cast<QWidget*>(EditKEY[3])})
        if (auto* binding = TDBBinding::Of(editor))
            binding->HandOver();
}

// Stores the body as the last step before closing; the result says whether the window may close.
// True is also the answer when there is nothing to write, so that a read-only window can be left.
bool TArchiveBodyEdit_Form::CanCloseRecord()
{
    // A body that was not read, or may not be written, stays as it is stored.
    if (m_unreadable || m_bodyReadOnly)
        return true;
    try {
        // The order matters: editing in the body is left first, then SaveBody produces the value,
        // and only then does the statement run. If SaveBody throws, nothing has been written.
        LeaveBodyEditing();
        Archive::StoreBody(MainConnector.Transaction, m_kind, CurrentMANDAT, ActiveNumber(), SaveBody());
        // The commit keeps the transaction's context, so tables open on it can go on being used.
        // It covers everything pending on this shared transaction, not just the body.
        MainConnector.Transaction->CommitRetaining();
    } catch (const std::exception& e) {
        // The window stays open with what was typed.
        ShowMessage(TranslateFormatValue(QString::fromUtf8(m_texts.Unstorable), TApplication::ExceptionText(e)));
        return false;
    }
    return true;
}

// Lets the user pick a template, asks for confirmation, then takes over its body and its four
// keywords. Title, date, priority, rating and reference of this record stay as they are.
void TArchiveBodyEdit_Form::ImportClick()
{
    if (RecordTable->ReadOnly || m_unreadable)
        return;
    // LastDialogResult is global and the selection dialog overwrites it, so the value found here
    // is put back at the end.
    const int result = LastDialogResult;
    // 1. Every template of the tenant but this record.
    TemplateTable->Database = MainConnector.Database;
    TemplateTable->Transaction = MainConnector.Transaction;
    TemplateTable->Filter = Archive::TemplateFilter(m_kind, MANDATFilter, ActiveNumber(), ConfidentialFilter);
    TemplateTable->Open();
    TemplateTable->FieldByName(BodyEditField(m_kind.Key))->DisplayLabel = TranslateText(QStringLiteral("Nummer"));
    TemplateTable->FieldByName(BodyEditField(m_kind.Title))->DisplayLabel = TranslateText(QString::fromUtf8(m_texts.TemplateCaption));
    TemplateTable->FieldByName(BodyEditField(m_kind.Date))->DisplayLabel = TranslateText(QStringLiteral("Datum"));
    // 2.
    const int chosen = ChooseTemplate(this, TemplateTable);
    // 3.
    if (chosen >= 0 && TemplateTable->Locate(BodyEditField(m_kind.Key), chosen)
        && AskYesNo(TranslateText(QString::fromUtf8(m_texts.TemplateQuestion)), TranslateText(QStringLiteral("Bestätigung")))) {
        // Locate has placed TemplateTable on the chosen row, and the keywords below are read from
        // there. The body goes first: when it cannot be loaded, the keywords are not copied
        // either.
        if (LoadTemplateBody(chosen)) {
            EditRecord();
            for (const char* key : {"KEY_01", "KEY_02", "KEY_03", "KEY_04"})
                RecordTable->FieldByName(BodyEditField(key))->SetValue(TemplateTable->FieldByName(BodyEditField(key))->Value());
            Global_DBFunctions_Form->DBCheckTableState(RecordTable);
            // The keywords were set on the table, so the editors have to be told to show them.
            for (QLineEdit* e : EditKEY)
                if (auto* binding = TDBBinding::Of(e))
                    binding->UpdateEditor();
        }
    }
    // 4.
    TemplateTable->Close();
    // LoadTemplateBody leaves this table open on all its ways out, and it is closed here for the
    // next import, which sets a new filter.
    TemplateBodyTable->Close();
    LastDialogResult = result;
}

// Loads the template's body into the editor without storing it. The result tells ImportClick
// whether to go on with the keywords.
bool TArchiveBodyEdit_Form::LoadTemplateBody(int iNumber)
{
    TemplateBodyTable->Database = MainConnector.Database;
    TemplateBodyTable->Transaction = MainConnector.Transaction;
    // For calculation 12 the tenant filter is followed by " and KALNUM = 12", which leaves at most
    // the one body row of that template.
    TemplateBodyTable->Filter = MANDATFilter + QStringLiteral(" and ") + BodyEditField(m_kind.Key) + QStringLiteral(" = ")
                                + QString::number(iNumber);
    TemplateBodyTable->Open();
    // A template without a body row counts as success: the current body stays and only the
    // keywords are taken over.
    if (TemplateBodyTable->IsEmpty())
        return true;
    const QVariant body = TemplateBodyTable->FieldByName(BodyEditField(m_kind.Body))->Value();
    try {
        // LoadBody must leave the present body untouched when it throws, because the window goes
        // on with it and will store it on closing.
        LoadBody(body);
    } catch (const std::exception& e) {
        // The template's body is not taken; this record's stays.
        ShowMessage(TranslateFormatValue(QString::fromUtf8(m_texts.Unreadable), TApplication::ExceptionText(e)));
        return false;
    }
    return true;
}
