/*
 * Stores a mail as a document and lets the user complete it. LoadMail reads the message, opens a
 * new row with the facts taken from it, imports the message file and looks for a matching address;
 * the dialog then edits that row. Most boxes are bound to their columns, but the reference is
 * handled by hand: SetReference writes and commits it, ShowReference also updates the boxes.
 * iADRNUM, iPRJNUM and iKAMNUM remember the last record per kind, and CanCloseRecord writes the
 * final reference from them.
 */
#include "archive/documents/DK_DocumentMail.h"

#include "archive/documents/DK_DocumentFields.h"
#include "archive/documents/DK_DocumentMailData.h"
#include "archive/documents/DK_DocumentRecord.h"
#include "archive/documents/DK_DocumentStore.h"
#include "archive/documents/DK_SelectAddress.h"
#include "core/app/TempFolder.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Global_Functions.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "mail/run/UN_MailIMAP.h"
#include "mail/store/MailMessage.h"
#include "platform/forms/Guard.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/binding/DBBinding.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString MailFormSection = QStringLiteral("Forms\\DK_DocumentMail_Form");
const QString MailSizeFormat = QStringLiteral("#,###,##0 KB");

// The selection dialog over the active projects or campaigns; the chosen
// number, -1 when none.
int SelectReferenceRecord(QWidget* iParent, const QString& iKind, int iPreset)
{
    // Any kind other than "PRJ" is treated as a campaign, so callers must pass one of the two.
    const bool project = iKind == QLatin1String("PRJ");
    IBTable table;
    table.Database = MainConnector.Database;
    table.Transaction = MainConnector.Transaction;
    table.TableName = project ? QStringLiteral("T_PJ00001") : QStringLiteral("T_MA00001");
    // Offers the open tenant's active records and no others.
    table.Filter = MANDATFilter + QStringLiteral(" and ISACTI = 'T'");
    table.Filtered = true;
    table.ReadOnly = true;
    table.Open();
    // Declared after the table it points to, so it is destroyed before it.
    TDataSource source(&table);
    const QString number = project ? QStringLiteral("PRJNUM") : QStringLiteral("KAMNUM");
    const QString text = project ? QStringLiteral("PRJTXT") : QStringLiteral("KAMTXT");
    // Passes a column name on if the opened table has that column, else an empty name, since one
    // call serves two different tables.
    const auto extra = [&table](const char* name) {
        return table.FindField(QString::fromLatin1(name)) ? QString::fromLatin1(name) : QString();
    };
    RunDialog(Global_Select_Form, iParent, [&](TGlobal_Select_Form& select) {
        // A negative preset means nothing was chosen before and becomes an empty text, so that -1
        // is not handed on as a record number.
        select.LoadGrid({}, nullptr, &source, number, iPreset < 0 ? QString() : QString::number(iPreset),
                        text, QString(), extra("GSJAHR"), extra("GESTXT"), false, false, false);
    });
    // The dialog leaves its outcome in globals, which are read right after it, before another
    // dialog can overwrite them. OK without a selection counts as no choice.
    const int chosen = LastDialogResult == DialogResult::OK && !SelectedValues.isEmpty() ? SelectedValues.first().toInt()
                                                                                        : -1;
    table.Close();
    return chosen;
}

} // namespace

