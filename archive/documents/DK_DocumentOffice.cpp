/*
 * Accompanies a file from template to stored document while the user edits it in another program.
 * LoadOffice must come before the window is shown, because the first showEvent queues StartOffice,
 * which makes the file, records its time and size and opens it. The watcher then refreshes the
 * state line, and FileSaved compares the file with that record. TakeOver hands the file to the
 * document editor; m_done marks that the file's fate is settled, so closeEvent neither asks nor
 * deletes.
 */
#include "archive/documents/DK_DocumentOffice.h"

#include "archive/documents/DK_DocumentNew.h"
#include "archive/documents/DK_TemplateFiller.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Globals.h"
#include "platform/forms/Guard.h"
#include "platform/shell/Shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

TDK_DocumentOffice_Form* DK_DocumentOffice_Form = nullptr;

namespace {

// The folder of the new files: the user's documents folder.
QString OfficeDocumentFolder()
{
    // A configured DocumentsFolder wins; the system's documents folder is the fallback.
    QString folder = DocumentsFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    return folder;
}

} // namespace

TDK_DocumentOffice_Form::TDK_DocumentOffice_Form(QWidget* parent) : TDialogBase(parent)
{
    DK_DocumentOffice_Form = this;
    setObjectName(QStringLiteral("DK_DocumentOffice_Form"));
    setWindowTitle(QStringLiteral("Dokument in Bearbeitung"));

    auto* layout = new QVBoxLayout(this);
    LabelInfo1 = new QLabel(this);
    LabelInfo1->setObjectName(QStringLiteral("LabelInfo1"));
    LabelInfo1->setWordWrap(true);
    layout->addWidget(LabelInfo1);
    LabelFile = new QLabel(this);
    LabelFile->setObjectName(QStringLiteral("LabelFile"));
    LabelFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(LabelFile);
    LabelState = new QLabel(this);
    LabelState->setObjectName(QStringLiteral("LabelState"));
    layout->addWidget(LabelState);
    auto* buttons = new QHBoxLayout;
    ButtonShow = new QPushButton(this);
    ButtonShow->setObjectName(QStringLiteral("ButtonShow"));
    ButtonTakeOver = new QPushButton(QStringLiteral("Übernehmen"), this);
    ButtonTakeOver->setObjectName(QStringLiteral("ButtonTakeOver"));
    ButtonCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(ButtonShow);
    buttons->addStretch();
    buttons->addWidget(ButtonTakeOver);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    m_watcher = new QFileSystemWatcher(this);
    // Both signals only lead to ShowState, which reads the file afresh; a change to some other
    // file in the folder costs a refresh and nothing more.
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { ShowState(); });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { ShowState(); });
    connect(ButtonShow, &QPushButton::clicked, this, Guarded([this] { OpenFile(); }));
    connect(ButtonTakeOver, &QPushButton::clicked, this, Guarded([this] { TakeOver(); }));
    connect(ButtonCancel, &QPushButton::clicked, this, &QWidget::close);

    TGlobal_Layout_Form::SetFormStyle(this);
    // These two get their translated text in StartOffice.
    TranslateFormExcept(this, {LabelInfo1, ButtonShow});
}

TDK_DocumentOffice_Form::~TDK_DocumentOffice_Form()
{
    if (DK_DocumentOffice_Form == this)
        DK_DocumentOffice_Form = nullptr;
}

void TDK_DocumentOffice_Form::LoadOffice(const QString& iDOKTYP, const QString& iREFTYP, int iREFNUM,
                                         const QString& iRTY_02, int iRNU_02, const QString& iAPPTYP,
                                         const QString& iAPPPAT, const QString& iSUBJEC)
{
    iActiveDOKTYP = iDOKTYP;
    iActiveREFTYP = iREFTYP;
    iActiveREFNUM = iREFNUM;
    iActiveRTY_02 = iRTY_02;
    iActiveRNU_02 = iRNU_02;
    iActiveAPPTYP = iAPPTYP;
    iActiveAPPPAT = iAPPPAT;
    iActiveSUBJEC = iSUBJEC;
}

void TDK_DocumentOffice_Form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    // Set before queuing, so showing the window again does not make a second file.
    m_started = true;
    // The window is drawn before the file is made.
    QTimer::singleShot(0, this, Guarded([this] {
        if (!StartOffice())
            close();
    }));
}

