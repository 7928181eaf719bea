/*
 * Edits one project record in a tabbed window and leads from there to the project's items,
 * members, products, charts, documents and templates. LoadPRJNUM opens or creates the record
 * through the base class, and ShowValues then copies its columns into the editors and reads the
 * computed figures separately. Some editors post their column as soon as the user changes it, the
 * rest wait until HandOverEditors compares them with the record. m_loading is true while the
 * program fills the editors, so that the handlers do not write the loaded values back. Sub windows
 * opened through RunSubWindow start only after a pending change is posted, and where they may
 * alter the project the record is read again afterwards.
 */
#include "projects/list/PJ_ProjectEdit.h"

#include "platform/forms/DateTyping.h"
#include "projects/members/PJ_ProjectUserList.h"
#include "projects/products/PJ_ProjectProductList.h"
#include "projects/templates/PJ_ProjectVariant.h"
#include "projects/templates/PJ_Variants.h"

#include "addresses/address/AD_AddressSelect.h"
#include "core/language/Global_LanguageList.h"
#include "core/services/InvoiceService.h"
#include "core/language/Translation.h"
#include "core/layout/ButtonField.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ArchiveService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/FileHelpers.h"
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
#include "projects/charts/PJ_ProjectState.h"
#include "projects/contacts/PJ_ProjectContact.h"
#include "projects/gantt/PJ_ProjectGraph.h"
#include "projects/items/PJ_ProjectTree.h"
#include "projects/project/PJ_ProjectBar.h"
#include "projects/project/PJ_ProjectValues.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/info/Global_Info.h"
#include "toolkit/list/UN_Clipboard.h"
#include "toolkit/richtext/Global_RichEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Monday to Sunday. The index ties three things together: this column, the day name in BuildWindow
// and the box in CheckWOR. Reordering one of them alone would store a day under the wrong column.
constexpr const char* ProjectWorkDays[] = {"WOR_MO", "WOR_DI", "WOR_MI", "WOR_DO", "WOR_FR", "WOR_SA", "WOR_SO"};

// The status codes with their texts, the empty status first.
const QList<std::pair<QString, const char*>>& ProjectStates()
{
    // Built once and returned by reference. The code becomes the item data of EditSTATUS and the
    // text its caption. The empty status has to stay first, because ShowValues falls back to index
    // 0 for a code it does not find.
    static const QList<std::pair<QString, const char*>> states = {{QString(), ""},
                                                                  {QStringLiteral("PLN"), "In Planung"},
                                                                  {QStringLiteral("RUN"), "Läuft"},
                                                                  {QStringLiteral("FIN"), "Abgeschlossen"},
                                                                  {QStringLiteral("STO"), "Abgebrochen"}};
    return states;
}

// The record keeps yes/no columns as "T" and "F". ShowValues ticks a box only for "T", so a null
// or any other content shows as not ticked.
QString ProjectFlag(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }

// iText is taken by value because the replacement works in place on the copy; the caller's string
// stays as it is.
QString ReplaceIgnoringCase(QString iText, const QString& iWhat, const QString& iBy)
{
    // Replacing an empty text would insert iBy before and after each character: "AB" would become
    // "<<Server>>A<<Server>>B<<Server>>". With no server folder set the path therefore stays
    // unchanged.
    if (!iWhat.isEmpty())
        iText.replace(iWhat, iBy, Qt::CaseInsensitive);
    return iText;
}

} // namespace

// Adds the creator only when one is recorded and it is not the current user. With creator "USER1"
// and user "USER2" the untranslated caption reads "Projekt ändern - Angelegt von USER1"; with
// "USER1" for both it is just "Projekt ändern". The names are compared with regard to case.
QString ProjectEditCaption(const QString& iCREUSR, const QString& iUser)
{
    QString caption = TranslateText(QString::fromUtf8("Projekt ändern"));
    if (!iCREUSR.isEmpty() && iCREUSR != iUser)
        caption += QStringLiteral(" - ") + TranslateFormat(QStringLiteral("Angelegt von %s"), {iCREUSR});
    return caption;
}

// Puts a placeholder where the path names the server folder, so that a stored path stays valid
// when that folder is set differently. With the server folder "S:\Data", "s:\data\P12" is stored
// as "<<Server>>\P12". A path outside the server folder is stored as it is.
QString ProjectFolderToStore(const QString& iFolder, const QString& iServerFolder)
{
    return ReplaceIgnoringCase(iFolder, iServerFolder, QStringLiteral("<<Server>>"));
}

// The way back from ProjectFolderToStore: with the server folder "T:\Files", "<<Server>>\P12"
// opens as "T:\Files\P12". A path without the placeholder passes through unchanged.
QString ProjectFolderToOpen(const QString& iStored, const QString& iServerFolder)
{
    return ReplaceIgnoringCase(iStored, QStringLiteral("<<Server>>"), iServerFolder);
}

