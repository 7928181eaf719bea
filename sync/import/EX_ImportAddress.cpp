/*
 * Lets the user map the columns of a text file to address fields, give defaults for empty ones,
 * run the import and read its log, each on a page of its own. TImportAddressSettings is the common
 * currency: ShowSettings puts it into the widgets, Settings reads it back, and it goes to the
 * registry, to a parameter file or into TImportAddressRun. The rows of Grid1 follow ImportFields,
 * and the row number is also the key in Columns, so these orders must stay the same.
 * RenewColumnCaptions rebuilds the column lists whenever file, separator or encoding change.
 */
#include "sync/import/EX_ImportAddress.h"

#include "core/app/Global_Bar.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/FileNames.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/forms/Guard.h"
#include "platform/ib/IBSQL.h"
#include "sync/import/EX_ImportAddressWork.h"
#include "sync/import/EX_TextFile.h"
#include "toolkit/print/Global_Print.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Exchange;

namespace {

QString ImportTr(const char* text) { return TranslateText(QString::fromUtf8(text)); }

// The captions of the defaults, in the order of ImportDefaultNames.
const char* DefaultCaption(const QString& name)
{
    // Built once at the first call. A name without an entry gives an empty caption, so a new
    // default name needs its line here as well.
    static const QMap<QString, const char*> captions = {
        {QStringLiteral("ABTEIL"), "Abteilung"}, {QStringLiteral("POSITI"), "Position"},
        {QStringLiteral("KONZER"), "Konzern"},   {QStringLiteral("GESBER"), "Geschäftsbereich"},
        {QStringLiteral("KATEGO"), "Kategorie"}, {QStringLiteral("GEBIET"), "Gebiet"},
        {QStringLiteral("BETREU"), "Betreuer"},  {QStringLiteral("BRANCH"), "Branche"},
        {QStringLiteral("STATUS"), "Status"},    {QStringLiteral("PRUEFU"), "Prüfung"},
        {QStringLiteral("STADAT"), "Status ab dem"}};
    return captions.value(name, "");
}

// Builds the two entries of a file dialog, for instance "Text Datei (*.txt *.csv)" before
// translation, followed by the one for all files. Callers join them with ";;", the separator Qt
// expects between filters.
QStringList FileFilters(const char* kind, const char* pattern)
{
    return {TranslateText(QString::fromUtf8(kind)) + QStringLiteral(" (%1)").arg(QLatin1String(pattern)),
            TranslateText(QStringLiteral("Alle Dateien")) + QStringLiteral(" (*)")};
}

} // namespace

