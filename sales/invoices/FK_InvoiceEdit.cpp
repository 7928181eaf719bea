/*
 * Edits one offer or invoice in a dialog that works on a single row, RecordTable. LoadFAKNUM opens
 * or creates the row and fills the editors through ShowValues; from then on a changed field goes
 * through PostValue, which writes it, posts, commits and shows the row again. The rating, the note
 * and the number may still stand only in their editors, so HandOverEditors carries them into the
 * row before a post or a save. m_loading keeps the editors' signals from posting what the code
 * itself puts in, and m_inUpdate holds back the type box while the reference window is open.
 */
#include "sales/invoices/FK_InvoiceEdit.h"

#include "addresses/address/AD_AddressSelect.h"
#include "addresses/history/KT_ContactReference.h"
#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/layout/ButtonField.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ArchiveService.h"
#include "toolkit/list/UN_Clipboard.h"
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
#include "sales/invoices/FK_InvoiceData.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/edit/EditorTyping.h"
#include "toolkit/info/Global_Info.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/richtext/Global_RichEdit.h"

#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

QString InvoiceEditCaption(const QString& iCREUSR, const QString& iUser)
{
    QString caption = TranslateText(QString::fromUtf8("Ändern"));
    // The creator is named only when it is someone other than the current user.
    if (iCREUSR != iUser)
        caption += QStringLiteral(" - ") + TranslateFormat(QStringLiteral("Angelegt von %s"), {iCREUSR});
    return caption;
}

TFK_InvoiceEdit_Form::TFK_InvoiceEdit_Form(QWidget* parent)
    : TRecordEdit_Form(QStringLiteral("T_FK00010"), QStringLiteral("FAKNUM"),
                       {QStringLiteral("Neu"), QString::fromUtf8("Ändern"), QString()}, parent)
{
    setObjectName(QStringLiteral("FK_InvoiceEdit_Form"));
    setWindowTitle(QStringLiteral("Angebot/Rechnung"));
    // Fields are posted and committed while the window is still open, so a new record can be in
    // the table before OK is pressed. This flag settles what becomes of it when the window ends in
    // another way.
    DiscardNewUnlessOK = true;
    // The calculated fields are added and given their handler before LoadFAKNUM opens the table;
    // ShowValues reads the address, area and project texts from them. The false means a missing
    // address or area shows as empty.
    Invoices::AddCalcFields(RecordTable);
    RecordTable->OnCalcFields = [](TDataSet* ds) { Invoices::CalcFields(ds, false); };
    BuildWindow();
}

TFK_InvoiceEdit_Form::~TFK_InvoiceEdit_Form() = default;

