// Rich text of memo fields: RTF as desktop rich edits write it is read into
// documents (text, formatting, tables, bullets, code page and Unicode
// characters), plain text passes through, malformed input gives what can be
// read; documents written as RTF read back the same; the data-aware rich
// edit stores RTF in a text BLOB and shows plain values as they are.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/richtext/RichText.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextEdit>
#include <QTextTable>
#include <QImage>
#include <QUrl>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Reads RTF strings into documents with RtfToDocument, writes documents back with DocumentToRtf,
// and compares the results with expected text or with each other. Describe lists a document's text
// and looks character by character, while Shown keeps the layout of paragraphs and tables. Much of
// the input is built on Head or WordHead, which leave the outer group open, so the text appended
// has to close it or counts as cut off. BoundNote puts a value into a database row behind a rich
// edit, and TableNote builds tables of a chosen length for the tests of repeated reading and of
// cost.
const QString Head = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fmodern Courier New;}"
    "{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\stylesheet{\\s0 Normal;}}{\\info{\\author Jemand}}"
    "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\lang1031\\f0\\fs20 ");

// A red PNG picture of 2 x 2 pixels.
const char* const RedPng = "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a730000001049444154789c63f8cf"
                           "c000440c100a001fee03fd8b5f14d40000000049454e44ae426082";

// The start of a document as a word processor writes it: code page, fonts
// with character sets, colours, styles, list tables, settings.
QString WordHead(const QString& codePage = QStringLiteral("1252"))
{
    // The tests lean on these tables: font 1 has character set 238 and font 3 has 128, colour 2 is
    // red, \ls1 leads to the bullet list 100 and \ls2 to list 200 with numbers at level 0 and
    // small letters at level 1. Header, footer and info texts are there to be left out of what is
    // read. arg() fills in %1, so further text with a percent sign and a digit would be replaced
    // too.
    return QStringLiteral(
               "{\\rtf1\\adeflang1025\\ansi\\ansicpg%1\\uc1\\adeff0\\deff0\\stshfdbch0\\deflang1031\\deflangfe1031"
               "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
               "{\\f1\\fswiss\\fcharset238\\fprq2 Arial CE;}{\\f2\\fnil\\fcharset2\\fprq2 Symbol;}"
               "{\\f3\\fnil\\fcharset128 MS Mincho{\\*\\falt \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9};}}\r\n"
               "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\r\n"
               "{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\f0\\fs24 \\snext0 Normal;}{\\*\\cs10 \\additive Default Paragraph Font;}}\r\n"
               "{\\*\\listtable{\\list\\listtemplateid1\\listhybrid{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0"
               "\\levelfollow0\\levelstartat1{\\leveltext\\leveltemplateid67567617\\'01\\u-3913 ?;}{\\levelnumbers;}"
               "\\f2\\fi-360\\li720}{\\listname ;}\\listid100}"
               "{\\list\\listtemplateid2{\\listlevel\\levelnfc0\\levelnfcn0\\leveljc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
               "{\\levelnumbers\\'01;}\\fi-360\\li720}{\\listlevel\\levelnfc4\\levelnfcn4\\levelstartat1"
               "{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\fi-360\\li1440}{\\listname ;}\\listid200}}\r\n"
               "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}"
               "{\\listoverride\\listid200\\listoverridecount0\\ls2}}\r\n"
               "{\\*\\rsidtbl \\rsid1}{\\*\\generator Textverarbeitung 11.0;}{\\info{\\title Brief}{\\author M\\'fcller}}"
               "\\paperw11906\\paperh16838\\margl1417\\margr1417{\\*\\xmlnstbl {\\xmlns1 http://x}}"
               "\\viewkind1\\viewscale100 \\fet0\\sectd \\linex0\\endnhere\\sectlinegrid360\\sectdefaultcl "
               "{\\header \\pard\\plain \\ql Kopfzeile\\par}{\\footer \\pard\\plain \\qc Seite {\\field{\\*\\fldinst  PAGE }"
               "{\\fldrslt 1}}\\par}{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang {\\pntxta .}}\r\n")
        .arg(codePage);
}

// The format of the last character of the first place the word stands.
QTextCharFormat FormatOf(const QTextDocument& doc, const QString& word)
{
    // find() leaves the cursor behind the match, and charFormat() tells the format of the
    // character before the cursor. The search ignores case and also matches inside longer words,
    // so a test's word must not occur earlier in its document. A word that is not there gives an
    // empty format.
    const QTextCursor c = doc.find(word);
    return c.isNull() ? QTextCharFormat() : c.charFormat();
}

// A word that is not found gives an invalid block, whose textList() is null.
QTextBlock BlockOf(const QTextDocument& doc, const QString& word) { return doc.find(word).block(); }

// The horizontal alignment of a paragraph; one without any is left-aligned.
int AlignOf(const QTextBlock& b)
{
    // The horizontal mask includes the AlignAbsolute flag, which says nothing about the side. With
    // it cleared, left plus absolute (0x11) and plain left (0x01) compare as equal.
    const int a = int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute);
    return a ? a : int(Qt::AlignLeft);
}

// What a document shows, character by character: text, formatting, the
// paragraphs' alignment, list style, level and number.
QStringList Describe(const QTextDocument& doc)
{
    // One entry is made per character and not per fragment, because two documents may split the
    // same run of text differently and still show the same.
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // The cells the paragraph stands in, outermost first.
        QStringList cells;
        // Starts at the innermost table and climbs the parent frames to the next table, passing
        // frames of other kinds. A paragraph in the first cell of a 1x2 table that stands in the
        // top right cell of a 2x2 table gives "0,1 of 2x2/0,0 of 1x2". The loop ends when no table
        // is left above, as t is then null.
        for (QTextTable* t = QTextCursor(b).currentTable(); t;) {
            // An outer table's range covers its nested tables, so the same position finds the
            // right cell at each level.
            const QTextTableCell cell = t->cellAt(b.position());
            cells.prepend(QStringLiteral("%1,%2 of %3x%4").arg(cell.row()).arg(cell.column()).arg(t->rows()).arg(t->columns()));
            QTextFrame* parent = t->parentFrame();
            t = nullptr;
            for (; parent; parent = parent->parentFrame())
                if ((t = qobject_cast<QTextTable*>(parent)))
                    break;
        }
        // itemText gives the number as shown, such as "2.", so a list that restarts or is torn in
        // two shows up as a difference even where style and indent agree.
        const QTextList* list = b.textList();
        out << QStringLiteral("block align=%1 list=%2 cells=%3")
                   .arg(AlignOf(b))
                   .arg(list ? QStringLiteral("%1 level %2 %3")
                                   .arg(int(list->format().style()))
                                   .arg(list->format().indent())
                                   .arg(list->itemText(b))
                             : QStringLiteral("0"))
                   .arg(cells.join(QLatin1Char('/')));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            // The colour is named only if the text sets one. Without this check unset text would
            // give the default brush's black and look the same as text coloured black.
            const QString look = QStringLiteral("b=%1 i=%2 u=%3 s=%4 pt=%5 color=%6 v=%7")
                                     .arg(cf.fontWeight() > QFont::Normal)
                                     .arg(cf.fontItalic())
                                     .arg(cf.fontUnderline())
                                     .arg(cf.fontStrikeOut())
                                     .arg(cf.fontPointSize())
                                     .arg(cf.hasProperty(QTextFormat::ForegroundBrush) ? cf.foreground().color().name()
                                                                                        : QString())
                                     .arg(int(cf.verticalAlignment()));
            if (cf.isImageFormat()) {
                // A picture resource may hold the encoded bytes or a finished QImage. Both are
                // brought to a QImage here, so that a source picture given as an image can match
                // the same picture after a trip through RTF.
                const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(cf.toImageFormat().name())).userType()
                                             == QMetaType::QByteArray
                                         ? QImage::fromData(doc.resource(QTextDocument::ImageResource,
                                                                         QUrl(cf.toImageFormat().name()))
                                                                .toByteArray())
                                         : doc.resource(QTextDocument::ImageResource, QUrl(cf.toImageFormat().name()))
                                               .value<QImage>();
                // A format without a size shows the picture at its natural size. Writing that size
                // out makes a 3x2 picture with no stated size equal to one that states 3x2. The
                // first pixel's colour stands for the content.
                out << QStringLiteral("picture %1x%2 shown %3x%4 pixel %5")
                           .arg(image.width())
                           .arg(image.height())
                           .arg(cf.toImageFormat().width() > 0 ? cf.toImageFormat().width() : image.width())
                           .arg(cf.toImageFormat().height() > 0 ? cf.toImageFormat().height() : image.height())
                           .arg(image.isNull() ? QString() : QColor(image.pixel(0, 0)).name());
                // A picture's fragment holds an object replacement character, which must not be
                // listed as text as well.
                continue;
            }
            for (QChar c : f.text())
                out << QString(c) + QLatin1Char(' ') + look;
        }
    }
    return out;
}

