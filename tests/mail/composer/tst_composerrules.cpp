// The composer's rules as plain functions: the entries per mode, the
// recipients of an answer to all, the quote header, the account choice, the
// attachment limit, the line breaking while typing, the recipient history
// and its completion.
#include "support/TestMain.h"

#include "core/settings/Global_Settings.h"
#include "core/settings/InputHistory.h"
#include "mail/composer/EM_MailEditData.h"

#include <QtTest>

// Qt Test keeps the cells of a data table as QMetaType values, so a type of our own must be
// declared here, at namespace scope and ahead of the first addColumn or QFETCH that names it.
Q_DECLARE_METATYPE(TMailType)

using Accounts = std::vector<TMailAccountChoice>;
// The alias gives the vector one short name for this declaration, the addColumn call and the
// QFETCH, which have to agree on the type.
Q_DECLARE_METATYPE(Accounts)

class TestComposerRules : public KcTest::TestBase {
    Q_OBJECT
private slots:
    // Qt Test finds the slots by name: a slot ending in _data runs first and fills the table, then
    // the slot of the same name without the suffix runs once per row. Renaming one of a pair
    // without the other leaves the test without its rows.
    void entriesPerMode_data();
    void entriesPerMode();
    void answerAllRecipients_data();
    void answerAllRecipients();
    void recipientsAcceptable_data();
    void recipientsAcceptable();
    void quoteHeader_data();
    void quoteHeader();
    void newMailBodies();
    void accountChoice_data();
    void accountChoice();
    void attachmentLimit_data();
    void attachmentLimit();
    void breakWhileTyping_data();
    void breakWhileTyping();
    void addressHistory();
    void inputHistoryCaps_data();
    void inputHistoryCaps();
    void completion_data();
    void completion();
    void placeholdersAndColour();
    void standardAttachments();
};

// --- entries -------------------------------------------------------------------

void TestComposerRules::entriesPerMode_data()
{
    QTest::addColumn<TMailType>("mode");
    // The position in the string is the index into MailEditAllEntries. In the row "New",
    // "x-x-xxx------xx" marks 0, 2, 4, 5, 6, 13 and 14, so sending, printing, both checks, saving
    // as draft and the last two entries are expected. A new entry in the middle of that list
    // shifts the letters of every row.
    QTest::addColumn<QString>("present"); // one letter per entry of MailEditAllEntries, "x" present
    // Senden, Speichern, Drucken, Nachricht löschen, Rechtschreibprüfung, E-Mail Adressen prüfen,
    // Als Entwurf speichern, Als Dokument anlegen, Als Adresse anlegen, Antworten, Allen Antworten,
    // Weiterleiten, Überarbeiten, Senden und als Dokument anlegen, ... (Vertraulich)
    QTest::newRow("New") << TMailType::mtNew << "x-x-xxx------xx";
    QTest::newRow("Copy") << TMailType::mtCopy << "x-x-xxx------xx";
    // The three reading modes differ in little: against "View", "ViewMail" lacks index 7, and
    // "Open" lacks index 3 as well.
    QTest::newRow("View") << TMailType::mtView << "--xx---xxxxxx--";
    QTest::newRow("ViewMail") << TMailType::mtViewMail << "--xx----xxxxx--";
    QTest::newRow("Open") << TMailType::mtOpen << "--x-----xxxxx--";
    QTest::newRow("EditDraft") << TMailType::mtEditDraft << "xxxxxxx------xx";
    QTest::newRow("EditOut") << TMailType::mtEditOut << "-xxxxxx--------";
    QTest::newRow("Relay") << TMailType::mtRelay << "x-xxxxx-x----xx";
    QTest::newRow("Answer") << TMailType::mtAnswer << "x-xxxxx-x----xx";
    QTest::newRow("AnswerAll") << TMailType::mtAnswerAll << "x-xxxxx-x----xx";
}

