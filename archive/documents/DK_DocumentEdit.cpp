/*
 * Builds the editor window for one document record and moves data between its widgets, the record
 * table and the desktop. The constructor makes the widgets and binds them to columns; LoadDOKNUM
 * then opens or creates the record and fits the window to it, so it has to run before the buttons
 * are of use. A change of DOKTYP in the table decides which tab is shown. Work on stored files and
 * links goes through m_record, while files, links and web addresses are opened through the
 * replaceable OpenUrl. HandOverEditors and FinishRecord are this editor's part in the record
 * handling of the base class.
 */
#include "archive/documents/DK_DocumentEdit.h"

#include "archive/documents/DK_DocumentFields.h"
#include "archive/documents/DK_DocumentRecord.h"
#include "archive/documents/DK_DocumentStore.h"
#include "core/app/TempFolder.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "mail/composer/EM_MailEdit.h"
#include "platform/forms/Guard.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "platform/shell/Shell.h"
#include "toolkit/richtext/Global_RichEdit.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString FormSection = QStringLiteral("Forms\\DK_DocumentEdit_Form");
// The 0 at the end keeps a digit for the value zero, which shows as "0 KB" and not as a bare unit.
const QString SizeFormat = QStringLiteral("###,###,###,###,###,##0 KB");

// Rows of the kind box: the text shown and the code stored in DOKTYP. The row number is also the
// index into ImageListDocument, so a row moved here needs its picture moved as well.
const std::pair<const char*, const char*> DocumentKinds[] = {
    {"Datei", "FIL"}, {"Dateiverweis", "LNK"}, {"Webseite", "WEB"}, {"Notiz", "INF"}};

// Qt's form of a filter ("Alle Dateien (*.*);;PDF (*.pdf)") from the
// dialog filter's "caption|pattern|" pairs.
QString QtFilter(const QString& iFilter)
{
    // "PDF (*.pdf)|*.pdf|RTF (*.rtf)|*.rtf" splits into four parts; the loop takes parts 0 and 2
    // and gives "PDF (*.pdf);;RTF (*.rtf)". The pattern parts are dropped, so each caption has to
    // carry its patterns in parentheses.
    const QStringList parts = iFilter.split(QLatin1Char('|'));
    QStringList out;
    // A caption without a pattern part after it is left out, and so is the empty part that a
    // closing bar would produce.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts.at(i);
    return out.join(QStringLiteral(";;"));
}

} // namespace

