/*
 * Handles the function keys of the main window and shows a printable window that pictures them.
 * TKeyPreview, an event filter on the application, passes a key press to the main window's
 * FormKeyDown before the focused control gets it; MainFormKeyDown holds the rules for what a key
 * does. The table in FunctionKeyActions serves both halves: it says what a setting of F1 to F4
 * opens and which caption the overview puts under the key. The accepted flag of the key event
 * carries the answer throughout.
 */
#include "core/app/FM_FunctionKey.h"
#include "platform/forms/Guard.h"

#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "core/app/Start.h"
#include "core/language/Translation.h"
#include "core/layout/trControls.h"
#include "core/layout/WindowHelpers.h"

#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>

#include <array>

// Cleared by the destructor of the window it points to.
TFM_FunctionKey_Form* FM_FunctionKey_Form = nullptr;

namespace {
// Used by the action table and by RunFunctionKeyAction, which must agree on it.
const QString OpenValue = QStringLiteral("Open");

// Qt numbers the function keys without gaps, so a range test is enough.
bool IsFunctionKey(int key) { return key >= Qt::Key_F1 && key <= Qt::Key_F12; }

// The setting of F1..F4, the Shift variant when Shift is held.
const QString& KeySetting(int key, bool shift)
{
    // The arrays hold addresses, not texts, so a changed setting counts from the next key press
    // on.
    static const std::array<QString*, 4> plain = {&SettingKeyF1, &SettingKeyF2, &SettingKeyF3, &SettingKeyF4};
    static const std::array<QString*, 4> shifted = {&SettingKeyShiftF1, &SettingKeyShiftF2, &SettingKeyShiftF3,
                                                    &SettingKeyShiftF4};
    // The index is not checked, so the callers must pass F1 to F4 only; F3 gives 2.
    const size_t i = size_t(key - Qt::Key_F1);
    return shift ? *shifted[i] : *plain[i];
}

// Runs the action of one setting value; "<None>" and unknown values do
// nothing.
void RunFunctionKeyAction(TStart_Form* form, const QString& value)
{
    // Tested before the table because this action is a command of the form itself; its entry has
    // no navigation item and the loop would skip it.
    if (value == OpenValue) {
        form->FileOpenClick();
        return;
    }
    for (const TFunctionKeyAction& action : FunctionKeyActions())
        if (action.Value == value && !action.NavBarItem.isEmpty()) {
            form->OpenNavBarItem(action.NavBarItem);
            return;
        }
}

// Shows the main window the keys pressed in it before its controls. Qt
// offers a key press to a widget and then, while it is ignored, to each of
// its parents; the main window sees it once, at the first of them.
class TKeyPreview : public QObject {
public:
    // The form is the parent, so the filter goes away together with the main window.
    explicit TKeyPreview(TStart_Form* form) : QObject(form), m_form(form) { qApp->installEventFilter(this); }

    // Runs for every event of the application, so all but three types leave at once. True ends the
    // delivery of the event, false lets it go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyRelease:
            // The event is over, and a later one may have the same address.
            m_event = nullptr;
            return false;
        // Qt sends this ahead of the key press and asks whether the widget wants the key itself.
        // Only the function keys and Pause are claimed; other keys keep their shortcuts.
        case QEvent::ShortcutOverride: {
            m_event = nullptr;
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (!InMainWindow(watched) || !(IsFunctionKey(key) || key == Qt::Key_Pause))
                return false;
            event->accept(); // no menu shortcut: the key goes to the key handler
            return true;
        }
        case QEvent::KeyPress: {
            QWidget* widget = InMainWindow(watched);
            if (!widget)
                return false;
            // An ignored key reaches each parent as the same event object. The address alone is no
            // proof, since a new event may reuse it, so the widget must also be an ancestor of the
            // last one. For an edit field in a panel, the field triggers FormKeyDown, the panel
            // and the window do not.
            if (event == m_event && m_target && widget != m_target && widget->isAncestorOf(m_target)) {
                m_target = widget; // the same key on its way to the parents
                return false;
            }
            m_event = event;
            m_target = widget;
            auto* key = static_cast<QKeyEvent*>(event);
            // FormKeyDown answers through this flag and may change it. The old state is put back
            // for a key it did not handle, so that the control receives the event as Qt sent it.
            const bool accepted = key->isAccepted();
            m_form->FormKeyDown(key);
            // A handled key never reaches the control.
            if (key->isAccepted())
                return true;
            key->setAccepted(accepted);
            return false;
        }
        default:
            return false;
        }
    }

