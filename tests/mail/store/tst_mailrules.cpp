// The mail rules: which folder the rules file chooses for a received and a
// sent mail (operators, trimming and case, direction, short lines, folders
// that are gone), the file as the editor writes it, and the editor's
// loading of lines that are not as it writes them.
#include "support/MailStoreFiles.h"
#include "support/TestMain.h"

#include "core/util/Globals.h"
#include "mail/store/MailRules.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/window/EM_Rules.h"
#include "platform/ib/MemTable.h"

#include <QFile>
#include <QtTest>

// Tests the mail rules from two sides: the folder the store chooses by the rules file, and what
// the rules editor writes to that file and reads from it. A rule is one line of fields separated
// by tabs: text, operator, folder for received mails, folder for sent mails and optionally a type.
// Before each test row a new store with three numbered folders is set up, and it is dropped
// afterwards. The tests write the rules file first and then ask the store or the editor. The
// direction is registered as a meta type because it serves as a column type.
Q_DECLARE_METATYPE(TMailDirection)

namespace {

void WriteRules(const QStringList& lines)
{
    // The file starts with the UTF-8 byte order mark and ends every line with \r\n, the same form
    // the editor test expects from SaveRules.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    KcTest::WriteFile(MailRulesFileName(), bytes);
}

} // namespace

class TestMailRules : public KcTest::TestBase {
    Q_OBJECT
    std::unique_ptr<KcTest::LocalMailStore> m_mail;

private slots:
    // Qt Test calls this slot in place of the base class's, so the base version has to be called
    // by hand.
    void init()
    {
        TestBase::init();
        m_mail = std::make_unique<KcTest::LocalMailStore>();
        TUN_MailLocal_Form& store = *m_mail->Store;
        // Saving first gives the load an index file to find; a load without one puts up a message
        // box.
        store.SaveMailDatabase();
        store.LoadMailDatabase();
        // The rules below name these folders by number. 150 is never inserted and so serves as the
        // folder that is gone.
        store.InsertFolder(0, 101, MailFolderNo::Inbox, "Kunden", 7);
        store.InsertFolder(0, 102, MailFolderNo::Local, "Lieferanten", 7);
        store.InsertFolder(0, 103, 101, "Firma", 7);
    }
    void cleanup() { m_mail.reset(); }