TEX_ImportAddress_Form::TEX_ImportAddress_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("EX_ImportAddress_Form"));
    setWindowTitle(QStringLiteral("Adressen aus Textdatei importieren"));
    resize(640, 600);
    auto* main = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    main->addWidget(PageControl, 1);

    // --- Parameter
    TabParam = new QWidget;
    TabParam->setObjectName(QStringLiteral("TabParam"));
    PageControl->addTab(TabParam, QStringLiteral("Parameter"));
    {
        auto* page = new QVBoxLayout(TabParam);
        auto* form = new QFormLayout;
        auto* fileRow = new QHBoxLayout;
        EditFile = new QLineEdit(TabParam);
        EditFile->setObjectName(QStringLiteral("EditFile"));
        ButtonFile = new QPushButton(QStringLiteral("..."), TabParam);
        ButtonFile->setObjectName(QStringLiteral("ButtonFile"));
        fileRow->addWidget(EditFile, 1);
        fileRow->addWidget(ButtonFile);
        form->addRow(new QLabel(QStringLiteral("Datei"), TabParam), fileRow);
        EditSeparator = new QComboBox(TabParam);
        EditSeparator->setObjectName(QStringLiteral("EditSeparator"));
        // The item data is the character code of the separator (9 tab, 59 semicolon, 44 comma).
        // This number goes into the settings, so the captions may change but the codes may not.
        EditSeparator->addItem(QStringLiteral("Tabulator (empfohlen)"), 9);
        EditSeparator->addItem(QStringLiteral("Semikolon"), 59);
        EditSeparator->addItem(QStringLiteral("Komma"), 44);
        form->addRow(new QLabel(QStringLiteral("Feldtrenner"), TabParam), EditSeparator);
        EditEncoding = new QComboBox(TabParam);
        EditEncoding->setObjectName(QStringLiteral("EditEncoding"));
        EditEncoding->addItem(QStringLiteral("Automatisch erkennen"), int(TTextEncoding::Automatic));
        EditEncoding->addItem(QStringLiteral("UTF-8"), int(TTextEncoding::Utf8));
        EditEncoding->addItem(QStringLiteral("Windows-1252 (ANSI)"), int(TTextEncoding::Windows1252));
        form->addRow(new QLabel(QStringLiteral("Zeichensatz"), TabParam), EditEncoding);
        page->addLayout(form);
        auto* checks = new QHBoxLayout;
        // Each entry holds the address of a member pointer, so the loop below can create the box
        // and store it in the member at the same time.
        const struct {
            QCheckBox** box;
            const char* name;
            const char* text;
        } boxes[] = {{&CheckNoHeader, "CheckNoHeader", "Erste Zeile überspringen"},
                     {&CheckTrim, "CheckTrim", "Leerzeichen entfernen"},
                     {&CheckLog, "CheckLog", "Nur Fehler protokollieren"},
                     {&CheckAddRef, "CheckAddRef", "Schlüssel ggf. anlegen"}};
        for (const auto& b : boxes) {
            *b.box = new QCheckBox(QString::fromUtf8(b.text), TabParam);
            (*b.box)->setObjectName(QLatin1String(b.name));
            checks->addWidget(*b.box);
        }
        checks->addStretch(1);
        page->addLayout(checks);
        const QList<TImportField>& fields = ImportFields();
        // One row per field; the count is fixed from here on. Settings and ShowSettings walk the
        // same rows and expect a combo box in column 1 of each.
        Grid1 = new QTableWidget(int(fields.size()), 2, TabParam);
        Grid1->setObjectName(QStringLiteral("Grid1"));
        Grid1->setHorizontalHeaderLabels({QStringLiteral("Feld in Adresse"), QStringLiteral("Spalte in Textdatei")});
        Grid1->verticalHeader()->setDefaultSectionSize(Grid1->fontMetrics().height() + 10);
        Grid1->verticalHeader()->hide();
        Grid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        Grid1->horizontalHeader()->setStretchLastSection(true);
        Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
        for (int row = 0; row < fields.size(); ++row) {
            auto* caption = new QTableWidgetItem(TranslateText(QString::fromUtf8(fields[row].CAPTIO)));
            // Leaves out the editable flag, so the field names can be selected but not changed.
            caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            Grid1->setItem(row, 0, caption);
            // The box stays empty for now. Its entries depend on the file and are filled by
            // RenewColumnCaptions, which ShowSettings calls towards the end of the constructor.
            auto* box = new QComboBox(Grid1);
            box->setObjectName(QLatin1String(fields[row].FLDNAM));
            box->setFrame(false);
            Grid1->setCellWidget(row, 1, box);
        }
        page->addWidget(Grid1, 1);
        auto* hint = new QLabel(QStringLiteral("* Überprüfen Sie vor dem Import, ob die Schlüsselfelder in den Adress-Stammdaten "
                                               "angelegt sind (sofern sie nicht automatisch angelegt werden, siehe Einstellungen)."),
                                TabParam);
        hint->setObjectName(QStringLiteral("LabelHintParam"));
        hint->setWordWrap(true);
        page->addWidget(hint);
    }

    // --- Defaults
    TabDefault = new QWidget;
    TabDefault->setObjectName(QStringLiteral("TabDefault"));
    PageControl->addTab(TabDefault, QStringLiteral("Vorgaben wenn leer"));
    {
        auto* page = new QVBoxLayout(TabDefault);
        auto* form = new QFormLayout;
        for (const QString& name : ImportDefaultNames()) {
            auto* label = new QLabel(QString::fromUtf8(DefaultCaption(name)), TabDefault);
            // The date is the one default without a key table, so it gets a text field and is not
            // entered in DefaultCodes. Settings and ShowSettings therefore treat it separately.
            if (name == QLatin1String("STADAT")) {
                EditSTADAT = new QLineEdit(TabDefault);
                EditSTADAT->setObjectName(QStringLiteral("EditSTADAT"));
                EditSTADAT->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
                EditSTADAT->setMaximumWidth(120);
                form->addRow(label, EditSTADAT);
                continue;
            }
            auto* box = new QComboBox(TabDefault);
            box->setObjectName(QStringLiteral("Edit") + name);
            // The empty first entry stands for "no default". The Delete key returns to it by index
            // 0, so it has to stay first.
            box->addItem(QString(), QString());
            // The field's own description names the key table and its code and text columns. Names
            // cannot be bound as parameters, so they are put into the statement as text, while the
            // tenant is bound.
            const TImportField& f = ImportFields()[ImportFieldIndex(name)];
            // Without a transaction the lists keep only their empty entry.
            if (MainConnector.Transaction)
                for (const QVariantList& r : IBSQL::SelectRows(
                         MainConnector.Transaction,
                         QStringLiteral("select %1, %2 from %3 where MANDAT = :MANDAT order by %2")
                             .arg(QLatin1String(f.REFNUM), QLatin1String(f.REFTXT), QLatin1String(f.REFTAB)),
                         {{QStringLiteral("MANDAT"), CurrentMANDAT}}))
                    box->addItem(r[1].toString(), r[0].toString());
            // Makes Delete and Backspace clear the box, see eventFilter.
            box->installEventFilter(this);
            DefaultCodes.insert(name, box);
            form->addRow(label, box);
        }
        page->addLayout(form);
        auto* hint = new QLabel(QStringLiteral("* Um einen Eintrag zu löschen, benutzen Sie die Entf.- bzw. Rückschritt-Taste."),
                                TabDefault);
        hint->setObjectName(QStringLiteral("LabelHintDefault"));
        hint->setWordWrap(true);
        page->addWidget(hint);
        page->addStretch(1);
    }

    // --- Log
    TabLog = new QWidget;
    TabLog->setObjectName(QStringLiteral("TabLog"));
    PageControl->addTab(TabLog, QStringLiteral("Protokoll"));
    {
        auto* page = new QVBoxLayout(TabLog);
        MemoLog = new QPlainTextEdit(TabLog);
        MemoLog->setObjectName(QStringLiteral("MemoLog"));
        MemoLog->setReadOnly(true);
        MemoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
        page->addWidget(MemoLog);
    }

    auto* buttons = new QHBoxLayout;
    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    ButtonImport = new QPushButton(QStringLiteral("Importieren"), this);
    ButtonImport->setObjectName(QStringLiteral("ButtonImport"));
    BitBtnCancel = new QPushButton(QStringLiteral("Schliessen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    buttons->addWidget(BitBtnExtras);
    buttons->addStretch(1);
    buttons->addWidget(ButtonImport);
    buttons->addWidget(BitBtnCancel);
    main->addLayout(buttons);
    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    QAction* print = PopupExtras->addAction(QStringLiteral("Drucken"));
    print->setObjectName(QStringLiteral("PopupPrint"));
    QAction* save = PopupExtras->addAction(QStringLiteral("Einstellungen in Datei speichern"));
    save->setObjectName(QStringLiteral("PopupSaveParam"));
    QAction* load = PopupExtras->addAction(QStringLiteral("Einstellungen aus Datei laden"));
    load->setObjectName(QStringLiteral("PopupLoadParam"));

    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonImport, &QPushButton::clicked, this, Guarded([this] { ButtonImportClick(); }));
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    connect(print, &QAction::triggered, this, Guarded([this] { PrintClick(); }));
    // A name without the ending gets it appended: "kunden" is saved as "kunden.par", while
    // "kunden.par" stays as it is.
    connect(save, &QAction::triggered, this, Guarded([this] {
                const QString name = QFileDialog::getSaveFileName(this, TGlobal_Layout_Form::SaveDialogTitle(), QString(),
                                                                  FileFilters("Parameter Datei", "*.par").join(QStringLiteral(";;")));
                if (!name.isEmpty())
                    SaveParam(FileTypeSuffix(name, {QStringLiteral("par")}).isEmpty() ? name + QStringLiteral(".par") : name);
            }));
    connect(load, &QAction::triggered, this, Guarded([this] {
                const QString name = QFileDialog::getOpenFileName(this, TGlobal_Layout_Form::OpenDialogTitle(), QString(),
                                                                  FileFilters("Parameter Datei", "*.par").join(QStringLiteral(";;")));
                if (!name.isEmpty())
                    LoadParam(name);
            }));
    // The button holds the focus when the new name is set, so the textChanged handler below renews
    // the column captions at once.
    connect(ButtonFile, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getOpenFileName(this, TGlobal_Layout_Form::OpenDialogTitle(), EditFile->text(),
                                                          FileFilters("Text Datei", "*.txt *.csv").join(QStringLiteral(";;")));
        if (!name.isEmpty())
            EditFile->setText(name);
    });

    // Creation: style, the stored settings, the file's columns, size, translation.
    TGlobal_Layout_Form::SetFormStyle(this);
    PageControl->setCurrentWidget(TabParam);
    // The stored settings are shown before the handlers below are connected, so filling the
    // widgets reads the file's header only once, through ShowSettings.
    TImportAddressSettings settings;
    settings.ReadRegistry();
    ShowSettings(settings);
    // While the user types, the header is not read for every character but when editing ends. A
    // text set by code arrives without focus and is handled by textChanged at once.
    connect(EditFile, &QLineEdit::editingFinished, this, [this] { RenewColumnCaptions(); });
    connect(EditFile, &QLineEdit::textChanged, this, [this] {
        if (!EditFile->hasFocus())
            RenewColumnCaptions();
    });
    connect(EditSeparator, &QComboBox::currentIndexChanged, this, [this] { RenewColumnCaptions(); });
    connect(EditEncoding, &QComboBox::currentIndexChanged, this, [this] { RenewColumnCaptions(); });
    TGlobal_Layout_Form::ReadFormSize(this, true);
    TranslateForm(this);
    SetStandardPrintLayout(windowTitle());
}

