/*
 * Edits one contact while its row stays in edit state. LoadKONNUM opens the row or, if none is
 * found, stores a new one at once, marked unconfirmed, so that appointments and to-dos can refer
 * to it. The reference decides the topics and the topic the results; each choice goes into the row
 * first, and the boxes are then set from the row. RunSubDialog saves before another window opens,
 * and ReopenContact rereads the row where counts may have changed. Closing goes through
 * CloseContact, which saves, cancels or deletes and sets LastDialogResult.
 */
#include "addresses/contacts/KT_ContactEdit.h"
#include "platform/forms/SaveQuestion.h"
#include "addresses/address/AD_AddressWindows.h"
#include "core/services/ArchiveService.h"
#include "core/services/DateEditorService.h"
#include "core/services/ToDoEditorService.h"
#include "addresses/attributes/Global_Attribute.h"
#include "addresses/attributes/Global_AttributeEdit.h"
#include "ui_KT_ContactEdit.h"
#include "platform/forms/Guard.h"

#include "addresses/address/AD_AddressContacts.h"
#include "addresses/address/AD_AddressGrid.h"
#include "addresses/address/AD_AddressMail.h"
#include "core/layout/Global_Layout.h"
#include "core/language/Translation.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Unconfirmed.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "toolkit/edit/EditorLeaving.h"
#include "toolkit/edit/EditorTyping.h"
#include "toolkit/info/Global_Info.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/richtext/Global_RichEdit.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// The name under which the attribute grid's layout is kept.
const QString GridSection = QStringLiteral("KT_ContactEdit_Form");

const QList<QPixmap>* AssessmentPictures()
{
    // Null while the layout form does not exist; PictureOf then gives empty icons and the entries
    // show their text alone.
    return Global_Layout_Form ? &Global_Layout_Form->ImageListType : nullptr;
}

QIcon PictureOf(const QList<QPixmap>* iPictures, int iIndex)
{
    // An index of -1 or beyond the list gives an empty icon instead of reading outside it.
    return iPictures && iIndex >= 0 && iIndex < iPictures->size() ? QIcon(iPictures->at(iIndex)) : QIcon();
}

// Replaces the entries of a code box (signals held back).
void FillCodeBox(QComboBox* iBox, const QList<TContactCode>& iCodes, const QList<QPixmap>* iPictures)
{
    // Clearing and adding change the current index. With the signals held back no handler sees
    // these passing states; the caller selects the right entry afterwards.
    const QSignalBlocker block(iBox);
    iBox->clear();
    for (const TContactCode& code : iCodes)
        iBox->addItem(PictureOf(iPictures, code.Picture), code.Text, code.Value);
}

// The entry of a code box whose value is the value; -1 when none has it.
int IndexOfCode(const QComboBox* iBox, const QVariant& iValue)
{
    for (int i = 0; i < iBox->count(); ++i) {
        const QVariant data = iBox->itemData(i);
        // Null matches null only. Without this test "Keine Antwort" would be taken for a code 0,
        // because toInt gives 0 for a null value too.
        if (data.isNull() ? iValue.isNull() : !iValue.isNull() && data.toInt() == iValue.toInt())
            return i;
    }
    return -1;
}

QString U(const char* text) { return QString::fromUtf8(text); }

} // namespace