// Only builds the window; no document is open afterwards. The base class receives the table, its
// key column and the three captions, and supplies RecordTable, RecordSource and the OK and Cancel
// buttons used below.
TDK_DocumentEdit_Form::TDK_DocumentEdit_Form(QWidget* parent)
    : TRecordEdit_Form(QStringLiteral("T_DK00001"), QStringLiteral("DOKNUM"),
                       {QStringLiteral("Neues Dokument"), QStringLiteral("Dokument ändern"),
                        QStringLiteral("Dokument speichern?")},
                       parent)
{
    setObjectName(QStringLiteral("DK_DocumentEdit_Form"));
    setWindowTitle(QStringLiteral("Ändern"));
    // Works on the same table object as the bound editors, so what an import writes into the
    // record reaches them through the table.
    m_record = std::make_unique<TDocumentRecord>(RecordTable);

    auto* outer = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    outer->addLayout(fields);
    const auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    EditDOKTXT = NewDocumentLineEdit(this, "EditDOKTXT");
    fields->addWidget(label("LabelDOKTXT", "Text"), 0, 0);
    fields->addWidget(EditDOKTXT, 0, 1, 1, 3);
    EditDOKDAT = new QDateEdit(this);
    EditDOKDAT->setObjectName(QStringLiteral("EditDOKDAT"));
    EditDOKDAT->setCalendarPopup(true);
    ButtonToday = new QToolButton(this);
    ButtonToday->setObjectName(QStringLiteral("ButtonToday"));
    ButtonToday->setText(QStringLiteral("Heute"));
    fields->addWidget(label("LabelDOKDAT", "Datum"), 1, 0);
    fields->addWidget(EditDOKDAT, 1, 1);
    fields->addWidget(ButtonToday, 1, 2, Qt::AlignLeft);
    EditPRIORI = new QComboBox(this);
    EditPRIORI->setObjectName(QStringLiteral("EditPRIORI"));
    FillDocumentPriorityBox(EditPRIORI);
    fields->addWidget(label("LabelPRIORI", "Priorität"), 2, 0);
    fields->addWidget(EditPRIORI, 2, 1);
    EditDOKTYP = new QComboBox(this);
    EditDOKTYP->setObjectName(QStringLiteral("EditDOKTYP"));
    // The layout form may be absent or hold fewer pictures than there are kinds; the rows then get
    // an empty icon and keep their text.
    const QList<QPixmap>* kinds = Global_Layout_Form ? &Global_Layout_Form->ImageListDocument : nullptr;
    int image = 0;
    for (const auto& [text, value] : DocumentKinds) {
        EditDOKTYP->addItem(kinds && image < kinds->size() ? QIcon(kinds->at(image)) : QIcon(), QString::fromUtf8(text),
                            QString::fromLatin1(value));
        ++image;
    }
    fields->addWidget(label("LabelDOKTYP", "Typ"), 3, 0);
    fields->addWidget(EditDOKTYP, 3, 1);
    EditBEWERT = new QComboBox(this);
    EditBEWERT->setObjectName(QStringLiteral("EditBEWERT"));
    FillDocumentRatingBox(EditBEWERT);
    fields->addWidget(label("LabelBEWERT", "Bewertung"), 4, 0);
    fields->addWidget(EditBEWERT, 4, 1);
    EditVERTRA = new QCheckBox(QStringLiteral("Vertraulich"), this);
    EditVERTRA->setObjectName(QStringLiteral("EditVERTRA"));
    fields->addWidget(EditVERTRA, 4, 2, 1, 2);
    for (int i = 0; i < 4; ++i) {
        // For i = 0 the editor is named "EditKEY_01"; mid(4) cuts off "Edit", so the label becomes
        // "LabelKEY_01". The four keywords take the grid rows 5 to 8, which is why the reference
        // follows in row 9.
        const QByteArray name = "EditKEY_0" + QByteArray::number(i + 1);
        const QByteArray caption = "Stichwort " + QByteArray::number(i + 1);
        EditKEY[i] = NewDocumentLineEdit(this, name.constData());
        fields->addWidget(label(("Label" + name.mid(4)).constData(), caption.constData()), 5 + i, 0);
        fields->addWidget(EditKEY[i], 5 + i, 1, 1, 3);
    }
    LabelReference = label("LabelReference", "Bezug");
    // Read-only and missing from the bindings below: its text is worked out from REFTYP and REFNUM
    // by ShowReference.
    EditReference = NewDocumentLineEdit(this, "EditReference", true);
    fields->addWidget(LabelReference, 9, 0);
    fields->addWidget(EditReference, 9, 1, 1, 3);
    fields->setColumnStretch(3, 1);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    const auto tab = [this](const char* name) {
        auto* page = new QWidget(PageControl);
        page->setObjectName(QString::fromLatin1(name));
        return page;
    };
    const auto button = [](QWidget* parent, const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), parent);
        b->setObjectName(QString::fromLatin1(name));
        // In a dialog Qt makes push buttons auto-default, and Enter in a line edit could then
        // press one of these instead of the dialog's own default button.
        b->setAutoDefault(false);
        return b;
    };
    // The file.
    TabFile = tab("TabFile");
    {
        auto* grid = new QGridLayout(TabFile);
        // Name and sizes are read-only because they describe the stored file; they change through
        // an import, not by typing.
        EditFILNAM = NewDocumentLineEdit(TabFile, "EditFILNAM", true);
        EditFILSIZ = NewDocumentLineEdit(TabFile, "EditFILSIZ", true);
        EditKOMSIZ = NewDocumentLineEdit(TabFile, "EditKOMSIZ", true);
        grid->addWidget(new QLabel(QStringLiteral("Dateiname"), TabFile), 0, 0);
        grid->addWidget(EditFILNAM, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Grösse unkomprimiert"), TabFile), 1, 0);
        grid->addWidget(EditFILSIZ, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Grösse komprimiert"), TabFile), 2, 0);
        grid->addWidget(EditKOMSIZ, 2, 1);
        auto* row = new QHBoxLayout;
        ButtonFileImport = button(TabFile, "ButtonFileImport", "Import");
        ButtonMailShow = button(TabFile, "ButtonMailShow", "Mail anzeigen");
        ButtonFileExport = button(TabFile, "ButtonFileExport", "Export");
        ButtonFileOpen = button(TabFile, "ButtonFileOpen", "Öffnen");
        // Stays hidden until LoadDOKNUM finds an existing document with a stored mail.
        ButtonMailShow->hide();
        for (QPushButton* b : {ButtonFileImport, ButtonMailShow, ButtonFileExport, ButtonFileOpen})
            row->addWidget(b);
        row->addStretch(1);
        grid->addLayout(row, 3, 0, 1, 2);
        grid->setRowStretch(4, 1);
    }
    PageControl->addTab(TabFile, QStringLiteral("Datei"));
    // The link.
    TabLink = tab("TabLink");
    {
        auto* grid = new QGridLayout(TabLink);
        EditLNKNAM = NewDocumentLineEdit(TabLink, "EditLNKNAM", true);
        EditLNKDIR = NewDocumentLineEdit(TabLink, "EditLNKDIR", true);
        grid->addWidget(new QLabel(QStringLiteral("Dateiname"), TabLink), 0, 0);
        grid->addWidget(EditLNKNAM, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Verzeichnis"), TabLink), 1, 0);
        grid->addWidget(EditLNKDIR, 1, 1);
        auto* row = new QHBoxLayout;
        ButtonLinkImport = button(TabLink, "ButtonLinkImport", "Import");
        ButtonLinkOpen = button(TabLink, "ButtonLinkOpen", "Öffnen");
        row->addWidget(ButtonLinkImport);
        row->addWidget(ButtonLinkOpen);
        row->addStretch(1);
        grid->addLayout(row, 2, 0, 1, 2);
        grid->setRowStretch(3, 1);
    }
    PageControl->addTab(TabLink, QStringLiteral("Dateiverweis"));
    // The web page.
    TabWeb = tab("TabWeb");
    {
        auto* grid = new QGridLayout(TabWeb);
        EditWEBNAM = NewDocumentLineEdit(TabWeb, "EditWEBNAM");
        grid->addWidget(new QLabel(QStringLiteral("Webseite"), TabWeb), 0, 0);
        grid->addWidget(EditWEBNAM, 0, 1);
        ButtonWebOpen = button(TabWeb, "ButtonWebOpen", "Öffnen");
        grid->addWidget(ButtonWebOpen, 1, 0, Qt::AlignLeft);
        grid->setRowStretch(2, 1);
    }
    PageControl->addTab(TabWeb, QStringLiteral("Webseite"));
    // The note.
    TabInfo = tab("TabInfo");
    {
        auto* layout = new QVBoxLayout(TabInfo);
        layout->setContentsMargins(0, 0, 0, 0);
        EditINFTXT = new TDBRichEdit(TabInfo);
        EditINFTXT->setObjectName(QStringLiteral("EditINFTXT"));
        // The tool bar acts on the editor it is given, so the editor has to be created first even
        // though the bar stands above it.
        BarInfo = CreateRichEditToolBar(EditINFTXT, TabInfo);
        BarInfo->setObjectName(QStringLiteral("BarInfo"));
        BarInfo->setWindowTitle(QStringLiteral("Notizen"));
        layout->addWidget(BarInfo);
        layout->addWidget(EditINFTXT, 1);
    }
    PageControl->addTab(TabInfo, QStringLiteral("Notiz"));
    outer->addWidget(PageControl, 1);

    auto* buttons = new QHBoxLayout;
    BitBtnExtras = button(this, "BitBtnExtras", "Extras");
    buttons->addWidget(BitBtnExtras);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    outer->addLayout(buttons);
    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    PopupExtrasFolder = PopupExtras->addAction(QStringLiteral("In Sammelmappe einfügen"));
    PopupExtrasFolder->setObjectName(QStringLiteral("PopupExtrasFolder"));
    // The action depends on the user's archive module setting as it is when the window is built; a
    // later change of UserMODARC does not reach an open editor.
    PopupExtrasFolder->setEnabled(UserMODARC);
    connect(PopupExtrasFolder, &QAction::triggered, this, Guarded([this] {
        if (RecordTable->Active() && !RecordTable->IsEmpty())
            AddRecordToFolder(this, QStringLiteral("DOK"), ActiveNumber());
    }));
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });

    // Pairs each editor with its column. A new bound editor needs a row here, and if it is a line
    // edit also an entry in HandOverEditors, so that text still being typed is not missed.
    const std::pair<QWidget*, const char*> bindings[] = {
        {EditDOKTXT, "DOKTXT"}, {EditDOKDAT, "DOKDAT"}, {EditPRIORI, "PRIORI"}, {EditDOKTYP, "DOKTYP"},
        {EditBEWERT, "BEWERT"}, {EditVERTRA, "VERTRA"}, {EditKEY[0], "KEY_01"}, {EditKEY[1], "KEY_02"},
        {EditKEY[2], "KEY_03"}, {EditKEY[3], "KEY_04"}, {EditFILNAM, "FILNAM"}, {EditFILSIZ, "FILSIZ"},
        {EditKOMSIZ, "KOMSIZ"}, {EditLNKNAM, "LNKNAM"}, {EditLNKDIR, "LNKDIR"}, {EditWEBNAM, "WEBNAM"},
        {EditINFTXT, "INFTXT"}};
    for (const auto& [editor, field] : bindings)
        TDBBinding::Bind(editor, RecordSource, QString::fromLatin1(field))->PostChangeMessage = false;
    // Whoever changes the kind, its tab is the one shown.
    connect(RecordTable, &TDataSet::fieldChanged, this, [this](TField* field) {
        if (field->FieldName.compare(QLatin1String("DOKTYP"), Qt::CaseInsensitive) == 0)
            ShowKindTab();
    });

    connect(ButtonToday, &QToolButton::clicked, this, Guarded([this] {
        // EditRecord may leave the table out of edit state, so the date is set only after asking
        // Editing. The editor is refreshed in either case and shows what the field really holds.
        EditRecord();
        if (RecordTable->Editing())
            RecordTable->FieldByName(QStringLiteral("DOKDAT"))->SetValue(QDate::currentDate());
        if (auto* binding = TDBBinding::Of(EditDOKDAT))
            binding->UpdateEditor();
    }));
    connect(ButtonFileImport, &QPushButton::clicked, this, Guarded(this, &TDK_DocumentEdit_Form::FileImportClick));
    connect(ButtonFileExport, &QPushButton::clicked, this, Guarded(this, &TDK_DocumentEdit_Form::FileExportClick));
    connect(ButtonFileOpen, &QPushButton::clicked, this, Guarded(this, &TDK_DocumentEdit_Form::FileOpenClick));
    connect(ButtonMailShow, &QPushButton::clicked, this, Guarded(this, &TDK_DocumentEdit_Form::MailShowClick));
    connect(ButtonLinkImport, &QPushButton::clicked, this, Guarded(this, &TDK_DocumentEdit_Form::LinkImportClick));
    connect(ButtonLinkOpen, &QPushButton::clicked, this, Guarded(this, &TDK_DocumentEdit_Form::LinkOpenClick));
    connect(ButtonWebOpen, &QPushButton::clicked, this, Guarded(this, &TDK_DocumentEdit_Form::WebOpenClick));

    // The default dialogs; both return an empty string when the user cancels, which the click
    // methods take as "do nothing".
    ChooseOpenFile = [](QWidget* iParent, const QString& iFilter) {
        return QFileDialog::getOpenFileName(iParent, QString(), QString(), QtFilter(iFilter));
    };
    ChooseSaveFile = [](QWidget* iParent, const QString& iFilter, const QString& iName) {
        // The dialog asks before it replaces a file.
        return QFileDialog::getSaveFileName(iParent, QString(), iName, QtFilter(iFilter));
    };
    OpenUrl = [](const QUrl& iUrl) { return ShellOpenUrl(iUrl); };

    resize(520, 560);
    // The folder has to exist before a stored file is extracted for opening.
    CreateTempFolder();
    TGlobal_Layout_Form::SetFormStyle(this);
    // Comes after resize, so that 520 by 560 is only the starting size that a remembered one can
    // replace.
    TGlobal_Layout_Form::ReadFormSize(this, FormSection, true);
    // Runs last, when all captions, tabs and menu entries exist; a widget added below this line
    // would be missed.
    TranslateForm(this);
}