TDK_DocumentMail_Form::TDK_DocumentMail_Form(QWidget* parent)
    : TRecordEdit_Form(QStringLiteral("T_DK00001"), QStringLiteral("DOKNUM"),
                       {QStringLiteral("Neues E-Mail Dokument"), QStringLiteral("Dokument ändern"),
                        QStringLiteral("E-Mail Dokument speichern?")},
                       parent)
{
    setObjectName(QStringLiteral("DK_DocumentMail_Form"));
    setWindowTitle(QStringLiteral("Neues E-Mail Dokument"));
    // Works on the same table as the editor, so the file import concerns the row that LoadMail
    // opened.
    m_record = std::make_unique<TDocumentRecord>(RecordTable);

    auto* outer = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    outer->addLayout(fields);
    const auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    EditDOKTXT = NewDocumentLineEdit(this, "EditDOKTXT");
    fields->addWidget(label("Text"), 0, 0);
    fields->addWidget(EditDOKTXT, 0, 1, 1, 3);
    EditDOKDAT = new QDateEdit(this);
    EditDOKDAT->setObjectName(QStringLiteral("EditDOKDAT"));
    EditDOKDAT->setCalendarPopup(true);
    fields->addWidget(label("Datum"), 1, 0);
    fields->addWidget(EditDOKDAT, 1, 1);
    EditPRIORI = new QComboBox(this);
    EditPRIORI->setObjectName(QStringLiteral("EditPRIORI"));
    FillDocumentPriorityBox(EditPRIORI);
    fields->addWidget(label("Priorität"), 2, 0);
    fields->addWidget(EditPRIORI, 2, 1);
    EditBEWERT = new QComboBox(this);
    EditBEWERT->setObjectName(QStringLiteral("EditBEWERT"));
    FillDocumentRatingBox(EditBEWERT);
    fields->addWidget(label("Bewertung"), 3, 0);
    fields->addWidget(EditBEWERT, 3, 1);
    EditVERTRA = new QCheckBox(QStringLiteral("Vertraulich"), this);
    EditVERTRA->setObjectName(QStringLiteral("EditVERTRA"));
    fields->addWidget(EditVERTRA, 3, 2);
    fields->setColumnStretch(3, 1);

    auto* keywords = new QGroupBox(QStringLiteral("Stichworte"), this);
    auto* keyGrid = new QGridLayout(keywords);
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "EditKEY_0" + QByteArray::number(i + 1);
        EditKEY[i] = NewDocumentLineEdit(keywords, name.constData());
        keyGrid->addWidget(new QLabel(QStringLiteral("Stichwort %1").arg(i + 1), keywords), i, 0);
        keyGrid->addWidget(EditKEY[i], i, 1);
    }
    outer->addWidget(keywords);

    auto* reference = new QGroupBox(QStringLiteral("Bezug"), this);
    auto* refGrid = new QGridLayout(reference);
    EditREFTYP = new QComboBox(reference);
    EditREFTYP->setObjectName(QStringLiteral("EditREFTYP"));
    // The item data is the code stored in REFTYP; ShowReference finds the item by it, so the
    // captions can be translated freely.
    for (const auto& [text, value] : {std::pair<const char*, const char*>{"Allgemein", "ALL"},
                                      {"Adresse", "ADR"}, {"Projekt", "PRJ"}, {"Kampagne", "KAM"}})
        EditREFTYP->addItem(QString::fromUtf8(text), QString::fromLatin1(value));
    EditREFNUM = NewDocumentLineEdit(reference, "EditREFNUM", true);
    // "--" is the sign for no reference. Together with the disabled box and button it matches the
    // kind "ALL" that a new row starts with.
    EditREFNUM->setText(QStringLiteral("--"));
    ButtonREFNUM = new QToolButton(reference);
    ButtonREFNUM->setObjectName(QStringLiteral("ButtonREFNUM"));
    ButtonREFNUM->setText(QStringLiteral("..."));
    refGrid->addWidget(new QLabel(QStringLiteral("Bezug Typ"), reference), 0, 0);
    refGrid->addWidget(EditREFTYP, 0, 1, 1, 2);
    refGrid->addWidget(new QLabel(QStringLiteral("Bezieht sich auf"), reference), 1, 0);
    refGrid->addWidget(EditREFNUM, 1, 1);
    refGrid->addWidget(ButtonREFNUM, 1, 2);
    refGrid->setColumnStretch(1, 1);
    EditREFNUM->setEnabled(false);
    ButtonREFNUM->setEnabled(false);
    outer->addWidget(reference);

    auto* file = new QGroupBox(QStringLiteral("Datei"), this);
    auto* fileGrid = new QGridLayout(file);
    EditFILSIZ = NewDocumentLineEdit(file, "EditFILSIZ", true);
    EditKOMSIZ = NewDocumentLineEdit(file, "EditKOMSIZ", true);
    fileGrid->addWidget(new QLabel(QStringLiteral("Grösse unkomprimiert"), file), 0, 0);
    fileGrid->addWidget(EditFILSIZ, 0, 1);
    fileGrid->addWidget(new QLabel(QStringLiteral("Grösse komprimiert"), file), 1, 0);
    fileGrid->addWidget(EditKOMSIZ, 1, 1);
    outer->addWidget(file);

    auto* buttons = new QHBoxLayout;
    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    // Keeps the Enter key from opening the extras menu in place of the dialog's default button.
    BitBtnExtras->setAutoDefault(false);
    buttons->addWidget(BitBtnExtras);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    outer->addLayout(buttons);
    PopupExtras = new QMenu(this);
    QAction* folder = PopupExtras->addAction(QStringLiteral("In Sammelmappe einfügen"));
    folder->setObjectName(QStringLiteral("PopupExtrasFolder"));
    // The right is read once, when the window is built.
    folder->setEnabled(UserMODARC);
    connect(folder, &QAction::triggered, this, Guarded([this] {
        // The menu can be opened before a document is loaded; there is no number to add then.
        if (RecordTable->Active() && !RecordTable->IsEmpty())
            AddRecordToFolder(this, QStringLiteral("DOK"), ActiveNumber());
    }));
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });

    // REFTYP and REFNUM are missing here on purpose: their boxes show a caption and a looked-up
    // text, not the column values, and SetReference writes both columns together.
    const std::pair<QWidget*, const char*> bindings[] = {
        {EditDOKTXT, "DOKTXT"}, {EditDOKDAT, "DOKDAT"}, {EditPRIORI, "PRIORI"},  {EditBEWERT, "BEWERT"},
        {EditVERTRA, "VERTRA"}, {EditKEY[0], "KEY_01"}, {EditKEY[1], "KEY_02"}, {EditKEY[2], "KEY_03"},
        {EditKEY[3], "KEY_04"}, {EditFILSIZ, "FILSIZ"}, {EditKOMSIZ, "KOMSIZ"}};
    for (const auto& [editor, field] : bindings)
        TDBBinding::Bind(editor, RecordSource, QString::fromLatin1(field))->PostChangeMessage = false;
    // This signal comes from a choice of the user, not from setCurrentIndex. ShowReference can
    // therefore set the box without starting ReferenceTypeChanged again.
    connect(EditREFTYP, &QComboBox::activated, this, Guarded([this] { ReferenceTypeChanged(); }));
    connect(ButtonREFNUM, &QToolButton::clicked, this, Guarded([this] { ReferenceButtonClick(); }));

    ChooseAddress = [this](int iPreset) {
        TDK_SelectAddress_Form picker(this);
        picker.LoadAddress(iPreset);
        picker.exec();
        return picker.Result() == DialogResult::OK ? picker.SelectedADRNUM : -1;
    };
    ChooseRecord = [this](const QString& iKind, int iPreset) { return SelectReferenceRecord(this, iKind, iPreset); };

    resize(460, 520);
    CreateTempFolder();
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, MailFormSection, true);
    // Comes after all widgets are built, since their captions must exist to be translated.
    TranslateForm(this);
}

