// Reading vCard files into a new address: cards as different programs write
// them (versions 2.1, 3.0, 4.0, folded and quoted-printable lines, charsets,
// a UTF-16 file) give the address columns of the import; a broken file
// creates nothing; the address editor keeps or drops the new address.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/EX_VCard.h"
#include "addresses/address/EX_VCardReader.h"
#include "core/app/Start.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "data/connection/DB_Interbase.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBQuery.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace Addresses;

namespace {

// The last value per column, "COLUMN=value" sorted by column; code texts as
// "COLUMN~text".
QString Columns(const TVCard& card)
{
    // Assigning by key lets a later entry for the same column replace an earlier one. QMap hands
    // its keys back sorted, so the expected texts need not follow the order in which VCardColumns
    // lists them.
    QMap<QString, QString> last;
    // The tilde marks a text that still has to be looked up as a code, such as
    // "LND_01~Deutschland", and the equals sign a value stored as it is. Dates are written in ISO
    // form to keep the comparison free of locale.
    for (const TVCardColumn& c : VCardColumns(card))
        last[c.Column] = (c.ByCodeText ? QStringLiteral("~") : QStringLiteral("=")) +
                         (c.Value.typeId() == QMetaType::QDate ? c.Value.toDate().toString(Qt::ISODate)
                                                               : c.Value.toString());
    QStringList out;
    for (auto it = last.cbegin(); it != last.cend(); ++it)
        out << it.key() + it.value();
    return out.join(QLatin1Char('|'));
}

// The body has to end with its own line break, because END:VCARD follows it directly. Both texts
// go into one arg call, so a "%1" inside the body is left as it is.
QString Card(const char* body, const char* version = "3.0")
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:%1\r\n%2END:VCARD\r\n")
        .arg(QLatin1String(version), QString::fromUtf8(body));
}

} // namespace

