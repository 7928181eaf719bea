#include "core/layout/Global_Layout.h"

#include "core/util/Global_Functions.h"
#include "core/language/Global_LanguageList.h"
#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/app/Globals.h"
#include "core/app/IBConnector.h"
#include "core/language/Translation.h"
#include "core/layout/trControls.h"
#include "platform/forms/Forms.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/DataSet.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

TGlobal_Layout_Form* Global_Layout_Form = nullptr;

TColor ColorDark = 0x962D00;
TColor ColorMedDark = 0xA56E3B;
TColor ColorMed = 0xF5BE9E;
TColor ColorLight = 0xF9DAC3;
TColor DefaultColorDark = 0xC56A31;
TColor DefaultColorMed = 0xE69B6F;
TColor DefaultColorLight = 0xF8E4D8;

QColor ColorToQColor(TColor color)
{
    if ((color & 0xFF000000u) == 0xFF000000u) {
        const QPalette palette = QApplication::palette();
        switch (color) {
        case clWindow: return palette.color(QPalette::Base);
        case clWindowText: return palette.color(QPalette::Text);
        case clHighlight: return palette.color(QPalette::Highlight);
        case clBtnFace: return palette.color(QPalette::Button);
        case clBtnShadow: return palette.color(QPalette::Dark);
        case clInactiveCaptionText: return palette.color(QPalette::Inactive, QPalette::AlternateBase);
        // The platform's default of the inactive caption's gradient end.
        case clGradientInactiveCaption: return QColor(215, 228, 242);
        default: return palette.color(QPalette::Window);
        }
    }
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor ColorFromQColor(const QColor& color)
{
    const QColor c = color.toRgb();
    return TColor(c.red()) | TColor(c.green()) << 8 | TColor(c.blue()) << 16;
}

namespace {

constexpr TColor Rgb(int r, int g, int b) { return TColor(r) | TColor(g) << 8 | TColor(b) << 16; }

// The skins stand in for the component library's skins: each keeps its name
// and caption, and the two colours its painter gave are approximated here.
constexpr TLayoutStyle Styles[LayoutStyleCount] = {
    {"", "Standard", clNone, clNone},
    {"", "Office 2003", clNone, clNone},
    {"Caramel", "Karamel", Rgb(200, 160, 110), Rgb(245, 235, 215)},
    {"iMaginary", "Weites Land", Rgb(150, 170, 200), Rgb(250, 250, 250)},
    {"Lilian", "Lilie", Rgb(200, 150, 200), Rgb(250, 240, 250)},
    {"MoneyTwins", "Blauer See", Rgb(120, 160, 210), Rgb(235, 242, 252)},
    {"Black", "Schwarz", Rgb(150, 150, 150), Rgb(90, 90, 90)},
    {"Blue", "Blau", Rgb(120, 160, 220), Rgb(225, 235, 250)},
    {"Silver", "Silber", Rgb(170, 175, 185), Rgb(240, 240, 242)},
    {"Office2007Black", "Office 2007 Schwarz", Rgb(140, 140, 145), Rgb(215, 218, 222)},
    {"Office2007Blue", "Office 2007 Blau", Rgb(120, 160, 215), Rgb(222, 234, 248)},
    {"Office2007Silver", "Office 2007 Silber", Rgb(160, 165, 175), Rgb(235, 237, 240)},
    {"Xmas2008Blue", "Winter", Rgb(110, 150, 200), Rgb(230, 238, 250)},
    {"Coffee", "Kaffee", Rgb(180, 150, 120), Rgb(240, 232, 222)},
    {"GlassOceans", "Ozean", Rgb(90, 160, 200), Rgb(220, 238, 248)},
    {"LiquidSky", "Blauer Himmel", Rgb(110, 170, 230), Rgb(230, 242, 252)},
    {"LondonLiquidSky", "Architektur", Rgb(140, 160, 190), Rgb(236, 240, 246)},
    {"McSkin", "Mc", Rgb(170, 170, 170), Rgb(245, 245, 245)},
    {"Office2007Green", "Office 2007 Grün", Rgb(130, 180, 130), Rgb(228, 242, 228)},
    {"Office2007Pink", "Office 2007 Pink", Rgb(210, 140, 180), Rgb(250, 232, 242)},
    {"Stardust", "SciFi", Rgb(150, 150, 170), Rgb(70, 72, 80)},
    {"Valentine", "Valentin", Rgb(220, 110, 140), Rgb(252, 235, 240)},
    {"Summer2008", "Sommer", Rgb(220, 180, 80), Rgb(252, 246, 225)},
    {"Pumpkin", "Kürbis", Rgb(220, 140, 60), Rgb(250, 236, 215)},
    {"DarkSide", "Mitternacht", Rgb(130, 130, 140), Rgb(60, 60, 66)},
    {"Springtime", "Frühling", Rgb(140, 190, 110), Rgb(240, 248, 232)},
    {"Darkroom", "Dunkler Raum", Rgb(120, 120, 120), Rgb(50, 50, 50)},
    {"Seven", "Sieben", Rgb(130, 170, 210), Rgb(238, 243, 250)},
    {"Sharp", "Rahmen", Rgb(120, 120, 140), Rgb(225, 225, 230)},
    {"Foggy", "Nebel", Rgb(170, 180, 190), Rgb(238, 240, 242)},
};

bool IsSkin(int style) { return style >= 2 && style < LayoutStyleCount; }

// The style global after the operating-system fallback.
int StyleInForce()
{
    SettingLayoutStyle = LayoutStyleOnSystem(SettingLayoutStyle, OperatingSystemName());
    return SettingLayoutStyle;
}

// Style 0, style 1 or a skin: one of three values.
template <class T> T ByStyle(int style, T plain, T office, T skin)
{
    return style == 0 ? plain : style == 1 ? office : skin;
}

QString CssColor(TColor color) { return ColorToQColor(color).name(); }

bool IsDark(const QColor& color) { return qGray(color.rgb()) < 128; }

// Other windows inside a window style and translate themselves.
bool IsOwnWindow(const QObject* o) { return qobject_cast<const TForm*>(o) || qobject_cast<const QDialog*>(o); }

// Widgets whose children are their own inner parts.
bool HasInnerParts(const QObject* o)
{
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o)
        || qobject_cast<const QAbstractItemView*>(o) || qobject_cast<const QTextEdit*>(o)
        || qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QLineEdit*>(o);
}

// Every object below the root, in child order, not entering other windows
// and the inner parts of editors.
void ForEachOwned(QObject* root, const std::function<void(QObject*)>& action)
{
    const QObjectList children = root->children();
    for (QObject* child : children) {
        if (IsOwnWindow(child))
            continue;
        action(child);
        if (!HasInnerParts(child))
            ForEachOwned(child, action);
    }
}

void SetWindowColor(QWidget* widget, TColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ColorToQColor(color));
    widget->setPalette(palette);
}

