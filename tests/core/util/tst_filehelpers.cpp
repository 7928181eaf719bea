// Files, folders, text files by their byte-order mark and plain text as HTML.
#include "support/TestMain.h"

#include "core/util/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The temporary QFile closes when this function returns, which flushes the bytes before the code
// under test opens the same name. WriteOnly truncates an existing file, and without the Text flag
// a "\r\n" in the data reaches the disk unchanged.
void WriteBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file and an empty one both come back as an empty array, so a comparison with expected
// content fails for either.
QByteArray ReadBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteBom puts the byte-order mark in front of the text, for UTF-8 too. A row that needs text
// without a mark has to convert it some other way.
QByteArray Encoded(QStringConverter::Encoding encoding, const QString& text)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

} // namespace

// QtTest runs the slots in the order of declaration. A slot with a partner ending in _data runs
// once per row of that table, so the temporary folder made inside it is new for each row.
class TestFileHelpers : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void copyFileReplace_data();
    void copyFileReplace();
    void validFileName_data();
    void validFileName();
    void clearAndDeleteFolder();
    void byteOrderMark_data();
    void byteOrderMark();
    void aFolderOrUnreadableFileIsAnError();
    void readOnlyFilesAreRead();
    void textFileLines_data();
    void textFileLines();
    void textToHtml_data();
    void textToHtml();
};

// Source and target are names relative to the folder that copyFileReplace() fills. That folder
// holds a.txt, b.txt and the folder full with one file in it.
void TestFileHelpers::copyFileReplace_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("copied");
    QTest::newRow("over an existing file") << "a.txt" << "b.txt" << true;
    QTest::newRow("to a new file") << "a.txt" << "new.txt" << true;
    QTest::newRow("same name") << "a.txt" << "a.txt" << false;
    // Guards the order of work: were the old target deleted before the source is found to be
    // missing, b.txt would be lost.
    QTest::newRow("missing source") << "missing.txt" << "b.txt" << false;
    QTest::newRow("missing target folder") << "a.txt" << "nowhere/b.txt" << false;
    // A target that cannot be deleted (here a folder with content) stays.
    QTest::newRow("target cannot be deleted") << "a.txt" << "full" << false;
}

void TestFileHelpers::copyFileReplace()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, copied);
    QTemporaryDir dir;
    WriteBytes(dir.filePath("a.txt"), "source");
    WriteBytes(dir.filePath("b.txt"), "old target");
    QDir(dir.path()).mkdir("full");
    WriteBytes(dir.filePath("full/inside.txt"), "inside");

    QCOMPARE(CopyFileReplace(dir.filePath(source), dir.filePath(target)), copied);
    // The source must survive in all rows. This matters most for "same name", where deleting the
    // target first would delete the source itself.
    QCOMPARE(ReadBytes(dir.filePath("a.txt")), QByteArray("source"));
    if (copied)
        QCOMPARE(ReadBytes(dir.filePath(target)), QByteArray("source"));
    else
        QCOMPARE(ReadBytes(dir.filePath("b.txt")), QByteArray("old target"));
    // A refused delete must leave the folder's content alone too, not only the folder.
    QCOMPARE(ReadBytes(dir.filePath("full/inside.txt")), QByteArray("inside"));
}

// Refused characters are dropped, not replaced, so "Bonn/Köln" becomes "BonnKöln". Blanks at both
// ends go as well: in the first row, removing the backslash leaves two blanks at the end, and they
// must not stay in the name.
void TestFileHelpers::validFileName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("every refused character") << " Adressen: \"Bonn/Köln\" <A|B>*? \\ " << "Adressen BonnKöln AB";
    QTest::newRow("colon, question mark, blanks") << "  Liste: Kunden? " << "Liste Kunden";
    QTest::newRow("nothing to remove") << "Bericht 2026.txt" << "Bericht 2026.txt";
}

void TestFileHelpers::validFileName()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(ValidFileName(text), name);
}