void TestComposerRules::entriesPerMode()
{
    QFETCH(TMailType, mode);
    QFETCH(QString, present);
    // A failing QCOMPARE leaves the slot, so both lengths are settled before at(i) is used below.
    // A row typed one letter short fails here instead of quietly expecting less.
    QCOMPARE(present.size(), 15);
    QCOMPARE(MailEditAllEntries().size(), 15);
    QStringList expected;
    for (int i = 0; i < 15 && i < present.size(); ++i)
        if (present.at(i) == QLatin1Char('x'))
            expected << MailEditAllEntries().at(i);
    // The lists are compared in order: MailEditEntries has to return its entries in the order of
    // MailEditAllEntries, not just the right set.
    QCOMPARE(MailEditEntries(mode), expected);
}

// --- recipients ----------------------------------------------------------------

void TestComposerRules::answerAllRecipients_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("own");
    QTest::addColumn<QString>("expected");
    QTest::newRow("own address dropped whatever its case")
        << QStringList{"Anna <anna@example.org>", "ICH@Kelmar.DE", "Bert <bert@example.org>"}
        << QStringList{"ich@kelmar.de"} << "Anna <anna@example.org>, Bert <bert@example.org>";
    // Two things at once: the comma inside the quoted name must not split the entry, and the
    // blanks around the own address must not prevent the match.
    QTest::newRow("own address with name dropped")
        << QStringList{"\"Kelmar, Ich\" <ich@kelmar.de>", "c@example.org"} << QStringList{" ich@kelmar.de "}
        << "c@example.org";
    // The result is one comma-separated line, and the comma in the name is replaced rather than
    // removed. Together with the blank that followed it, this gives the two blanks in "Müller
    // Hans".
    QTest::newRow("quoted name keeps its words, the comma becomes a blank")
        << QStringList{"\"Müller, Hans\" <hans@example.org>", "x@example.org"} << QStringList{"ich@kelmar.de"}
        << "\"Müller  Hans\" <hans@example.org>, x@example.org";
    QTest::newRow("only own addresses") << QStringList{"ich@kelmar.de"} << QStringList{"ich@kelmar.de"} << "";
}

void TestComposerRules::answerAllRecipients()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, own);
    QFETCH(QString, expected);
    QCOMPARE(ForeignAddresses(entries, own), expected);
}

void TestComposerRules::recipientsAcceptable_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("cc");
    QTest::addColumn<QString>("bcc");
    QTest::addColumn<bool>("ok");
    // A field holding only blanks counts as empty, and at least one of the three must be filled.
    QTest::newRow("all blank") << " " << "" << "" << false;
    QTest::newRow("name without at sign") << "Müller" << "" << "" << false;
    QTest::newRow("only BCC") << "" << "" << "b@example.org" << true;
    // One bad field is enough for a refusal, even though the To field is fine. An empty field, in
    // contrast, does no harm as long as another one is filled.
    QTest::newRow("CC without at sign") << "a@example.org" << "Meier" << "" << false;
    QTest::newRow("to") << "Anna <a@example.org>" << "" << "" << true;
}

void TestComposerRules::recipientsAcceptable()
{
    QFETCH(QString, to);
    QFETCH(QString, cc);
    QFETCH(QString, bcc);
    QFETCH(bool, ok);
    QCOMPARE(RecipientsAcceptable(to, cc, bcc), ok);
}

// --- quoting -------------------------------------------------------------------

void TestComposerRules::quoteHeader_data()
{
    QTest::addColumn<QString>("replyTo");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<bool>("replyLine");
    QTest::newRow("no Reply-To") << "" << "Gruss" << false;
    QTest::newRow("Reply-To holds the sender") << "Anna <ANNA@example.org>" << "" << false;
    QTest::newRow("other Reply-To") << "liste@example.org" << "Gruss" << true;
}

