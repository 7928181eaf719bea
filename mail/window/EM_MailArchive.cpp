/*
 * Builds a dialog with three pages and starts the work on archived mails, which the MailArchive
 * functions do on UN_MailLocal_Form. The click handlers share one path: leave without a store,
 * check the conditions, ask or let a file be chosen where needed, make one MailArchive call under
 * a wait cursor and report its count. The compression level is read from the registry when the
 * form is built, used from the radio buttons when saving and written back in done.
 * LastArchiveFolder outlives the form and also serves other file dialogs through
 * ArchiveDialogFolder and RememberArchiveFolder.
 */
#include "mail/window/EM_MailArchive.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/FileHelpers.h"
#include "core/util/Globals.h"
#include "mail/store/MailArchive.h"
#include "mail/store/UN_MailLocal.h"
#include "platform/forms/DialogButtons.h"
#include "platform/forms/Guard.h"
#include "platform/registry/Registry.h"
#include "platform/state/GlobalsReset.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString FormSection = QStringLiteral("Forms\\EM_MailArchive_Form");
const QString LevelName = QStringLiteral("CompressionLevel");

// Qt separates filters by two semicolons and takes the pattern from the brackets, so these parts
// stay outside the translated texts.
QString ArchiveFilter()
{
    return TranslateText(QStringLiteral("Archivdatei")) + QStringLiteral(" (*.emails);;")
           + TranslateText(QStringLiteral("Alle Dateien")) + QStringLiteral(" (*)");
}

} // namespace

// Empty until a file has been chosen, and set back to that by ResetMailArchiveGlobals.
QString LastArchiveFolder;

QString ArchiveDialogFolder()
{
    // Tested at each use, because the folder may have been deleted or its drive removed since. An
    // empty value fails the test too and leads to the documents folder.
    return QFileInfo(LastArchiveFolder).isDir() ? LastArchiveFolder : DocumentsFolder;
}

void RememberArchiveFolder(const QString& iFile)
{
    // Keeps the folder without the file name: "C:/Mails/alt.emails" leaves "C:/Mails".
    if (!iFile.isEmpty())
        LastArchiveFolder = QFileInfo(iFile).absolutePath();
}