void MakeTransparent(QWidget* widget) { widget->setAutoFillBackground(false); }

// A panel: a plain container (no control of its own kind).
bool IsPanel(const QObject* o)
{
    const QMetaObject* m = o->metaObject();
    return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject;
}

void EnsureFusion()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStringLiteral("Fusion"));
}

// --- enabling and disabling

// A radio group: a group box holding radio buttons.
bool IsRadioGroup(const QObject* o)
{
    const auto* box = qobject_cast<const QGroupBox*>(o);
    return box && !box->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
}

bool IsEditControl(const QObject* o)
{
    if (qobject_cast<const QTextBrowser*>(o))
        return false; // a view of links and texts, not an editor
    return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QAbstractSpinBox*>(o)
        || qobject_cast<const QCheckBox*>(o) || qobject_cast<const QRadioButton*>(o) || IsRadioGroup(o)
        || qobject_cast<const QComboBox*>(o) || qobject_cast<const QListWidget*>(o)
        || qobject_cast<const QTextEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o);
}

void SetFieldsEnabled(QWidget* container, const QList<const QObject*>& except, bool on)
{
    if (!container)
        return;
    for (QObject* child : container->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && IsEditControl(w) && !except.contains(w))
            w->setEnabled(on);
}

void SetAllFieldsEnabled(QWidget* form, const QList<const QObject*>& except, bool on)
{
    if (!form)
        return;
    SetFieldsEnabled(form, except, on);
    ForEachOwned(form, [&](QObject* o) {
        if (auto* w = qobject_cast<QWidget*>(o); w && !IsEditControl(w))
            SetFieldsEnabled(w, except, on);
    });
}

void SetActionsEnabled(const QList<QAction*>& actions, bool on, bool subMenus)
{
    for (QAction* action : actions) {
        action->setEnabled(on);
        if (subMenus && action->menu())
            SetActionsEnabled(action->menu()->actions(), on, subMenus);
    }
}

void SetBarManagerEnabled(QWidget* window, bool on)
{
    if (!window)
        return;
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        SetActionsEnabled(bar->actions(), on, true);
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        SetActionsEnabled(bar->actions(), on, true);
}

// --- pictures

QPixmap Picture(int width, int height, const std::function<void(QPainter&)>& paint, const QColor& fill = Qt::transparent)
{
    QPixmap pixmap(width, height);
    pixmap.fill(fill);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return pixmap;
}

QPixmap CheckPicture(bool ticked)
{
    return Picture(16, 16, [ticked](QPainter& p) {
        p.setPen(QColor(80, 80, 80));
        p.setBrush(Qt::white);
        p.drawRect(2, 2, 11, 11);
        if (ticked) {
            p.setPen(QPen(QColor(0, 110, 0), 2));
            p.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 4)}));
        }
    });
}

QPixmap DotPicture(const QColor& color)
{
    return Picture(16, 16, [color](QPainter& p) {
        p.setPen(color.darker(160));
        p.setBrush(color);
        p.drawEllipse(QRectF(3, 3, 10, 10));
    });
}

QPixmap StarsPicture(int count)
{
    return Picture(57, 12, [count](QPainter& p) {
        for (int i = 0; i < 5; ++i) {
            QPolygonF star;
            for (int k = 0; k < 10; ++k) {
                const double r = k % 2 ? 2.3 : 5.5;
                const double a = -std::numbers::pi / 2 + k * std::numbers::pi / 5;
                star << QPointF(5.7 + i * 11.4 + r * std::cos(a), 6.3 + r * std::sin(a));
            }
            p.setPen(QColor(150, 110, 0));
            p.setBrush(i < count ? QColor(255, 200, 0) : QColor(235, 235, 235));
            p.drawPolygon(star);
        }
    });
}

QIcon IconOf(const QList<QPixmap>& images, int index)
{
    return index >= 0 && index < images.size() ? QIcon(images.at(index)) : QIcon();
}

// --- the edit repository: the texts of its image combo item type

class TLayoutRepository : public QObject, public TEditItemTexts {
public:
    explicit TLayoutRepository(QObject* parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("EditRepository"));
    }
    QStringList Items = {QStringLiteral("Offen"), QStringLiteral("Versendet"), QStringLiteral("Storno"),
                         QStringLiteral("Retour")};
    QStringList ItemTexts() const override { return Items; }
    void SetItemTexts(const QStringList& texts) override { Items = texts; }
};