void TestComposerRules::quoteHeader()
{
    QFETCH(QString, replyTo);
    QFETCH(QString, signature);
    QFETCH(bool, replyLine);
    TQuotedMail mail;
    mail.From = "Anna <anna@example.org>";
    mail.SenderAddress = "anna@example.org";
    mail.ReplyTo = replyTo;
    mail.To = "ich@kelmar.de";
    mail.Subject = "Angebot";
    // A fixed date keeps the run repeatable. The expected line formats it through QLocale as well,
    // so the test does not depend on the language of the machine.
    mail.Date = QDateTime(QDate(2026, 3, 4), QTime(10, 5));
    const QStringList lines = QuotedText(mail, signature, {"Hallo,", "", "bis bald"});
    QStringList expected;
    // Without a signature its line is left out altogether, but the empty line before the quote
    // stays.
    if (!signature.isEmpty())
        expected << signature;
    expected << "" << "> ----- Ursprüngliche Nachricht -----" << "> Von: Anna <anna@example.org>";
    if (replyLine)
        expected << "> [" + replyTo + "]";
    // Two bare "> " lines part the header from the quoted text, and an empty line of the mail
    // becomes "> " too, so the quote has no gaps.
    expected << "> An: ich@kelmar.de" << "> Betreff: Angebot"
             << "> Gesendet: " + QLocale().toString(mail.Date, QLocale::ShortFormat) << "> " << "> "
             << "> Hallo," << "> " << "> bis bald";
    QCOMPARE(lines, expected);
    const QString html = QuotedHTML(mail, "<b>Gruss</b>", "<p>Text</p>", "Arial", "2");
    // In the row without a Reply-To the search text shrinks to "[", so this demands that the HTML
    // holds no opening bracket at all. In the other rows the address is searched in its escaped
    // form, as it contains angle brackets when a name is given.
    QCOMPARE(html.contains("[" + replyTo.toHtmlEscaped()), replyLine);
    QVERIFY(html.startsWith("<body>\n<font face=\"Arial\" size=\"2\">\n<b>Gruss</b>\n<br>\n<br>\n</font>"));
    QVERIFY(html.endsWith("<p>Text</p>\n</font></td></tr></tbody></table></body>"));
    // The umlaut may stand in the HTML as a character or as an entity; either will do.
    QVERIFY(html.contains("<b>Ursprüngliche Nachricht</b>") || html.contains("<b>Urspr&uuml;ngliche Nachricht</b>"));
}

void TestComposerRules::newMailBodies()
{
    // The plain text is escaped on its way into the HTML body, while the HTML signature goes in as
    // markup. Each side has its own separator: two CRLF pairs in the text, two <BR> in the HTML.
    const TNewMailBodies both = NewMailBodies("Text <1>", "Gruss", "<i>Gruss</i>", false);
    QCOMPARE(both.Text, QStringLiteral("Text <1>\r\n\r\nGruss"));
    QCOMPARE(both.HTML, QStringLiteral("Text &lt;1&gt;<BR><BR><i>Gruss</i>"));
    // With the last argument true the signature is left out of both bodies.
    const TNewMailBodies receipt = NewMailBodies("Bestätigung", "Gruss", "<i>Gruss</i>", true);
    QCOMPARE(receipt.Text, QStringLiteral("Bestätigung"));
    QVERIFY(!receipt.HTML.contains("Gruss"));
    // An empty text brings no separator with it: the body starts directly with the signature.
    const TNewMailBodies empty = NewMailBodies("", "Gruss", "<i>Gruss</i>", false);
    QCOMPARE(empty.Text, QStringLiteral("Gruss"));
    // Unlike NewMailBodies, this function does not escape its text: "a<b>" arrives unchanged, so
    // callers must pass finished HTML.
    QCOMPARE(NewMailDocument("a<b>", "Arial", "2").at(6), QStringLiteral("<font face=\"Arial\" size=\"2\">a<b></font>"));
    // The number counts the addresses from 1. Choice 3 points at the blank one and gives a null or
    // empty string, with no move to another address; choice 4 gives the fourth address together
    // with the name.
    QCOMPARE(PreferredRecipient(3, {"a@x.de", "b@x.de", " ", "d@x.de"}, "Hans", "Meier"), QString());
    QCOMPARE(PreferredRecipient(4, {"a@x.de", "b@x.de", "", "d@x.de"}, "Hans", "Meier"),
             QStringLiteral("Hans Meier <d@x.de>"));
    // A number beyond the four addresses yields the first one. With both names empty the address
    // stands alone, without angle brackets.
    QCOMPARE(PreferredRecipient(9, {"a@x.de", "", "", ""}, "", ""), QStringLiteral("a@x.de"));
}

