/*
 * Edits one web page record and keeps its fields and the database in step. LoadINTNUM opens the
 * record, fills the code lists and shows the values; from then on the signal handlers connected in
 * BuildWindow post a changed field, and RecordPosted shows the record again through ShowValues.
 * The note has no such handler and reaches the record through HandOverEditors. While m_loading is
 * set, the field handlers stay quiet, so filling the fields is not taken for user input. Windows
 * opened from here go through RunSubWindow, which posts pending changes first.
 */
#include "marketing/web/IN_InternetEdit.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ArchiveService.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "marketing/web/IN_InternetData.h"
#include "marketing/web/IN_InternetEditView.h"
#include "platform/forms/Guard.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "platform/shell/Shell.h"
#include "toolkit/edit/EditorTyping.h"
#include "toolkit/info/Global_Info.h"
#include "toolkit/list/ListWindowTools.h"
#include "toolkit/list/UN_Clipboard.h"
#include "toolkit/richtext/Global_RichEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The width follows a minimum of 20 characters instead of the longest entry, so a long group or
// server name does not stretch the form.
QComboBox* WebCodeChoice(QWidget* iParent, const char* iName)
{
    auto* c = new QComboBox(iParent);
    c->setObjectName(QLatin1String(iName));
    c->setMaxVisibleItems(20);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(20);
    return c;
}

} // namespace

TIN_InternetEdit_Form::TIN_InternetEdit_Form(QWidget* parent)
    : TRecordEdit_Form(QStringLiteral("T_IN00001"), QStringLiteral("INTNUM"),
                       {QStringLiteral("Neue Internet Seite"), QString::fromUtf8("Internet Seite ändern"),
                        QStringLiteral("Seite speichern?")},
                       parent)
{
    setObjectName(QStringLiteral("IN_InternetEdit_Form"));
    setWindowTitle(QStringLiteral("Internet Seite"));
    // OpenWebAddress opens addresses only through this member, so replacing it after construction
    // redirects them.
    OpenUrl = ShellOpenUrl;
    BuildWindow();
}

TIN_InternetEdit_Form::~TIN_InternetEdit_Form() = default;