// What a document shows, laid out: paragraphs one a line, a table as
// [cell|cell/cell|cell] with the cells' contents shown the same way, a
// picture as #.
QString ShownParts(QTextFrame::iterator it);

// Works together with ShownParts, each calling the other once per nesting level. A cell that spans
// several columns or rows would appear once for each grid place it covers, since cellAt returns
// the same cell for them.
QString ShownTable(QTextTable* table)
{
    QStringList rows;
    for (int r = 0; r < table->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columns(); ++c)
            cells << ShownParts(table->cellAt(r, c).begin());
        rows << cells.join(QLatin1Char('|'));
    }
    return QLatin1Char('[') + rows.join(QLatin1Char('/')) + QLatin1Char(']');
}

QString ShownParts(QTextFrame::iterator it)
{
    QStringList parts;
    // At each step the iterator stands either on a child frame or, with currentFrame() null, on a
    // paragraph. Frames that are not tables are passed over with their contents.
    for (; !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame()))
            parts << ShownTable(table);
        else if (!it.currentFrame())
            parts << it.currentBlock().text().replace(QChar::ObjectReplacementCharacter, QLatin1Char('#'));
    }
    return parts.join(QLatin1Char('\n'));
}

// A document keeps a paragraph before and after a table, even an empty one. That is why expected
// strings for a document that starts with a table begin with a line break.
QString Shown(const QTextDocument& doc) { return ShownParts(doc.rootFrame()->begin()); }

// A note of the table T_RTF (ID, NAME, NOTIZ) in a private database, shown
// in a data-aware rich edit.
struct BoundNote {
    // The table is committed before the insert, because a statement can use a new table only after
    // its creation is committed. The value goes in as a parameter, so quotes, braces and
    // backslashes in it need no escaping.
    explicit BoundNote(const QString& value)
    {
        IBSQL::Exec(db.Transaction(), "create table T_RTF (ID integer not null primary key, NAME varchar(20), "
                                      "NOTIZ blob sub_type text)");
        db.Transaction()->CommitRetaining();
        IBSQL::Exec(db.Transaction(), "insert into T_RTF (ID, NOTIZ) values (1, :N)", {{"N", value}});
        db.Transaction()->CommitRetaining();
        t.Database = db.Database();
        t.TableName = "T_RTF";
        t.Open();
        // Bound after the table is open, with the cursor on the one record, so the editor has a
        // value to show.
        TDBBinding::Bind(edit, &source, "NOTIZ");
        window.show();
    }
    // The order of the members matters. They are destroyed from the last to the first: the window
    // goes first and takes the editor with it, then the data source, the table, and the database
    // they need at the end. In the other direction, source needs t and edit needs window to exist
    // already.
    KcTest::TestDatabase db;
    IBTable t;
    TDataSource source{&t};
    QWidget window;
    // Owned by the window as its parent; it must not be deleted here as well.
    TDBRichEdit* edit = new TDBRichEdit(&window);
};

} // namespace

// A slot with a partner named _data runs once for each row of that partner. The class holds no
// data of its own: each test builds its documents or its database afresh, so a test can be run
// alone or moved.
class TestRichText : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void readsText_data();
    void readsText();
    void readsFormatting_data();
    void readsFormatting();
    void readsParagraphsAndBullets();
    void everyCutOffDocumentIsRead();
    void roundTrip_data();
    void roundTrip();
    void editorStoresRtfInTextBlob();
    void aNoteIsReadOnceWhileItsRecordIsEdited();
    void readingALargeTableCostsWorkInProportion();
    void readsWordDocument_data();
    void readsWordDocument();
    void readsListsOfTheListTable();
    void readsNestedLists_data();
    void readsNestedLists();
    void keepsTheDefaultFont();
    void readsPictures();
    void writesCharactersBeyondAscii_data();
    void writesCharactersBeyondAscii();
    void picturesAndTablesSurvive();
    void searchFormsFindStoredWords();
    void knowsWhetherATextReadsWhole_data();
    void knowsWhetherATextReadsWhole();
};

void TestRichText::knowsWhetherATextReadsWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    // A text that does not start as RTF has no end to miss, so its open brace does not count.
    QTest::newRow("plain text") << "Hallo {Welt" << true;
    QTest::newRow("empty") << "" << true;
    // Line ends behind the last brace are allowed, in contrast to the word in the last row.
    QTest::newRow("closed") << Head + "a{\\b b}\\par}\r\n" << true;
    QTest::newRow("escaped braces") << Head + "\\{ \\} \\\\}" << true;
    // \bin3 makes the next three characters data. After "}}{" is passed over, the following brace
    // closes the picture and the last one the document. Counting the braces in the data would end
    // the document too early.
    QTest::newRow("binary data with braces") << Head + "{\\pict\\bin3 }}{}\\par}" << true;
    QTest::newRow("cut off") << Head + "a{\\b b" << false;
    // The first brace already closes the document, so the second has no group left to close.
    QTest::newRow("closed too early") << Head + "a}}" << false;
    QTest::newRow("text after the end") << Head + "a} weiter" << false;
}

void TestRichText::knowsWhetherATextReadsWhole()
{
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QCOMPARE(RtfComplete(text), whole);
}

