// The program's own controls: the side function panel (its links, the anchor
// of a clicked link, collapsing and opening), its header strip and the line.
#include "support/TestMain.h"

#include "core/language/Global_Language.h"
#include "core/layout/ColorField.h"
#include "core/layout/Icons.h"
#include "core/layout/trControls.h"

#include <QSignalSpy>
#include <QTextBrowser>
#include <QTextDocument>

namespace {

// A panel at the right edge of a shown window, with two links and two
// further children, one of them hidden.
struct TPanelWindow {
    // Must stay the first member: the panel is created with its address, and members are
    // initialized in the order of declaration. As parent, the window also deletes the panel and
    // its children.
    QWidget window;
    TtrFunctionPanel* panel = new TtrFunctionPanel(&window);
    QLabel* shownChild = new QLabel("Filter", panel);
    QLabel* hiddenChild = new QLabel("Hinweis", panel);

    TPanelWindow()
    {
        // Hidden explicitly before the panel ever collapses, so that opening it again can be
        // checked for not showing every child.
        hiddenChild->hide();
        panel->SetOpenedWidth(175);
        panel->AddGroup("Liste");
        panel->AddLink(0, "Print", "Drucken");
        panel->AddLink(1, "New", "Neu");
        window.resize(400, 300);
        // 225 plus the width of 175 ends at 400, the right edge of the window.
        panel->setGeometry(225, 0, 175, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

QImage Rendered(QWidget* widget) { return widget->grab().toImage(); }

} // namespace

class TestControls : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init()
    {
        // This slot hides the one of the base class, so the base setup has to be called by hand.
        // Qt Test runs it before each test, which gives every test the same language table.
        TestBase::init();
        // Maps German captions to English ones. Captions missing here, such as "Schliessen" and
        // "Fenster", appear unchanged in the expected texts.
        SetLanguageTable({{"Drucken", "Print"}, {"Liste", "List"}, {"Neu", "New"}});
    }

    void colourValues_data();
    void colourValues();
    void linksAsHtml();
    void linkPictures();
    void clickOnLinkReportsItsAnchor();
    void collapseAndOpen();
    void sizesWhileCollapsed();
    void headerPaintsItsColour();
    void panelTakesTheStyleColours();
    void lineNeverShowsItsCaption();
    void disabledColourFieldLooksDisabled();
};

void TestControls::colourValues_data()
{
    QTest::addColumn<uint>("color");
    QTest::addColumn<QColor>("shown");
    // A TColor holds red in its lowest byte and blue in its third, the reverse of the usual RGB
    // notation. So 0x302010 below means red 0x10, green 0x20 and blue 0x30.
    QTest::newRow("red") << uint(0x0000FF) << QColor(255, 0, 0);
    QTest::newRow("blue") << uint(0xFF0000) << QColor(0, 0, 255);
    QTest::newRow("mixed") << uint(0x302010) << QColor(0x10, 0x20, 0x30);
}

void TestControls::colourValues()
{
    QFETCH(uint, color);
    QFETCH(QColor, shown);
    QCOMPARE(ColorToQColor(color), shown);
    QCOMPARE(ColorFromQColor(shown), TColor(color));
}

void TestControls::linksAsHtml()
{
    TtrFunctionPanel panel;
    panel.AddGroup("Liste");
    panel.AddLink(3, "Print", "Drucken");
    panel.AddLink(4, "Close", "Schliessen");
    // Each picture address carries the image index and the link's name, and the name alone is the
    // anchor. Only captions are translated: "Drucken" turns into "Print", while the anchor is
    // taken as given.
    QCOMPARE(panel.Html(), QString("<BR><B> List</B><HR><BR>"
                                   " <IMG src=\"idx:3?Print\"> <A href=\"Print\">Print</A><BR>"
                                   " <IMG src=\"idx:4?Close\"> <A href=\"Close\">Schliessen</A>"));
    QCOMPARE(panel.Links()->objectName(), QString("AdvFunctionPanel"));
    QVERIFY(panel.Links()->toPlainText().contains("Schliessen"));
    panel.ClearLinks();
    QVERIFY(panel.Html().isEmpty());
    // From a table: a heading where the group changes, also over links left out.
    panel.AddLinks({{"Liste", 3, "Print", "Drucken", false}, {"Liste", 4, "Close", "Schliessen"}, {"Fenster", 5, "Exit", "Ende"}});
    // The false in the first entry leaves out "Print", but the heading "List" must still appear,
    // once, before the first link that remains.
    QCOMPARE(panel.Html(), QString("<BR><B> List</B><HR><BR>"
                                   " <IMG src=\"idx:4?Close\"> <A href=\"Close\">Schliessen</A><BR>"
                                   "<BR><B> Fenster</B><HR><BR>"
                                   " <IMG src=\"idx:5?Exit\"> <A href=\"Exit\">Ende</A>"));
}

void TestControls::linkPictures()
{
    TtrFunctionPanel panel;
    QPixmap first(16, 16), second(16, 16);
    first.fill(Qt::red);
    second.fill(Qt::blue);
    panel.SetImages({first, second});
    // Asks the browser for a picture through the same kind of address that the panel's HTML
    // contains.
    const auto picture = [&](const char* url) {
        return panel.Links()->loadResource(QTextDocument::ImageResource, QUrl(url)).value<QPixmap>();
    };
    // The index counts from zero, so 1 is the second picture, the blue one, and 2 is already past
    // the end of the list.
    QCOMPARE(picture("idx:1").toImage().pixelColor(8, 8), QColor(Qt::blue));
    QVERIFY(picture("idx:2").isNull());
    // Without a picture of its own a link shows the program's picture of its action.
    QCOMPARE(picture("idx:7?DateDelete").toImage(), ProgramIcon("document-close").pixmap(16, 16).toImage());
    // Index 2 has no picture in the list either, but with a name in the address there is still one
    // to show, even for an unknown name.
    QVERIFY(!picture("idx:2?Anything").isNull());
}

void TestControls::clickOnLinkReportsItsAnchor()
{
    TPanelWindow w;
    QSignalSpy anchors(w.panel, &TtrFunctionPanel::AnchorClick);
    QTextBrowser* links = w.panel->Links();
    // Searches for the translated caption, as the link was added with the text "Neu".
    const QTextCursor found = links->document()->find("New");
    QVERIFY(!found.isNull());
    QTextCursor inside(found);
    // One character into the word, so that the click point lies on the link and not at its outer
    // edge.
    inside.setPosition(found.selectionStart() + 1);
    const QPoint point = links->cursorRect(inside).center();
    // The click goes to the viewport because cursorRect gives its coordinates relative to that,
    // not to the browser widget.
    QTest::mouseClick(links->viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(anchors.count(), 1);
    QCOMPARE(anchors.at(0).at(0).toString(), QString("New"));
}

void TestControls::collapseAndOpen()
{
    TPanelWindow w;
    TtrHeaderPanel* header = w.panel->HeaderPanel();
    QCOMPARE(header->geometry(), QRect(0, 0, 175, 18));

    // A click on the header collapses the panel to the strip.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(20, 9));
    QVERIFY(!w.panel->Opened());
    QVERIFY(!header->Opened());
    QCOMPARE(w.panel->width(), 18);
    // Collapsed, the header turns from a strip along the top into one down the side: 18 wide and
    // as high as the panel.
    QCOMPARE(header->geometry(), QRect(0, 0, 18, w.panel->height()));
    QVERIFY(header->isVisible());
    QVERIFY(!w.panel->Links()->isVisible());
    QVERIFY(!w.shownChild->isVisible());

    // Open again: the children get back the visibility they had.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(9, 40));
    // The click at height 40 hit the header only because the collapsed strip runs down the whole
    // side; the opened header is just 18 high.
    QVERIFY(w.panel->Opened());
    QCOMPARE(w.panel->width(), 175);
    QCOMPARE(header->geometry(), QRect(0, 0, 175, 18));
    QVERIFY(w.panel->Links()->isVisible());
    QVERIFY(w.shownChild->isVisible());
    QVERIFY(!w.hiddenChild->isVisible());
}

void TestControls::sizesWhileCollapsed()
{
    TPanelWindow w;
    w.panel->SetOpened(false);
    // The width applies at once, the header height at the next opening.
    w.panel->SetOpenedWidth(200);
    QCOMPARE(w.panel->width(), 200);
    w.panel->SetHeaderHeight(24);
    // The panel is 200 wide but still collapsed, so the strip sits at its right edge, at 182, and
    // keeps its 18 pixels despite the new header height of 24.
    QCOMPARE(w.panel->HeaderPanel()->geometry(), QRect(200 - 18, 0, 18, w.panel->height()));
    w.panel->SetOpened(true);
    QCOMPARE(w.panel->width(), 200);
    QCOMPARE(w.panel->HeaderPanel()->geometry(), QRect(0, 0, 200, 24));
    // The links start where the header ends, so they have to move along with its new height.
    QCOMPARE(w.panel->Links()->geometry().top(), 24);
}

void TestControls::headerPaintsItsColour()
{
    TPanelWindow w;
    // In TColor order this is green and the line colour below is blue, two colours that cannot be
    // confused in the samples taken.
    w.panel->SetHeaderColor(0x00FF00);
    w.panel->SetLineColor(0xFF0000);
    const QImage header = Rendered(w.panel->HeaderPanel());
    QCOMPARE(header.pixelColor(header.width() / 2, 16), QColor(0, 255, 0));
    QCOMPARE(header.pixelColor(0, 9), QColor(0, 0, 255));
}

// The window style gives every side panel of a window the layout colours:
// header and edge dark, the links light.
void TestControls::panelTakesTheStyleColours()
{
    // SetFormStyle reads these globals, so they are set before it is called.
    ColorDark = 0x204080;
    ColorLight = 0xE0F0F8;
    TPanelWindow w;
    TGlobal_Layout_Form::SetFormStyle(&w.window);
    QCOMPARE(w.panel->HeaderColor(), TColor(0x204080));
    QCOMPARE(w.panel->LineColor(), TColor(0x204080));
    QCOMPARE(w.panel->Color(), TColor(0xE0F0F8));
    const QImage header = Rendered(w.panel->HeaderPanel());
    QCOMPARE(header.pixelColor(header.width() / 2, 16), ColorToQColor(0x204080));
}

void TestControls::lineNeverShowsItsCaption()
{
    QWidget window;
    auto* line = new TtrLine(&window);
    line->setText("Überschrift");
    line->SetLineColor(0x0000FF);
    line->setGeometry(0, 0, 120, 9);
    window.resize(120, 9);
    // A known background makes each pixel below the line comparable, so any trace of the caption
    // would show up as a pixel that is not white.
    window.setStyleSheet("background: white");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage image = Rendered(&window);
    // The line occupies just the top row of the nine. Sampling every seventh pixel is enough
    // there, while the rows below are checked completely.
    for (int x = 0; x < 120; x += 7)
        QCOMPARE(image.pixelColor(x, 0), QColor(255, 0, 0));
    for (int y = 1; y < 9; ++y)
        for (int x = 0; x < 120; ++x)
            QCOMPARE(image.pixelColor(x, y), QColor(Qt::white));
}

// A colour field of a read-only window keeps its colour but shows that it
// takes no click: its text and frame grey, no pointing hand.
void TestControls::disabledColourFieldLooksDisabled()
{
    QWidget window;
    auto* field = new TColorField(&window);
    field->SetColor(0xFFFFFF);
    window.resize(field->minimumSize());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Counts the purely black pixels, which on a white field come from its text and frame. Grey
    // ones do not count, so the disabled look has to bring the number to zero.
    const auto blackPixels = [field] {
        const QImage image = Rendered(field);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == QColor(Qt::black);
        return n;
    };
    QVERIFY(blackPixels() > 0);
    QCOMPARE(field->cursor().shape(), Qt::PointingHandCursor);
    // Only the window is disabled; the field follows because Qt passes the state on to child
    // widgets.
    window.setEnabled(false);
    QCOMPARE(blackPixels(), 0);
    // Row 2 lies inside the frame and must still show the field's own white.
    QCOMPARE(Rendered(field).pixelColor(field->width() / 2, 2), QColor(Qt::white));
    QCOMPARE(field->cursor().shape(), Qt::ArrowCursor);
    window.setEnabled(true);
    QCOMPARE(field->cursor().shape(), Qt::PointingHandCursor);
}

KC_TEST_MAIN(TestControls)
#include "tst_controls.moc"
