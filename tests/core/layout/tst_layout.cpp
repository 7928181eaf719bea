// The window style: the layout colours and the palette that a style number
// gives a window and its parts, the fallback of older systems, own colours,
// colour arithmetic and names, and the number display formats.
#include "support/TestMain.h"

#include "core/language/Global_Language.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "core/layout/trControls.h"
#include "platform/forms/Forms.h"

#include <QFrame>
#include <QScrollArea>

namespace {

// Red goes into the lowest byte and blue into the third: Rgb(20, 60, 120) is 0x783C14. Each part
// must lie in 0..255, as a larger one would spill into the next colour.
constexpr TColor Rgb(int r, int g, int b) { return TColor(r) | TColor(g) << 8 | TColor(b) << 16; }

// A window with the parts the style treats by class, one part left out, and
// an embedded window of its own that styles itself.
struct TStyledWindow {
    // The form has to stay the first member. Members are initialized in the order of their
    // declaration, so it exists when the widgets below take it as their parent, and as their
    // parent it deletes them; for the same reason panel stands before its children.
    TForm form;
    QFrame* panel = new QFrame(&form);
    QFrame* excluded = new QFrame(&form);
    QScrollArea* scroll = new QScrollArea(panel);
    TtrLine* line = new TtrLine(panel);
    TForm* embedded = new TForm(panel);
    QFrame* embeddedPanel = new QFrame(embedded);
};

// Asks whether the widget's own palette had a window brush set, not which colour it shows. A
// colour comparison could not tell a part that was styled from one that merely inherits from its
// parent.
bool OwnWindowColour(const QWidget* w) { return w->palette().isBrushSet(QPalette::Active, QPalette::Window); }

} // namespace

// The tests set the style settings, call SetMyColor to fill the four global colours, then
// SetFormStyle to carry them into a window, and compare both with fixed values. Colour arithmetic,
// captions and number formats are checked by direct calls, without a window. Colours, settings and
// the default locale are shared by the whole process, so each test sets what it relies on, and
// init and cleanup bracket the German locale.
class TestLayout : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void styleColoursAndPalette_data();
    void styleColoursAndPalette();
    void ownColoursStayWhateverTheStyle();
    void olderSystemsFallBackToOffice2003_data();
    void olderSystemsFallBackToOffice2003();
    void colourArithmetic_data();
    void colourArithmetic();
    void colourCaptions_data();
    void colourCaptions();
    void displayFormats_data();
    void displayFormats();
    void mailPictureLists();
};

void TestLayout::init()
{
    TestBase::init();
    // The expected texts, such as 1.500 and -0,50, use the German separators, so the result must
    // not depend on the locale of the machine.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestLayout::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void TestLayout::styleColoursAndPalette_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<uint>("dark");
    QTest::addColumn<uint>("medDark");
    QTest::addColumn<uint>("med");
    QTest::addColumn<uint>("light");
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("scrollBox");
    QTest::addColumn<uint>("lineColor");
    QTest::addColumn<QColor>("windowText");
    QTest::addColumn<bool>("styleSheet");
    const QColor silver(192, 192, 192);
    const QColor office(195, 218, 249);
    // In the plain style medium dark equals medium, the scroll box has the window's colour and no
    // style sheet is set.
    QTest::newRow("0 plain") << 0 << uint(DefaultColorDark) << uint(DefaultColorMed) << uint(DefaultColorMed)
                             << uint(DefaultColorLight) << silver << silver << uint(clBtnShadow) << QColor(Qt::black)
                             << false;
    QTest::newRow("1 Office 2003") << 1 << uint(DefaultColorDark) << uint(DefaultColorMed) << uint(DefaultColorMed)
                                   << uint(DefaultColorLight) << office << QColor(215, 228, 242) << uint(clGray)
                                   << QColor(Qt::black) << true;
    // "Blue": header text colour 120.160.220, content 225.235.250.
    QTest::newRow("7 Blau") << 7 << uint(Rgb(20, 60, 120)) << uint(Rgb(100, 140, 200)) << uint(Rgb(185, 195, 210))
                            << uint(Rgb(205, 215, 230)) << QColor(185, 195, 210) << QColor(185, 195, 210)
                            << uint(clGray) << QColor(Qt::black) << true;
    // "Darkroom": a dark content colour 50.50.50 takes light texts.
    QTest::newRow("26 Dunkler Raum") << 26 << uint(Rgb(20, 20, 20)) << uint(Rgb(100, 100, 100))
                                     << uint(Rgb(10, 10, 10)) << uint(Rgb(30, 30, 30)) << QColor(10, 10, 10)
                                     << QColor(10, 10, 10) << uint(clGray) << QColor(Qt::white) << true;
}