// The base class gets the table, its key column and the texts for a new record, a changed one and
// the question before saving. BuildWindow has to run after it, since it lays out BitBtnOK and
// BitBtnCancel without creating them.
TPJ_ProjectEdit_Form::TPJ_ProjectEdit_Form(QWidget* parent)
    : TRecordEdit_Form(QStringLiteral("T_PJ00001"), QStringLiteral("PRJNUM"),
                       {QStringLiteral("Neues Projekt"), QString::fromUtf8("Projekt ändern"),
                        QStringLiteral("Projekt speichern?")},
                       parent)
{
    setObjectName(QStringLiteral("PJ_ProjectEdit_Form"));
    setWindowTitle(QStringLiteral("Projekt"));
    BuildWindow();
}

TPJ_ProjectEdit_Form::~TPJ_ProjectEdit_Form() = default;

// Builds the pages, the buttons and the menus, then connects them, and only then styles and
// translates the window, so that the translation meets widgets that already exist. No project is
// open yet: the handlers ask for ActiveNumber() and the record values when they run, not here.
void TPJ_ProjectEdit_Form::BuildWindow()
{
    auto* root = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    root->addWidget(PageControl);

    // Hands the edit and its button back through the two pointers and returns the box around them,
    // which is what goes into the form row.
    const auto lineWithButton = [](QWidget* parent, const char* name, QLineEdit** edit, QToolButton** button) {
        const TButtonField field = MakeButtonField(parent, QLatin1String(name));
        *edit = field.Edit;
        *button = field.Button;
        return field.Box;
    };
    // For figures that are computed and not typed, such as probability and forecast. Without focus
    // they are also left out when the user tabs through the fields.
    const auto readOnlyEdit = [](QWidget* parent, const char* name) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };

    // "Projekt".
    auto* tabProject = new QWidget(PageControl);
    tabProject->setObjectName(QStringLiteral("TabProject"));
    auto* projectLayout = new QVBoxLayout(tabProject);
    auto* groupProject = new QGroupBox(QStringLiteral("Projekt"), tabProject);
    auto* formProject = new QFormLayout(groupProject);
    EditPRJTXT = new QLineEdit(groupProject);
    EditPRJTXT->setObjectName(QStringLiteral("EditPRJTXT"));
    EditPRJTXT->setMaxLength(50);
    formProject->addRow(QStringLiteral("Text"), EditPRJTXT);
    formProject->addRow(QStringLiteral("Gruppe"), lineWithButton(groupProject, "EditPJGTXT", &EditPJGTXT, &ButtonPJGTXT));
    CheckISACTI = new QCheckBox(groupProject);
    CheckISACTI->setObjectName(QStringLiteral("CheckISACTI"));
    formProject->addRow(QStringLiteral("Aktiv"), CheckISACTI);
    projectLayout->addWidget(groupProject);

    auto* groupOutlook = new QGroupBox(QStringLiteral("Umsatzausblick"), tabProject);
    auto* formOutlook = new QFormLayout(groupOutlook);
    EditSTATUS = new QComboBox(groupOutlook);
    EditSTATUS->setObjectName(QStringLiteral("EditSTATUS"));
    for (const auto& [code, text] : ProjectStates())
        EditSTATUS->addItem(QString::fromUtf8(text), code);
    formOutlook->addRow(QStringLiteral("Status"), EditSTATUS);
    EditERFWAH = readOnlyEdit(groupOutlook, "EditERFWAH");
    formOutlook->addRow(QStringLiteral("Wahrscheinlichkeit"), EditERFWAH);
    EditUMSHOC = readOnlyEdit(groupOutlook, "EditUMSHOC");
    formOutlook->addRow(QStringLiteral("Hochrechnung"), EditUMSHOC);
    projectLayout->addWidget(groupOutlook);

    auto* groupAssign = new QGroupBox(QStringLiteral("Zuordnung"), tabProject);
    auto* formAssign = new QFormLayout(groupAssign);
    formAssign->addRow(QStringLiteral("Adresse"), lineWithButton(groupAssign, "EditADRNUM", &EditADRNUM, &ButtonADRNUM));
    EditPRJDAT = MakeProjectDateEdit(groupAssign, "EditPRJDAT");
    formAssign->addRow(QStringLiteral("Datum"), EditPRJDAT);
    CheckVERTRA = new QCheckBox(groupAssign);
    CheckVERTRA->setObjectName(QStringLiteral("CheckVERTRA"));
    formAssign->addRow(QStringLiteral("Vertraulich"), CheckVERTRA);
    formAssign->addRow(QStringLiteral("Verantwortlich"),
                       lineWithButton(groupAssign, "EditSYSUSR", &EditSYSUSR, &ButtonSYSUSR));
    projectLayout->addWidget(groupAssign);
    projectLayout->addStretch();
    PageControl->addTab(tabProject, QStringLiteral("Projekt"));

    // "Aufwand/Erlös": per measure plan, actual, deviation, percent and bar.
    auto* tabValues = new QWidget(PageControl);
    tabValues->setObjectName(QStringLiteral("TabValues"));
    auto* valuesLayout = new QVBoxLayout(tabValues);
    // Keeps the row's bar in Bars and its labels in ValueLabels for ShowMeasures. The suffix keeps
    // the keys apart where a measure appears on two tabs: LFDKOS is stored as "LFDKOS_INT" and
    // "LFDKOS_EXT". Without it the second grid would replace the labels of the first, which would
    // then never be filled.
    const auto measureGrid = [this](QWidget* parent, const QList<std::pair<const char*, const char*>>& rows,
                                    const QString& barSuffix) {
        for (const TMeasureRow& row : AddMeasureGrid(parent, rows, barSuffix)) {
            Bars << row.Bar;
            ValueLabels[row.Measure + barSuffix] = row.Labels;
        }
    };
    auto* groupHours = new QGroupBox(QStringLiteral("Stunden"), tabValues);
    measureGrid(groupHours, {{"ZEISTD", "Stunden gesamt"}, {"ZEIERL", "Stunden erledigte Tätigk."}}, QString());
    valuesLayout->addWidget(groupHours);
    auto* valueTabs = new QTabWidget(tabValues);
    valueTabs->setObjectName(QStringLiteral("PageControlValues"));
    // The rows marked "=" are not added up in this window. ShowMeasures fills them from a measure
    // of their own, just like the rows above them.
    auto* tabInternal = new QWidget(valueTabs);
    measureGrid(tabInternal,
                {{"LFDKOS", "+ Lfd. Kosten"}, {"STSINT", "+ Stundensätze intern"}, {"EINNET", "+ Artikel EK"},
                 {"GESINT", "= Aufwand"}},
                QStringLiteral("_INT"));
    valueTabs->addTab(tabInternal, QStringLiteral("Aufwand (intern)"));
    auto* tabExternal = new QWidget(valueTabs);
    measureGrid(tabExternal,
                {{"VERNET", "+ Artikel VK"}, {"LFDKOS", "+ Lfd. Kosten"}, {"STSEXT", "+ Stundensätze extern"},
                 {"GESEXT", "= Erlös"}},
                QStringLiteral("_EXT"));
    valueTabs->addTab(tabExternal, QString::fromUtf8("Erlös (extern)"));
    auto* tabContribution = new QWidget(valueTabs);
    measureGrid(tabContribution,
                {{"LFDDEB", "+ Lfd. Kosten"}, {"STSDEB", "+ Stundensätze"}, {"NETDEB", "+ Artikel"},
                 {"GESDEB", "= Deckungsbeitrag"}},
                QString());
    valueTabs->addTab(tabContribution, QStringLiteral("Deckungsbeitrag"));
    valuesLayout->addWidget(valueTabs);
    valuesLayout->addStretch();
    PageControl->addTab(tabValues, QString::fromUtf8("Aufwand/Erlös"));

    // "Arbeitswoche".
    auto* tabWeek = new QWidget(PageControl);
    tabWeek->setObjectName(QStringLiteral("TabWeek"));
    auto* weekLayout = new QVBoxLayout(tabWeek);
    auto* groupWeek = new QGroupBox(QString::fromUtf8("Tage in Arbeitswoche (für Vorgänge)"), tabWeek);
    auto* weekBoxes = new QVBoxLayout(groupWeek);
    const char* dayNames[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
    // CheckWOR is filled in the order of ProjectWorkDays, and the object names follow the columns,
    // for example "CheckWOR_MO". The connections further down index CheckWOR, so this loop has to
    // come first.
    for (int i = 0; i < 7; ++i) {
        auto* box = new QCheckBox(QLatin1String(dayNames[i]), groupWeek);
        box->setObjectName(QStringLiteral("Check") + QLatin1String(ProjectWorkDays[i]));
        weekBoxes->addWidget(box);
        CheckWOR << box;
    }
    weekLayout->addWidget(groupWeek);
    weekLayout->addStretch();
    PageControl->addTab(tabWeek, QStringLiteral("Arbeitswoche"));

    // "Weiteres".
    auto* tabMore = new QWidget(PageControl);
    tabMore->setObjectName(QStringLiteral("TabMore"));
    auto* moreLayout = new QVBoxLayout(tabMore);
    auto* formMore = new QFormLayout();
    formMore->addRow(QString::fromUtf8("Geschäftsjahr"), lineWithButton(tabMore, "EditGSJAHR", &EditGSJAHR, &ButtonGSJAHR));
    formMore->addRow(QString::fromUtf8("Geschäftsbereich"),
                     lineWithButton(tabMore, "EditGESBER", &EditGESBER, &ButtonGESBER));
    // The folder is typed or chosen; "Öffnen" beside it opens it, also for
    // a user who may only read.
    auto* folderRow = new QWidget(tabMore);
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->addWidget(lineWithButton(folderRow, "EditFILFOL", &EditFILFOL, &ButtonFILFOL), 1);
    // Unlike the other fields with a button, this one can be typed in. What is typed is stored as
    // it stands; only a folder chosen from the menu is turned into the placeholder form.
    EditFILFOL->setReadOnly(false);
    EditFILFOL->setMaxLength(500);
    BitBtnFolder = new QPushButton(QStringLiteral("Öffnen"), folderRow);
    BitBtnFolder->setObjectName(QStringLiteral("BitBtnFolder"));
    folderLayout->addWidget(BitBtnFolder);
    formMore->addRow(QStringLiteral("Datei Verzeichnis"), folderRow);
    EditBEWERT = new QComboBox(tabMore);
    EditBEWERT->setObjectName(QStringLiteral("EditBEWERT"));
    formMore->addRow(QStringLiteral("Bewertung"), EditBEWERT);
    moreLayout->addLayout(formMore);
    auto* noteTabs = new QTabWidget(tabMore);
    auto* tabNotice = new QWidget(noteTabs);
    auto* noticeLayout = new QVBoxLayout(tabNotice);
    EditNOTICE = new TDBRichEdit(tabNotice);
    EditNOTICE->setObjectName(QStringLiteral("EditNOTICE"));
    QToolBar* noticeBar = CreateRichEditToolBar(EditNOTICE, tabNotice);
    noticeBar->setWindowTitle(QStringLiteral("Notizen"));
    noticeLayout->addWidget(noticeBar);
    noticeLayout->addWidget(EditNOTICE);
    noteTabs->addTab(tabNotice, QStringLiteral("Notiz"));
    moreLayout->addWidget(noteTabs);
    PageControl->addTab(tabMore, QStringLiteral("Weiteres"));

    PopupFolder = new QMenu(this);
    connect(PopupFolder->addAction(QString::fromUtf8("Verzeichnis auswählen")), &QAction::triggered, this,
            Guarded([this] { ChooseFolder(); }));

    // The buttons.
    auto* buttons = new QHBoxLayout();
    ButtonItems = new QPushButton(QStringLiteral("Elemente"), this);
    ButtonItems->setObjectName(QStringLiteral("ButtonItems"));
    QFont bold = ButtonItems->font();
    bold.setBold(true);
    ButtonItems->setFont(bold);
    ButtonUser = new QPushButton(QStringLiteral("Mitarbeiter"), this);
    ButtonUser->setObjectName(QStringLiteral("ButtonUser"));
    ButtonProduct = new QPushButton(QStringLiteral("Artikel"), this);
    ButtonProduct->setObjectName(QStringLiteral("ButtonProduct"));
    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    // Push buttons in a dialog are auto-default, so Enter in a field could otherwise open one of
    // these sub windows.
    for (QPushButton* b : {ButtonItems, ButtonUser, ButtonProduct, BitBtnExtras})
        b->setAutoDefault(false);
    buttons->addWidget(ButtonItems);
    buttons->addWidget(ButtonUser);
    buttons->addWidget(ButtonProduct);
    buttons->addWidget(BitBtnExtras);
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    root->addLayout(buttons);

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    // Adds one entry to the menu; the order of the calls below is the order on screen. The text is
    // the German source text and is translated at the end of BuildWindow.
    const auto item = [this](const char* name, const char* text) {
        QAction* a = PopupExtras->addAction(QString::fromUtf8(text));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    PopupState = item("PopupState", "Status");
    PopupGraph = item("PopupGraph", "Diagramm");
    PopupInfo = item("PopupInfo", "Notizen/Bilder");
    PopupHistory = item("PopupHistory", "Historie");
    PopupContact = item("PopupContact", "Kontakte");
    PopupInvoice = item("PopupInvoice", "Angebote und Rechnungen");
    PopupNewDocument = item("PopupNewDocument", "Neues Dokument");
    PopupAddToFolder = item("PopupAddToFolder", "In Sammelmappe einfügen");
    PopupExtras->addSeparator();
    PopupVariantSave = item("PopupVariantSave", "Als Vorlage speichern");
    PopupVariantLoad = item("PopupVariantLoad", "Aus Vorlage laden");

    // The module flags.
    ButtonUser->setEnabled(UserMODUSR);
    ButtonProduct->setEnabled(UserMODART);
    PopupHistory->setEnabled(UserMODARC);
    PopupInvoice->setEnabled(UserMODFAK);
    PopupNewDocument->setEnabled(UserMODARC);
    PopupAddToFolder->setEnabled(UserMODARC);

    // The item tree can change the project's figures, so the record is read again once exec() has
    // returned. The same holds for the other calls that pass true to RunSubWindow.
    connect(ButtonItems, &QPushButton::clicked, this, Guarded([this] {
        RunSubWindow(
            [this] {
                TPJ_ProjectTree_Form tree(this);
                tree.LoadPRJNUM(ActiveNumber(), EditPRJTXT->text());
                tree.exec();
            },
            true);
    }));
    connect(ButtonUser, &QPushButton::clicked, this, Guarded([this] {
        RunSubWindow([this] { ShowProjectMembers(this, ActiveNumber(), EditPRJTXT->text()); }, true);
    }));
    connect(ButtonProduct, &QPushButton::clicked, this, Guarded([this] {
        RunSubWindow([this] { ShowProjectProducts(this, ActiveNumber(), EditPRJTXT->text()); }, true);
    }));
    connect(PopupState, &QAction::triggered, this, Guarded([this] {
        RunSubWindow([this] { ShowProjectState(this, ActiveNumber(), RecordValue("PRJTXT").toString()); }, false);
    }));
    connect(PopupGraph, &QAction::triggered, this, Guarded([this] {
        RunSubWindow([this] { ShowProjectGraph(this, ActiveNumber(), RecordValue("PRJTXT").toString()); }, true);
    }));
    connect(PopupHistory, &QAction::triggered, this, Guarded([this] {
        RunSubWindow(
            [this] {
                Services::Archive().ShowHistory(this, RecordValue("PRJTXT").toString(), QStringLiteral("PRJ"), ActiveNumber(),
                                                RecordValue("ADRNUM").toInt());
            },
            false);
    }));
    connect(PopupContact, &QAction::triggered, this, Guarded([this] {
        // A null address goes on as -1, the number that stands for "no address" when a project is
        // stored here too. toInt() alone would turn the null into 0.
        RunSubWindow(
            [this] {
                ShowProjectContacts(this, RecordValue("PRJTXT").toString(), ActiveNumber(),
                                    RecordValue("ADRNUM").isNull() ? -1 : RecordValue("ADRNUM").toInt());
            },
            false);
    }));
    connect(PopupInvoice, &QAction::triggered, this, Guarded([this] {
        RunSubWindow(
            [this] {
                Services::Invoices().ShowProjectInvoices(this, RecordValue("PRJTXT").toString(), ActiveNumber(),
                                                         RecordValue("ADRNUM").isNull() ? -1 : RecordValue("ADRNUM").toInt());
            },
            false);
    }));
    connect(PopupVariantSave, &QAction::triggered, this, Guarded([this] {
        // The last argument separates saving as a template (true) from loading one (false). Both
        // read the project again afterwards.
        RunSubWindow([this] { ShowProjectVariants(this, ActiveNumber(), true); }, true);
    }));
    connect(PopupVariantLoad, &QAction::triggered, this, Guarded([this] {
        // Told before the windows open, not by the database afterwards.
        if (Global_DBFunctions_Form->IBCheckReadOnly(kc::projects::VariantLoadTables(), true))
            return;
        RunSubWindow([this] { ShowProjectVariants(this, ActiveNumber(), false); }, true);
    }));
    // Does not go through RunSubWindow: only the project number is handed over, and a pending
    // change stays pending.
    connect(PopupAddToFolder, &QAction::triggered, this,
            Guarded([this] { AddRecordToFolder(this, QStringLiteral("PRJ"), ActiveNumber()); }));
    connect(PopupNewDocument, &QAction::triggered, this, Guarded([this] {
        RunSubWindow(
            [this] {
                // Checked only after the pending change has been posted. When the document table
                // is read-only no document is started, but the project's change is stored all the
                // same.
                if (!Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_DK00001"), true))
                    Services::Archive().NewDocument(this, QStringLiteral("PRJ"), ActiveNumber(), QString(), -1);
            },
            false);
    }));
    connect(PopupInfo, &QAction::triggered, this, Guarded([this] {
        RunSubWindow(
            [this] {
                ShowInfoWindow(this, QStringLiteral("T_PJ00051"), QStringLiteral("T_PJ00050"), QStringLiteral("PRJNUM"),
                               ActiveNumber());
            },
            false);
    }));
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });

    // The field shows the text column PJGTXT while the choice is written to the code column
    // PRJGRP. The business area works the same way with GESTXT and GESBER; the business year has
    // no text column, so its number itself is shown.
    connect(ButtonPJGTXT, &QToolButton::clicked, this, Guarded([this] {
        ChooseCode(QStringLiteral("T_ST00300"), QStringLiteral("PRJGRP"), QStringLiteral("PJGTXT"), "PRJGRP", false);
    }));
    connect(ButtonGSJAHR, &QToolButton::clicked, this, Guarded([this] {
        ChooseCode(QStringLiteral("T_ST00010"), QStringLiteral("GSJAHR"), QString(), "GSJAHR", true);
    }));
    connect(ButtonGESBER, &QToolButton::clicked, this, Guarded([this] {
        ChooseCode(QStringLiteral("T_ST00011"), QStringLiteral("GESBER"), QStringLiteral("GESTXT"), "GESBER", false);
    }));
    connect(ButtonADRNUM, &QToolButton::clicked, this, Guarded([this] { ChooseAddress(); }));
    connect(ButtonSYSUSR, &QToolButton::clicked, this, Guarded([this] { ChooseUser(); }));
    connect(ButtonFILFOL, &QToolButton::clicked, this, [this] { PopupFolder->popup(QCursor::pos()); });
    connect(BitBtnFolder, &QPushButton::clicked, this, Guarded([this] { OpenFileFolder(); }));

    // What the user changes is stored at once.
    connect(EditPRJTXT, &QLineEdit::editingFinished, this, Guarded([this] {
        // editingFinished also comes when the field merely loses focus. isModified() is true only
        // after typing, so an untouched text is not posted.
        if (!m_loading && EditPRJTXT->isModified())
            PostRecordValue("PRJTXT", EditPRJTXT->text());
        // Enter and the loss of focus afterwards both send the signal. Clearing the mark here
        // makes the second one do nothing.
        EditPRJTXT->setModified(false);
    }));
    connect(EditPRJDAT, &QDateEdit::dateChanged, this, Guarded([this] {
        // dateChanged is also sent when the program sets the date, unlike clicked and activated.
        // The check of m_loading is therefore essential here, and isVisible() further rules out
        // changes made before the window is shown.
        if (!m_loading && isVisible())
            PostRecordValue("PRJDAT", DateEditValue(EditPRJDAT));
    }));
    connect(CheckISACTI, &QCheckBox::clicked, this, Guarded([this](bool on) {
        if (!m_loading)
            PostRecordValue("ISACTI", ProjectFlag(on));
    }));
    // i is captured by value, so each box keeps its own column. By reference, the handlers would
    // use a loop variable that no longer exists.
    for (int i = 0; i < 7; ++i)
        connect(CheckWOR[i], &QCheckBox::clicked, this, Guarded([this, i](bool on) {
            if (!m_loading)
                PostRecordValue(ProjectWorkDays[i], ProjectFlag(on));
        }));
    // activated comes only from a choice by the user, not from setCurrentIndex in ShowValues. The
    // item data holds the code, so "Läuft" is posted as "RUN" and the blank entry as its empty
    // code.
    connect(EditSTATUS, qOverload<int>(&QComboBox::activated), this, Guarded([this](int index) {
        if (!m_loading)
            PostRecordValue("STATUS", EditSTATUS->itemData(index));
    }));

    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
    // The menu entries are actions and not widgets of the form, so their texts are translated one
    // by one here and for PopupFolder below.
    for (QAction* a : PopupExtras->actions())
        a->setText(TranslateText(a->text()));
    for (QAction* a : PopupFolder->actions())
        a->setText(TranslateText(a->text()));
    if (Global_Layout_Form && !Global_Layout_Form->ImageListStars.isEmpty())
        TGlobal_Layout_Form::LoadGridImageComboBox(EditBEWERT, Global_Layout_Form->ImageListStars, QString());
    // Without star images the ratings are drawn as text: entry 3 reads "★★★" and carries the
    // number 3, and entry 0 is blank. ShowValues finds the entry by this number.
    if (EditBEWERT->count() == 0)
        for (int i = 0; i <= 5; ++i)
            EditBEWERT->addItem(QString(i, QChar(0x2605)), i);
    // Takes the larger value in each direction: with a minimum of 600 x 500 the window opens at
    // 600 x 600. It is done last because translated texts can change the minimum size.
    resize(QSize(560, 600).expandedTo(minimumSizeHint()));
}