// The stored bounds of a window: a rectangle that lies on no screen is
// moved onto the primary screen, centred there.
bool OnAnyScreen(const QRect& bounds)
{
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen* s) { return s->geometry().intersects(bounds); });
}

QRect PrimaryScreenRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QString FormSection(const QWidget* form) { return QStringLiteral("Forms\\") + form->objectName(); }

} // namespace

// --- the style table ------------------------------------------------------------

const TLayoutStyle& LayoutStyleOf(int style) { return Styles[style >= 0 && style < LayoutStyleCount ? style : 0]; }

QString LayoutStyleCaption(int style)
{
    const QString caption = TranslateText(QString::fromUtf8(LayoutStyleOf(style).Caption));
    return style == 0 || style == 1 ? QStringLiteral("> ") + caption : caption;
}

int LayoutStyleOnSystem(int style, const QString& operatingSystemName)
{
    static const QStringList older = {QStringLiteral("Windows 95"), QStringLiteral("Windows 98"),
                                      QStringLiteral("Windows 98 SE"), QStringLiteral("Windows ME"),
                                      QStringLiteral("Windows NT"), QStringLiteral("Windows 2000")};
    return style >= 2 && older.contains(operatingSystemName) ? 1 : style;
}

TColor LayoutBaseColor(int style) { return ByStyle<TColor>(style, clSilver, Office2003Background, ColorMed); }

QPalette LayoutPalette(int style)
{
    QPalette palette = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style()->standardPalette()
                                                                                 : QPalette();
    const QColor base = ColorToQColor(LayoutBaseColor(style));
    const QColor text = IsDark(base) ? QColor(Qt::white) : QColor(Qt::black);
    palette.setColor(QPalette::Window, base);
    palette.setColor(QPalette::Button, base);
    palette.setColor(QPalette::Light, base.lighter(150));
    palette.setColor(QPalette::Midlight, base.lighter(125));
    palette.setColor(QPalette::Mid, base.darker(130));
    palette.setColor(QPalette::Dark, base.darker(160));
    palette.setColor(QPalette::Shadow, base.darker(300));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    if (style == 1) {
        palette.setColor(QPalette::Highlight, QColor(49, 106, 197));
        palette.setColor(QPalette::AlternateBase, base.lighter(110));
    } else if (IsSkin(style)) {
        const QColor highlight = ColorToQColor(ColorDark);
        palette.setColor(QPalette::Highlight, highlight);
        palette.setColor(QPalette::HighlightedText, IsDark(highlight) ? Qt::white : Qt::black);
        palette.setColor(QPalette::AlternateBase, ColorToQColor(ColorLight));
    }
    const QColor disabled = IsDark(base) ? base.lighter(180) : base.darker(170);
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

QString LayoutStyleSheet(int style)
{
    if (style != 1 && !IsSkin(style))
        return {};
    const TColor top = style == 1 ? clWhite : ColorLight;
    const TColor bottom = style == 1 ? Office2003Background : ColorMed;
    const TColor line = style == 1 ? TGlobal_Layout_Form::ColorDarker(Office2003Background, 60) : ColorMedDark;
    const QString text = IsDark(ColorToQColor(bottom)) ? QStringLiteral("#ffffff") : QStringLiteral("#000000");
    return QStringLiteral("QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, "
                          "stop:1 %2); color: %4; border: none; border-right: 1px solid %3; "
                          "border-bottom: 1px solid %3; padding: 2px 4px; }\n"
                          "QToolBar { background: %2; border: none; }")
        .arg(CssColor(top), CssColor(bottom), CssColor(line), text);
}

QFont TCellStyle::Font() const
{
    QFont font(QStringLiteral("Tahoma"), 8);
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setStrikeOut(StrikeOut);
    return font;
}

// --- the service ----------------------------------------------------------------

TGlobal_Layout_Form::TGlobal_Layout_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Global_Layout_Form"));
    Global_Layout_Form = this;
    m_editRepository = new TLayoutRepository(this);

    ImageListChecked = {CheckPicture(false), CheckPicture(true)};
    ImageListType = {DotPicture(Qt::white), DotPicture(QColor(0, 160, 0)), DotPicture(QColor(210, 0, 0)),
                     DotPicture(QColor(240, 150, 0))};
    for (int n = 0; n <= 5; ++n)
        ImageListStars << StarsPicture(n);
    ImageListMenuButton << Picture(
        22, 7,
        [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawPolygon(QPolygon({QPoint(8, 2), QPoint(14, 2), QPoint(11, 5)}));
        },
        ColorToQColor(clFuchsia));

    StyleBold.Bold = true;
    StyleCardCaption = {clInactiveCaptionText, clNone, true};
    StyleCardBorder.Color = clBtnShadow;
    StyleBtnFace.Color = clBtnFace;
    StyleGridViewDetail.Color = 0xCCFFFF;
    StyleStrikeOut.StrikeOut = true;
    StyleBtnFaceBold = {clBtnFace, clNone, true};
    StyleWhite.Color = clWhite;
    StyleBoldStrikeOut.Bold = StyleBoldStrikeOut.StrikeOut = true;
    StyleGreen.TextColor = clGreen;
    StyleRed.TextColor = clRed;
    StyleItalic.Italic = true;
    StyleGanttWeekend.Color = 0xE8FBFF;
    StyleBoldBlue = {clNone, clBlue, true};
    StyleGray.TextColor = clGray;
    StyleSilver.Color = clSilver;
    StyleSkyBlue.Color = clSkyBlue;
    StyleMaroon.TextColor = clMaroon;
    StyleOlive.TextColor = clOlive;
    StyleBlue.TextColor = clBlue;
    StyleBoldLightBlue = {clNone, 0xFF8080, true};
}