// Defined here and not in the header, because the unique_ptr needs the complete TDocumentRecord to
// delete it and the header only declares that class.
TDK_DocumentEdit_Form::~TDK_DocumentEdit_Form() = default;

// Builds "caption|pattern|" pairs, which QtFilter turns into Qt's form. Only the captions are
// translated. There is no bar after the last pattern, so another type needs one added before it.
QString TDK_DocumentEdit_Form::DialogFilter()
{
    return TranslateText(QStringLiteral("Alle Dateien")) + QStringLiteral(" (*.*)|*.*|") + TranslateText(QStringLiteral("PDF"))
           + QStringLiteral(" (*.pdf)|*.pdf|") + TranslateText(QStringLiteral("RTF")) + QStringLiteral(" (*.rtf)|*.rtf|")
           + TranslateText(QStringLiteral("Word")) + QStringLiteral(" (*.doc; *.docx; *.docm)|*.doc;*.docx;*.docm|")
           + TranslateText(QStringLiteral("Excel")) + QStringLiteral(" (*.xls; *.xlsx; *.xlsm)|*.xls;*.xlsx;*.xlsm|")
           + TranslateText(QStringLiteral("PowerPoint"))
           + QStringLiteral(" (*.ppt; *.pptx; *.pptm)|*.ppt;*.pptx;*.pptm");
}