TDK_DocumentMail_Form::~TDK_DocumentMail_Form() = default;

bool TDK_DocumentMail_Form::LoadMail(const QString& iEMAFIL, bool iVERTRA, bool iCheckFrom)
{
    return LoadMail(QStringLiteral("Local"), -1, QString(), iEMAFIL, iVERTRA, iCheckFrom);
}

bool TDK_DocumentMail_Form::LoadMail(int iEMANUM, const QString& iEMAPAT, const QString& iEMAFIL, bool iVERTRA)
{
    return LoadMail(QStringLiteral("IMAP"), iEMANUM, iEMAPAT, iEMAFIL, iVERTRA, true);
}

bool TDK_DocumentMail_Form::LoadMail(const QString& iType, int iEMANUM, const QString& iEMAPAT,
                                     const QString& iEMAFIL, bool iVERTRA, bool iCheckFrom)
{
    // 1. The mail.
    const bool local = iType == QLatin1String("Local");
    TMailMessage message;
    QString file = iEMAFIL;
    QString workCopy;
    if (local) {
        if (QFileInfo(iEMAFIL).isFile())
            message.LoadFromFile(iEMAFIL, true);
    } else {
        // A message that cannot be fetched ends the call here, before a row is opened, so no
        // document is left behind.
        if (!UN_MailIMAP_Form || !UN_MailIMAP_Form->LoadMail(iEMANUM, iEMAPAT, iEMAFIL, message))
            return false;
        // The import below takes a file path, but the fetched message exists in memory, so it is
        // written to a private temporary file first.
        workCopy = PrivateTempFile(QStringLiteral(".eml"));
        if (!workCopy.isEmpty())
            message.SaveToFile(workCopy);
        file = workCopy;
    }
    // Collected before the row is opened: the row's first values come from it, and step 8 needs
    // its addresses.
    const TMailDocumentFacts facts = MailDocumentFacts(message, iCheckFrom);
    // 2.-6. The document row.
    const bool opened = OpenRecord(
        -1, [] { return DocumentStore::NewDocumentNumber(MainConnector.Transaction, CurrentMANDAT); },
        [&](IBTable* table) {
            table->FieldByName(QStringLiteral("DOKTYP"))->SetValue(QStringLiteral("FIL"));
            table->FieldByName(QStringLiteral("DOKTXT"))->SetValue(facts.DOKTXT);
            table->FieldByName(QStringLiteral("DOKDAT"))->SetValue(facts.DOKDAT);
            table->FieldByName(QStringLiteral("KEY_01"))->SetValue(facts.KEY_01);
            // Name and extension must be set here, because the import in step 7 is told to leave
            // these columns alone.
            table->FieldByName(QStringLiteral("FILNAM"))->SetValue(facts.FILNAM);
            table->FieldByName(QStringLiteral("FILEXT"))->SetValue(QStringLiteral(".EML"));
            table->FieldByName(QStringLiteral("VERTRA"))->SetValue(BoolToTF(iVERTRA));
            // The row starts without a reference, so it is consistent even if no address is found
            // in step 8.
            table->FieldByName(QStringLiteral("REFTYP"))->SetValue(QStringLiteral("ALL"));
            table->FieldByName(QStringLiteral("REFNUM"))->SetValue(-1);
            // Emptied rather than set to 0, because 0 is a real value in both boxes: priorities
            // run from 2 to -2 and ratings start at 0.
            for (const char* empty : {"PRIORI", "BEWERT", "RTY_02"})
                table->FieldByName(QString::fromLatin1(empty))->Clear();
        });
    // Without a row the import is skipped, so the work copy has to be removed on this way out too.
    if (!opened) {
        if (!workCopy.isEmpty())
            QFile::remove(workCopy);
        return false;
    }
    // Set before the size boxes are refreshed at the end, so that they show the sizes in this
    // format.
    for (const char* size : {"FILSIZ", "KOMSIZ"})
        RecordTable->FieldByName(QString::fromLatin1(size))->DisplayFormat = MailSizeFormat;
    // 7. The message file, compressed; the name columns stay.
    m_record->ImportFile(file, false);
    // Not earlier, as the import reads from this copy.
    if (!workCopy.isEmpty())
        QFile::remove(workCopy);
    // 8. The reference: the first address found.
    if (const int found = FindReferenceAddress(MainConnector.Transaction, CurrentMANDAT, facts.SearchAddresses);
        found >= 0) {
        // Remembered so that the address picker starts on it, and so that returning to the kind
        // "ADR" brings it back. If nothing is found, the row keeps "ALL".
        iADRNUM = found;
        ShowReference(QStringLiteral("ADR"), found);
    }
    // The sizes come from the import and not from typing, so these two boxes are refreshed by
    // hand.
    for (QLineEdit* e : {EditFILSIZ, EditKOMSIZ})
        if (auto* binding = TDBBinding::Of(e))
            binding->UpdateEditor();
    return true;
}