private:
    // Null for objects that are not widgets and for widgets of other windows, so keys pressed in a
    // dialog are left alone.
    QWidget* InMainWindow(QObject* watched) const
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && widget->window() == m_form ? widget : nullptr;
    }

    TStart_Form* m_form;
    // Only compared, never dereferenced, because the event does not outlive its delivery.
    const QEvent* m_event = nullptr;
    // Becomes null by itself if handling the key deletes the widget.
    QPointer<QWidget> m_target;
};

// A key cap with its name.
QLabel* KeyCap(QWidget* parent, const QString& name, int x, int y)
{
    auto* cap = new QLabel(name, parent);
    cap->setFrameShape(QFrame::Panel);
    cap->setFrameShadow(QFrame::Raised);
    cap->setLineWidth(2);
    cap->setAlignment(Qt::AlignCenter);
    cap->setGeometry(x, y, 40, 28);
    QFont bold = cap->font();
    bold.setBold(true);
    cap->setFont(bold);
    return cap;
}

// Must equal the width KeyCap gives a key, because captions are centred on half of it.
constexpr int KeyWidth = 40;
constexpr int Margin = 16;

// The fixed captions under the keys, one line each.
const char* const FixedCaptions[] = {"Neu", "Ändern", "Löschen", "Fenster ", "schliessen",
                                     "Datensatz", "zeigen", "Suchen", "Aktualisieren"};

// The distance between two keys of a group: the widest caption a key can
// carry (an action of F1..F4 or a fixed one, translated) and a little room.
int KeyPitch(const QFontMetrics& metrics)
{
    // The same lower limit as in FitKeyCaptions, so that captions of least width do not overlap. A
    // widest caption of 70 pixels gives a pitch of 78.
    int widest = 48;
    for (const TFunctionKeyAction& action : FunctionKeyActions())
        widest = qMax(widest, metrics.horizontalAdvance(TranslateText(action.Caption)) + 8);
    for (const char* caption : FixedCaptions)
        widest = qMax(widest, metrics.horizontalAdvance(TranslateText(QString::fromUtf8(caption))) + 8);
    return widest;
}

// The width of the three key groups with their gaps.
int RowWidth(int pitch) { return 3 * (3 * pitch + KeyWidth + 12) + 2 * (pitch - KeyWidth); }

// A caption under a key, centred below it; line 1 is the second line.
// FitKeyCaptions sizes it to its text.
QLabel* KeyCaption(QWidget* parent, const QString& text, int keyX, int y, int line = 0)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The place is only noted here, as the text can still change; FitKeyCaptions reads it later. A
    // key at x 22 has its centre at 42.
    label->setProperty("keyCentre", keyX + KeyWidth / 2);
    label->setProperty("keyTop", y);
    label->setProperty("keyLine", line);
    return label;
}

// One row of the three key groups F1..F4, F5..F8, F9..F12; returns the x of
// each key.
std::array<int, 12> KeyRow(QWidget* parent, int y, int pitch)
{
    std::array<int, 12> xs{};
    // Four keys with 6 pixels on either side. RowWidth repeats this term, so both must change
    // together; a pitch of 60 gives 3 * 60 + 40 + 12 = 232.
    const int groupWidth = 3 * pitch + KeyWidth + 12;
    for (int group = 0; group < 3; ++group) {
        // Created before its keys, so that they lie in front of it.
        auto* picture = new QFrame(parent);
        picture->setFrameShape(QFrame::StyledPanel);
        picture->setFrameShadow(QFrame::Sunken);
        // The gap between groups equals the gap between two keys. At a pitch of 60 the groups
        // begin at 16, 268 and 520, and the row is 736 wide.
        const int left = Margin + group * (groupWidth + pitch - KeyWidth);
        picture->setGeometry(left, y - 6, groupWidth, 40);
        for (int k = 0; k < 4; ++k) {
            // Counts through all groups: key 2 of group 1 gives 6, which is F7.
            const int i = group * 4 + k;
            xs[size_t(i)] = left + 6 + k * pitch;
            KeyCap(parent, QStringLiteral("F%1").arg(i + 1), xs[size_t(i)], y);
        }
    }
    return xs;
}