TGlobal_Layout_Form::~TGlobal_Layout_Form()
{
    if (Global_Layout_Form == this)
        Global_Layout_Form = nullptr;
}

QList<TImageComboItem> TGlobal_Layout_Form::PositionState() const
{
    const QStringList texts = static_cast<TLayoutRepository*>(m_editRepository)->Items;
    static const char* const values[] = {"open", "post", "cancel", "back"};
    QList<TImageComboItem> items;
    for (int i = 0; i < 4; ++i)
        items.append({QString::fromLatin1(values[i]), texts.value(i), i});
    return items;
}

QString TGlobal_Layout_Form::SaveDialogTitle() { return TranslateText(QStringLiteral("Speichern")); }

QString TGlobal_Layout_Form::OpenDialogTitle() { return TranslateText(QStringLiteral("Öffnen")); }

// --- style ----------------------------------------------------------------------

void TGlobal_Layout_Form::SetFormStyle(QWidget* iForm) { SetFormStyle(iForm, {}); }

void TGlobal_Layout_Form::SetFormStyle(QObject* iObject, const QList<const QObject*>& iExcept)
{
    if (!iObject)
        return;
    EnsureFusion();
    SetStyle(iObject);
    ForEachOwned(iObject, [&](QObject* o) {
        if (!iExcept.contains(o))
            SetStyle(o);
    });
}

void TGlobal_Layout_Form::SetStyle(const QList<QObject*>& iObjects)
{
    for (QObject* o : iObjects)
        SetStyle(o);
}

void TGlobal_Layout_Form::SetStyle(QObject* iObject)
{
    if (!iObject)
        return;
    const int style = StyleInForce();
    const QString skin = QString::fromLatin1(LayoutStyleOf(style).SkinName);
    auto* widget = qobject_cast<QWidget*>(iObject);

    // Objects that paint themselves follow the look-and-feel rule through
    // their properties "SkinName" and "NativeStyle".
    const QMetaObject* meta = iObject->metaObject();
    if (meta->indexOfProperty("SkinName") >= 0)
        iObject->setProperty("SkinName", skin);
    if (meta->indexOfProperty("NativeStyle") >= 0)
        iObject->setProperty("NativeStyle", style == 0);

    if (auto* check = qobject_cast<QCheckBox*>(iObject))
        MakeTransparent(check);
    if (auto* view = qobject_cast<QAbstractItemView*>(iObject); view && !qobject_cast<QTextBrowser*>(iObject)) {
        // Even and odd rows alike in white.
        view->setAlternatingRowColors(false);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, ColorToQColor(clWhite));
        view->setPalette(palette);
    }
    if (auto* radio = qobject_cast<QRadioButton*>(iObject))
        MakeTransparent(radio);
    if (meta->indexOfProperty("GutterColor") >= 0) {
        iObject->setProperty("GutterColor", ByStyle<uint>(style, clSilver, Office2003Background, ColorLight));
        return;
    }
    if (iObject == NavBarControl.data()) {
        // The groups' headers in a plain font.
        for (int i = 0; i < NavBarControl->topLevelItemCount(); ++i) {
            QTreeWidgetItem* group = NavBarControl->topLevelItem(i);
            QFont font = group->font(0);
            font.setBold(false);
            group->setFont(0, font);
        }
        return;
    }
    if (widget && (widget->isWindow() || IsOwnWindow(widget))) {
        widget->setPalette(LayoutPalette(style));
        widget->setStyleSheet(LayoutStyleSheet(style));
        return;
    }
    if (!widget)
        return;
    if (auto* panel = qobject_cast<TtrFunctionPanel*>(widget)) {
        // The side panel's header and edge in the dark, its links on the
        // light layout colour.
        panel->SetHeaderColor(ColorDark);
        panel->SetLineColor(ColorDark);
        panel->SetColor(ColorLight);
        return;
    }
    if (IsPanel(widget))
        SetWindowColor(widget, LayoutBaseColor(style));
    if (auto* scroll = qobject_cast<QScrollArea*>(widget))
        SetWindowColor(scroll, ByStyle<TColor>(style, clSilver, clGradientInactiveCaption, ColorMed));
    else if (qobject_cast<QSplitter*>(widget))
        SetWindowColor(widget, LayoutBaseColor(style));
    else if (auto* line = qobject_cast<TtrLine*>(widget)) {
        line->SetLineColor(style == 0 ? clBtnShadow : clGray);
        MakeTransparent(line);
    } else if (auto* label = qobject_cast<QLabel*>(widget))
        MakeTransparent(label);
}

void TGlobal_Layout_Form::SetMyColor()
{
    if (SettingLayoutUseOwnColor)
        return;
    const int style = StyleInForce();
    if (style == 0 || style == 1) {
        ColorDark = DefaultColorDark;
        ColorMed = DefaultColorMed;
        ColorLight = DefaultColorLight;
        ColorMedDark = ColorMed;
    } else if (IsSkin(style)) {
        const TLayoutStyle& skin = LayoutStyleOf(style);
        ColorDark = ColorDarker(skin.HeaderTextColor, 100);
        ColorMedDark = ColorDarker(skin.HeaderTextColor, 20);
        ColorMed = ColorDarker(skin.ContentColor, 40);
        ColorLight = ColorDarker(skin.ContentColor, 20);
    }
}

// --- tab pages ------------------------------------------------------------------

namespace {
void SelectVisibleTab(QTabWidget* pages, QWidget* defaultPage, bool fromLast)
{
    if (!pages || pages->count() == 0)
        return;
    const int n = pages->count();
    for (int k = 0; k < n; ++k) {
        const int i = fromLast ? n - 1 - k : k;
        if (pages->isTabVisible(i)) {
            pages->setCurrentIndex(i);
            return;
        }
    }
    if (defaultPage)
        pages->setCurrentWidget(defaultPage);
    else
        pages->setCurrentIndex(0);
}
}

