// The document editor driven as a user would, against a real database: a
// new document is committed on opening and kept or dropped as the user
// leaves, the caption names an existing document's creator, a change of
// kind empties the other kinds when the editor closes, a file handed over
// by the caller is taken in at once, and opening a file, a link or a web
// address asks before a type that can run code and hands only web and mail
// addresses to the desktop.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "archive/ArchiveRegistration.h"
#include "archive/documents/DK_DocumentEdit.h"
#include "core/services/ArchiveService.h"
#include "archive/documents/DK_DocumentRecord.h"
#include "core/app/TempFolder.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// Drives TDK_DocumentEdit_Form directly: LoadDOKNUM() creates or loads a document, widgets are
// clicked or handlers called, and the outcome is read back with Committed() instead of from the
// form. Qt Test calls init() and cleanup() around each test function and each data row, so a row
// starts with its own database and folder. Tests that open something must call Catch() first,
// which diverts the form's OpenUrl into m_opened. Files come from WriteFile(), and questions are
// answered by a BoxAnswerer that has to exist before the action that asks.
class TestDocumentEdit : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newDocumentKeptOrDropped_data();
    void newDocumentKeptOrDropped();
    void existingDocumentNamesItsCreator();
    void kindSwitchAfterImportLosesTheFile();
    void callerFileIsTakenInAtOnce();
    void storedMailShowsMailButton();
    void openingAsksBeforeCode_data();
    void openingAsksBeforeCode();
    void webPagesOpenOnlyForWebAndMail_data();
    void webPagesOpenOnlyForWebAndMail();
    void serverLinkWithoutSetting();
    void linkWithTooLongNameIsRefused();
    void otherWindowsOpenTheEditor();

private:
    QString WriteFile(const QString& name, const QByteArray& bytes);
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    // Puts a recorder in place of the form's opener, so nothing is started on the desktop. It
    // returns true, which the form takes as a successful opening. The addresses pile up in
    // m_opened, so a test that opens several times has to clear the list in between.
    void Catch(TDK_DocumentEdit_Form& form)
    {
        form.OpenUrl = [this](const QUrl& url) {
            m_opened << url.toString();
            return true;
        };
    }
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_opened;
};

// The order matters: TempFolder lies inside m_dir, so the directory must exist before
// CreateTempFolder() runs. m_opened is cleared because Qt Test uses one object for the whole run,
// and addresses of an earlier test would otherwise still be in it.
void TestDocumentEdit::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    m_dir = std::make_unique<QTemporaryDir>();
    TempFolder = m_dir->filePath("Temp");
    CreateTempFolder();
    m_opened.clear();
}

// The program's private folder is removed while m_dir still exists, because destroying the
// QTemporaryDir deletes everything beneath it.
void TestDocumentEdit::cleanup()
{
    RemovePrivateTempFolder();
    m_db.reset();
    m_dir.reset();
}

// Writes the bytes into the test's own folder and returns the full path, or an empty string if the
// file cannot be opened or the write comes up short. The QFile closes on return, so the content is
// on disk before the caller uses the path.
QString TestDocumentEdit::WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// "close" is the way the user leaves, "answers" the replies to the save question, and "kept"
// whether the document survives. An empty answer list marks the ways of leaving for which no
// question text is compared.
void TestDocumentEdit::newDocumentKeptOrDropped_data()
{
    QTest::addColumn<QString>("close");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<bool>("kept");
    using B = QMessageBox;
    QTest::newRow("close box") << "CloseBox" << QList<B::StandardButton>{} << true;
    QTest::newRow("OK") << "OK" << QList<B::StandardButton>{} << true;
    QTest::newRow("F8") << "F8" << QList<B::StandardButton>{} << true;
    QTest::newRow("Abbrechen, Ja") << "Cancel" << QList<B::StandardButton>{B::Yes} << true;
    QTest::newRow("Abbrechen, Nein") << "Cancel" << QList<B::StandardButton>{B::No} << false;
    QTest::newRow("Escape, Nein") << "Escape" << QList<B::StandardButton>{B::No} << false;
    // The answer Cancel only returns to the editor. The test then leaves by form.close(), which
    // keeps the document, hence true.
    QTest::newRow("Abbrechen, Abbrechen stays") << "Cancel" << QList<B::StandardButton>{B::Cancel} << true;
}

