/*
 * Edits a TDateFilter through a pointer kept from LoadDate until TakeOver, so the item has to be
 * loaded before OK and must outlive the dialog. The item stays unchanged while the user edits;
 * TakeOver writes the operator and date into it and then saves it to the settings.
 */
#include "toolkit/filter/Global_FilterDate.h"

#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TGlobal_FilterDate_Form* Global_FilterDate_Form = nullptr;

namespace {
// One list feeds both the drop-down and the check in TakeOver, so every operator offered is also
// accepted.
const QStringList& Operators()
{
    static const QStringList operators{QStringLiteral("="),  QStringLiteral(">"),  QStringLiteral("<"),
                                       QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")};
    return operators;
}
} // namespace

TGlobal_FilterDate_Form::TGlobal_FilterDate_Form(QWidget* parent)
    : TGlobal_FilterValue_Form(QStringLiteral("Global_FilterDate_Form"), false, parent)
{
    auto* row = new QHBoxLayout;
    EditOperator = new QComboBox(this);
    EditOperator->setObjectName(QStringLiteral("EditOperator"));
    // Being editable, the box can hold text outside the list, which is why TakeOver checks it.
    EditOperator->setEditable(true);
    EditOperator->addItems(Operators());
    EditOperator->setFixedWidth(64);
    m_dateRow = NewFilterDateEdit(this, QStringLiteral("EditDate"), true, false);
    EditDate = FilterDateEditOf(m_dateRow);
    row->addWidget(EditOperator);
    row->addWidget(m_dateRow, 1);
    Body()->addLayout(row);
    FinishCreation();
}

TGlobal_FilterDate_Form::~TGlobal_FilterDate_Form()
{
    if (Global_FilterDate_Form == this)
        Global_FilterDate_Form = nullptr;
}

void TGlobal_FilterDate_Form::LoadDate(TDateFilter* iDateFilter)
{
    iActiveDateFilter = iDateFilter;
    setWindowTitle(iDateFilter->Caption);
    if (auto* clear = m_dateRow->findChild<QWidget*>(QStringLiteral("EditDateClear")))
        clear->setVisible(iDateFilter->ShowClear);
    if (!iDateFilter->ShowOperator) {
        // The date takes the place of the list.
        EditOperator->hide();
        // With a size hint of 150 and the list's fixed width of 64, the minimum becomes 150 + 64 +
        // 8 = 222.
        m_dateRow->setMinimumWidth(m_dateRow->sizeHint().width() + EditOperator->width() + 8);
    }
    EditOperator->setCurrentText(iDateFilter->Operator);
    SetFilterEditDate(EditDate, iDateFilter->ValueDate);
}

void TGlobal_FilterDate_Form::TakeOver()
{
    CommitEdits();
    TDateFilter* f = iActiveDateFilter;
    if (f->ShowOperator) {
        const QString op = EditOperator->currentText();
        // Typed text that is not in the list, such as "=>", is stored as ">=". When the operator
        // is hidden, this block is skipped and the item keeps the one it had.
        f->Operator = Operators().contains(op) ? op : QStringLiteral(">=");
    }
    f->ValueDate = FilterEditDate(EditDate);
    Global_FilterRegistry_Form->SaveDateFilterToRegistry(f);
}