TKT_ContactEdit_Form::TKT_ContactEdit_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("KT_ContactEdit_Form"));
    T_KT00001 = new IBTable(this);
    T_KT00001->setObjectName(QStringLiteral("T_KT00001"));
    T_KT00001->TableName = QStringLiteral("T_KT00001");
    // Without this the Filter that OpenContact sets would have no effect.
    T_KT00001->Filtered = true;
    DataSourceContact = new TDataSource(T_KT00001, this);
    m_refusals = new TRefusalWatch(this);
    // The watch learns of refused posts here; reject and closeEvent ask it later how the dialog
    // may be left.
    m_refusals->WatchPosts(T_KT00001);
    InstallEnterGoesOn(this);

    dxMemReference = new TMemTable(this);
    dxMemReference->setObjectName(QStringLiteral("dxMemReference"));
    dxMemReference->AddField(QStringLiteral("REFTYP"), TFieldType::ftString, 5);
    dxMemReference->AddField(QStringLiteral("REFNUM"), TFieldType::ftInteger);
    dxMemReference->AddField(QStringLiteral("REFTXT"), TFieldType::ftString, 150);
    // REFKEY is not stored but worked out for each row by OnCalcFields, in the same form as the
    // data of the reference box, so LoadTopics can locate a row by the box's choice.
    dxMemReference->AddCalculatedField(QStringLiteral("REFKEY"), TFieldType::ftString, 50);
    dxMemReference->OnCalcFields = [](TDataSet* ds) {
        ds->FieldByName(QStringLiteral("REFKEY"))
            ->SetValue(ContactReferenceKey(ds->FieldByName(QStringLiteral("REFTYP"))->AsString(),
                                           ds->FieldByName(QStringLiteral("REFNUM"))->AsInteger()));
    };
    dxMemReference->Open();

    // The helper can be local: the widgets it creates belong to the form, and the members keep the
    // pointers to them.
    Ui::TKT_ContactEdit_Form ui;
    ui.setupUi(this);
    EditREFNUM = ui.EditREFNUM;
    EditERGTHE = ui.EditERGTHE;
    EditERGEBN = ui.EditERGEBN;
    EditBEWERT = ui.EditBEWERT;
    EditERGWEG = ui.EditERGWEG;
    EditKONDAT = ui.EditKONDAT;
    EditERGDAT = ui.EditERGDAT;
    ButtonERGDATClear = ui.ButtonERGDATClear;
    ButtonERGDATToday = ui.ButtonERGDATToday;
    PageControl = ui.PageControl;
    TabInfo = ui.TabInfo;
    TabAttribute = ui.TabAttribute;
    EditERGINF = ui.EditERGINF;
    ButtonEdit = ui.ButtonEdit;
    ButtonTERNUM = ui.ButtonTERNUM;
    ButtonAUFNUM = ui.ButtonAUFNUM;
    BitBtnExtras = ui.BitBtnExtras;
    BitBtnOK = ui.BitBtnOK;
    BitBtnCancel = ui.BitBtnCancel;
    // Stays hidden until CreateNewContact shows it. Its hidden state is also what reject goes by
    // when Escape is pressed.
    BitBtnCancel->hide();
    setFixedSize(488, 520);
    ButtonERGDATClear->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    ButtonERGDATToday->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));

    // The way, the rating, both dates and the note are bound to the row; the
    // reference, topic and result follow the reference's rules (below).
    for (const auto& [editor, column] : {std::pair<QWidget*, const char*>{EditERGWEG, "ERGWEG"},
                                         {EditBEWERT, "BEWERT"},
                                         {EditKONDAT, "KONDAT"},
                                         {EditERGDAT, "ERGDAT"},
                                         {EditERGINF, "ERGINF"}}) {
        // The editor saves the row itself; no save-on-change message.
        TDBBinding::Bind(editor, DataSourceContact, QLatin1String(column))->PostChangeMessage = false;
    }
    // The ways depend on the tenant alone, so they are read once here, while topics and results
    // are filled again whenever the reference changes. Without a transaction the box stays empty.
    if (MainConnector.Transaction)
        FillCodeBox(EditERGWEG, ContactWays(MainConnector.Transaction, CurrentMANDAT),
                    Global_Layout_Form ? &Global_Layout_Form->ImageListWay : nullptr);
    FillRatingComboBox(EditBEWERT);

    dxMemAttribute = new TMemTable(this);
    dxMemAttribute->setObjectName(QStringLiteral("dxMemAttribute"));
    dxMemAttribute->AddField(QStringLiteral("Caption"), TFieldType::ftString, 80)->DisplayLabel =
        QStringLiteral("Bezeichnung");
    dxMemAttribute->AddField(QStringLiteral("Value"), TFieldType::ftString, 500)->DisplayLabel = QStringLiteral("Wert");
    dxMemAttribute->Open();
    GridAttribute = new TGridTableView(TabAttribute);
    GridAttribute->setObjectName(QStringLiteral("GridAttribute"));
    GridAttribute->SetEditing(false);
    GridAttribute->SetDataSource(new TDataSource(dxMemAttribute, this));
    GridAttribute->BeginUpdate();
    GridAttribute->SetSortOrder(
        GridAttribute->CreateColumn(QStringLiteral("GridAttributeCaption"), QStringLiteral("Caption")),
        TGridSortOrder::Ascending);
    GridAttribute->CreateColumn(QStringLiteral("GridAttributeValue"), QStringLiteral("Value"))->Width = 250;
    GridAttribute->EndUpdate();
    ui.AttributeLayout->insertWidget(0, GridAttribute);

    CreatePopup();
    // activated is sent for a choice by the user, not for setCurrentIndex, so filling and showing
    // the boxes in code does not run these handlers.
    connect(EditREFNUM, &QComboBox::activated, this, Guarded([this] { EditREFNUMChange(); }));
    connect(EditERGTHE, &QComboBox::activated, this, Guarded([this] { EditERGTHEChange(); }));
    connect(EditERGEBN, &QComboBox::activated, this, Guarded([this] { EditERGEBNChange(); }));
    // The empty value is a null QVariant, so the date is removed from the row rather than set to
    // some default.
    connect(ButtonERGDATClear, &QToolButton::clicked, this, Guarded([this] { SetFieldValue(QStringLiteral("ERGDAT"), {}); }));
    connect(ButtonERGDATToday, &QToolButton::clicked, this,
            Guarded([this] { SetFieldValue(QStringLiteral("ERGDAT"), QDate::currentDate()); }));
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TKT_ContactEdit_Form::OKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, Guarded(this, &TKT_ContactEdit_Form::CancelClick));
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    // Both buttons open the same window on different tabs. The tab names are string literals, so
    // the captured pointers stay valid as long as the connections.
    for (auto [button, tab] : {std::pair{ButtonTERNUM, "TERNUM"}, std::pair{ButtonAUFNUM, "AUFNUM"}})
        connect(button, &QPushButton::clicked, this, Guarded([this, tab] {
            RunSubDialog(true, [this, tab] {
                OpenReferenceWindow(this, QStringLiteral("KON"), FieldValue(QStringLiteral("KONNUM")).toInt(),
                                    FieldValue(QStringLiteral("ADRNUM")).toInt(), QLatin1String(tab));
            });
            ReopenContact();
        }));
    // Button, double click and menu entry share the action's one handler.
    connect(ButtonEdit, &QPushButton::clicked, PopupAttribute, &QAction::trigger);
    connect(GridAttribute, &QAbstractItemView::doubleClicked, PopupAttribute, &QAction::trigger);
    auto* f8 = new QAction(this);
    f8->setShortcut(Qt::Key_F8);
    addAction(f8);
    // F8 closes without confirming: an existing contact is saved all the same, while a new one
    // goes through the checks for unconfirmed contacts in CloseContact.
    connect(f8, &QAction::triggered, this, Guarded([this] { CloseContact(false); }));

    // 1. Style and translation (the boxes' entries are data); the note's
    // tool bar is translated as it is made.
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateFormExcept(this, {EditREFNUM, EditERGTHE, EditERGEBN, EditERGWEG});
    BarNotice = CreateRichEditToolBar(EditERGINF, TabInfo);
    BarNotice->setWindowTitle(TranslateText(QStringLiteral("Notizen")));
    ui.NoticeLayout->insertWidget(0, BarNotice);
    // 4. The attribute grid's layout (not stored back).
    RestoreGridViewLayout(GridAttribute, GridSection);
    // 5. The archive's items.
    PopupNewDocument->setEnabled(UserMODARC);
    PopupAddToFolder->setEnabled(UserMODARC);
    // 6.
    PageControl->setCurrentWidget(TabInfo);
    // Until CloseContact sets a result, the dialog counts as cancelled.
    LastDialogResult = DialogResult::Cancelled;
}

