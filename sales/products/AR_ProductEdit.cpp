/*
 * Edits one product record on three pages: data, note and picture. LoadARTNUM opens the record,
 * fills the code choices and lets ShowValues put everything into the widgets. After that, changes
 * to texts, flag and choices are posted as soon as they are made, while prices go through
 * PostPrice, which writes them by SQL and reloads the record so that the values derived by the
 * database appear. The flag m_loading keeps the handlers from posting while the program itself
 * fills the widgets. Windows opened from the Extras menu run through RunSubWindow, which posts
 * pending changes first.
 */
#include "sales/products/AR_ProductEdit.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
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
#include "sales/products/AR_Product.h"
#include "toolkit/edit/EditorTyping.h"
#include "toolkit/edit/Global_Picture.h"
#include "toolkit/info/Global_Info.h"
#include "toolkit/list/ListWindowTools.h"
#include "toolkit/richtext/Global_RichEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The database keeps flags as the letters T and F; ShowValues compares with the same "T" when it
// sets the check box.
QString ProductFlag(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }

// Fields that only show what the database keeps: they give up the focus.
QLineEdit* ProductShownEdit(QWidget* iParent, const char* iName)
{
    auto* e = new QLineEdit(iParent);
    e->setObjectName(QLatin1String(iName));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

TAR_ProductEdit_Form::TAR_ProductEdit_Form(QWidget* parent)
    : TRecordEdit_Form(QStringLiteral("T_AR00001"), QStringLiteral("ARTNUM"),
                       {QStringLiteral("Neuer Artikel"), QString::fromUtf8("Artikel ändern"),
                        QStringLiteral("Artikel speichern?")},
                       parent)
{
    setObjectName(QStringLiteral("AR_ProductEdit_Form"));
    setWindowTitle(QStringLiteral("Artikel"));
    // The picture page calls this member when a file is to be chosen, so another function can be
    // put in its place after construction.
    ChoosePictureFile = ChoosePictureFileDialog;
    BuildWindow();
}

TAR_ProductEdit_Form::~TAR_ProductEdit_Form() = default;

void TAR_ProductEdit_Form::BuildWindow()
{
    auto* root = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    root->addWidget(PageControl);

    // "Artikel".
    auto* tabProduct = new QWidget(PageControl);
    tabProduct->setObjectName(QStringLiteral("TabProduct"));
    auto* productLayout = new QVBoxLayout(tabProduct);
    auto* formProduct = new QFormLayout();
    EditARTNUM = ProductShownEdit(tabProduct, "EditARTNUM");
    EditARTNUM->setAlignment(Qt::AlignLeft);
    formProduct->addRow(QStringLiteral("Lfd. Artikel Nummer"), EditARTNUM);
    EditARTTXT = new QLineEdit(tabProduct);
    EditARTTXT->setObjectName(QStringLiteral("EditARTTXT"));
    EditARTTXT->setMaxLength(50);
    formProduct->addRow(QStringLiteral("Text"), EditARTTXT);
    EditZUONUM = new QLineEdit(tabProduct);
    EditZUONUM->setObjectName(QStringLiteral("EditZUONUM"));
    EditZUONUM->setMaxLength(20);
    formProduct->addRow(QStringLiteral("Nummer"), EditZUONUM);
    CheckISACTI = new QCheckBox(tabProduct);
    CheckISACTI->setObjectName(QStringLiteral("CheckISACTI"));
    formProduct->addRow(QStringLiteral("Aktiv"), CheckISACTI);
    EditBEWERT = new QComboBox(tabProduct);
    EditBEWERT->setObjectName(QStringLiteral("EditBEWERT"));
    formProduct->addRow(QStringLiteral("Bewertung"), EditBEWERT);
    productLayout->addLayout(formProduct);

    auto* groupGroups = new QGroupBox(QStringLiteral("Produktgruppen"), tabProduct);
    auto* formGroups = new QFormLayout(groupGroups);
    const auto codeChoice = [](QWidget* parent, const char* name) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QLatin1String(name));
        // The width follows the minimum of 20 characters instead of the longest entry, so a long
        // group text does not widen the window.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(20);
        return c;
    };
    EditPRGR_A = codeChoice(groupGroups, "EditPRGR_A");
    EditPRGR_B = codeChoice(groupGroups, "EditPRGR_B");
    EditPRGR_C = codeChoice(groupGroups, "EditPRGR_C");
    formGroups->addRow(QStringLiteral("Produktgruppe A"), EditPRGR_A);
    formGroups->addRow(QStringLiteral("Produktgruppe B"), EditPRGR_B);
    formGroups->addRow(QStringLiteral("Produktgruppe C"), EditPRGR_C);
    productLayout->addWidget(groupGroups);

    auto* groupPrice = new QGroupBox(QStringLiteral("Preis"), tabProduct);
    auto* formPrice = new QFormLayout(groupPrice);
    const auto priceEdit = [](QWidget* parent, const char* name) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    EditEINNET = priceEdit(groupPrice, "EditEINNET");
    formPrice->addRow(QStringLiteral("Einkaufspreis Netto"), EditEINNET);
    EditVERNET = priceEdit(groupPrice, "EditVERNET");
    formPrice->addRow(QStringLiteral("Verkaufspreispreis Netto"), EditVERNET);
    EditDECKBE = ProductShownEdit(groupPrice, "EditDECKBE");
    formPrice->addRow(QStringLiteral("Deckungsbeitrag"), EditDECKBE);
    EditMWSTEU = codeChoice(groupPrice, "EditMWSTEU");
    formPrice->addRow(QStringLiteral("Mehrwertsteuer Satz"), EditMWSTEU);
    EditMWSBET = ProductShownEdit(groupPrice, "EditMWSBET");
    formPrice->addRow(QStringLiteral("Mehrwertsteuer"), EditMWSBET);
    EditVERBRT = ProductShownEdit(groupPrice, "EditVERBRT");
    formPrice->addRow(QStringLiteral("Verkaufspreispreis Brutto"), EditVERBRT);
    productLayout->addWidget(groupPrice);
    productLayout->addStretch();
    PageControl->addTab(tabProduct, QStringLiteral("Artikel"));

    // "Notiz".
    auto* tabNotice = new QWidget(PageControl);
    tabNotice->setObjectName(QStringLiteral("TabNotice"));
    auto* noticeLayout = new QVBoxLayout(tabNotice);
    EditNOTICE = new TDBRichEdit(tabNotice);
    EditNOTICE->setObjectName(QStringLiteral("EditNOTICE"));
    BarNotice = CreateRichEditToolBar(EditNOTICE, tabNotice);
    BarNotice->setObjectName(QStringLiteral("BarNotice"));
    BarNotice->setWindowTitle(QStringLiteral("Notizen"));
    noticeLayout->addWidget(BarNotice);
    noticeLayout->addWidget(EditNOTICE);
    PageControl->addTab(tabNotice, QStringLiteral("Notiz"));

    // "Bild".
    auto* tabPicture = new QWidget(PageControl);
    tabPicture->setObjectName(QStringLiteral("TabPicture"));
    auto* pictureLayout = new QVBoxLayout(tabPicture);
    // The tool bar knows nothing of the record and works only through these hooks. They look at
    // the record when called, so the bar can be built before a record is open.
    TPictureHooks hooks;
    hooks.CanChange = [this] { return RecordTable->Active() && !RecordTable->IsEmpty() && !RecordTable->ReadOnly; };
    hooks.Picture = [this] { return RecordValue("PICTUR").toByteArray(); };
    hooks.Store = [this](const QByteArray& iPicture) { StorePicture(iPicture); };
    // If no chooser is set, the empty name stands for no file chosen.
    hooks.ChooseFile = [this](QWidget* iParent) { return ChoosePictureFile ? ChoosePictureFile(iParent) : QString(); };
    BarPicture = CreatePictureToolBar(tabPicture, hooks);
    pictureLayout->addWidget(BarPicture);
    auto* scroll = new QScrollArea(tabPicture);
    // The label grows with the scroll area, which keeps a small picture centred, while a picture
    // larger than the area can be scrolled.
    scroll->setWidgetResizable(true);
    EditPICTUR = new QLabel(scroll);
    EditPICTUR->setObjectName(QStringLiteral("EditPICTUR"));
    EditPICTUR->setAlignment(Qt::AlignCenter);
    scroll->setWidget(EditPICTUR);
    pictureLayout->addWidget(scroll);
    PageControl->addTab(tabPicture, QStringLiteral("Bild"));

    // The buttons.
    auto* buttons = new QHBoxLayout();
    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    // Buttons in a dialog are auto-default in Qt, so without this the Enter key could open the
    // Extras menu when this button has the focus.
    BitBtnExtras->setAutoDefault(false);
    buttons->addWidget(BitBtnExtras);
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
    // History, new document and folder depend on the archive module; the notes and pictures entry
    // stays available without it.
    PopupHistory->setEnabled(UserMODARC);
    PopupNewDocument->setEnabled(UserMODARC);
    PopupAddToFolder->setEnabled(UserMODARC);

    // ActiveNumber is read inside the inner function, after RunSubWindow has posted the pending
    // changes, so the window opens for the record as stored.
    connect(PopupInfo, &QAction::triggered, this, Guarded([this] {
        RunSubWindow([this] {
            ShowInfoWindow(this, QStringLiteral("T_AR00003"), QStringLiteral("T_AR00002"), QStringLiteral("ARTNUM"),
                           ActiveNumber());
        });
    }));
    connect(PopupHistory, &QAction::triggered, this, Guarded([this] {
        RunSubWindow([this] {
            Services::Archive().ShowHistory(this, EditARTTXT->text(), QStringLiteral("ART"), ActiveNumber(), -1);
        });
    }));
    connect(PopupAddToFolder, &QAction::triggered, this, Guarded([this] {
        RunSubWindow([this] { AddRecordToFolder(this, QStringLiteral("ART"), ActiveNumber()); });
    }));
    connect(PopupNewDocument, &QAction::triggered, this, Guarded([this] {
        RunSubWindow([this] {
            // The document is created only if the check on T_DK00001 does not report the table as
            // read-only.
            if (!Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_DK00001"), true))
                Services::Archive().NewDocument(this, QStringLiteral("ART"), ActiveNumber(), QString(), -1);
        });
    }));
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });

    // What the user changes is stored at once.
    for (const auto& [edit, column] : {std::pair{EditARTTXT, "ARTTXT"}, std::pair{EditZUONUM, "ZUONUM"}})
        connect(edit, &QLineEdit::editingFinished, this, Guarded([this, edit = edit, column = column] {
            if (!m_loading && edit->isModified())
                PostRecordValue(column, edit->text());
            edit->setModified(false);
        }));
    // The modified flag is not cleared here. A refused price keeps it, so CanCloseRecord tries
    // that field again; after a successful write ShowValues clears it.
    for (const auto& [edit, column] : {std::pair{EditEINNET, "EINNET"}, std::pair{EditVERNET, "VERNET"}})
        connect(edit, &QLineEdit::editingFinished, this, Guarded([this, edit = edit, column = column] {
            if (!m_loading && edit->isModified())
                PostPrice(edit, column);
        }));
    // clicked is sent for a user's click but not for setChecked, so filling the form does not set
    // it off.
    connect(CheckISACTI, &QCheckBox::clicked, this, Guarded([this](bool on) {
        if (!m_loading)
            PostRecordValue("ISACTI", ProductFlag(on));
    }));
    const std::pair<QComboBox*, const char*> choices[] = {
        {EditBEWERT, "BEWERT"}, {EditPRGR_A, "PRGR_A"}, {EditPRGR_B, "PRGR_B"}, {EditPRGR_C, "PRGR_C"}, {EditMWSTEU, "MWSTEU"}};
    for (const auto& [combo, column] : choices)
        connect(combo, qOverload<int>(&QComboBox::activated), this, Guarded([this, combo = combo, column = column](int index) {
            if (!m_loading)
                PostRecordValue(column, combo->itemData(index));
        }));

    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
    if (Global_Layout_Form && !Global_Layout_Form->ImageListStars.isEmpty())
        TGlobal_Layout_Form::LoadGridImageComboBox(EditBEWERT, Global_Layout_Form->ImageListStars, QString());
    // If no star images filled the box, plain text stars take their place. The rating is the item
    // data: i = 3 gives three stars with the value 3, and i = 0 an empty text with the value 0.
    if (EditBEWERT->count() == 0)
        for (int i = 0; i <= 5; ++i)
            EditBEWERT->addItem(QString(i, QChar(0x2605)), i);
    resize(QSize(520, 560).expandedTo(minimumSizeHint()));
}