void TestDocumentEdit::newDocumentKeptOrDropped()
{
    QFETCH(QString, close);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(bool, kept);
    TDK_DocumentEdit_Form form;
    // An earlier row such as "Abbrechen, Nein" ends with Cancelled, so this checks that the value
    // is back at OK once an editor exists.
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    // The number -1 asks for a new document. "ADR" and 7 arrive in REFTYP and REFNUM, as the next
    // query shows.
    QVERIFY(form.LoadDOKNUM("WEB", -1, "ADR", 7));
    QCOMPARE(form.windowTitle(), QString("Neues Dokument"));
    // Committed while the editor is open.
    const int doknum = form.ActiveNumber();
    QCOMPARE(Committed(QString("select DOKTYP, DOKTXT, PRIORI, BEWERT, REFTYP, REFNUM, CREUSR from T_DK00001 "
                               "where DOKNUM = %1")
                           .arg(doknum)),
             QStringList{"WEB|Neues Dokument|0|0|ADR|7|SYSDBA"});
    form.show();
    QCOMPARE(form.PageControl->currentWidget(), form.TabWeb);
    form.EditWEBNAM->setFocus();
    // Typed after the first commit, so finding this address in the database at the end proves that
    // leaving the editor saved the record again.
    QTest::keyClicks(form.EditWEBNAM, "https://example.org");
    // Must be in place before the editor is left, since the question is asked while the click or
    // key press is still being handled.
    KcTest::BoxAnswerer boxes(answers);
    if (close == "OK")
        form.BitBtnOK->click();
    else if (close == "F8")
        QTest::keyClick(&form, Qt::Key_F8);
    else if (close == "Cancel")
        form.BitBtnCancel->click();
    else if (close == "Escape")
        QTest::keyClick(&form, Qt::Key_Escape);
    else
        form.close();
    if (!answers.isEmpty())
        QCOMPARE(boxes.Texts, QStringList{"Dokument speichern?"});
    // Only the row answered with Cancel gets here. The editor has to be still open, and closing it
    // a second way ends the row.
    if (answers == QList<QMessageBox::StandardButton>{QMessageBox::Cancel}) {
        QVERIFY(form.isVisible());
        form.close();
    }
    QVERIFY(form.isHidden());
    QCOMPARE(form.Result(), kept ? int(DialogResult::OK) : int(DialogResult::Cancelled));
    QCOMPARE(LastDialogResult, form.Result());
    // A kept document gives one row with the typed address. A dropped one gives no row at all,
    // which differs from a row with an empty WEBNAM.
    QCOMPARE(Committed(QString("select WEBNAM from T_DK00001 where DOKNUM = %1").arg(doknum)),
             kept ? QStringList{"https://example.org"} : QStringList{});
}

// The inner block creates a document and destroys its editor, so the second form has to read
// everything from the database by number alone.
void TestDocumentEdit::existingDocumentNamesItsCreator()
{
    int doknum = -1;
    {
        TDK_DocumentEdit_Form form;
        QVERIFY(form.LoadDOKNUM("INF", -1, "ALL", -1));
        doknum = form.ActiveNumber();
        form.close();
    }
    TDK_DocumentEdit_Form form;
    QVERIFY(form.LoadDOKNUM(doknum));
    QCOMPARE(form.windowTitle(), QString("Dokument ändern - Angelegt von SYSDBA"));
    // isHidden() also works before the form is shown, because it reports a child as hidden only
    // when it was hidden explicitly. isVisible() would be false for every child at this point.
    QVERIFY(form.BitBtnCancel->isHidden());
    QVERIFY(!form.EditDOKTYP->isEnabled());
    QVERIFY(form.ButtonFileImport->isHidden());
    form.show();
    // Escape does not discard an existing document.
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    form.close();
    QCOMPARE(form.Result(), int(DialogResult::OK));
}