void TestRichText::readsText_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("text");
    // Braces and \par stay as they are because the value does not begin with an RTF head; notes
    // typed as plain text must not lose characters.
    QTest::newRow("plain text unchanged") << "Hallo {Welt} \\par\nzwei" << "Hallo {Welt} \\par\nzwei";
    QTest::newRow("empty value") << "" << "";
    // The last \par ends the paragraph and does not open an empty one, so no line break follows
    // the text.
    QTest::newRow("tables and info no text") << Head + "Text\\par\r\n}" << "Text";
    QTest::newRow("code page and unicode")
        << Head + "M\\'e4rz \\'80 \\u8364?uro \\uc2\\u252xyz!\\par}" << QString::fromUtf8("März € €uro üz!");
    QTest::newRow("surrogate pair") << Head + "Gru\\'df \\u-10179?\\u-8704?\\par}"
                                    << QString::fromUtf8("Gruß 😀");
    QTest::newRow("nested groups") << Head + "a{\\b b{\\i c}d}e\\par}" << "abcde";
    // \* marks a group that a reader may skip if it does not know its word. The skip has to count
    // inner braces: stopping at the one after "nested" would let the x through as text.
    QTest::newRow("optional destinations skipped")
        << Head + "{\\*\\fldinst HYPERLINK x}{\\fldrslt Link}{\\*\\unknown {nested} x} ok{\\pict\\pngblip 8950}\\par}"
        << "Link ok";
    QTest::newRow("tab, line, escapes") << Head + "a\\tab b\\line c \\{x\\} \\\\\\par}"
                                        << "a\tb\nc {x} \\";
    // A mark stands before its note, yet its number depends on the note's kind: \ftnalt makes the
    // third an endnote. The footnotes count 1 and 2, while the endnote starts a count of its own
    // in small roman numerals as \aftnnrlc asks, hence "Endei".
    QTest::newRow("footnote and endnote marks")
        << Head + "\\aftnnrlc Satz{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Erste}, "
                  "zwei{\\super\\chftn}{\\*\\footnote \\pard{\\super\\chftn} Zweite}, Ende"
                  "{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} Schluss}.\\par}"
        << "Satz1, zwei2, Endei.";
    // The three data characters are "}{}"; the brace after them closes the group, and b is text
    // again.
    QTest::newRow("binary data skipped") << Head + "a{\\*\\blipuid \\bin3 }{}}b\\par}" << "ab";
    QTest::newRow("unbalanced open") << "{\\rtf1\\ansi eins {\\b zwei {\\i drei" << "eins zwei drei";
    // Closing braces with no open group are ignored and the text behind them is kept. RtfComplete
    // calls such a text not whole, but reading gives what is there.
    QTest::newRow("unbalanced close") << "{\\rtf1 eins}}} zwei}" << "eins zwei";
    // Half an escape gives no character, neither a wrong one nor the bare digit.
    QTest::newRow("cut in a hex escape") << "{\\rtf1 Ende\\'e" << "Ende";
    QTest::newRow("cut in a control word") << "{\\rtf1 Ende\\u" << "Ende";
    QTest::newRow("cut after a backslash") << "{\\rtf1 Ende\\" << "Ende";
    QTest::newRow("huge parameters") << "{\\rtf1 a\\fs99999999999999\\u99999999999 b\\uc-5\\u65 c}" << "abAc";
}

void TestRichText::readsText()
{
    QFETCH(QString, rtf);
    QFETCH(QString, text);
    QTextDocument doc;
    RtfToDocument(rtf, &doc);
    QCOMPARE(doc.toPlainText(), text);
    // The plain text of grids and searches comes from the same reader.
    QCOMPARE(RtfPlainText(rtf), text);
}

void TestRichText::readsFormatting_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strike");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("family");
    // An invalid QColor stands for text with no colour of its own. The 10 points come from \fs20
    // in the head, as \fs counts half points.
    QTest::newRow("normal") << "normal" << false << false << false << false << QColor() << 10.0 << "Arial";
    QTest::newRow("bold") << "fett" << true << false << false << false << QColor() << 10.0 << "Arial";
    QTest::newRow("bold off") << "wieder" << false << false << false << false << QColor() << 10.0 << "Arial";
    QTest::newRow("italic in group") << "kursiv" << false << true << false << false << QColor() << 10.0 << "Arial";
    QTest::newRow("after group") << "danach" << false << false << false << false << QColor() << 10.0 << "Arial";
    QTest::newRow("underline") << "unter" << false << false << true << false << QColor() << 10.0 << "Arial";
    QTest::newRow("ulnone") << "ohne" << false << false << false << false << QColor() << 10.0 << "Arial";
    QTest::newRow("strike") << "durch" << false << false << false << true << QColor() << 10.0 << "Arial";
    QTest::newRow("colour") << "rot" << false << false << false << false << QColor(Qt::red) << 10.0 << "Arial";
    // Colour 0 is the empty first entry of the table, so \cf0 takes the colour away and does not
    // set black.
    QTest::newRow("colour auto") << "auto" << false << false << false << false << QColor() << 10.0 << "Arial";
    QTest::newRow("size and font") << "gross" << false << false << false << false << QColor(Qt::blue) << 14.0
                                   << "Courier New";
    // \plain drops even the head's font and size. Qt reports a size that is not set as 0 and
    // missing families as an empty list, so these values mean "not set".
    QTest::newRow("plain resets") << "schlicht" << false << false << false << false << QColor() << 0.0 << "";
}

void TestRichText::readsFormatting()
{
    QFETCH(QString, word);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(bool, strike);
    QFETCH(QColor, color);
    QFETCH(double, points);
    QFETCH(QString, family);
    QTextDocument doc;
    RtfToDocument(Head + "normal \\b fett\\b0  wieder {\\i kursiv} danach \\ul unter\\ulnone  ohne "
                         "\\strike durch\\strike0  \\cf1 rot\\cf0  auto {\\f1\\fs28\\cf2 gross} \\plain schlicht\\par}",
                  &doc);
    const QTextCharFormat f = FormatOf(doc, word);
    QCOMPARE(f.fontWeight() > QFont::Normal, bold);
    QCOMPARE(f.fontItalic(), italic);
    QCOMPARE(f.fontUnderline(), underline);
    QCOMPARE(f.fontStrikeOut(), strike);
    // Asks for the property first, since foreground() gives a brush even where none is set.
    QCOMPARE(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(), color);
    QCOMPARE(f.fontPointSize(), points);
    const QStringList families = f.fontFamilies().toStringList();
    QCOMPARE(families.isEmpty() ? QString() : families.first(), family);
}