bool TAR_ProductEdit_Form::LoadARTNUM(int iARTNUM)
{
    m_loading = true;
    // Resets m_loading on each way out, including the early return and an exception; otherwise the
    // handlers would go on ignoring the user's input.
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    // The first function fetches a product number for the tenant from P_AR00001N, the second sets
    // the starting values: active and a rating of 0.
    const bool opened = OpenRecord(
        iARTNUM,
        [] {
            return IBSQL::SelectValue(MainConnector.Transaction, QStringLiteral("select ARTNUM from P_AR00001N(:M)"),
                                      {{QStringLiteral("M"), CurrentMANDAT}})
                .toInt();
        },
        [](IBTable* table) {
            table->FieldByName(QStringLiteral("ISACTI"))->SetValue(ProductFlag(true));
            table->FieldByName(QStringLiteral("BEWERT"))->SetValue(0);
        });
    if (!opened)
        return false;
    // The choices of the codes, as the tenant has them now.
    const std::pair<QComboBox*, const char*> codes[] = {
        {EditPRGR_A, "T_ST00500"}, {EditPRGR_B, "T_ST00501"}, {EditPRGR_C, "T_ST00502"}, {EditMWSTEU, "T_ST00550"}};
    // The boxes must be filled before ShowValues, which looks up the record's codes in them.
    // Clearing them also removes entries that ShowValues added for an earlier record.
    for (const auto& [combo, table] : codes) {
        combo->clear();
        for (const TProductCode& code : ReadProductCodes(MainConnector.Transaction, CurrentMANDAT, QLatin1String(table)))
            combo->addItem(code.Text, code.Code);
    }
    ShowValues();
    // The picture bar and the OK button are switched off separately, after the fields. Only a
    // writable record goes into edit mode.
    if (RecordTable->ReadOnly) {
        TGlobal_Layout_Form::DisableAllFields(this);
        BarPicture->setEnabled(false);
        BitBtnOK->setEnabled(false);
    } else {
        EditRecord();
    }
    return true;
}

