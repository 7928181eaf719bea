// The actions on selected mails: deleting by folder, "Alles löschen", unread,
// colour, rating and answered marks in the index and its file, saving a mail
// to a file, dropping mails onto folders and the move-or-copy question.
#include "support/MailStoreFiles.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "mail/window/EM_MailActions.h"
#include "mail/window/EM_MailList.h"
#include "mail/window/EM_MoveType.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"
#include "toolkit/edit/Global_Color.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

using KcTest::ReadFile;
using KcTest::WriteFile;

// Builds a message whose date and body are fixed, so two messages differ only by their subject.
QByteArray Mail(const QByteArray& subject)
{
    return "From: a@x.de\r\nTo: b@x.de\r\nSubject: " + subject
           + "\r\nDate: Tue, 01 Dec 2026 10:30:00 +0000\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHallo\r\n";
}

} // namespace

// Each test writes message files and index lines, loads them with Store and, where a selection
// matters, shows one folder with ShowFolder. The action under test then gets the mails that
// CollectSelectedMails reads from the view, and its effect is checked in up to four places: the
// store in memory (MailValue, Unread), the grid's table (GridValue), the index file (SavedValue or
// its raw bytes) and the message files. throughTheMailWindow repeats dropping and deleting through
// the real window.
class TestMailActions : public KcTest::TestBase {
    Q_OBJECT

    std::unique_ptr<KcTest::LocalMailStore> m_mail;
    // Borrowed from m_mail, which owns the store; valid from init until m_mail is reset in
    // cleanup.
    TUN_MailLocal_Form* m_store = nullptr;
    // The mail grid: a table of the rows shown (as the mail window fills it)
    // and its view.
    std::unique_ptr<TMemTable> m_grid;
    // Holds a plain pointer to m_grid and is itself used by m_view, so the three are built in this
    // order and freed in the reverse one.
    std::unique_ptr<TDataSource> m_gridSource;
    std::unique_ptr<TGridTableView> m_view;

    // Message files and index lines "file<TAB>folder<TAB>unread"; loads the store.
    void Store(const QStringList& mailLines, const QStringList& folderLines = {})
    {
        // The first tab-separated part is the file name and also serves as subject: "a.eml\t2\tT"
        // writes a.eml with the subject "a.eml".
        for (const QString& line : mailLines)
            WriteFile(MailFolder + "/" + line.section('\t', 0, 0), Mail(line.section('\t', 0, 0).toUtf8()));
        // The index must be on disk before the load below, which is what brings the rows into the
        // store's tables. Note the order of the arguments: folders first.
        KcTest::WriteMailIndex(folderLines, mailLines);
        m_store->LoadMailDatabase();
    }
    // The grid over the mails of one folder; the first row focused.
    void ShowFolder(int folder)
    {
        // Meant for one call per test: a second one would free the table while the earlier source
        // and view still point at it.
        m_grid = std::make_unique<TMemTable>();
        // The field names are those of the store's index, because the rows are copied below by
        // name. A field an action reads or marks in the grid has to be in one of these two lists.
        for (const char* f : {"EMAFIL", "EMAUNR", "EMAANT", "EMAWEI"})
            m_grid->AddField(QString::fromLatin1(f), TFieldType::ftString, 300);
        for (const char* f : {"EMAFOL", "EMACOL", "EMABEW", "EMAARC"})
            m_grid->AddField(QString::fromLatin1(f), TFieldType::ftInteger);
        m_grid->Open();
        TDataSet* index = m_store->dxMemFile;
        for (int r = 0; r < index->RecordCount(); ++r) {
            index->SetCurrentRow(r);
            // A folder of -2 switches the filter off and takes the mails of all folders.
            if (folder != -2 && index->FieldByName("EMAFOL")->AsInteger() != folder)
                continue;
            m_grid->Append();
            for (TField* f : m_grid->Fields())
                f->SetValue(index->FieldByName(f->FieldName)->Value());
            m_grid->Post();
        }
        m_gridSource = std::make_unique<TDataSource>(m_grid.get());
        m_view = std::make_unique<TGridTableView>();
        m_view->setObjectName("GridMailView");
        m_view->SetDataSource(m_gridSource.get());
        m_view->CreateAllColumns();
        // Needed by the tests that mark several rows, such as a and c with b left out.
        m_view->SetMultiSelect(true);
        // Setting the current index also selects its row, so a test that selects nothing itself
        // acts on the first mail, which is a.eml.
        m_view->setCurrentIndex(m_view->model()->index(0, 0));
    }
    QVariant MailValue(const QString& file, const char* field)
    {
        // An invalid value means that no row names this file; deleteRules uses this to see that a
        // mail is gone.
        return m_store->dxMemFile->Lookup("EMAFIL", file, QString::fromLatin1(field));
    }
    QVariant GridValue(const QString& file, const char* field)
    {
        return m_grid->Lookup("EMAFIL", file, QString::fromLatin1(field));
    }
    int Unread(int folder)
    {
        // Gives 0 for a folder that does not exist as well as for one without unread mails.
        return m_store->dxMemFolder->Lookup("IDENTI", folder, "FOLUNR").toInt();
    }
    // The index as the file holds it: a fresh store reads it.
    QVariant SavedValue(const QString& file, const char* field)
    {
        // Reads the file into a second store and leaves the one under test as it is. The global
        // points at the second store during the load, so code that goes through UN_MailLocal_Form
        // then reaches that one, and it is put back before the temporary store ends.
        TUN_MailLocal_Form reread;
        TUN_MailLocal_Form* current = UN_MailLocal_Form;
        UN_MailLocal_Form = &reread;
        reread.LoadMailDatabase();
        UN_MailLocal_Form = current;
        return reread.dxMemFile->Lookup("EMAFIL", file, QString::fromLatin1(field));
    }

private slots:
    void init()
    {
        // This slot hides the one of the base class, so the base has to be called by hand.
        TestBase::init();
        m_mail = std::make_unique<KcTest::LocalMailStore>();
        m_store = m_mail->Store.get();
    }
    void cleanup()
    {
        // Users go before what they use: the view, its source, the table, then the store. Tests
        // that never call ShowFolder have null pointers here, for which reset does nothing.
        m_view.reset();
        m_gridSource.reset();
        m_grid.reset();
        m_mail.reset();
    }