TEX_ImportAddress_Form::~TEX_ImportAddress_Form() = default;

QComboBox* TEX_ImportAddress_Form::ColumnBox(int row) const { return qobject_cast<QComboBox*>(Grid1->cellWidget(row, 1)); }

// Takes a snapshot of the widgets. Import, saving and closing all go through it, so a new option
// has to be read here and shown in ShowSettings.
TImportAddressSettings TEX_ImportAddress_Form::Settings() const
{
    TImportAddressSettings s;
    s.File = EditFile->text().trimmed();
    s.Separator = EditSeparator->currentData().toInt();
    s.Encoding = EditEncoding->currentData().toInt();
    s.NoHeader = CheckNoHeader->isChecked();
    s.Trim = CheckTrim->isChecked();
    s.Log = CheckLog->isChecked();
    s.AddRef = CheckAddRef->isChecked();
    // The index is the column number in the file: 0 means the field is not imported, 1 is the
    // first column. An empty box reports -1, which becomes 0.
    for (int row = 0; row < Grid1->rowCount(); ++row)
        s.Columns[row] = qMax(0, ColumnBox(row)->currentIndex());
    // Only chosen codes are entered, so a field without a default is absent from Defaults.
    for (auto it = DefaultCodes.cbegin(); it != DefaultCodes.cend(); ++it)
        if (!it.value()->currentData().toString().isEmpty())
            s.Defaults[it.key()] = it.value()->currentData().toString();
    if (!EditSTADAT->text().trimmed().isEmpty())
        s.Defaults[QStringLiteral("STADAT")] = EditSTADAT->text().trimmed();
    return s;
}