void TestRichText::readsParagraphsAndBullets()
{
    // As a desktop rich edit writes bullets and numbers.
    QTextDocument doc;
    // \pntext holds the bullet or number as plain characters for readers without lists; here it
    // must not reach the text. Only the first paragraph of each list carries a \pn group. The
    // second has no \pard before it, so it keeps the list, and the next \pard ends it.
    RtfToDocument(Head + "Titel\\par\r\n\\pard\\qc Mitte\\par\r\n\\pard\\qr Rechts\\par\r\n"
                         "\\pard{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}"
                         "\\fi-720\\li720 Eins\\par\r\n{\\pntext\\f2\\'B7\\tab}Zwei\\par\r\n"
                         "\\pard{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}"
                         "\\fi-360\\li720 Erstens\\par\r\n{\\pntext\\f0 2.\\tab}Zweitens\\par\r\n"
                         "\\pard\\qj Schluss\\par\r\n}",
                  &doc);
    QCOMPARE(doc.toPlainText(), QString("Titel\nMitte\nRechts\nEins\nZwei\nErstens\nZweitens\nSchluss"));
    QCOMPARE(AlignOf(BlockOf(doc, "Titel")), int(Qt::AlignLeft));
    QCOMPARE(AlignOf(BlockOf(doc, "Mitte")), int(Qt::AlignHCenter));
    QCOMPARE(AlignOf(BlockOf(doc, "Rechts")), int(Qt::AlignRight));
    QCOMPARE(AlignOf(BlockOf(doc, "Schluss")), int(Qt::AlignJustify));
    QVERIFY(!BlockOf(doc, "Rechts").textList());
    QTextList* bullets = BlockOf(doc, "Eins").textList();
    QVERIFY(bullets);
    QCOMPARE(bullets->format().style(), QTextListFormat::ListDisc);
    // Compared as pointers: two lists of the same style would look right but count separately.
    QCOMPARE(BlockOf(doc, "Zwei").textList(), bullets);
    QTextList* numbers = BlockOf(doc, "Erstens").textList();
    QVERIFY(numbers && numbers != bullets);
    QCOMPARE(numbers->format().style(), QTextListFormat::ListDecimal);
    QCOMPARE(numbers->count(), 2);
    QVERIFY(!BlockOf(doc, "Schluss").textList());
}

void TestRichText::everyCutOffDocumentIsRead()
{
    // A note cut off anywhere gives the text read so far, the same through
    // the document and as plain text.
    QTextDocument source;
    source.setHtml(QString::fromUtf8("<p align='center'><b>Grüße</b> {x} \\ <span style='color:red'>rot</span></p>"
                                     "<ul><li>eins 😀</li><li>zwei<br>drei</li></ul><p>Ende</p>"));
    const QString rtf = DocumentToRtf(&source);
    // Starts at the empty text and ends with the whole one, so cuts inside the head, a control
    // word, an escape and a surrogate pair are all covered. Each length is read twice from the
    // start, so the cost grows with the square of the length; keep the source short.
    for (qsizetype n = 0; n <= rtf.size(); ++n) {
        const QString cut = rtf.left(n);
        QTextDocument doc;
        RtfToDocument(cut, &doc);
        QCOMPARE(doc.toPlainText(), RtfPlainText(cut));
    }
    // The same for a word processor's document with lists, a nested table
    // and a picture: the same letters either way, whatever the layout.
    const auto letters = [](QString text) {
        // The two readers lay out tables differently, with tabs or line breaks between cells, and
        // a picture leaves U+FFFC only in the document. With these removed, just the text itself
        // is compared.
        return text.remove(QRegularExpression(QStringLiteral("[\\n\\t\\x{fffc}]")));
    };
    // Packs list text, a code page escape, a field, a nested row, a picture and a table row into
    // one short text, so that the cuts fall inside each of them.
    const QString word = WordHead() + "\\pard\\ls2 {\\listtext 1.\\tab}Eins\\par\\pard\\intbl A\\'e4\\cell"
                                      "\\pard\\intbl\\itap2 {\\field{\\*\\fldinst X}{\\fldrslt B}}\\nestcell"
                                      "{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}{\\nonesttables\\par}"
                                      "\\pard\\intbl {\\pict\\pngblip " + QString::fromLatin1(RedPng)
                       + "}\\u8364?\\cell{\\trowd\\cellx1000\\cellx2000\\row}\\pard Ende\\par}";
    for (qsizetype n = 0; n <= word.size(); ++n) {
        const QString cut = word.left(n);
        QTextDocument doc;
        RtfToDocument(cut, &doc);
        QCOMPARE(letters(doc.toPlainText()), letters(RtfPlainText(cut)));
    }
}

void TestRichText::roundTrip_data()
{
    QTest::addColumn<QString>("html");
    // The colour #c00020 is not one of the common named ones, so the writer has to put the
    // document's own colours into the colour table.
    QTest::newRow("formatting")
        << "<p>normal <b>fett</b> <i>kursiv</i> <u>unter</u> <s>durch</s> <span style='color:#c00020'>rot</span> "
           "<span style='font-size:14pt'>gross</span> <b><i><span style='color:#0000ff'>alles</span></i></b></p>";
    QTest::newRow("alignment") << "<p align='center'>Mitte</p><p align='right'>Rechts</p><p align='justify'>Block</p>"
                                  "<p>Links</p>";
    QTest::newRow("unicode") << QString::fromUtf8("<p>Grüße aus Köln: 5 € – „Zitat“ 😀 Ω {x} \\y\\</p>");
    QTest::newRow("bullets and numbers") << "<ul><li>eins</li><li>zwei</li></ul><ol><li>erstens</li></ol><p>Ende</p>";
    QTest::newRow("empty paragraphs and tabs") << "<p>a\tb</p><p></p><p>c<br>d</p><p></p>";
    QTest::newRow("empty") << "";
    QTest::newRow("numbered list") << "<p>Vorher</p><ol><li>eins</li><li>zwei</li><li>drei</li></ol>"
                                      "<ol type='a'><li>a</li></ol><ol type='I'><li>r</li></ol>";
    QTest::newRow("nested tables")
        << QString::fromUtf8("<p>Vorher</p><table border='1'><tr><td>a</td><td><p>über</p><table border='1'><tr><td>x</td>"
                             "<td><b>y</b></td></tr><tr><td>z</td><td></td></tr></table></td></tr>"
                             "<tr><td>ä</td><td>€</td></tr></table><p>Ende</p>");
    // The document's empty paragraphs around the table must come back as they were, neither lost
    // nor doubled.
    QTest::newRow("table first") << "<table><tr><td>1</td><td>2</td></tr></table>";
    // The last paragraph has no text, so its list membership must be written even though no
    // character carries it.
    QTest::newRow("empty list item last") << "<p>Termin</p><ul><li></li></ul>";
    // Covers what a flat list does not: an outer list that goes on after an inner one, a second
    // list that starts at 1 again right after the first, and lists inside a table cell.
    QTest::newRow("nested lists")
        << "<ol><li>eins<ol type='a'><li>x</li><li>y</li></ol></li><li>zwei<ul><li>p</li><li>q<ul><li>tief</li>"
           "</ul></li></ul></li><li>drei<ol type='i'><li>r</li></ol></li></ol><ol><li>neu</li></ol><p>Ende</p>"
           "<table><tr><td><ol><li>z1<ol type='A'><li>z2</li></ol></li><li>z3</li></ol></td></tr></table>";
    QTest::newRow("raised and lowered") << "<p>Wert <sup>hoch</sup> und <sub>tief</sub></p>";
    // A table follows directly on a formatted paragraph or list item. Its alignment or list must
    // stay with it and not pass to the table or get lost.
    QTest::newRow("formatted paragraphs before tables")
        << "<p align='center'>Mitte</p><table><tr><td>1</td></tr></table><ol><li>eins</li></ol>"
           "<table><tr><td><p align='right'>r</p><table><tr><td>x</td></tr></table></td></tr></table>";
}