bool TDK_DocumentEdit_Form::LoadDOKNUM(int iDOKNUM)
{
    // Kind and reference matter only if the number is not found and a new document is made: a
    // stored file with the reference type "ALL" and no reference number.
    return LoadDOKNUM(QStringLiteral("FIL"), iDOKNUM, QStringLiteral("ALL"), -1);
}

bool TDK_DocumentEdit_Form::LoadDOKNUM(const QString& iDOKTYP, int iDOKNUM, const QString& iREFTYP, int iREFNUM)
{
    return LoadDOKNUM(iDOKTYP, iDOKNUM, iREFTYP, iREFNUM, QString(), -1, QString(), QString());
}

// The full form that both shorter ones end in. OpenRecord gets two callbacks, one that draws a new
// number and one that fills the new record; the rest fits the window to the result. The order
// counts: the record must be open before its fields are formatted, and rights and kind are applied
// to the window before a passed file is taken in.
bool TDK_DocumentEdit_Form::LoadDOKNUM(const QString& iDOKTYP, int iDOKNUM, const QString& iREFTYP, int iREFNUM,
                                       const QString& iRTY_02, int iRNU_02, const QString& iAPPPAT,
                                       const QString& iDOKTXT)
{
    // 1., 2.
    const bool opened = OpenRecord(
        iDOKNUM, [] { return DocumentStore::NewDocumentNumber(MainConnector.Transaction, CurrentMANDAT); },
        [&](IBTable* table) {
            table->FieldByName(QStringLiteral("DOKTYP"))->SetValue(iDOKTYP);
            table->FieldByName(QStringLiteral("DOKDAT"))->SetValue(QDate::currentDate());
            table->FieldByName(QStringLiteral("PRIORI"))->SetValue(0);
            table->FieldByName(QStringLiteral("BEWERT"))->SetValue(0);
            table->FieldByName(QStringLiteral("REFTYP"))->SetValue(iREFTYP);
            table->FieldByName(QStringLiteral("REFNUM"))->SetValue(iREFNUM);
            table->FieldByName(QStringLiteral("RTY_02"))->SetValue(iRTY_02);
            table->FieldByName(QStringLiteral("RNU_02"))->SetValue(iRNU_02);
            // A title of blanks counts as empty, but a real one is stored with its outer blanks.
            // CutFileName then limits it to the column's length, since titles may be whole file
            // names.
            const QString title = iDOKTXT.trimmed().isEmpty() ? TranslateText(QStringLiteral("Neues Dokument"))
                                                               : iDOKTXT;
            table->FieldByName(QStringLiteral("DOKTXT"))->SetValue(DocumentStore::CutFileName(title, DocumentStore::DOKTXTLength));
            // Stores NULL instead of an empty string in these two columns. iRTY_02 is empty in the
            // calls from the shorter forms, so RTY_02 normally ends up here.
            for (const QString& column : {QStringLiteral("VERTRA"), QStringLiteral("RTY_02")})
                if (table->FieldByName(column)->AsString().isEmpty())
                    table->FieldByName(column)->Clear();
        });
    if (!opened)
        return false;
    // The formats can only be set on an open table. By then the two size editors may already show
    // the plain number, so their bindings are refreshed right after.
    for (const char* size : {"FILSIZ", "KOMSIZ"})
        RecordTable->FieldByName(QString::fromLatin1(size))->DisplayFormat = SizeFormat;
    for (QLineEdit* e : {EditFILSIZ, EditKOMSIZ})
        if (auto* binding = TDBBinding::Of(e))
            binding->UpdateEditor();
    if (!IsNewRecord()) {
        // 2.-5. of an existing document: the kind stays, nothing is imported.
        EditDOKTYP->setEnabled(false);
        ButtonFileImport->hide();
        ButtonLinkImport->hide();
        // The comparison is case-sensitive and expects the extension in capitals with its dot, as
        // in ".EML".
        const bool mail = m_record->DOKTYP() == QLatin1String("FIL")
                          && RecordTable->FieldByName(QStringLiteral("FILEXT"))->AsString() == QLatin1String(".EML");
        ButtonMailShow->setVisible(mail);
    }
    // 4.
    if (RecordTable->ReadOnly) {
        // The listed widgets stay usable. The tab control and its pages must be among them,
        // because Qt disables all children of a disabled widget and the export and open buttons
        // would go with their page.
        TGlobal_Layout_Form::DisableAllFields(this, {BitBtnOK, BitBtnCancel, BitBtnExtras, PageControl, TabFile,
                                                     TabLink, TabWeb, TabInfo, ButtonFileExport, ButtonFileOpen,
                                                     ButtonMailShow, ButtonLinkOpen, ButtonWebOpen});
        EditINFTXT->setReadOnly(true);
        BarInfo->setEnabled(false);
        ButtonFileImport->setEnabled(false);
        ButtonLinkImport->setEnabled(false);
    }
    // 5.
    ShowReference();
    // Called directly, because opening an existing document does not have to change DOKTYP and so
    // may not trigger the fieldChanged handler.
    ShowKindTab();
    // 6.
    if (!iAPPPAT.isEmpty()) {
        // A path can only be taken in as a file or a link, so the other two kinds are no longer
        // offered. Each row is looked up anew, since removing one shifts those behind it.
        for (const char* kind : {"WEB", "INF"})
            if (const int i = EditDOKTYP->findData(QString::fromLatin1(kind)); i >= 0)
                EditDOKTYP->removeItem(i);
        if (iDOKTYP == QLatin1String("FIL"))
            m_record->ImportFile(iAPPPAT);
        else if (iDOKTYP == QLatin1String("LNK"))
            m_record->ImportLink(iAPPPAT);
        // The file has been taken in by the caller's wish, so it can be neither replaced nor
        // opened from this window; title, keywords and the other fields stay editable.
        for (QPushButton* b : {ButtonFileImport, ButtonFileExport, ButtonFileOpen, ButtonMailShow, ButtonLinkImport,
                               ButtonLinkOpen})
            b->setEnabled(false);
    }
    return true;
}

