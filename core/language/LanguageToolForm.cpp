/*
 * Builds the common frame of the tool windows and ties their closing to the stored size. The
 * constructor lays out an empty body above a button row; a subclass fills the body through Body
 * and MakeMemo, extends the row through AddButton, and then has FinishCreation called, which
 * neither constructor here does. On the way out, done gives the subclass its last turn in
 * FormClose before the size is written.
 */
#include "core/language/LanguageToolForm.h"

#include "core/language/Translation.h"
#include "core/services/StyleService.h"
#include "platform/forms/Guard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TLanguageToolForm::TLanguageToolForm(const QString& iName, const QString& iCaption, QWidget* parent)
    : TDialogBase(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(iName);
    setWindowTitle(iCaption);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    setSizeGripEnabled(true);
    resize(448, 344);
    setMinimumSize(400, 300);

    BitBtnCancel = new QPushButton(QStringLiteral("Schliessen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    // QDialog makes its push buttons auto-default, so without this Enter could press the button
    // and close the window.
    BitBtnCancel->setAutoDefault(false);
    connect(BitBtnCancel, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    m_body = new QVBoxLayout;
    layout->addLayout(m_body, 1);
    m_buttons = new QHBoxLayout;
    // The stretch takes the spare width and stays first, which keeps the buttons at the right
    // edge.
    m_buttons->addStretch(1);
    m_buttons->addWidget(BitBtnCancel);
    layout->addLayout(m_buttons);
}

QPlainTextEdit* TLanguageToolForm::MakeMemo(const QString& iName, QWidget* iParent)
{
    auto* memo = new QPlainTextEdit(iParent);
    memo->setObjectName(iName);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    memo->setFont(font);
    return memo;
}

QPushButton* TLanguageToolForm::AddButton(const QString& iName, const QString& iCaption)
{
    auto* button = new QPushButton(iCaption, this);
    button->setObjectName(iName);
    button->setAutoDefault(false);
    // The last item is the closing button, so count() - 1 inserts before it: with the stretch and
    // that button the count is 2 and the first new button goes to index 1. Later ones follow to
    // its right.
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    return button;
}

void TLanguageToolForm::FinishCreation()
{
    Services::Style().SetFormStyle(this);
    Services::Style().ReadFormSize(this, true);
}

void TLanguageToolForm::CopyMemo(QPlainTextEdit* iMemo)
{
    // copy() takes only the selection, so everything must be selected first; the text stays
    // selected afterwards.
    iMemo->selectAll();
    iMemo->copy();
    ShowMessage(QStringLiteral("Fertig"));
}

void TLanguageToolForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F8) {
        BitBtnCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TLanguageToolForm::done(int result)
{
    // FormClose and the size come before QDialog::done, which hides the window.
    FormClose();
    Services::Style().WriteFormSize(this);
    QDialog::done(result);
}

TLanguageMemoForm::TLanguageMemoForm(const QString& iName, const QString& iCaption, QWidget* parent)
    : TLanguageToolForm(iName, iCaption, parent)
{
    Memo = MakeMemo(QStringLiteral("Memo"), this);
    Body()->addWidget(Memo);
    ButtonCopy = AddButton(QStringLiteral("ButtonCopy"), QStringLiteral("Kopieren"));
    connect(ButtonCopy, &QPushButton::clicked, this, Guarded(this, &TLanguageMemoForm::ButtonCopyClick));
}

void TLanguageMemoForm::ButtonCopyClick() { CopyMemo(Memo); }
