// The rich-text service: made by the program's start-up; its commands on a
// plain editor (toggles after the selection's attributes or for the text
// typed next, alignment, bullets, clipboard, undo, font and colour dialogs
// confirmed or cancelled, RTF to and from a text) and on a data-bound
// editor, where a dataset that may not be changed leaves only copying.
#include "support/TestMain.h"

#include "core/app/ServiceModules.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "toolkit/ToolkitRegistration.h"
#include "toolkit/richtext/Global_RichEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QtTest>

namespace {

// The editor with the text, the given part selected (length 0: the cursor
// at its start).
void Prepare(QTextEdit& edit, const QString& html, int from, int length)
{
    // The text is set first because it replaces the whole document; a cursor placed earlier would
    // not keep its selection.
    edit.setHtml(html);
    QTextCursor c(edit.document());
    // The plain move takes anchor and position to the start, the second move takes only the
    // position along, so 2 and 2 on "abcdef" select "cd".
    c.setPosition(from);
    c.setPosition(from + length, QTextCursor::KeepAnchor);
    // A cursor is only a copy until the editor is given it, and the commands work on the editor's
    // own selection.
    edit.setTextCursor(c);
}

// Bold, italic and underline of each character: "b", "i", "u" or "-".
QString Looks(const QTextDocument& doc, char kind)
{
    // Walks the blocks and in each the fragments, the runs of equal format, and repeats one sign
    // for the length of the run. "ab<b>cd</b>ef" asked for 'b' gives "--bb--". Paragraph ends add
    // no sign, so the result can be shorter than the plain text.
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Any weight above normal counts as bold, and a kind other than 'b' and 'i' is read as
            // underline.
            const bool on = kind == 'b' ? f.fontWeight() > QFont::Normal : kind == 'i' ? f.fontItalic() : f.fontUnderline();
            out += QString(it.fragment().length(), on ? QLatin1Char(kind) : QLatin1Char('-'));
        }
    return out;
}

using Command = void (TGlobal_RichEdit_Form::*)(QTextEdit*);

} // namespace

// Every test function, and every data row of one, starts with a new service from init() and loses
// it in cleanup(), so choosers set in one row cannot reach the next. The commands are called
// directly with an editor, without menus or buttons between.
class TestRichEdit : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void createdAtStartUp();
    void toggles_data();
    void toggles();
    void alignmentAndBullets();
    void clipboardAndUndo();
    void fontAndColourDialogs_data();
    void fontAndColourDialogs();
    void stringRoundTrip();
    void boundEditorOfReadOnlyDataset_data();
    void boundEditorOfReadOnlyDataset();

private:
    std::unique_ptr<TGlobal_RichEdit_Form> m_service;
};

void TestRichEdit::init()
{
    TestBase::init();
    m_service = std::make_unique<TGlobal_RichEdit_Form>();
}

void TestRichEdit::cleanup() { m_service.reset(); }

void TestRichEdit::createdAtStartUp()
{
    // The service made by init() has to go first: the global must be empty so that the object
    // found later can only come from the start-up.
    m_service.reset();
    QVERIFY(!Global_RichEdit_Form);
    // The registration comes before the creation, which is expected to produce the module under
    // its registered name.
    RegisterToolkitSubsystem();
    CreateServiceModules();
    QObject* module = ServiceModule(QStringLiteral("Global_RichEdit_Form"));
    QVERIFY(qobject_cast<TGlobal_RichEdit_Form*>(module));
    // The module found by name and the global must be one and the same object, not two services.
    QCOMPARE(module, static_cast<QObject*>(Global_RichEdit_Form));
    // Freeing the modules must also empty the global. The cleanup() that follows then finds an
    // empty pointer and does nothing.
    FreeServiceModules();
    QVERIFY(!Global_RichEdit_Form);
}

// Positions count characters of the finished text, not of the HTML, and "looks" has one sign for
// each character, typed ones included.
void TestRichEdit::toggles_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typed"); // typed afterwards at the cursor
    QTest::addColumn<QString>("looks"); // after the command and the typing
    QTest::newRow("bold on a selection") << "abcdef" << 2 << 2 << "SetBold" << "" << "--bb--";
    QTest::newRow("bold off a bold selection") << "<b>abcdef</b>" << 2 << 2 << "SetBold" << "" << "bb--bb";
    // The selection is "bc", of which only "c" is bold. A mixed selection is switched on, not off,
    // and "d" keeps the bold it had, hence three signs.
    QTest::newRow("partly bold selection becomes bold") << "ab<b>cd</b>ef" << 1 << 2 << "SetBold" << ""
                                                        << "-bbb--";
    // The cursor stands after "a", so "aXYbc" results and only "XY" is bold.
    QTest::newRow("bold without selection: the text typed next") << "abc" << 1 << 0 << "SetBold" << "XY"
                                                                 << "-bb--";
    QTest::newRow("italic on") << "abcdef" << 0 << 3 << "SetItalic" << "" << "iii---";
    QTest::newRow("italic off") << "<i>abcdef</i>" << 0 << 6 << "SetItalic" << "" << "------";
    QTest::newRow("underline partly") << "a<u>bc</u>d" << 0 << 3 << "SetUnderline" << "" << "uuu-";
    // The opposite case: at the end of underlined text the command switches underlining off, so
    // the "Z" comes out plain.
    QTest::newRow("underline typed next") << "<u>ab</u>" << 2 << 0 << "SetUnderline" << "Z" << "uu-";
}