void TestDocumentEdit::kindSwitchAfterImportLosesTheFile()
{
    TDK_DocumentEdit_Form form;
    QVERIFY(form.LoadDOKNUM("FIL", -1, "ALL", -1));
    const int doknum = form.ActiveNumber();
    // The replacement for the file dialog runs on the click, so Brief.txt is not written before
    // the import asks for it.
    form.ChooseOpenFile = [this](QWidget*, const QString&) { return WriteFile("Brief.txt", "Hallo"); };
    form.show();
    form.ButtonFileImport->click();
    // The imported file is already committed while the editor is open. Without this check the
    // count of 0 at the end would prove nothing.
    QCOMPARE(Committed(QString("select count(*) from T_DK00002 where DOKNUM = %1").arg(doknum)), QStringList{"1"});
    QCOMPARE(form.EditFILNAM->text(), QString("Brief.txt"));
    const int web = form.EditDOKTYP->findData("WEB");
    form.EditDOKTYP->setCurrentIndex(web);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a choice by the user.
    // It is emitted by hand so that the form reacts as to a real choice.
    emit form.EditDOKTYP->activated(web);
    QCOMPARE(form.PageControl->currentWidget(), form.TabWeb);
    QVERIFY(!form.PageControl->isTabVisible(form.PageControl->indexOf(form.TabFile)));
    form.BitBtnOK->click();
    // coalesce makes nulls visible: "WEB|-|-1" means that FILNAM and FILSIZ are null, while an
    // empty name would show as "WEB||".
    QCOMPARE(Committed(QString("select DOKTYP, coalesce(FILNAM, '-'), coalesce(FILSIZ, -1) from T_DK00001 "
                               "where DOKNUM = %1")
                           .arg(doknum)),
             QStringList{"WEB|-|-1"});
    // The stored file has to go together with its columns, or a web document would keep a file
    // nobody can reach.
    QCOMPARE(Committed(QString("select count(*) from T_DK00002 where DOKNUM = %1").arg(doknum)), QStringList{"0"});
}

// Nothing is clicked here: LoadDOKNUM() alone has to import the file and commit the record,
// including the second reference VOR 12 in RTY_02 and RNU_02. The extension is stored in capitals
// with its dot, so Angebot.docx gives ".DOCX".
void TestDocumentEdit::callerFileIsTakenInAtOnce()
{
    TDK_DocumentEdit_Form form;
    QVERIFY(form.LoadDOKNUM("FIL", -1, "PRJ", 3, "VOR", 12, WriteFile("Angebot.docx", "PK"), "Angebot Müller"));
    const int doknum = form.ActiveNumber();
    // The title is replaced by the file name.
    QCOMPARE(Committed(QString("select DOKTXT, FILNAM, FILEXT, RTY_02, RNU_02 from T_DK00001 where DOKNUM = %1")
                           .arg(doknum)),
             QStringList{"Angebot.docx|Angebot.docx|.DOCX|VOR|12"});
    // With a file from the caller, the choice of kinds is down to two entries and the import,
    // export and open buttons are disabled.
    QCOMPARE(form.EditDOKTYP->count(), 2);
    for (QPushButton* b : {form.ButtonFileImport, form.ButtonFileExport, form.ButtonFileOpen, form.ButtonLinkOpen})
        QVERIFY(!b->isEnabled());
    form.close();
}

// The mail is imported in one editor and checked in a second one, so the button has to follow from
// the stored extension ".EML", not from the import itself.
void TestDocumentEdit::storedMailShowsMailButton()
{
    int doknum = -1;
    {
        TDK_DocumentEdit_Form form;
        QVERIFY(form.LoadDOKNUM("FIL", -1, "ALL", -1));
        doknum = form.ActiveNumber();
        form.ChooseOpenFile = [this](QWidget*, const QString&) {
            return WriteFile("antwort.eml", "Subject: Hallo\r\n\r\nText\r\n");
        };
        form.ButtonFileImport->click();
        form.close();
    }
    QCOMPARE(Committed(QString("select FILEXT from T_DK00001 where DOKNUM = %1").arg(doknum)), QStringList{".EML"});
    TDK_DocumentEdit_Form form;
    QVERIFY(form.LoadDOKNUM(doknum));
    // The form is never shown in this test, so isVisible() would be false even for a button that
    // is offered.
    QVERIFY(!form.ButtonMailShow->isHidden());
    form.close();
}