TKT_ContactEdit_Form::~TKT_ContactEdit_Form() = default;

void TKT_ContactEdit_Form::CreatePopup()
{
    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    // Creates an entry from its German caption, which is also the key for the translation. The
    // captions hold umlauts, so they are read as UTF-8.
    auto item = [this](const char* name, const char* caption) {
        QAction* action = PopupExtras->addAction(TranslateText(U(caption)));
        action->setObjectName(QLatin1String(name));
        return action;
    };
    PopupPrint = item("PopupPrint", "Drucken");
    PopupExtras->addSeparator();
    PopupPictMemo = item("PopupPictMemo", "Notizen/Bilder");
    PopupAttribute = item("PopupAttribute", "Attribute");
    PopupExtras->addSeparator();
    PopupNewDate = item("PopupNewDate", "Neuer Termin");
    PopupNewToDo = item("PopupNewToDo", "Neue Aufgabe");
    PopupNewMail = item("PopupNewMail", "Neue E-Mail");
    PopupNewDocument = item("PopupNewDocument", "Neues Dokument");
    PopupExtras->addSeparator();
    PopupAddToFolder = item("PopupAddToFolder", "Kontakt in Sammelmappe einfügen");

    connect(PopupPrint, &QAction::triggered, this, Guarded([this] { PrintClick(); }));
    connect(PopupPictMemo, &QAction::triggered, this, Guarded([this] {
        RunSubDialog(true, [this] {
            ShowInfoWindow(this, QStringLiteral("T_KT00003"), QStringLiteral("T_KT00002"), QStringLiteral("KONNUM"),
                           FieldValue(QStringLiteral("KONNUM")).toInt());
        });
    }));
    // The attribute values are edited in a window of their own, so the overview grid has to be
    // filled again afterwards.
    connect(PopupAttribute, &QAction::triggered, this, Guarded([this] {
        RunSubDialog(true, [this] { EditAttributeValues(this, true, FieldValue(QStringLiteral("KONNUM")).toInt()); });
        LoadAttributes();
    }));
    connect(PopupNewDate, &QAction::triggered, this, Guarded([this] {
        RunSubDialog(true, [this] {
            // Today from 13:00 to 14:00, all-day and private as the
            // settings say.
            TDateEditRequest request;
            const QDate today = QDate::currentDate();
            request.TERSTR = QDateTime(today, QTime(13, 0));
            request.TEREND = QDateTime(today, QTime(14, 0));
            request.ALLDAY = SettingDateALLDAY;
            request.PRIVAT = SettingDatePRIVAT;
            request.REFTYP = QStringLiteral("KON");
            request.REFNUM = FieldValue(QStringLiteral("KONNUM")).toInt();
            request.ADRNUM = {FieldValue(QStringLiteral("ADRNUM")).toInt()};
            Services::DateEditor().EditDate(this, request);
        });
        // The count of its appointments, which the database keeps.
        ReopenContact();
    }));
    connect(PopupNewToDo, &QAction::triggered, this, Guarded([this] {
        RunSubDialog(true, [this] {
            TToDoEditRequest request;
            request.REFTYP = QStringLiteral("KON");
            request.REFNUM = FieldValue(QStringLiteral("KONNUM")).toInt();
            request.ADRNUM = {FieldValue(QStringLiteral("ADRNUM")).toInt()};
            Services::ToDoEditor().EditToDo(this, request);
        });
        // The count of its to-dos, which the database keeps.
        ReopenContact();
    }));
    connect(PopupNewMail, &QAction::triggered, this, Guarded([this] { NewMailClick(); }));
    connect(PopupNewDocument, &QAction::triggered, this, Guarded([this] {
        // Asked before RunSubDialog, so that a user who may not write documents is turned away
        // before the contact is saved.
        if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_DK00001"), true))
            return;
        RunSubDialog(true, [this] {
            // The document belongs to the contact's address, whose block
            // the template takes from the clipboard.
            const int adrnum = FieldValue(QStringLiteral("ADRNUM")).toInt();
            CopyAddressNumberToClipboard(adrnum);
            Services::Archive().NewDocument(this, QStringLiteral("ADR"), adrnum, QString(), -1);
        });
    }));
    connect(PopupAddToFolder, &QAction::triggered, this, Guarded([this] {
        // Only the contact's number is handed over, so pending changes need not be saved first.
        if (HasRow())
            AddRecordToFolder(this, QStringLiteral("KON"), FieldValue(QStringLiteral("KONNUM")).toInt());
    }));
}