// Shows what the document belongs to. GetReferenceText fills both strings, as the caption of the
// line depends on the type of reference too.
void TDK_DocumentEdit_Form::ShowReference()
{
    QString caption;
    QString text;
    GetReferenceText(RecordTable->FieldByName(QStringLiteral("REFTYP"))->AsString(),
                     RecordTable->FieldByName(QStringLiteral("REFNUM"))->AsInteger(), caption, text);
    LabelReference->setText(caption);
    EditReference->setText(text);
}

void TDK_DocumentEdit_Form::ShowKindTab()
{
    // With a closed table the kind is empty, matches no row and hides all four tabs.
    const QString kind = RecordTable->Active() ? m_record->DOKTYP() : QString();
    const std::pair<QWidget*, const char*> tabs[] = {{TabFile, "FIL"}, {TabLink, "LNK"}, {TabWeb, "WEB"}, {TabInfo, "INF"}};
    for (const auto& [page, value] : tabs)
        PageControl->setTabVisible(PageControl->indexOf(page), kind == QLatin1String(value));
    // A second loop, because hiding the current tab makes Qt pick another one by itself; the
    // choice holds only once every tab has its final visibility.
    for (const auto& [page, value] : tabs)
        if (kind == QLatin1String(value))
            PageControl->setCurrentWidget(page);
}