// Opens a project by its number alone, with no presets for business year, business area or
// address.
bool TPJ_ProjectEdit_Form::LoadPRJNUM(int iPRJNUM) { return LoadPRJNUM(QString(), -1, -1, -1, iPRJNUM); }

// Opens project iPRJNUM, or creates one with the given presets, and fills the window. An empty
// iGSJAHR and -1 for iGESBER or iADRNUM mean "not given". Returns false when the record could not
// be opened; the editors are then not filled, and the caller should not show the window.
bool TPJ_ProjectEdit_Form::LoadPRJNUM(const QString& iGSJAHR, int iGESBER, int /*iPERIOD*/, int iADRNUM,
                                      int iPRJNUM)
{
    m_loading = true;
    // Clears m_loading on every way out, including the early return and an exception. If the flag
    // stayed set, the handlers would silently drop whatever the user changes.
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    const bool opened = OpenRecord(
        iPRJNUM,
        [] {
            // The number for a new project comes from the procedure P_PJ00001N, asked for the
            // current tenant.
            return IBSQL::SelectValue(MainConnector.Transaction, QStringLiteral("select PRJNUM from P_PJ00001N(:M)"),
                                      {{QStringLiteral("M"), CurrentMANDAT}})
                .toInt();
        },
        [&](IBTable* table) {
            // The starting values of a new project: today's date, a translated default text,
            // active, and rating 0.
            table->FieldByName(QStringLiteral("PRJDAT"))->SetValue(QDate::currentDate());
            table->FieldByName(QStringLiteral("PRJTXT"))->SetValue(TranslateText(QStringLiteral("Neues Projekt")));
            table->FieldByName(QStringLiteral("ISACTI"))->SetValue(ProjectFlag(true));
            table->FieldByName(QStringLiteral("BEWERT"))->SetValue(0);
            // Year and business area are written only when given, so otherwise the columns keep
            // what they already hold. The address is always written, with -1 for none.
            if (!iGSJAHR.isEmpty())
                table->FieldByName(QStringLiteral("GSJAHR"))->SetValue(iGSJAHR);
            if (iGESBER != -1)
                table->FieldByName(QStringLiteral("GESBER"))->SetValue(iGESBER);
            table->FieldByName(QStringLiteral("ADRNUM"))->SetValue(iADRNUM);
        });
    if (!opened)
        return false;
    // The creator shows in the caption only when it is another user.
    if (!IsNewRecord())
        setWindowTitle(ProjectEditCaption(RecordValue("CREUSR").toString(), MainConnector.User));
    ShowValues();
    // Read-only: every field of every tab (however deep it lies in its
    // groups) and the tool bar of the notes.
    if (RecordTable->ReadOnly) {
        TGlobal_Layout_Form::DisableAllFields(this, {BitBtnOK, BitBtnCancel});
        TGlobal_Layout_Form::DisableBarManager(this);
    } else {
        // Puts a writable record into edit state at once; a read-only one must not get there.
        EditRecord();
    }
    return true;
}