// --- the sending account -------------------------------------------------------

void TestComposerRules::accountChoice_data()
{
    // The default is placed second on purpose: a result of 2 then cannot come from simply taking
    // the first account.
    const Accounts three = {{1, "Privat", "anna@privat.de", false},
                            {2, "Firma", "Anna@Kelmar.de", true},
                            {3, "Verein", "kasse@verein.de", false}};
    QTest::addColumn<Accounts>("accounts");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("chosen");
    QTest::newRow("match, whatever the case") << three << "Kasse <KASSE@verein.de>, x@y.de" << 3;
    QTest::newRow("no match: the default") << three << "fremd@example.org" << 2;
    QTest::newRow("empty text: the default") << three << "" << 2;
    QTest::newRow("no default: the first") << Accounts{{5, "", "a@x.de", false}, {6, "", "b@x.de", false}}
                                           << "c@x.de" << 5;
    // The two fallbacks run in opposite directions: among several defaults the last wins (6), but
    // with no default at all the first account is taken (5, in the row above).
    QTest::newRow("last default wins") << Accounts{{5, "", "a@x.de", true}, {6, "", "b@x.de", true}} << "" << 6;
    // -1 stands for "no account", so a caller has to check for it before using the result as an
    // id.
    QTest::newRow("no account") << Accounts{} << "a@x.de" << -1;
}

void TestComposerRules::accountChoice()
{
    QFETCH(Accounts, accounts);
    QFETCH(QString, text);
    QFETCH(int, chosen);
    QCOMPARE(ChooseMailAccount(accounts, text), chosen);
}

// --- attachments ---------------------------------------------------------------

void TestComposerRules::attachmentLimit_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("refused");
    // A megabyte is 1024 * 1024 bytes here. The constant is qint64 so that the products below have
    // exactly the type of the column; Qt Test rejects a cell of another type.
    const qint64 mb = 1048576;
    // The limit itself is still allowed: 20 * 1048576 = 20971520 bytes pass, and only more than
    // that is refused.
    QTest::newRow("20 MB under 20") << "20" << 20 * mb << false;
    QTest::newRow("20.5 MB under 20") << "20" << 20 * mb + mb / 2 << true;
    QTest::newRow("0 switches off") << "0" << 500 * mb << false;
    QTest::newRow("text switches off") << "viel" << 500 * mb << false;
    // Only a whole number counts as a limit. "20.5" is not read as 20 but turns the check off,
    // just like a word.
    QTest::newRow("decimal switches off") << "20.5" << 500 * mb << false;
    QTest::newRow("negative refuses all") << "-1" << qint64(10) << true;
}

void TestComposerRules::attachmentLimit()
{
    QFETCH(QString, setting);
    QFETCH(qint64, bytes);
    QFETCH(bool, refused);
    // An empty string means the file is accepted; otherwise the string is the message for the
    // user. It names the file without its folder.
    const QString refusal = AttachmentSizeRefusal("/tmp/Bericht.pdf", bytes, setting);
    QCOMPARE(!refusal.isEmpty(), refused);
    // Only the 20.5 MB row gets here. The wording is not checked for the negative limit.
    if (refused && setting == "20")
        QCOMPARE(refusal, QStringLiteral("Die Datei \"Bericht.pdf\" ist %1 MB gross. Es sind aber max. %2 MB erlaubt.")
                              .arg(QLocale().toString(20.5, 'f', 1), QLocale().toString(20.0, 'f', 1)));
}

// --- line breaking -------------------------------------------------------------