    void deleteRules_data();
    void deleteRules();
    void aMailNamedTwiceIsOnlyMoved();
    void unreadRaisesTheCountOnce();
    void marksGoIntoTheIndexAndItsFile_data();
    void marksGoIntoTheIndexAndItsFile();
    void colourDialogStartsOnRedAndImapIsRefused();
    void saveToFile_data();
    void saveToFile();
    void dropOntoFolders_data();
    void dropOntoFolders();
    void moveTypeRemembersTheChoice();
    void throughTheMailWindow();
};

void TestMailActions::deleteRules_data()
{
    QTest::addColumn<int>("folder");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("find");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("aAfter"); // folder of a.eml afterwards; -1 gone with its file
    QTest::addColumn<int>("bAfter");
    const int yes = QMessageBox::Yes, no = QMessageBox::No;
    // Only a.eml is selected, so b.eml keeps its folder. Where no question is expected, the answer
    // column has no effect.
    QTest::newRow("Eingang: into Gelöscht") << 2 << false << false << yes << false << 6 << 2;
    QTest::newRow("Ausgang: into Gelöscht") << 3 << false << false << yes << false << 6 << 3;
    QTest::newRow("Entwürfe: into Gelöscht") << 5 << false << false << yes << false << 6 << 5;
    QTest::newRow("user folder: into Gelöscht") << 101 << false << false << yes << false << 6 << 101;
    QTest::newRow("Gelöscht: asks, then for good") << 6 << false << false << yes << true << -1 << 6;
    QTest::newRow("Gelöscht: No keeps the mail") << 6 << false << false << no << true << 6 << 6;
    // "Alles löschen" takes every row of the grid, so b.eml goes along with a.eml; it also asks in
    // a folder where a single deletion does not.
    QTest::newRow("Alles löschen asks in Eingang") << 2 << true << false << yes << true << 6 << 6;
    QTest::newRow("Alles löschen: No keeps all") << 2 << true << false << no << true << 2 << 2;
    QTest::newRow("Alles löschen in Gelöscht") << 6 << true << false << yes << true << -1 << -1;
    // In find mode the question comes even for "Eingang", but the mail still goes into "Gelöscht"
    // and not away for good.
    QTest::newRow("find mode asks") << 2 << false << true << yes << true << 6 << 2;
}