bool TDK_DocumentOffice_Form::StartOffice()
{
    // Other types get no file here: m_file stays empty, and OpenFile and TakeOver then return at
    // once.
    if (iActiveAPPTYP != QLatin1String("MS_Word"))
        return true;
    LabelInfo1->setText(TranslateText(QStringLiteral(
        "Bitte bearbeiten Sie die Datei in der Textverarbeitung und speichern Sie sie dort. "
        "Mit \"Übernehmen\" wird die gespeicherte Datei als Dokument angelegt.")));
    ButtonShow->setText(TranslateText(QStringLiteral("Textverarbeitung öffnen")));

    const QString templ = iActiveAPPPAT.trimmed();
    // Replacement texts are gathered only for a template used with an address; otherwise the list
    // handed over is empty.
    const bool address = !templ.isEmpty() && iActiveREFTYP == QLatin1String("ADR");
    const QString file = kc::archive::NewDocumentFileName(OfficeDocumentFolder(), iActiveSUBJEC, templ);
    QString error;
    bool made = false;
    {
        TWaitCursor wait;
        made = kc::archive::MakeDocumentFromTemplate(
            templ, file, address ? kc::archive::DocumentReplaceTexts(iActiveSUBJEC) : QList<kc::archive::TReplaceText>(),
            iActiveSUBJEC, &error);
    }
    // With m_done set, the close that showEvent issues on false asks nothing and removes nothing.
    if (!made) {
        m_done = true;
        ShowMessage(error);
        return false;
    }
    // Set only after success; an empty m_file means there is no file to work on.
    m_file = file;
    const QFileInfo info(m_file);
    // The baseline for FileSaved, taken before the word processor opens the file; taken later, a
    // quick save could pass as unsaved.
    m_made = info.lastModified();
    m_madeSize = info.size();
    m_watcher->addPath(m_file);
    // Word processors save by writing a new file in the folder's place.
    m_watcher->addPath(info.absolutePath());
    LabelFile->setText(QDir::toNativeSeparators(m_file));
    ShowState();
    // Room for the whole path and the wrapped hint.
    setMinimumWidth(qMax(460, LabelFile->sizeHint().width() + 2 * layout()->contentsMargins().left()));
    adjustSize();
    OpenFile();
    return true;
}

bool TDK_DocumentOffice_Form::FileSaved() const
{
    if (m_file.isEmpty())
        return false;
    const QFileInfo info(m_file);
    // Either difference counts. For a file made at 10:00:00 with 12000 bytes, a save at 10:05:00
    // that leaves 12000 bytes is seen by its time; a save within the same time stamp is seen if
    // the size differs.
    return info.exists() && (info.lastModified() != m_made || info.size() != m_madeSize);
}

void TDK_DocumentOffice_Form::ShowState()
{
    // QFileSystemWatcher drops a file that was removed or replaced, so the path is added again
    // once it exists; without this, later saves could be noticed only through the folder.
    if (!m_file.isEmpty() && QFileInfo::exists(m_file) && !m_watcher->files().contains(m_file))
        m_watcher->addPath(m_file);
    // The order matters: a missing file makes FileSaved false and would otherwise read as not yet
    // saved.
    if (m_file.isEmpty())
        LabelState->clear();
    else if (!QFileInfo::exists(m_file))
        LabelState->setText(TranslateText(QStringLiteral("Die Datei ist nicht mehr vorhanden.")));
    else if (FileSaved())
        LabelState->setText(TranslateFormat(QStringLiteral("Gespeichert um %s."),
                                            {QFileInfo(m_file).lastModified().toString(QStringLiteral("HH:mm:ss"))}));
    else
        LabelState->setText(TranslateText(QStringLiteral("Noch nicht gespeichert.")));
}

void TDK_DocumentOffice_Form::OpenFile()
{
    if (m_file.isEmpty())
        return;
    if (!QFileInfo::exists(m_file)) {
        ShowMessage(TranslateText(QStringLiteral("Datei nicht gefunden.")));
        return;
    }
    if (!ShellOpenUrl(QUrl::fromLocalFile(m_file)))
        ShowMessage(TranslateFormat(
            QStringLiteral("Die Datei \"%s\" kann nicht geöffnet werden: Für Word-Dateien ist keine Textverarbeitung "
                           "eingerichtet."),
            {QDir::toNativeSeparators(m_file)}));
}

void TDK_DocumentOffice_Form::TakeOver()
{
    if (m_file.isEmpty() || m_done)
        return;
    // Tested before m_done is set, so a missing file leaves the window usable.
    if (!QFileInfo::exists(m_file)) {
        ShowMessage(TranslateText(QStringLiteral("Datei nicht gefunden.")));
        return;
    }
    // From here closeEvent leaves the file alone, whatever the user does in the editor.
    m_done = true;
    hide();
    // The editor gets this window's parent because this window is hidden by now.
    OpenNewDocumentEditor(parentWidget(), iActiveDOKTYP, iActiveREFTYP, iActiveREFNUM, iActiveRTY_02, iActiveRNU_02,
                          m_file, iActiveSUBJEC);
    close();
}

void TDK_DocumentOffice_Form::closeEvent(QCloseEvent* event)
{
    // A saved file is asked about, an unsaved one is deleted below, and a settled or never made
    // one just closes.
    if (!m_done && FileSaved()) {
        QMessageBox box(QMessageBox::Question, TranslateText(QStringLiteral("Frage")),
                        TranslateText(QStringLiteral("Die Datei wurde gespeichert. Als Dokument übernehmen?")),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        switch (box.exec()) {
        case QMessageBox::Yes:
            // The close is refused and TakeOver runs from the event loop, after this handler has
            // returned; TakeOver then closes the window itself, with m_done set.
            event->ignore();
            QTimer::singleShot(0, this, Guarded([this] { TakeOver(); }));
            return;
        // The saved file stays on disk; it just does not become a document.
        case QMessageBox::No:
            break;
        default:
            event->ignore();
            return;
        }
    } else if (!m_done && !m_file.isEmpty() && !FileSaved()) {
        // The file as made and never saved holds nothing of the user's.
        QFile::remove(m_file);
    }
    m_done = true;
    QDialog::closeEvent(event);
}

void TDK_DocumentOffice_Form::keyPressEvent(QKeyEvent* event)
{
    // close() brings both keys to the question in closeEvent.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F8) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
