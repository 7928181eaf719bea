/*
 * Fills the translation table from the tab-separated language file and lets the user pick one of
 * its language columns. LoadLanguage sets the order: empty the table, read the file, sort, switch
 * the lookup on, translate the standard and library texts, then drop the entries marked with "@".
 * The choice window, opened by LoadLanguageFile, answers through the global LanguageColumn, which
 * decides the field taken from each line. The start values of the globals are held at the end so
 * that a reset can bring them back.
 */
#include "core/language/Global_LanguageList.h"
#include "core/CoreGlobals.h"
#include "platform/forms/Guard.h"

#include "core/util/FileHelpers.h"
#include "core/util/Global_Functions.h"
#include "core/language/Global_Language.h"
#include "core/language/LibraryTranslation.h"
#include "core/services/StyleService.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "platform/forms/Forms.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/MemTable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

// Zero-based column of the language file that supplies the translations; column 0 holds the German
// keys. TakeChoice sets it from the chosen row.
int LanguageColumn = 1;

// The German texts hold until SetStandardTexts replaces them. A new text belongs in three places:
// here, in SetStandardTexts and in LanguageListStartValues; otherwise it stays German or survives
// a reset.
QString TextNone = QStringLiteral("<Ohne>");
QString TextCompany = QStringLiteral("<Firma>");
QString TextEmpty = QStringLiteral("<Leer>");
QString TextGeneral = QStringLiteral("Allgemein");
QString TextContact = QStringLiteral("Kontakt");
QString TextMarketingCampaign = QStringLiteral("Marketing-Kampagne");
QString TextCampaign = QStringLiteral("Kampagne");
QString TextAddress1Private = QStringLiteral("Adresse 1 (Privat)");
QString TextAddress1Business = QStringLiteral("Adresse 1 (Geschäftlich)");
QString TextAddress2Private = QStringLiteral("Adresse 2 (Privat)");
QString TextAddress2Business = QStringLiteral("Adresse 2 (Geschäftlich)");
QString TextProjectBracket = QStringLiteral("Projekt)");
QString TextProject = QStringLiteral("Projekt");
QString TextOperation = QStringLiteral("Vorgang");
QString TextActivity = QStringLiteral("Tätigkeit");
QString TextOffer = QStringLiteral("Angebot");
QString TextInvoice = QStringLiteral("Rechnung");
QString TextBilling = QStringLiteral("Faktura");
QString TextPurchase = QStringLiteral("Einkauf");
QString TextSale = QStringLiteral("Verkauf");
QString TextNumber = QStringLiteral("Nummer");
QString TextAmount = QStringLiteral("Betrag");
QString TextMarketing = QStringLiteral("Marketing");
QString TextNeutral = QStringLiteral("Neutral");
QString TextPositive = QStringLiteral("Positiv");
QString TextNegative = QStringLiteral("Negativ");
QString TextNumeric = QStringLiteral("Zahl");
QString TextText = QStringLiteral("Text");
QString TextDate = QStringLiteral("Datum");
QString TextSingleChoice = QStringLiteral("Auswahl, einfach");
QString TextMultipleChoice = QStringLiteral("Auswahl, mehrfach");
QString TextChoice = QStringLiteral("Auswahl");
QString TextFile = QStringLiteral("Datei");
QString TextAddress = QStringLiteral("Adresse");
QString TextWebPage = QStringLiteral("Internet Seite");
QString TextProduct = QStringLiteral("Artikel");
QString TextAnd = QStringLiteral("und");
QString TextOr = QStringLiteral("oder");
QString TextPrivate = QStringLiteral("Privat");
QString TextYes = QStringLiteral("ja");
QString TextNo = QStringLiteral("nein");

TGlobal_LanguageList_Form* Global_LanguageList_Form = nullptr;