void TestMailActions::deleteRules()
{
    QFETCH(int, folder);
    QFETCH(bool, all);
    QFETCH(bool, find);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(int, aAfter);
    QFETCH(int, bAfter);
    const QString f = QString::number(folder);
    // a.eml unread, b.eml read; c.eml elsewhere stays untouched.
    Store({"a.eml\t" + f + "\tT", "b.eml\t" + f + "\tF", "c.eml\t4\tT"}, {"101\t1\tKunden\t0\t"});
    ShowFolder(folder);
    // Taken after the load, so a later difference can come only from the deletion.
    const QByteArray indexBefore = ReadFile(TUN_MailLocal_Form::IndexFileName());

    // Has to exist before the question comes up: it gives the row's answer and records the texts
    // and titles shown.
    KcTest::BoxAnswerer boxes({QMessageBox::StandardButton(answer)});
    QStringList folders;
    // The question and the deletion are separate steps: after a No nothing is collected and the
    // store is not touched.
    if (ConfirmDeleteMails(folder, find, all))
        DeleteLocalMails(CollectSelectedMails(m_view.get(), all), folder, find, folders);
    // An empty list is the proof that no box came up, so the rows without a question are checked
    // as strictly as the others.
    QCOMPARE(boxes.Texts, asked ? QStringList{"Wirklich löschen?"} : QStringList());
    if (asked)
        QCOMPARE(boxes.Titles, QStringList{"Bestätigung"});

    const QStringList names{"a.eml", "b.eml"};
    const QList<int> after{aAfter, bAfter};
    for (int i = 0; i < 2; ++i) {
        if (after[i] == -1) {
            QVERIFY(!MailValue(names[i], "EMAFIL").isValid());
            QVERIFY(!QFile::exists(MailFolder + "/" + names[i]));
            // Deleted for good: the index file no longer names it.
            QVERIFY(!ReadFile(TUN_MailLocal_Form::IndexFileName()).contains(names[i].toUtf8()));
        } else {
            QCOMPARE(MailValue(names[i], "EMAFOL").toInt(), after[i]);
            QVERIFY(QFile::exists(MailFolder + "/" + names[i]));
        }
    }
    QCOMPARE(MailValue("c.eml", "EMAFOL").toInt(), 4);
    // Moving into "Gelöscht" waits for the next save; deleting for good does not.
    if (aAfter != -1)
        QCOMPARE(ReadFile(TUN_MailLocal_Form::IndexFileName()), indexBefore);
    // The counts follow the mails: a.eml is the unread one.
    QCOMPARE(Unread(6), aAfter == 6 ? 1 : 0);
    // For folder 6 the check above already covers source and target. In the row "Eingang", the
    // unread a.eml takes folder 6 from 0 to 1 and folder 2 from 1 to 0.
    if (folder != 6)
        QCOMPARE(Unread(folder), aAfter == folder ? 1 : 0);
    QCOMPARE(Unread(4), 1);
}

void TestMailActions::aMailNamedTwiceIsOnlyMoved()
{
    Store({"a.eml\t2\tF", "b.eml\t6\tF"});
    QStringList folders;
    // The first entry moves a.eml from 2 to 6. The second names it again, and now it lies in
    // "Gelöscht", where a deletion is for good; it must be skipped, or the mail would be lost.
    // b.eml was in 6 from the start and is removed, missing.eml is passed over: two mails changed.
    QCOMPARE(DeleteLocalMails({{"a.eml", 2}, {"a.eml", 2}, {"b.eml", 6}, {"missing.eml", 2}}, 2, false, folders), 2);
    QCOMPARE(MailValue("a.eml", "EMAFOL").toInt(), 6);
    QVERIFY(QFile::exists(MailFolder + "/a.eml"));
    QVERIFY(!MailValue("b.eml", "EMAFIL").isValid());
    QVERIFY(!QFile::exists(MailFolder + "/b.eml"));
    // The folders touched, as text and each once although a.eml was named twice; 6 is in it both
    // as target of a.eml and as source of b.eml.
    QCOMPARE(folders, QStringList({"2", "6"}));
}