QLabel* Title(QWidget* parent, const QString& text, int y, int width)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setGeometry(Margin, y, width, QFontMetrics(bold).height() + 2);
    return label;
}

TtrLine* Line(QWidget* parent, const char* name, int y, int width)
{
    auto* line = new TtrLine(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setGeometry(Margin, y, width, 2);
    return line;
}

// Every caption under a key as wide and high as its text, centred below
// its key.
void FitKeyCaptions(QWidget* form)
{
    for (QLabel* label : form->findChildren<QLabel*>()) {
        // Only labels made by KeyCaption carry this property; key caps, titles and the hint keep
        // their geometry.
        const QVariant centre = label->property("keyCentre");
        if (!centre.isValid())
            continue;
        const QSize hint = label->sizeHint();
        const int width = qMax(hint.width(), 48);
        // A second line begins one text height below the first.
        const int top = label->property("keyTop").toInt() + label->property("keyLine").toInt() * hint.height();
        label->setGeometry(centre.toInt() - width / 2, top, width, hint.height());
    }
}
}

// A new action needs an entry here, and its navigation item if it opens a list. The captions stay
// untranslated in the table and are translated at each use.
const QList<TFunctionKeyAction>& FunctionKeyActions()
{
    static const QList<TFunctionKeyAction> actions = {
        {QStringLiteral("<None>"), QString(), QStringLiteral("Ohne")},
        {OpenValue, QString(), QStringLiteral("Öffnen")},
        {QStringLiteral("ActualList"), QStringLiteral("AC_ActualList"), QStringLiteral("Aktuell")},
        {QStringLiteral("AddressList"), QStringLiteral("AD_AddressList"), QStringLiteral("Adressen")},
        {QStringLiteral("DateList"), QStringLiteral("CL_DateList"), QStringLiteral("Kalender")},
        {QStringLiteral("ToDoList"), QStringLiteral("TD_ToDoList"), QStringLiteral("Aufgaben")},
        {QStringLiteral("MailList"), QStringLiteral("EM_MailList"), QStringLiteral("E-Mail")},
        {QStringLiteral("MemoList"), QStringLiteral("ME_MemoList"), QStringLiteral("Notizen")},
    };
    return actions;
}

// An unknown value gets the same caption as "<None>", matching RunFunctionKeyAction, which does
// nothing for it.
QString FunctionKeyCaption(const QString& iValue)
{
    for (const TFunctionKeyAction& action : FunctionKeyActions())
        if (action.Value == iValue)
            return TranslateText(action.Caption);
    return TranslateText(QStringLiteral("Ohne"));
}

// The order decides who gets a key: Shift+Pause, then F1 to F4, then the child form, and F8 last.
// So F8 closes the main window only when no child form is there, and a child sees F1 to F4 only
// with Alt or Ctrl held.
void MainFormKeyDown(TStart_Form* iForm, QKeyEvent* iEvent)
{
    iEvent->ignore();
    const int key = iEvent->key();
    // The keypad flag would make the exact comparison with Shift fail.
    const Qt::KeyboardModifiers modifiers = iEvent->modifiers() & ~Qt::KeypadModifier;
    const Qt::WindowStates notNormal = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
    // A maximized, minimized or full-screen window is not resized; the key then goes on to the
    // child form.
    if (key == Qt::Key_Pause && modifiers == Qt::ShiftModifier && !(iForm->windowState() & notNormal)) {
        iForm->resize(1000, 700);
        iEvent->accept();
        return;
    }
    // Combinations with Alt or Ctrl are left out, so that Alt+F4, for example, keeps its usual
    // meaning.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F4 && !(modifiers & (Qt::AltModifier | Qt::ControlModifier))) {
        RunFunctionKeyAction(iForm, KeySetting(key, modifiers & Qt::ShiftModifier));
        // Accepted even if the setting names no action, so the key goes no further.
        iEvent->accept();
        return;
    }
    if (TForm* child = iForm->GetChildForm()) {
        child->FormKeyDown(iEvent);
        return;
    }
    if (key == Qt::Key_F8) {
        iForm->close();
        iEvent->accept();
    }
}

// Call it once per form: with two filters a key that nobody accepts would reach FormKeyDown twice.
// The form owns the object, so no pointer is kept.
void InstallKeyPreview(TStart_Form* iForm) { new TKeyPreview(iForm); }