namespace {

// Has to stay in upper case, because NamesLanguage converts the header field to upper case before
// searching it for this tag.
const QString LanguageTag = QStringLiteral("[LANGUAGE]");
const QString ChoiceSection = QStringLiteral("Forms\\Global_LanguageList_Form");
const QString LastLanguageValue = QStringLiteral("LastLanguage");

bool NamesLanguage(const QString& field) { return field.toUpper().contains(LanguageTag); }

// "<#9>", "<#13>" and "<#10>" stand for a tab, a CR and a LF.
QString Unescape(QString text)
{
    // The file cannot hold these characters themselves, since a tab separates fields and a line
    // break ends the entry, yet the program looks its texts up with the real ones. "A<#13><#10>B"
    // becomes A, CR, LF, B.
    text.replace(QLatin1String("<#9>"), QLatin1String("\t"));
    text.replace(QLatin1String("<#13>"), QLatin1String("\r"));
    text.replace(QLatin1String("<#10>"), QLatin1String("\n"));
    return text;
}

// Looks up the bare word and adds the brackets afterwards, so the file needs the key "Ohne" and
// not "<Ohne>". A translation "None" gives "<None>".
QString TranslatedInBrackets(const char* german)
{
    return QLatin1Char('<') + TranslateText(QString::fromUtf8(german)) + QLatin1Char('>');
}

} // namespace

void LoadLanguage(bool iAllowChoice)
{
    ClearLanguageTable();
    // LanguageLoaded is still off here, so the choice window shows its own button text
    // untranslated.
    LoadLanguageFile(iAllowChoice);
    // The table has to be in order before LanguageLoaded lets lookups use it, and both have to be
    // done before SetStandardTexts, which would otherwise get the German texts back.
    SortLanguageTable(0, int(LanguageTable.size()) - 1);
    LanguageLoaded = true;
    SetStandardTexts();
    // The scheduler's print style captions are translated by the scheduler's
    // print styles when they come.
    TranslateLibraryTexts();
    RemoveLibraryEntries();
    SortLanguageTable(0, int(LanguageTable.size()) - 1);
}

// Appends the usable lines of the language file to LanguageTable in file order; sorting is left to
// LoadLanguage. Without the file the table stays empty and no notice appears.
void LoadLanguageFile(bool iAllowChoice)
{
    const QString fileName = ProgramFolder + QLatin1Char('/') + ProductName + QStringLiteral("_Language.txt");
    if (!QFileInfo::exists(fileName))
        return;
    QStringList lines;
    try {
        lines = ReadTextFileLines(fileName);
    } catch (const std::exception& e) {
        // Reported once; the program runs on untranslated.
        TApplication::ShowException(e);
        return;
    }
    // The first column after the keys applies when no choice is offered or the header names no
    // language.
    LanguageColumn = 1;
    if (iAllowChoice && !lines.isEmpty()) {
        QStringList header;
        SplitTabString(lines.first(), header);
        if (std::any_of(header.begin(), header.end(), NamesLanguage)) {
            TGlobal_LanguageList_Form form;
            // Each field is passed with its column number, and AddLanguage drops those without the
            // tag. A header of "Deutsch [LANGUAGE]", "English [LANGUAGE]" and "Notiz" gives two
            // rows, with the indexes 0 and 1.
            for (int i = 0; i < header.size(); ++i)
                form.AddLanguage(i, header.at(i));
            form.FinishLanguage();
            // The result of exec is not needed: the window has set LanguageColumn by the time it
            // returns.
            form.exec();
        }
        lines.removeFirst();
    }
    // Column 0 is the German text itself. Choosing it leaves the table empty, and every text then
    // passes through unchanged.
    if (LanguageColumn <= 0)
        return;
    QStringList fields;
    for (const QString& line : std::as_const(lines)) {
        SplitTabString(line, fields);
        // The chosen column has to exist in the line: for column 2 at least three fields are
        // needed. Shorter lines are passed over.
        if (fields.size() < LanguageColumn + 1)
            continue;
        const QString& key = fields.at(0);
        const QString& translation = fields.at(LanguageColumn);
        // A text translated by itself is needed only to count as found.
        if (key == translation && !DebugMode)
            continue;
        TLanguageData entry{Unescape(key), Unescape(translation)};
        // An empty field means that the translation is still open. The German text takes its
        // place, so that the lookup finds an entry and never shows an empty text for it.
        if (entry.Translation.isEmpty())
            entry.Translation = entry.Text;
        LanguageTable.append(entry);
    }
}

