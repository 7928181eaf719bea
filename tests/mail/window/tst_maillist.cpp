// The mail window: the composer mode of a mail, the age groups, the row
// styles, the search over the local index, the folder rules of the tree,
// the unread counts after reading and an HTML mail that must load nothing
// from outside.
#include "support/MailStoreFiles.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"
#include "support/UrlCatcher.h"

#include "core/app/Start.h"
#include "core/app/WorkingWindows.h"
#include "core/util/Globals.h"
#include "mail/MailRegistration.h"
#include "mail/run/MailRun.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/window/EM_FolderName.h"
#include "mail/window/EM_MailList.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridSupport.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/MemTable.h"
#include "platform/browser/HTMLBrowser.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QClipboard>
#include <QFontMetrics>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

using KcTest::WriteFile;

// The subject goes in as raw UTF-8 bytes. Everything else is fixed.
QByteArray PlainMail(const QByteArray& subject)
{
    return "From: a@x.de\r\nTo: b@x.de\r\nSubject: " + subject
           + "\r\nDate: Tue, 01 Dec 2026 10:30:00 +0000\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHallo\r\n";
}

// Goes through the global, so a store must be installed in UN_MailLocal_Form. A folder that does
// not exist gives 0 too.
int Unread(int folder)
{
    return UN_MailLocal_Form->dxMemFolder->Lookup(QStringLiteral("IDENTI"), folder, QStringLiteral("FOLUNR")).toInt();
}

} // namespace

// Every test gets an empty mail folder of its own and a store installed as the global
// UN_MailLocal_Form, through which the window and the helpers reach it. AddMail puts mails into
// the folder and the index, Open shows a window on one folder, and Listed reads what its grid
// holds. The tests for plain rules call the functions directly and need no window; the others act
// on the window's controls and then compare window, store and index file.
class TestMailList : public KcTest::TestBase {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Has to go before m_dir, where its files lie, and only after the global no longer points at
    // it.
    std::unique_ptr<TUN_MailLocal_Form> m_store;

    // A mail in the index (and its message file): file name, folder, unread,
    // subject, sender.
    void AddMail(const QString& file, int folder, bool unread, const QString& subject = QString(),
                 const QString& from = QString(), const QByteArray& message = QByteArray())
    {
        // With a message of its own, the subject goes only into the index; the headers in the file
        // are then up to the caller.
        WriteFile(MailFolder + "/" + file, message.isEmpty() ? PlainMail(subject.toUtf8()) : message);
        TMailIndexRow row;
        row.EMAFIL = file;
        row.EMAFOL = folder;
        row.EMAUNR = unread ? "T" : "F";
        row.EMASUB = subject;
        row.EMAFRO = from;
        // Mails added one after the other get nearly the same time, so a test must not count on
        // which of them the grid puts first.
        row.EMADAT = QDateTime::currentDateTime();
        m_store->AppendMailIndexRow(row);
    }
    // The files the grid lists, sorted.
    static QStringList Listed(TEM_MailList_Form* window)
    {
        QStringList files;
        // Reads by row number and leaves the cursor alone, because moving it would show and read
        // another mail. The result is sorted, so the grid's own order does not matter.
        const int field = window->dxMemMail->FieldByName("EMAFIL")->Index();
        for (int r = 0; r < window->dxMemMail->RecordCount(); ++r)
            files << window->dxMemMail->RowValue(r, field).toString();
        files.sort();
        return files;
    }
    // The window shown, on the folder given.
    TEM_MailList_Form* Open(KcTest::SelfClosing<TEM_MailList_Form>& window, int folder)
    {
        // A fixed size gives the layout tests a known width and height.
        window->resize(1000, 700);
        window->show();
        window->LocateFolder(folder);
        window->LoadMailFolder(true, true);
        // The caller's holder keeps the ownership; the pointer is good only as long as the holder
        // lives.
        return window.get();
    }

private slots:
    void init()
    {
        // This slot hides the base class's init, so that one is called by hand.
        TestBase::init();
        m_dir = std::make_unique<QTemporaryDir>();
        MailFolder = m_dir->path();
        CreateMailFolders(MailFolder);
        m_store = std::make_unique<TUN_MailLocal_Form>();
        // Installed before the first save and load, so that whatever these reach through the
        // global finds this store.
        UN_MailLocal_Form = m_store.get();
        // The folder is empty, so the save first writes an index for the load to read.
        m_store->SaveMailDatabase();
        m_store->LoadMailDatabase();
    }
    void cleanup()
    {
        // Cleared first, so that the global never points at a freed store; the folder goes last,
        // after the store that used it.
        UN_MailLocal_Form = nullptr;
        m_store.reset();
        m_dir.reset();
    }

    // --- plain rules