// ------------------------------------------------------------------ overview

namespace {
using CaptionMember = QLabel* TFM_FunctionKey_Form::*;

// The caption labels of F1..F4 in the first row or in the Shift row.
const std::array<CaptionMember, 4>& CaptionMembers(bool shift)
{
    // Pointers to members let one index select both the label and, through KeySetting, its key:
    // index 2 with Shift is CaptionShiftF3 and the setting of Shift+F3.
    static const std::array<CaptionMember, 4> plain = {&TFM_FunctionKey_Form::CaptionF1, &TFM_FunctionKey_Form::CaptionF2,
                                                       &TFM_FunctionKey_Form::CaptionF3, &TFM_FunctionKey_Form::CaptionF4};
    static const std::array<CaptionMember, 4> shifted = {
        &TFM_FunctionKey_Form::CaptionShiftF1, &TFM_FunctionKey_Form::CaptionShiftF2,
        &TFM_FunctionKey_Form::CaptionShiftF3, &TFM_FunctionKey_Form::CaptionShiftF4};
    return shift ? shifted : plain;
}
}

// Measures the translated captions first, then lays out from top to bottom, each position derived
// from the one above. FormCreate comes last because it needs all the labels and lines to exist.
TFM_FunctionKey_Form::TFM_FunctionKey_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("FM_FunctionKey_Form"));
    setWindowTitle(QStringLiteral("Funktionstasten"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const QFontMetrics metrics = fontMetrics();
    const int pitch = KeyPitch(metrics);
    const int inner = RowWidth(pitch);
    const int lineHeight = metrics.height() + 2;

    Title(this, QStringLiteral("Funktionstaste"), 12, inner);
    const std::array<int, 12> row1 = KeyRow(this, 42, pitch);
    const int captionY1 = 80;
    // The text is a placeholder that FormCreate replaces with the caption of the set action.
    for (size_t i = 0; i < 4; ++i)
        this->*CaptionMembers(false)[i] = KeyCaption(this, QStringLiteral("Ohne"), row1[i], captionY1);
    KeyCaption(this, QStringLiteral("Neu"), row1[4], captionY1);
    KeyCaption(this, QStringLiteral("Ändern"), row1[5], captionY1);
    KeyCaption(this, QStringLiteral("Löschen"), row1[6], captionY1);
    KeyCaption(this, QStringLiteral("Fenster "), row1[7], captionY1);
    KeyCaption(this, QStringLiteral("schliessen"), row1[7], captionY1, 1);
    KeyCaption(this, QStringLiteral("Datensatz"), row1[8], captionY1);
    KeyCaption(this, QStringLiteral("zeigen"), row1[8], captionY1, 1);
    KeyCaption(this, QStringLiteral("Suchen"), row1[9], captionY1);
    // Index 11 is F12; F11 has no caption.
    KeyCaption(this, QStringLiteral("Aktualisieren"), row1[11], captionY1);
    // Leaves room for two caption lines, which F8 and F9 need: with a line height of 18 this is 80
    // + 36 + 10 = 126.
    const int line1 = captionY1 + 2 * lineHeight + 10;
    LineFunctionKey = Line(this, "LineFunctionKey", line1, inner);

    Title(this, QStringLiteral("Umschaltung (Shift) + Funktionstaste"), line1 + 16, inner);
    const std::array<int, 12> row2 = KeyRow(this, line1 + 46, pitch);
    const int captionY2 = line1 + 84;
    for (size_t i = 0; i < 4; ++i)
        this->*CaptionMembers(true)[i] = KeyCaption(this, QStringLiteral("Ohne"), row2[i], captionY2);
    // One line of text is enough here, as no caption of the Shift row has a second.
    const int line2 = captionY2 + lineHeight + 14;
    LineShiftKey = Line(this, "LineShiftKey", line2, inner);

    ButtonPrint = new QPushButton(QStringLiteral("Drucken"), this);
    ButtonPrint->setObjectName(QStringLiteral("ButtonPrint"));
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    // Both buttons get the larger of the two sizes, at least 85 by 27.
    const QSize button = ButtonPrint->sizeHint().expandedTo(BitBtnOK->sizeHint()).expandedTo(QSize(85, 27));
    // The designed size, larger where the font needs it; hint, line and
    // buttons at the bottom.
    const int width = qMax(632, inner + 2 * Margin);
    // With a line height of 18 and buttons 27 high, line2 is 242 and the sum 377, so 448 holds; a
    // larger font lets the sum win.
    const int height = qMax(448, line2 + 40 + 2 * lineHeight + 8 + 12 + button.height() + 12);
    const int buttonY = height - 12 - button.height();
    const int line3 = buttonY - 12;
    LabelHint = new QLabel(QStringLiteral("Hinweis: Die Tasten F1 bis F4 können in den Einstellungen belegt werden."), this);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
    LabelHint->setWordWrap(true);
    LabelHint->setGeometry(Margin, line3 - 8 - 2 * lineHeight, width - 2 * Margin, 2 * lineHeight);
    LineButton = Line(this, "LineButton", line3, width - 2 * Margin);
    BitBtnOK->setGeometry(width - Margin - button.width(), buttonY, button.width(), button.height());
    ButtonPrint->setGeometry(BitBtnOK->x() - 10 - button.width(), buttonY, button.width(), button.height());
    // Keeps Enter from pressing the print button when it has the focus; the key goes to
    // FormKeyDown instead, which presses OK.
    ButtonPrint->setAutoDefault(false);
    BitBtnOK->setAutoDefault(false);
    setFixedSize(width, height);
    connect(ButtonPrint, &QPushButton::clicked, this, Guarded(this, &TFM_FunctionKey_Form::ButtonPrintClick));
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TFM_FunctionKey_Form::BitBtnOKClick));

    Layout::CentreOnScreen(this);
    FormCreate();
}