// Moves input that still sits in the editors into the record, so that a save does not lose the
// last text typed. Does nothing while no record is open.
void TDK_DocumentEdit_Form::HandOverEditors()
{
    if (!RecordTable->Active())
        return;
    for (QWidget* editor : {static_cast<QWidget*>(EditDOKTXT), static_cast<QWidget*>(EditKEY[0]),
                            static_cast<QWidget*>(EditKEY[1]), static_cast<QWidget*>(EditKEY[2]),
                            static_cast<QWidget*>(EditKEY[3]), static_cast<QWidget*>(EditWEBNAM)})
        if (auto* binding = TDBBinding::Of(editor))
            binding->HandOver();
    // The note is written only if it was edited, which spares converting it to RTF. Clearing the
    // flag means that a second call without further typing does not touch the record again.
    if (EditINFTXT->document()->isModified()) {
        EditINFTXT->document()->setModified(false);
        EditRecord();
        RecordTable->FieldByName(QStringLiteral("INFTXT"))->SetValue(EditINFTXT->Rtf());
    }
}

// Cleaning up this late lets the user switch from "FIL" to "INF" and back while editing without
// losing the columns of either kind.
void TDK_DocumentEdit_Form::FinishRecord()
{
    m_record->ClearOtherKinds();
}

// Returns true without asking for harmless types, otherwise the user's answer. iName is judged by
// its type, iPath by the file on disk; an empty path leaves the name alone to decide.
bool TDK_DocumentEdit_Form::MayOpenFile(const QString& iPath, const QString& iName)
{
    const QFileInfo info(iPath);
    // isFile is needed because directories usually carry the executable flag on Unix and would
    // otherwise raise the question.
    if (!CanRunCode(iName) && !(info.isFile() && info.isExecutable()))
        return true;
    return AskYesNo(TranslateFormatValue(QStringLiteral("Die Datei \"%s\" kann ein Programm starten. Wirklich öffnen?"), iName),
                    TranslateText(QStringLiteral("Frage")));
}