bool TKT_ContactEdit_Form::LoadKONNUM(int iKONNUM, int iADRNUM, bool iNoTERAUF)
{
    return LoadKONNUM(iKONNUM, iADRNUM, ContactKind::General, 0, iNoTERAUF);
}

bool TKT_ContactEdit_Form::LoadKONNUM(int iKONNUM, int iADRNUM, const QString& iREFTYP, int iREFNUM,
                                      bool iNoTERAUF)
{
    // While this is set, LoadTopics and LoadResults fill their boxes without writing to the row,
    // so opening a contact does not change it.
    m_loading = true;
    // The destructor resets the flag on each way out, the early return and an exception included.
    // A flag left set would keep later choices of a reference from reaching the row.
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    // 1.
    m_noTERAUF = iNoTERAUF;
    for (QWidget* button : {static_cast<QWidget*>(ButtonTERNUM), static_cast<QWidget*>(ButtonAUFNUM)})
        button->setEnabled(!iNoTERAUF);
    PopupNewDate->setEnabled(!iNoTERAUF);
    PopupNewToDo->setEnabled(!iNoTERAUF);
    // 2., 3.
    OpenContact(iKONNUM);
    // A number that finds no row, such as the -1 of ShowNewAddressContact, leads to a new contact.
    // False means that none could be created, and the dialog must not be run.
    if (HasRow())
        PrepareExistingContact();
    else if (!CreateNewContact(iADRNUM, iREFTYP, iREFNUM))
        return false;
    // 4.
    if (!T_KT00001->ReadOnly)
        EditRow();
    // 5.
    if (iFormState == fsInsert)
        LoadNewReferences(iREFTYP, iREFNUM);
    else
        LoadExistingReference();
    // 6.
    if (T_KT00001->ReadOnly)
        SetReadOnlyMode();
    // 7.
    SetButtonCaptions();
    LoadAttributes();
    // Taken last, after the defaults of a new contact are in the row, so CloseContact finds a
    // difference only where the user changed something.
    m_loaded = UserValues();
    return true;
}

QVariantList TKT_ContactEdit_Form::UserValues() const
{
    QVariantList values;
    // These are the values the user enters. ANZTER and ANZAUF are left out because sub-dialogs
    // change them, and a new appointment is no typed input.
    for (const char* column : {"REFTYP", "REFNUM", "KONDAT", "ERGTHE", "ERGEBN", "ERGWEG", "ERGDAT", "ERGINF", "BEWERT"})
        values << FieldValue(QLatin1String(column));
    return values;
}

void TKT_ContactEdit_Form::OpenContact(int iKONNUM)
{
    // The table is closed before database, transaction and filter are set, and opened again with
    // the new filter.
    T_KT00001->Close();
    T_KT00001->Database = MainConnector.Database;
    T_KT00001->Transaction = MainConnector.Transaction;
    // Tenant and number together narrow the table to this one contact, so the rest of the form can
    // work on the current row without locating it.
    T_KT00001->Filter = MANDATFilter + QStringLiteral(" and KONNUM = ") + QString::number(iKONNUM);
    Global_DBFunctions_Form->IBOpenTable(T_KT00001);
}

bool TKT_ContactEdit_Form::HasRow() const { return T_KT00001->Active() && !T_KT00001->IsEmpty(); }

