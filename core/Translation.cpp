/*
 * Puts the texts of a window through TranslateText and wraps two message boxes. TranslateForm
 * reads each text back from its widget and uses it as the lookup key, so the children must already
 * exist when it is called.
 */
#include "core/Translation.h"

#include "core/Globals.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>

void TranslateForm(QWidget* form)
{
    // A null window is accepted and ignored.
    if (!form)
        return;
    form->setWindowTitle(TranslateText(form->windowTitle()));
    for (QAction* a : form->findChildren<QAction*>())
        if (!a->isSeparator())
            a->setText(TranslateText(a->text()));
    for (QMenu* m : form->findChildren<QMenu*>())
        m->setTitle(TranslateText(m->title()));
    for (QLabel* l : form->findChildren<QLabel*>())
        l->setText(TranslateText(l->text()));
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        b->setText(TranslateText(b->text()));
    for (QGroupBox* g : form->findChildren<QGroupBox*>())
        g->setTitle(TranslateText(g->title()));
    for (QToolBar* t : form->findChildren<QToolBar*>())
        t->setWindowTitle(TranslateText(t->windowTitle()));
}

void ShowMessage(const QString& text)
{
    QMessageBox::information(QApplication::activeWindow(), ProductName, text);
}

// Any result other than the Yes button, such as Escape, gives false.
bool AskYesNo(const QString& text, const QString& title)
{
    return QMessageBox::question(QApplication::activeWindow(), title, text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}