// Copies the record into the editors and changes nothing in it. It is called after loading and
// after each rereading, so what stands in an editor without having been handed over is replaced by
// the record's value.
void TPJ_ProjectEdit_Form::ShowValues()
{
    // The earlier value is restored at the end instead of false, because LoadPRJNUM calls this
    // while its own loading is still under way.
    const bool loading = m_loading;
    m_loading = true;
    EditPRJTXT->setText(RecordValue("PRJTXT").toString());
    EditPRJTXT->setModified(false);
    EditPJGTXT->setText(RecordValue("PJGTXT").toString());
    CheckISACTI->setChecked(RecordValue("ISACTI").toString() == QLatin1String("T"));
    const int state = EditSTATUS->findData(RecordValue("STATUS").toString());
    EditSTATUS->setCurrentIndex(state < 0 ? 0 : state);
    const QLocale locale;
    // Probability and forecast are not taken from the open record but read by project number and
    // tenant. The helper serves both, so despite its name it also delivers the percentage.
    const auto money = [this](const char* column) {
        return ReadProjectValue(MainConnector.Transaction, CurrentMANDAT, ActiveNumber(), QLatin1String(column));
    };
    EditERFWAH->setText(money("ERFWAH").Text(1, locale) + QStringLiteral(" %"));
    EditUMSHOC->setText(money("UMSHOC").Text(2, locale));
    // ProjectAddressName gets a function that reads a column of this record and builds the name
    // from it. An empty name is shown as TextNone, as is a missing responsible user below.
    const QString address = ProjectAddressName([this](const char* column) { return RecordValue(column); });
    EditADRNUM->setText(address.isEmpty() ? TextNone : address);
    ShowDateValue(EditPRJDAT, RecordValue("PRJDAT"));
    CheckVERTRA->setChecked(RecordValue("VERTRA").toString() == QLatin1String("T"));
    EditSYSUSR->setText(RecordValue("SYSUSR").toString().isEmpty() ? TextNone : RecordValue("SYSUSR").toString());
    for (int i = 0; i < 7; ++i)
        CheckWOR[i]->setChecked(RecordValue(ProjectWorkDays[i]).toString() == QLatin1String("T"));
    EditGSJAHR->setText(RecordValue("GSJAHR").toString());
    EditGESBER->setText(RecordValue("GESTXT").toString());
    EditFILFOL->setText(RecordValue("FILFOL").toString());
    const int rating = EditBEWERT->findData(RecordValue("BEWERT").toInt());
    EditBEWERT->setCurrentIndex(rating < 0 ? 0 : rating);
    EditNOTICE->SetRtf(RecordValue("NOTICE").toString());
    ShowMeasures();
    m_loading = loading;
}

