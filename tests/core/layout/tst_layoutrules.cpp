// The window style's rules that need no window: the palette and style sheet
// that a style number gives on the application style's palette, the list of
// a colour combo box, the words of check columns and the output of a number
// with its text.
#include "support/TestMain.h"

#include "core/language/Global_Language.h"
#include "core/layout/ColorNames.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/GridRules.h"

using Layout::Rgb;

// The rules are called directly with a style number, an index or a value, without building a
// window. Two of the tests depend on global state that they set themselves: the layout colours of
// a style, and a language table with a single translated word. The remaining rules get all they
// need as arguments.
class TestLayoutRules : public KcTest::TestBase {
    Q_OBJECT
private slots:

    void paletteAndStyleSheet_data();
    void paletteAndStyleSheet();
    void colourList_data();
    void colourList();
    void checkCaptions_data();
    void checkCaptions();
    void numberWithText_data();
    void numberWithText();
};

void TestLayoutRules::paletteAndStyleSheet_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("windowText");
    QTest::addColumn<QColor>("highlight");
    QTest::addColumn<QString>("sheetText");
    // The same colour is put into the standard palette by the test, and the two must change
    // together. It is a value no style uses here, so finding it in the result proves that the
    // plain look took it over.
    const QColor standardHighlight(1, 2, 3);
    // The plain look keeps the style's own highlight and has no style sheet.
    QTest::newRow("0 plain") << 0 << QColor(192, 192, 192) << QColor(Qt::black) << standardHighlight << QString();
    QTest::newRow("1 Office 2003") << 1 << QColor(195, 218, 249) << QColor(Qt::black) << QColor(49, 106, 197)
                                   << "color: #000000";
    // "Darkroom": its dark medium colour takes light texts, its dark colour
    // highlights.
    QTest::newRow("26 Dunkler Raum") << 26 << QColor(10, 10, 10) << QColor(Qt::white) << QColor(20, 20, 20)
                                     << "color: #ffffff";
}

void TestLayoutRules::paletteAndStyleSheet()
{
    QFETCH(int, style);
    QFETCH(QColor, window);
    QFETCH(QColor, windowText);
    QFETCH(QColor, highlight);
    QFETCH(QString, sheetText);
    Layout::SetStyleColors(style);
    QPalette standard;
    standard.setColor(QPalette::Highlight, QColor(1, 2, 3));
    const QPalette palette = LayoutPalette(style, standard);
    QCOMPARE(palette.color(QPalette::Window), window);
    // Buttons take the window's colour, whereas the base of input fields stays white in each row,
    // also under the dark style.
    QCOMPARE(palette.color(QPalette::Button), window);
    QCOMPARE(palette.color(QPalette::WindowText), windowText);
    QCOMPARE(palette.color(QPalette::Highlight), highlight);
    QCOMPARE(palette.color(QPalette::Base), QColor(Qt::white));
    const QString sheet = LayoutStyleSheet(style);
    // Every string contains an empty one, so the contains() check below could not notice a style
    // sheet where none is expected. Comparing the emptiness closes that gap.
    QCOMPARE(sheet.isEmpty(), sheetText.isEmpty());
    QVERIFY2(sheet.contains(sheetText), qPrintable(sheet));
}

void TestLayoutRules::colourList_data()
{
    QTest::addColumn<bool>("custom");
    QTest::addColumn<int>("index");
    QTest::addColumn<uint>("color");
    QTest::addColumn<QString>("caption");
    QTest::newRow("first custom") << true << 0 << uint(0x000000) << "Schwarz";
    // The custom colours have names, and these go through the language table: with the one entry
    // set in the test, index 8 reads Red while the others stay German.
    QTest::newRow("custom, translated") << true << 8 << uint(0x0000FF) << "Red";
    QTest::newRow("last custom") << true << 10 << uint(0xFFFFFF) << "Weiss";
    QTest::newRow("cube starts black") << false << 0 << uint(0x000000) << "000.000.000 - $00.00.00";
    QTest::newRow("blue runs fastest") << false << 1 << uint(Rgb(0, 0, 51)) << "000.000.051 - $00.00.33";
    QTest::newRow("then green") << false << 6 << uint(Rgb(0, 51, 0)) << "000.051.000 - $00.33.00";
    // The cube has six steps of 51 for each colour, with index = 36 * red + 6 * green + blue in
    // steps. Index 36 is thus one step of red, 180 is five steps or 255, and 215 = 180 + 30 + 5 is
    // white.
    QTest::newRow("red outermost") << false << 36 << uint(Rgb(51, 0, 0)) << "051.000.000 - $33.00.00";
    QTest::newRow("pure red") << false << 180 << uint(Rgb(255, 0, 0)) << "255.000.000 - $FF.00.00";
    QTest::newRow("cube ends white") << false << 215 << uint(0xFFFFFF) << "255.255.255 - $FF.FF.FF";
}

void TestLayoutRules::colourList()
{
    QFETCH(bool, custom);
    QFETCH(int, index);
    QFETCH(uint, color);
    QFETCH(QString, caption);
    SetLanguageTable({{"Rot", "Red"}});
    const QList<Layout::TColorEntry> list = custom ? Layout::CustomColors() : Layout::ColorCube();
    // The cube holds 6 * 6 * 6 = 216 entries. A wrong length ends the test here, before at() could
    // run past the end.
    QCOMPARE(list.size(), custom ? 11 : 216);
    QCOMPARE(list.at(index).Color, TColor(color));
    QCOMPARE(list.at(index).Caption, caption);
}

void TestLayoutRules::checkCaptions_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("caption");
    QTest::newRow("true") << QVariant(true) << "yes";
    QTest::newRow("false") << QVariant(false) << "no";
    QTest::newRow("T") << QVariant("T") << "yes";
    QTest::newRow("F") << QVariant("F") << "no";
    // The texts are compared with their case, so a small t is neither of the two words and gives
    // an empty caption.
    QTest::newRow("lower-case t") << QVariant("t") << QString();
    // A QVariant holding 1 would convert to true, but numbers must not be taken for a check value.
    QTest::newRow("a number") << QVariant(1) << QString();
}

void TestLayoutRules::checkCaptions()
{
    QFETCH(QVariant, value);
    QFETCH(QString, caption);
    QCOMPARE(Layout::CheckValueCaption(value, "yes", "no"), caption);
}

void TestLayoutRules::numberWithText_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("output");
    // The number goes in brackets behind the text only if both are there; either one alone is
    // given back as it is.
    QTest::newRow("both") << "12" << "Meier" << "Meier (12)";
    QTest::newRow("number only") << "12" << "" << "12";
    QTest::newRow("text only") << "" << "Meier" << "Meier";
    QTest::newRow("neither") << "" << "" << "";
}

void TestLayoutRules::numberWithText()
{
    QFETCH(QString, number);
    QFETCH(QString, text);
    QFETCH(QString, output);
    QCOMPARE(TGlobal_Layout_Form::CalcOutput(number, text), output);
}

KC_TEST_MAIN(TestLayoutRules)
#include "tst_layoutrules.moc"