    void chooseFolder_data()
    {
        // With an empty list the file is not written at all, which is not the same as an empty
        // file.
        QTest::addColumn<QStringList>("rules"); // empty: no rules file
        QTest::addColumn<TMailDirection>("direction");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("folder");
        const auto in = TMailDirection::Incoming;
        const auto out = TMailDirection::Outgoing;
        QTest::newRow("no rules file: received") << QStringList() << in << "a@firma.de" << "x" << 2;
        QTest::newRow("no rules file: sent") << QStringList() << out << "a@firma.de" << "x" << 4;
        // One rule serves both directions: the third field files received mails, the fourth sent
        // ones.
        const QStringList domain = {"@firma.de\t%\t101\t102\tAdresse"};
        QTest::newRow("domain contains: received") << domain << in << "anna@firma.de" << "x" << 101;
        QTest::newRow("domain contains: sent") << domain << out << "bert@firma.de" << "x" << 102;
        QTest::newRow("domain contains: other domain") << domain << in << "anna@firma.com" << "x" << 2;
        // Rule text and address are both trimmed and compared without case; the address in the
        // next row has a blank at its end.
        const QStringList equal = {" Anna@Firma.DE \t=\t101\t-1"};
        QTest::newRow("equal, trimmed, any case") << equal << in << "anna@firma.de " << "x" << 101;
        QTest::newRow("equal: longer address") << equal << in << "anna@firma.de.evil" << "x" << 2;
        // -1 means the rule does not apply to that direction, so the mail goes to the default, 4
        // for sent mails.
        QTest::newRow("only incoming folder: sent mail") << equal << out << "anna@firma.de" << "x" << 4;
        QTest::newRow("only outgoing folder: received mail")
            << QStringList({"anna@firma.de\t=\t-1\t102"}) << in << "anna@firma.de" << "x" << 2;
        QTest::newRow("empty folder field: received mail")
            << QStringList({"anna@firma.de\t=\t\t102"}) << in << "anna@firma.de" << "x" << 2;
        // These rules have no fifth field. A text without an @ is compared with the subject, one
        // with an @ with the address. _% stands for begins with, % for contains.
        const QStringList begins = {"Rechnung\t_%\t103\t103"};
        QTest::newRow("begins with, any case") << begins << in << "a@b.de" << "RECHNUNG 4711" << 103;
        QTest::newRow("begins with: prefix in front") << begins << in << "a@b.de" << "Re: Rechnung 4711" << 2;
        QTest::newRow("subject rule ignores the address") << begins << in << "rechnung@b.de" << "Hallo" << 2;
        QTest::newRow("contains in the subject")
            << QStringList({"angebot\t%\t102\t-1"}) << in << "a@b.de" << "Ihr Angebot von heute" << 102;
        QTest::newRow("empty text equals an empty subject")
            << QStringList({"\t=\t101\t-1"}) << in << "a@b.de" << "" << 101;
        QTest::newRow("empty text: subject not empty") << QStringList({"\t=\t101\t-1"}) << in << "a@b.de" << "x" << 2;
        // The store ignores a rule with an unknown operator, while the editor loads such a line
        // with = in its place.
        QTest::newRow("unknown operator never matches")
            << QStringList({"anna@firma.de\t~\t101\t-1"}) << in << "anna@firma.de" << "x" << 2;
        // The order of the lines decides, not how exact a rule is: the domain rule comes first and
        // gives 102.
        QTest::newRow("first match wins")
            << QStringList({"@firma.de\t%\t102\t-1", "anna@firma.de\t=\t101\t-1"}) << in << "anna@firma.de" << "x"
            << 102;
        // A missing folder does not end the search; the next matching rule still gets its turn.
        QTest::newRow("a rule whose folder is gone is skipped")
            << QStringList({"@firma.de\t%\t150\t-1", "anna@firma.de\t=\t101\t-1"}) << in << "anna@firma.de" << "x"
            << 101;
        QTest::newRow("only a rule whose folder is gone: the default")
            << QStringList({"@firma.de\t%\t150\t150"}) << out << "anna@firma.de" << "x" << 4;
        // A rule needs four fields to count, even where the third already names the folder for
        // this mail.
        QTest::newRow("three fields: never applied")
            << QStringList({"anna@firma.de\t=\t101"}) << in << "anna@firma.de" << "x" << 2;
        QTest::newRow("short lines are passed over")
            << QStringList({"anna@firma.de", "", "anna@firma.de\t=", "anna@firma.de\t=\t101\t-1"}) << in
            << "anna@firma.de" << "x" << 101;
        // Kunden is the caption of folder 101, but a rule's folder is read as a number only.
        QTest::newRow("folder not a number") << QStringList({"anna@firma.de\t=\tKunden\t-1"}) << in << "anna@firma.de"
                                             << "x" << 2;
    }
    void chooseFolder()
    {
        QFETCH(QStringList, rules);
        QFETCH(TMailDirection, direction);
        QFETCH(QString, address);
        QFETCH(QString, subject);
        QFETCH(int, folder);
        if (!rules.isEmpty())
            WriteRules(rules);
        const int fallback = direction == TMailDirection::Incoming ? MailFolderNo::Inbox : MailFolderNo::Sent;
        QCOMPARE(m_mail->Store->ApplyMailRules(direction, address, subject, fallback), folder);
    }

    // Follows a message from its raw bytes to its index row. The sender has an encoded name,
    // brackets and capitals, so the rule with = matches only if the bare address is taken out of
    // the header first.
    void receivedMailIsFiledByTheRules()
    {
        WriteRules({"anna@firma.de\t=\t103\t-1"});
        int folder = 0;
        const QString name = m_mail->Store->SaveMailToFile(
            "From: Anna =?UTF-8?Q?M=C3=BCller?= <Anna@Firma.de>\r\nSubject: Hallo\r\n\r\nText\r\n", true, true, true,
            &folder);
        QCOMPARE(folder, 103);
        // Locate makes the mail's row current, and FieldByName reads from the current row.
        QVERIFY(m_mail->Store->dxMemFile->Locate("EMAFIL", name));
        QCOMPARE(m_mail->Store->dxMemFile->FieldByName("EMAFOL")->AsInteger(), 103);
    }