// Sorts the entries from iLow to iHigh, both included, by their German text; std::sort expects the
// end behind the last entry, hence the + 1. A range outside the table or with fewer than two
// entries is left alone, so the call (0, -1) for an empty table returns at once. Entries with
// equal texts may end up in any order among themselves.
void SortLanguageTable(int iLow, int iHigh)
{
    if (iLow < 0 || iHigh >= LanguageTable.size() || iLow >= iHigh)
        return;
    std::sort(LanguageTable.begin() + iLow, LanguageTable.begin() + iHigh + 1,
              [](const TLanguageData& a, const TLanguageData& b) { return a.Text < b.Text; });
}

// Drops the entries whose key begins with "@". It has to come after TranslateLibraryTexts; from
// here on a lookup of such a key finds nothing.
void RemoveLibraryEntries()
{
    LanguageTable.removeIf([](const TLanguageData& e) { return e.Text.startsWith(QLatin1Char('@')); });
}

// Looks up the German literals and not the present contents of the variables, so a second call
// after loading another language starts from the right keys again.
void SetStandardTexts()
{
    const auto t = [](const char* german) { return TranslateText(QString::fromUtf8(german)); };
    TextNone = TranslatedInBrackets("Ohne");
    TextCompany = TranslatedInBrackets("Firma");
    TextEmpty = TranslatedInBrackets("Leer");
    TextGeneral = t("Allgemein");
    TextContact = t("Kontakt");
    TextMarketingCampaign = t("Marketing-Kampagne");
    TextCampaign = t("Kampagne");
    TextAddress1Private = t("Adresse 1 (Privat)");
    TextAddress1Business = t("Adresse 1 (Geschäftlich)");
    TextAddress2Private = t("Adresse 2 (Privat)");
    TextAddress2Business = t("Adresse 2 (Geschäftlich)");
    TextProjectBracket = t("Projekt)");
    TextProject = t("Projekt");
    TextOperation = t("Vorgang");
    TextActivity = t("Tätigkeit");
    TextOffer = t("Angebot");
    TextInvoice = t("Rechnung");
    TextBilling = t("Faktura");
    TextPurchase = t("Einkauf");
    TextSale = t("Verkauf");
    TextNumber = t("Nummer");
    TextAmount = t("Betrag");
    TextMarketing = t("Marketing");
    TextNeutral = t("Neutral");
    TextPositive = t("Positiv");
    TextNegative = t("Negativ");
    TextNumeric = t("Zahl");
    TextText = t("Text");
    TextDate = t("Datum");
    TextSingleChoice = t("Auswahl, einfach");
    TextMultipleChoice = t("Auswahl, mehrfach");
    TextChoice = t("Auswahl");
    TextFile = t("Datei");
    TextAddress = t("Adresse");
    TextWebPage = t("Internet Seite");
    TextProduct = t("Artikel");
    TextAnd = t("und");
    TextOr = t("oder");
    TextPrivate = t("Privat");
    TextYes = t("ja");
    TextNo = t("nein");
}

// ------------------------------------------------------------ the choice window