// The order matters: the column lists are rebuilt from the new file first and the columns selected
// afterwards, because an index cannot be selected in a box that has no entries yet.
void TEX_ImportAddress_Form::ShowSettings(const TImportAddressSettings& s)
{
    // Keeps the three widgets from each starting a renewal while only part of the settings is
    // shown; one explicit call follows when all three are set.
    const QSignalBlocker b1(EditFile), b2(EditSeparator), b3(EditEncoding);
    EditFile->setText(s.File);
    const int sep = EditSeparator->findData(s.Separator);
    EditSeparator->setCurrentIndex(sep >= 0 ? sep : 0);
    EditEncoding->setCurrentIndex(qMax(0, EditEncoding->findData(s.Encoding)));
    CheckNoHeader->setChecked(s.NoHeader);
    CheckTrim->setChecked(s.Trim);
    CheckLog->setChecked(s.Log);
    CheckAddRef->setChecked(s.AddRef);
    // A code that is no longer in its key table is not found and falls back to the empty entry.
    for (auto it = DefaultCodes.cbegin(); it != DefaultCodes.cend(); ++it)
        it.value()->setCurrentIndex(qMax(0, it.value()->findData(s.Defaults.value(it.key()))));
    EditSTADAT->setText(s.Defaults.value(QStringLiteral("STADAT")));
    RenewColumnCaptions();
    // Column numbers from outside are held within the 201 entries: 250 becomes 200 and a missing
    // row becomes 0.
    for (int row = 0; row < Grid1->rowCount(); ++row)
        ColumnBox(row)->setCurrentIndex(qBound(0, s.Columns.value(row), 200));
}