void TestLayout::styleColoursAndPalette()
{
    QFETCH(int, style);
    QFETCH(uint, dark);
    QFETCH(uint, medDark);
    QFETCH(uint, med);
    QFETCH(uint, light);
    QFETCH(QColor, window);
    QFETCH(QColor, scrollBox);
    QFETCH(uint, lineColor);
    QFETCH(QColor, windowText);
    QFETCH(bool, styleSheet);
    SettingLayoutStyle = style;
    // None of the four may keep its value from an earlier row, so they start from black and
    // SetMyColor has to write each of them.
    ColorDark = ColorMedDark = ColorMed = ColorLight = clBlack;
    TGlobal_Layout_Form::SetMyColor();
    QCOMPARE(ColorDark, TColor(dark));
    QCOMPARE(ColorMedDark, TColor(medDark));
    QCOMPARE(ColorMed, TColor(med));
    QCOMPARE(ColorLight, TColor(light));

    TStyledWindow w;
    // The second argument lists the parts that the style has to leave alone.
    TGlobal_Layout_Form::SetFormStyle(&w.form, {w.excluded});
    const QPalette palette = w.form.palette();
    QCOMPARE(palette.color(QPalette::Window), window);
    QCOMPARE(palette.color(QPalette::WindowText), windowText);
    QCOMPARE(w.panel->palette().color(QPalette::Window), window);
    // The scroll box is checked on its own because its colour can differ from the window's: style
    // 1 has 215.228.242 here against 195.218.249 for the window.
    QCOMPARE(w.scroll->palette().color(QPalette::Window), scrollBox);
    QCOMPARE(w.line->LineColor(), TColor(lineColor));
    QCOMPARE(w.form.styleSheet().isEmpty(), !styleSheet);
    // Styles 0 and 1 do not take their highlight from the dark colour, so they are left out of
    // this check.
    if (style >= 2)
        QCOMPARE(palette.color(QPalette::Highlight), ColorToQColor(ColorDark));
    // The part left out and the embedded window's parts keep their own look.
    QVERIFY(!OwnWindowColour(w.excluded));
    QVERIFY(!OwnWindowColour(w.embedded));
    // This panel is an ordinary frame that would be styled anywhere else. It stays untouched only
    // if the walk over the children stops at the embedded window instead of merely skipping that
    // one widget.
    QVERIFY(!OwnWindowColour(w.embeddedPanel));
}

void TestLayout::ownColoursStayWhateverTheStyle()
{
    // With own colours in force SetMyColor must neither replace the four colours by those of style
    // 12 nor change the style number.
    SettingLayoutUseOwnColor = true;
    SettingLayoutStyle = 12;
    ColorDark = Rgb(1, 2, 3);
    ColorMedDark = ColorMed = Rgb(4, 5, 6);
    ColorLight = Rgb(7, 8, 9);
    TGlobal_Layout_Form::SetMyColor();
    QCOMPARE(ColorDark, Rgb(1, 2, 3));
    QCOMPARE(ColorMedDark, Rgb(4, 5, 6));
    QCOMPARE(ColorMed, Rgb(4, 5, 6));
    QCOMPARE(ColorLight, Rgb(7, 8, 9));
    QCOMPARE(SettingLayoutStyle, 12);
}

void TestLayout::olderSystemsFallBackToOffice2003_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("system");
    QTest::addColumn<int>("inForce");
    QTest::newRow("skin on Windows 2000") << 12 << "Windows 2000" << 1;
    QTest::newRow("skin on Windows 98 SE") << 2 << "Windows 98 SE" << 1;
    // The fallback is for skins only: the plain style stays 0 on an old system and is not raised
    // to 1.
    QTest::newRow("plain on Windows 95") << 0 << "Windows 95" << 0;
    QTest::newRow("skin on Windows XP") << 12 << "Windows XP" << 12;
    QTest::newRow("skin on Linux") << 29 << "Linux" << 29;
}

void TestLayout::olderSystemsFallBackToOffice2003()
{
    QFETCH(int, style);
    QFETCH(QString, system);
    QFETCH(int, inForce);
    // The system's name is passed as text, so each case can be tested on whatever machine the
    // tests run on.
    QCOMPARE(LayoutStyleOnSystem(style, system), inForce);
}

void TestLayout::colourArithmetic_data()
{
    QTest::addColumn<uint>("color");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("brighter");
    QTest::addColumn<uint>("result");
    // Each byte is treated separately: 40 is 0x28, so 0x30 becomes 0x08, while 0x20 and 0x10 would
    // fall below zero and become 0.
    QTest::newRow("darker floors at 0") << uint(0x102030) << 40 << false << uint(0x000008);
    // 0xF0 + 0x20 is 0x110, which must stop at 0xFF instead of carrying into the next byte.
    QTest::newRow("brighter caps at 255") << uint(0xF0F0F0) << 32 << true << uint(0xFFFFFF);
    // Lowering by 16 turns 0xC8, 0x50 and 0x20 into 0xB8, 0x40 and 0x10, each in its place.
    QTest::newRow("blue stays in the high byte") << uint(0xC85020) << 16 << false << uint(0xB84010);
    // A system colour is a code and holds no red, green or blue of its own. The expected value is
    // therefore taken from the running application's palette, and the change by 0 shows just the
    // resolving.
    const TColor face = ColorFromQColor(QApplication::palette().color(QPalette::Button));
    QTest::newRow("system colour resolved") << uint(clBtnFace) << 0 << false << uint(face);
}