bool TKT_ContactEdit_Form::CreateNewContact(int iADRNUM, const QString& iREFTYP, int iREFNUM)
{
    // Checked before anything is appended, so a user without write access leaves no trace in the
    // database.
    if (T_KT00001->ReadOnly)
        return false;
    setWindowTitle(TranslateText(QStringLiteral("Neuer Kontakt")));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    T_KT00001->Append();
    iFormState = fsInsert;
    const QDate today = QDate::currentDate();
    // Topic, result and way are not set and so start without a value. Both dates start with today
    // and both counts with 0.
    const QList<std::pair<const char*, QVariant>> values = {
        {"MANDAT", CurrentMANDAT}, {"KONDAT", today}, {"REFTYP", iREFTYP}, {"REFNUM", iREFNUM}, {"ADRNUM", iADRNUM},
        {"ERGDAT", today},         {"ANZTER", 0},     {"ANZAUF", 0},      {"BEWERT", 0}};
    for (const auto& [column, value] : values)
        T_KT00001->FieldByName(QLatin1String(column))->SetValue(value);
    const int konnum = NextContactNumber(MainConnector.Transaction, CurrentMANDAT);
    // The number must be in the row before the Post below, because the mark, the filter and the
    // later deletion all find the contact by it.
    T_KT00001->FieldByName(QStringLiteral("KONNUM"))->SetValue(konnum);
    // From here on the contact is in the database, unconfirmed until the
    // editor ends.
    T_KT00001->Post();
    // The mark is set between Post and commit, so the row and its mark become permanent together
    // and no committed new contact is left unmarked.
    MarkUnconfirmed(MainConnector.Transaction, QStringLiteral("T_KT00001"), QStringLiteral("KONNUM"), CurrentMANDAT,
                    konnum);
    MainConnector.Transaction->CommitRetaining();
    // From 0 upwards this tells CloseContact that there is a mark to take away.
    m_newKONNUM = konnum;
    // The table is still filtered on the number that found nothing, for example -1. Only reopening
    // with the new number brings the stored row into view.
    OpenContact(konnum);
    BitBtnCancel->show();
    return HasRow();
}

void TKT_ContactEdit_Form::PrepareExistingContact()
{
    setWindowTitle(TranslateText(QStringLiteral("Kontakt ändern")));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // OK takes the place of "Abbrechen" (the buttons stand right-aligned).
    BitBtnCancel->hide();
    // This state makes CloseContact save the contact on an ordinary close and keeps it from ever
    // deleting it; EditREFNUMChange ignores the reference box in it.
    iFormState = fsEdit;
}

void TKT_ContactEdit_Form::FillReferences(const QList<TContactReference>& iRows)
{
    // The list, the memory table and the box are filled in the same order. LoadTopics relies on
    // this when it takes the box's index as an index into m_references.
    m_references = iRows;
    dxMemReference->EmptyTable();
    const QSignalBlocker block(EditREFNUM);
    EditREFNUM->clear();
    for (const TContactReference& row : iRows) {
        dxMemReference->Append();
        dxMemReference->FieldByName(QStringLiteral("REFTYP"))->SetValue(row.REFTYP);
        dxMemReference->FieldByName(QStringLiteral("REFNUM"))->SetValue(row.REFNUM);
        dxMemReference->FieldByName(QStringLiteral("REFTXT"))->SetValue(row.REFTXT);
        dxMemReference->Post();
        EditREFNUM->addItem(row.REFTXT, row.REFKEY());
    }
    // Adding the first entry makes it current, so the choice is taken back here and left to the
    // caller.
    EditREFNUM->setCurrentIndex(-1);
}

void TKT_ContactEdit_Form::LoadNewReferences(const QString& iREFTYP, int iREFNUM)
{
    FillReferences(NewContactReferences(MainConnector.Transaction, CurrentMANDAT));
    // The wanted reference is looked up by its key; kind PRJ with number 7 searches for
    // PRJ-0000000007.
    const int found = EditREFNUM->findData(ContactReferenceKey(iREFTYP, iREFNUM));
    if (found < 0) {
        // A campaign or project no longer active: nothing to choose from.
        EditERGTHE->clear();
        EditERGEBN->clear();
        return;
    }
    {
        const QSignalBlocker block(EditREFNUM);
        EditREFNUM->setCurrentIndex(found);
    }
    // Selecting by code does not start the handler, so the topics have to be loaded explicitly.
    LoadTopics();
}

void TKT_ContactEdit_Form::LoadExistingReference()
{
    FillReferences(ExistingContactReferences(MainConnector.Transaction, CurrentMANDAT,
                                             FieldValue(QStringLiteral("REFTYP")).toString(),
                                             FieldValue(QStringLiteral("REFNUM")).toInt()));
    // The list is empty for an unknown kind. The index then stays -1 and LoadTopics clears the
    // topic and result boxes.
    if (!m_references.isEmpty()) {
        const QSignalBlocker block(EditREFNUM);
        EditREFNUM->setCurrentIndex(0);
    }
    LoadTopics();
    // The reference is fixed once a contact exists; only a new one may change it.
    EditREFNUM->setEnabled(false);
}

void TKT_ContactEdit_Form::EditREFNUMChange()
{
    if (m_loading || iFormState != fsInsert)
        return;
    LoadTopics();
}

