/*
 * Gives the value dialogs their button row, their keys and their way to a result. A subclass fills
 * Body() in its constructor and then calls FinishCreation, which adds the buttons below and
 * installs the event filter. The filter turns keys into button clicks, so keyboard and mouse take
 * the same path: "OK" runs OKClick, which calls TakeOver and closes, and "Abbrechen" rejects.
 */
#include "toolkit/edit/ValueDialog.h"
#include "platform/forms/Guard.h"

#include "core/language/Translation.h"
#include "core/layout/FormBounds.h"
#include "core/layout/Global_Layout.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TValueDialog::TValueDialog(const QString& name, QWidget* parent) : TDialogForm(parent)
{
    setObjectName(name);
    setModal(true);
    m_body = new QVBoxLayout(this);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    BitBtnOK->setAutoDefault(false);
    BitBtnCancel->setAutoDefault(false);
    m_buttons->addWidget(BitBtnOK);
    m_buttons->addWidget(BitBtnCancel);
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TValueDialog::OKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TValueDialog::FinishCreation(const QList<const QObject*>& notTranslated)
{
    // The row was made in the constructor but is added here, so that it lies below everything the
    // subclass put into the body.
    m_body->addLayout(m_buttons);
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateFormExcept(this, notTranslated);
    // The form sees the keys before its controls.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TValueDialog::FixSize(int iMinWidth)
{
    adjustSize();
    // With a minimum of 200, a hint of 150 by 90 becomes 200 by 90; the 0 leaves the height to the
    // hint.
    setFixedSize(sizeHint().expandedTo(QSize(iMinWidth, 0)));
}

QMenu* TValueDialog::AddExtrasButton(QPushButton** oButton)
{
    auto* button = new QPushButton(QStringLiteral("Extras"), this);
    button->setObjectName(QStringLiteral("BitBtnExtras"));
    button->setAutoDefault(false);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("PopupExtras"));
    button->setMenu(menu);
    // Index 0 lies before the stretch, which pushes "OK" and "Abbrechen" to the right.
    m_buttons->insertWidget(0, button);
    if (oButton)
        *oButton = button;
    return menu;
}

void TValueDialog::CentreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        move(Layout::CentredFormPosition(screen->availableGeometry(), frameGeometry().size()));
}

void TValueDialog::SetCaptionIfGiven(const QString& iFormCaption)
{
    if (!iFormCaption.isEmpty())
        setWindowTitle(iFormCaption);
}

void TValueDialog::OKClick()
{
    // The values must be handed over before the dialog ends, as the caller reads them once exec()
    // returns.
    TakeOver();
    ModalOK();
}

void TValueDialog::CommitEdits() { BitBtnOK->setFocus(); }

bool TValueDialog::DialogKey(int) { return false; }

void TValueDialog::keyPressEvent(QKeyEvent* event)
{
    if (!eventFilter(this, event))
        TDialogForm::keyPressEvent(event);
}

bool TValueDialog::eventFilter(QObject* watched, QEvent* event)
{
    // An open drop-down list is a window of its own: its keys stay its own.
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && widget && widget->window() == this) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // With EnterPressesOK off, Enter falls through to DialogKey and then to the control; with
        // F8PressesOK off, F8 reaches the cancel branch below.
        if (((key == Qt::Key_Return || key == Qt::Key_Enter) && EnterPressesOK) ||
            (key == Qt::Key_F8 && F8PressesOK)) {
            BitBtnOK->click();
            return true;
        }
        if (key == Qt::Key_Escape || (key == Qt::Key_F8 && !F8PressesOK)) {
            BitBtnCancel->click();
            return true;
        }
        // A key that nobody uses can come by here more than once, at the focused control and again
        // at the form, so an override returning false should have changed nothing.
        if (DialogKey(key))
            return true;
    }
    return TDialogForm::eventFilter(watched, event);
}