void TestComposerRules::breakWhileTyping_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("moved");
    // 70 letters, one blank and the 8 letters of "wortende" make 79 characters; the "x" added
    // below fills the line to exactly 80, the limit used in the test.
    const QString words = QString("a").repeated(70) + " wortende"; // 79 + ... = 80 characters
    const QString eighty = words + "x";
    // The break falls after the last blank: 71 characters stay, and "wortendex" moves down with
    // the typed "y", which puts the caret at 10 in the new line.
    QTest::newRow("letter after a word moves the word") << eighty << 80 << "y" << true
                                                         << QString("a").repeated(70) + " " << "wortendexy";
    // The typed blank is used up by the break itself: it appears in neither line, and the new line
    // starts empty.
    QTest::newRow("blank after a line ending in a blank") << QString("b").repeated(79) + " " << 80 << " " << true
                                                           << QString("b").repeated(79) + " " << "";
    QTest::newRow("letter after a line ending in a blank") << QString("b").repeated(79) + " " << 80 << "z" << true
                                                            << QString("b").repeated(79) + " " << "z";
    QTest::newRow("no blank nor hyphen: the line grows") << QString("c").repeated(80) << 80 << "d" << false << ""
                                                         << "";
    // A hyphen is a break point as well, but it belongs to the upper line: 60 + 1 characters stay,
    // and the 19 letters move down with the typed "g".
    QTest::newRow("hyphen stays at the end") << QString("e").repeated(60) + "-" + QString("f").repeated(19) << 80
                                             << "g" << true << QString("e").repeated(60) + "-"
                                             << QString("f").repeated(19) + "g";
    QTest::newRow("typing in the middle") << eighty << 10 << "y" << false << "" << "";
    QTest::newRow("short line") << "kurz" << 4 << "y" << false << "" << "";
}

void TestComposerRules::breakWhileTyping()
{
    QFETCH(QString, line);
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QFETCH(bool, consumed);
    QFETCH(QString, kept);
    QFETCH(QString, moved);
    const TTypedBreak result = BreakTypedLine(line, caret, typed.at(0), 80);
    QCOMPARE(result.Consumed, consumed);
    // When nothing is consumed, the caller inserts the character as usual. The empty kept and
    // moved cells of those rows are only fillers and are not compared.
    if (!consumed)
        return;
    QCOMPARE(result.Line, kept);
    QCOMPARE(result.NewLine, moved);
    QCOMPARE(result.Caret, int(moved.size()));
    // A limit of 0 turns breaking off, checked with the very lines that break at 80.
    QVERIFY(!BreakTypedLine(line, caret, typed.at(0), 0).Consumed); // off
}

// --- history and completion ----------------------------------------------------

void TestComposerRules::addressHistory()
{
    // The history is a global list shared by the whole program, so the slot empties it before and
    // after its work.
    MailAddressHistory.clear();
    AddAddressHistory("hans@example.org", "\"Müller, Hans\" <hans@example.org>");
    // One mail adds two entries, the one with the name above the bare address, and the quotes
    // around the name are dropped.
    QCOMPARE(MailAddressHistory, QStringList({"Müller, Hans <hans@example.org>", "hans@example.org"}));
    AddAddressHistory("b@example.org", "b@example.org"); // a bare address once
    QCOMPARE(MailAddressHistory.size(), 3);
    AddAddressHistory("HANS@example.ORG", "HANS@example.ORG"); // present in another case: stays where it is
    QCOMPARE(MailAddressHistory, QStringList({"b@example.org", "Müller, Hans <hans@example.org>", "hans@example.org"}));
    for (int i = 0; i < 250; ++i)
        AddAddressHistory(QStringLiteral("n%1@example.org").arg(i), QString());
    QCOMPARE(MailAddressHistory.size(), MailAddressHistoryMax);
    QCOMPARE(MailAddressHistory.first(), QStringLiteral("n249@example.org"));
    QVERIFY(!MailAddressHistory.contains("b@example.org"));
    MailAddressHistory.clear();
}

void TestComposerRules::inputHistoryCaps_data()
{
    QTest::addColumn<int>("max");
    QTest::newRow("locations") << LocationHistoryMax;
    QTest::newRow("addresses") << MailAddressHistoryMax;
}