void TestRichEdit::toggles()
{
    QFETCH(QString, html);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(QString, looks);
    QTextEdit edit;
    Prepare(edit, html, from, length);
    const QString before = edit.toPlainText();
    if (command == "SetBold")
        m_service->SetBold(&edit);
    else if (command == "SetItalic")
        m_service->SetItalic(&edit);
    else
        m_service->SetUnderline(&edit);
    // insertPlainText() takes the editor's current character format, as typing does, so it shows
    // what a toggle without a selection has set.
    if (!typed.isEmpty())
        edit.insertPlainText(typed);
    const char kind = command == "SetBold" ? 'b' : command == "SetItalic" ? 'i' : 'u';
    QCOMPARE(Looks(*edit.document(), kind), looks);
    // A toggle may change the format only. After typing the text differs anyway, so the comparison
    // is left out there.
    if (typed.isEmpty())
        QCOMPARE(edit.toPlainText(), before);
}

void TestRichEdit::alignmentAndBullets()
{
    QTextEdit edit;
    // "eins" fills positions 0 to 3 and the paragraph end is 4, so position 6 lies inside "zwei",
    // after its first letter.
    Prepare(edit, "<p>eins</p><p>zwei</p>", 6, 0);
    // A block is a handle into the document, so the format changes below are seen through it
    // without fetching it again.
    const QTextBlock zwei = edit.document()->findBlockByNumber(1);
    m_service->SetAlign(&edit, reaCenter);
    QVERIFY(zwei.blockFormat().alignment() & Qt::AlignHCenter);
    m_service->SetAlign(&edit, reaRight);
    QVERIFY(zwei.blockFormat().alignment() & Qt::AlignRight);
    m_service->SetAlign(&edit, reaLeft);
    QVERIFY(zwei.blockFormat().alignment() & Qt::AlignLeft);
    // A block without an alignment of its own reads as left, so this holds for an untouched first
    // paragraph.
    QVERIFY(edit.document()->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignLeft);

    // The command gives disc bullets, not numbers, and only to the paragraph with the cursor.
    m_service->SetNumbers(&edit);
    QVERIFY(zwei.textList());
    QCOMPARE(zwei.textList()->format().style(), QTextListFormat::ListDisc);
    QVERIFY(!edit.document()->findBlockByNumber(0).textList());
    m_service->SetNumbers(&edit); // twice: no bullets again
    QVERIFY(!zwei.textList());
    // Leaving the list must not leave its indent behind; bullets are not part of the plain text
    // either.
    QCOMPARE(zwei.blockFormat().indent(), 0);
    QCOMPARE(edit.toPlainText(), QString("eins\nzwei"));
}

void TestRichEdit::clipboardAndUndo()
{
    QTextEdit edit;
    Prepare(edit, "Hallo Welt", 0, 6);
    m_service->DoCopy(&edit);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("Hallo "));
    m_service->DoCut(&edit);
    QCOMPARE(edit.toPlainText(), QString("Welt"));
    // After the cut the cursor is at the start, where pasting would just restore the old text. At
    // the end the result differs: "WeltHallo ".
    edit.moveCursor(QTextCursor::End);
    m_service->DoPaste(&edit);
    QCOMPARE(edit.toPlainText(), QString("WeltHallo "));
    // One undo takes back the paste alone; the cut before it stays done.
    m_service->DoUndo(&edit);
    QCOMPARE(edit.toPlainText(), QString("Welt"));
    m_service->DoRedo(&edit);
    QCOMPARE(edit.toPlainText(), QString("WeltHallo "));
    QTextCursor c = edit.textCursor();
    c.setPosition(0);
    c.setPosition(4, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
    m_service->DoClear(&edit);
    QCOMPARE(edit.toPlainText(), QString("Hallo "));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("Hallo ")); // clearing keeps the clipboard
}