void TFK_InvoiceEdit_Form::BuildWindow()
{
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    root->addLayout(form);
    const auto line = [this, form] {
        auto* l = new QFrame(this);
        l->setFrameShape(QFrame::HLine);
        l->setFrameShadow(QFrame::Sunken);
        form->addRow(l);
    };
    // Creates an editor with its button, stores both in the members whose addresses are passed in,
    // and returns the box around them for the form row.
    const auto picker = [this](const char* name, QLineEdit** edit, QToolButton** button) {
        const TButtonField field = MakeButtonField(this, QLatin1String(name));
        *edit = field.Edit;
        *button = field.Button;
        return field.Box;
    };
    const auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };

    EditFAKNUM = new QLineEdit(this);
    EditFAKNUM->setObjectName(QStringLiteral("EditFAKNUM"));
    // The running number comes from the database, so it is only shown: read-only, and left out of
    // the tab order.
    EditFAKNUM->setReadOnly(true);
    EditFAKNUM->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("Lfd. Nummer"), EditFAKNUM);
    EditZUONUM = new QLineEdit(this);
    EditZUONUM->setObjectName(QStringLiteral("EditZUONUM"));
    EditZUONUM->setMaxLength(20);
    form->addRow(QStringLiteral("Nummer"), EditZUONUM);
    EditFAKDAT = new QDateEdit(this);
    EditFAKDAT->setObjectName(QStringLiteral("EditFAKDAT"));
    EditFAKDAT->setCalendarPopup(true);
    form->addRow(QStringLiteral("Datum"), EditFAKDAT);
    line();
    EditFAKTYP = combo("EditFAKTYP");
    // The code travels as the item's data and the text is only for display. Posting and selecting
    // both use the data, so translating the texts does no harm.
    EditFAKTYP->addItem(QStringLiteral("Angebot"), QString::fromLatin1(Invoices::Offer));
    EditFAKTYP->addItem(QStringLiteral("Rechnung"), QString::fromLatin1(Invoices::Invoice));
    form->addRow(QStringLiteral("Typ"), EditFAKTYP);
    EditFAKART = combo("EditFAKART");
    EditFAKART->addItem(QStringLiteral("Verkauf"), QString::fromLatin1(Invoices::Sale));
    EditFAKART->addItem(QStringLiteral("Einkauf"), QString::fromLatin1(Invoices::Purchase));
    form->addRow(QStringLiteral("Art"), EditFAKART);
    EditFAKSTA = combo("EditFAKSTA");
    // Left empty here, as the states depend on the record's type; LoadFAKSTAItems fills it once
    // the record is open.
    form->addRow(QStringLiteral("Status"), EditFAKSTA);
    EditBEWERT = combo("EditBEWERT");
    form->addRow(QStringLiteral("Bewertung"), EditBEWERT);
    line();
    EditEINNET = new QLineEdit(this);
    EditEINNET->setObjectName(QStringLiteral("EditEINNET"));
    EditEINNET->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Nettobetrag"), EditEINNET);
    EditEINBRT = new QLineEdit(this);
    EditEINBRT->setObjectName(QStringLiteral("EditEINBRT"));
    EditEINBRT->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Bruttobetrag"), EditEINBRT);
    line();
    form->addRow(QStringLiteral("Kunde/Lieferant"), picker("EditADRNUM", &EditADRNUM, &ButtonADRNUM));
    form->addRow(QString::fromUtf8("Geschäftsbereich"), picker("EditGESBER", &EditGESBER, &ButtonGESBER));
    form->addRow(QStringLiteral("Projekt"), picker("EditPRJNUM", &EditPRJNUM, &ButtonPRJNUM));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto* tabInfo = new QWidget(PageControl);
    tabInfo->setObjectName(QStringLiteral("TabInfo"));
    auto* infoLayout = new QVBoxLayout(tabInfo);
    EditFAKINF = new TDBRichEdit(tabInfo);
    EditFAKINF->setObjectName(QStringLiteral("EditFAKINF"));
    QToolBar* noteBar = CreateRichEditToolBar(EditFAKINF, tabInfo);
    noteBar->setWindowTitle(QStringLiteral("Notizen"));
    infoLayout->addWidget(noteBar);
    infoLayout->addWidget(EditFAKINF);
    PageControl->addTab(tabInfo, QStringLiteral("Notiz"));
    root->addWidget(PageControl, 1);

    auto* buttons = new QHBoxLayout();
    ButtonTERNUM = new QPushButton(QStringLiteral("Termine"), this);
    ButtonTERNUM->setObjectName(QStringLiteral("ButtonTERNUM"));
    ButtonAUFNUM = new QPushButton(QStringLiteral("Aufgaben"), this);
    ButtonAUFNUM->setObjectName(QStringLiteral("ButtonAUFNUM"));
    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    // Push buttons in a dialog are auto-default in Qt: with the focus on one of these, Enter would
    // press it instead of OK.
    for (QPushButton* b : {ButtonTERNUM, ButtonAUFNUM, BitBtnExtras})
        b->setAutoDefault(false);
    buttons->addWidget(ButtonTERNUM);
    buttons->addWidget(ButtonAUFNUM);
    buttons->addStretch();
    buttons->addWidget(BitBtnExtras);
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    root->addLayout(buttons);

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    const auto item = [this](const char* name, const char* text) {
        QAction* a = PopupExtras->addAction(QString::fromUtf8(text));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    PopupPrint = item("PopupPrint", "Drucken");
    PopupExtras->addSeparator();
    PopupInfo = item("PopupInfo", "Notizen/Bilder");
    PopupHistory = item("PopupHistory", "Historie");
    PopupExtras->addSeparator();
    PopupNewDocument = item("PopupNewDocument", "Neues Dokument");
    PopupExtras->addSeparator();
    PopupAddToFolder = item("PopupAddToFolder", "In Sammelmappe einfügen");
    PopupCreateInvoice = item("PopupCreateInvoice", "Rechnung aus Angebot erstellen");
    // These three entries work with the archive and are open only to users who have that module
    // right.
    PopupHistory->setEnabled(UserMODARC);
    PopupNewDocument->setEnabled(UserMODARC);
    PopupAddToFolder->setEnabled(UserMODARC);

    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    connect(ButtonTERNUM, &QPushButton::clicked, this, Guarded([this] { OpenReference(QStringLiteral("TERNUM")); }));
    connect(ButtonAUFNUM, &QPushButton::clicked, this, Guarded([this] { OpenReference(QStringLiteral("AUFNUM")); }));
    connect(ButtonADRNUM, &QToolButton::clicked, this, Guarded([this] { ChooseAddress(); }));
    connect(ButtonGESBER, &QToolButton::clicked, this, Guarded([this] { ChooseBusinessArea(); }));
    connect(ButtonPRJNUM, &QToolButton::clicked, this, Guarded([this] { ChooseProject(); }));
    connect(PopupPrint, &QAction::triggered, this, Guarded([this] { PrintNote(); }));
    connect(PopupCreateInvoice, &QAction::triggered, this, Guarded([this] { CreateInvoice(); }));
    connect(PopupInfo, &QAction::triggered, this, Guarded([this] {
        // The note window is opened for the record's number, so the record is saved first; if that
        // fails, nothing opens.
        if (!SaveRecord())
            return;
        ShowInfoWindow(this, QStringLiteral("T_FK00021"), QStringLiteral("T_FK00020"), QStringLiteral("FAKNUM"),
                       ActiveNumber());
        // The result is global and the inner window may have set it; it is put back so that it is
        // not taken for an answer to this window.
        LastDialogResult = DialogResult::Cancelled;
    }));
    connect(PopupHistory, &QAction::triggered, this, Guarded([this] {
        if (!SaveRecord())
            return;
        Services::Archive().ShowHistory(this, EditZUONUM->text(), QStringLiteral("FAK"), ActiveNumber(), -1);
        LastDialogResult = DialogResult::Cancelled;
    }));
    connect(PopupNewDocument, &QAction::triggered, this, Guarded([this] {
        if (Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_DK00001"), true))
            return;
        Services::Archive().NewDocument(this, QStringLiteral("FAK"), ActiveNumber(), QString(), -1);
        LastDialogResult = DialogResult::Cancelled;
    }));
    connect(PopupAddToFolder, &QAction::triggered, this, Guarded([this] {
        if (SaveRecord())
            AddRecordToFolder(this, QStringLiteral("FAK"), ActiveNumber());
    }));

    // What the user changes is stored at once.
    connect(EditZUONUM, &QLineEdit::editingFinished, this, Guarded([this] {
        // editingFinished comes on Enter and again when the field loses the focus, also without a
        // change. isModified is true only after typing, so an untouched number is not posted.
        if (!m_loading && EditZUONUM->isModified())
            PostValue("ZUONUM", EditZUONUM->text());
        EditZUONUM->setModified(false);
    }));
    connect(EditFAKDAT, &QDateEdit::dateChanged, this, Guarded([this](QDate d) {
        // dateChanged also fires when the code calls setDate. ShowValues does that after each
        // post, so without the m_loading check a post could set off another one.
        if (m_loading || !isVisible())
            return;
        PostValue("FAKDAT", d.isValid() ? d : QDate::currentDate());
    }));
    // activated comes only from a choice by the user, not from setCurrentIndex, so filling the
    // boxes does not get here. The type is posted first, because LoadFAKSTAItems reads it back
    // from the record to pick the new states.
    connect(EditFAKTYP, qOverload<int>(&QComboBox::activated), this, Guarded([this](int index) {
        if (m_loading || m_inUpdate)
            return;
        PostValue("FAKTYP", EditFAKTYP->itemData(index));
        LoadFAKSTAItems(true);
    }));
    connect(EditFAKART, qOverload<int>(&QComboBox::activated), this, Guarded([this](int index) {
        if (!m_loading)
            PostValue("FAKART", EditFAKART->itemData(index));
    }));
    connect(EditFAKSTA, qOverload<int>(&QComboBox::activated), this, Guarded([this](int index) {
        if (!m_loading)
            PostValue("FAKSTA", EditFAKSTA->itemData(index));
    }));
    // Both amounts share one handler; the flag tells it which column to write.
    connect(EditEINNET, &QLineEdit::editingFinished, this, Guarded([this] { PostAmount(EditEINNET, true); }));
    connect(EditEINBRT, &QLineEdit::editingFinished, this, Guarded([this] { PostAmount(EditEINBRT, false); }));

    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
    // The menu's entries are translated here one by one, after they were created with their German
    // texts.
    for (QAction* a : PopupExtras->actions())
        a->setText(TranslateText(a->text()));
    if (Global_Layout_Form) {
        // The pictures follow the order of the items, the first for "Verkauf" and the second for
        // "Einkauf". The loop ends at the shorter of the two lists, so a missing picture leaves an
        // item without an icon.
        for (int i = 0; i < EditFAKART->count() && i < Global_Layout_Form->ImageListInvoice1.size(); ++i)
            EditFAKART->setItemIcon(i, Global_Layout_Form->ImageListInvoice1.at(i));
        if (!Global_Layout_Form->ImageListStars.isEmpty())
            TGlobal_Layout_Form::LoadGridImageComboBox(EditBEWERT, Global_Layout_Form->ImageListStars, QString());
    }
    // When no star pictures filled the box, the ratings are made of star characters: 3 gives three
    // stars, 0 an empty text. The number is kept as the item's data.
    if (EditBEWERT->count() == 0)
        for (int i = 0; i <= 5; ++i)
            EditBEWERT->addItem(QString(i, QChar(0x2605)), i);
    resize(488, 600);
}

// For opening a record by its number, or a blank new one with iFAKNUM -1: a sale without address,
// project, number or amounts.
bool TFK_InvoiceEdit_Form::LoadFAKNUM(int iFAKNUM, const QString& iFAKTYP, bool iNoTERAUF)
{
    return LoadFAKNUM(-1, -1, iFAKNUM, iFAKTYP, QString::fromLatin1(Invoices::Sale), QString(), Money(), Money(),
                      iNoTERAUF);
}

bool TFK_InvoiceEdit_Form::LoadFAKNUM(int iADRNUM, int iPRJNUM, int iFAKNUM, const QString& iFAKTYP,
                                      const QString& iFAKART, const QString& iZUONUM, Money iEINNET, Money iEINBRT,
                                      bool iNoTERAUF)
{
    // Position 0, 0 means that the window is not moved.
    return LoadFAKNUM(iADRNUM, iPRJNUM, iFAKNUM, iFAKTYP, iFAKART, iZUONUM, iEINNET, iEINBRT, iNoTERAUF, 0, 0);
}

// Opens record iFAKNUM, or creates one when it is -1; the address, project, kind, number and
// amounts passed in are used only for a new record. Returns false, with the window not ready to be
// shown, when the record no longer exists or could not be opened, so callers must check the result
// before exec.
bool TFK_InvoiceEdit_Form::LoadFAKNUM(int iADRNUM, int iPRJNUM, int iFAKNUM, const QString& iFAKTYP,
                                      const QString& iFAKART, const QString& iZUONUM, Money iEINNET, Money iEINBRT,
                                      bool iNoTERAUF, int iTop, int iLeft)
{
    m_loading = true;
    // Clears m_loading however the method is left, including the early returns. The flag has to
    // stay set until the editors are filled, or their signals would post the values being loaded.
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    ButtonTERNUM->setEnabled(!iNoTERAUF);
    ButtonAUFNUM->setEnabled(!iNoTERAUF);
    IBTransaction* tr = MainConnector.Transaction;
    // A record opened from elsewhere may have been deleted meanwhile: it is
    // not made anew under another number.
    if (iFAKNUM != -1
        && IBSQL::SelectValue(tr, QStringLiteral("select count(*) from T_FK00010 where MANDAT = :M and FAKNUM = :F"),
                              {{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("F"), iFAKNUM}})
                   .toInt()
               == 0) {
        ShowMessage(TranslateText(QStringLiteral("Der Datensatz existiert nicht mehr.")));
        return false;
    }
    // Reduced to "ANG" or "REC" once, so that the type and the opening status below match: an
    // empty type gives "REC" and "REC_OFF".
    const QString type = Invoices::TypeOf(iFAKTYP);
    // The first function supplies the number of a new record, the second its starting values.
    const bool opened = OpenRecord(
        iFAKNUM, [tr] { return Invoices::NextNumber(tr, CurrentMANDAT); },
        [&](IBTable* table) {
            const auto set = [table](const char* column, const QVariant& value) {
                table->FieldByName(QLatin1String(column))->SetValue(value);
            };
            set("FAKART", iFAKART.isEmpty() ? QString::fromLatin1(Invoices::Sale) : iFAKART);
            set("FAKDAT", QDate::currentDate());
            set("BEWERT", 0);
            set("FAKTYP", type);
            set("FAKSTA", Invoices::OpenStatus(type));
            set("ADRNUM", iADRNUM);
            set("PRJNUM", iPRJNUM);
            set("ZUONUM", iZUONUM);
            set("ANZTER", 0);
            set("ANZAUF", 0);
            set("GESBER", -1);
            // Replaces the -1 set just above by the area of the address. If the address is not
            // found, -1 stays.
            if (iADRNUM != -1)
                if (const std::optional<int> area = Invoices::AddressBusinessArea(tr, CurrentMANDAT, iADRNUM))
                    set("GESBER", *area);
            // The amounts go in as they are, to the last decimal.
            set("EINNET", iEINNET.ToDb());
            set("EINBRT", iEINBRT.ToDb());
        });
    if (!opened)
        return false;
    // The captions the questions of the record name its fields by.
    Invoices::SetFieldLabels(RecordTable);
    // Type and kind can be chosen only while the record is new. Later the boxes are disabled, so
    // an existing offer does not become an invoice here; CreateInvoice makes a second record
    // instead.
    if (IsNewRecord()) {
        setWindowIcon(QIcon());
    } else {
        setWindowTitle(InvoiceEditCaption(Field("CREUSR").toString(), MainConnector.User));
        EditFAKTYP->setEnabled(false);
        EditFAKART->setEnabled(false);
    }
    // Read-only: every field of the window and of the note tab, and the
    // note's tool bar.
    if (RecordTable->ReadOnly) {
        // The listed buttons stay usable, so that a read-only record can still be closed, printed
        // and followed to its appointments and tasks.
        TGlobal_Layout_Form::DisableAllFields(this, {BitBtnOK, BitBtnCancel, BitBtnExtras, ButtonTERNUM, ButtonAUFNUM});
        TGlobal_Layout_Form::DisableBarManager(this);
    } else {
        EditRecord();
    }
    // Both have to be above 0 for the window to be moved; move takes the left position first.
    if (iTop > 0 && iLeft > 0)
        move(iLeft, iTop);
    // The states have to be in the box before ShowValues looks for the record's status among them.
    // False keeps the stored status.
    LoadFAKSTAItems(false);
    ShowValues();
    return true;
}

// Gives an invalid value when the table is closed or has no row. Converted, that is an empty text
// or 0, so a missing ADRNUM then reads as 0 and not as the -1 used for none.
QVariant TFK_InvoiceEdit_Form::Field(const char* iColumn) const
{
    if (!RecordTable->Active() || RecordTable->IsEmpty())
        return QVariant();
    return RecordTable->FieldByName(QLatin1String(iColumn))->Value();
}

void TFK_InvoiceEdit_Form::ShowValues()
{
    // The earlier state is put back at the end instead of false, because LoadFAKNUM calls this
    // while it is still loading and needs the flag to stay set.
    const bool loading = m_loading;
    m_loading = true;
    EditFAKNUM->setText(Field("FAKNUM").toString());
    EditZUONUM->setText(Field("ZUONUM").toString());
    EditZUONUM->setModified(false);
    EditFAKDAT->setDate(Field("FAKDAT").toDate());
    // findData gives -1 for a code not in the box; type, kind and rating then show the first item.
    // The status has no such fallback and shows nothing.
    EditFAKTYP->setCurrentIndex(std::max(0, EditFAKTYP->findData(Field("FAKTYP").toString())));
    EditFAKART->setCurrentIndex(std::max(0, EditFAKART->findData(Field("FAKART").toString())));
    EditFAKSTA->setCurrentIndex(EditFAKSTA->findData(Field("FAKSTA").toString()));
    EditBEWERT->setCurrentIndex(std::max(0, EditBEWERT->findData(Field("BEWERT").toInt())));
    const QLocale locale;
    // Shown with two decimals in the user's number format, though the record may hold more.
    // Reading the text back could therefore lose decimals, which is why PostAmount acts only on a
    // field the user has changed.
    EditEINNET->setText(Money::FromValue(Field("EINNET")).Text(2, locale));
    EditEINBRT->setText(Money::FromValue(Field("EINBRT")).Text(2, locale));
    EditEINNET->setModified(false);
    EditEINBRT->setModified(false);
    // These texts are calculated from the row's codes and the names read with it, so they are
    // right only after the row has been read again.
    EditADRNUM->setText(Field("CALC_Name").toString());
    EditGESBER->setText(Field("CALC_GESBER").toString());
    EditPRJNUM->setText(Field("CALC_Project").toString());
    if (!EditFAKINF->document()->isModified())
        EditFAKINF->SetRtf(Field("FAKINF").toString());
    EditFAKINF->document()->setModified(false);
    EditFAKINF->setReadOnly(RecordTable->ReadOnly);
    UpdateReferenceButtons();
    m_loading = loading;
}

// Rebuilds the status box for the record's type. With iReset the status also goes back to the
// type's opening one, needed after a change of type: "REC_OFF" does not exist among the offer
// states. The record is posted before the box is rebuilt, so the selection at the end finds the
// new code.
void TFK_InvoiceEdit_Form::LoadFAKSTAItems(bool iReset)
{
    const QString type = Invoices::TypeOf(Field("FAKTYP").toString());
    if (iReset && !RecordTable->ReadOnly)
        PostValue("FAKSTA", Invoices::OpenStatus(type));
    // Clearing and filling the box are the code's own doing and must not count as a choice; the
    // previous state is put back afterwards, as in ShowValues.
    const bool loading = m_loading;
    m_loading = true;
    EditFAKSTA->clear();
    const QList<QPixmap>* pictures = Global_Layout_Form ? &Global_Layout_Form->ImageListInvoice2 : nullptr;
    for (const Invoices::TStatus& s : Invoices::StatesOf(type)) {
        EditFAKSTA->addItem(TranslateText(QString::fromUtf8(s.EditText)), QString::fromLatin1(s.Code));
        // A state whose picture number lies beyond the list is shown without an icon.
        if (pictures && s.Picture < pictures->size())
            EditFAKSTA->setItemIcon(EditFAKSTA->count() - 1, pictures->at(s.Picture));
    }
    EditFAKSTA->setCurrentIndex(EditFAKSTA->findData(Field("FAKSTA").toString()));
    m_loading = loading;
}

// The counts come from the row as last read; new appointments or tasks show only after
// ReopenRecord.
void TFK_InvoiceEdit_Form::UpdateReferenceButtons()
{
    ButtonTERNUM->setText(Invoices::ReferenceButtonCaption("Termine", Field("ANZTER").toInt()));
    ButtonAUFNUM->setText(Invoices::ReferenceButtonCaption("Aufgaben", Field("ANZAUF").toInt()));
}

// Moves what stands only in the editors into the row's fields. It posts nothing itself: PostValue
// or SaveRecord does that afterwards. A read-only or missing row is left alone.
void TFK_InvoiceEdit_Form::HandOverEditors()
{
    if (!RecordTable->Active() || RecordTable->IsEmpty() || RecordTable->ReadOnly)
        return;
    // The rating and the note have no message of their own: they go with
    // the next post.
    const QList<std::pair<const char*, QVariant>> values = {
        {"BEWERT", EditBEWERT->currentData().isValid() ? EditBEWERT->currentData() : QVariant(EditBEWERT->currentIndex())},
        {"ZUONUM", EditZUONUM->text()}};
    // The number is here as well because its own handler runs only when the editor is left; a save
    // may come while the user is still in it.
    for (const auto& [column, value] : values) {
        TField* field = RecordTable->FieldByName(QLatin1String(column));
        // Compared as text, so that an unchanged value neither puts the row into edit state nor
        // marks a field as changed.
        if (field->AsString() != value.toString()) {
            EditRecord();
            field->SetValue(value);
        }
    }
    // The note is converted and written only if it was edited. Clearing the mark keeps the same
    // text from being written again at the next post.
    if (EditFAKINF->document()->isModified()) {
        EditRecord();
        RecordTable->FieldByName(QStringLiteral("FAKINF"))->SetValue(EditFAKINF->Rtf());
        EditFAKINF->document()->setModified(false);
    }
}

// The common way of a changed field into the database. The order matters: editors first, then the
// field, post, commit, and only then the display. It needs an open row and does nothing on a
// read-only one.
void TFK_InvoiceEdit_Form::PostValue(const char* iColumn, const QVariant& iValue)
{
    if (RecordTable->ReadOnly)
        return;
    // Has to come before ShowValues below, which refills the editors: a rating just chosen but not
    // yet in the row would jump back to the stored one.
    HandOverEditors();
    EditRecord();
    RecordTable->FieldByName(QLatin1String(iColumn))->SetValue(iValue);
    RecordTable->Post();
    // Makes the change visible to other workplaces at once, while the transaction goes on and the
    // open table stays usable.
    MainConnector.Transaction->CommitRetaining();
    // The texts beside the codes come back with the row.
    ShowValues();
    // The post ended the edit state; the row is put back into it for the next change.
    EditRecord();
}

// Stores a typed amount when its editor is left. The changed mark is cleared before the post,
// because a question asked during the post takes the focus away, which can end the editing a
// second time and post the amount twice.
void TFK_InvoiceEdit_Form::PostAmount(QLineEdit* iEdit, bool iNet)
{
    if (m_loading || !iEdit->isModified() || RecordTable->ReadOnly)
        return;
    const std::optional<Money> amount = Invoices::ParseAmount(iEdit->text());
    if (!amount) {
        // What was typed stays for the user to correct.
        TellRefusedText(iEdit, TranslateText(QStringLiteral("Bitte geben Sie einen gültigen Betrag ein.")));
        // The editor keeps its changed mark, so leaving it again checks the text again and the
        // amount is not lost unnoticed.
        return;
    }
    // Through the record, as the field shows it (to the cent): a value
    // another workplace stored meanwhile is asked about, as for every other
    // field.
    iEdit->setModified(false);
    // The typed amount is cut to cents by rounding, so "12,346" is stored as 12.35. Amounts taken
    // over from an offer do not pass here and keep their decimals.
    PostValue(iNet ? "EINNET" : "EINBRT", amount->Rounded(2).ToDb());
}

// Stores what is pending and returns false when the check of the record stops it; callers then
// give up their action. A read-only record is not in edit state and gives true, so its history or
// note window can still be opened.
bool TFK_InvoiceEdit_Form::SaveRecord()
{
    HandOverEditors();
    if (RecordTable->Editing() && !Global_DBFunctions_Form->DBCheckTableState(RecordTable))
        return false;
    return true;
}

// Reads the row afresh from the database. Closing the table drops what is not yet posted, so
// SaveRecord has to have run before, as it does in OpenReference.
void TFK_InvoiceEdit_Form::ReopenRecord()
{
    RecordTable->Close();
    Global_DBFunctions_Form->IBOpenTable(RecordTable);
    ShowValues();
    EditRecord();
}

void TFK_InvoiceEdit_Form::OpenReference(const QString& iACTTAB)
{
    // While this is set, the handler of the type box does nothing; the guard below clears it
    // however the method ends.
    m_inUpdate = true;
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_inUpdate};
    // The references hang on the record's number, so the record must be stored before any can be
    // added.
    if (!SaveRecord())
        return;
    ShowContactReferences(this, QStringLiteral("FAK"), ActiveNumber(), Field("ADRNUM").toInt(), iACTTAB);
    // The counts are the database's.
    ReopenRecord();
}