void TKT_ContactEdit_Form::LoadTopics()
{
    const int current = EditREFNUM->currentIndex();
    if (m_references.isEmpty() || current < 0) {
        EditERGTHE->clear();
        EditERGEBN->clear();
        return;
    }
    // A copy, so the values stay good whatever happens to the list during the steps below.
    const TContactReference reference = m_references.at(current);
    dxMemReference->Locate(QStringLiteral("REFKEY"), reference.REFKEY());
    FillCodeBox(EditERGTHE, ContactTopics(MainConnector.Transaction, CurrentMANDAT, reference.REFTYP, reference.REFNUM),
                nullptr);
    // The new reference must be in the row before LoadResults runs, because that reads kind,
    // number and topic from the row. With the topic now null, a campaign shows no results until a
    // topic is chosen.
    if (!m_loading && T_KT00001->CanModify()) {
        // The user picked another reference: topic and result start afresh.
        SetFieldValue(QStringLiteral("REFTYP"), reference.REFTYP);
        SetFieldValue(QStringLiteral("REFNUM"), reference.REFNUM);
        SetFieldValue(QStringLiteral("ERGTHE"), {});
        SetFieldValue(QStringLiteral("ERGEBN"), {});
    }
    LoadResults();
}

void TKT_ContactEdit_Form::EditERGTHEChange()
{
    const int current = EditERGTHE->currentIndex();
    if (current < 0)
        return;
    // Written before LoadResults, which takes the topic from the row and not from the box.
    SetFieldValue(QStringLiteral("ERGTHE"), EditERGTHE->itemData(current));
    LoadResults();
}

void TKT_ContactEdit_Form::EditERGEBNChange()
{
    const int current = EditERGEBN->currentIndex();
    if (current < 0)
        return;
    SetFieldValue(QStringLiteral("ERGEBN"), EditERGEBN->itemData(current));
    // Sets the boxes from the row again, so they show what was really taken; where the row cannot
    // be changed, the old choice comes back.
    ShowCodes();
}

void TKT_ContactEdit_Form::LoadResults()
{
    const QString reftyp = FieldValue(QStringLiteral("REFTYP")).toString();
    const QVariant topic = FieldValue(QStringLiteral("ERGTHE"));
    // A campaign's results hang on its topic, so without one the box stays empty and does not even
    // offer "Keine Antwort".
    if (topic.isNull() && reftyp == ContactKind::Campaign) {
        EditERGEBN->clear();
        ShowCodes();
        return;
    }
    // The null value is an entry of its own at the top, so a contact without a result finds its
    // place in the box.
    QList<TContactCode> results{{QVariant(), TranslateText(QStringLiteral("Keine Antwort")), 0}};
    results += ContactResults(MainConnector.Transaction, CurrentMANDAT, reftyp,
                              FieldValue(QStringLiteral("REFNUM")).toInt(), topic);
    // Example: result 5 was chosen under one campaign topic and the user picks another that lacks
    // it. The step below sets ERGEBN to null, and ShowCodes then selects "Keine Antwort".
    FillCodeBox(EditERGEBN, results, AssessmentPictures());
    // A result the box does not offer any more is gone (opening the dialog
    // changes nothing in the row).
    if (!m_loading && IndexOfCode(EditERGEBN, FieldValue(QStringLiteral("ERGEBN"))) < 0)
        SetFieldValue(QStringLiteral("ERGEBN"), {});
    ShowCodes();
}

void TKT_ContactEdit_Form::ShowCodes()
{
    for (const auto& [box, column] : {std::pair<QComboBox*, const char*>{EditERGTHE, "ERGTHE"}, {EditERGEBN, "ERGEBN"}}) {
        const QSignalBlocker block(box);
        // A value the box does not offer gives -1 and an empty display; the row keeps its value.
        box->setCurrentIndex(HasRow() ? IndexOfCode(box, FieldValue(QLatin1String(column))) : -1);
    }
}

void TKT_ContactEdit_Form::SetButtonCaptions()
{
    ButtonTERNUM->setText(ContactButtonCaption(QStringLiteral("Termine"), FieldValue(QStringLiteral("ANZTER")).toInt()));
    ButtonAUFNUM->setText(ContactButtonCaption(QStringLiteral("Aufgaben"), FieldValue(QStringLiteral("ANZAUF")).toInt()));
}

void TKT_ContactEdit_Form::LoadAttributes()
{
    // Without a row the number -1 is passed, which stands for no contact.
    ShowAttributeOverview(dxMemAttribute, true, HasRow() ? FieldValue(QStringLiteral("KONNUM")).toInt() : -1);
}

void TKT_ContactEdit_Form::SetReadOnlyMode()
{
    // The Extras button and OK are not in this list, so printing and closing stay possible.
    for (QWidget* w : std::initializer_list<QWidget*>{EditREFNUM, EditKONDAT, EditERGTHE, EditERGEBN, EditERGWEG,
                                                      EditERGDAT, ButtonERGDATClear, ButtonERGDATToday, EditERGINF,
                                                      ButtonTERNUM, ButtonAUFNUM})
        w->setEnabled(false);
}

void TKT_ContactEdit_Form::EditRow()
{
    // Edit is called only from the browsing state, so the method can be used before each change
    // without disturbing an edit under way.
    if (HasRow() && !T_KT00001->Editing())
        T_KT00001->Edit();
}