void TestMailActions::unreadRaisesTheCountOnce()
{
    Store({"read.eml\t2\tF", "unread.eml\t2\tT", "other.eml\t101\tF"}, {"101\t1\tKunden\t0\t"});
    QCOMPARE(Unread(2), 1);
    const TMailListArray mails{{"read.eml", 2}, {"unread.eml", 2}, {"other.eml", 101}, {"missing.eml", 2}};
    // Counts only real changes: read.eml and other.eml. unread.eml was unread before, and
    // missing.eml is in no folder.
    QCOMPARE(SetLocalMailsUnread(mails), 2);
    QCOMPARE(MailValue("read.eml", "EMAUNR").toString(), QString("T"));
    QCOMPARE(Unread(2), 2);
    // The count is kept for each mail's own folder: this one goes from 0 to 1 although most of the
    // list belongs to folder 2.
    QCOMPARE(Unread(101), 1);
    // Already unread: nothing changes.
    QCOMPARE(SetLocalMailsUnread(mails), 0);
    QCOMPARE(Unread(2), 2);
}

void TestMailActions::marksGoIntoTheIndexAndItsFile_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("colour") << "colour" << "EMACOL" << QVariant(int(clBlue));
    QTest::newRow("rating") << "rating" << "EMABEW" << QVariant(4);
    // One call resets both marks, so this row and the next run the same action and look at
    // different fields.
    QTest::newRow("answered") << "reset" << "EMAANT" << QVariant("F");
    QTest::newRow("forwarded") << "reset" << "EMAWEI" << QVariant("F");
}

void TestMailActions::marksGoIntoTheIndexAndItsFile()
{
    QFETCH(QString, mark);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    // Fields: file, folder, unread, subject .. colour (12), priority, rating,
    // answered, forwarded.
    const QString tail = "\tS\tF\tR\t\t\t01.12.2026\t1\t0\t0\t2\t1\tT\tT\t-1";
    // The starting values differ from each value set: colour 0, rating 1, answered and forwarded
    // T. Otherwise an action that did nothing would pass.
    Store({"a.eml\t2\tF" + tail, "b.eml\t2\tF" + tail, "c.eml\t2\tF" + tail});
    ShowFolder(2);
    // a and c selected, b focused; the grid's current row stays where it was.
    QItemSelectionModel* selection = m_view->selectionModel();
    // NoUpdate moves the focus to b without selecting it. Row 0 is still selected from ShowFolder,
    // so the loop below in effect adds row 2.
    selection->setCurrentIndex(m_view->model()->index(1, 0), QItemSelectionModel::NoUpdate);
    for (int row : {0, 2})
        selection->select(m_view->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The table's cursor follows the focus of the view, not the selection; this is the position
    // that must survive the action.
    QCOMPARE(m_grid->CurrentRow(), 1);
    // Two mails, not three: a focused row that is not selected does not count once others are
    // selected.
    const TMailListArray mails = CollectSelectedMails(m_view.get(), false);
    QCOMPARE(int(mails.size()), 2);
    // The grid's table is passed to each action so that the rows shown change with the store,
    // without loading the folder again.
    int changed = 0;
    if (mark == "colour")
        changed = SetMailsColor(mails, value.toInt(), m_grid.get());
    else if (mark == "rating")
        changed = SetMailsRating(mails, value.toInt(), m_grid.get());
    else
        changed = ResetMailsAnsweredForwarded(mails, m_grid.get());
    QCOMPARE(changed, 2);
    // The action has to write to rows 0 and 2 of the table, so it must bring the cursor back; in a
    // window a moved cursor would mean another mail in the preview.
    QCOMPARE(m_grid->CurrentRow(), 1);
    // Keeps the bytes alive: name points into them, and a temporary would be gone at the end of
    // its statement.
    const QByteArray nameBytes = field.toLatin1();
    const char* name = nameBytes.constData();
    for (const QString file : {"a.eml", "c.eml"}) {
        // Compared as text, so one line serves the numbers of colour and rating as well as the
        // letters of the two marks.
        QCOMPARE(MailValue(file, name).toString(), value.toString());
        QCOMPARE(GridValue(file, name).toString(), value.toString());
    }
    QVERIFY(MailValue("b.eml", name).toString() != value.toString());
    // The store's next save writes them into Database/Files.txt.
    m_store->SaveMailDatabase();
    QCOMPARE(SavedValue("a.eml", name).toString(), value.toString());
    QVERIFY(SavedValue("b.eml", name).toString() != value.toString());
}

void TestMailActions::colourDialogStartsOnRedAndImapIsRefused()
{
    Store({"a.eml\t2\tF"});
    ShowFolder(2);
    QVariant shown;
    // Registered before the call, because ChangeSelectedMailsColor does not return until the
    // dialog closes.
    KcTest::OnNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TGlobal_Color_Form*>(w);
        QVERIFY(dialog);
        // Read before the choice is changed, so it is the colour the dialog proposed by itself.
        shown = dialog->EditColor->currentData();
        dialog->EditColor->setCurrentIndex(dialog->EditColor->findData(uint(clGreen)));
        dialog->BitBtnOK->click();
    });
    QVERIFY(ChangeSelectedMailsColor(m_view.get()));
    QCOMPARE(shown.toUInt(), uint(clRed));
    QCOMPARE(MailValue("a.eml", "EMACOL").toUInt(), uint(clGreen));

    // A focused IMAP mail: refused before any dialog.
    m_grid->Edit();
    // Only the grid's row becomes an IMAP mail; the store still has a.eml in folder 2. The refusal
    // must therefore come from the focused row.
    m_grid->FieldByName("EMAFOL")->SetValue(-1);
    m_grid->Post();
    KcTest::BoxAnswerer boxes;
    QVERIFY(!ChangeSelectedMailsRating(m_view.get()));
    QCOMPARE(boxes.Texts, QStringList{"Bei IMAP nicht möglich."});
}