void TestRichText::roundTrip()
{
    QFETCH(QString, html);
    QTextDocument source;
    source.setHtml(html);
    const QString rtf = DocumentToRtf(&source);
    QVERIFY(rtf.startsWith("{\\rtf1"));
    // 7-bit text, as RTF is; a word stands whole in one of its search forms,
    // so that the database's "containing" finds it in a stored note.
    for (QChar c : rtf)
        QVERIFY2(c.unicode() < 0x80, qPrintable(rtf));
    // Split at backslashes and braces as well as at spaces, because RTF escapes those and a word
    // holding one would not stand in one piece. For the empty row the loop does not run.
    for (const QString& word : source.toPlainText().split(QRegularExpression(QStringLiteral("[\\s\\\\{}]+")),
                                                          Qt::SkipEmptyParts)) {
        bool found = false;
        // One form that matches is enough. Case is ignored here as the database's "containing"
        // ignores it.
        for (const QString& form : RtfSearchForms(word))
            found = found || rtf.contains(form, Qt::CaseInsensitive);
        QVERIFY2(found, qPrintable(word));
    }
    QTextDocument back;
    RtfToDocument(rtf, &back);
    // The two comparisons complete each other: Describe sees looks, numbering and cells, while
    // Shown sees how paragraphs and nested tables follow one another.
    QCOMPARE(Describe(back), Describe(source));
    QCOMPARE(Shown(back), Shown(source));
    if (source.rootFrame()->childFrames().isEmpty()) // the plain text shows tables otherwise
        QCOMPARE(RtfPlainText(rtf), source.toPlainText());
}

void TestRichText::editorStoresRtfInTextBlob()
{
    BoundNote note("alte Notiz {ohne} \\Format");
    KcTest::TestDatabase& db = note.db;
    IBTable& t = note.t;
    TDBRichEdit* edit = note.edit;
    // A plain value shows as it is and is not rewritten by showing it.
    QCOMPARE(edit->toPlainText(), QString("alte Notiz {ohne} \\Format"));
    QCOMPARE(t.State(), TDataSetState::dsBrowse);

    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    // The editor inserts the event's text and not its key, so Key_A serves for each character
    // while the text carries the real one.
    for (QChar c : QString::fromUtf8("Größe 5 €"))
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_A, QString(c), Qt::NoModifier); // typed, also beyond ASCII
    // Leaving the editor is what hands its content to the record. The event is sent directly, so
    // the test does not depend on the window system moving the focus. The record was still in
    // browse state before the typing and is in edit state after this.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
    QCOMPARE(t.State(), TDataSetState::dsEdit);
    t.Post();
    db.Transaction()->CommitRetaining();

    // A second connection sees just what is committed, so this reads the value from the database
    // and not from the open table's buffer.
    auto other = db.Connect();
    IBTransaction tr2;
    tr2.SetDefaultDatabase(other.get());
    const QString stored = IBSQL::SelectValue(&tr2, "select NOTIZ from T_RTF where ID = 1").toString();
    QVERIFY2(stored.startsWith("{\\rtf1"), qPrintable(stored));
    QTextDocument back;
    RtfToDocument(stored, &back);
    QCOMPARE(back.toPlainText(), QString::fromUtf8("alte Notiz {ohne} \\Format\nGröße 5 €"));
    // Ctrl+B was pressed after the old text, so the new line alone is bold.
    QVERIFY(FormatOf(back, QString::fromUtf8("Größe")).fontWeight() > QFont::Normal);
    QVERIFY(FormatOf(back, "Notiz").fontWeight() <= QFont::Normal);
    QCOMPARE(Describe(back), Describe(*edit->document()));
}

namespace {

// A word processor's table of the rows, four cells each.
QString TableNote(int rows)
{
    // The outer group opened by WordHead is closed by the last brace below. The rows follow each
    // other without a paragraph between them, so they form one table, and "Ende" stands after it.
    QString rtf = WordHead();
    for (int r = 0; r < rows; ++r) {
        rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000\\cellx8000\r\n";
        for (int c = 0; c < 4; ++c)
            rtf += QStringLiteral("\\pard\\intbl Zeile %1 Spalte %2\\cell").arg(r).arg(c);
        rtf += "\\row\r\n";
    }
    return rtf + "\\pard Ende\\par}";
}

} // namespace

void TestRichText::aNoteIsReadOnceWhileItsRecordIsEdited()
{
    BoundNote note(TableNote(20));
    IBTable& t = note.t;
    TDBRichEdit* edit = note.edit;
    // One child frame means that the note was read as RTF into a table and is not shown as its
    // source text.
    QCOMPARE(edit->document()->rootFrame()->childFrames().size(), 1);

    // Other fields set and the change given up: the note stays as read.
    QSignalSpy reads(edit->document(), &QTextDocument::contentsChanged);
    // Setting another field tells the bound controls of a change, and so does Cancel. The editor
    // must notice that its own value is still the same, as reading this note again would rebuild
    // the table and lose the cursor's place.
    t.Edit();
    for (const char* name : {"b", "c", "d"})
        t.FieldByName("NAME")->SetValue(QString::fromLatin1(name));
    t.Cancel();
    QCOMPARE(reads.count(), 0);

    // A change of the note is written once and not read back.
    edit->setFocus();
    // The cursor goes behind "Ende", which is why the stored text is expected to end with "Endex".
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, "x");
    // Typing changes the document too. The count is cleared after it, so what is counted from here
    // on comes from storing alone.
    reads.clear();
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
    QCOMPARE(t.State(), TDataSetState::dsEdit);
    // This comes while the changed note is already in the record, so a notice about NAME must not
    // make the editor read its own text back.
    t.FieldByName("NAME")->SetValue(QStringLiteral("e"));
    t.Post();
    QCOMPARE(reads.count(), 0);
    QVERIFY(RtfPlainText(t.FieldByName("NOTIZ")->AsString()).endsWith("Endex"));
}