void TAR_ProductEdit_Form::ShowValues()
{
    // The earlier state is kept and restored, because this method runs both inside LoadARTNUM,
    // where the flag must stay set, and after a price was written, where it must be clear again.
    const bool loading = m_loading;
    m_loading = true;
    EditARTNUM->setText(RecordValue("ARTNUM").toString());
    EditARTTXT->setText(RecordValue("ARTTXT").toString());
    EditARTTXT->setModified(false);
    EditZUONUM->setText(RecordValue("ZUONUM").toString());
    EditZUONUM->setModified(false);
    CheckISACTI->setChecked(RecordValue("ISACTI").toString() == QLatin1String("T"));
    const auto choose = [this](QComboBox* combo, const char* column) {
        const QVariant value = RecordValue(column);
        // Null selects index 0, the choice of none. If the record has group A code 7 and the table
        // no longer does, findData gives -1 and an entry with the text from PGATXT and the value 7
        // is added, so the record keeps its code and the user still sees its name.
        int index = value.isNull() ? 0 : combo->findData(value.toInt());
        if (index < 0) {
            // A code deleted since: its copy as the database keeps it.
            const char* copy = QLatin1String(column) == QLatin1String("MWSTEU") ? "MWSSAT" : nullptr;
            if (!copy)
                copy = QLatin1String(column) == QLatin1String("PRGR_A")   ? "PGATXT"
                       : QLatin1String(column) == QLatin1String("PRGR_B") ? "PGBTXT"
                                                                          : "PGCTXT";
            combo->addItem(RecordValue(copy).toString(), value.toInt());
            index = combo->count() - 1;
        }
        combo->setCurrentIndex(index);
    };
    const int rating = EditBEWERT->findData(RecordValue("BEWERT").toInt());
    // A rating without an entry in the box is shown as the first one; the record itself is not
    // changed by this.
    EditBEWERT->setCurrentIndex(rating < 0 ? 0 : rating);
    choose(EditPRGR_A, "PRGR_A");
    choose(EditPRGR_B, "PRGR_B");
    choose(EditPRGR_C, "PRGR_C");
    choose(EditMWSTEU, "MWSTEU");
    // The prices are read by their own query, as exact Money values, and not from the record
    // table. It runs on the same transaction, so it sees a price just written there.
    const TProductPrices prices = ReadProductPrices(MainConnector.Transaction, CurrentMANDAT, ActiveNumber());
    const QLocale locale;
    // setText already clears the modified flag; the explicit call states the rule that a freshly
    // shown price counts as untouched.
    EditEINNET->setText(prices.EINNET.Text(2, locale));
    EditEINNET->setModified(false);
    EditVERNET->setText(prices.VERNET.Text(2, locale));
    EditVERNET->setModified(false);
    EditDECKBE->setText(prices.DECKBE.Text(2, locale));
    EditMWSBET->setText(prices.MWSBET.Text(2, locale));
    EditVERBRT->setText(prices.VERBRT.Text(2, locale));
    EditNOTICE->SetRtf(RecordValue("NOTICE").toString());
    ShowPicture();
    m_loading = loading;
}