// "asks" says whether the question appears, "answer" is the reply prepared for it, and "opened"
// whether the file reaches the opener. The pdf row prepares a No that is never used, so its file
// opens only if no question depends on it.
void TestDocumentEdit::openingAsksBeforeCode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("pdf") << "Brief.pdf" << false << QMessageBox::No << true;
    QTest::newRow("script, no") << "install.sh" << true << QMessageBox::No << false;
    QTest::newRow("desktop file, yes") << "start.desktop" << true << QMessageBox::Yes << true;
    QTest::newRow("program, no") << "setup.exe" << true << QMessageBox::No << false;
}

void TestDocumentEdit::openingAsksBeforeCode()
{
    QFETCH(QString, name);
    QFETCH(bool, asks);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, opened);
    // The content is the same shell script in each row, so only the name can make the difference:
    // Brief.pdf opens without a question although it begins like install.sh.
    const QString file = WriteFile(name, "#!/bin/sh\n");
    // A stored file and a link must ask alike. The list of addresses is cleared per kind, or the
    // link would be counted together with the file before it.
    for (const char* kind : {"FIL", "LNK"}) {
        m_opened.clear();
        TDK_DocumentEdit_Form form;
        Catch(form);
        QVERIFY(form.LoadDOKNUM(kind, -1, "ALL", -1, QString(), -1, file, QString()));
        KcTest::BoxAnswerer boxes({answer});
        // The handlers are called directly because a file from the caller disables the buttons,
        // and click() does nothing on a disabled button.
        if (QLatin1String(kind) == QLatin1String("FIL"))
            form.FileOpenClick();
        else
            form.LinkOpenClick();
        QCOMPARE(boxes.Texts.size(), asks ? 1 : 0);
        if (asks)
            QCOMPARE(boxes.Texts.first(), QString("Die Datei \"%1\" kann ein Programm starten. Wirklich öffnen?").arg(name));
        QCOMPARE(m_opened.size(), opened ? 1 : 0);
        if (opened && QLatin1String(kind) == QLatin1String("FIL")) {
            // A private copy of the program's own folder for this run.
            const QString copy = QUrl(m_opened.first()).toLocalFile();
            QVERIFY2(copy.startsWith(PrivateTempFolder() + "/"), qPrintable(copy));
            // The copy keeps the ending, by which the desktop can tell the file's type.
            QVERIFY(copy.endsWith(QFileInfo(name).suffix()));
            QVERIFY(QFile::exists(copy));
        }
        // A link opens the original file where it lies, unlike a stored file, which is opened as a
        // copy.
        if (opened && QLatin1String(kind) == QLatin1String("LNK"))
            QCOMPARE(QUrl(m_opened.first()).toLocalFile(), file);
        form.close();
    }
}

void TestDocumentEdit::webPagesOpenOnlyForWebAndMail_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("opened");
    QTest::newRow("https") << "https://example.org" << "https://example.org";
    QTest::newRow("bare host") << "example.org" << "http://example.org";
    QTest::newRow("mailto") << "mailto:a@example.org" << "mailto:a@example.org";
    QTest::newRow("local file") << "file:///usr/bin/xterm" << "";
    QTest::newRow("plain path") << "/usr/bin/xterm" << "";
}

void TestDocumentEdit::webPagesOpenOnlyForWebAndMail()
{
    QFETCH(QString, text);
    QFETCH(QString, opened);
    TDK_DocumentEdit_Form form;
    Catch(form);
    QVERIFY(form.LoadDOKNUM("WEB", -1, "ALL", -1));
    form.show();
    form.EditWEBNAM->setFocus();
    QTest::keyClicks(form.EditWEBNAM, text);
    KcTest::BoxAnswerer boxes;
    form.ButtonWebOpen->click();
    // The whole list is compared, so a second opening of the same address fails the test as well
    // as an unwanted one.
    QCOMPARE(m_opened, opened.isEmpty() ? QStringList{} : QStringList{opened});
    QCOMPARE(boxes.Texts.size(), opened.isEmpty() ? 1 : 0);
    form.close();
}