void TFK_InvoiceEdit_Form::ChooseAddress()
{
    if (RecordTable->ReadOnly)
        return;
    TAD_AddressSelect_Form select(this);
    select.LoadADRNUM(Field("ADRNUM").toInt(), true, false, -1, QString());
    select.exec();
    if (LastDialogResult == DialogResult::OK) {
        HandOverEditors();
        EditRecord();
        // Address and area belong together: the address is only set in the row here, and PostValue
        // then posts both in one go. Posting them singly would leave the new address with the old
        // area for a moment.
        RecordTable->FieldByName(QStringLiteral("ADRNUM"))->SetValue(select.SelectedADRNUM);
        // An address without an area, reported as 0 or below, is stored as -1.
        PostValue("GESBER", select.SelectedGESBER > 0 ? select.SelectedGESBER : -1);
    } else if (LastDialogResult == DialogResult::NoSelection) {
        // Without an address the record has no business area of it either.
        HandOverEditors();
        EditRecord();
        RecordTable->FieldByName(QStringLiteral("ADRNUM"))->SetValue(-1);
        PostValue("GESBER", -1);
    }
    LastDialogResult = DialogResult::Cancelled;
}

// Lets the user pick an area from the code table. A cancelled window matches neither case below
// and leaves the record as it is.
void TFK_InvoiceEdit_Form::ChooseBusinessArea()
{
    if (RecordTable->ReadOnly)
        return;
    QString chosen;
    const int result = SelectCodeTableValue(this, QStringLiteral("T_ST00011"), QStringLiteral("GESBER"),
                                            QStringLiteral("GESTXT"), Field("GESBER").toString(), false, chosen);
    if (result == DialogResult::OK)
        PostValue("GESBER", chosen.isEmpty() ? -1 : chosen.toInt());
    else if (result == DialogResult::NoSelection)
        PostValue("GESBER", -1);
    LastDialogResult = DialogResult::Cancelled;
}