// The cases work on two levels. The data tables give text to ParseVCard or a file to ReadVCardFile
// and look at the card alone; the others send a file through TEX_VCard_Form and check messages,
// editor and stored rows. init and cleanup surround both kinds, so the parser rows get a database
// as well.
class TestVCard : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void cardsGiveTheirColumns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("columns");
        // TYPE picks the group of columns: WORK fills those ending in _01, HOME those ending in
        // _02. Within ADR the position decides, so "Hinterhaus" in second place becomes ADB_02.
        // The post box in first place is not taken over, and empty parts give no column.
        QTest::newRow("work and home") << Card("N:Müller;Karl;;Herr;\r\n"
                                               "ADR;TYPE=WORK:;;Hauptstr. 1;Köln;NRW;50667;Deutschland\r\n"
                                               "ADR;TYPE=HOME:Postfach 12;Hinterhaus;Gartenweg 2;Bonn;;53111;\r\n")
                                      << "ADA_01=Hauptstr. 1|ADA_02=Gartenweg 2|ADB_02=Hinterhaus|ANREDE~Herr|"
                                         "LND_01~Deutschland|NACNAM=Müller|ORT_01=Köln|ORT_02=Bonn|PLZ_01=50667|"
                                         "PLZ_02=53111|REG_01=NRW|VORNAM=Karl";
        // A home address without a work address stays in the second group and does not move up to
        // the first.
        QTest::newRow("home only") << Card("N:Abel;Eva\r\nADR;TYPE=home:;;Ring 3;Essen;;45127;\r\n")
                                   << "ADA_02=Ring 3|NACNAM=Abel|ORT_02=Essen|PLZ_02=45127|VORNAM=Eva";
        // The types together decide: work voice gives TEL_01, home fax TEL_03, a cell number
        // TEL_04 even when marked HOME, car TEL_05 and plain home TEL_06. The work fax and the two
        // numbers without a place, 0000 and 1111, are expected to leave no column.
        QTest::newRow("phone type sets 3.0")
            << Card("TEL;TYPE=WORK,VOICE:0221 1\r\nTEL;TYPE=WORK,FAX:0221 2\r\nTEL;TYPE=HOME,FAX:0221 3\r\n"
                    "TEL;TYPE=HOME,CELL:0171 4\r\nTEL;TYPE=CAR:0172 5\r\nTEL;TYPE=HOME:0228 6\r\nTEL;TYPE=VOICE:0000\r\n"
                    "TEL:1111\r\n")
            << "TEL_01=0221 1|TEL_03=0221 3|TEL_04=0171 4|TEL_05=0172 5|TEL_06=0228 6";
        // Version 2.1 writes the types as bare parameters without "TYPE=", and they have to count
        // the same.
        QTest::newRow("phone 2.1 bare types") << Card("TEL;WORK;VOICE:030 1\r\nTEL;CELL:0160 2\r\n", "2.1")
                                              << "TEL_01=030 1|TEL_04=0160 2";
        // The quoted text is a list and has to be split into work and voice. The "tel:" of the uri
        // form is cut off, while the dashes of the number stay.
        QTest::newRow("phone 4.0 quoted list and uri")
            << Card("TEL;VALUE=uri;TYPE=\"work,voice\";PREF=1:tel:+49-30-123\r\nTEL;TYPE=cell:0170\r\n", "4.0")
            << "TEL_01=+49-30-123|TEL_04=0170";
        // There is room for two web addresses and four mails; the third address and the fifth mail
        // are dropped without an error. The backslash before the colon is an escape and
        // disappears.
        QTest::newRow("three web addresses, five mails")
            << Card("URL:http://a.de\r\nURL;TYPE=WORK:https\\://b.de\r\nURL:http://c.de\r\nEMAIL:1@x.de\r\n"
                    "EMAIL;TYPE=INTERNET:2@x.de\r\nEMAIL:3@x.de\r\nEMAIL:4@x.de\r\nEMAIL:5@x.de\r\n")
            << "EMA_01=1@x.de|EMA_02=2@x.de|EMA_03=3@x.de|EMA_04=4@x.de|WEB_01=http://a.de|WEB_02=https://b.de";
        // This row and the next mark the limit: the last day of 1900 gives no column, the first
        // day of 1901 does. They also cover the two ways of writing a date, with and without
        // dashes.
        QTest::newRow("birthday 1900") << Card("BDAY:1900-12-31\r\n") << "";
        QTest::newRow("birthday 1901") << Card("BDAY:19010101\r\n") << "GEBTAG=1901-01-01";
        QTest::newRow("birthday with time") << Card("BDAY:1970-05-17T00:00:00Z\r\n") << "GEBTAG=1970-05-17";
        QTest::newRow("birthday without year") << Card("BDAY:--0517\r\n", "4.0") << "";
        // Just one blank belongs to the fold. The continued line starts with two, so the second
        // remains as the space between "Komma" and "und". The escaped n turns into a CR LF pair.
        QTest::newRow("folded note with escapes")
            << Card("NOTE:Erste Zeile\\nzweite\\, mit Komma\r\n  und Fortsetzung\r\n") << "NOTICE=Erste Zeile\r\nzweite, mit Komma und Fortsetzung";
        // An equals sign at the line end joins the next line without a gap. The decoded bytes are
        // read in the charset of their own property: C3 9F is "ß" in the UTF-8 note, E4 is "ä" in
        // the ISO-8859-1 name. The name also gives the encoding without "ENCODING=".
        QTest::newRow("quoted-printable 2.1 with soft break")
            << Card("NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Stra=C3=9Fe und =\r\nBr=C3=BCcke\r\n"
                    "N;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:J=E4ger;J=FCrgen\r\n",
                    "2.1")
            << "NACNAM=Jäger|NOTICE=Straße und Brücke|VORNAM=Jürgen";
        // Some programs indent the line after a soft break as well. That one blank or tab is
        // dropped, so "47=" and " 11" give 4711 and not "47 11". An encoded =0D=0A, on the other
        // hand, is a real line break of the value.
        QTest::newRow("quoted-printable 2.1 soft breaks folded with a blank")
            << Card("N;ENCODING=QUOTED-PRINTABLE;CHARSET=Windows-1252:M=FCller;Hans\r\n"
                    "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=Windows-1252:Kundennummer 47=\r\n 11, bitte R=FC=\r\n"
                    "\tckruf=0D=0Aan die Zentrale\r\n"
                    "ADR;WORK;ENCODING=QUOTED-PRINTABLE;CHARSET=Windows-1252:;;Hauptstra=DFe 1=\r\n"
                    " 2;M=FCnchen;;80331;Deutschland\r\n",
                    "2.1")
            << "ADA_01=Hauptstraße 12|LND_01~Deutschland|NACNAM=Müller|NOTICE=Kundennummer 4711, bitte Rückruf\r\n"
               "an die Zentrale|ORT_01=München|PLZ_01=80331|VORNAM=Hans";
        // ORG is divided at semicolons without a backslash, so the name keeps its own one and the
        // department "Einkauf" is left out. TITLE is stored as text, ROLE is looked up as a code.
        QTest::newRow("organisation, title, role, escaped semicolon")
            << Card("ORG:Bau\\; Partner GmbH;Einkauf\r\nTITLE:Leiter\r\nROLE:Einkäufer\r\n")
            << "FIRNAM=Bau; Partner GmbH|POSITI~Einkäufer|STELLE=Leiter";
        // The group name before the dot is not part of the property, and property names count
        // without regard to case.
        QTest::newRow("group names and lower case")
            << Card("item1.email;type=pref:g@x.de\r\nitem2.url:http://g.de\r\n") << "EMA_01=g@x.de|WEB_01=http://g.de";
        // The lines of picture data contain no property and an empty line ends them. Neither may
        // make the card count as broken, and the name after the picture still has to be read.
        QTest::newRow("photo of 2.1 skipped")
            << Card("PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n /9j/4AAQSkZJRgABAQ\r\n AAAQABAAD\r\n\r\nN:Bild;Berta\r\n", "2.1")
            << "NACNAM=Bild|VORNAM=Berta";
        // Names are cut to 50 characters and telephone numbers to 30: 60 and 55 letters both come
        // out as 50, and 35 digits as 30. The pointer from constData stays valid, since the
        // temporary it belongs to lives until the end of the whole statement.
        QTest::newRow("long values cut") << Card(QStringLiteral("N:%1;%2\r\nTEL;TYPE=WORK:%3\r\n")
                                                     .arg(QString(60, QLatin1Char('n')), QString(55, QLatin1Char('v')),
                                                          QString(35, QLatin1Char('1')))
                                                     .toUtf8()
                                                     .constData())
                                         << QStringLiteral("NACNAM=%1|TEL_01=%2|VORNAM=%3")
                                                .arg(QString(50, QLatin1Char('n')), QString(30, QLatin1Char('1')),
                                                     QString(50, QLatin1Char('v')));
    }
    void cardsGiveTheirColumns()
    {
        QFETCH(QString, text);
        QFETCH(QString, columns);
        QCOMPARE(Columns(ParseVCard(text)), columns);
    }

    void brokenTextIsNoCard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("no begin") << QStringLiteral("N:Abel;Eva\r\nEND:VCARD\r\n");
        QTest::newRow("no end") << QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Abel;Eva\r\n");
        QTest::newRow("line without property") << QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nAbel Eva\r\nEND:VCARD\r\n");
        QTest::newRow("binary") << QString::fromLatin1("\x01\x02\x03PK\x05\x06");
    }
    // A broken text is refused with std::runtime_error or a type derived from it and does not come
    // back as a half-filled card, so a caller has to be ready for the exception.
    void brokenTextIsNoCard()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ParseVCard(text));
    }

    void fileEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString card = Card("N:Größe;Jürgen\r\n");
        QTest::newRow("UTF-8 without mark") << card.toUtf8();
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + card.toUtf8();
        // toLatin1 can stand in for Windows-1252 because both use the same bytes for "ö", "ß" and
        // "ü". Those bytes do not form valid UTF-8, which lets a reader tell the two encodings
        // apart without a mark.
        QTest::newRow("Windows-1252") << card.toLatin1();
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        QTest::newRow("UTF-16 with mark") << QByteArray(utf16.encode(card));
        // The name's CHARSET decides, though the rest of the file is not UTF-8.
        QTest::newRow("2.1 CHARSET=UTF-8 in a Windows-1252 file")
            << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:Gr\xc3\xb6\xc3\x9f"
                          "e;J\xc3\xbcrgen\r\nNOTE:Stra\xdf" "e\r\nEND:VCARD\r\n");
    }
    void fileEncodings()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("karte.vcf"));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closed so that the buffered bytes are on disk before ReadVCardFile opens the file by its
        // name.
        f.close();
        const TVCard card = ReadVCardFile(name);
        QCOMPARE(card.LastName, QStringLiteral("Größe"));
        QCOMPARE(card.FirstName, QStringLiteral("Jürgen"));
    }

    void importIntoANewAddress();
    void severalCardsTheFirstIsRead_data();
    void severalCardsTheFirstIsRead();
    void droppedImportLeavesNothing();
    void brokenFileCreatesNothing();
    void readOnlyUserIsRefused();