void TKT_ContactEdit_Form::HandOverEditor()
{
    // A text editor hands its text to the row when it loses the focus.
    if (QWidget* focused = focusWidget(); focused && TDBBinding::Of(focused))
        focused->clearFocus();
}

QVariant TKT_ContactEdit_Form::FieldValue(const QString& iColumn) const
{
    // Without a row this gives a null value, which toInt turns into 0 and toString into an empty
    // text.
    return HasRow() ? T_KT00001->FieldByName(iColumn)->Value() : QVariant();
}

void TKT_ContactEdit_Form::SetFieldValue(const QString& iColumn, const QVariant& iValue)
{
    // Without a row or the right to change it the value is dropped silently, so callers need not
    // check first.
    if (!HasRow() || !T_KT00001->CanModify())
        return;
    EditRow();
    T_KT00001->FieldByName(iColumn)->SetValue(iValue);
}

bool TKT_ContactEdit_Form::SaveContact()
{
    // Has to come first: text still in the focused editor is not yet in the row, and the checks
    // below would miss it.
    HandOverEditor();
    // Nothing to save counts as success, so sub-dialogs can also be opened from a read-only
    // contact.
    if (!HasRow() || T_KT00001->ReadOnly || !T_KT00001->Editing())
        return true;
    if (!Global_DBFunctions_Form->DBCheckTableState(T_KT00001))
        return false;
    // Saving can end the edit state; the row is put back into it so that the user can go on
    // typing.
    EditRow();
    return true;
}

void TKT_ContactEdit_Form::ReopenContact()
{
    if (!HasRow())
        return;
    // Read before the table is closed, because FieldValue gives null without an open row.
    const int konnum = FieldValue(QStringLiteral("KONNUM")).toInt();
    if (T_KT00001->Editing())
        T_KT00001->Cancel();
    OpenContact(konnum);
    if (!T_KT00001->ReadOnly)
        EditRow();
    // Topic and result are not bound to the row, so these boxes and the counts on the buttons have
    // to be brought up to date by hand.
    ShowCodes();
    SetButtonCaptions();
}

void TKT_ContactEdit_Form::RunSubDialog(bool iSaveFirst, const std::function<void()>& iDialog)
{
    if (!HasRow() || (iSaveFirst && !SaveContact()))
        return;
    // LastDialogResult is shared by the dialogs. It is reset before the call so no older result is
    // seen, and after it so that an OK given in the sub-dialog is not taken for an OK of this one.
    LastDialogResult = DialogResult::Cancelled;
    iDialog();
    LastDialogResult = DialogResult::Cancelled;
}

void TKT_ContactEdit_Form::PrintClick()
{
    if (!Global_Print_Form || !HasRow())
        return;
    // The page is built from the controls and not from the stored row, so it shows the present
    // input, saved or not.
    HandOverEditor();
    const QList<std::pair<const char*, QString>> lines = {
        {"Bezug", EditREFNUM->currentText()},   {"Thema", EditERGTHE->currentText()},
        {"Ergebnis", EditERGEBN->currentText()}, {"Weg", EditERGWEG->currentText()},
        {"Erstellt am", EditKONDAT->text().trimmed()}, {"Ergebnis Datum", EditERGDAT->text().trimmed()}};
    QStringList header;
    // Each caption is translated on its own and joined with the text shown in its editor, giving
    // one title line per entry.
    for (const auto& [caption, text] : lines)
        header << TranslateText(QLatin1String(caption)) + QStringLiteral(": ") + text;
    TReportLink* link = Global_Print_Form->cpDBRichEdit;
    link->SetComponent(EditERGINF);
    link->PrinterPage.LeftTitle = header;
    Global_Print_Form->ComponentPrinter->Print(true, link);
}

void TKT_ContactEdit_Form::NewMailClick()
{
    if (!HasRow())
        return;
    // PrivateFilterA hides another user's private address. Such an address is not found, and the
    // click ends without a mail.
    const TContactMailAddress mail = ContactMailAddress(MainConnector.Transaction, CurrentMANDAT,
                                                        FieldValue(QStringLiteral("ADRNUM")).toInt(), PrivateFilterA);
    if (mail.Found)
        WriteMailToAddress(mail.EMAADR, mail.VORNAM, mail.NACNAM, false);
}

void TKT_ContactEdit_Form::OKClick() { CloseContact(true); }

void TKT_ContactEdit_Form::CancelClick() { CloseContact(false); }

