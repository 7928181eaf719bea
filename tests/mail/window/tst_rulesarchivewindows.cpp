// The rules editor and the archive dialog as the user reaches them from the
// mail window: a rule for one sender's address taken from the address book
// files his next mail; the archive is filled, packed into a file and loaded
// back through the dialog's buttons and file dialogs.
#include "addresses/support/AddressTestSupport.h"
#include "addresses/support/ListWindowHost.h"
#include "support/MailStoreFiles.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "addresses/references/CL_AddAddress.h"
#include "core/util/Globals.h"
#include "mail/store/MailRules.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/window/EM_MailActions.h"
#include "mail/window/EM_MailArchive.h"
#include "mail/window/EM_MailList.h"
#include "mail/window/EM_Rules.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QTabBar>
#include <QTabWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

// Drives the mail window's modal dialogs as a user would, with a throwaway address database,
// window host, mail store and temporary directory built anew around each test. A handler for the
// next modal window is armed before the click that opens it, because that click does not return
// until the dialog has closed; handlers nest when one dialog opens another. Message boxes are
// answered by a helper that collects their texts, which are compared in order at the end. Results
// are then read from the mail index, the rules file and the files on disk.
class TestRulesArchiveWindows : public KcTest::TestBase {
    Q_OBJECT
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::ListWindowHost> m_host;
    std::unique_ptr<KcTest::LocalMailStore> m_mail;
    std::unique_ptr<QTemporaryDir> m_temp;

    void AddMail(const QString& file, int folder, const QDateTime& date)
    {
        KcTest::WriteFile(TUN_MailLocal_Form::MailFilePath(file), "Subject: " + file.toUtf8() + "\r\n\r\nText\r\n");
        TMailIndexRow row;
        row.EMAFIL = file;
        row.EMAFOL = folder;
        row.EMADAT = date;
        m_mail->Store->AppendMailIndexRow(row);
    }
    // Counts afresh from the store's in-memory index on each call, so it can be asked between two
    // clicks while a dialog is still open.
    int InFolder(int folder) const
    {
        int n = 0;
        TMemTable* index = m_mail->Store->dxMemFile;
        const int field = index->FieldByName("EMAFOL")->Index();
        for (int r = 0; r < index->RecordCount(); ++r)
            n += index->RowValue(r, field).toInt() == folder ? 1 : 0;
        return n;
    }

private slots:
    void init()
    {
        TestBase::init();
        m_db = std::make_unique<KcTest::AddressDb>();
        KcTest::ExecCommitted(m_db->Transaction(),
                              "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM, EMA_01) "
                              "values (1, 10, -1, 'Anna', 'Berg', 'anna@firma.de')");
        m_host = std::make_unique<KcTest::ListWindowHost>();
        m_temp = std::make_unique<QTemporaryDir>();
        // The global is set before the store is made, so that a path built from it lies in this
        // test's own directory.
        TempFolder = m_temp->filePath("Temp");
        QDir().mkdir(TempFolder);
        m_mail = std::make_unique<KcTest::LocalMailStore>();
        m_mail->Store->SaveMailDatabase();
        m_mail->Store->LoadMailDatabase();
        // 101 is the folder number that the rule's INPATH names and that the filing test expects
        // back.
        m_mail->Store->InsertFolder(0, 101, MailFolderNo::Inbox, "Anna", 7);
    }
    void cleanup()
    {
        // Strict reverse of the order in init: the store goes before the directory, and the
        // database last.
        m_mail.reset();
        m_temp.reset();
        m_host.reset();
        m_db.reset();
    }