void TGlobal_Layout_Form::SelectFirstVisibleTab(QTabWidget* iPageControl, QWidget* iDefaultPage)
{
    SelectVisibleTab(iPageControl, iDefaultPage, false);
}

void TGlobal_Layout_Form::SelectLastVisibleTab(QTabWidget* iPageControl, QWidget* iDefaultPage)
{
    SelectVisibleTab(iPageControl, iDefaultPage, true);
}

// --- number display ---------------------------------------------------------------

QString TGlobal_Layout_Form::GetDisplayFormat(DisplayFormat iDisplayFormat, const QString& iSuffix)
{
    QString format;
    switch (iDisplayFormat) {
    case dfNormal_0:
    case dfThousand_0: format = QStringLiteral("#,###,##0"); break;
    case dfNormal_1:
    case dfThousand_1: format = QStringLiteral("#,###,##0.0"); break;
    case dfNormal_2: format = QStringLiteral("#,###,##0.00"); break;
    }
    return format + iSuffix;
}

int TGlobal_Layout_Form::GetDisplayFormatFactor(DisplayFormat iDisplayFormat)
{
    return iDisplayFormat == dfThousand_0 || iDisplayFormat == dfThousand_1 ? 1000 : 1;
}

QVariant TGlobal_Layout_Form::DisplayFormatValue(const QVariant& iValue, DisplayFormat iDisplayFormat)
{
    if (iValue.isNull())
        return QVariant();
    if (GetDisplayFormatFactor(iDisplayFormat) != 1)
        return iValue.toDouble() / GetDisplayFormatFactor(iDisplayFormat);
    return iValue;
}

QVariant TGlobal_Layout_Form::DisplayFormatText(const QVariant& iValue, DisplayFormat iDisplayFormat)
{
    if (iValue.isNull())
        return QVariant();
    const int decimals = iDisplayFormat == dfNormal_2 ? 2 : iDisplayFormat == dfNormal_1 || iDisplayFormat == dfThousand_1 ? 1 : 0;
    const double value = iValue.toDouble() / GetDisplayFormatFactor(iDisplayFormat);
    // "#,###,##0" with the decimals: grouped, fixed decimals.
    return QLocale().toString(value, 'f', decimals);
}

void TGlobal_Layout_Form::DisplayFormatField(TField* iField, DisplayFormat iDisplayFormat, const QString& iSuffix)
{
    if (iField)
        iField->DisplayFormat = GetDisplayFormat(iDisplayFormat, iSuffix);
}

void TGlobal_Layout_Form::DisplayFormatTable(TDataSet* iDataSet, DisplayFormat iDisplayFormat, const QStringList& iFields)
{
    if (!iDataSet)
        return;
    iDataSet->DisableControls();
    for (TField* field : iDataSet->Fields())
        if (IsNumericFieldType(field->DataType) && ContainsAnyOf(field->FieldName, iFields))
            DisplayFormatField(field, iDisplayFormat);
    iDataSet->EnableControls();
}

// --- grids ----------------------------------------------------------------------

int TGlobal_Layout_Form::GridModeBufferCount(int recordCount, int maxRecords)
{
    return maxRecords != 0 && recordCount > maxRecords ? maxRecords : 0;
}

void TGlobal_Layout_Form::SetGridMode(QObject* iObject)
{
    auto* view = qobject_cast<QAbstractItemView*>(iObject);
    TDataSet* dataSet = view ? TDBBinding::DataSetOf(view) : nullptr;
    if (!dataSet)
        return;
    view->setUpdatesEnabled(false);
    // The rows are counted in the database: fetching all of a large table
    // only to learn its size would defeat the grid mode it decides on.
    const int maxRecords = MainConnector.MaxRecords;
    const int buffer = GridModeBufferCount(dataSet->SourceRecordCount(maxRecords > 0 ? maxRecords + 1 : 0),
                                           maxRecords);
    view->setProperty("GridMode", buffer > 0);
    view->setProperty("GridModeBufferCount", buffer);
    // The dataset holds a window of that many rows, not the whole source.
    dataSet->SetWindowSize(buffer);
    view->setUpdatesEnabled(true);
}

void TGlobal_Layout_Form::SetGridMode(const QList<QObject*>& iViews)
{
    for (QObject* view : iViews)
        SetGridMode(view);
}

void TGlobal_Layout_Form::SetColumnCaption(QObject* Sender)
{
    auto* view = qobject_cast<QAbstractItemView*>(Sender);
    if (!view || !view->model() || !TDBBinding::DataSetOf(view))
        return; // the captions of a view over a dataset are its fields' display labels
    const auto yesNo = [](const QVariant& value) -> QString {
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? TextYes : TextNo;
        const QString text = value.toString();
        return text == QLatin1String("T") ? TextYes : text == QLatin1String("F") ? TextNo : QString();
    };
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        QAbstractItemDelegate* delegate = view->itemDelegateForColumn(column);
        if (!delegate)
            continue;
        for (const auto& [valueName, displayName] :
             {std::pair{"ValueChecked", "DisplayChecked"}, std::pair{"ValueUnchecked", "DisplayUnchecked"}}) {
            const QVariant value = delegate->property(valueName);
            if (!value.isValid())
                continue;
            const QString display = yesNo(value);
            if (!display.isEmpty())
                delegate->setProperty(displayName, display);
        }
    }
}