QString TDK_DocumentMail_Form::ReferenceType() const
{
    // Reads the row, not the combo box; the row is what gets saved.
    return RecordTable->FieldByName(QStringLiteral("REFTYP"))->AsString();
}

void TDK_DocumentMail_Form::SetReference(const QString& iREFTYP, const QVariant& iREFNUM)
{
    // Saves at once: Post also writes other changes pending in the row, and CommitRetaining makes
    // them permanent while the transaction stays open for further editing.
    EditRecord();
    RecordTable->FieldByName(QStringLiteral("REFTYP"))->SetValue(iREFTYP);
    RecordTable->FieldByName(QStringLiteral("REFNUM"))->SetValue(iREFNUM);
    RecordTable->Post();
    MainConnector.Transaction->CommitRetaining();
}

bool TDK_DocumentMail_Form::ShowReference(const QString& iREFTYP, int iNumber)
{
    // No record is known for this kind. The box is emptied, but the row keeps its old reference; a
    // caller that wants the new kind stored must do so itself.
    if (iNumber < 0) {
        EditREFNUM->clear();
        return false;
    }
    QString caption;
    QString text;
    GetReferenceText(iREFTYP, iNumber, caption, text);
    // The lookup answers "--" when there is no such record. Leaving before SetReference keeps row
    // and boxes as they were.
    if (text == QLatin1String("--"))
        return false;
    // Here the number is known to lead to a record, so the row is written first and the boxes
    // follow.
    SetReference(iREFTYP, iNumber);
    EditREFTYP->setCurrentIndex(EditREFTYP->findData(iREFTYP));
    EditREFNUM->setText(text);
    EditREFNUM->setEnabled(true);
    ButtonREFNUM->setEnabled(true);
    return true;
}