// Reads the measures once and spreads them over the grids that BuildWindow registered. The figures
// come from the database by project number, so changes made in the sub windows show up only after
// another call.
void TPJ_ProjectEdit_Form::ShowMeasures()
{
    const QLocale locale;
    const QList<TProjectMeasure> measures = ReadProjectMeasures(MainConnector.Transaction, CurrentMANDAT, ActiveNumber());
    // A measure that is not in the list yields a default-constructed one, so a row without data
    // needs no special case.
    const auto find = [&](const QString& name) {
        for (const TProjectMeasure& m : measures)
            if (m.Name == name)
                return m;
        return TProjectMeasure{};
    };
    for (auto it = ValueLabels.cbegin(); it != ValueLabels.cend(); ++it) {
        QString name = it.key();
        // Takes the tab's suffix off again: "LFDKOS_INT" and "LFDKOS_EXT" both look up "LFDKOS"
        // and show the same figures on both tabs.
        name.remove(QStringLiteral("_INT")).remove(QStringLiteral("_EXT"));
        const TProjectMeasure m = find(name);
        const bool hours = name == QLatin1String("ZEISTD") || name == QLatin1String("ZEIERL");
        const QString unit = hours ? QStringLiteral(" Std") : QString();
        // The labels lie in the order plan, actual, deviation, so a row must bring at least these
        // three. The hour rows get " Std" after the number.
        it.value()[0]->setText(m.Plan.Text(2, locale) + unit);
        it.value()[1]->setText(m.Actual.Text(2, locale) + unit);
        it.value()[2]->setText(m.Deviation().Text(2, locale) + unit);
    }
    // The cast is unchecked, so nothing but project bars may be put into Bars. Which measure a bar
    // shows is read from its "measure" property.
    for (QWidget* bar : Bars)
        static_cast<TProjectBar*>(bar)->SetPercent(find(bar->property("measure").toString()).Percent());
}