void TFK_InvoiceEdit_Form::ChooseProject()
{
    if (RecordTable->ReadOnly)
        return;
    auto* projects = new IBQuery(this);
    projects->Database = MainConnector.Database;
    projects->Transaction = MainConnector.Transaction;
    // Only active projects of the current tenant are offered. A project that has become inactive
    // can stay in the record but cannot be chosen again.
    projects->SetSQL(QStringLiteral("select PRJNUM, PRJTXT, GSJAHR, GESTXT, ADRNUM from T_PJ00001 "
                                    "where MANDAT = :M and ISACTI = 'T' order by PRJTXT"));
    projects->ParamByName(QStringLiteral("M"))->SetAsInteger(CurrentMANDAT);
    projects->Open();
    for (const auto& [column, label] : {std::pair<const char*, const char*>{"PRJNUM", "Nummer"},
                                        {"PRJTXT", "Projekt"},
                                        {"GSJAHR", "Geschäftsjahr"},
                                        {"GESTXT", "Geschäftsbereich"}})
        projects->FieldByName(QLatin1String(column))->DisplayLabel = TranslateText(QString::fromUtf8(label));
    auto* source = new TDataSource(projects, projects);
    RunDialog(Global_Select_Form, this, [&](TGlobal_Select_Form& select) {
        select.LoadGrid(nullptr, nullptr, source, QStringLiteral("PRJNUM"), Field("PRJNUM").toString(),
                        QStringLiteral("PRJTXT"), QString(), QStringLiteral("GSJAHR"),
                        QStringLiteral("GESTXT"), false, true, false);
    });
    // Both results are global, so they are copied before the question and the posts below, which
    // could change them.
    const int result = LastDialogResult;
    const QStringList chosen = SelectedValues;
    // Locate moves the query to the chosen row, from which the project's address is read next; if
    // the row is not found, nothing is changed.
    if (result == DialogResult::OK && !chosen.isEmpty()
        && projects->Locate(QStringLiteral("PRJNUM"), chosen.first().toInt())) {
        const int address = projects->FieldByName(QStringLiteral("ADRNUM"))->IsNull()
                                ? -1
                                : projects->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
        HandOverEditors();
        EditRecord();
        // Set in the row first and posted at the end together with the address and area, if the
        // user takes those over. Answering no changes the project alone.
        RecordTable->FieldByName(QStringLiteral("PRJNUM"))->SetValue(chosen.first().toInt());
        if (address != -1
            && AskYesNo(TranslateText(QStringLiteral("Soll die Adresse aus dem Projekt übernommen werden?")),
                        TranslateText(QString::fromUtf8("Bestätigung")))) {
            RecordTable->FieldByName(QStringLiteral("ADRNUM"))->SetValue(address);
            // If the project's address no longer exists, the area stays as it was.
            if (const std::optional<int> area =
                    Invoices::AddressBusinessArea(MainConnector.Transaction, CurrentMANDAT, address))
                RecordTable->FieldByName(QStringLiteral("GESBER"))->SetValue(*area);
        }
        PostValue("PRJNUM", chosen.first().toInt());
    } else if (result == DialogResult::NoSelection) {
        PostValue("PRJNUM", -1);
    }
    // The query was made for this one choice and is deleted after the last read from it, on each
    // of the branches above.
    delete projects;
    LastDialogResult = DialogResult::Cancelled;
}

