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
#include <QtTest>

namespace {

const QString Head = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fmodern Courier New;}"
    "{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\stylesheet{\\s0 Normal;}}{\\info{\\author Jemand}}"
    "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\lang1031\\f0\\fs20 ");

// The format of the last character of the first place the word stands.
QTextCharFormat FormatOf(const QTextDocument& doc, const QString& word)
{
    const QTextCursor c = doc.find(word);
    return c.isNull() ? QTextCharFormat() : c.charFormat();
}

QTextBlock BlockOf(const QTextDocument& doc, const QString& word) { return doc.find(word).block(); }

// The horizontal alignment of a paragraph; one without any is left-aligned.
int AlignOf(const QTextBlock& b)
{
    const int a = int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute);
    return a ? a : int(Qt::AlignLeft);
}

// What a document shows, character by character: text, formatting, the
// paragraphs' alignment and list style.
QStringList Describe(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        out << QStringLiteral("block align=%1 list=%2")
                   .arg(AlignOf(b))
                   .arg(b.textList() ? int(b.textList()->format().style()) : 0);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            const QString look = QStringLiteral("b=%1 i=%2 u=%3 s=%4 pt=%5 color=%6")
                                     .arg(cf.fontWeight() > QFont::Normal)
                                     .arg(cf.fontItalic())
                                     .arg(cf.fontUnderline())
                                     .arg(cf.fontStrikeOut())
                                     .arg(cf.fontPointSize())
                                     .arg(cf.hasProperty(QTextFormat::ForegroundBrush) ? cf.foreground().color().name()
                                                                                        : QString());
            for (QChar c : f.text())
                out << QString(c) + QLatin1Char(' ') + look;
        }
    }
    return out;
}

} // namespace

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
};

void TestRichText::readsText_data()
{
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain text unchanged") << "Hallo {Welt} \\par\nzwei" << "Hallo {Welt} \\par\nzwei";
    QTest::newRow("empty value") << "" << "";
    QTest::newRow("tables and info no text") << Head + "Text\\par\r\n}" << "Text";
    QTest::newRow("code page and unicode")
        << Head + "M\\'e4rz \\'80 \\u8364?uro \\uc2\\u252xyz!\\par}" << QString::fromUtf8("März € €uro üz!");
    QTest::newRow("surrogate pair") << Head + "Gru\\'df \\u-10179?\\u-8704?\\par}"
                                    << QString::fromUtf8("Gruß 😀");
    QTest::newRow("nested groups") << Head + "a{\\b b{\\i c}d}e\\par}" << "abcde";
    QTest::newRow("optional destinations skipped")
        << Head + "{\\*\\fldinst HYPERLINK x}{\\fldrslt Link}{\\*\\unknown {nested} x} ok{\\pict\\pngblip 8950}\\par}"
        << "Link ok";
    QTest::newRow("tab, line, escapes") << Head + "a\\tab b\\line c \\{x\\} \\\\\\par}"
                                        << "a\tb\nc {x} \\";
    QTest::newRow("binary data skipped") << Head + "a{\\*\\blipuid \\bin3 }{}}b\\par}" << "ab";
    QTest::newRow("unbalanced open") << "{\\rtf1\\ansi eins {\\b zwei {\\i drei" << "eins zwei drei";
    QTest::newRow("unbalanced close") << "{\\rtf1 eins}}} zwei}" << "eins zwei";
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
    QTest::newRow("normal") << "normal" << false << false << false << false << QColor() << 10.0 << "Arial";
    QTest::newRow("bold") << "fett" << true << false << false << false << QColor() << 10.0 << "Arial";
    QTest::newRow("bold off") << "wieder" << false << false << false << false << QColor() << 10.0 << "Arial";
    QTest::newRow("italic in group") << "kursiv" << false << true << false << false << QColor() << 10.0 << "Arial";
    QTest::newRow("after group") << "danach" << false << false << false << false << QColor() << 10.0 << "Arial";
    QTest::newRow("underline") << "unter" << false << false << true << false << QColor() << 10.0 << "Arial";
    QTest::newRow("ulnone") << "ohne" << false << false << false << false << QColor() << 10.0 << "Arial";
    QTest::newRow("strike") << "durch" << false << false << false << true << QColor() << 10.0 << "Arial";
    QTest::newRow("colour") << "rot" << false << false << false << false << QColor(Qt::red) << 10.0 << "Arial";
    QTest::newRow("colour auto") << "auto" << false << false << false << false << QColor() << 10.0 << "Arial";
    QTest::newRow("size and font") << "gross" << false << false << false << false << QColor(Qt::blue) << 14.0
                                   << "Courier New";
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
    QCOMPARE(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(), color);
    QCOMPARE(f.fontPointSize(), points);
    const QStringList families = f.fontFamilies().toStringList();
    QCOMPARE(families.isEmpty() ? QString() : families.first(), family);
}