void TestMailActions::saveToFile_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("offered");
    // Both separators are dropped and not replaced: "1/2" becomes "12", and the spaces around the
    // backslash stay, which leaves two in a row.
    QTest::newRow("path separators") << "Angebot 1/2 \\ Rechnung" << "Angebot 12  Rechnung.eml";
    // Without the slashes "....etcpasswd" is left, and the leading dots go too, so the name can
    // neither climb out of the folder nor become a hidden file.
    QTest::newRow("parent folders") << "../../etc/passwd" << "etcpasswd.eml";
    // Nothing remains of the dots, so the fallback name is used, as for an empty subject.
    QTest::newRow("only dots") << ".." << "E-Mail.eml";
    QTest::newRow("empty") << "" << "E-Mail.eml";
    QTest::newRow("reserved characters") << "Re: Wann? <heute>" << "Re Wann heute.eml";
}

void TestMailActions::saveToFile()
{
    QFETCH(QString, subject);
    QFETCH(QString, offered);
    QCOMPARE(MailSaveFileName(subject), offered);
    Store({"a.eml\t2\tF"});
    QTemporaryDir target;
    const QString file = target.path() + "/" + MailSaveFileName(subject);
    QVERIFY(SaveLocalMailToFile("a.eml", file));
    // Exactly one file directly in the target folder: the subject added no folder of its own to
    // the path.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{offered});
    // The saved file is a byte for byte copy of the stored message, with its headers.
    QCOMPARE(ReadFile(file), ReadFile(MailFolder + "/a.eml"));
    // An existing file is replaced; a mail without message file writes nothing.
    QVERIFY(SaveLocalMailToFile("a.eml", file));
    QVERIFY(!SaveLocalMailToFile("missing.eml", target.path() + "/x.eml"));
    QVERIFY(!QFile::exists(target.path() + "/x.eml"));
}