void TAR_ProductEdit_Form::ShowPicture()
{
    QPixmap picture;
    const QByteArray bytes = RecordValue("PICTUR").toByteArray();
    // Missing bytes and bytes that Qt cannot read as an image both leave the label empty, so no
    // earlier picture remains.
    if (bytes.isEmpty() || !picture.loadFromData(bytes))
        EditPICTUR->clear();
    else
        EditPICTUR->setPixmap(picture);
}

void TAR_ProductEdit_Form::HandOverEditors()
{
    if (!RecordTable->Active() || RecordTable->IsEmpty() || RecordTable->ReadOnly)
        return;
    // The values without a message of their own go with the next post.
    const QList<std::pair<const char*, QVariant>> values = {
        {"ARTTXT", EditARTTXT->text()}, {"ZUONUM", EditZUONUM->text()}, {"NOTICE", EditNOTICE->Rtf()}};
    for (const auto& [column, value] : values) {
        TField* field = RecordTable->FieldByName(QLatin1String(column));
        // Only a value that differs puts the record into edit mode, so an untouched form causes no
        // change. This also covers a text whose field has not been left yet, and the note, which
        // has no handler here that posts it.
        if (field->AsString() != value.toString()) {
            EditRecord();
            field->SetValue(value);
        }
    }
}