// The steps build on each other: ClearFolder takes plain.txt but leaves the dot file and the
// subfolder, and what is left then makes DeleteFolder refuse the folder.
void TestFileHelpers::clearAndDeleteFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("work");
    QVERIFY(QDir().mkpath(folder + "/sub"));
    WriteBytes(folder + "/plain.txt", "x");
    WriteBytes(folder + "/.hidden", "x");
    WriteBytes(folder + "/sub/kept.txt", "x");

    ClearFolder(folder);
    QVERIFY(!QFile::exists(folder + "/plain.txt"));
    QVERIFY(QFile::exists(folder + "/.hidden"));
    QVERIFY(QFile::exists(folder + "/sub/kept.txt"));
    // No result to check here: the call must simply return for a folder that does not exist, as an
    // exception would fail the test.
    ClearFolder(dir.filePath("missing"));

    // A folder with content left is not removed.
    QVERIFY(!DeleteFolder(folder, true));
    QVERIFY(QDir(folder).exists());
    QVERIFY(!DeleteFolder(dir.filePath("missing"), true));
    // This folder held nothing but a plain file, so it can go, while its parent still had .hidden
    // and sub in it.
    QVERIFY(DeleteFolder(folder + "/sub", true));
    QVERIFY(!QDir(folder + "/sub").exists());
}

void TestFileHelpers::byteOrderMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("encoding");
    // The table and QCOMPARE work with plain int, so the enum values are cast on both sides.
    const int utf8 = int(TTextEncoding::Utf8), ansi = int(TTextEncoding::Ansi);
    QTest::newRow("UTF-8, exactly the mark") << QByteArray("\xEF\xBB\xBF") << 1 << utf8;
    // The literal is split because a hex escape takes as many hex digits as follow: "\xFEA" would
    // be read as one escape. The length 4 is given because the text contains a zero byte, at which
    // the constructor would otherwise stop.
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE" "A\0", 4) << 2 << int(TTextEncoding::Utf16LE);
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0A", 4) << 3 << int(TTextEncoding::Utf16BE);
    // These four bytes begin with FF FE, the UTF-16 LE mark. The longer mark has to be tested
    // first, or this file would give 2 instead of 4.
    QTest::newRow("UTF-32 LE") << QByteArray("\xFF\xFE\0\0", 4) << 4 << int(TTextEncoding::Utf32LE);
    QTest::newRow("UTF-32 BE") << QByteArray("\0\0\xFE\xFF", 4) << 5 << int(TTextEncoding::Utf32BE);
    // Rich text is told by its opening characters and has its own number, yet its encoding is
    // still Ansi.
    QTest::newRow("rich text") << QByteArray("{\\rtf1\\ansi Text}") << 6 << ansi;
    // FF FE alone is not taken as UTF-16 LE, whereas the three bytes of the UTF-8 mark are enough
    // without any text after them.
    QTest::newRow("two bytes only") << QByteArray("\xFF\xFE") << 0 << ansi;
    QTest::newRow("no mark") << QByteArray("Text") << 0 << ansi;
    QTest::newRow("empty") << QByteArray() << 0 << ansi;
}

void TestFileHelpers::byteOrderMark()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, mark);
    QFETCH(int, encoding);
    QTemporaryDir dir;
    const QString file = dir.filePath("text.txt");
    WriteBytes(file, bytes);
    QCOMPARE(GetFileBOM(file), mark);
    QCOMPARE(int(GetFileEncoding(file)), encoding);
    // For GetFileBOM a missing file is no error but a file without a mark; a folder makes it
    // throw, as the next test shows.
    QCOMPARE(GetFileBOM(dir.filePath("missing.txt")), 0);
}

// The two functions differ on a missing file: GetFileBOM returns 0 for it, while ReadTextFileLines
// throws. An empty list therefore cannot be mistaken for a failed read.
void TestFileHelpers::aFolderOrUnreadableFileIsAnError()
{
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, GetFileBOM(dir.path()));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReadTextFileLines(dir.path()));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReadTextFileLines(dir.filePath("missing.txt")));
}