private:
    // Counts within the test's own transaction, so rows it has not committed yet are part of the
    // number.
    int AddressCount() const
    {
        return IBSQL::SelectValue(m_db->Transaction(), QStringLiteral("select count(*) from T_AD00001")).toInt();
    }
    // The file is complete on return, since the destructor of f closes it. A second call
    // overwrites karte.vcf, so a test can have just one such card file at a time.
    QString WriteFile(const QByteArray& bytes)
    {
        const QString name = m_dir.filePath(QStringLiteral("karte.vcf"));
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return name;
    }
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<TStart_Form> m_start;
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        TestBase::init();
        m_db = std::make_unique<KcTest::AddressDb>();
        m_start = std::make_unique<TStart_Form>();
        // The global borrows the form, and m_start keeps owning it; cleanup has to reset both.
        Start_Form = m_start.get();
        m_start->InstallMessageHook();
        // These two rows are the codes that the import looks up: "Deutschland" becomes nation 7
        // and "Einkauf" position 3, the numbers expected in importIntoANewAddress.
        KcTest::ExecCommitted(m_db->Transaction(),
                              QStringLiteral("insert into T_ST00102 (MANDAT, LNDNUM, LNDTXT) values (1, 7, 'Deutschland')"));
        KcTest::ExecCommitted(m_db->Transaction(),
                              QStringLiteral("insert into T_ST00109 (MANDAT, POSITI, POSTXT) values (1, 3, 'Einkauf')"));
    }
    // Takes things down against the order of init: the forms go first and the database last. The
    // global pointers are set to null so that the next case does not meet a form that was already
    // deleted.
    void cleanup()
    {
        delete DB_Interbase_Form;
        DB_Interbase_Form = nullptr;
        m_start.reset();
        Start_Form = nullptr;
        m_db.reset();
    }
};