void TestRichText::readingALargeTableCostsWorkInProportion()
{
    // A table four times as long costs about four times as much to read
    // into an editor, not sixteen times: the table goes over its cells at
    // each change of its shape, so the rows are added in growing steps, and
    // the editor lays the document out once, not after every row.
    struct TRead {
        // Stays 0 if no table came out, which then fails the row count below and does not crash.
        int Rows = 0;
        qint64 Cells = 0;
        int Layouts = 0;
    };
    const auto read = [](int rows) {
        QTextEdit edit;
        // The signal reports edits to the layout, and edits grouped into one block report once.
        // The number of signals thus stands for how often the document is laid out.
        QSignalSpy layouts(edit.document(), &QTextDocument::contentsChange);
        TRtfReadWork work;
        RtfToDocument(TableNote(rows), edit.document(), &work);
        // value(0) gives null for an empty list. The cast is right because TableNote makes one
        // table and no other frame.
        const QTextFrame* table = edit.document()->rootFrame()->childFrames().value(0);
        return TRead{table ? static_cast<const QTextTable*>(table)->rows() : 0, work.TableCellsVisited,
                     int(layouts.count())};
    };
    const TRead small = read(600), large = read(2400);
    QCOMPARE(small.Rows, 600);
    QCOMPARE(large.Rows, 2400);
    // Each of the 2400 cells is visited at least once. This also shows that the counter is really
    // filled; with zeros the next comparison would say nothing.
    QVERIFY(small.Cells >= 600 * 4);
    // With four times the rows, work in proportion gives about 4 times the visits and work that
    // grows with the square about 16 times. The limit of 8 lies between them and leaves room for
    // the uneven steps in which rows are added.
    QVERIFY2(large.Cells < 8 * small.Cells,
             qPrintable(QStringLiteral("%1 cells against %2").arg(large.Cells).arg(small.Cells)));
    QCOMPARE(large.Layouts, small.Layouts);
}

void TestRichText::readsWordDocument_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("shown");     // the document, laid out by Shown()
    QTest::addColumn<QString>("plainText"); // RtfPlainText
    const QString w = WordHead();
    QTest::newRow("umlauts in code page 1252")
        << w + "\\pard\\plain \\ql \\f0\\fs24\\lang1031 Gr\\'fc\\'dfe aus K\\'f6ln\\par }"
        << QString::fromUtf8("Grüße aus Köln") << QString::fromUtf8("Grüße aus Köln");
    // Font 0 has character set 0, which does not override the document's code page. The same bytes
    // would be Latin letters under 1252.
    QTest::newRow("code page 1251") << WordHead("1251") + "\\pard\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\par}"
                                    << QString::fromUtf8("Привет") << QString::fromUtf8("Привет");
    // The byte b9 is read twice with different results: font 1's character set 238 makes it ą, and
    // font 0 in the next group makes it ¹. The font decides before the document's code page does.
    QTest::newRow("character set of the font") << w + "\\pard {\\f1 \\'b9\\'e6} {\\f0 \\'b9}\\par}"
                                               << QString::fromUtf8("ąć ¹") << QString::fromUtf8("ąć ¹");
    // Two escapes make one character here, so bytes have to be gathered before they are decoded.
    QTest::newRow("double-byte code page") << w + "\\pard {\\f3 \\'93\\'fa\\'96\\'7b}\\par}"
                                           << QString::fromUtf8("日本") << QString::fromUtf8("日本");
    QTest::newRow("unicode and stand-ins")
        << w + "\\pard\\uc1\\u8364\\'80 \\u937?{\\uc2\\u26085\\'93\\'fa\\u26412\\'96\\'7b} \\uc0\\u228 x\\par}"
        << QString::fromUtf8("€ Ω日本 äx") << QString::fromUtf8("€ Ω日本 äx");
    // The instruction is hidden both with \* before \fldinst and without it; the result is shown
    // with its formatting.
    QTest::newRow("field result shown")
        << w + "\\pard Siehe {\\field\\flddirty{\\*\\fldinst {\\rtlch HYPERLINK \"http://example.org/\" }{\\*\\datafield 00d0c9}}"
               "{\\fldrslt {\\cf2\\ul Beispiel}}} und {\\field{\\fldinst DATE}{\\fldrslt 1.1.2020}}\\par}"
        << "Siehe Beispiel und 1.1.2020" << "Siehe Beispiel und 1.1.2020";
    // The note's mark stays as its number, the note itself is passed over.
    QTest::newRow("notes, bookmarks, unknown words")
        << w + "\\pard Text{\\super\\chftn}{\\footnote\\pard\\plain\\chftn Fussnote}{\\*\\bkmkstart M1}{\\*\\bkmkend M1}"
               "\\foo12\\barbaz-3 {\\*\\unbekannt {x}y}{\\*\\atnid X}{\\annotation Kommentar} ok\\par}"
        << "Text1 ok" << "Text1 ok";
    // The row is defined before its cells and again in a group before \row, which must not make a
    // second row. The \par inside a cell starts a new paragraph there, not a new cell. In the
    // plain text a tab follows each cell and a line break each row, so the empty last cell gives
    // "Drei", two tabs and the break.
    QTest::newRow("table")
        << w + "\\pard Vorher\\par\r\n\\trowd\\irow0\\trgaph108\\trleft-108\\clbrdrt\\brdrs\\brdrw10 \\cellx2000\\cellx4000"
               "\\pard\\plain\\ql\\intbl Eins\\cell {\\b Zwei}\\par zwei b\\cell\\pard\\plain\\intbl{\\trowd\\irow0"
               "\\cellx2000\\cellx4000\\row}\r\n\\trowd\\irow1\\lastrow\\cellx2000\\cellx4000\\pard\\plain\\intbl Drei\\cell"
               "\\cell\\pard\\plain\\intbl{\\trowd\\irow1\\cellx2000\\cellx4000\\row}\r\n\\pard\\plain Danach\\par}"
        << "Vorher\n[Eins|Zwei\nzwei b/Drei|]\nDanach" << "Vorher\nEins\tZwei\nzwei b\t\nDrei\t\t\nDanach";
    // \row comes right after the last \cell, with no \intbl to mark the paragraphs. The breaks
    // around the table are the empty paragraphs a document keeps there.
    QTest::newRow("table without paragraph marks")
        << "{\\rtf1\\ansi \\trowd\\cellx1000\\cellx2000 A\\cell B\\cell\\row}" << "\n[A|B]\n" << "A\tB\t";
    // An inner row's definition follows its cells, so its shape is known only at \nestrow. The
    // group carries \* but still has to be read, while \nonesttables holds a \par for readers
    // without nested tables and is passed over.
    QTest::newRow("nested table")
        << w + "\\trowd\\cellx3000\\cellx6000\\pard\\plain\\ql\\intbl\\itap1 Aussen\\cell"
               "\\pard\\plain\\ql\\intbl\\itap2 Innen 1\\nestcell\\pard\\plain\\intbl\\itap2 Innen 2\\nestcell"
               "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par }"
               "\\pard\\plain\\intbl\\itap2 Innen 3\\nestcell\\pard\\plain\\intbl\\itap2 Innen 4\\nestcell"
               "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par }"
               "\\pard\\plain\\ql\\intbl\\itap1 \\cell{\\trowd\\cellx3000\\cellx6000\\row}\\pard\\plain Danach\\par}"
        << "\n[Aussen|\n[Innen 1|Innen 2/Innen 3|Innen 4]\n]\nDanach"
        << "Aussen\tInnen 1\tInnen 2\t\nInnen 3\tInnen 4\t\n\t\nDanach";
    // The picture is there twice, once as PNG and once in an older format for other readers; one #
    // shows that it is taken once. The property group inside the picture must not be mixed into
    // its hex digits.
    QTest::newRow("pictures")
        << w + "\\pard A{\\*\\shppict{\\pict{\\*\\picprop\\shplid1025{\\sp{\\sn shapeType}{\\sv 75}}}\\picscalex100"
               "\\picscaley100\\picw53\\pich53\\picwgoal300\\pichgoal300\\pngblip\\bliptag1{\\*\\blipuid 0a0b}\r\n"
               + QString::fromLatin1(RedPng) + "}}{\\nonshppict{\\pict\\wmetafile8\\picw53 0100}}B\\par}"
        << "A#B" << "AB";
    // One cell edge is defined but two cells have begun, so the table is built from the cells
    // found. The unfinished inner cell keeps its text although no \nestcell or \nestrow follows.
    QTest::newRow("truncated in a table") << w + "\\trowd\\cellx1000\\pard\\intbl Eins\\cell\\pard\\intbl\\itap2 Zw"
                                          << "\n[Eins|\n[Zw]\n]\n" << "Eins\tZw";
    // The data ends after four bytes, too few for a picture. It leaves no placeholder, and its
    // digits do not turn up as text.
    QTest::newRow("truncated in a picture") << w + "\\pard Bild {\\pict\\pngblip 89504e47" << "Bild " << "Bild ";
}

