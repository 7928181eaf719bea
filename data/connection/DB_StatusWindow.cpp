#include "data/connection/DB_StatusWindow.h"
#include "core/app/Global_Bar.h"
#include "core/app/Global_Status.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"

#include <QLabel>
#include <QLocale>
#include <QPoint>

#include <algorithm>

TDatabaseStatusWindow::TDatabaseStatusWindow(const QString& caption)
{
    Global_Status_Form = new TGlobal_Status_Form();
    m_form = Global_Status_Form;
    m_form->SetCaption(QStringLiteral(" ") + caption);
    m_form->Label1->setText(TranslateText(QStringLiteral("Schritt")));
    m_form->Label2->setText(TranslateText(QStringLiteral("Stand")));
    m_form->Label3->clear();
    m_form->Label4->clear();
    // Wide enough for its title and for "1.234 von 5.678 MB" in full.
    const QPoint centre = m_form->geometry().center();
    m_form->setFixedSize(std::max(m_form->width(), 360), m_form->height());
    m_form->move(centre - m_form->rect().center());
    for (QLabel* label : {m_form->Label3, m_form->Label4})
        label->resize(m_form->width() - label->x() - 16, label->height());
    m_form->setWindowModality(Qt::ApplicationModal);
    m_form->show();
    KeepResponsive(m_form, true);
}

TDatabaseStatusWindow::~TDatabaseStatusWindow()
{
    if (m_form)
        m_form->Release();
}

void TDatabaseStatusWindow::Show(const QString& step, qint64 done, qint64 total, const QString& unit)
{
    if (!m_form)
        return;
    const bool changed = m_form->Label3->text() != step;
    m_form->Label3->setText(step);
    m_form->Label4->setText(
        total <= 0 ? QString()
                   : FormatText(TranslateText(QStringLiteral("%s von %s")),
                                {QLocale().toString(done), QLocale().toString(total)})
                + (unit.isEmpty() ? QString() : QStringLiteral(" ") + unit));
    KeepResponsive(m_form, changed);
}