void TestDocumentEdit::serverLinkWithoutSetting()
{
    // A link folded into the server folder, opened while the setting is empty.
    SettingServerFolder = m_dir->path();
    TDK_DocumentEdit_Form form;
    Catch(form);
    QVERIFY(form.LoadDOKNUM("LNK", -1, "ALL", -1, QString(), -1, WriteFile("Akte.txt", "x"), QString()));
    // The folder is replaced by the placeholder <<Server>> because the file lies directly in the
    // server folder. This happens on loading, so the setting must still be filled then.
    QCOMPARE(Committed(QString("select LNKDIR, LNKNAM, LNKEXT from T_DK00001 where DOKNUM = %1").arg(form.ActiveNumber())),
             QStringList{"<<Server>>|Akte.txt|.TXT"});
    SettingServerFolder.clear();
    KcTest::BoxAnswerer boxes;
    form.LinkOpenClick();
    QCOMPARE(boxes.Texts, QStringList{"Datei nicht gefunden."});
    // With the setting empty the placeholder resolves to nothing and only the separator and the
    // name remain, giving "/Akte.txt". That is a path in the root folder, where the link never
    // pointed.
    QCOMPARE(form.LastFile(), QString("/Akte.txt"));
    QVERIFY(m_opened.isEmpty());
    form.close();
}

void TestDocumentEdit::linkWithTooLongNameIsRefused()
{
    // 100 characters fit the name column; one more would be cut and point
    // at another file.
    const QString fits = WriteFile(QString(96, QLatin1Char('a')) + QStringLiteral(".txt"), "x");
    // 97 letters and the four characters of ".txt" make 101, one above the limit, while the name
    // before has 96 + 4 = 100.
    const QString longer = WriteFile(QString(97, QLatin1Char('b')) + QStringLiteral(".txt"), "x");
    TDK_DocumentEdit_Form form;
    Catch(form);
    QVERIFY(form.LoadDOKNUM("LNK", -1, "ALL", -1));
    const QString select = QString("select LNKNAM from T_DK00001 where DOKNUM = %1").arg(form.ActiveNumber());
    QString chosen = fits;
    // Captures by reference, so assigning to "chosen" later changes what the next click on the
    // import button receives.
    form.ChooseOpenFile = [&](QWidget*, const QString&) { return chosen; };
    form.show();
    form.ButtonLinkImport->click();
    QCOMPARE(Committed(select), QStringList{QFileInfo(fits).fileName()});
    chosen = longer;
    KcTest::BoxAnswerer boxes;
    form.ButtonLinkImport->click();
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Der Verweis \"%1\" ist zu lang.").arg(longer)});
    // The refused link leaves the previous one in the record, neither cut nor emptied.
    QCOMPARE(Committed(select), QStringList{QFileInfo(fits).fileName()});
    form.close();
}

void TestDocumentEdit::otherWindowsOpenTheEditor()
{
    // The program's own registration puts the editor behind the archive
    // service (the address history's documents use it).
    int doknum = -1;
    {
        TDK_DocumentEdit_Form form;
        QVERIFY(form.LoadDOKNUM("INF", -1, "ADR", 1));
        doknum = form.ActiveNumber();
        form.close();
    }
    RegisterArchiveSubsystem();
    QString caption;
    // EditDocument() blocks in the editor's own event loop, so the timer is set before the call
    // and fires inside it, when the editor is the active modal window. Were another window active,
    // the cast would give null and the caption would stay empty.
    QTimer::singleShot(0, [&caption] {
        if (auto* form = qobject_cast<TDK_DocumentEdit_Form*>(QApplication::activeModalWidget())) {
            caption = form->windowTitle();
            form->BitBtnOK->click();
        }
    });
    QCOMPARE(Services::Archive().EditDocument(nullptr, doknum), int(DialogResult::OK));
    QCOMPARE(caption, QString("Dokument ändern - Angelegt von SYSDBA"));
}

KC_TEST_MAIN(TestDocumentEdit)
#include "tst_documentedit.moc"