TGlobal_LanguageList_Form::TGlobal_LanguageList_Form(QWidget* parent) : TDialogBase(parent)
{
    Global_LanguageList_Form = this;
    setObjectName(QStringLiteral("Global_LanguageList_Form"));
    setWindowTitle(ProductName);
    setWindowIcon(QApplication::windowIcon());
    setFixedSize(360, 240);

    dxMemLanguage = new TMemTable(this);
    dxMemLanguage->setObjectName(QStringLiteral("dxMemLanguage"));
    // The order of the fields matters: RowValue is called with 0 for Index and 1 for Caption in
    // FinishLanguage, CurrentCaption and TakeChoice.
    dxMemLanguage->AddField(QStringLiteral("Index"), TFieldType::ftInteger);
    // The column's header text is empty.
    dxMemLanguage->AddField(QStringLiteral("Caption"), TFieldType::ftString, 200)->DisplayLabel = QStringLiteral(" ");
    dxMemLanguage->KeyFields = {QStringLiteral("Index")};
    dxMemLanguage->Open();
    // The rows are shown once FinishLanguage has them all.
    dxMemLanguage->DisableControls();

    LanguageModel = new TDataSetModel(this);
    LanguageModel->SetDataSource(new TDataSource(dxMemLanguage, this));
    LanguageModel->SetColumns({QStringLiteral("Caption")});
    // The proxy sorts the view and leaves the rows of dxMemLanguage in the order they were added.
    // A row number from the grid therefore has to go through mapToSource before it is used on the
    // table.
    Grid1LanguageView = new QSortFilterProxyModel(this);
    Grid1LanguageView->setObjectName(QStringLiteral("Grid1LanguageView"));
    Grid1LanguageView->setSourceModel(LanguageModel);
    Grid1LanguageView->setSortCaseSensitivity(Qt::CaseInsensitive);

    Grid1 = new QTableView(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setModel(Grid1LanguageView);
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grid1->horizontalHeader()->setSectionsMovable(false);
    Grid1->installEventFilter(this);
    // Closing is the way to choose: double click, OK button and closing keys all call close, and
    // closeEvent then takes the current row.
    connect(Grid1, &QTableView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (index.isValid())
            close();
    }));

    BitBtnOK = new QPushButton(TranslateText(QStringLiteral("OK")), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    connect(BitBtnOK, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid1);
    layout->addLayout(buttons);

    // Centres the window on the primary screen. On a screen of 1920 x 1080 at the origin the
    // centres are (959, 539) and (179, 119), so the window moves to (780, 420).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    Services::Style().SetFormStyle(this);

    auto reg = OpenRegistry();
    iLastLanguage = ReadRegString(*reg, ChoiceSection, LastLanguageValue);
}

TGlobal_LanguageList_Form::~TGlobal_LanguageList_Form()
{
    // Leaves the pointer alone if another window has taken it over.
    if (Global_LanguageList_Form == this)
        Global_LanguageList_Form = nullptr;
}

// Adds a row for a header field that carries the tag and ignores other fields. iIndex is the
// column in the file and is stored with the row, because the row number says nothing about the
// column. Only the tag is cut out: "English [Language]" leaves "English " with its blank.
void TGlobal_LanguageList_Form::AddLanguage(int iIndex, const QString& iCaption)
{
    if (!NamesLanguage(iCaption))
        return;
    QString caption = iCaption;
    caption.remove(LanguageTag, Qt::CaseInsensitive);
    dxMemLanguage->Append();
    dxMemLanguage->FieldByName(QStringLiteral("Index"))->SetValue(iIndex);
    dxMemLanguage->FieldByName(QStringLiteral("Caption"))->SetValue(caption);
    dxMemLanguage->Post();
}

// To be called once, after the last AddLanguage. It looks for the caption chosen last time,
// ignoring case, and falls back to the first row. That row counts in dxMemLanguage and has to be
// mapped for the grid: with German, English and French added in this order, German is row 0 in the
// table but row 2 in the sorted view.
void TGlobal_LanguageList_Form::FinishLanguage()
{
    int current = dxMemLanguage->RecordCount() > 0 ? 0 : -1; // the language added first
    for (int row = 0; row < dxMemLanguage->RecordCount(); ++row)
        if (dxMemLanguage->RowValue(row, 1).toString().compare(iLastLanguage, Qt::CaseInsensitive) == 0) {
            current = row;
            break;
        }
    dxMemLanguage->EnableControls();
    Grid1LanguageView->sort(0, Qt::AscendingOrder);
    if (current >= 0) {
        dxMemLanguage->SetCurrentRow(current);
        Grid1->setCurrentIndex(Grid1LanguageView->mapFromSource(LanguageModel->index(current, 0)));
    }
}