void TDK_DocumentMail_Form::ReferenceTypeChanged()
{
    const QString kind = EditREFTYP->currentData().toString();
    if (kind == QLatin1String("ALL")) {
        // -1 is the working value for no record while the dialog is open. The remembered numbers
        // are kept, so a later change back to a kind can restore them.
        SetReference(kind, -1);
        EditREFNUM->setText(QStringLiteral("--"));
        EditREFNUM->setEnabled(false);
        ButtonREFNUM->setEnabled(false);
        return;
    }
    // "ALL" has already returned, so what remains after "ADR" and "PRJ" is "KAM". Example: with
    // address 17 remembered and no project yet, choosing "PRJ" passes -1, and the row gets "PRJ"
    // and -1 with an empty box. Choosing "ADR" again passes 17 and shows that address at once.
    const int number = kind == QLatin1String("ADR") ? iADRNUM : kind == QLatin1String("PRJ") ? iPRJNUM : iKAMNUM;
    if (!ShowReference(kind, number)) {
        // The kind is chosen, the record still to be picked.
        SetReference(kind, -1);
        EditREFNUM->clear();
    }
    // Enabled even without a record, since the button is the way to pick one.
    EditREFNUM->setEnabled(true);
    ButtonREFNUM->setEnabled(true);
}

void TDK_DocumentMail_Form::ReferenceButtonClick()
{
    const QString kind = ReferenceType();
    if (kind == QLatin1String("ADR")) {
        const int chosen = ChooseAddress(iADRNUM);
        // -1 means the picker was cancelled; the former reference stays.
        if (chosen != -1) {
            iADRNUM = chosen;
            ShowReference(kind, chosen);
        }
    } else if (kind == QLatin1String("PRJ") || kind == QLatin1String("KAM")) {
        // A reference to the member, so the assignment below remembers the choice under the right
        // kind.
        int& number = kind == QLatin1String("PRJ") ? iPRJNUM : iKAMNUM;
        const int chosen = ChooseRecord(kind, number);
        if (chosen != -1) {
            number = chosen;
            ShowReference(kind, chosen);
        }
    }
}

void TDK_DocumentMail_Form::HandOverEditors()
{
    // Passes the text of the typed boxes to the row through their bindings. The size boxes are
    // read-only and have nothing to hand over.
    for (QLineEdit* editor : {EditDOKTXT, EditKEY[0], EditKEY[1], EditKEY[2], EditKEY[3]})
        if (auto* binding = TDBBinding::Of(editor))
            binding->HandOver();
}

bool TDK_DocumentMail_Form::CanCloseRecord()
{
    // Nothing can have changed, and SetReference below would try to write to the table.
    if (RecordTable->ReadOnly)
        return true;
    const QString kind = ReferenceType();
    if (kind == QLatin1String("ALL")) {
        // At closing, the working value -1 is replaced by an empty number.
        SetReference(kind, QVariant());
        return true;
    }
    const std::pair<const char*, const char*> missing[] = {
        {"ADR", "Keine Adresse ausgewählt."}, {"PRJ", "Kein Projekt ausgewählt."}, {"KAM", "Keine Kampagne ausgewählt."}};
    // The check looks at the remembered number, not at REFNUM. Example: the kind "PRJ" was chosen
    // but no project picked, so iPRJNUM is still -1; the message appears and false refuses the
    // closing.
    const int number = kind == QLatin1String("ADR") ? iADRNUM : kind == QLatin1String("PRJ") ? iPRJNUM : iKAMNUM;
    for (const auto& [value, text] : missing)
        if (kind == QLatin1String(value) && number < 0) {
            ShowMessage(TranslateText(QString::fromUtf8(text)));
            return false;
        }
    SetReference(kind, number);
    return true;
}