void TestMailActions::dropOntoFolders_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("archivedBefore");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<int>("archivedAfter");
    QTest::addColumn<QString>("message");
    // EMAARC goes from -1 to 2, the folder the mail came from. Later moves, as in the next row,
    // leave that value alone; only entering "Archiv" sets it.
    QTest::newRow("onto Archiv keeps the former folder") << 2 << 7 << -1 << true << 2 << "";
    QTest::newRow("out of Archiv leaves EMAARC") << 7 << 101 << 2 << true << 2 << "";
    QTest::newRow("onto a user folder") << 2 << 101 << -1 << true << -1 << "";
    QTest::newRow("onto the current folder: nothing") << 2 << 2 << -1 << false << -1 << "";
    QTest::newRow("Archiv onto Archiv: nothing") << 7 << 7 << 3 << false << 3 << "";
    QTest::newRow("onto Lokal: refused") << 2 << 1 << -1 << false << -1
                                         << "Auf der obersten Ebene können keine E-Mails abgelegt werden.";
}

void TestMailActions::dropOntoFolders()
{
    QFETCH(int, source);
    QFETCH(int, target);
    QFETCH(int, archivedBefore);
    QFETCH(bool, moves);
    QFETCH(int, archivedAfter);
    QFETCH(QString, message);
    // The last column is EMAARC, so each row can start with its own former folder.
    const QString tail = "\tS\tF\tR\t\t\t01.12.2026\t1\t0\t0\t2\t0\tF\tF\t" + QString::number(archivedBefore);
    const QString s = QString::number(source);
    Store({"a.eml\t" + s + "\tT" + tail, "b.eml\t" + s + "\tF" + tail}, {"101\t1\tKunden\t0\t"});
    ShowFolder(source);
    const QByteArray indexBefore = ReadFile(TUN_MailLocal_Form::IndexFileName());

    KcTest::BoxAnswerer boxes;
    QStringList folders;
    // Only a.eml is selected by ShowFolder; b.eml serves as the mail that must not move along.
    const bool saved = DropMailsOnFolder(CollectSelectedMails(m_view.get(), false), MailFolderInfo(source),
                                         MailFolderInfo(target), false, folders);
    // The result tells whether something was moved and saved; a drop onto the same folder gives
    // false without any message.
    QCOMPARE(saved, moves);
    QCOMPARE(boxes.Texts, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(MailValue("a.eml", "EMAFOL").toInt(), moves ? target : source);
    QCOMPARE(MailValue("a.eml", "EMAARC").toInt(), archivedAfter);
    QCOMPARE(MailValue("b.eml", "EMAFOL").toInt(), source);
    if (moves) {
        // Saved at once; the unread mail's count went with it.
        QCOMPARE(SavedValue("a.eml", "EMAFOL").toInt(), target);
        QCOMPARE(SavedValue("a.eml", "EMAARC").toInt(), archivedAfter);
        QCOMPARE(Unread(source), 0);
        QCOMPARE(Unread(target), 1);
        QVERIFY(folders.contains(QString::number(source)) && folders.contains(QString::number(target)));
    } else {
        // A refused or empty drop must not even rewrite the index file.
        QCOMPARE(ReadFile(TUN_MailLocal_Form::IndexFileName()), indexBefore);
        QCOMPARE(Unread(source), 1);
    }
}

void TestMailActions::moveTypeRemembersTheChoice()
{
    // Nothing stored: "Verschieben". Cancelled after choosing "Kopieren":
    // the choice is kept all the same.
    KcTest::OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<TEM_MoveType_Form*>(w);
        // Chosen before Escape is sent, so the cancelled dialog leaves with "Kopieren" checked.
        d->RadioCopy->setChecked(true);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    // The check in the callback holds only if it runs before the handler above changes the choice;
    // it sees how the dialog starts.
    RunDialog(EM_MoveType_Form, nullptr, [](TEM_MoveType_Form& d) { QVERIFY(d.RadioMove->isChecked()); });
    QCOMPARE(LastDialogResult, int(DialogResult::Cancelled));
    // 1 stands for copying and 0 for moving. It is 1 here although the dialog was cancelled.
    QCOMPARE(SelectedMoveType, 1);
    QVERIFY(!EM_MoveType_Form);

    KcTest::OnNextModal([](QWidget* w) {
        auto* d = qobject_cast<TEM_MoveType_Form*>(w);
        d->RadioMove->setChecked(true);
        // F8 confirms the dialog, as the result OK below shows.
        QTest::keyClick(d, Qt::Key_F8);
    });
    // Starts on "Kopieren", which it can know only from the cancelled run before.
    RunDialog(EM_MoveType_Form, nullptr, [](TEM_MoveType_Form& d) { QVERIFY(d.RadioCopy->isChecked()); });
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    QCOMPARE(SelectedMoveType, 0);
}

void TestMailActions::throughTheMailWindow()
{
    Store({"a.eml\t2\tT", "b.eml\t2\tF", "c.eml\t2\tF"});
    KcTest::SelfClosing<TEM_MailList_Form> window;
    window->resize(1000, 700);
    window->show();
    QVERIFY(window->LocateFolder(MailFolderNo::Inbox));
    window->LoadMailFolder(true, true);
    // Moves the cursor of the window's table, which is what makes the window show the mail; the
    // second check makes sure that the cursor really stayed there.
    auto focus = [&](const QString& file) {
        QVERIFY(window->dxMemMail->Locate("EMAFIL", file));
        QCOMPARE(window->dxMemMail->FieldByName("EMAFIL")->AsString(), file);
    };

    // b focused (so read by the preview), the unread a selected with it,
    // dropped onto "Archiv": the former folder kept, both counts recounted,
    // the index saved, the grid reloaded when the drag ends.
    focus("b.eml");
    QItemSelectionModel* selection = window->GridMailView->selectionModel();
    // Selected explicitly, so that b.eml is part of the selection when a.eml is added below.
    selection->select(window->GridMailView->currentIndex(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const int field = window->dxMemMail->FieldByName("EMAFIL")->Index();
    // Reads the rows by number and leaves the cursor alone: moving it onto a.eml would show that
    // mail and mark it read. The row found is one of the table and has to be turned into a row of
    // the view, whose order may differ.
    for (int r = 0; r < window->dxMemMail->RecordCount(); ++r)
        if (window->dxMemMail->RowValue(r, field).toString() == "a.eml")
            selection->select(window->GridMailView->model()->index(window->GridMailView->ViewModel()->RowOfDataSetRow(r), 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // (Opening the window showed the first mail: a is unread again.)
    SetLocalMailsUnread({{"a.eml", MailFolderNo::Inbox}});
    QCOMPARE(Unread(MailFolderNo::Inbox), 1);
    window->DropMailsOnFolder(MailFolderNo::Archive);
    // The window only notes that a reload is due, so the grid keeps its rows while the drag is
    // still running.
    QVERIFY(window->iDragUpdate);
    for (const QString file : {"a.eml", "b.eml"}) {
        QCOMPARE(MailValue(file, "EMAFOL").toInt(), int(MailFolderNo::Archive));
        QCOMPARE(MailValue(file, "EMAARC").toInt(), int(MailFolderNo::Inbox));
        QCOMPARE(SavedValue(file, "EMAARC").toInt(), int(MailFolderNo::Inbox));
    }
    // Only a.eml was unread: "Eingang" goes from 1 to 0 and "Archiv" from 0 to 1, while the read
    // b.eml changes neither count.
    QCOMPARE(Unread(MailFolderNo::Inbox), 0);
    QCOMPARE(Unread(MailFolderNo::Archive), 1);
    QCOMPARE(MailValue("c.eml", "EMAFOL").toInt(), int(MailFolderNo::Inbox));

    // "Löschen" in "Eingang": into "Gelöscht" without a question.
    window->LoadMailFolder(true, true);
    focus("c.eml");
    // Without a prepared answer: it is here to record a question that should not come.
    KcTest::BoxAnswerer boxes;
    window->DeleteSelectedMails(false);
    QCOMPARE(boxes.Texts, QStringList());
    QCOMPARE(MailValue("c.eml", "EMAFOL").toInt(), int(MailFolderNo::Deleted));
    // a.eml and b.eml are in "Archiv" by now, so c.eml was the last mail of "Eingang" and the grid
    // must be empty without another load.
    QCOMPARE(window->dxMemMail->RecordCount(), 0);
}

KC_TEST_MAIN(TestMailActions)
#include "tst_mailactions.moc"