void TestRichText::readsWordDocument()
{
    QFETCH(QString, rtf);
    QFETCH(QString, shown);
    QFETCH(QString, plainText);
    QTextDocument doc;
    RtfToDocument(rtf, &doc);
    QCOMPARE(Shown(doc), shown);
    QCOMPARE(RtfPlainText(rtf), plainText);
    // Written by the program and read again: the same.
    QTextDocument back;
    // Also done for the cut-off rows: once read, such a document is written whole and comes back
    // the same.
    RtfToDocument(DocumentToRtf(&doc), &back);
    QCOMPARE(Shown(back), shown);
    QCOMPARE(Describe(back), Describe(doc));
}

void TestRichText::readsListsOfTheListTable()
{
    QTextDocument doc;
    // \ls names an entry of the override table, which leads to a list; \ilvl picks the level in
    // it. There is no entry 7, so the number "1." in \listtext is all that tells that paragraph's
    // kind.
    RtfToDocument(WordHead() + "\\pard\\ls1\\ilvl0 {\\listtext\\pard\\plain\\f2 \\'b7\\tab}Punkt eins\\par\r\n"
                               "{\\listtext\\pard\\plain\\f2 \\'b7\\tab}Punkt zwei\\par\r\n"
                               "\\pard\\ls2\\ilvl0 {\\listtext\\pard\\plain 1.\\tab}Erstens\\par\r\n"
                               "\\pard\\ls2\\ilvl1 {\\listtext\\pard\\plain a.\\tab}Unterpunkt\\par\r\n"
                               "\\pard\\ls2\\ilvl0 {\\listtext\\pard\\plain 2.\\tab}Zweitens\\par\r\n"
                               "\\pard\\ls7 {\\listtext 1.\\tab}Ohne Tabelle\\par\r\n"
                               "\\pard Ende\\par}",
                  &doc);
    QCOMPARE(doc.toPlainText(),
             QString("Punkt eins\nPunkt zwei\nErstens\nUnterpunkt\nZweitens\nOhne Tabelle\nEnde"));
    QTextList* bullets = BlockOf(doc, "Punkt eins").textList();
    QVERIFY(bullets);
    QCOMPARE(bullets->format().style(), QTextListFormat::ListDisc);
    QCOMPARE(BlockOf(doc, "Punkt zwei").textList(), bullets);
    QTextList* numbers = BlockOf(doc, "Erstens").textList();
    QVERIFY(numbers && numbers != bullets);
    QCOMPARE(numbers->format().style(), QTextListFormat::ListDecimal);
    // The sub-item in between must not end the outer list. A new list here would number "Zweitens"
    // as 1.
    QCOMPARE(BlockOf(doc, "Zweitens").textList(), numbers);
    QCOMPARE(numbers->itemText(BlockOf(doc, "Zweitens")), QString("2."));
    QTextList* sub = BlockOf(doc, "Unterpunkt").textList();
    QVERIFY(sub && sub != numbers);
    QCOMPARE(sub->format().style(), QTextListFormat::ListLowerAlpha);
    // Levels count from 0 in the file and indents from 1 in Qt, so \ilvl1 becomes 2.
    QCOMPARE(sub->format().indent(), 2);
    QVERIFY(BlockOf(doc, "Ohne Tabelle").textList());
    QCOMPARE(BlockOf(doc, "Ohne Tabelle").textList()->format().style(), QTextListFormat::ListDecimal);
    QVERIFY(!BlockOf(doc, "Ende").textList());

    // Written back, the numbers start at 1 in the file and in the editor.
    const QString rtf = DocumentToRtf(&doc);
    QVERIFY(rtf.contains("\\levelnfc0\\levelnfcn0\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1"));
    QTextDocument back;
    RtfToDocument(rtf, &back);
    QCOMPARE(Describe(back), Describe(doc));
    QCOMPARE(BlockOf(back, "Erstens").textList()->itemText(BlockOf(back, "Erstens")), QString("1."));
}

void TestRichText::readsNestedLists_data()
{
    QTest::addColumn<QString>("rtf");
    // Word processors: levels of one list of the list table; rich edits:
    // the old numbering with its outline levels.
    QTest::newRow("list table") << WordHead() + "\\pard\\ls2\\ilvl0 {\\listtext 1.\\tab}Eins\\par"
                                               "\\pard\\ls2\\ilvl1 {\\listtext a.\\tab}Unter\\par"
                                               "\\pard\\ls2\\ilvl0 {\\listtext 2.\\tab}Zwei\\par\\pard Ende\\par}";
    // The old numbering has no list to name, and \pard stands before each paragraph. That "Zwei"
    // goes on with the list of "Eins" follows from the level alone: \pnlvlbody is the outer one
    // and \pnlvl2 lies below it.
    QTest::newRow("old numbering")
        << Head + "\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta.}}Eins\\par"
                  "\\pard{\\pntext a.\\tab}{\\*\\pn\\pnlvl2\\pnlcltr\\pnstart1{\\pntxta.}}Unter\\par"
                  "\\pard{\\pntext 2.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta.}}Zwei\\par\\pard Ende\\par}";
}

void TestRichText::readsNestedLists()
{
    QFETCH(QString, rtf);
    QTextDocument doc;
    RtfToDocument(rtf, &doc);
    const QTextList* outer = BlockOf(doc, "Eins").textList();
    const QTextList* inner = BlockOf(doc, "Unter").textList();
    QVERIFY(outer && inner && outer != inner);
    QCOMPARE(BlockOf(doc, "Zwei").textList(), outer);
    QCOMPARE(outer->itemText(BlockOf(doc, "Zwei")), QString("2."));
    // Compared with the outer list and not with a fixed number, as the two kinds of numbering need
    // agree just on the step between levels.
    QCOMPARE(inner->format().indent(), outer->format().indent() + 1);
    QCOMPARE(inner->format().style(), QTextListFormat::ListLowerAlpha);
    QVERIFY(!BlockOf(doc, "Ende").textList());
}