bool TKT_ContactEdit_Form::CloseContact(bool iConfirmed, TEditorLeaving iHow)
{
    // Once closed, further calls report success and do nothing, so the row cannot be posted or
    // deleted a second time.
    if (m_closed)
        return true;
    if (iHow == TEditorLeaving::StoreNothing) {
        // What was refused goes; the contact stays as it is stored.
        DropFocusQuietly(this);
        if (HasRow() && T_KT00001->Editing())
            T_KT00001->Cancel();
    } else {
        HandOverEditor();
    }
    if (iHow == TEditorLeaving::StoreWhatIsTaken && HasRow() && T_KT00001->Editing()) {
        // Stored when the database takes it now, else given up without a
        // word: the refusal was told.
        try {
            T_KT00001->Post();
            MainConnector.Transaction->CommitRetaining();
        } catch (const std::exception&) {
        }
        if (T_KT00001->Editing())
            T_KT00001->Cancel();
    }
    // keep ends up as the dialog's result. It decides whether a new contact survives, but not
    // whether an existing one is saved; the test for fsEdit below does that.
    bool keep = iConfirmed;
    // Only the ordinary way of leaving comes in here, so the two ways used after a refusal neither
    // delete a contact nor ask a question.
    if (HasRow() && !T_KT00001->ReadOnly && iHow == TEditorLeaving::Store) {
        if (iFormState == fsInsert && !iConfirmed) {
            // A new contact that was not confirmed disappears; not when
            // appointments or to-dos made from it refer to it, and not what
            // the user typed without his word.
            const int konnum = FieldValue(QStringLiteral("KONNUM")).toInt();
            keep = ContactHasDatesOrToDos(MainConnector.Transaction, CurrentMANDAT, konnum);
            // An untouched new contact is deleted without a question. One with appointments or
            // to-dos is kept without asking, since they would otherwise refer to nothing.
            if (!keep && UserValues() != m_loaded) {
                const TSaveAnswer answer = AskSaveRecord(this, TranslateText(QStringLiteral("Kontakt speichern?")));
                // Returns before the mark is removed and m_closed is set, so the dialog goes on as
                // if it had not been closed.
                if (answer == TSaveAnswer::Stay)
                    return false;
                keep = answer == TSaveAnswer::Save;
            }
            if (!keep) {
                // The pending edit is dropped and the table closed before the row is deleted by
                // its own statement. The closed table also makes the saving step below pass over
                // this contact.
                T_KT00001->Cancel();
                T_KT00001->Close();
                DeleteContactRow(MainConnector.Transaction, CurrentMANDAT, konnum);
            }
        }
        // An existing contact is saved however the dialog closes.
        if ((keep || iFormState == fsEdit) && T_KT00001->Active() && T_KT00001->Editing()
            && !Global_DBFunctions_Form->DBCheckTableState(T_KT00001)) {
            // What the database refused stays in the dialog.
            return false;
        }
    }
    // Reached only when nothing was refused. After a refusal the method has already returned, and
    // the contact keeps its mark while the dialog stays open.
    if (m_newKONNUM >= 0)
        ForgetUnconfirmed(MainConnector.Transaction, QStringLiteral("T_KT00001"), CurrentMANDAT, m_newKONNUM);
    m_closed = true;
    LastDialogResult = keep ? DialogResult::OK : DialogResult::Cancelled;
    QDialog::done(keep ? QDialog::Accepted : QDialog::Rejected);
    return true;
}

void TKT_ContactEdit_Form::reject()
{
    // Escape is "Abbrechen" where it is offered (a new contact); otherwise,
    // after a refusal (the contact held at another workplace), it leaves
    // without storing anything more; else it does nothing.
    if (!BitBtnCancel->isHidden())
        BitBtnCancel->click();
    else if (m_refusals->EscapeLeaves() && m_refusals->EscapeConfirmed())
        RunGuarded([this] { CloseContact(false, TEditorLeaving::StoreNothing); });
}

void TKT_ContactEdit_Form::closeEvent(QCloseEvent* event)
{
    // An existing contact: stored as "OK" stores it until a refusal was
    // told, then what the database takes. A new one keeps its question.
    const TEditorLeaving how = iFormState == fsEdit ? m_refusals->CloseBoxLeaving(false) : TEditorLeaving::Store;
    // Becomes true only through CloseContact's own answer. If the call breaks off inside
    // RunGuarded, the event is ignored and the window stays open.
    bool closed = false;
    RunGuarded([&] { closed = CloseContact(false, how); });
    if (closed)
        event->accept();
    else
        event->ignore();
}

int ShowContactEditor(QWidget* iParent, int iKONNUM, int iADRNUM, const QString& iREFTYP, int iREFNUM,
                      bool iNoTERAUF)
{
    {
        // The inner block destroys the form before the result is returned, so the value read is
        // the one left after its clean-up.
        TKT_ContactEdit_Form form(iParent);
        // Nothing is shown when no contact could be opened or created; the caller just gets the
        // cancelled result.
        if (!form.LoadKONNUM(iKONNUM, iADRNUM, iREFTYP, iREFNUM, iNoTERAUF)) {
            LastDialogResult = DialogResult::Cancelled;
            return LastDialogResult;
        }
        form.exec();
    }
    return LastDialogResult;
}

int ShowNewAddressContact(QWidget* iParent, int iADRNUM)
{
    // The right to write is asked before the form is built. Afterwards -1 as number finds no row
    // and so makes the editor create a general contact for the address.
    if (Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_KT00001"), true)) {
        LastDialogResult = DialogResult::Cancelled;
        return LastDialogResult;
    }
    return ShowContactEditor(iParent, -1, iADRNUM, ContactKind::General, 0, false);
}
