#pragma once
// The paint boxes of the project windows: a deviation bar (the percent of a
// measure drawn by the bar painter in its negative mode) and the traffic
// light of an operation's remaining days, each framed in grey; the grid of
// measures and the date fields of the project editors.
#include "core/util/Money.h"

#include <QList>
#include <QString>
#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QVariant;

class TProjectBar : public QWidget {
public:
    // Named PaintBoxPZT_ followed by iName.
    TProjectBar(const QString& iName, QWidget* parent);
    void SetPercent(const Money& iPercent);
    Money Percent() const { return m_percent; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Money m_percent;
};

class TProjectGauge : public QWidget {
public:
    TProjectGauge(const QString& iName, QWidget* parent);
    // "+", "*" or "-".
    void SetSign(const QString& iSign);
    QString Sign() const { return m_sign; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_sign = QStringLiteral("+");
};

// One row of a grid of measures: the labels of plan, actual and deviation
// and the bar of the percent.
struct TMeasureRow {
    QString Measure;
    QList<QLabel*> Labels;       // plan (none when it is typed), actual, deviation
    QLineEdit* PlanEdit = nullptr; // the typed plan, where the plan is typed
    TProjectBar* Bar = nullptr;
};
// The grid of measures in iParent: the headers "Plan", "Ist", "Abweichung",
// "Abw. in %", then per measure (name, caption) its row; the bar of
// "LFDKOS" is named with iBarSuffix appended (it shows on two tabs).
// With iPlanTyped the plan is a text field (EditPLN_ and the measure).
QList<TMeasureRow> AddMeasureGrid(QWidget* iParent, const QList<std::pair<const char*, const char*>>& iRows,
                                  const QString& iBarSuffix, bool iPlanTyped = false);

// A date field whose lowest date, shown blank, stands for no date
// (ShowDateValue and DateEditValue read and fill it).
QDateEdit* MakeProjectDateEdit(QWidget* iParent, const char* iName);