void TestFileHelpers::readOnlyFilesAreRead()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("locked.txt");
    WriteBytes(file, "\xEF\xBB\xBFZeile");
    // With no write permission set, opening the file for reading and writing would fail. Both
    // functions must ask for read access only.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QCOMPARE(GetFileBOM(file), 1);
    QCOMPARE(ReadTextFileLines(file), QStringList{"Zeile"});
}

void TestFileHelpers::textFileLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // One text holds the three line endings, "\r\n", "\r" and "\n", and a blank before the first
    // of them, so every row checks line splitting along with decoding.
    const QString text = QStringLiteral("Größe € \r\nÄrger\rEnde\n");
    QTest::newRow("UTF-8 with mark") << Encoded(QStringConverter::Utf8, text);
    // There is no mark to go by, so the umlauts come out right only if the bytes are recognised as
    // UTF-8 from their content.
    QTest::newRow("UTF-8 without mark") << text.toUtf8();
    QTest::newRow("UTF-16 LE") << Encoded(QStringConverter::Utf16LE, text);
    QTest::newRow("UTF-16 BE") << Encoded(QStringConverter::Utf16BE, text);
    QTest::newRow("UTF-32 LE") << Encoded(QStringConverter::Utf32LE, text);
    // F6 followed by DF is not valid UTF-8, which separates this row from the one without a mark.
    // 80 is the euro sign in Windows-1252 but a control character in Latin-1. The literal is split
    // before "e" because e is a hex digit.
    QTest::newRow("Windows-1252") << QByteArray("Gr\xF6\xDF" "e \x80 \r\n\xC4rger\rEnde\n");
}

void TestFileHelpers::textFileLines()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString file = dir.filePath("text.txt");
    WriteBytes(file, bytes);
    // "\r\n" counts as one break, the blank before it is kept, and the final "\n" adds no empty
    // fourth line.
    QCOMPARE(ReadTextFileLines(file), (QStringList{"Größe € ", "Ärger", "Ende"}));
}

void TestFileHelpers::textToHtml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("keepMarkup");
    QTest::addColumn<QString>("html");
    QTest::newRow("letters, less-than, line break") << "ö ß <\r\nx" << false << "&ouml; &szlig; &lt;<BR>x";
    // keepMarkup leaves "<" and the line break as they are, but letters still become entities.
    QTest::newRow("markup kept") << "ö ß <\r\nx" << true << "&ouml; &szlig; <\r\nx";
    // A "\r\n" pair gives one <BR>, so "c\r\n\r\nd" has two and not four.
    QTest::newRow("every line break") << "a\rb\nc\r\n\r\nd" << false << "a<BR>b<BR>c<BR><BR>d";
    // With one replacement after another, the ampersand has to come first; otherwise the "&" of a
    // new &quot; would itself turn into &amp;.
    QTest::newRow("ampersand, quote, greater-than") << "A & \"B\" > C" << false << "A &amp; &quot;B&quot; &gt; C";
    QTest::newRow("first and last of the range") << "¡ÿ" << false << "&iexcl;&yuml;";
    // U+00A0 lies just below the range that starts at U+00A1, and the euro sign lies far above its
    // end at U+00FF, so both stay characters.
    QTest::newRow("no-break space and euro stay") << QString::fromUtf8("a\u00A0€") << false << QString::fromUtf8("a\u00A0€");
}

void TestFileHelpers::textToHtml()
{
    QFETCH(QString, text);
    QFETCH(bool, keepMarkup);
    QFETCH(QString, html);
    QCOMPARE(TextToHTML(text, keepMarkup), html);
}

// Q_OBJECT in a source file needs the moc output of that file included after the class, hence the
// last line.
KC_TEST_MAIN(TestFileHelpers)
#include "tst_filehelpers.moc"
