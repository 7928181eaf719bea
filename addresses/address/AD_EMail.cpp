/*
 * Turns a list of addresses into the recipients of one e-mail. The rows live in an in-memory
 * table, which the grid edits cell by cell and the menu commands rewrite as a whole through
 * ForEveryRow. Sending settles a pending edit, collects the ticked rows into three lists and hands
 * these to the composer or to a mailto link. Collecting and writing are free functions that need
 * no dialog, only a data set or the lists. The constructor leaves the table open and empty, so the
 * addresses are inserted after it and before the dialog runs.
 */
#include "addresses/address/AD_EMail.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/services/MailService.h"
#include "core/settings/Global_Settings.h"
#include "platform/forms/DialogButtons.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/MemTable.h"
#include "platform/shell/Shell.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/print/GridSystemMenu.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

TAD_EMail_Form* AD_EMail_Form = nullptr;

namespace {

QString Text(const TDataSet* iRow, const char* iField) { return iRow->FieldByName(QLatin1String(iField))->AsString(); }

// Writes to the current record, which must be in edit or insert state (after Edit or Append)
// unless a calculated field is set from OnCalcFields. The value is a QVariant so that the integer
// ADRNUM and a null EMASND go the same way as the texts.
void SetText(TDataSet* iRow, const char* iField, const QVariant& iValue)
{
    iRow->FieldByName(QLatin1String(iField))->SetValue(iValue);
}

// The first of the two addresses that is not empty.
QString FirstAddress(const QString& iFirst, const QString& iSecond) { return iFirst.isEmpty() ? iSecond : iFirst; }

} // namespace

// Finds the column indexes once, then reads by row number, so it needs no current record and works
// on a const data set. Example: the rows (a, MA, T), (b, BC, F) and (c, BC, T) give To = {a}, Cc
// empty and Bcc = {c}.
TMailRecipientLists CollectMailRecipients(const TDataSet* iList)
{
    TMailRecipientLists lists;
    // A null or closed list gives three empty lists, which WriteMailToRecipients answers with its
    // "nothing to send" message.
    if (!iList || !iList->Active())
        return lists;
    const int dosend = iList->FieldByName(QStringLiteral("DOSEND"))->Index();
    const int emasnd = iList->FieldByName(QStringLiteral("EMASND"))->Index();
    const int ematyp = iList->FieldByName(QStringLiteral("EMATYP"))->Index();
    for (int row = 0; row < iList->RecordCount(); ++row) {
        const QString address = iList->RowValue(row, emasnd).toString();
        if (iList->RowValue(row, dosend).toString() != QLatin1String("T") || address.isEmpty())
            continue;
        const QString kind = iList->RowValue(row, ematyp).toString();
        // Two rows with the same mail address add it twice: InsertAddress keeps the address
        // numbers unique, not the mail addresses.
        if (kind == QLatin1String("MA"))
            lists.To << address;
        else if (kind == QLatin1String("CC"))
            lists.Cc << address;
        else if (kind == QLatin1String("BC"))
            lists.Bcc << address;
    }
    return lists;
}

void WriteMailToRecipients(const TMailRecipientLists& iRecipients)
{
    if (iRecipients.Count() == 0) {
        ShowMessage(TranslateText(QStringLiteral("Es gibt nichts zu versenden.")));
        return;
    }
    if (SettingMailUseInternal) {
        const QString separator = QStringLiteral(";");
        Services::Mail().ShowNewMail(iRecipients.To.join(separator), iRecipients.Cc.join(separator),
                                     iRecipients.Bcc.join(separator), QString(), QString(), true);
        return;
    }
    // The link is measured in its encoded form because that is what gets handed over, and encoding
    // makes it longer: one space becomes the three characters %20.
    const QUrl link = MailToUrl(TMailToLink{iRecipients.To, iRecipients.Cc, iRecipients.Bcc, QString(), QString()});
    if (link.toEncoded().size() > MailToUrlMaxLength) {
        ShowMessage(TranslateFormat(
            QStringLiteral("Die E-Mail an %d Empfänger ist zu lang für das E-Mail-Programm des Systems (höchstens %d "
                           "Zeichen). Wählen Sie weniger Empfänger aus oder schreiben Sie die E-Mail im "
                           "E-Mail-Programm dieser Anwendung."),
            {iRecipients.Count(), MailToUrlMaxLength}));
        return;
    }
    if (!ShellOpenUrl(link))
        ShowMessage(TranslateText(QStringLiteral("Das E-Mail-Programm des Systems konnte nicht geöffnet werden.")));
}