void TestLayout::colourArithmetic()
{
    QFETCH(uint, color);
    QFETCH(int, value);
    QFETCH(bool, brighter);
    QFETCH(uint, result);
    QCOMPARE(brighter ? TGlobal_Layout_Form::ColorBrighter(color, value) : TGlobal_Layout_Form::ColorDarker(color, value),
             TColor(result));
    // Painting takes red from the low byte.
    QCOMPARE(ColorToQColor(result), QColor(result & 0xFF, (result >> 8) & 0xFF, (result >> 16) & 0xFF));
}

void TestLayout::colourCaptions_data()
{
    QTest::addColumn<uint>("color");
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("caption");
    // With red in the low byte 0x0000FF is pure red. Its German name is the key into the language
    // table that the test sets.
    QTest::newRow("named, translated") << uint(0x0000FF) << true << true << "Red";
    // The table has no entry for this name, so the German word itself is shown.
    QTest::newRow("named, untranslated") << uint(0xF0CAA6) << true << true << "Himmelblau";
    // The caption starts with red, the lowest byte, so 0x010203 reads 003.002.001 and not
    // 001.002.003.
    QTest::newRow("as numbers") << uint(0x010203) << true << true << "003.002.001 - $03.02.01";
    // The dollar sign belongs to the combined form; without the decimal part it is dropped.
    QTest::newRow("hexadecimal only") << uint(0x010203) << false << true << "03.02.01";
}

void TestLayout::colourCaptions()
{
    QFETCH(uint, color);
    QFETCH(bool, decimal);
    QFETCH(bool, hex);
    QFETCH(QString, caption);
    SetLanguageTable({{"Rot", "Red"}});
    QCOMPARE(TGlobal_Layout_Form::GetColorCaption(color, decimal, hex), caption);
}

void TestLayout::displayFormats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("formatText");
    QTest::addColumn<QVariant>("shown");
    QTest::addColumn<QVariant>("scaled");
    QTest::newRow("dfNormal_0") << int(dfNormal_0) << QVariant(1500) << "#,###,##0" << QVariant("1.500")
                                << QVariant(1500);
    // The value lies exactly halfway between two results, and the expected 3 shows that it is
    // rounded up and not to the even 2. The scaled value in the last column keeps its full
    // precision.
    QTest::newRow("dfNormal_1") << int(dfNormal_1) << QVariant(1234567.25) << "#,###,##0.0"
                                << QVariant("1.234.567,3") << QVariant(1234567.25);
    QTest::newRow("dfNormal_2") << int(dfNormal_2) << QVariant(-0.5) << "#,###,##0.00" << QVariant("-0,50")
                                << QVariant(-0.5);
    // The thousand formats divide before formatting: 2500000 becomes 2500, shown as 2.500.
    QTest::newRow("dfThousand_0") << int(dfThousand_0) << QVariant(2500000) << "#,###,##0" << QVariant("2.500")
                                  << QVariant(2500.0);
    QTest::newRow("dfThousand_1") << int(dfThousand_1) << QVariant(1500) << "#,###,##0.0" << QVariant("1,5")
                                  << QVariant(1.5);
    // An empty value has to stay a null QVariant in both results and must not turn into a zero.
    QTest::newRow("null stays null") << int(dfThousand_1) << QVariant() << "#,###,##0.0" << QVariant() << QVariant();
}

void TestLayout::displayFormats()
{
    QFETCH(int, format);
    QFETCH(QVariant, value);
    QFETCH(QString, formatText);
    QFETCH(QVariant, shown);
    QFETCH(QVariant, scaled);
    const auto kind = DisplayFormat(format);
    // The suffix is appended to the format text unchanged, while the pattern itself keeps comma
    // and point whatever the locale.
    QCOMPARE(TGlobal_Layout_Form::GetDisplayFormat(kind, " T€"), formatText + " T€");
    QCOMPARE(TGlobal_Layout_Form::DisplayFormatText(value, kind), shown);
    QCOMPARE(TGlobal_Layout_Form::DisplayFormatValue(value, kind), scaled);
}

KC_TEST_MAIN(TestLayout)
// The mail window's flag columns: every list as long as its values, and
// each picture of a list different from the others.
void TestLayout::mailPictureLists()
{
    TGlobal_Layout_Form layout;
    for (const auto& [list, count] : {std::pair{&layout.ImageListMail, 2}, std::pair{&layout.ImageListMailDelete, 2},
                                      std::pair{&layout.ImageListMailEdit, 4}, std::pair{&layout.ImageListPriority, 5}}) {
        // QCOMPARE leaves the test when the length is wrong, so the at() calls below stay within
        // the list.
        QCOMPARE(list->size(), count);
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                QVERIFY(list->at(i).toImage() != list->at(j).toImage());
    }
}

#include "tst_layout.moc"