    void editMode_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("account");
        QTest::addColumn<int>("mode");
        QTest::newRow("Ausgang") << 3 << 0 << int(TMailType::mtEditOut);
        QTest::newRow("Entwürfe") << 5 << 0 << int(TMailType::mtEditDraft);
        QTest::newRow("Eingang") << 2 << 0 << int(TMailType::mtView);
        QTest::newRow("Gesendet") << 4 << 0 << int(TMailType::mtView);
        QTest::newRow("user folder on top") << 101 << 0 << int(TMailType::mtView);
        // The number 3 is "Ausgang" only for local mail. An account other than 0 makes it an IMAP
        // mail, which is only viewed whatever its folder number.
        QTest::newRow("IMAP mail") << 3 << 1 << int(TMailType::mtView);
    }
    void editMode()
    {
        QFETCH(int, top);
        QFETCH(int, account);
        QFETCH(int, mode);
        QCOMPARE(int(MailEditMode(top, account)), mode);
    }
    void editModeFollowsTheTopFolder()
    {
        // A user folder below "Ausgang" edits its mails as outgoing ones.
        m_store->InsertFolder(0, 101, MailFolderNo::Drafts, "Vorlagen", 7);
        // "Alt" lies in "Vorlagen", which lies in the drafts: two steps, so a function that looked
        // only at the direct parent would find 101 and choose the view mode.
        m_store->InsertFolder(0, 102, 101, "Alt", 7);
        // GetParentFolder climbs from 102 over 101 to the drafts folder, and that number decides
        // the mode. For the inbox, which is on top already, it gives a folder that is only viewed.
        QCOMPARE(MailEditMode(m_store->GetParentFolder(102)), TMailType::mtEditDraft);
        QCOMPARE(MailEditMode(m_store->GetParentFolder(MailFolderNo::Inbox)), TMailType::mtView);
    }

    void ageGroups_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("group");
        // The same fixed day is passed to MailAgeGroup below, so the result does not depend on the
        // clock.
        const QDate today(2026, 12, 13);
        QTest::newRow("today 00:01") << QDateTime(today, QTime(0, 1)) << "01 Heute";
        QTest::newRow("today 23:59") << QDateTime(today, QTime(23, 59)) << "01 Heute";
        // Calendar days count, not spans of 24 hours: one minute before midnight is already
        // "Gestern".
        QTest::newRow("yesterday 23:59") << QDateTime(today.addDays(-1), QTime(23, 59)) << "02 Gestern";
        QTest::newRow("yesterday 00:00") << QDateTime(today.addDays(-1), QTime(0, 0)) << "02 Gestern";
        // The distance counts in both directions, so a date ahead, as from a sender with a wrong
        // clock, falls into the group of the same distance back.
        QTest::newRow("two days ahead") << QDateTime(today.addDays(2), QTime(8, 0)) << "03 Eine Woche";
        QTest::newRow("six days") << QDateTime(today.addDays(-6), QTime(8, 0)) << "03 Eine Woche";
        // The rows stand on both sides of each limit: 6 and 7 days, 13 and 14, 29 and 30. The
        // higher number of each pair begins the next group.
        QTest::newRow("seven days") << QDateTime(today.addDays(-7), QTime(8, 0)) << "03 Zwei Wochen";
        QTest::newRow("thirteen days") << QDateTime(today.addDays(-13), QTime(8, 0)) << "03 Zwei Wochen";
        QTest::newRow("fourteen days") << QDateTime(today.addDays(-14), QTime(8, 0)) << "05 Monat";
        QTest::newRow("29 days ahead") << QDateTime(today.addDays(29), QTime(8, 0)) << "05 Monat";
        QTest::newRow("thirty days") << QDateTime(today.addDays(-30), QTime(8, 0)) << "07 Älter";
        QTest::newRow("years ago") << QDateTime(QDate(2001, 1, 1), QTime(8, 0)) << "07 Älter";
    }
    void ageGroups()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, group);
        QCOMPARE(MailAgeGroup(date, QDate(2026, 12, 13)), group);
    }
    void ageGroupsOrderAndShowTheirNames()
    {
        QStringList values = MailAgeGroupValues();
        QStringList sorted = values;
        // The groups are ordered as text, so the number in front must sort by age. The two groups
        // with 03 keep their order by the letters after it, E before Z.
        sorted.sort();
        QCOMPARE(sorted, values);
        QStringList names;
        // The number exists only for sorting and is cut off for display: "01 Heute" becomes
        // "Heute".
        for (const QString& v : values)
            names << MailAgeDisplayText(v);
        QCOMPARE(names, (QStringList{"Heute", "Gestern", "Eine Woche", "Zwei Wochen", "Monat", "Älter"}));
        // A text with a colon loses everything to the fourth character after it.
        QCOMPARE(MailAgeDisplayText("Alter: 01 Heute (3)"), QString("Heute (3)"));
    }

    void rowStyles_data()
    {
        QTest::addColumn<QString>("unread");
        QTest::addColumn<int>("account");
        QTest::addColumn<QString>("deleteFlag");
        QTest::addColumn<int>("folder");
        QTest::addColumn<int>("style");
        QTest::newRow("read, inbox") << "F" << 0 << "F" << 2 << int(TMailRowStyle::Default);
        QTest::newRow("unread, inbox") << "T" << 0 << "F" << 2 << int(TMailRowStyle::Bold);
        QTest::newRow("read, Gelöscht") << "F" << 0 << "F" << 6 << int(TMailRowStyle::StrikeOut);
        QTest::newRow("unread, Gelöscht") << "T" << 0 << "F" << 6 << int(TMailRowStyle::BoldStrikeOut);
        // For a local mail the folder decides about striking out, and the deletion flag has no
        // say.
        QTest::newRow("local ignores the IMAP flag") << "F" << 0 << "T" << 2 << int(TMailRowStyle::Default);
        QTest::newRow("IMAP with deletion flag") << "F" << 1 << "T" << -1 << int(TMailRowStyle::StrikeOut);
        QTest::newRow("IMAP unread, flagged") << "T" << 1 << "T" << -1 << int(TMailRowStyle::BoldStrikeOut);
        // For IMAP it is the other way round: the flag decides, and folder 6 has no special
        // meaning there.
        QTest::newRow("IMAP folder number 6 is no deletion") << "F" << 1 << "F" << 6 << int(TMailRowStyle::Default);
    }
    void rowStyles()
    {
        QFETCH(QString, unread);
        QFETCH(int, account);
        QFETCH(QString, deleteFlag);
        QFETCH(int, folder);
        QFETCH(int, style);
        QCOMPARE(int(MailRowStyle(unread, account, deleteFlag, folder)), style);
    }
    void rowColours()
    {
        QVERIFY(!MailRowColor(QVariant()).isValid());
        // 0 and white count as "no colour", like a missing value; the invalid QColor tells the
        // caller to leave the row as it is. Black can therefore not be given to a row.
        QVERIFY(!MailRowColor(0).isValid());
        QVERIFY(!MailRowColor(0xFFFFFF).isValid());
        // QColor would read the same number as blue, since it keeps red in the high byte; the
        // bytes must be swapped on the way.
        QCOMPARE(MailRowColor(0x0000FF), QColor(Qt::red)); // red in the low byte
    }

    // --- the search

    void find_data()
    {
        QTest::addColumn<bool>("onlyCurrent");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("currentAccount");
        QTest::addColumn<QStringList>("hits");
        QTest::newRow("everywhere") << false << 2 << 0 << QStringList{"m1", "m2", "m4"};
        QTest::newRow("only Eingang") << true << 2 << 0 << QStringList{"m1", "m2"};
        // The comparison is with the folder itself, not with those below it. "Lokal" holds no
        // mails of its own, so nothing is found.
        QTest::newRow("only Lokal: nothing") << true << 1 << 0 << QStringList{};
        // The search runs over the local index, in which no IMAP folder occurs; the limit to the
        // current folder is dropped there instead of giving an empty list.
        QTest::newRow("IMAP current: all local mails") << true << 10001 << 1 << QStringList{"m1", "m2", "m4"};
    }
    void find()
    {
        QFETCH(bool, onlyCurrent);
        QFETCH(int, current);
        QFETCH(int, currentAccount);
        QFETCH(QStringList, hits);
        // The text is in both searched fields, which must still give one row and not two.
        AddMail("m1", 2, false, "Angebot Müller", "mueller@x.de");  // subject and sender: listed once
        AddMail("m2", 2, false, "Rechnung", "MÜLLER <m@x.de>");       // sender, other case
        AddMail("m3", 2, false, "Termin", "b@x.de");                  // no hit
        AddMail("m4", 4, false, "müller", "c@x.de");                  // another folder
        TMemTable table;
        // The fields have to exist before the table is opened; the search then appends its hits to
        // it.
        CreateMailListFields(&table);
        table.Open();
        TMailFindOptions options;
        options.EMASUB = options.EMAFRO = true;
        options.EMAFOL = onlyCurrent;
        // The search text has a small ü and m2 a capital one, so ignoring case has to work beyond
        // ASCII. m3 matches in no field and must be missing.
        FindLocalMails(m_store->dxMemFile, &table, "müller", options, current, currentAccount);
        QStringList found;
        for (table.First(); !table.Eof(); table.Next())
            found << table.FieldByName("EMAFIL")->AsString();
        found.sort();
        QCOMPARE(found, hits);
    }
    void findPanelShowsHitsAndTheMailInItsFolder()
    {
        AddMail("m1", 2, false, "Angebot", "a@x.de");
        AddMail("m2", 4, false, "Angebot neu", "a@x.de");
        AddMail("m3", 4, false, "Termin", "a@x.de");
        KcTest::SelfClosing<TEM_MailList_Form> holder;
        TEM_MailList_Form* window = Open(holder, 2);
        window->AdvFunctionPanelAnchorClick("Find");
        QVERIFY(!window->PanelFind->isHidden());
        window->EditFind->setText("angebot");
        window->CheckFindEMASUB->setChecked(true);
        // Not limited to the current folder: this is how m2 from folder 4 gets into a list opened
        // from folder 2.
        window->CheckFindEMAFOL->setChecked(false);
        window->ButtonFind->click();
        QVERIFY(window->iInFind);
        QCOMPARE(Listed(window), (QStringList{"m1", "m2"}));
        // "E-Mail zeigen" on the hit in "Gesendet": the folder with its mails.
        window->dxMemMail->Locate("EMAFIL", "m2");
        // Leaves the find mode, goes to the folder of the mail under the cursor and loads it. m3
        // had not been a hit, so its presence below shows that the folder itself is listed again.
        window->ButtonFindShow->click();
        QVERIFY(!window->iInFind);
        QVERIFY(window->PanelFind->isHidden());
        QCOMPARE(window->CurrentFolderValue("IDENTI").toInt(), 4);
        QCOMPARE(Listed(window), (QStringList{"m2", "m3"}));
        // Loading the folder must not lose the mail the user asked for: the cursor stands on m2,
        // not on the first row.
        QCOMPARE(window->MailValue("EMAFIL").toString(), QString("m2"));
    }

    // --- folders

    void folderRules_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("new below Ausgang") << 3 << "new" << "Der Ordner \"Ausgang\" kann keine Unterordner enthalten.";
        QTest::newRow("new below Gelöscht") << 6 << "new" << "Der Ordner \"Gelöscht\" kann keine Unterordner enthalten.";
        QTest::newRow("new below Archiv") << 7 << "new" << "Der Ordner \"Archiv\" kann keine Unterordner enthalten.";
        QTest::newRow("rename Eingang") << 2 << "edit" << "\"Eingang\" kann nicht geändert werden.";
        QTest::newRow("delete Eingang") << 2 << "delete" << "\"Eingang\" kann nicht gelöscht werden.";
        QTest::newRow("delete user folder with subfolder") << 101 << "delete" << "\"Kunden\" ist nicht leer.";
        QTest::newRow("delete user folder with mail") << 103 << "delete" << "\"Briefe\" ist nicht leer.";
    }
    void folderRules()
    {
        QFETCH(int, folder);
        QFETCH(QString, action);
        QFETCH(QString, message);
        // Three user folders: 101 is not empty because of its subfolder 102, and 103 because of
        // the mail added below. Each reason has its row in the data.
        m_store->InsertFolder(0, 101, 2, "Kunden", 7);
        m_store->InsertFolder(0, 102, 101, "Alt", 7);
        m_store->InsertFolder(0, 103, 2, "Briefe", 7);
        AddMail("m1", 103, false, "Brief");
        // Counted after the preparation, so the comparison at the end shows that the refused
        // action neither added nor removed a folder.
        const int folders = m_store->dxMemFolder->RecordCount();
        KcTest::SelfClosing<TEM_MailList_Form> holder;
        TEM_MailList_Form* window = Open(holder, folder);
        KcTest::BoxAnswerer boxes;
        if (action == "new")
            window->CreateFolder();
        else if (action == "edit")
            window->EditFolder();
        else
            window->DeleteFolder();
        // Exactly one message. A second box, or a question before the refusal, would fail here.
        QCOMPARE(boxes.Texts, QStringList{message});
        QCOMPARE(m_store->dxMemFolder->RecordCount(), folders);
    }
    void newFolderNameIsCleanedAndStored()
    {
        KcTest::SelfClosing<TEM_MailList_Form> holder;
        TEM_MailList_Form* window = Open(holder, 2);
        // Set up before CreateFolder, which does not return until the name dialog is closed.
        KcTest::OnNextModal([](QWidget* dialog) {
            // The slash and the colon are dropped, which leaves "Kunden", the name looked up
            // below.
            dialog->findChild<QLineEdit*>("EditMailFolderName")->setText("Ku/nd:en");
            dialog->findChild<QPushButton*>("BitBtnOK")->click();
        });
        window->CreateFolder();
        const QVariant parent = m_store->dxMemFolder->Lookup("FOLCAP", "Kunden", "PARENT");
        // The new folder hangs below the one the window stood on, here "Eingang".
        QCOMPARE(parent.toInt(), 2);
        // Empty user folder: deleted without a question; the cursor goes to "Lokal".
        QVERIFY(window->LocateFolder(m_store->dxMemFolder->Lookup("FOLCAP", "Kunden", "IDENTI").toInt()));
        KcTest::BoxAnswerer boxes;
        window->DeleteFolder();
        QVERIFY(boxes.Texts.isEmpty());
        QVERIFY(m_store->dxMemFolder->Lookup("FOLCAP", "Kunden", "IDENTI").isNull());
        QCOMPARE(window->CurrentFolderValue("IDENTI").toInt(), 1);
        // And it is gone from the index file too.
        TUN_MailLocal_Form reread;
        // The global points at the second store while it loads, so the result comes from the file
        // and not from the store in memory.
        UN_MailLocal_Form = &reread;
        reread.LoadMailDatabase();
        QVERIFY(reread.dxMemFolder->Lookup("FOLCAP", "Kunden", "IDENTI").isNull());
        // Put back while both stores exist. The window was declared earlier and so closes after
        // reread is gone; it must not find the global pointing there.
        UN_MailLocal_Form = m_store.get();
    }

    // --- reading

    void readingRecountsUnread()
    {
        AddMail("m1", 2, true, "Eins");
        AddMail("m2", 2, true, "Zwei");
        QCOMPARE(Unread(2), 2);
        KcTest::SelfClosing<TEM_MailList_Form> holder;
        TEM_MailList_Form* window = Open(holder, 2);
        // The first mail was shown when the folder opened.
        const QString shown = window->MailValue("EMAFIL").toString();
        // Either mail may come first, as their times are nearly equal, so the test asks which one
        // is shown and works with that.
        QCOMPARE(window->MessageSubject->text(), shown == "m1" ? QString("Eins") : QString("Zwei"));
        QCOMPARE(Unread(2), 1);
        // The caption carries the count and has to be rebuilt with it; at zero, as checked further
        // down, the brackets disappear altogether.
        QCOMPARE(m_store->dxMemFolder->Lookup("IDENTI", 2, "CAPTIO").toString(), QString("Eingang (1)"));
        QCOMPARE(window->MailValue("EMAUNR").toString(), QString("F"));
        // Reading changes two tables, the grid's own rows and the store's index. Were the second
        // forgotten, the mail would be unread again after the next load.
        QCOMPARE(m_store->dxMemFile->Lookup("EMAFIL", shown, "EMAUNR").toString(), QString("F"));
        // The other one.
        window->dxMemMail->Locate("EMAFIL", shown == "m1" ? "m2" : "m1");
        // Moving the cursor is enough to show the mail and count again, without waiting for
        // events.
        QCOMPARE(Unread(2), 0);
        QCOMPARE(m_store->dxMemFolder->Lookup("IDENTI", 2, "CAPTIO").toString(), QString("Eingang"));
        // The folder cursor stayed on "Eingang".
        QCOMPARE(window->CurrentFolderValue("IDENTI").toInt(), 2);
    }
    void sendReceiveKeepsThePreview()
    {
        AddMail("m1", 2, false, "Eins");
        KcTest::SelfClosing<TEM_MailList_Form> holder;
        TEM_MailList_Form* window = Open(holder, 2);
        QCOMPARE(window->MessageSubject->text(), QString("Eins"));
        // A mark: loading the preview again would write the real subject "Eins" over it.
        window->MessageSubject->setText("unverändert");
        AddMail("m2", 2, true, "Zwei");
        window->LoadMailFolder(false, true, -1, true);
        QCOMPARE(Listed(window), (QStringList{"m1", "m2"}));
        QCOMPARE(window->MessageSubject->text(), QString("unverändert"));
        // The new mail must not take the cursor, or the user would lose the mail being read.
        QCOMPARE(window->MailValue("EMAFIL").toString(), QString("m1"));
    }

    // After a run the tree opens down to every folder with new mail.
    void runExpandsFoldersWithNewMail()
    {
        RegisterMailSubsystem();
        // Set again after the registration, so that the global is the test's store whatever the
        // registration did to it.
        UN_MailLocal_Form = m_store.get();
        m_store->InsertFolder(0, 101, 2, "Kunden", 7);
        m_store->InsertFolder(0, 102, 101, "Alt", 7);
        std::unique_ptr<TStart_Form> main(new TStart_Form);
        Start_Form = main.get();
        // A child of the main window's panel, which would also delete it; the test has no owning
        // pointer for it.
        auto* window = new TEM_MailList_Form(main->PanelData);
        window->show();
        QCOMPARE(main->GetChildForm(), window);
        // Starts with everything closed, so an open node below can only come from the run.
        window->TreeListFolder->FullCollapse();
        AddMail("m1", 102, true, "Neu");
        // Brings the count in the folder table up to date before the tree is asked to open folders
        // with new mail.
        m_store->UpdateFolderUnread(102);
        MailRun::AfterMailRun();
        // Locate also moves the cursor to the folder, which is why CurrentRow is then its row. If
        // it is not found, -1 gives an invalid index and the next check fails.
        const QModelIndex kunden = window->TreeListFolder->TreeModel()->IndexOfDataSetRow(
            m_store->dxMemFolder->Locate("IDENTI", 101) ? m_store->dxMemFolder->CurrentRow() : -1);
        QVERIFY(kunden.isValid());
        QVERIFY(window->TreeListFolder->isExpanded(kunden));
        // For "Alt" to be seen, "Kunden" and the folder above it both have to be open; opening
        // only the direct parent would leave it hidden.
        QVERIFY(window->TreeListFolder->isExpanded(kunden.parent()));
        window->close();
        // Carries out deletions that close() may have put off, while the main window still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Start_Form = nullptr;
    }

    // The first opening, without kept sizes: the grid takes the room the
    // preview leaves, and the size column shows its thousands with the unit,
    // "?" where there is no size.
    void firstOpeningLayoutAndSize()
    {
        // Writes straight into the store's index, since AddMail sets no size.
        const auto setSize = [this](const char* file, const QVariant& size) {
            m_store->dxMemFile->Locate("EMAFIL", file);
            m_store->dxMemFile->Edit();
            m_store->dxMemFile->FieldByName("EMASIZ")->SetValue(size);
            m_store->dxMemFile->Post();
        };
        AddMail("m1", 2, false, "Eins");
        AddMail("m2", 2, false, "Zwei");
        AddMail("m3", 2, false, "Drei");
        setSize("m1", 1234567);
        setSize("m2", 0);
        setSize("m3", QVariant());
        KcTest::SelfClosing<TEM_MailList_Form> holder;
        TEM_MailList_Form* window = Open(holder, 2);
        // Gives the splitter and the grid time to get their final sizes after being shown.
        QTest::qWait(50);
        // Allows 250 pixels for the preview, the width of the handle and 2 pixels of tolerance;
        // the rest of the height must belong to the grid.
        QVERIFY(window->GridMail->height() >= window->Splitter->height() - 250 - window->Splitter->handleWidth() - 2);
        window->GridMailView->ColumnByFieldName("EMASIZ")->Visible = true;
        // Changing Visible alone does not tell the view; the column is taken into account with
        // this call.
        window->GridMailView->NotifyColumnsChanged();
        window->GridMailView->selectAll();
        // The copy is used to read the cells as displayed: one line per row with the captions in
        // front, cells separated by tabs.
        window->GridMailView->CopySelectionToClipboard();
        const QStringList lines = QApplication::clipboard()->text().split('\n');
        QCOMPARE(lines.size() >= 2, true);
        const int column = int(lines[0].split('\t').indexOf("Grösse"));
        QVERIFY(column >= 0);
        QStringList sizes;
        // value() gives an empty text for a missing line or cell, so a short copy fails in the
        // comparison below and does not read past the end.
        for (int line = 1; line <= 3; ++line)
            sizes << lines.value(line).split('\t').value(column);
        // As text, digits sort before the question mark, so the expected order is fixed whichever
        // mail comes first. A size of 0 is a known size and differs from none at all.
        sizes.sort();
        QCOMPARE(sizes, QStringList({"0 K", "1.234.567 K", "?"}));
        const TGridColumn* size = window->GridMailView->ColumnByFieldName("EMASIZ");
        QCOMPARE(size->DisplayTextOf(QVariant(210189)), QString("210.189 K"));
        // An unread mail's date with its time and seconds is not cut.
        QFont bold = window->GridMailView->font();
        // Unread rows are bold and so need more room than the plain font would suggest.
        bold.setBold(true);
        QVERIFY(window->GridMailView->ColumnByFieldName("EMADAT")->Width
                > QFontMetrics(bold).horizontalAdvance("14.12.2026 02:00:00") + 8);
    }

    // Every shown folder's name with its unread count shows whole: at the
    // first opening (no kept width) and when a count grows.
    void folderCaptionsShowWhole()
    {
        m_store->InsertFolder(0, 101, MailFolderNo::Inbox, "Lieferanten Nord", 7);
        // Sets the count directly, without adding that many mails. Post is what lets the tree see
        // the change.
        const auto setUnread = [this](int folder, int unread) {
            QVERIFY(m_store->dxMemFolder->Locate("IDENTI", folder));
            m_store->dxMemFolder->Edit();
            m_store->dxMemFolder->FieldByName("FOLUNR")->SetValue(unread);
            m_store->dxMemFolder->Post();
        };
        setUnread(MailFolderNo::Inbox, 1711);
        setUnread(101, 42);
        KcTest::SelfClosing<TEM_MailList_Form> holder;
        TEM_MailList_Form* window = Open(holder, MailFolderNo::Inbox);
        TTreeList* tree = window->TreeListFolder;
        tree->FullExpand();
        // Returns the captions that are not shown whole, so a failure names the folders concerned.
        const auto cut = [&] {
            // Lets the tree and the panel finish any resizing that the last change of data has put
            // off.
            QCoreApplication::processEvents();
            QStringList cut;
            for (int row = 0; row < m_store->dxMemFolder->RecordCount(); ++row) {
                const QModelIndex node = tree->TreeModel()->IndexOfDataSetRow(row);
                QStyleOptionViewItem option;
                option.initFrom(tree->viewport());
                // The width the delegate wants for this node, compared with the part of the node
                // that is really inside the viewport.
                const int needed = tree->itemDelegateForIndex(node)->sizeHint(option, node).width();
                const QRect shown = tree->visualRect(node).intersected(tree->viewport()->rect());
                if (shown.width() < needed)
                    cut << node.data().toString();
            }
            return cut;
        };
        QCOMPARE(m_store->dxMemFolder->Lookup("IDENTI", 2, "CAPTIO").toString(), QString("Eingang (1711)"));
        QCOMPARE(cut(), QStringList());
        // Two digits become six on an indented folder with a long name, so the panel has to grow
        // after the first opening too.
        setUnread(101, 123456);
        QCOMPARE(cut(), QStringList());
        // The limit on the other side: at a window width of 1000 the folder panel must stay below
        // 500, or the mails would lose their room.
        QVERIFY(window->PanelLeft->width() < window->width() / 2);
    }

    void registeredByItsKey()
    {
        RegisterMailSubsystem();
        UN_MailLocal_Form = m_store.get();
        AddMail("m1", 2, false, "Eins");
        // An unknown key or a window of another class gives null through the cast and fails in the
        // next check.
        QPointer<TEM_MailList_Form> window = qobject_cast<TEM_MailList_Form*>(CreateWorkingWindow("EM_MailList"));
        QVERIFY(window);
        QVERIFY(MailRun::AfterMailRun);
        window->close();
        // If close() has already deleted the window, the QPointer is null and delete does nothing;
        // otherwise the window is freed here.
        delete window.data();
    }

    // --- HTML preview

    void htmlMailLoadsNothingFromOutside()
    {
        // Stands for the outside world: every outer address in the mail points at this server, so
        // any attempt to load shows up as a connection.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++connections;
                s->close();
            }
        });
        const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
        const QByteArray png = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
        // One address for each way a page can load something: style sheet, picture, frame and
        // background in a style. The script would change the paragraph's text, and the second
        // picture comes from the mail itself by its Content-ID.
        const QByteArray mail =
            "From: a@x.de\r\nTo: b@x.de\r\nSubject: Bilder\r\nDate: Tue, 01 Dec 2026 10:30:00 +0000\r\n"
            "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"B\"\r\n\r\n"
            "--B\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
            "<html><head><link rel=\"stylesheet\" href=\"" + url + "/s.css\"></head><body>"
            "<p id=\"t\">Hallo</p><img src=\"" + url + "/a.png\"><img id=\"own\" src=\"cid:bild1@x\">"
            "<iframe src=\"" + url + "/f.html\"></iframe>"
            "<script>document.getElementById('t').textContent = 'Skript';</script>"
            "<div style=\"background:url(" + url + "/b.png)\">x</div></body></html>\r\n"
            "--B\r\nContent-Type: image/png\r\nContent-ID: <bild1@x>\r\nContent-Transfer-Encoding: base64\r\n\r\n"
            + png.toBase64() + "\r\n--B--\r\n";
        AddMail("h1", 2, false, "Bilder", "a@x.de", mail);
        KcTest::SelfClosing<TEM_MailList_Form> holder;
        TEM_MailList_Form* window = Open(holder, 2);
        QCOMPARE(window->PageControlMail->currentWidget(), window->TabHTML);
        // The mail has no plain text part, so the text tab is hidden and not shown empty.
        QVERIFY(!window->PageControlMail->isTabVisible(window->PageControlMail->indexOf(window->TabText)));
        window->WebBrowser->WaitWhileBusy();
        // Connections are counted only while events run, and a late request may come after the
        // page is done, so the test waits a while longer.
        QTest::qWait(1500);
        QCOMPARE(connections, 0);
        // No script of the mail ran; the mail's own picture did load.
        QCOMPARE(window->WebBrowser->RunScript("document.getElementById('t').textContent").toString(),
                 QString("Hallo"));
        // The width of the mail's own picture shows that pictures are displayed at all; without
        // it, a preview that loaded nothing would pass as well.
        QCOMPARE(window->WebBrowser->RunScript("document.getElementById('own').naturalWidth").toInt(), 1);
    }
    void linksOpenOnlyWebAndMail_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.org/" << true;
        // QUrl turns the scheme into lower case, so capitals make no difference.
        QTest::newRow("http") << "HTTP://example.org/" << true;
        QTest::newRow("mailto") << "mailto:a@x.de" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // Only the schemes listed as true may pass; a harmless looking one such as ftp is refused
        // as well.
        QTest::newRow("ftp") << "ftp://example.org/" << false;
    }
    void linksOpenOnlyWebAndMail()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        QCOMPARE(OpensInDesktopBrowser(QUrl(url)), opens);
    }

    // The preview's attachment list: a button column with "Öffnen" (the
    // default) and "Speichern" beside the name; a click on a row's button
    // acts on that row. The popup keeps its actions.
    void attachmentButtons()
    {
        // Two attachments with different names and contents, so that acting on the wrong row shows
        // in the result.
        const QByteArray mail = "From: a@x.de\r\nTo: b@x.de\r\nSubject: Anlagen\r\nDate: Tue, 01 Dec 2026 10:30:00 +0000\r\n"
                                "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\nContent-Type: text/plain\r\n\r\nText\r\n"
                                "--B\r\nContent-Type: application/octet-stream\r\n"
                                "Content-Disposition: attachment; filename=eins.txt\r\n\r\nerste Anlage\r\n"
                                "--B\r\nContent-Type: application/octet-stream\r\n"
                                "Content-Disposition: attachment; filename=zwei.txt\r\n\r\nzweite Anlage\r\n--B--\r\n";
        AddMail("anlagen.eml", MailFolderNo::Inbox, false, "Anlagen", "a@x.de", mail);
        TempFolder = m_dir->filePath("temp");
        QDir().mkpath(TempFolder);
        KcTest::SelfClosing<TEM_MailList_Form> window;
        TEM_MailList_Form* w = Open(window, MailFolderNo::Inbox);
        // The tab has to be in front and laid out before cell positions are asked for; the clicks
        // below go to real coordinates.
        w->PageControlMail->setCurrentWidget(w->TabAttachment);
        QCoreApplication::processEvents();
        TGridTableView* view = w->GridAttachmentView;
        QCOMPARE(view->model()->rowCount(), 2);
        TGridColumn* buttons = w->GridAttachmentViewButtons;
        QVERIFY(buttons && buttons->Visible);
        QCOMPARE(int(buttons->Kind), int(TGridColumnKind::Buttons));
        QCOMPARE(buttons->Buttons.size(), 2);
        QCOMPARE(buttons->Buttons[0].Caption, QString("Öffnen"));
        QVERIFY(buttons->Buttons[0].Default);
        QCOMPARE(buttons->Buttons[1].Caption, QString("Speichern"));
        QVERIFY(!buttons->Buttons[1].Default);
        // Finds the middle of a button from the delegate's own geometry, so the test does not
        // repeat its measures. The cell is scrolled into view first, because visualRect counts
        // from the visible area. A button that does not exist gives an empty rectangle.
        const auto button = [&](int row, int which) {
            const QModelIndex cell = view->model()->index(row, buttons->Index());
            view->scrollTo(cell);
            return TGridCellDelegate::ButtonRects(view->visualRect(cell), *buttons, view->fontMetrics()).value(which).center();
        };

        // "Speichern" on the second row (by name): the save dialog with its name.
        const QString target = m_dir->filePath("gespeichert.txt");
        QString proposed, folder;
        // Started from another folder than the documents.
        const QString started = QDir::currentPath(), documents = DocumentsFolder;
        // The working folder now differs from the documents folder, so the dialog's folder shows
        // which of the two was used.
        QDir::setCurrent(m_dir->path());
        DocumentsFolder = m_dir->filePath("Dokumente");
        QVERIFY(QDir().mkpath(DocumentsFolder));
        // Set up before the click, which does not return until the save dialog has closed.
        KcTest::OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            // Read before selectFile puts the test's own target in its place.
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            folder = dialog->directory().absolutePath();
            dialog->selectFile(target);
            static_cast<QDialog*>(dialog)->accept(); // as its "Speichern" button
        });
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button(1, 1));
        // Restored before the checks, because a failing one leaves the function and would take the
        // changed folder into later tests.
        QDir::setCurrent(started);
        // Row 0 was the current one until now, so the name of the second attachment shows that the
        // click chose its own row.
        QCOMPARE(proposed, QString("zwei.txt"));
        QCOMPARE(folder, DocumentsFolder);
        DocumentsFolder = documents;
        // No line break at the end: in a multipart mail the break in front of a boundary belongs
        // to the boundary, not to the attachment.
        QCOMPARE(KcTest::ReadFile(target), QByteArray("zweite Anlage"));

        // "Öffnen" on the first row: handed to the desktop.
        KcTest::UrlCatcher opened;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button(0, 0));
        QCOMPARE(opened.Urls.size(), 1);
        // What the desktop gets is a local file that already holds the attachment's content.
        QCOMPARE(KcTest::ReadFile(opened.Urls.at(0).toLocalFile()), QByteArray("erste Anlage"));
        // Beside the buttons a click only moves to the row.
        const QModelIndex name = view->model()->index(1, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(name).center());
        // Still the one address from before: the click on the name opened nothing.
        QCOMPARE(opened.Urls.size(), 1);
        QCOMPARE(w->dxMemAttachment->FieldByName("ATTNAM")->AsString(), QString("zwei.txt"));

        // The popup offers the same two actions as the buttons, and also the one that saves every
        // attachment.
        QStringList popup;
        for (QAction* a : w->PopupAttachment->actions())
            popup << a->text();
        QCOMPARE(popup, QStringList({"Öffnen", "Speichern", "Alles speichern"}));
    }
};

KC_TEST_MAIN(TestMailList)
#include "tst_maillist.moc"
