#pragma once
// The spin editor of a decimal number (running costs, shares, percentages):
// the number is typed as every editor reads numbers (ReadScaledNumber:
// "7,5" and "7.5" are 7,5, "1.500" is 1500) and shown exactly as it is
// edited ("7,5", "1500", "0,125"); the arrows (and the Up and Down keys)
// step by whole numbers within the range. Whatever is typed stays as typed:
// the field it goes to reads it and refuses what is no number, so that
// nothing is cut or dropped without a word.
#include "platform/ib/IBExact.h"

#include <QAbstractSpinBox>
#include <QVariant>
#include <optional>

class TDecimalSpinBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TDecimalSpinBox(QWidget* parent = nullptr);

    // The decimals the number is read and stepped at (0 to 18); 2 unless set.
    void SetDecimals(int decimals);
    int Decimals() const { return m_decimals; }
    // The range of the arrows; minimum = maximum: none.
    void SetRange(qint64 minimum, qint64 maximum);
    qint64 Minimum() const { return m_minimum; }
    qint64 Maximum() const { return m_maximum; }
    // Whether a number lies in the range (always without one).
    bool InRange(const IBScaled& number) const;
    void SetSingleStep(qint64 step) { m_step = step; }

    // Shows the value (a scaled number, a whole number, a double; null as
    // an empty text) as it is edited; that text counts as not typed.
    void SetValue(const QVariant& value);
    // Whether the text differs from the one SetValue showed.
    bool Typed() const;
    // The text read at the decimals; nothing when it is empty or no number.
    std::optional<IBScaled> Number() const;

    void stepBy(int steps) override;

signals:
    void TextChanged(const QString& text);

protected:
    StepEnabled stepEnabled() const override;

private:
    int m_decimals = 2;
    qint64 m_minimum = 0;
    qint64 m_maximum = 0;
    qint64 m_step = 1;
    QString m_shown;
};