void TDK_DocumentEdit_Form::FileImportClick()
{
    const QString file = ChooseOpenFile(this, DialogFilter());
    if (file.isEmpty())
        return;
    m_record->ImportFile(file);
}

void TDK_DocumentEdit_Form::FileExportClick()
{
    // Asks the database and not the FILNAM field, so a name in the record without stored content
    // is not taken for a file.
    if (!DocumentStore::HasStoredFile(MainConnector.Transaction, CurrentMANDAT, ActiveNumber())) {
        ShowMessage(TranslateText(QStringLiteral("Keine Datei gespeichert.")));
        return;
    }
    const QString file =
        ChooseSaveFile(this, DialogFilter(), RecordTable->FieldByName(QStringLiteral("FILNAM"))->AsString());
    if (file.isEmpty())
        return;
    // iFile is the member behind LastFile, not a parameter. It is set before the old file is
    // removed, so LastFile names the chosen path even if the export stops there.
    iFile = file;
    // The save dialog has already asked about replacing. If the old file cannot be removed, for
    // instance because of missing rights, nothing is extracted.
    if (QFile::exists(file) && !QFile::remove(file)) {
        ShowMessage(TranslateText(QStringLiteral("Datei kann nicht gelöscht werden.")));
        return;
    }
    m_record->ExtractStoredFile(file);
}