void TGlobal_Layout_Form::GridHintColumn(QObject* Sender, int X, int Y)
{
    try {
        auto* tree = qobject_cast<QTreeView*>(Sender);
        if (!tree || !tree->model())
            return;
        QHeaderView* header = tree->header();
        const QPoint at = header->mapFrom(tree, QPoint(X, Y));
        const int section = header->isVisible() && header->rect().contains(at) ? header->logicalIndexAt(at.x()) : -1;
        tree->setToolTip(section >= 0 ? tree->model()->headerData(section, Qt::Horizontal).toString() : QString());
    } catch (...) {
    }
}

// --- windows ---------------------------------------------------------------------

void TGlobal_Layout_Form::MaximizedKey(QWidget* iForm)
{
    if (!iForm)
        return;
    const Qt::WindowStates state = iForm->windowState();
    if (state == Qt::WindowNoState || state == Qt::WindowActive)
        iForm->setWindowState(Qt::WindowMaximized);
    else
        iForm->setWindowState(Qt::WindowNoState);
}

int TGlobal_Layout_Form::SetFormOffset(const QMetaObject& iClass)
{
    const auto windows = QApplication::topLevelWidgets();
    const auto count = std::count_if(windows.begin(), windows.end(),
                                     [&](const QWidget* w) { return w->metaObject() == &iClass; });
    if (count < 2)
        return 0;
    return int(count - 1) * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

QString TGlobal_Layout_Form::CalcOutput(const QString& iNumber, const QString& iText)
{
    if (!iNumber.isEmpty() && !iText.isEmpty())
        return iText + QStringLiteral(" (") + iNumber + QLatin1Char(')');
    return iText.isEmpty() ? iNumber : iText;
}

// --- window sizes ------------------------------------------------------------------

bool TGlobal_Layout_Form::ReadFormSize(QWidget* iForm, bool iCenterForm)
{
    return ReadFormSize(iForm, FormSection(iForm), iCenterForm, false);
}

bool TGlobal_Layout_Form::ReadFormSize(QWidget* iForm, const QString& iSection, bool iCenterForm)
{
    return ReadFormSize(iForm, iSection, iCenterForm, false);
}

bool TGlobal_Layout_Form::ReadFormSize(QWidget* iForm, bool iCenterForm, bool iCheckVisible)
{
    return ReadFormSize(iForm, FormSection(iForm), iCenterForm, iCheckVisible);
}

bool TGlobal_Layout_Form::ReadFormSize(QWidget* iForm, const QString& iSection, bool iCenterForm, bool iCheckVisible)
{
    const QRect screen = PrimaryScreenRect();
    const int screenWidth = screen.width();
    const int screenHeight = screen.height();
    const bool wasMaximized = iForm->windowState().testFlag(Qt::WindowMaximized);

    auto reg = OpenRegistry();
    int height = ReadRegInteger(*reg, iSection, QStringLiteral("Height"), iForm->height());
    int width = ReadRegInteger(*reg, iSection, QStringLiteral("Width"), iForm->width());
    int top = (screenHeight - height) / 2;
    int left = (screenWidth - width) / 2;
    if (iCenterForm) {
        left = qMax(left, 0);
        top = qMax(top, 0);
        if (left + width > screenWidth)
            width = screenWidth - left;
        if (top + height > screenHeight)
            height = screenHeight - top;
        top += screen.top();
        left += screen.left();
    } else {
        top = ReadRegInteger(*reg, iSection, QStringLiteral("Top"), screen.top() + top);
        left = ReadRegInteger(*reg, iSection, QStringLiteral("Left"), screen.left() + left);
        // A position on a screen that is no longer there comes back onto
        // the primary screen.
        if (!OnAnyScreen(QRect(left, top, width, height))) {
            top = screen.top() + (screenHeight - height) / 2;
            left = screen.left() + (screenWidth - width) / 2;
        }
    }

    const bool maximized = ReadRegBool(*reg, iSection, QStringLiteral("Maximized"), wasMaximized);
    iForm->setWindowState(Qt::WindowNoState);
    if (maximized) {
        // The frame that restoring the window gives.
        top = screen.top() + 100;
        left = screen.left() + 100;
        height = screenHeight - 100;
        width = screenWidth - 100;
    }
    iForm->move(left, top);
    iForm->resize(width, height);
    if (maximized)
        iForm->setWindowState(Qt::WindowMaximized);
    if (iCheckVisible)
        iForm->setVisible(ReadRegBool(*reg, iSection, QStringLiteral("Visible"), true));
    return ReadRegBool(*reg, iSection, QStringLiteral("FunctionPanel"), true);
}

void TGlobal_Layout_Form::WriteFormSize(QWidget* iForm, bool iFunctionPanel)
{
    WriteFormSize(iForm, FormSection(iForm), iFunctionPanel);
}

void TGlobal_Layout_Form::WriteFormSize(QWidget* iForm, const QString& iSection, bool iFunctionPanel)
{
    const bool maximized = iForm->windowState().testFlag(Qt::WindowMaximized);
    auto reg = OpenRegistry();
    WriteRegInteger(*reg, iSection, QStringLiteral("Top"), iForm->y());
    WriteRegInteger(*reg, iSection, QStringLiteral("Left"), iForm->x());
    WriteRegInteger(*reg, iSection, QStringLiteral("Height"), iForm->height());
    WriteRegInteger(*reg, iSection, QStringLiteral("Width"), iForm->width());
    WriteRegBool(*reg, iSection, QStringLiteral("FunctionPanel"), iFunctionPanel);
    WriteRegBool(*reg, iSection, QStringLiteral("Maximized"), maximized);
    WriteRegBool(*reg, iSection, QStringLiteral("Visible"), iForm->isVisible());
    CloseRegistry(*reg);
}

void TGlobal_Layout_Form::ReadDockSize(QDockWidget* iFloatDockSite, QTabWidget* iPageControl)
{
    if (!iFloatDockSite)
        return;
    const QString section = QStringLiteral("DockSite\\") + iFloatDockSite->objectName();
    auto reg = OpenRegistry();
    iFloatDockSite->setVisible(ReadRegBool(*reg, section, QStringLiteral("Visible"), iFloatDockSite->isVisible()));
    const QRect r = iFloatDockSite->geometry();
    const int top = ReadRegInteger(*reg, section, QStringLiteral("Top"), r.top());
    const int left = ReadRegInteger(*reg, section, QStringLiteral("Left"), r.left());
    const int height = ReadRegInteger(*reg, section, QStringLiteral("Height"), r.height());
    const int width = ReadRegInteger(*reg, section, QStringLiteral("Width"), r.width());
    if (iFloatDockSite->isFloating())
        iFloatDockSite->setGeometry(left, top, width, height);
    if (iPageControl)
        iPageControl->setCurrentIndex(
            ReadRegInteger(*reg, section, QStringLiteral("ActivePage"), iPageControl->currentIndex()));
}

void TGlobal_Layout_Form::WriteDockSize(QDockWidget* iFloatDockSite, QTabWidget* iPageControl)
{
    if (!iFloatDockSite)
        return;
    const QString section = QStringLiteral("DockSite\\") + iFloatDockSite->objectName();
    const QRect r = iFloatDockSite->geometry();
    auto reg = OpenRegistry();
    WriteRegBool(*reg, section, QStringLiteral("Visible"), iFloatDockSite->isVisible());
    WriteRegInteger(*reg, section, QStringLiteral("Top"), r.top());
    WriteRegInteger(*reg, section, QStringLiteral("Left"), r.left());
    WriteRegInteger(*reg, section, QStringLiteral("Height"), r.height());
    WriteRegInteger(*reg, section, QStringLiteral("Width"), r.width());
    if (iPageControl)
        WriteRegInteger(*reg, section, QStringLiteral("ActivePage"), iPageControl->currentIndex());
    CloseRegistry(*reg);
}

// --- enabling and disabling ---------------------------------------------------------

void TGlobal_Layout_Form::DisableFields(QWidget* iWinControl, const QList<const QObject*>& iExcept)
{
    SetFieldsEnabled(iWinControl, iExcept, false);
}

void TGlobal_Layout_Form::EnableFields(QWidget* iWinControl, const QList<const QObject*>& iExcept)
{
    SetFieldsEnabled(iWinControl, iExcept, true);
}

void TGlobal_Layout_Form::DisableAllFields(QWidget* iForm, const QList<const QObject*>& iExcept)
{
    SetAllFieldsEnabled(iForm, iExcept, false);
}

void TGlobal_Layout_Form::EnableAllFields(QWidget* iForm, const QList<const QObject*>& iExcept)
{
    SetAllFieldsEnabled(iForm, iExcept, true);
}

void TGlobal_Layout_Form::DisableBar(QWidget* iBar)
{
    if (iBar)
        SetActionsEnabled(iBar->actions(), false, false);
}

void TGlobal_Layout_Form::EnableBar(QWidget* iBar)
{
    if (iBar)
        SetActionsEnabled(iBar->actions(), true, true);
}

void TGlobal_Layout_Form::DisableBarManager(QWidget* iBar) { SetBarManagerEnabled(iBar, false); }

void TGlobal_Layout_Form::EnableBarManager(QWidget* iBar) { SetBarManagerEnabled(iBar, true); }

// --- image combo boxes ---------------------------------------------------------------

void TGlobal_Layout_Form::LoadGridImageComboBox(QComboBox* iImageCombo, TDataSet* iDataSet, const QString& iFieldValue,
                                                const QString& iFieldDescription)
{
    LoadGridImageComboBox(iImageCombo, {}, iDataSet, iFieldValue, iFieldDescription, QString(), QString(), QString(), -1);
}

void TGlobal_Layout_Form::LoadGridImageComboBox(QComboBox* iImageCombo, const QList<QPixmap>& iImageList,
                                                TDataSet* iDataSet, const QString& iFieldValue,
                                                const QString& iFieldDescription, const QString& iFieldImageIndex,
                                                const QString& iNullValue, const QString& iNullDescription,
                                                int iNullImageIndex)
{
    const QSignalBlocker blocker(iImageCombo);
    iImageCombo->clear();
    const int recNo = iDataSet->RecNo();
    iDataSet->DisableControls();
    // The dataset returns to its record on every path.
    const std::unique_ptr<TDataSet, std::function<void(TDataSet*)>> restore(iDataSet, [recNo](TDataSet* ds) {
        if (recNo > 0)
            ds->SetRecNo(recNo);
        ds->EnableControls();
    });
    if (!iNullDescription.isEmpty())
        iImageCombo->addItem(IconOf(iImageList, iNullImageIndex), iNullDescription,
                             iNullValue.isEmpty() ? QVariant() : QVariant(iNullValue));
    TField* value = iDataSet->FieldByName(iFieldValue);
    TField* description = iDataSet->FieldByName(iFieldDescription);
    TField* image = iFieldImageIndex.isEmpty() ? nullptr : iDataSet->FieldByName(iFieldImageIndex);
    for (iDataSet->First(); !iDataSet->Eof(); iDataSet->Next())
        iImageCombo->addItem(IconOf(iImageList, image ? image->AsInteger() : -1), description->AsString(),
                             value->AsString());
}

void TGlobal_Layout_Form::LoadGridImageComboBox(QComboBox* iImageCombo, const QList<QPixmap>& iImageList,
                                                const QString& iDescription)
{
    const QSignalBlocker blocker(iImageCombo);
    iImageCombo->clear();
    for (int i = 0; i < iImageList.size(); ++i)
        iImageCombo->addItem(QIcon(iImageList.at(i)),
                             iDescription.isEmpty() ? QString() : iDescription + QLatin1Char(' ') + QString::number(i), i);
}

void TGlobal_Layout_Form::LoadGridImageComboBoxCircleGraph(QComboBox* iImageCombo, const QList<QPixmap>& iCircles)
{
    const QSignalBlocker blocker(iImageCombo);
    iImageCombo->clear();
    const QStringList signs = {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("?")};
    for (int i = 0; i < signs.size(); ++i) {
        iImageCombo->addItem(IconOf(iCircles, i), QString(), signs.at(i));
        iImageCombo->setItemData(i, signs.at(i), Qt::ToolTipRole);
    }
}

// --- colours -----------------------------------------------------------------------

TColor TGlobal_Layout_Form::ColorDarker(TColor iColor, int iValue)
{
    const QColor c = ColorToQColor(iColor);
    return Rgb(qMax(c.red() - iValue, 0), qMax(c.green() - iValue, 0), qMax(c.blue() - iValue, 0));
}

TColor TGlobal_Layout_Form::ColorBrighter(TColor iColor, int iValue)
{
    const QColor c = ColorToQColor(iColor);
    return Rgb(qMin(c.red() + iValue, 255), qMin(c.green() + iValue, 255), qMin(c.blue() + iValue, 255));
}

namespace {
// The colours that have a name, as GetColorCaption knows them.
const QList<std::pair<TColor, const char*>>& NamedColors()
{
    static const QList<std::pair<TColor, const char*>> names = {
        {0x000000, "Schwarz"}, {0x000080, "Kastanienbraun"}, {0x0000FF, "Rot"},      {0x008000, "Grün"},
        {0x008080, "Olive"},   {0x00FF00, "Gelbgrün"},       {0x00FFFF, "Gelb"},     {0x800000, "Marine"},
        {0x800080, "Purpur"},  {0x808000, "Teal"},           {0x808080, "Grau"},     {0xA4A0A0, "Mittelgrau"},
        {0xC0C0C0, "Silber"},  {0xC0DCC0, "Hellgrün"},       {0xDDDDDD, "Hellgrau"}, {0xF0CAA6, "Himmelblau"},
        {0xF0FBFF, "Creme"},   {0xFF0000, "Blau"},           {0xFF00FF, "Fuchsia"},  {0xFFFF00, "Meer"},
        {0xFFFFFF, "Weiss"},
    };
    return names;
}

QIcon ColorSwatch(TColor color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(ColorToQColor(color));
    return QIcon(pixmap);
}
}

void TGlobal_Layout_Form::SetColorComboBox(QComboBox* iColorComboBox)
{
    if (!iColorComboBox)
        return;
    // An editor bound to a field writes nothing while its list is filled.
    const QSignalBlocker blocker(iColorComboBox);
    iColorComboBox->clear();
    iColorComboBox->setMaxVisibleItems(20);
    iColorComboBox->addItem(TranslateText(QStringLiteral("Standard")), uint(clNone));
    static const std::pair<const char*, TColor> custom[] = {
        {"Schwarz", 0x000000}, {"Grau", 0x808080},       {"Silber", 0xC0C0C0}, {"Hellgrau", 0xDDDDDD},
        {"Blau", 0xFF0000},    {"Himmelblau", 0xF0CAA6}, {"Grün", 0x008000},   {"Gelbgrün", 0x00FF00},
        {"Rot", 0x0000FF},     {"Gelb", 0x00FFFF},       {"Weiss", 0xFFFFFF},
    };
    for (const auto& [name, color] : custom)
        iColorComboBox->addItem(ColorSwatch(color), TranslateText(QString::fromUtf8(name)), uint(color));
    iColorComboBox->insertSeparator(iColorComboBox->count());
    for (int r = 0; r <= 255; r += 51)
        for (int g = 0; g <= 255; g += 51)
            for (int b = 0; b <= 255; b += 51) {
                const TColor color = Rgb(r, g, b);
                iColorComboBox->addItem(ColorSwatch(color), ColorToText(int(color), true, true), uint(color));
            }
}

QString TGlobal_Layout_Form::GetColorCaption(TColor iColor) { return GetColorCaption(iColor, true, true); }

QString TGlobal_Layout_Form::GetColorCaption(TColor iColor, bool iDoDec, bool iDoHex)
{
    for (const auto& [color, name] : NamedColors())
        if (color == iColor) {
            const QString caption = TranslateText(QString::fromUtf8(name));
            if (!caption.isEmpty())
                return caption;
            break;
        }
    return ColorToText(int(iColor), iDoDec, iDoHex);
}

void TGlobal_Layout_Form::DrawBorderShadow(QPainter* iCanvas, TColor iColor, int iWidth, int iHeight, int iLines)
{
    if (!iCanvas || iLines < 1)
        return;
    const QPen saved = iCanvas->pen();
    const int step = 40 / (iLines + 1);
    for (int i = 0; i < iLines; ++i) {
        const int amount = 40 - (i + 1) * step;
        iCanvas->setPen(ColorToQColor(ColorBrighter(iColor, amount)));
        iCanvas->drawLine(i, i, iWidth - i, i);
        iCanvas->drawLine(i, i, i, iHeight - i);
        iCanvas->setPen(ColorToQColor(ColorDarker(iColor, amount)));
        iCanvas->drawLine(i, iHeight - i - 1, iWidth - i, iHeight - i - 1);
        iCanvas->drawLine(iWidth - i - 1, i, iWidth - i - 1, iHeight - i);
    }
    iCanvas->setPen(saved);
}