void TestRichText::readsParagraphsAndBullets()
{
    // As a desktop rich edit writes bullets and numbers.
    QTextDocument doc;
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
    for (qsizetype n = 0; n <= rtf.size(); ++n) {
        const QString cut = rtf.left(n);
        QTextDocument doc;
        RtfToDocument(cut, &doc);
        QCOMPARE(doc.toPlainText(), RtfPlainText(cut));
    }
}

void TestRichText::roundTrip_data()
{
    QTest::addColumn<QString>("html");
    QTest::newRow("formatting")
        << "<p>normal <b>fett</b> <i>kursiv</i> <u>unter</u> <s>durch</s> <span style='color:#c00020'>rot</span> "
           "<span style='font-size:14pt'>gross</span> <b><i><span style='color:#0000ff'>alles</span></i></b></p>";
    QTest::newRow("alignment") << "<p align='center'>Mitte</p><p align='right'>Rechts</p><p align='justify'>Block</p>"
                                  "<p>Links</p>";
    QTest::newRow("unicode") << QString::fromUtf8("<p>Grüße aus Köln: 5 € – „Zitat“ 😀 Ω {x} \\y\\</p>");
    QTest::newRow("bullets and numbers") << "<ul><li>eins</li><li>zwei</li></ul><ol><li>erstens</li></ol><p>Ende</p>";
    QTest::newRow("empty paragraphs and tabs") << "<p>a\tb</p><p></p><p>c<br>d</p><p></p>";
    QTest::newRow("empty") << "";
}

void TestRichText::roundTrip()
{
    QFETCH(QString, html);
    QTextDocument source;
    source.setHtml(html);
    const QString rtf = DocumentToRtf(&source);
    QVERIFY(rtf.startsWith("{\\rtf1"));
    // Letters beyond ASCII are written as they are, so that the database's
    // "containing" finds them in a stored note.
    for (const QString& word : source.toPlainText().split(QRegularExpression(QStringLiteral("[\\s\\\\{}]+")),
                                                          Qt::SkipEmptyParts))
        QVERIFY2(rtf.contains(word), qPrintable(word));
    QTextDocument back;
    RtfToDocument(rtf, &back);
    QCOMPARE(Describe(back), Describe(source));
    QCOMPARE(RtfPlainText(rtf), source.toPlainText());
}

void TestRichText::editorStoresRtfInTextBlob()
{
    KcTest::TestDatabase db;
    IBSQL::Exec(db.Transaction(), "create table T_RTF (ID integer not null primary key, NOTIZ blob sub_type text)");
    db.Transaction()->CommitRetaining();
    IBSQL::Exec(db.Transaction(), "insert into T_RTF values (1, 'alte Notiz {ohne} \\Format')");
    db.Transaction()->CommitRetaining();
    IBTable t;
    t.Database = db.Database();
    t.TableName = "T_RTF";
    t.Open();
    TDataSource source(&t);
    QWidget window;
    auto* edit = new TDBRichEdit(&window);
    TDBBinding::Bind(edit, &source, "NOTIZ");
    window.show();
    // A plain value shows as it is and is not rewritten by showing it.
    QCOMPARE(edit->toPlainText(), QString("alte Notiz {ohne} \\Format"));
    QCOMPARE(t.State(), TDataSetState::dsBrowse);

    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    for (QChar c : QString::fromUtf8("Größe 5 €"))
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_A, QString(c), Qt::NoModifier); // typed, also beyond ASCII
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
    QCOMPARE(t.State(), TDataSetState::dsEdit);
    t.Post();
    db.Transaction()->CommitRetaining();

    auto other = db.Connect();
    IBTransaction tr2;
    tr2.SetDefaultDatabase(other.get());
    const QString stored = IBSQL::SelectValue(&tr2, "select NOTIZ from T_RTF where ID = 1").toString();
    QVERIFY2(stored.startsWith("{\\rtf1"), qPrintable(stored));
    QTextDocument back;
    RtfToDocument(stored, &back);
    QCOMPARE(back.toPlainText(), QString::fromUtf8("alte Notiz {ohne} \\Format\nGröße 5 €"));
    QVERIFY(FormatOf(back, QString::fromUtf8("Größe")).fontWeight() > QFont::Normal);
    QVERIFY(FormatOf(back, "Notiz").fontWeight() <= QFont::Normal);
    QCOMPARE(Describe(back), Describe(*edit->document()));
}

KC_TEST_MAIN(TestRichText)
#include "tst_richtext.moc"