void TestVCard::importIntoANewAddress()
{
    const QString file = WriteFile(Card("N:Müller;Karl\r\nORG:Müller Bau GmbH\r\nROLE:Einkauf\r\n"
                                        "ADR;TYPE=WORK:;;Hauptstr. 1;Köln;;50667;Deutschland\r\n"
                                        "ADR;TYPE=WORK:;;;;;;Atlantis\r\nTEL;TYPE=WORK:0221 1\r\n")
                                       .toUtf8());
    TEX_VCard_Form module;
    int shown = -1;
    // Registered before the import, because ImportVCardFile opens the editor modally and returns
    // after it is closed. The number of the new address is read while the editor is open, as the
    // query below needs it to find the row.
    KcTest::OnNextModal([&shown](QWidget* w) {
        auto* editor = qobject_cast<TAD_AddressEdit_Form*>(w);
        QVERIFY(editor);
        QCOMPARE(editor->EditFIRNAM->text(), QStringLiteral("Müller Bau GmbH"));
        shown = editor->T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
        editor->ButtonOK->click();
    });
    module.ImportVCardFile(file);
    QCOMPARE(LastDialogResult, 0);
    // Still -1 if no editor appeared or a check in the lambda failed, because such a failure
    // leaves the lambda alone and not the test.
    QVERIFY(shown > 0);
    const QStringList rows = KcTest::CommittedRows(
        *m_db, QStringLiteral("select NACNAM, VORNAM, FIRNAM, ORT_01, LND_01, POSITI, TEL_01 from T_AD00001 "
                              "where MANDAT = 1 and ADRNUM = %1")
                   .arg(shown));
    // "Atlantis" has no code: the nation found before stays.
    QCOMPARE(rows, QStringList{QStringLiteral("Müller|Karl|Müller Bau GmbH|Köln|7|3|0221 1")});
}

void TestVCard::severalCardsTheFirstIsRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("messages");
    const QString one = Card("N:Abel;Eva\r\n");
    const QString others = Card("N:Brandt;Otto\r\n") + Card("N:Claus;Ina\r\n", "4.0");
    QTest::newRow("one card") << one.toUtf8() << QStringList();
    QTest::newRow("three cards")
        << (one + others).toUtf8()
        << QStringList{QStringLiteral("Die Datei enthält 3 VCards; nur die erste wird eingelesen.")};
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // An agent's card inside a card is part of it.
    const QString withAgent = QStringLiteral("BEGIN:VCARD\r\nVERSION:2.1\r\nAGENT:\r\n") + Card("N:Agent;Max\r\n", "2.1")
                              + QStringLiteral("N:Abel;Eva\r\nEND:VCARD\r\n");
    // Three BEGIN lines stand in this file, yet two cards are reported, and the name must be
    // "Abel" and not the agent's. The count also has to work on the decoded text, since UTF-16
    // puts a zero byte next to each plain letter.
    QTest::newRow("two cards in UTF-16, the first with an agent's card inside")
        << QByteArray(utf16.encode(withAgent + Card("N:Brandt;Otto\r\n")))
        << QStringList{QStringLiteral("Die Datei enthält 2 VCards; nur die erste wird eingelesen.")};
}