// Runs once, from the constructor; a second run would connect the handlers twice. The widgets are
// created before the connections because the lambdas and the lists of fields below use the
// pointers. BitBtnOK and BitBtnCancel come from the base class and are only placed here.
void TIN_InternetEdit_Form::BuildWindow()
{
    auto* root = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    root->addWidget(PageControl);

    auto* tabPage = new QWidget(PageControl);
    tabPage->setObjectName(QStringLiteral("TabINTNUM"));
    auto* form = new QFormLayout(tabPage);
    EditINTTXT = new QLineEdit(tabPage);
    EditINTTXT->setObjectName(QStringLiteral("EditINTTXT"));
    form->addRow(QStringLiteral("Text"), EditINTTXT);
    auto* webRow = new QHBoxLayout;
    EditINTWEB = new QLineEdit(tabPage);
    EditINTWEB->setObjectName(QStringLiteral("EditINTWEB"));
    webRow->addWidget(EditINTWEB, 1);
    BitBtnOpenWeb = new QPushButton(QString::fromUtf8("Öffnen"), tabPage);
    BitBtnOpenWeb->setObjectName(QStringLiteral("BitBtnOpenWeb"));
    // In a Qt dialog push buttons are auto-default, so Enter in a field could press one of them.
    // It is switched off here and for "Extras" and "Aufrufe".
    BitBtnOpenWeb->setAutoDefault(false);
    webRow->addWidget(BitBtnOpenWeb);
    form->addRow(QStringLiteral("Aufruf"), webRow);
    EditINTGRP = WebCodeChoice(tabPage, "EditINTGRP");
    form->addRow(QStringLiteral("Gruppe"), EditINTGRP);
    EditINTSER = WebCodeChoice(tabPage, "EditINTSER");
    form->addRow(QStringLiteral("Server"), EditINTSER);
    CheckISACTI = new QCheckBox(tabPage);
    CheckISACTI->setObjectName(QStringLiteral("CheckISACTI"));
    form->addRow(QStringLiteral("Aktiv"), CheckISACTI);
    EditBEWERT = new QComboBox(tabPage);
    EditBEWERT->setObjectName(QStringLiteral("EditBEWERT"));
    form->addRow(QStringLiteral("Bewertung"), EditBEWERT);
    PageControl->addTab(tabPage, QStringLiteral("Seite"));

    auto* tabNotice = new QWidget(PageControl);
    tabNotice->setObjectName(QStringLiteral("TabInfo"));
    auto* noticeLayout = new QVBoxLayout(tabNotice);
    EditNOTICE = new TDBRichEdit(tabNotice);
    EditNOTICE->setObjectName(QStringLiteral("EditNOTICE"));
    // The tool bar is made for this editor, so the editor has to exist first.
    BarNotice = CreateRichEditToolBar(EditNOTICE, tabNotice);
    BarNotice->setObjectName(QStringLiteral("BarNotice"));
    BarNotice->setWindowTitle(QStringLiteral("Notizen"));
    noticeLayout->addWidget(BarNotice);
    noticeLayout->addWidget(EditNOTICE);
    PageControl->addTab(tabNotice, QStringLiteral("Notiz"));

    auto* buttons = new QHBoxLayout;
    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    BitBtnExtras->setAutoDefault(false);
    buttons->addWidget(BitBtnExtras);
    ButtonView = new QPushButton(QStringLiteral("Aufrufe"), this);
    ButtonView->setObjectName(QStringLiteral("ButtonView"));
    ButtonView->setAutoDefault(false);
    buttons->addWidget(ButtonView);
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    root->addLayout(buttons);

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    PopupInfo = AddListMenuItem(PopupExtras, "PopupInfo", "Notizen/Bilder");
    PopupHistory = AddListMenuItem(PopupExtras, "PopupHistory", "Historie");
    PopupExtras->addSeparator();
    PopupNewDocument = AddListMenuItem(PopupExtras, "PopupNewDocument", "Neues Dokument");
    PopupExtras->addSeparator();
    PopupAddToFolder = AddListMenuItem(PopupExtras, "PopupAddToFolder", "In Sammelmappe einfügen");
    // These three entries depend on UserMODARC as it stands when the window is built;
    // "Notizen/Bilder" stays available without it.
    PopupHistory->setEnabled(UserMODARC);
    PopupNewDocument->setEnabled(UserMODARC);
    PopupAddToFolder->setEnabled(UserMODARC);
    connect(PopupInfo, &QAction::triggered, this, Guarded([this] {
        RunSubWindow([this] {
            ShowInfoWindow(this, QStringLiteral("T_IN00031"), QStringLiteral("T_IN00030"), QStringLiteral("INTNUM"),
                           ActiveNumber());
        });
    }));
    connect(PopupHistory, &QAction::triggered, this, Guarded([this] {
        RunSubWindow([this] {
            Services::Archive().ShowHistory(this, EditINTTXT->text(), QStringLiteral("INT"), ActiveNumber(), -1);
        });
    }));
    // The read-only check on T_DK00001 comes inside the sub window call, so the page's pending
    // change is posted even when no document is made.
    connect(PopupNewDocument, &QAction::triggered, this, Guarded([this] {
        RunSubWindow([this] {
            if (!Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_DK00001"), true))
                Services::Archive().NewDocument(this, QStringLiteral("INT"), ActiveNumber(), QString(), -1);
        });
    }));
    connect(PopupAddToFolder, &QAction::triggered, this, Guarded([this] {
        RunSubWindow([this] { AddRecordToFolder(this, QStringLiteral("INT"), ActiveNumber()); });
    }));
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    // ShowPageHits returns only when its window is closed, so the record is read again after the
    // user is done there. ShowValues then brings the reread values into the fields and EditRecord
    // makes the record ready for further changes.
    connect(ButtonView, &QPushButton::clicked, this, Guarded([this] {
        RunSubWindow([this] { ShowPageHits(this, ActiveNumber(), EditINTTXT->text()); });
        if (RecordTable->Active())
            RecordTable->Refresh();
        ShowValues();
        EditRecord();
    }));
    connect(BitBtnOpenWeb, &QPushButton::clicked, this, Guarded([this] { OpenWebAddress(); }));

    // What the user changes is stored at once.
    // A text longer than its column is not cut: the user is told and it
    // stays in the field to be shortened; nothing of it is stored until then.
    for (const auto& [edit, column] : {std::pair{EditINTTXT, "INTTXT"}, std::pair{EditINTWEB, "INTWEB"}})
        connect(edit, &QLineEdit::editingFinished, this, Guarded([this, edit = edit, column = column] {
            // editingFinished also comes on Enter or loss of focus without a change, hence the
            // test of the modified flag, and it can come while the window is being hidden, when
            // nothing is to be posted any more. TextsFit stands last because it shows a message,
            // which should appear only for a text the user really changed.
            if (m_loading || !edit->isModified() || !isVisible() || !TextsFit(edit))
                return;
            PostRecordValue(column, edit->text());
            // Without this the next loss of focus would post the same text again.
            edit->setModified(false);
        }));
    // clicked comes from the user only, not from setChecked, so ShowValues does not set it off.
    // The column holds the letters "T" and "F", not a number.
    connect(CheckISACTI, &QCheckBox::clicked, this, Guarded([this](bool on) {
        if (!m_loading)
            PostRecordValue("ISACTI", on ? QStringLiteral("T") : QStringLiteral("F"));
    }));
    // activated, unlike currentIndexChanged, is not sent when code selects an entry. What is
    // posted is the entry's data, not its position; the empty first entry of group and server
    // carries an invalid QVariant, so choosing it hands over no value.
    const std::pair<QComboBox*, const char*> choices[] = {{EditBEWERT, "BEWERT"}, {EditINTGRP, "INTGRP"}, {EditINTSER, "INTSER"}};
    for (const auto& [combo, column] : choices)
        connect(combo, qOverload<int>(&QComboBox::activated), this, Guarded([this, combo = combo, column = column](int index) {
            if (!m_loading)
                PostRecordValue(column, combo->itemData(index));
        }));

    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
    if (Global_Layout_Form && !Global_Layout_Form->ImageListStars.isEmpty())
        TGlobal_Layout_Form::LoadGridImageComboBox(EditBEWERT, Global_Layout_Form->ImageListStars, QString());
    // Without star images the entries are written as text: rating 3 is three star characters with
    // 3 as its data, and rating 0 is an empty entry. ShowValues finds the rating by that data, so
    // entries without it would not be matched.
    if (EditBEWERT->count() == 0)
        for (int i = 0; i <= 5; ++i)
            EditBEWERT->addItem(QString(i, QChar(0x2605)), i);
    // The size grows beyond 560 by 420 when the fields need more room, for example with longer
    // translated captions.
    resize(QSize(560, 420).expandedTo(minimumSizeHint()));
}

// The order matters: the record is opened first, then the code lists are filled, then ShowValues
// selects the entries, which it can only do by codes already in the lists. A false result leaves
// the fields unfilled, so the caller must not go on with the form.
bool TIN_InternetEdit_Form::LoadINTNUM(int iINTNUM)
{
    m_loading = true;
    // Resets m_loading on each way out, the early return and an exception included; if it stayed
    // set, no later change in the text fields, the check box or the lists would be posted.
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    // The first function supplies the number of a new page, the second its starting values:
    // active, with rating 0.
    const bool opened = OpenRecord(
        iINTNUM, [] { return NextWebPageNumber(MainConnector.Transaction, CurrentMANDAT); },
        [](IBTable* table) {
            table->FieldByName(QStringLiteral("ISACTI"))->SetValue(QStringLiteral("T"));
            table->FieldByName(QStringLiteral("BEWERT"))->SetValue(0);
        });
    if (!opened)
        return false;
    // The groups and servers as the tenant has them now; the first entry
    // is none.
    const std::pair<QComboBox*, const char*> codes[] = {
        {EditINTGRP, "select INTGRP, INGTXT from T_ST00800 where MANDAT = :M order by INGTXT"},
        {EditINTSER, "select INTSER, INSTXT from T_ST00801 where MANDAT = :M order by INSTXT"}};
    // Clearing also removes entries that ShowValues added for deleted codes of a page loaded
    // before. The empty entry must stay at index 0, since ShowValues selects that index for a null
    // code.
    for (const auto& [combo, sql] : codes) {
        combo->clear();
        combo->addItem(QString(), QVariant());
        for (const QVariantList& row :
             IBSQL::SelectRows(MainConnector.Transaction, QLatin1String(sql), {{QStringLiteral("M"), CurrentMANDAT}}))
            combo->addItem(row.value(1).toString(), row.value(0).toInt());
    }
    ShowValues();
    // Comes after the lists and values are filled, so a read-only page is still shown in full.
    // Only a writable record is put into edit state.
    if (RecordTable->ReadOnly) {
        TGlobal_Layout_Form::DisableAllFields(this);
        BitBtnOK->setEnabled(false);
    } else {
        EditRecord();
    }
    return true;
}

void TIN_InternetEdit_Form::ShowValues()
{
    // The former state is kept because this also runs inside LoadINTNUM, where m_loading is
    // already true and must stay so; after a post it goes back to false.
    const bool loading = m_loading;
    m_loading = true;
    EditINTTXT->setText(RecordValue("INTTXT").toString());
    EditINTTXT->setModified(false);
    EditINTWEB->setText(RecordValue("INTWEB").toString());
    EditINTWEB->setModified(false);
    CheckISACTI->setChecked(RecordValue("ISACTI").toString() == QLatin1String("T"));
    // A null rating reads as 0, and one without an entry in the list falls back to the first entry
    // in the display; the record itself is not changed.
    const int rating = EditBEWERT->findData(RecordValue("BEWERT").toInt());
    EditBEWERT->setCurrentIndex(rating < 0 ? 0 : rating);
    // Selects the entry for a code. Null gives index 0. A code missing from the list is appended:
    // with 4 entries and an unknown code 7, findData gives -1, the copied name is added with 7 as
    // its data, and index 4 is selected. The next call finds that entry by its data, so it is not
    // added twice.
    const auto choose = [this](QComboBox* combo, const char* column, const char* copy) {
        const QVariant value = RecordValue(column);
        int index = value.isNull() ? 0 : combo->findData(value.toInt());
        if (index < 0) {
            // A code deleted since: its copy as the database keeps it.
            combo->addItem(RecordValue(copy).toString(), value.toInt());
            index = combo->count() - 1;
        }
        combo->setCurrentIndex(index);
    };
    choose(EditINTGRP, "INTGRP", "INGTXT");
    choose(EditINTSER, "INTSER", "INSTXT");
    EditNOTICE->SetRtf(RecordValue("NOTICE").toString());
    m_loading = loading;
}

// Brings the text, address and note from their editors into the record without posting. An
// inactive, empty or read-only table is left alone, as there is no record to write to.
void TIN_InternetEdit_Form::HandOverEditors()
{
    if (!RecordTable->Active() || RecordTable->IsEmpty() || RecordTable->ReadOnly)
        return;
    // The values without a message of their own go with the next post.
    const QList<std::pair<const char*, QVariant>> values = {
        {"INTTXT", EditINTTXT->text()}, {"INTWEB", EditINTWEB->text()}, {"NOTICE", EditNOTICE->Rtf()}};
    for (const auto& [column, value] : values) {
        if (value.toString().size() > WebPageTextLength)
            continue;
        TField* field = RecordTable->FieldByName(QLatin1String(column));
        // Only a value that differs puts the record into edit state; an untouched form therefore
        // does not turn into a change that has to be posted.
        if (field->AsString() != value.toString()) {
            EditRecord();
            field->SetValue(value);
        }
    }
}

// The windows opened from here identify the page by its number and read from the database, so what
// is still pending is posted first. If that fails, iOpen is not called. A read-only record has
// nothing to post and goes straight on.
void TIN_InternetEdit_Form::RunSubWindow(const std::function<void()>& iOpen)
{
    if (!RecordTable->ReadOnly && !PostPendingChange())
        return;
    iOpen();
    // Replaces whatever result the sub window left behind, so it does not linger in
    // LastDialogResult for this editor.
    LastDialogResult = DialogResult::Cancelled;
}

// Without iOnly both fields are checked, but only the first that is too long is reported, so the
// user gets one message at a time. 500 characters still fit, 501 do not.
bool TIN_InternetEdit_Form::TextsFit(QLineEdit* iOnly)
{
    for (const auto& [edit, label] : {std::pair{EditINTTXT, "Text"}, std::pair{EditINTWEB, "Aufruf"}}) {
        if ((iOnly && edit != iOnly) || edit->text().size() <= WebPageTextLength)
            continue;
        TellRefusedText(edit, TranslateFormatValue(QStringLiteral("\"%s\" ist zu lang: höchstens 500 Zeichen sind "
                                                                  "möglich. Der Text bleibt im Feld, bis Sie ihn kürzen."),
                                                   TranslateText(QLatin1String(label))));
        return false;
    }
    return true;
}

// Both fields are checked here because a refused text is still in its field and not in the record;
// closing would lose it.
bool TIN_InternetEdit_Form::CanCloseRecord() { return TextsFit(nullptr); }

// Works on the text in the field, not on the record, so an address that has not been posted can be
// opened too.
void TIN_InternetEdit_Form::OpenWebAddress()
{
    const QString text = EditINTWEB->text().trimmed();
    if (text.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Keine Webseite eingetragen.")));
        return;
    }
    QString problem;
    const QUrl url = WebPageOpenUrl(text, &problem);
    // WebPageOpenUrl fills problem whenever it returns an empty address, so there is always a text
    // to show here.
    if (url.isEmpty()) {
        ShowMessage(problem);
        return;
    }
    // Calling an empty std::function would throw, so a cleared OpenUrl simply opens nothing.
    if (OpenUrl)
        OpenUrl(url);
}