    void editorWritesAndReadsTheFile()
    {
        TEM_Rules_Form editor;
        // Only the text and the incoming folder are filled in below. The operator = and the
        // outgoing folder -1 in the saved line are therefore the editor's own presets.
        editor.InsertRule();
        editor.dxMemRules->Edit();
        editor.dxMemRules->FieldByName("RULTXT")->SetValue("<anna@firma.de>");
        editor.dxMemRules->FieldByName("INPATH")->SetValue("101");
        editor.dxMemRules->Post();
        // Type and domain follow from the text when the row is posted; the brackets are not part
        // of the domain. A text without an address gets -- as its domain.
        QCOMPARE(editor.dxMemRules->FieldByName("RULTYP")->AsString(), QString("Adresse"));
        QCOMPARE(editor.dxMemRules->FieldByName("RULDOM")->AsString(), QString("firma.de"));
        editor.InsertRule();
        editor.dxMemRules->Edit();
        // A tab inside the text would split the line into one field too many, so it is saved as a
        // blank.
        editor.dxMemRules->FieldByName("RULTXT")->SetValue("Angebot\tneu");
        editor.dxMemRules->FieldByName("OPERAT")->SetValue("_%");
        editor.dxMemRules->FieldByName("OUPATH")->SetValue("102");
        editor.dxMemRules->Post();
        QCOMPARE(editor.dxMemRules->FieldByName("RULDOM")->AsString(), QString("--"));
        editor.SaveRules();
        QCOMPARE(KcTest::ReadFile(MailRulesFileName()),
                 QByteArray("\xEF\xBB\xBF<anna@firma.de>\t=\t101\t-1\tAdresse\r\n"
                            "Angebot neu\t_%\t-1\t102\tBetreff\r\n"));
    }

    void editorLoadsLinesWrittenByHand_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("row"); // RULTXT, OPERAT, INPATH, OUPATH; empty: skipped
        QTest::newRow("as written") << "a@b.de\t%\t101\t102\tAdresse" << QStringList({"a@b.de", "%", "101", "102"});
        QTest::newRow("unknown operator") << "a@b.de\tenthält\t101\t102" << QStringList({"a@b.de", "=", "101", "102"});
        // A folder that is gone becomes -1 on loading, but only in its own field; the outgoing
        // folder stays.
        QTest::newRow("folder gone") << "a@b.de\t=\t150\t102" << QStringList({"a@b.de", "=", "-1", "102"});
        QTest::newRow("folder not a number") << "a@b.de\t=\tx\t102" << QStringList({"a@b.de", "=", "-1", "102"});
        // Fields missing from the line stay empty and do not become -1.
        QTest::newRow("three fields") << "a@b.de\t_%\t101" << QStringList({"a@b.de", "_%", "101", ""});
        QTest::newRow("two fields") << "Betreff\t=" << QStringList({"Betreff", "=", "", ""});
        QTest::newRow("one field: skipped") << "a@b.de" << QStringList();
        QTest::newRow("text cut to 200") << QString(250, 'x') + "\t=\t-1\t-1"
                                         << QStringList({QString(200, 'x'), "=", "-1", "-1"});
    }
    void editorLoadsLinesWrittenByHand()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, row);
        // The good line in front makes a skipped line visible as a count of 1 instead of 2, and
        // shows that loading ends on the first row.
        WriteRules({"erste\t=\t-1\t-1", line});
        TEM_Rules_Form editor;
        editor.LoadRules();
        TMemTable* rules = editor.dxMemRules;
        QCOMPARE(rules->RecordCount(), row.isEmpty() ? 1 : 2);
        QCOMPARE(rules->CurrentRow(), 0);
        if (row.isEmpty())
            return;
        rules->Last();
        QStringList got;
        for (const char* field : {"RULTXT", "OPERAT", "INPATH", "OUPATH"})
            got << rules->FieldByName(field)->AsString();
        QCOMPARE(got, row);
        // The key is not in the file, so loading has to give each row one.
        QVERIFY(!rules->FieldByName("RULKEY")->AsString().isEmpty());
    }

    // The list is sorted by path, not by number: 6 stands between 103 and 102. Of the system
    // folders only 6 is offered.
    void folderChoicesArePathsSorted()
    {
        const auto choices = MailRuleFolderChoices(*m_mail->Store);
        QStringList texts;
        for (const auto& [number, path] : choices)
            texts << number + "=" + path;
        QCOMPARE(texts, QStringList({"101=Lokal\\Eingang\\Kunden", "103=Lokal\\Eingang\\Kunden\\Firma",
                                     "6=Lokal\\Gelöscht", "102=Lokal\\Lieferanten"}));
    }
};

KC_TEST_MAIN(TestMailRules)
#include "tst_mailrules.moc"