void TDK_DocumentEdit_Form::FileOpenClick()
{
    if (!DocumentStore::HasStoredFile(MainConnector.Transaction, CurrentMANDAT, ActiveNumber())) {
        ShowMessage(TranslateText(QStringLiteral("Keine Datei gespeichert.")));
        return;
    }
    const QString name = RecordTable->FieldByName(QStringLiteral("FILNAM"))->AsString();
    const QString suffix = QFileInfo(name).suffix();
    // Asked before extracting, so a refused file is never written to disk. There is no local file
    // yet, hence the empty path.
    if (!MayOpenFile(QString(), name))
        return;
    // The empty first argument leaves the target path to ExtractStoredFile. The ending is passed
    // on because the desktop chooses the program by it: "Bericht.pdf" gives ".pdf", a name without
    // a dot gives an empty ending.
    const QString target = m_record->ExtractStoredFile(QString(), suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    // The copy is left in place, as the program that opens it may read it long after this method
    // has returned.
    if (!target.isEmpty() && QFile::exists(target))
        OpenUrl(QUrl::fromLocalFile(target));
}

// Shows the stored mail in the program's own mail window instead of on the desktop. There is no
// separate test for a stored file; an empty target ends the method without a message.
void TDK_DocumentEdit_Form::MailShowClick()
{
    const QString target = m_record->ExtractStoredFile(QString(), QStringLiteral(".eml"));
    if (target.isEmpty())
        return;
    auto* composer = new TEM_MailEdit_Form(this);
    composer->LoadMail(TMailType::mtViewMail, target);
    composer->ShowComposer(true);
    // No outside program uses this copy, so it can be deleted here, unlike the one made by
    // FileOpenClick.
    QFile::remove(target);
}

void TDK_DocumentEdit_Form::LinkImportClick()
{
    const QString file = ChooseOpenFile(this, DialogFilter());
    if (file.isEmpty())
        return;
    m_record->ImportLink(file);
}

void TDK_DocumentEdit_Form::LinkOpenClick()
{
    const QString dir = RecordTable->FieldByName(QStringLiteral("LNKDIR"))->AsString();
    const QString name = RecordTable->FieldByName(QStringLiteral("LNKNAM"))->AsString();
    // Set before the checks, so LastFile gives the composed path even when the link is empty or
    // its target is missing.
    iFile = m_record->LinkPath();
    if (dir.isEmpty() && name.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Kein Verweis vorhanden.")));
        return;
    }
    // exists also accepts a directory, so a link may lead to a folder.
    if (!QFileInfo::exists(iFile)) {
        ShowMessage(TranslateText(QStringLiteral("Datei nicht gefunden.")));
        return;
    }
    // The real path is passed here, so a linked file with the executable flag raises the question
    // even if its name looks harmless.
    if (!MayOpenFile(iFile, name))
        return;
    OpenUrl(QUrl::fromLocalFile(iFile));
}

void TDK_DocumentEdit_Form::WebOpenClick()
{
    // Brings an address still being typed into the record first, so that the page opened and the
    // record agree.
    if (auto* binding = TDBBinding::Of(EditWEBNAM))
        binding->HandOver();
    const QString text = EditWEBNAM->text().trimmed();
    if (text.isEmpty())
        return;
    const QUrl url = DocumentStore::WebPageUrl(text);
    // WebPageUrl answers with an invalid address for text it does not accept; the user then sees
    // the text as typed, and nothing reaches the desktop.
    if (!url.isValid()) {
        ShowMessage(TranslateFormatValue(QStringLiteral("Die Webseite \"%s\" kann nicht geöffnet werden."), text));
        return;
    }
    OpenUrl(url);
}