// Makes an invoice from a stored offer and opens it in a second window of this class. Address,
// project, kind, number and amounts are taken over; the date is today's and the status "REC_OFF".
// The offer itself keeps its type and status.
void TFK_InvoiceEdit_Form::CreateInvoice()
{
    if (Field("FAKTYP").toString() != QLatin1String(Invoices::Offer)) {
        ShowMessage(TranslateText(QStringLiteral("Kein Angebot ausgewählt.")));
        return;
    }
    if (IsNewRecord()) {
        ShowMessage(TranslateText(QStringLiteral("Angebot noch nicht gespeichert.")));
        return;
    }
    // Saved first, so that the amounts read next include the latest changes.
    if (!SaveRecord())
        return;
    // Read from the table and not from the editors, which show two decimals only: a net amount of
    // 10.125 goes into the invoice as 10.125.
    const Invoices::TAmounts amounts = Invoices::ReadAmounts(MainConnector.Transaction, CurrentMANDAT, ActiveNumber());
    TFK_InvoiceEdit_Form invoice(this);
    // -1 asks for a new record. The window is placed 20 pixels down and to the right, so an offer
    // at left 100, top 50 puts the invoice at left 120, top 70 and stays visible behind it.
    if (!invoice.LoadFAKNUM(Field("ADRNUM").toInt(), Field("PRJNUM").toInt(), -1, QString::fromLatin1(Invoices::Invoice),
                            Field("FAKART").toString(), Field("ZUONUM").toString(), amounts.Net, amounts.Gross, false,
                            y() + 20, x() + 20))
        return;
    invoice.exec();
    // The offer's row is put back into edit state for further changes.
    EditRecord();
}