QString TGlobal_LanguageList_Form::CurrentCaption() const
{
    // Without a current cell the mapped index is invalid and its row is -1, which gives an empty
    // text.
    const int row = Grid1LanguageView->mapToSource(Grid1->currentIndex()).row();
    return row >= 0 ? dxMemLanguage->RowValue(row, 1).toString() : QString();
}

void TGlobal_LanguageList_Form::TakeChoice()
{
    // One closing can pass through both done and closeEvent; the flag sees to it that the choice
    // is taken and stored once.
    if (m_taken)
        return;
    m_taken = true;
    hide();
    // With no language to choose from, LanguageColumn and the stored caption stay as they are.
    if (dxMemLanguage->RecordCount() == 0)
        return;
    // If the grid has no current cell, the table's own current row counts, or row 0 at the least.
    // Row 0 exists, as the empty table has been dealt with above.
    int row = Grid1LanguageView->mapToSource(Grid1->currentIndex()).row();
    if (row < 0)
        row = qMax(dxMemLanguage->CurrentRow(), 0);
    LanguageColumn = dxMemLanguage->RowValue(row, 0).toInt();
    auto reg = OpenRegistry();
    // The caption is stored and not the column number, so the language is found again even if its
    // column has moved in the file.
    WriteRegString(*reg, ChoiceSection, LastLanguageValue, dxMemLanguage->RowValue(row, 1).toString());
    CloseRegistry(*reg);
}

// accept and reject both end here, so the current row is taken whatever the result is.
void TGlobal_LanguageList_Form::done(int result)
{
    TakeChoice();
    QDialog::done(result);
}

void TGlobal_LanguageList_Form::closeEvent(QCloseEvent* event)
{
    TakeChoice();
    QDialog::closeEvent(event);
}

namespace {
// Shared by eventFilter and keyPressEvent, so that the same keys close the window whether or not
// the grid has the focus.
bool IsCloseKey(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F8;
}
}

// Catches the closing keys before the focused grid can use them itself; returning true keeps them
// from it.
bool TGlobal_LanguageList_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid1 && event->type() == QEvent::KeyPress && IsCloseKey(static_cast<QKeyEvent*>(event))) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TGlobal_LanguageList_Form::keyPressEvent(QKeyEvent* event)
{
    // Escape is swallowed because QDialog would turn it into reject, which through done would take
    // the current row as the choice.
    if (IsCloseKey(event))
        close();
    else if (event->key() != Qt::Key_Escape) // no cancel
        QDialog::keyPressEvent(event);
}

// --- start values ------------------------------------------------------------

namespace {
// Has to stand below the variables it lists: objects of one source file are initialised in the
// order of their definition, so the German texts and column 1 are already in place when it is
// built.
const kc::platform::TStartValues LanguageListStartValues(
    LanguageColumn, TextNone, TextCompany, TextEmpty, TextGeneral, TextContact, TextMarketingCampaign, TextCampaign,
    TextAddress1Private, TextAddress1Business, TextAddress2Private, TextAddress2Business, TextProjectBracket,
    TextProject, TextOperation, TextActivity, TextOffer, TextInvoice, TextBilling, TextPurchase, TextSale,
    TextNumber, TextAmount, TextMarketing, TextNeutral, TextPositive, TextNegative, TextNumeric, TextText, TextDate,
    TextSingleChoice, TextMultipleChoice, TextChoice, TextFile, TextAddress, TextWebPage, TextProduct, TextAnd,
    TextOr, TextPrivate, TextYes, TextNo);
}

// Puts back the listed variables only; LanguageTable and LanguageLoaded are not among them.
void kc::core::ResetLanguageListGlobals() { LanguageListStartValues.Restore(); }

namespace {
// The constant exists so that its initialisation registers the reset under "core" before any call
// from outside is needed.
const bool LanguageListResetAdded = kc::platform::AddGlobalsReset("core", &kc::core::ResetLanguageListGlobals);
}