// Moves the editors' contents into the record without posting them. Nothing happens when no record
// is open, the table is empty or the record is read-only.
void TPJ_ProjectEdit_Form::HandOverEditors()
{
    if (!RecordTable->Active() || RecordTable->IsEmpty() || RecordTable->ReadOnly)
        return;
    // The values without a message of their own go with the next post.
    const QList<std::pair<const char*, QVariant>> values = {
        {"VERTRA", ProjectFlag(CheckVERTRA->isChecked())},
        {"BEWERT", EditBEWERT->currentData().isValid() ? EditBEWERT->currentData() : QVariant(EditBEWERT->currentIndex())},
        {"FILFOL", EditFILFOL->text()},
        {"NOTICE", EditNOTICE->Rtf()},
        {"PRJTXT", EditPRJTXT->text()}};
    // Compares first, so that only a value that differs puts the record into edit state and counts
    // as a change. PRJTXT is in the list as well, to catch a text whose editingFinished has not
    // come yet.
    for (const auto& [column, value] : values) {
        TField* field = RecordTable->FieldByName(QLatin1String(column));
        if (field->Value() != value) {
            EditRecord();
            field->SetValue(value);
        }
    }
}

// Lets the user pick a value from a code table and writes it to iColumn. OK with a value stores
// it, "no selection" stores null, and any other result, or OK without a value, leaves the column
// alone.
void TPJ_ProjectEdit_Form::ChooseCode(const QString& iTable, const QString& iNumberField, const QString& iTextField,
                                      const char* iColumn, bool iNumberShown)
{
    QString chosen;
    const int result = SelectCodeTableValue(this, iTable, iNumberField, iTextField, RecordValue(iColumn).toString(),
                                            iNumberShown, chosen);
    if (result == DialogResult::OK && !chosen.isEmpty())
        PostRecordValue(iColumn, chosen, false);
    else if (result == DialogResult::NoSelection)
        PostRecordValue(iColumn, QVariant(), false);
}

