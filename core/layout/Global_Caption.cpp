/*
 * Asks the user for one line of text in a small dialog. The caller fills it through LoadCaption,
 * runs it and then reads EnteredCaption, which BitBtnOKClick sets once the input is accepted. Keys
 * pressed in the edit field and in the dialog itself both go through HandleKey, which clicks the
 * buttons, so keyboard and mouse share one path.
 */
#include "core/layout/Global_Caption.h"
#include "core/CoreGlobals.h"
#include "platform/forms/Guard.h"

#include "core/layout/Global_Layout.h"
#include "core/language/Translation.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// An empty text does not prove a cancel: with the empty check off, OK can store one too. The
// dialog's result tells the two apart.
QString EnteredCaption;
TGlobal_Caption_Form* Global_Caption_Form = nullptr;

TGlobal_Caption_Form::TGlobal_Caption_Form(QWidget* parent) : TDialogForm(parent)
{
    // Keeps the text of an earlier dialog from being taken for the input of this one when the user
    // cancels.
    EnteredCaption.clear();
    setObjectName(QStringLiteral("Global_Caption_Form"));
    setWindowTitle(QStringLiteral("Bezeichnung"));
    setFixedSize(280, 72);

    LabelCaption = new QLabel(QStringLiteral("Bezeichnung"), this);
    LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
    LabelCaption->setGeometry(8, 8, 76, 21);
    EditCaption = new QLineEdit(this);
    EditCaption->setObjectName(QStringLiteral("EditCaption"));
    EditCaption->setGeometry(88, 8, 185, 21);
    // The limit also cuts a longer text that LoadCaption puts in.
    EditCaption->setMaxLength(50);
    // The edit field receives its keys before the dialog does, so the filter is needed to catch
    // them first.
    EditCaption->installEventFilter(this);
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnOK->setGeometry(88, 40, 89, 25);
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    BitBtnCancel->setGeometry(184, 40, 89, 25);
    for (QPushButton* b : {BitBtnOK, BitBtnCancel})
        b->setAutoDefault(false); // the keys are the dialog's own (HandleKey)
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TGlobal_Caption_Form::BitBtnOKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Runs once all controls exist with their texts. Titles and labels given to LoadCaption come
    // later and are shown as passed.
    TranslateForm(this);
    TGlobal_Layout_Form::SetFormStyle(this);
}

TGlobal_Caption_Form::~TGlobal_Caption_Form()
{
    // The check leaves the pointer alone when it refers to another instance.
    if (Global_Caption_Form == this)
        Global_Caption_Form = nullptr;
}

void TGlobal_Caption_Form::LoadCaption(const QString& iCaption)
{
    LoadCaption(QString(), QString(), iCaption, true);
}

void TGlobal_Caption_Form::LoadCaption(const QString& iFormCaption, const QString& iCaption)
{
    LoadCaption(iFormCaption, QString(), iCaption, true);
}

void TGlobal_Caption_Form::LoadCaption(const QString& iFormCaption, const QString& iLabelCaption,
                                       const QString& iCaption, bool iCheckEmpty)
{
    // An empty title or label means "leave as it is", which the shorter overloads rely on.
    if (!iFormCaption.isEmpty())
        setWindowTitle(iFormCaption);
    if (!iLabelCaption.isEmpty())
        LabelCaption->setText(iLabelCaption);
    EditCaption->setText(iCaption);
    m_checkEmpty = iCheckEmpty;
}

void TGlobal_Caption_Form::BitBtnOKClick()
{
    // Trimming serves the check only; the stored text keeps its outer blanks. After the message
    // the dialog stays open.
    if (m_checkEmpty && EditCaption->text().trimmed().isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Bezeichnung darf nicht leer sein.")));
        return;
    }
    // Set before the dialog ends, so that it is ready when the caller continues.
    EnteredCaption = EditCaption->text();
    ModalOK();
}

bool TGlobal_Caption_Form::HandleKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F8:
        BitBtnOK->click();
        return true;
    case Qt::Key_Escape:
        BitBtnCancel->click();
        return true;
    default:
        return false;
    }
}

bool TGlobal_Caption_Form::eventFilter(QObject* watched, QEvent* event)
{
    // The type test comes first because the cast is valid only for key events. Returning true
    // keeps the key from the edit field.
    if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return TDialogForm::eventFilter(watched, event);
}

void TGlobal_Caption_Form::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event))
        TDialogForm::keyPressEvent(event);
}

// --- start values ------------------------------------------------------------

namespace {
const kc::platform::TStartValues CaptionStartValues(
    EnteredCaption);
}

void kc::core::ResetCaptionGlobals() { CaptionStartValues.Restore(); }

namespace {
// Registers the reset at load time, as its initializer runs then.
const bool CaptionResetAdded = kc::platform::AddGlobalsReset("core", &kc::core::ResetCaptionGlobals);
}
