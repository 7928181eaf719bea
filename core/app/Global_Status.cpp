/*
 * Builds a fixed-size tool window with two rows of caption and value labels, and keeps
 * Global_Status_Form from pointing at a window that has closed or been destroyed.
 */
#include "core/app/Global_Status.h"

#include <QLabel>

TGlobal_Status_Form* Global_Status_Form = nullptr;

TGlobal_Status_Form::TGlobal_Status_Form() : TStatusToolForm(QStringLiteral("Global_Status_Form"), 184, 72)
{
    SetCaption(QStringLiteral("Status"));
    const struct {
        QLabel** label;
        const char* name;
        int left, top;
    } labels[] = {{&Label1, "Label1", 16, 16}, {&Label2, "Label2", 16, 40}, {&Label3, "Label3", 96, 16},
                  {&Label4, "Label4", 96, 40}};
    // The left column ends at 16 + 72 = 88, 8 pixels before the right one, which ends at 96 + 80 =
    // 176 of 184.
    for (const auto& l : labels) {
        *l.label = new QLabel(this);
        (*l.label)->setObjectName(QLatin1String(l.name));
        (*l.label)->move(l.left, l.top);
        (*l.label)->resize(l.left == 16 ? 72 : 80, 17);
    }
    FormCreate();
}

TGlobal_Status_Form::~TGlobal_Status_Form()
{
    if (Global_Status_Form == this)
        Global_Status_Form = nullptr;
}

void TGlobal_Status_Form::FormClose()
{
    hide();
    if (Global_Status_Form == this)
        Global_Status_Form = nullptr;
}