// Takes the texts from the editors, so the print shows what the user sees, in the same language
// and number format. The third line reads, untranslated, "Typ und Status: Angebot/Verkauf/Angebot
// offen".
QStringList TFK_InvoiceEdit_Form::PrintHeaderLines() const
{
    const auto label = [](const char* text) { return TranslateText(QString::fromUtf8(text)) + QStringLiteral(": "); };
    return {label("Nummer") + EditZUONUM->text(),
            label("Datum") + EditFAKDAT->text(),
            label("Typ und Status") + EditFAKTYP->currentText() + QLatin1Char('/') + EditFAKART->currentText()
                + QLatin1Char('/') + EditFAKSTA->currentText(),
            label("Nettobetrag") + EditEINNET->text(),
            label("Bruttobetrag") + EditEINBRT->text()};
}

void TFK_InvoiceEdit_Form::PrintNote()
{
    // Without the print window there is nothing to print with, and the command does nothing.
    if (!Global_Print_Form)
        return;
    // The link belongs to the shared print window, so the note and the heading are both set before
    // each print; what an earlier print left in them would otherwise come out.
    TReportLink* link = Global_Print_Form->cpDBRichEdit;
    link->SetComponent(EditFAKINF);
    link->PrinterPage.LeftTitle = PrintHeaderLines();
    Global_Print_Form->ComponentPrinter->CurrentLink = link;
    Global_Print_Form->ComponentPrinter->Print(true, link);
}
