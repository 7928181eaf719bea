/*
 * The text in the line edit is the only store of the number: Number parses it on demand, and
 * stepping writes a new text back. Steps are computed in scaled whole units, so no binary rounding
 * creeps in. The range limits the arrows alone, not what is typed.
 */
#include "platform/forms/DecimalSpinBox.h"

#include "platform/ib/FieldValues.h"

#include <QLineEdit>
#include <algorithm>
#include <limits>

namespace {
// 128 bits leave room for a 64-bit bound or step times 10^18, the largest power used here.
__int128 Pow10(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}
} // namespace

TDecimalSpinBox::TDecimalSpinBox(QWidget* parent) : QAbstractSpinBox(parent)
{
    connect(lineEdit(), &QLineEdit::textChanged, this, &TDecimalSpinBox::TextChanged);
    // Numbers line up as in the cells and fields that show them.
    lineEdit()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TDecimalSpinBox::SetDecimals(int decimals) { m_decimals = std::clamp(decimals, 0, 18); }

void TDecimalSpinBox::SetRange(qint64 minimum, qint64 maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

bool TDecimalSpinBox::InRange(const IBScaled& number) const
{
    if (m_maximum <= m_minimum)
        return true;
    return IBScaledCompare(number, IBScaled{m_minimum, 0}) >= 0 && IBScaledCompare(number, IBScaled{m_maximum, 0}) <= 0;
}

void TDecimalSpinBox::SetValue(const QVariant& value)
{
    // Remembered before the text is set, because setText sends TextChanged and a listener asking
    // Typed must already compare with the new text.
    m_shown = FieldValueText(TFieldType::ftBCD, value, QString());
    lineEdit()->setText(m_shown);
}

bool TDecimalSpinBox::Typed() const { return lineEdit()->text() != m_shown; }

std::optional<IBScaled> TDecimalSpinBox::Number() const
{
    if (lineEdit()->text().trimmed().isEmpty())
        return std::nullopt;
    return ReadScaledNumber(lineEdit()->text(), m_decimals);
}

void TDecimalSpinBox::stepBy(int steps)
{
    // From the number typed (an empty or unreadable text from 0), by whole
    // steps, kept within the range.
    const __int128 one = Pow10(m_decimals);
    // At 2 decimals "7,5" is 750 units and a step adds 100, giving 850, or "8,5".
    __int128 next = __int128(Number().value_or(IBScaled{0, m_decimals}).Units) + __int128(steps) * m_step * one;
    if (m_maximum > m_minimum)
        next = std::clamp(next, __int128(m_minimum) * one, __int128(m_maximum) * one);
    // Without a range nothing has limited the sum yet; one that does not fit 64 bits leaves the
    // text as it was.
    if (next > std::numeric_limits<qint64>::max() || next < std::numeric_limits<qint64>::min())
        return;
    lineEdit()->setText(FieldValueText(TFieldType::ftBCD, QVariant::fromValue(IBScaled{qint64(next), m_decimals}),
                                       QString()));
    selectAll();
}

QAbstractSpinBox::StepEnabled TDecimalSpinBox::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    if (m_maximum <= m_minimum)
        return StepUpEnabled | StepDownEnabled;
    const IBScaled number = Number().value_or(IBScaled{0, m_decimals});
    StepEnabled enabled = StepNone;
    // A number outside the range can only step towards it: with 10 to 20 and "5" typed, only up is
    // enabled, and stepBy then lands on 10.
    if (IBScaledCompare(number, IBScaled{m_maximum, 0}) < 0)
        enabled |= StepUpEnabled;
    if (IBScaledCompare(number, IBScaled{m_minimum, 0}) > 0)
        enabled |= StepDownEnabled;
    return enabled;
}