    void ruleFromTheAddressBookFilesTheSendersMail()
    {
        KcTest::SelfClosing<TEM_MailList_Form> window;
        window->resize(1000, 700);
        window->show();
        bool chooserShown = false;
        KcTest::OnNextModal([&](QWidget* w) {
            auto* editor = qobject_cast<TEM_Rules_Form*>(w);
            QVERIFY(editor);
            QCOMPARE(editor->windowTitle(), QString("E-Mail Regeln"));
            // Armed inside the editor's handler, before the menu action that opens the chooser;
            // armed later, it would come too late for that nested modal loop.
            KcTest::OnNextModal([&](QWidget* c) {
                auto* chooser = qobject_cast<TCL_AddAddress_Form*>(c);
                QVERIFY(chooser);
                // A handler that is never called reports no failure of its own, so the flag is
                // checked once the editor has closed.
                chooserShown = true;
                QCOMPARE(chooser->AddressDest(), TCL_AddAddress_Form::adMailRule);
                for (int i = 0; i < 4; ++i)
                    chooser->CheckEMA[i]->setChecked(i == 0);
                chooser->Grid1View->setCurrentIndex(chooser->Grid1View->model()->index(0, 0));
                chooser->ButtonInsert->click();
            });
            editor->MenuInsertAddresses->trigger();
            TMemTable* rules = editor->dxMemRules;
            // Locate also makes the found row the current one, which the following reads and the
            // edit rely on.
            QVERIFY(rules->Locate("RULTXT", "anna@firma.de"));
            QCOMPARE(rules->FieldByName("OPERAT")->AsString(), QString("="));
            rules->Edit();
            rules->FieldByName("INPATH")->SetValue("101");
            rules->Post();
            editor->BitBtnOK->click();
        });
        window->findChild<QAction*>("PopupFolderRules")->trigger();
        QVERIFY(chooserShown);
        // Compares the exact bytes: byte order mark, tab-separated fields with the fourth empty,
        // then CR LF. The literal is split after \xBF because the "a" of "anna" is a hex digit and
        // would be taken into the escape.
        QCOMPARE(KcTest::ReadFile(MailRulesFileName()), QByteArray("\xEF\xBB\xBF" "anna@firma.de\t=\t101\t\tAdresse\r\n"));

        int folder = 0;
        m_mail->Store->SaveMailToFile("From: Anna Berg <anna@firma.de>\r\nSubject: Hallo\r\n\r\nText\r\n", true, true,
                                      true, &folder);
        QCOMPARE(folder, 101);
        // Same domain but another sender, so the rule must compare the whole address. The variable
        // still holds 101 from the mail before, so the inbox number has to be written by this
        // call.
        m_mail->Store->SaveMailToFile("From: bert@firma.de\r\nSubject: Hallo\r\n\r\nText\r\n", true, true, true,
                                      &folder);
        QCOMPARE(folder, int(MailFolderNo::Inbox));
    }