// Fills only the three values that reading the header needs, taken from the widgets as they are
// now. Without an existing file the columns are listed by number alone.
void TEX_ImportAddress_Form::RenewColumnCaptions()
{
    TImportAddressSettings s;
    s.File = EditFile->text().trimmed();
    s.Separator = EditSeparator->currentData().toInt();
    s.Encoding = EditEncoding->currentData().toInt();
    const QStringList header = QFileInfo::exists(s.File) ? FileColumnCaptions(s) : QStringList();
    QStringList items;
    items << QLatin1Char('<') + TranslateText(QStringLiteral("Ohne")) + QLatin1Char('>');
    // There are always 200 columns to choose from, even if the header is shorter, so a mapping can
    // be made or kept without the file. Column 7 reads "Spalte 007", and with a header "Spalte 007
    // > " plus its seventh caption.
    for (int c = 1; c <= 200; ++c) {
        QString text = TranslateFormatValue(QStringLiteral("Spalte %s"), QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0')));
        if (c <= header.size())
            text += QStringLiteral(" > ") + header[c - 1];
        items << text;
    }
    for (int row = 0; row < Grid1->rowCount(); ++row) {
        QComboBox* box = ColumnBox(row);
        // The selection is kept by number, not by caption: a field mapped to column 3 stays on
        // column 3 even if another file has something else there.
        const int current = qMax(0, box->currentIndex());
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(items);
        box->setCurrentIndex(current);
    }
}

// Stores the settings before the run, so they are kept whatever the import brings. The log starts
// empty each time and is filled line by line by the run.
void TEX_ImportAddress_Form::ButtonImportClick()
{
    const TImportAddressSettings s = Settings();
    s.WriteRegistry();
    MemoLog->clear();
    TImportAddressRun run(MainConnector.Transaction, CurrentMANDAT, MainConnector.User);
    run.OnLog = [this](int line, const QString& text, bool) {
        MemoLog->appendPlainText(TranslateFormatValue(QStringLiteral("Zeile: %s"), line) + QLatin1Char(' ') + text);
    };
    TImportAddressResult result;
    {
        TProgressBarScope bar(1, false, TranslateText(QStringLiteral("Datei importieren")));
        // Set by the "Abbrechen" button and read by the progress handler. Both refer to this local
        // variable, which is therefore declared outside the two handlers and lives until the run
        // has returned.
        bool cancelled = false;
        if (Global_Bar_Form)
            Global_Bar_Form->ShowCancel([&cancelled] { cancelled = true; });
        QElapsedTimer shown;
        run.OnProgress = [&](int record, int total) {
            // Redraws at the first record and then only when more than 100 ms have passed, so that
            // painting does not slow down a large file.
            if (record == 1 || shown.elapsed() > 100) {
                if (Global_Bar_Form) {
                    // The range is at least 1, because a progress bar with the range 0 to 0 shows
                    // a busy indicator.
                    Global_Bar_Form->ProgressBar->setRange(0, qMax(1, total));
                    Global_Bar_Form->ProgressBar->setValue(record);
                    Global_Bar_Form->repaint();
                }
                // The window of the work is modal: only its "Abbrechen" takes input.
                QCoreApplication::processEvents();
                shown.restart();
            }
            // A click on "Abbrechen" is noticed only while events are processed, so the answer can
            // change to false up to about 100 ms after it.
            return !cancelled;
        };
        result = run.Run(s);
    }
    // Follows the block, so the progress window has been left before the result is shown. With
    // errors the log page then comes to the front.
    ShowMessage(ImportAddressResultText(result));
    if (result.Errors > 0)
        PageControl->setCurrentWidget(TabLog);
}

// A file that cannot be written is reported here and the dialog stays as it was; the captions are
// renewed only after success.
void TEX_ImportAddress_Form::SaveParam(const QString& iFileName)
{
    try {
        Settings().WriteParameterFile(iFileName);
    } catch (const ETextFileError& e) {
        ShowMessage(e.Message());
        return;
    }
    RenewColumnCaptions();
}

void TEX_ImportAddress_Form::LoadParam(const QString& iFileName)
{
    if (!QFileInfo::exists(iFileName))
        return;
    // Starts from what the dialog shows and lets the parameter file be read into it, then shows
    // the whole set again.
    TImportAddressSettings s = Settings();
    s.ReadParameterFile(iFileName);
    // Remembered before the settings are shown and set again afterwards, so the user stays at the
    // same field.
    const int row = Grid1->currentRow();
    ShowSettings(s);
    Grid1->setCurrentCell(row, Grid1->currentColumn());
}

// Prints the page in front: the grid of columns or the log. The page with the defaults has no
// printout, and without Global_Print_Form nothing happens.
void TEX_ImportAddress_Form::PrintClick()
{
    if (!Global_Print_Form)
        return;
    if (PageControl->currentWidget() == TabParam)
        Global_Print_Form->PrintGrid(Grid1);
    else if (PageControl->currentWidget() == TabLog) {
        TReportLink* link = Global_Print_Form->cpMemo;
        link->SetComponent(MemoLog);
        link->ShowCaption = false;
        // The page layout is loaded before printing and saved after it, so changes made to it
        // during printing are kept for the next time.
        Global_Print_Form->LoadPrintLayout(link->PrinterPage);
        Global_Print_Form->ComponentPrinter->Print(true, link);
        Global_Print_Form->SavePrintLayout(link->PrinterPage);
    }
}

// Installed on the boxes with the defaults only. Returning true ends the handling of the key
// there, so the box does not process it a second time.
bool TEX_ImportAddress_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* box = qobject_cast<QComboBox*>(watched);
        if (box && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
            box->setCurrentIndex(0);
            return true;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}

void TEX_ImportAddress_Form::keyPressEvent(QKeyEvent* event)
{
    // F8 goes through reject and so through done, which stores the settings as for every other way
    // of closing.
    if (event->key() == Qt::Key_F8) {
        reject();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

void TEX_ImportAddress_Form::done(int result)
{
    // The flag makes sure that settings and window size are written once, even if done is called
    // again.
    if (!m_closed) {
        m_closed = true;
        // Reads the widgets once more, so changes are kept even if no import was started.
        Settings().WriteRegistry();
        TGlobal_Layout_Form::WriteFormSize(this, false);
    }
    TDialogForm::done(result);
}