void TestRichText::keepsTheDefaultFont()
{
    // A note read into an editor shown in another font and written back
    // names the note's own font as its default, and its text no other.
    QTextDocument doc;
    // Set before reading, as an editor has its font before a note comes in. The font must stay a
    // matter of display and not get into the stored text.
    doc.setDefaultFont(QFont(QStringLiteral("Editorschrift")));
    RtfToDocument(Head + "{\\plain alt} {\\f1 fest}\\par}", &doc);
    // A cursor made from the document stands at its start, before "alt", which has no font of its
    // own. The new text must not pick one up either.
    QTextCursor(&doc).insertText(QStringLiteral("neu "));
    const QString rtf = DocumentToRtf(&doc);
    QVERIFY2(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"), qPrintable(rtf));
    QVERIFY2(!rtf.contains("Editorschrift"), qPrintable(rtf));
    QTextDocument back;
    RtfToDocument(rtf, &back);
    QCOMPARE(FormatOf(back, "fest").fontFamilies().toStringList(), QStringList{"Courier New"});
    QVERIFY(FormatOf(back, "neu").fontFamilies().toStringList().isEmpty());
}

void TestRichText::readsPictures()
{
    QTextDocument doc;
    // 300 twips are 20 pixels at 96 per inch (300 / 1440 * 96), doubled by \picscalex200 to 40;
    // 150 twips are 10. The picture's own 2x2 pixels stay as they are. \bin4 takes the next four
    // characters as data, and reading goes on with C.
    RtfToDocument(WordHead() + "\\pard A{\\pict\\pngblip\\picw2\\pich2\\picwgoal300\\pichgoal150\\picscalex200 "
                               + QString::fromLatin1(RedPng) + "}B{\\pict\\jpegblip\\bin4 \xff\xd8\xff\xd9}C\\par}",
                  &doc);
    QCOMPARE(doc.toPlainText(), QString("A") + QChar::ObjectReplacementCharacter + "BC"); // no broken JPEG
    QVERIFY(Describe(doc).contains("picture 2x2 shown 40x10 pixel #ff0000"));
}

void TestRichText::writesCharactersBeyondAscii_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    // Characters in code page 1252 are written as one hex escape each, which keeps the text short
    // and gives a word one fixed spelling to search for.
    QTest::newRow("umlaut") << QString::fromUtf8("Bär") << "B\\'e4r";
    QTest::newRow("sharp s, capital umlaut") << QString::fromUtf8("Straße Ü") << "Stra\\'dfe \\'dc";
    QTest::newRow("euro, quote in code page 1252") << QString::fromUtf8("5 € „x“") << "5 \\'80 \\'84x\\'93";
    QTest::newRow("beyond code page 1252") << QString::fromUtf8("Ωą") << "\\u937?\\u261?";
    // Numbers above 32767 are written as negative ones: the first half, 55357, less 65536 gives
    // -10179. Each half has a "?" of its own.
    QTest::newRow("beyond 16 bits") << QString::fromUtf8("😀") << "\\u-10179?\\u-8704?";
}

void TestRichText::writesCharactersBeyondAscii()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QTextDocument doc;
    doc.setPlainText(text);
    const QString rtf = DocumentToRtf(&doc);
    QVERIFY2(rtf.contains(written), qPrintable(rtf));
    QVERIFY(rtf.contains("\\uc1"));
    QCOMPARE(RtfPlainText(rtf), text);
}

void TestRichText::picturesAndTablesSurvive()
{
    // A note with a picture in the text and one in a nested table, as the
    // program stores it: read and written again, it stays the same.
    QTextDocument source;
    source.addResource(QTextDocument::ImageResource, QUrl("bild"), QByteArray::fromHex(RedPng));
    // Given as an image and not as encoded bytes, so the writer has to encode it before it can go
    // into the file.
    QImage blue(3, 2, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    source.addResource(QTextDocument::ImageResource, QUrl("blau"), blue);
    QTextCursor c(&source);
    c.insertText(QString::fromUtf8("Bild: "));
    QTextImageFormat picture;
    picture.setName("bild");
    picture.setWidth(20);
    picture.setHeight(20);
    c.insertImage(picture);
    // Starts a paragraph of its own before the table; it stays empty and shows as the blank line
    // in the expected text.
    c.insertBlock();
    // Inserting a table moves the cursor into its first cell, so the text that follows lands
    // there. The inner table below works the same way.
    QTextTable* outer = c.insertTable(2, 2);
    c.insertText("a");
    c = outer->cellAt(0, 1).firstCursorPosition();
    QTextTable* inner = c.insertTable(1, 2);
    c.insertText(QString::fromUtf8("ü"));
    c = inner->cellAt(0, 1).firstCursorPosition();
    QTextImageFormat bluePicture;
    bluePicture.setName("blau");
    c.insertImage(bluePicture);
    c = outer->cellAt(1, 1).firstCursorPosition();
    c.insertText(QString::fromUtf8("€"));
    // This is the end of the last cell, still inside the table. The step to the next block leads
    // out to the paragraph behind it, where "Ende" belongs.
    c = outer->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);
    c.insertText("Ende");

    const QString rtf = DocumentToRtf(&source);
    QVERIFY(rtf.contains("\\pngblip") && rtf.contains("\\nestcell") && rtf.contains("\\nestrow"));
    QTextDocument back;
    RtfToDocument(rtf, &back);
    QCOMPARE(Shown(back), Shown(source));
    // Checked against a fixed text too, since two documents that had both lost something would
    // still agree. The breaks around the inner table are the empty paragraphs of its cell.
    QCOMPARE(Shown(back), QString::fromUtf8("Bild: #\n\n[a|\n[ü|#]\n/|€]\nEnde"));
    QCOMPARE(Describe(back), Describe(source));
    // Stored again, the text does not change any more.
    QCOMPARE(DocumentToRtf(&back), rtf);
}

void TestRichText::searchFormsFindStoredWords()
{
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8("<p>Termin mit Herrn <b>Müller</b> in GÖTTINGEN über Grüße</p>"));
    const QString rtf = DocumentToRtf(&doc);
    // Ignoring case does not help with umlauts: ö is stored as \'f6 and Ö as \'d6, which differ in
    // a digit. "göttingen" is thus found in "GÖTTINGEN" only if the forms also cover the other
    // case of its umlaut.
    for (const char* word : {"müller", "Müller", "MÜLLER", "göttingen", "Göttingen", "über", "grüße", "termin"}) {
        bool found = false;
        for (const QString& form : RtfSearchForms(QString::fromUtf8(word)))
            found = found || rtf.contains(form, Qt::CaseInsensitive);
        QVERIFY2(found, word);
    }
    // A word of plain ASCII letters is stored as it is, so one form is enough and the query gets
    // no needless conditions.
    QCOMPARE(RtfSearchForms("Termin"), QStringList{"Termin"});
}

KC_TEST_MAIN(TestRichText)
#include "tst_richtext.moc"