// The order matters: the tables and data sources come first because the view is bound to them, the
// columns next because the stored layout is applied to them, and the translation after all menus,
// columns and buttons exist.
TAD_EMail_Form::TAD_EMail_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("AD_EMail_Form"));
    setWindowTitle(QStringLiteral("E-Mail senden"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    setMinimumSize(200, 304);
    resize(560, 420);

    dxMemAddress = new TMemTable(this);
    dxMemAddress->setObjectName(QStringLiteral("dxMemAddress"));
    const struct {
        const char* Name;
        TFieldType Type;
        int Size;
        const char* Label;
    } fields[] = {{"ADRNUM", TFieldType::ftInteger, 0, "Adresse Nr."},
                  {"ANRTXT", TFieldType::ftString, 50, "Anrede"},
                  {"FIRNAM", TFieldType::ftString, 100, "Firma"},
                  {"VORNAM", TFieldType::ftString, 50, "Vorname"},
                  {"NACNAM", TFieldType::ftString, 50, "Nachname"},
                  {"NAMTIT", TFieldType::ftString, 50, "Titel"},
                  {"EMA_01", TFieldType::ftString, 100, "E-Mail geschäftlich"},
                  {"EMA_03", TFieldType::ftString, 100, "E-Mail privat"},
                  // As long as the addresses it takes.
                  {"EMASND", TFieldType::ftString, 100, "Senden an"},
                  {"EMATYP", TFieldType::ftString, 5, "Senden als"},
                  {"DOSEND", TFieldType::ftString, 1, "Senden"}};
    // The labels go through fromUtf8 because some hold umlauts, which take two bytes in UTF-8 and
    // would come out as two wrong characters when read as Latin-1. The field names are plain
    // ASCII.
    for (const auto& field : fields)
        dxMemAddress->AddField(QLatin1String(field.Name), field.Type, field.Size)->DisplayLabel =
            QString::fromUtf8(field.Label);
    dxMemAddress->AddCalculatedField(QStringLiteral("CALC_Name"), TFieldType::ftString, 120)->DisplayLabel =
        QStringLiteral("Name");
    // The name is worked out from five stored fields of the same row, so InsertAddress fills those
    // and leaves CALC_Name alone.
    dxMemAddress->OnCalcFields = [](TDataSet* ds) {
        SetText(ds, "CALC_Name",
                CalcPersonName(Text(ds, "ANRTXT"), Text(ds, "FIRNAM"), Text(ds, "VORNAM"), Text(ds, "NACNAM"),
                               Text(ds, "NAMTIT")));
    };
    DataSourceAddress = new TDataSource(dxMemAddress, this);

    // Holds the choices for one row at a time: ChooseSendAddress reloads it on each click, and the
    // selection dialog shows it through its own data source.
    dxMemEMASND = new TMemTable(this);
    dxMemEMASND->setObjectName(QStringLiteral("dxMemEMASND"));
    dxMemEMASND->AddField(QStringLiteral("EMATXT"), TFieldType::ftString, 50)->DisplayLabel = QStringLiteral("Adresse");
    dxMemEMASND->AddField(QStringLiteral("EMASND"), TFieldType::ftString, 100)->DisplayLabel =
        QStringLiteral("E-Mail");
    DataSourceEMASND = new TDataSource(dxMemEMASND, this);

    auto* main = new QVBoxLayout(this);
    BarManager = new QMenuBar(this);
    BarManager->setObjectName(QStringLiteral("BarManager"));
    BarManager->setWindowTitle(QStringLiteral("Adressen"));
    // Keeps the menu inside the window on platforms that would otherwise move it to a global menu
    // bar, as macOS does.
    BarManager->setNativeMenuBar(false);
    main->setMenuBar(BarManager);
    const auto item = [this](QMenu* iMenu, const char* iName, const char* iCaption, auto iStep) {
        QAction* action = iMenu->addAction(QString::fromUtf8(iCaption));
        action->setObjectName(QLatin1String(iName));
        connect(action, &QAction::triggered, this, Guarded(iStep));
        return action;
    };
    MenuEdit = BarManager->addMenu(QStringLiteral("Bearbeiten"));
    MenuEdit->setObjectName(QStringLiteral("MenuEdit"));
    MenuInvertSend = item(MenuEdit, "MenuInvertSend", "Senden umkehren", [this] { InvertSend(); });
    MenuSendTo = MenuEdit->addMenu(QStringLiteral("E-Mail senden an"));
    MenuSendTo->setObjectName(QStringLiteral("MenuSendTo"));
    // The array is indexed by the enumerators themselves. A further TSendAddress value needs a
    // larger array in the header, an item here and a case in SetSendAddress.
    MenuSendToItems[saBusiness] = item(MenuSendTo, "MenuSendToBusiness", "Geschäftliche Adressen",
                                  [this] { SetSendAddress(saBusiness); });
    MenuSendToItems[saBusinessElsePrivate] =
        item(MenuSendTo, "MenuSendToBusinessElsePrivate", "Geschäftliche Adressen (wenn leer, dann privat)",
             [this] { SetSendAddress(saBusinessElsePrivate); });
    MenuSendToItems[saPrivate] =
        item(MenuSendTo, "MenuSendToPrivate", "Private Adressen", [this] { SetSendAddress(saPrivate); });
    MenuSendToItems[saPrivateElseBusiness] =
        item(MenuSendTo, "MenuSendToPrivateElseBusiness", "Private Adressen (wenn leer, dann geschäftlich)",
             [this] { SetSendAddress(saPrivateElseBusiness); });
    MenuSendAs = MenuEdit->addMenu(QStringLiteral("Senden als"));
    MenuSendAs->setObjectName(QStringLiteral("MenuSendAs"));
    MenuSendAsMA = item(MenuSendAs, "MenuSendAsMA", "E-Mail", [this] { SetSendType(QStringLiteral("MA")); });
    MenuSendAsCC = item(MenuSendAs, "MenuSendAsCC", "CC", [this] { SetSendType(QStringLiteral("CC")); });
    MenuSendAsBC = item(MenuSendAs, "MenuSendAsBC", "BCC", [this] { SetSendType(QStringLiteral("BC")); });

    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("ADRNUM");
    Grid1View->SetDataSource(DataSourceAddress);
    Grid1View->BeginUpdate();
    // Each column starts locked; the three that the user may change are unlocked below. qstrcmp
    // returns 0 for equal texts, so "EMA_01" gives Visible = false and Width = 180, while "EMATYP"
    // gives Visible = true and Width = 90.
    for (const char* field : {"CALC_Name", "EMASND", "EMATYP", "DOSEND", "EMA_01", "EMA_03"}) {
        TGridColumn* c =
            Grid1View->CreateColumn(QStringLiteral("Grid1View") + QLatin1String(field), QLatin1String(field));
        c->Editing = false;
        c->Visible = qstrcmp(field, "EMA_01") != 0 && qstrcmp(field, "EMA_03") != 0;
        c->Width = qstrcmp(field, "EMATYP") == 0 || qstrcmp(field, "DOSEND") == 0 ? 90 : 180;
    }
    TGridColumn* address = Grid1View->ColumnByFieldName(QStringLiteral("EMASND"));
    address->Kind = TGridColumnKind::ButtonEdit;
    address->Editing = true;
    address->ButtonTextReadOnly = true;
    address->Buttons = {TGridEditButton{QStringLiteral("Adresse wählen"), QStyle::SP_FileDialogContentsView}};
    // The button's index is ignored because the cell has just one button. ChooseSendAddress works
    // on the table's current row.
    address->OnButtonClick = [this](int) { RunGuarded([this] { ChooseSendAddress(); }); };
    TGridColumn* kind = Grid1View->ColumnByFieldName(QStringLiteral("EMATYP"));
    kind->Kind = TGridColumnKind::ImageComboBox;
    kind->Editing = true;
    // The first text of each item is the code stored in EMATYP, the second what the user sees. The
    // codes must match those compared in CollectMailRecipients, so blind copy is stored as "BC"
    // although it reads "BCC".
    kind->Items = {{QStringLiteral("MA"), QStringLiteral("E-Mail"), -1},
                   {QStringLiteral("CC"), QStringLiteral("CC"), -1},
                   {QStringLiteral("BC"), QStringLiteral("BCC"), -1}};
    TGridColumn* send = Grid1View->ColumnByFieldName(QStringLiteral("DOSEND"));
    send->Kind = TGridColumnKind::CheckBox;
    send->Editing = true;
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    // The title is passed as a function, so it is translated when it is asked for and not while
    // the form is being built.
    const TGridSystemMenu system = AddGridSystemMenu(BarManager, this, Grid1, Grid1View,
                                                     [] { return TranslateText(QStringLiteral("E-Mail")); });
    MenuSystem = system.Menu;
    MenuPrint = system.Print;
    MenuExport = system.Export;
    MenuEditFields = system.EditFields;
    MenuShowRecord = system.ShowRecord;
    main->addWidget(Grid1, 1);

    ButtonSend = MakeDialogButton(this, "ButtonSend", QStringLiteral("E-Mail"));
    BitBtnCancel = MakeDialogButton(this, "BitBtnCancel", QStringLiteral("Abbrechen"));
    AddButtonRow(main, {ButtonSend, BitBtnCancel});
    connect(ButtonSend, &QPushButton::clicked, this, Guarded([this] { ButtonSendClick(); }));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Style, size, grid layout, an empty list, translation; the page of a
    // print: the caption as header, portrait.
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    // Needs the finished columns. The layout is found under objectName(), the same key under which
    // done() stores it, so another object name would no longer find the layouts users have saved.
    RestoreGridViewLayout(Grid1View, objectName());
    dxMemAddress->Close();
    // InsertAddress appends without opening the table itself, so the table has to be open from
    // here on.
    dxMemAddress->Open();
    TranslateForm(this);
    // Comes after TranslateForm so that the page header gets the translated caption.
    SetStandardPrintLayout(windowTitle());
    CurrentPrintLayout.Orientation = 0;
}

TAD_EMail_Form::~TAD_EMail_Form()
{
    // Clears the global pointer only when it refers to this window, so that destroying another
    // instance leaves it alone.
    if (AD_EMail_Form == this)
        AD_EMail_Form = nullptr;
}

// Calls may be nested; each one needs its own EndUpdate, because the counter and DisableControls
// go up together.
void TAD_EMail_Form::BeginUpdate()
{
    ++m_updating;
    dxMemAddress->DisableControls();
}

void TAD_EMail_Form::InsertAddress(int iADRNUM, const QString& iANRTXT, const QString& iFIRNAM,
                                   const QString& iVORNAM, const QString& iNACNAM, const QString& iNAMTIT,
                                   const QString& iEMA_01, const QString& iEMA_03)
{
    // The first call for a number wins: names and mail addresses passed later for the same number
    // are dropped, not merged.
    if (m_numbers.contains(iADRNUM))
        return;
    dxMemAddress->Append();
    SetText(dxMemAddress, "ADRNUM", iADRNUM);
    SetText(dxMemAddress, "ANRTXT", iANRTXT);
    SetText(dxMemAddress, "FIRNAM", iFIRNAM);
    SetText(dxMemAddress, "VORNAM", iVORNAM);
    SetText(dxMemAddress, "NACNAM", iNACNAM);
    SetText(dxMemAddress, "NAMTIT", iNAMTIT);
    SetText(dxMemAddress, "EMA_01", iEMA_01);
    SetText(dxMemAddress, "EMA_03", iEMA_03);
    // With both addresses empty the row still appears, ticked, but CollectMailRecipients passes
    // over it as long as EMASND stays empty.
    SetText(dxMemAddress, "EMASND", FirstAddress(iEMA_01, iEMA_03));
    SetText(dxMemAddress, "EMATYP", QStringLiteral("BC"));
    SetText(dxMemAddress, "DOSEND", QStringLiteral("T"));
    dxMemAddress->Post();
    // Noted only after Post, so a row that could not be posted does not block a second attempt
    // with the same number.
    m_numbers.insert(iADRNUM);
}

void TAD_EMail_Form::EndUpdate()
{
    dxMemAddress->First();
    // A surplus call only moves to the first row; without the test the counter would go negative
    // and controls would be enabled that nobody here had disabled.
    if (m_updating > 0) {
        --m_updating;
        dxMemAddress->EnableControls();
    }
}

// The step changes fields of the current record only. It must not move the cursor, post, add or
// delete rows, because the loop goes on from the current row and the old position is restored by
// row number.
void TAD_EMail_Form::ForEveryRow(const std::function<void()>& iStep)
{
    // An edit left open in the grid is settled before the position is noted and the loop moves the
    // cursor.
    dxMemAddress->CheckBrowseMode();
    const int current = dxMemAddress->CurrentRow();
    // Bound to the scope, so the controls come back even when a step or Post throws.
    const TControlsOff off(dxMemAddress);
    for (dxMemAddress->First(); !dxMemAddress->Eof(); dxMemAddress->Next()) {
        dxMemAddress->Edit();
        iStep();
        dxMemAddress->Post();
    }
    // A negative number means there was no current row to return to.
    if (current >= 0)
        dxMemAddress->SetCurrentRow(current);
}

void TAD_EMail_Form::InvertSend()
{
    ForEveryRow([this] {
        const bool send = Text(dxMemAddress, "DOSEND") == QLatin1String("T");
        SetText(dxMemAddress, "DOSEND", send ? QStringLiteral("F") : QStringLiteral("T"));
    });
}

// Works from the row's two stored addresses and not from the old EMASND, so the choices can be
// switched back and forth, but an address picked for a single row is overwritten. Example: with
// EMA_01 empty and EMA_03 filled, saBusiness empties EMASND and the row gets no mail, while
// saBusinessElsePrivate takes EMA_03.
void TAD_EMail_Form::SetSendAddress(TSendAddress iAddress)
{
    ForEveryRow([this, iAddress] {
        const QString business = Text(dxMemAddress, "EMA_01");
        const QString personal = Text(dxMemAddress, "EMA_03");
        QString address;
        switch (iAddress) {
        case saBusiness:
            address = business;
            break;
        case saBusinessElsePrivate:
            address = FirstAddress(business, personal);
            break;
        case saPrivate:
            address = personal;
            break;
        case saPrivateElseBusiness:
            address = FirstAddress(personal, business);
            break;
        }
        SetText(dxMemAddress, "EMASND", address);
    });
}

void TAD_EMail_Form::SetSendType(const QString& iEMATYP)
{
    // The code is stored unchecked; one other than "MA", "CC" or "BC" would put the rows in none
    // of the recipient lists. Capturing by reference is enough because ForEveryRow has run every
    // step before it returns.
    ForEveryRow([this, &iEMATYP] { SetText(dxMemAddress, "EMATYP", iEMATYP); });
}

void TAD_EMail_Form::ChooseSendAddress()
{
    if (dxMemAddress->IsEmpty())
        return;
    dxMemAddress->CheckBrowseMode();
    // The translated words serve as both the text shown and the key: the rows, the preset and the
    // Lookup below must use the same strings.
    const QString business = TranslateText(QStringLiteral("Geschäftlich"));
    const QString personal = TranslateText(QStringLiteral("Privat"));
    const QString current = Text(dxMemAddress, "EMASND");
    if (!dxMemEMASND->Active())
        dxMemEMASND->Open();
    dxMemEMASND->LoadRows({{business, Text(dxMemAddress, "EMA_01")}, {personal, Text(dxMemAddress, "EMA_03")}});
    QString preset;
    // Business is tested first, so it is preset when both addresses are equal. An EMASND that
    // matches neither leaves the preset empty.
    if (current == Text(dxMemAddress, "EMA_01"))
        preset = business;
    else if (current == Text(dxMemAddress, "EMA_03"))
        preset = personal;

    RunDialog(Global_Select_Form, this, [&](TGlobal_Select_Form& select) {
        select.LoadGrid(nullptr, nullptr, DataSourceEMASND, QString(), QString(), QStringLiteral("EMATXT"),
                        preset, QStringLiteral("EMASND"), QString(), false, true, false);
    });
    // The dialog's answer comes back through the globals LastDialogResult and SelectedValues. The
    // list is tested because first() needs at least one entry; any other result leaves the row
    // untouched.
    if (LastDialogResult == DialogResult::OK && !SelectedValues.isEmpty()) {
        dxMemAddress->Edit();
        // The dialog returns the chosen word, not the address, so the address is looked up in the
        // row carrying that word.
        SetText(dxMemAddress, "EMASND",
                dxMemEMASND->Lookup(QStringLiteral("EMATXT"), SelectedValues.first(), QStringLiteral("EMASND")));
        dxMemAddress->Post();
    } else if (LastDialogResult == DialogResult::NoSelection) {
        dxMemAddress->Edit();
        SetText(dxMemAddress, "EMASND", QVariant());
        dxMemAddress->Post();
    }
}

void TAD_EMail_Form::ButtonSendClick()
{
    // Settles a cell still being edited before the rows are read, so that the user's last change
    // counts for the mail.
    dxMemAddress->CheckBrowseMode();
    WriteMailToRecipients(CollectMailRecipients(dxMemAddress));
}

// Escape goes through the button, so key and click take the same path. F9 needs RunGuarded here
// because it does not come through a connection wrapped in Guarded. Other keys go to the base
// class, which would otherwise never see them.
void TAD_EMail_Form::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        BitBtnCancel->click();
        return;
    case Qt::Key_F8:
        close();
        return;
    case Qt::Key_F9:
        RunGuarded([this] { ShowGridRecord(this, Grid1View); });
        return;
    default:
        TDialogForm::keyPressEvent(event);
    }
}

// Size and grid layout are stored on the first call only. The flag is set before hide(), so a
// nested or repeated call goes straight to the base class; as it is never reset, an instance
// stores its layout once in its life.
void TAD_EMail_Form::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        hide();
        TGlobal_Layout_Form::WriteFormSize(this, false);
        StoreGridViewLayout(Grid1View, objectName());
    }
    TDialogForm::done(result);
}