// The import reads one card into one new address; of a file with several
// cards the user learns that only the first one was read.
void TestVCard::severalCardsTheFirstIsRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, messages);
    const QString file = WriteFile(bytes);
    TEX_VCard_Form module;
    QStringList shown;
    QString name;
    // OnNextModal serves one window, so the handler registers itself again after the message box
    // to catch the editor. It is a std::function because a lambda held in an auto variable could
    // not capture itself. With a single card the box branch is not reached.
    std::function<void(QWidget*)> step = [&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            shown << box->text();
            KcTest::OnNextModal(step); // closed, then the editor
            return;
        }
        auto* editor = qobject_cast<TAD_AddressEdit_Form*>(w);
        QVERIFY(editor);
        name = editor->T_AD00001->FieldByName(QStringLiteral("NACNAM"))->AsString();
        editor->ButtonOK->click();
    };
    KcTest::OnNextModal(step);
    module.ImportVCardFile(file);
    QCOMPARE(shown, messages);
    QCOMPARE(name, QStringLiteral("Abel"));
    QCOMPARE(LastDialogResult, 0);
}

void TestVCard::droppedImportLeavesNothing()
{
    const int before = AddressCount();
    TEX_VCard_Form module;
    // Cancel in the editor raises the question whether to save, while ImportVCardFile is still
    // running, so the answer No has to be set up beforehand. It makes the import give up the
    // address it had created for the editor.
    KcTest::BoxAnswerer boxes({QMessageBox::No});
    KcTest::OnNextModal([](QWidget* w) {
        auto* editor = qobject_cast<TAD_AddressEdit_Form*>(w);
        QVERIFY(editor);
        editor->ButtonCancel->click();
    });
    module.ImportVCardFile(WriteFile(Card("N:Weg;Wolf\r\n").toUtf8()));
    QCOMPARE(LastDialogResult, 1);
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Adresse speichern?")});
    QCOMPARE(KcTest::CommittedRows(*m_db, QStringLiteral("select count(*) from T_AD00001")),
             QStringList{QString::number(before)});
}

void TestVCard::brokenFileCreatesNothing()
{
    const int before = AddressCount();
    TEX_VCard_Form module;
    KcTest::BoxAnswerer boxes;
    // Two ways to fail lead to the same message: a text without BEGIN:VCARD and a name for which
    // there is no file. The texts are collected over both calls, hence the list of two. No handler
    // for the editor is set up, as none may open.
    module.ImportVCardFile(WriteFile("N:ohne Karte\r\n"));
    module.ImportVCardFile(m_dir.filePath(QStringLiteral("fehlt.vcf")));
    QCOMPARE(boxes.Texts, QStringList(2, QStringLiteral("Fehler beim einlesen der VCard.")));
    QCOMPARE(AddressCount(), before);
}

void TestVCard::readOnlyUserIsRefused()
{
    // The user may read the table but not write to it, so the refusal below comes from the missing
    // right to change addresses.
    KcTest::ExecCommitted(m_db->Transaction(), QStringLiteral("grant select on T_AD00001 to KC_READER"));
    const std::unique_ptr<IBDatabase> reader = m_db->Connect(QStringLiteral("KC_READER"));
    IBTransaction tr;
    tr.SetDefaultDatabase(reader.get());
    tr.StartTransaction();
    // Connection, transaction, login service and user name are switched before the module is made,
    // so that the check of rights sees KC_READER throughout and not the user of the test database.
    MainConnector.Database = reader.get();
    MainConnector.Transaction = &tr;
    KcTest::InstallService<KcTest::TestLogin>(&tr);
    MainConnector.User = QStringLiteral("KC_READER");
    KcTest::BoxAnswerer boxes;
    TEX_VCard_Form module;
    module.ImportVCard(); // refused before the file dialog
    // The card itself is valid, so the second refusal cannot come from the file. Going in by file
    // name must be checked as well as going in by the file dialog.
    module.ImportVCardFile(WriteFile(Card("N:Weg;Wolf\r\n").toUtf8()));
    QCOMPARE(boxes.Texts, QStringList(2, QStringLiteral("Sie haben keine Berechtigung.")));
    QCOMPARE(LastDialogResult, 1);
    tr.Rollback();
}

KC_TEST_MAIN(TestVCard)
#include "tst_vcard.moc"