namespace {

// The archive file the user chooses; empty on "Abbrechen". The dialog starts
// in the folder of the last archive file chosen, the first time in the
// user's documents folder (not wherever the program was started).
QString ChooseArchiveFile(QWidget* iParent, bool iSave)
{
    QFileDialog dialog(iParent, iSave ? TGlobal_Layout_Form::SaveDialogTitle() : TGlobal_Layout_Form::OpenDialogTitle());
    dialog.setAcceptMode(iSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must accept a name that does not exist yet, while loading accepts only an existing
    // file.
    dialog.setFileMode(iSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(ArchiveFilter());
    // Appended to a name typed without an extension, so that the file matches the filter the next
    // time.
    dialog.setDefaultSuffix(QStringLiteral("emails"));
    const QString start = ArchiveDialogFolder();
    if (!start.isEmpty())
        dialog.setDirectory(start);
    if (iSave)
        dialog.selectFile(MailArchive::ProposedFileName(QDate::currentDate()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString file = dialog.selectedFiles().first();
    RememberArchiveFolder(file);
    return file;
}

} // namespace

TEM_MailArchive_Form::TEM_MailArchive_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("EM_MailArchive_Form"));
    setWindowTitle(QStringLiteral("Archivierung"));

    auto* main = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setUsesScrollButtons(false); // the dialog is as wide as its page captions
    main->addWidget(PageControl, 1);

    const auto button = [](QWidget* iPage, const char* iName, const char* iCaption) {
        return MakeDialogButton(iPage, iName, QString::fromUtf8(iCaption));
    };

    auto* pageFile = new QWidget(PageControl);
    pageFile->setObjectName(QStringLiteral("TabFile"));
    auto* fileLayout = new QVBoxLayout(pageFile);
    ButtonLoad = button(pageFile, "ButtonLoad", "Aus Archivdatei laden");
    ButtonSave = button(pageFile, "ButtonSave", "In Archivdatei speichern");
    fileLayout->addWidget(ButtonLoad);
    fileLayout->addWidget(ButtonSave);
    fileLayout->addStretch(1);
    PageControl->addTab(pageFile, QStringLiteral("Archivdatei"));

    auto* pageLevel = new QWidget(PageControl);
    pageLevel->setObjectName(QStringLiteral("TabCompression"));
    auto* levelLayout = new QVBoxLayout(pageLevel);
    // The position in this list is the level itself: it is stored in the registry and handed to
    // SaveToFile. Another order would change the meaning of levels already stored.
    const char* const levels[] = {"Ohne", "Schnell", "Standard", "Maximum"};
    for (int i = 0; i < 4; ++i) {
        RadioLevel[i] = new QRadioButton(QString::fromUtf8(levels[i]), pageLevel);
        RadioLevel[i]->setObjectName(QStringLiteral("RadioLevel%1").arg(i));
        levelLayout->addWidget(RadioLevel[i]);
    }
    levelLayout->addStretch(1);
    PageControl->addTab(pageLevel, QStringLiteral("Kompression"));

    auto* pageWork = new QWidget(PageControl);
    pageWork->setObjectName(QStringLiteral("TabProcess"));
    auto* workLayout = new QVBoxLayout(pageWork);
    auto* group = new QGroupBox(QStringLiteral("Abgrenzungsdatum"), pageWork);
    group->setObjectName(QStringLiteral("GroupDate"));
    auto* dateLayout = new QHBoxLayout(group);
    auto* label = new QLabel(QStringLiteral("Datum kleiner oder gleich"), group);
    label->setObjectName(QStringLiteral("LabelDate"));
    EditDate = new QDateEdit(group);
    EditDate->setObjectName(QStringLiteral("EditDate"));
    EditDate->setCalendarPopup(true);
    // The smallest date stands for no date and shows as empty.
    EditDate->setMinimumDate(QDate(1900, 1, 1));
    // A single blank and not an empty text, since Qt takes an empty special value text as none and
    // would show 01.01.1900.
    EditDate->setSpecialValueText(QStringLiteral(" "));
    EditDate->setDate(DefaultDate(QDate::currentDate()));
    dateLayout->addWidget(label);
    dateLayout->addWidget(EditDate, 1);
    workLayout->addWidget(group);
    ButtonFill = button(pageWork, "ButtonFill", "Archiv füllen");
    ButtonReturn = button(pageWork, "ButtonReturn", "Archiv in Ursprungsordner zurücklegen");
    workLayout->addWidget(ButtonFill);
    workLayout->addWidget(ButtonReturn);
    workLayout->addStretch(1);
    PageControl->addTab(pageWork, QStringLiteral("Archiv verarbeiten"));

    BitBtnClose = MakeDialogButton(this, "BitBtnClose", QStringLiteral("Schliessen"));
    AddButtonRow(main, {BitBtnClose});

    connect(ButtonLoad, &QPushButton::clicked, this, Guarded([this] { ButtonLoadClick(); }));
    connect(ButtonSave, &QPushButton::clicked, this, Guarded([this] { ButtonSaveClick(); }));
    connect(ButtonFill, &QPushButton::clicked, this, Guarded([this] { ButtonFillClick(); }));
    connect(ButtonReturn, &QPushButton::clicked, this, Guarded([this] { ButtonReturnClick(); }));
    // reject ends in done, so closing by this button stores the compression level as well.
    connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);

    {
        const auto reg = OpenRegistry();
        const int level = ReadRegInteger(*reg, FormSection, LevelName, 2);
        // A stored level outside 0 to 3 would index past the array, so for instance 7 or -1
        // selects 2, "Standard".
        RadioLevel[level >= 0 && level <= 3 ? level : 2]->setChecked(true);
    }
    PageControl->setCurrentIndex(0);
    TGlobal_Layout_Form::SetFormStyle(this);
    // Runs once all controls exist, and before adjustSize, because translated captions can need
    // more room than the German ones.
    TranslateForm(this);
    adjustSize();
}

TEM_MailArchive_Form::~TEM_MailArchive_Form() = default;

// Gives the last day of the year before last: for 10 May 2024 it takes 1 January 2023, goes back
// one day and returns 31 December 2022. The current and the whole previous year thus stay out of
// the archive by default.
QDate TEM_MailArchive_Form::DefaultDate(const QDate& iToday) { return QDate(iToday.year() - 1, 1, 1).addDays(-1); }

int TEM_MailArchive_Form::CompressionLevel() const
{
    for (int i = 0; i < 4; ++i)
        if (RadioLevel[i]->isChecked())
            return i;
    return 2;
}

// Shows the message itself, so a handler only has to return on true.
bool TEM_MailArchive_Form::TempFolderMissing() const
{
    if (QFileInfo(TempFolder).isDir())
        return false;
    ShowMessage(TranslateFormatValue(QStringLiteral("Das Temp Verzeichnis \"%s\" ist nicht vorhanden."), TempFolder));
    return true;
}

void TEM_MailArchive_Form::ButtonFillClick()
{
    if (!UN_MailLocal_Form)
        return;
    // The minimum date is the form's sign for an empty field. Passed on as a real date, it would
    // be taken as a limit in 1900.
    if (EditDate->date() == EditDate->minimumDate()) {
        ShowMessage(TranslateText(QStringLiteral("Kein Datum eingetragen.")));
        return;
    }
    if (!AskYesNo(QString::fromUtf16(TranslatePChar(QStringLiteral("Wirklich in Archiv verschieben?"))),
                  QString::fromUtf16(TranslatePChar(QStringLiteral("Bestätigung")))))
        return;
    int count = 0;
    {
        // The block ends the wait cursor before the result message opens; otherwise the user would
        // face the message with a busy cursor.
        TWaitCursor wait;
        count = MailArchive::Fill(*UN_MailLocal_Form, EditDate->date());
    }
    ShowMessage(TranslateFormat(QStringLiteral("%d Mail(s) ins Archiv verschoben."), {count}));
}

void TEM_MailArchive_Form::ButtonReturnClick()
{
    if (!UN_MailLocal_Form)
        return;
    if (!MailArchive::HasMails(*UN_MailLocal_Form)) {
        ShowMessage(QStringLiteral("Archiv leer."));
        return;
    }
    int count = 0;
    {
        TWaitCursor wait;
        count = MailArchive::Return(*UN_MailLocal_Form);
    }
    ShowMessage(TranslateFormat(QStringLiteral("%d Mail(s) zurückgelegt."), {count}));
}

void TEM_MailArchive_Form::ButtonSaveClick()
{
    if (!UN_MailLocal_Form)
        return;
    if (!MailArchive::HasMails(*UN_MailLocal_Form)) {
        ShowMessage(QStringLiteral("Archiv leer."));
        return;
    }
    // The conditions are tested before the file dialog, so nobody chooses a file for a save that
    // cannot start.
    if (TempFolderMissing())
        return;
    const QString archive = ChooseArchiveFile(this, true);
    if (archive.isEmpty())
        return;
    int count = 0;
    {
        TWaitCursor wait;
        // The level comes from the radio buttons as they stand now, so a change on the other page
        // counts at once, before done has stored it.
        count = MailArchive::SaveToFile(*UN_MailLocal_Form, archive, CompressionLevel());
    }
    ShowMessage(TranslateFormat(QStringLiteral("%d Mail(s) archiviert."), {count}));
}

void TEM_MailArchive_Form::ButtonLoadClick()
{
    if (!UN_MailLocal_Form)
        return;
    // Loading needs an empty archive, so the mails of the file do not mix with archived ones
    // already there.
    if (MailArchive::HasMails(*UN_MailLocal_Form)) {
        ShowMessage(QStringLiteral("Archiv ist nicht leer."));
        return;
    }
    if (TempFolderMissing())
        return;
    const QString folder = MailArchive::UnpackFolder();
    // Remains of an earlier unpacking are removed first, as they could be taken for contents of
    // the new file. The check that follows looks at the disk for the folder itself. It stays
    // deleted if the file dialog is then cancelled.
    DeleteFolder(folder, true);
    if (QFileInfo::exists(folder)) {
        ShowMessage(TranslateFormatValue(QStringLiteral("Das Temp Verzeichnis \"%s\" konnte nicht gelöscht werden."),
                                         folder));
        return;
    }
    const QString archive = ChooseArchiveFile(this, false);
    if (archive.isEmpty())
        return;
    // The file can disappear between the choice and this point, so it is looked up once more
    // before LoadFromFile.
    if (!QFileInfo(archive).isFile()) {
        ShowMessage(TranslateFormatValue(QStringLiteral("Datei \"%s\" nicht gefunden."), archive));
        return;
    }
    int count = 0;
    {
        TWaitCursor wait;
        count = MailArchive::LoadFromFile(*UN_MailLocal_Form, archive);
    }
    ShowMessage(TranslateFormat(QStringLiteral("%d Mail(s) zurückgeladen."), {count}));
}

void TEM_MailArchive_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F8) {
        // Both keys go through the button, so they take the same way out as a click. The event
        // ends here and does not reach the base class, which would handle Escape again.
        BitBtnClose->click();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

void TEM_MailArchive_Form::done(int result)
{
    // done can be reached more than once for a form; the flag lets only the first call write. The
    // level is stored whatever the result, since the dialog has no cancel that would discard it.
    if (!m_closed) {
        m_closed = true;
        const auto reg = OpenRegistry();
        WriteRegInteger(*reg, FormSection, LevelName, CompressionLevel());
        CloseRegistry(*reg);
    }
    TDialogForm::done(result);
}

namespace {
// Must stay below LastArchiveFolder in this file, so that the value is taken after that global has
// been initialised.
const kc::platform::TStartValues MailArchiveStartValues(LastArchiveFolder);
void ResetMailArchiveGlobals() { MailArchiveStartValues.Restore(); }
const bool MailArchiveResetAdded = kc::platform::AddGlobalsReset("mail", &ResetMailArchiveGlobals);
} // namespace