bool TAR_ProductEdit_Form::CanCloseRecord()
{
    // A price still being typed is stored, or the editor stays with it.
    for (const auto& [edit, column] : {std::pair{EditEINNET, "EINNET"}, std::pair{EditVERNET, "VERNET"}})
        if (edit->isModified() && !RecordTable->ReadOnly && !PostPrice(edit, column))
            return false;
    return true;
}

// Returns false if the text is no valid amount or pending changes could not be posted, and nothing
// is written then. A read-only record returns true without writing.
bool TAR_ProductEdit_Form::PostPrice(QLineEdit* iEdit, const char* iColumn)
{
    const std::optional<Money> price = ParseProductPrice(iEdit->text());
    if (!price) {
        TellRefusedText(iEdit, TranslateFormatValue(QString::fromUtf8("\"%s\" ist kein gültiger Betrag."), iEdit->text()));
        return false;
    }
    if (RecordTable->ReadOnly)
        return true;
    // The update below goes past RecordTable, and the record is read again afterwards, so changes
    // still waiting in the table must be posted before it.
    if (!PostPendingChange())
        return false;
    // As the field shows it: to the cent.
    WriteProductPrice(MainConnector.Transaction, CurrentMANDAT, ActiveNumber(), QLatin1String(iColumn),
                      price->Rounded(2));
    // The price is committed at once, so cancelling the dialog later does not take it back.
    // Retaining keeps the transaction's context open for the record table.
    MainConnector.Transaction->CommitRetaining();
    // The order matters: Refresh fetches what the database has recalculated, ShowValues displays
    // it and clears the modified flags, and EditRecord makes the record editable again.
    RecordTable->Refresh();
    ShowValues();
    EditRecord();
    return true;
}

void TAR_ProductEdit_Form::StorePicture(const QByteArray& iPicture)
{
    // An empty picture is stored as Null, not as an empty value, so removing a picture leaves the
    // column without content.
    PostRecordValue("PICTUR", iPicture.isEmpty() ? QVariant() : QVariant(iPicture));
}

// The leading :: is needed because this method hides the global function of the same name, which
// takes the bytes.
void TAR_ProductEdit_Form::CheckPictureSize() { ::CheckPictureSize(RecordValue("PICTUR").toByteArray()); }

void TAR_ProductEdit_Form::RunSubWindow(const std::function<void()>& iOpen)
{
    // A sub-window works with the stored record and its number, so it is not opened if posting
    // fails. Once it has closed, the record returns to edit mode.
    if (!PostPendingChange())
        return;
    iOpen();
    EditRecord();
}

int EditProductRecord(QWidget* iParent, int iARTNUM)
{
    TAR_ProductEdit_Form editor(iParent);
    const bool opened = editor.LoadARTNUM(iARTNUM);
    if (opened)
        editor.exec();
    // A record that could not be opened counts as cancelled. The result is both returned and left
    // in LastDialogResult, so a value from an earlier dialog does not remain there.
    LastDialogResult = opened ? editor.Result() : DialogResult::Cancelled;
    return LastDialogResult;
}