// "No selection" is stored as -1 and not as null, the same value a new project without an address
// gets. Cancelling changes nothing. The result is read from LastDialogResult, so no other dialog
// may run between exec() and the check.
void TPJ_ProjectEdit_Form::ChooseAddress()
{
    TAD_AddressSelect_Form select(this);
    select.LoadADRNUM(RecordValue("ADRNUM").toInt(), true, false, -1, QString());
    select.exec();
    if (LastDialogResult == DialogResult::OK)
        PostRecordValue("ADRNUM", select.SelectedADRNUM);
    else if (LastDialogResult == DialogResult::NoSelection)
        PostRecordValue("ADRNUM", -1);
}

// Only the first selected user is taken, as a project has one responsible user. "No selection"
// stores null, which ShowValues displays as TextNone.
void TPJ_ProjectEdit_Form::ChooseUser()
{
    if (!SelectUser(RecordValue("SYSUSR").toString(), true, false))
        return;
    if (LastDialogResult == DialogResult::OK && !SelectedValues.isEmpty())
        PostRecordValue("SYSUSR", SelectedValues.first());
    else if (LastDialogResult == DialogResult::NoSelection)
        PostRecordValue("SYSUSR", QVariant());
}

// The dialog starts from the real path and returns the choice in the same variable; the field then
// shows the placeholder form again.
void TPJ_ProjectEdit_Form::ChooseFolder()
{
    QString folder = ProjectFolderToOpen(EditFILFOL->text(), SettingServerFolder);
    if (!SelectFolder(TranslateText(QStringLiteral("Datei Verzeichnis")), folder))
        return;
    EditFILFOL->setText(ProjectFolderToStore(folder, SettingServerFolder));
    // setText posts nothing, and this field has no handler of its own. Handing over here puts the
    // chosen folder into the record right away.
    HandOverEditors();
}