void TestComposerRules::inputHistoryCaps()
{
    QFETCH(int, max);
    QStringList list;
    // The loop runs to max inclusive, so it adds one entry more than fits, and exactly "Ort 0" has
    // to go.
    for (int i = 0; i <= max; ++i)
        AddInputHistory(QStringLiteral("Ort %1").arg(i), list, max);
    QCOMPARE(list.size(), max);
    QCOMPARE(list.first(), QStringLiteral("Ort %1").arg(max));
    QVERIFY(!list.contains("Ort 0")); // the oldest went
    // Blank input is ignored, and "ORT 5" counts as the existing "Ort 5" without moving up. As the
    // list is full, its size would not reveal an insertion; the check of the first entry does.
    AddInputHistory("   ", list, max);
    AddInputHistory("ORT 5", list, max);
    QCOMPARE(list.size(), max);
    QCOMPARE(list.first(), QStringLiteral("Ort %1").arg(max));
}

void TestComposerRules::completion_data()
{
    const QStringList history = {"Müller <mueller@example.org>", "anna@example.org", "Anton <anton@example.org>"};
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("completed"); // empty: no completion
    QTest::newRow("mü finds Müller") << history << "mü" << 2 << "Müller <mueller@example.org>";
    QTest::newRow("mu does not") << history << "mu" << 2 << "";
    // Only plain letters are matched without regard to case: "m" finds "M", but "Ü" does not find
    // "ü". The row "AN" below shows the same for ASCII, and that the hit brings its own spelling
    // along.
    QTest::newRow("MÜ does not") << history << "MÜ" << 2 << "";
    QTest::newRow("first hit from the top") << history << "AN" << 2 << "anna@example.org";
    // The caret stands at 33: 28 characters of the first entry, 2 for the comma and blank, 3 for
    // "ant". Only the part after the comma is looked up and replaced; the first entry stays
    // untouched.
    QTest::newRow("second entry only") << history << "Müller <mueller@example.org>, ant" << 33
                                       << "Müller <mueller@example.org>, Anton <anton@example.org>";
    QTest::newRow("after a comma nothing") << history << "anna@example.org," << 17 << "";
    QTest::newRow("caret before the entry") << history << "x, an" << 2 << "";
}

void TestComposerRules::completion()
{
    QFETCH(QStringList, history);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, completed);
    const TAddressCompletion result = CompleteAddress(text, caret, history);
    QCOMPARE(result.Completed, !completed.isEmpty());
    if (completed.isEmpty())
        return;
    QCOMPARE(result.Text, completed);
    QCOMPARE(result.Caret, caret);
    // The caret stays where the user typed and the added rest is selected, so the next key
    // overwrites it. For "mü" the completed text has 28 characters, which leaves 26 selected.
    QCOMPARE(result.SelectionLength, int(completed.size()) - caret);
}

void TestComposerRules::placeholdersAndColour()
{
    const QStringList items = SerialPlaceholderItems();
    QCOMPARE(items.size(), 12);
    QCOMPARE(items.first(), QStringLiteral("<<Anrede>>"));
    // Some items carry an explanation in brackets for the list; PlaceholderText cuts it off, so
    // that only the part up to ">>" is left.
    QCOMPARE(items.at(9), QStringLiteral("<<Name 1>> (Titel + Vorname + Nachname)"));
    QCOMPARE(PlaceholderText(items.at(9)), QStringLiteral("<<Name 1>>"));
    QCOMPARE(PlaceholderText(items.at(5)), QStringLiteral("<<Firma>>"));
    QCOMPARE(HTMLColorText(255, 0, 0), QStringLiteral("#FF0000"));
    // Each channel takes two upper-case hex digits with a leading zero: 10 becomes 0A, 171 AB and
    // 205 CD.
    QCOMPARE(HTMLColorText(10, 171, 205), QStringLiteral("#0AABCD"));
}

void TestComposerRules::standardAttachments()
{
    // The slots are global as well, so they are emptied first and again at the end, to keep the
    // path from reaching later code.
    MailStandardAttachments.fill(QString());
    QVERIFY(StandardAttachmentList().isEmpty());
    // Unused slots may lie between used ones: the list skips empty and blank slots and still finds
    // the path in slot 79.
    MailStandardAttachments[0] = "   ";
    MailStandardAttachments[79] = "/daten/AGB.pdf";
    QCOMPARE(StandardAttachmentList(), QStringList{"/daten/AGB.pdf"});
    MailStandardAttachments.fill(QString());
}

KC_TEST_MAIN(TestComposerRules)
#include "tst_composerrules.moc"