TFM_FunctionKey_Form::~TFM_FunctionKey_Form()
{
    // The test leaves the pointer alone if it already belongs to another window.
    if (FM_FunctionKey_Form == this)
        FM_FunctionKey_Form = nullptr;
}

// The order matters. The captions of F1 to F4 are set after the translation, because
// FunctionKeyCaption returns translated text that must not be looked up again. Fitting comes last,
// as it measures the final texts.
void TFM_FunctionKey_Form::FormCreate()
{
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateFormExcept(this, {LineFunctionKey, LineShiftKey, LineButton});
    for (bool shift : {false, true})
        for (size_t i = 0; i < 4; ++i)
            (this->*CaptionMembers(shift)[i])->setText(FunctionKeyCaption(KeySetting(Qt::Key_F1 + int(i), shift)));
    FitKeyCaptions(this);
}

// Closing keys go through the OK button, so they take the same path as a mouse click. Other keys
// are marked ignored, which makes keyPressEvent pass them to the base class.
void TFM_FunctionKey_Form::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_F8:
        BitBtnOK->click();
        event->accept();
        break;
    default:
        event->ignore();
    }
}

void TFM_FunctionKey_Form::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event);
    if (!event->isAccepted())
        TDialogForm::keyPressEvent(event);
}

// Prints a picture of the window itself: it is changed for the moment of the grab, then put back.
void TFM_FunctionKey_Form::ButtonPrintClick()
{
    // The page shows the keys only, on white.
    const QPalette saved = palette();
    const bool savedFill = autoFillBackground();
    const QList<QWidget*> controls = {LabelHint, ButtonPrint, BitBtnOK, LineButton};
    for (QWidget* w : controls)
        w->hide();
    // Starts from the saved palette so that only the background colour differs.
    QPalette white = saved;
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    const QPixmap image = grab();
    QPrinter printer;
    QPainter painter;
    // If printing cannot begin, nothing is drawn, but the window is still restored below.
    if (painter.begin(&printer)) {
        const QRect page = painter.viewport();
        // Fills the page as far as the proportions allow: an image of 768 by 448 on a page of 4800
        // by 7000 becomes 4800 by 2800, placed at the top left.
        painter.drawPixmap(QRect(page.topLeft(), image.size().scaled(page.size(), Qt::KeepAspectRatio)), image);
        painter.end();
    }
    for (QWidget* w : controls)
        w->show();
    setAutoFillBackground(savedFill);
    setPalette(saved);
}

void TFM_FunctionKey_Form::BitBtnOKClick() { close(); }

void ShowFunctionKeyForm()
{
    RunDialog(FM_FunctionKey_Form, nullptr);
}