// Uses the text in the field and not the stored column, so a path just typed can be opened before
// it is saved.
void TPJ_ProjectEdit_Form::OpenFileFolder()
{
    OpenFolder(ProjectFolderToOpen(EditFILFOL->text(), SettingServerFolder));
}

// iOpen must not return before its window is closed, or the record would be read again too early.
// When the pending change cannot be posted, the window is not opened, so that it does not work on
// a state the user has not stored.
void TPJ_ProjectEdit_Form::RunSubWindow(const std::function<void()>& iOpen, bool iReload)
{
    if (!PostPendingChange())
        return;
    iOpen();
    if (iReload)
        ReloadProject();
    // Posting ended the edit state; this takes it up again for further typing, also when the
    // record was not read again.
    EditRecord();
}

void TPJ_ProjectEdit_Form::ReloadProject()
{
    if (!RecordTable->Active())
        return;
    // A record still being edited is settled first. If that fails, nothing is closed, and the
    // user's input stays in the window.
    if (RecordTable->Editing() && !Global_DBFunctions_Form->DBCheckTableState(RecordTable))
        return;
    // Closing and opening the table makes it fetch the record anew. The editors still hold the old
    // values at that point, so ShowValues has to follow before editing goes on; otherwise
    // HandOverEditors would take them for changes and write them back.
    RecordTable->Close();
    Global_DBFunctions_Form->IBOpenTable(RecordTable);
    ShowValues();
    EditRecord();
}
