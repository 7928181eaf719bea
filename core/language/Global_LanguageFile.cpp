/*
 * Compares the key columns of two translation files in both directions and fills one page with the
 * missing keys of each direction. The constructor builds the window and then reads both file names
 * and the page from the registry; FormClose writes the same three values back. A comparison first
 * needs both names entered, then both files present, then both files read, and only after that
 * does it touch the two memos.
 */
#include "core/language/Global_LanguageFile.h"

#include "core/language/LanguageTools.h"
#include "core/language/Translation.h"
#include "platform/forms/Guard.h"
#include "platform/registry/Registry.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TGlobal_LanguageFile_Form* Global_LanguageFile_Form = nullptr;

namespace {
// The constructor reads from this section and FormClose writes to it, so both have to use the same
// one for the values to be found again.
const QString Section = QStringLiteral("Forms\\Global_LanguageFile_Form");

// Wraps the memo in a page without margins and adds the page as a tab. The memo gets the page as
// its parent and is deleted with it. The caller keeps the returned page, because ButtonCopyClick
// compares it with the page in front.
QWidget* MakePage(QTabWidget* iPages, const QString& iName, const QString& iCaption, QPlainTextEdit* iMemo)
{
    auto* page = new QWidget;
    page->setObjectName(iName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    iMemo->setParent(page);
    layout->addWidget(iMemo);
    iPages->addTab(page, iCaption);
    return page;
}
} // namespace

TGlobal_LanguageFile_Form::TGlobal_LanguageFile_Form(QWidget* parent)
    : TLanguageToolForm(QStringLiteral("Global_LanguageFile_Form"), QStringLiteral("Übersetztungsdateien vergleichen"),
                        parent)
{
    Global_LanguageFile_Form = this;
    // Creates the label, edit and ellipsis button of one file row and stores them in the members
    // passed by reference. The button's object name is made from the edit's: "EditFile1" gives
    // "EditFile1Button". The grid below gives the widgets their places.
    const auto fileField = [this](const char* label, const char* name, QLabel*& oLabel, QLineEdit*& oEdit,
                                  QToolButton*& oButton) {
        oLabel = new QLabel(QString::fromUtf8(label), this);
        oEdit = new QLineEdit(this);
        oEdit->setObjectName(QString::fromLatin1(name));
        oLabel->setBuddy(oEdit);
        oButton = new QToolButton(this);
        oButton->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
        oButton->setText(QStringLiteral("…"));
    };
    fileField("Datei 1", "EditFile1", LabelFile1, EditFile1, EditFile1Button);
    fileField("Datei 2", "EditFile2", LabelFile2, EditFile2, EditFile2Button);
    LabelFile1->setObjectName(QStringLiteral("LabelFile1"));
    LabelFile2->setObjectName(QStringLiteral("LabelFile2"));
    auto* files = new QGridLayout;
    files->addWidget(LabelFile1, 0, 0);
    files->addWidget(EditFile1, 0, 1);
    files->addWidget(EditFile1Button, 0, 2);
    files->addWidget(LabelFile2, 1, 0);
    files->addWidget(EditFile2, 1, 1);
    files->addWidget(EditFile2Button, 1, 2);
    Body()->addLayout(files);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    MemoFile1 = MakeMemo(QStringLiteral("MemoFile1"), this);
    MemoFile2 = MakeMemo(QStringLiteral("MemoFile2"), this);
    TabFile1 = MakePage(PageControl, QStringLiteral("TabFile1"), QStringLiteral("Nicht in Datei 1 gefunden"), MemoFile1);
    TabFile2 = MakePage(PageControl, QStringLiteral("TabFile2"), QStringLiteral("Nicht in Datei 2 gefunden"), MemoFile2);
    Body()->addWidget(PageControl, 1);

    ButtonCheck = AddButton(QStringLiteral("ButtonCheck"), QStringLiteral("Vergleichen"));
    ButtonCopy = AddButton(QStringLiteral("ButtonCopy"), QStringLiteral("Kopieren"));

    OpenDialog = new QFileDialog(this, QStringLiteral("Text Datei"));
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setNameFilters({QStringLiteral("Text Datei (*.txt)"), QStringLiteral("Alle Dateien (*.*)")});
    OpenDialog->setDefaultSuffix(QStringLiteral("ibk"));

    connect(ButtonCheck, &QPushButton::clicked, this, Guarded(this, &TGlobal_LanguageFile_Form::ButtonCheckClick));
    connect(ButtonCopy, &QPushButton::clicked, this, Guarded(this, &TGlobal_LanguageFile_Form::ButtonCopyClick));
    connect(EditFile1Button, &QToolButton::clicked, this,
            Guarded(this, &TGlobal_LanguageFile_Form::EditFile1PropertiesButtonClick));
    connect(EditFile2Button, &QToolButton::clicked, this,
            Guarded(this, &TGlobal_LanguageFile_Form::EditFile2PropertiesButtonClick));

    FinishCreation();
    auto reg = OpenRegistry();
    EditFile1->setText(ReadRegString(*reg, Section, QStringLiteral("File1")));
    EditFile2->setText(ReadRegString(*reg, Section, QStringLiteral("File2")));
    // QTabWidget ignores an index it has no page for, so an unusable stored value leaves the first
    // page in front.
    PageControl->setCurrentIndex(ReadRegInteger(*reg, Section, QStringLiteral("ActiveTab"), 0));
}

TGlobal_LanguageFile_Form::~TGlobal_LanguageFile_Form()
{
    if (Global_LanguageFile_Form == this)
        Global_LanguageFile_Form = nullptr;
}

// Keeps the names as they stand in the edits, whether or not a comparison was made with them.
void TGlobal_LanguageFile_Form::FormClose()
{
    auto reg = OpenRegistry();
    WriteRegString(*reg, Section, QStringLiteral("File1"), EditFile1->text());
    WriteRegString(*reg, Section, QStringLiteral("File2"), EditFile2->text());
    WriteRegInteger(*reg, Section, QStringLiteral("ActiveTab"), PageControl->currentIndex());
    CloseRegistry(*reg);
}

// Opens the dialog that both rows share, starting from the name already in the given edit.
// Cancelling leaves the edit as it was.
void TGlobal_LanguageFile_Form::ChooseFile(QLineEdit* iEdit)
{
    OpenDialog->selectFile(iEdit->text());
    if (OpenDialog->exec() == QDialog::Accepted && !OpenDialog->selectedFiles().isEmpty())
        iEdit->setText(OpenDialog->selectedFiles().first());
}

void TGlobal_LanguageFile_Form::EditFile1PropertiesButtonClick() { ChooseFile(EditFile1); }

void TGlobal_LanguageFile_Form::EditFile2PropertiesButtonClick() { ChooseFile(EditFile2); }

void TGlobal_LanguageFile_Form::ButtonCheckClick()
{
    const QString file1 = EditFile1->text();
    const QString file2 = EditFile2->text();
    // Trimming serves this test alone, so that a name of blanks counts as not entered; the names
    // are used below exactly as typed.
    if (file1.trimmed().isEmpty() || file2.trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("Datei nicht eingetragen."));
        return;
    }
    bool missing = false;
    // The loop goes on after a missing file so that one click reports both. A folder is not a file
    // for isFile and gets the same notice.
    for (const QString& file : {file1, file2})
        if (!QFileInfo(file).isFile()) {
            ShowMessage(QStringLiteral("Datei '") + file + QLatin1Char('\'') + QStringLiteral(" nicht gefunden."));
            missing = true;
        }
    if (missing)
        return;

    // Both files are read before the pages change: a file that cannot be read
    // leaves them as they were.
    const QStringList keys1 = LanguageFileKeys(file1);
    const QStringList keys2 = LanguageFileKeys(file2);
    // The arguments are crossed on purpose: each page shows what its own file lacks. With A and B
    // in file 1 and B and C in file 2, the first page lists C and the second lists A.
    MemoFile1->setPlainText(MissingLanguageKeys(keys2, keys1).join(QLatin1Char('\n')));
    MemoFile2->setPlainText(MissingLanguageKeys(keys1, keys2).join(QLatin1Char('\n')));
    ShowMessage(QStringLiteral("Fertig"));
}

void TGlobal_LanguageFile_Form::ButtonCopyClick()
{
    // The page in front is recognised by its widget and not by its tab index, so the order of the
    // tabs does not matter here.
    if (PageControl->currentWidget() == TabFile1)
        CopyMemo(MemoFile1);
    else if (PageControl->currentWidget() == TabFile2)
        CopyMemo(MemoFile2);
}
