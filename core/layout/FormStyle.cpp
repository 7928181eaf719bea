#include "core/layout/FormStyle.h"

#include "core/util/Globals.h"
#include "core/layout/LayoutStyles.h"
#include "core/layout/OwnedObjects.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QPalette>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QTreeWidget>

namespace Layout {

namespace {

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

bool HasWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

void EnsureFusion()
{
    if (!HasWidgets())
        return;
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStringLiteral("Fusion"));
}

// The palette of the style number on the application style's own palette.
QPalette WindowPalette(int style)
{
    return LayoutPalette(style, HasWidgets() ? QApplication::style()->standardPalette() : QPalette());
}

} // namespace

int StyleInForce()
{
    SettingLayoutStyle = LayoutStyleOnSystem(SettingLayoutStyle, OperatingSystemName());
    return SettingLayoutStyle;
}

void SetMyColor()
{
    if (SettingLayoutUseOwnColor)
        return;
    SetStyleColors(StyleInForce());
}

void SetFormStyle(QObject* iObject, const QList<const QObject*>& iExcept)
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

void SetStyle(QObject* iObject)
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
        // The style sheet first: a new sheet puts back the palette the
        // window had before, so a window styled again would keep the old one.
        widget->setStyleSheet(LayoutStyleSheet(style));
        widget->setPalette(WindowPalette(style));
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

} // namespace Layout