void TestRichEdit::fontAndColourDialogs_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void TestRichEdit::fontAndColourDialogs()
{
    QFETCH(bool, confirmed);
    QTextEdit edit;
    Prepare(edit, "ab<span style='color:#00ff00; font-size:11pt'>cd</span>ef", 2, 2);
    QFont offered;
    // The choosers stand in for the dialogs: they receive the preset value by reference, overwrite
    // it and return whether it was confirmed. They overwrite it when cancelled too, so that row
    // shows that the return value decides.
    m_service->FontChooser = [&](QFont& font, QWidget*) {
        offered = font;
        font = QFont(QStringLiteral("Courier New"), 15);
        font.setItalic(true);
        return confirmed;
    };
    QColor offeredColor;
    m_service->ColorChooser = [&](QColor& color, QWidget*) {
        offeredColor = color;
        color = QColor(Qt::red);
        return confirmed;
    };
    // RTF is compared rather than plain text because it also holds fonts and colours.
    const QString before = m_service->RichEditToString(&edit);
    m_service->SetFont(&edit);
    QCOMPARE(offered.pointSizeF(), 11.0); // preset with the selection's attributes
    m_service->SetColor(&edit);
    QCOMPARE(offeredColor, QColor(0, 255, 0));
    // Read after both dialogs, so one format must carry the font and the colour together.
    const QTextCharFormat f = m_service->RichEditCurrentText(&edit);
    if (!confirmed) {
        QCOMPARE(m_service->RichEditToString(&edit), before); // a cancelled dialog changes nothing
        return;
    }
    QCOMPARE(f.fontFamilies().toStringList().value(0), QString("Courier New"));
    QCOMPARE(f.fontPointSize(), 15.0);
    QVERIFY(f.fontItalic());
    QCOMPARE(f.foreground().color(), QColor(Qt::red));
    // only the selection
    QTextCursor first(edit.document());
    // A cursor reports the format of the character before it, here the "a" outside the selection.
    first.setPosition(1);
    QVERIFY(!first.charFormat().fontItalic());
    QVERIFY(!first.charFormat().hasProperty(QTextFormat::ForegroundBrush));
}

void TestRichEdit::stringRoundTrip()
{
    QTextEdit edit;
    edit.setHtml(QString::fromUtf8("<p align='center'><b>Grüße</b> <i>aus</i> <u>Köln</u> 5 €</p>"
                                   "<ol><li>eins</li><li>zwei</li></ol><table border='1'><tr><td>a</td><td>b</td></tr></table>"));
    // The RTF is read into a second editor and written again; both writings must be equal, which
    // shows that reading keeps what writing produced. The plain texts are compared as well, so
    // that text lost in the first writing is noticed.
    const QString rtf = m_service->RichEditToString(&edit);
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QTextEdit other;
    m_service->RichEditFromString(&other, rtf);
    QCOMPARE(m_service->RichEditToString(&other), rtf);
    QCOMPARE(other.toPlainText(), edit.toPlainText());
}

// The writable row proves that the same commands do take effect, so their silence in the other row
// comes from the dataset.
void TestRichEdit::boundEditorOfReadOnlyDataset_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("writable") << false;
    QTest::newRow("read-only") << true;
}

void TestRichEdit::boundEditorOfReadOnlyDataset()
{
    QFETCH(bool, readOnly);
    TMemTable table;
    table.AddField("NOTIZ", TFieldType::ftMemo);
    table.Open();
    table.Append();
    table.FieldByName("NOTIZ")->SetValue(QStringLiteral("Hallo Welt"));
    table.Post();
    // Set only after the row is posted, since the row has to be filled first.
    table.ReadOnly = readOnly;
    TDataSource source(&table);
    QWidget window;
    // The window owns the editor and is declared after the table and the source, so the editor
    // goes before the data it is bound to.
    auto* edit = new TDBRichEdit(&window);
    TDBBinding::Bind(edit, &source, "NOTIZ");
    QCOMPARE(TGlobal_RichEdit_Form::CanChange(edit), !readOnly);
    QTextCursor c(edit->document());
    // A new cursor stands at 0, so this selects the first six characters, "Hallo ".
    c.setPosition(6, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    // Emptied so that the copied text cannot be left over from the row before.
    QGuiApplication::clipboard()->clear();
    m_service->DoCopy(edit); // copying always
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("Hallo "));
    m_service->SetBold(edit);
    m_service->SetAlign(edit, reaCenter);
    m_service->SetNumbers(edit);
    // The cut comes last because it removes the selection the other commands work on.
    m_service->DoCut(edit);
    const QTextBlock block = edit->document()->firstBlock();
    QCOMPARE(edit->toPlainText(), readOnly ? QString("Hallo Welt") : QString("Welt"));
    QCOMPARE(bool(block.textList()), !readOnly);
    QCOMPARE(bool(block.blockFormat().alignment() & Qt::AlignHCenter), !readOnly);
}

// The class is declared in a source file, so its generated meta-object code is included below it
// and has to stay after the class.
KC_TEST_MAIN(TestRichEdit)
#include "tst_richedit.moc"