    void archiveFilledPackedAndLoadedBack()
    {
        AddMail("alt1.eml", 2, QDateTime(QDate(2020, 3, 1), QTime(9, 0)));
        AddMail("alt2.eml", 101, QDateTime(QDate(2020, 4, 1), QTime(9, 0)));
        AddMail("neu.eml", 2, QDateTime::currentDateTime());
        const QString archive = m_temp->filePath("Archiv_Test.emails");
        const auto chooseFile = [](const QString& path) {
            // The path is captured by value because the handler runs after this lambda has
            // returned.
            KcTest::OnNextModal([path](QWidget* w) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                QVERIFY(dialog);
                dialog->selectFile(path);
                // accept is protected in QFileDialog, so it is invoked by name through the
                // meta-object.
                QMetaObject::invokeMethod(dialog, "accept");
            });
        };
        KcTest::SelfClosing<TEM_MailList_Form> window;
        window->resize(1000, 700);
        window->show();
        KcTest::BoxAnswerer boxes;
        KcTest::OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TEM_MailArchive_Form*>(w);
            QVERIFY(dialog);
            // The default is the last day of the year before last: in 2026, 1 January 2025 less
            // one day gives 31 December 2024.
            QCOMPARE(dialog->EditDate->date(), QDate(QDate::currentDate().year() - 1, 1, 1).addDays(-1));
            QCOMPARE(dialog->CompressionLevel(), 2);
            dialog->ButtonReturn->click();
            // Both 2020 mails fall before this date and neu.eml, dated now, after it, hence the
            // count of 2.
            dialog->EditDate->setDate(QDate(2021, 1, 1));
            dialog->ButtonFill->click();
            QCOMPARE(InFolder(MailFolderNo::Archive), 2);
            dialog->ButtonLoad->click(); // refused: the archive folder holds mails
            // Differs from the initial level 2, so reading 3 in a new dialog below proves that it
            // was stored.
            dialog->RadioLevel[3]->setChecked(true);
            chooseFile(archive);
            dialog->ButtonSave->click();
            QCOMPARE(InFolder(MailFolderNo::Archive), 0);
            chooseFile(archive);
            dialog->ButtonLoad->click();
            QCOMPARE(InFolder(MailFolderNo::Archive), 2);
        });
        window->AdvFunctionPanelAnchorClick("Archive");
        // In click order: return on an empty archive, the fill's question and result, the refused
        // load, the save, the load.
        QCOMPARE(boxes.Texts, QStringList({"Archiv leer.", "Wirklich in Archiv verschieben?",
                                           "2 Mail(s) ins Archiv verschoben.", "Archiv ist nicht leer.",
                                           "2 Mail(s) archiviert.", "2 Mail(s) zurückgeladen."}));
        QVERIFY(QFileInfo(archive).isFile());
        QVERIFY(QFileInfo(TUN_MailLocal_Form::MailFilePath("alt2.eml")).isFile());
        // Only neu.eml is left here: alt1.eml came back into the archive folder, not into the
        // inbox it started in.
        QCOMPARE(InFolder(MailFolderNo::Inbox), 1);
        // The level chosen is kept for the next time.
        TEM_MailArchive_Form again;
        QCOMPARE(again.CompressionLevel(), 3);
        // Every page's caption shows whole in the dialog's first size.
        again.show();
        QTabBar* tabs = again.PageControl->tabBar();
        // right() is the last pixel inside the tab, so in a bar 300 wide a tab ending at 299 still
        // fits.
        QVERIFY(tabs->tabRect(tabs->count() - 1).right() < tabs->width());
    }

    // The archive's file dialogs start in the user's documents folder, not
    // where the program was started, and then where the last archive file
    // was chosen; so does saving one mail as a file.
    void archiveDialogsStartInTheDocumentsFolder()
    {
        DocumentsFolder = m_temp->filePath("Dokumente");
        const QString other = m_temp->filePath("Ablage");
        QVERIFY(QDir().mkpath(DocumentsFolder) && QDir().mkpath(other));
        // Otherwise a dialog that started in the working directory would pass unnoticed.
        QVERIFY(QDir::currentPath() != DocumentsFolder);
        AddMail("alt.eml", MailFolderNo::Archive, QDateTime(QDate(2020, 3, 1), QTime(9, 0)));
        KcTest::BoxAnswerer boxes;
        TEM_MailArchive_Form dialog;
        QStringList started;
        const auto choose = [&started](const QString& path) {
            KcTest::OnNextModal([&started, path](QWidget* w) {
                auto* files = qobject_cast<QFileDialog*>(w);
                QVERIFY(files);
                // Noted before selectFile, which can itself change the dialog's directory.
                started << files->directory().absolutePath();
                if (path.isEmpty())
                    return; // closed: "Abbrechen"
                files->selectFile(path);
                QMetaObject::invokeMethod(files, "accept");
            });
        };
        // With no last folder the first dialog falls back to the documents folder; it is
        // cancelled, so the second must start there too.
        LastArchiveFolder.clear();
        choose(QString());
        SaveMailToFileDialog("alt.eml", "alt");
        choose(other + "/Archiv_2020.emails");
        dialog.ButtonSave->click();
        // The save has emptied the archive folder, so this load is not refused and gets as far as
        // its file dialog.
        choose(QString());
        dialog.ButtonLoad->click();
        // a single mail saved as a file goes where the archive went
        choose(QString());
        SaveMailToFileDialog("alt.eml", "alt");
        QCOMPARE(started, QStringList({DocumentsFolder, DocumentsFolder, other, other}));
        // The three cancelled dialogs must add no message.
        QCOMPARE(boxes.Texts, QStringList{"1 Mail(s) archiviert."});
        QVERIFY(QFileInfo(other + "/Archiv_2020.emails").isFile());
    }
};

KC_TEST_MAIN(TestRulesArchiveWindows)
#include "tst_rulesarchivewindows.moc"
