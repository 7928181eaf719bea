#pragma once
// The two dialogs of the time recording window that write many days at
// once: "Zeitraum setzen" (the same attendance into every ticked weekday of
// a period) and "Zeiten aus Kalender übernehmen" (attendance and project
// hours of the logged-in user derived from his appointments). Both refuse a
// period that begins or ends on a locked day, set LastDialogResult to 0
// after a completed run and close. Their options are stored on every close.
#include "organizer/time/TI_Time.h"
#include "platform/forms/Forms.h"

#include <QDate>

class QCheckBox;
class QDateEdit;
class QDoubleSpinBox;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class TSchedulerStorage;

class TTI_TimeEditArray_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TTI_TimeEditArray_Form(QWidget* parent = nullptr);
    ~TTI_TimeEditArray_Form() override;

    void LoadSYSUSR(const QString& iSYSUSR, const QDate& iSYSDAT, const QDate& iFixDate);
    // The dialog's values.
    kc::organizer::TPeriodValues Values() const;

    QDateEdit* EditFrom = nullptr;
    QDateEdit* EditTo = nullptr;
    QTimeEdit* EditStart = nullptr;
    QTimeEdit* EditEnd = nullptr;
    QDoubleSpinBox* EditABZSTD = nullptr;
    QDoubleSpinBox* EditURLSTD = nullptr;
    QDoubleSpinBox* EditKRASTD = nullptr;
    QDoubleSpinBox* EditWEISTD = nullptr;
    QDoubleSpinBox* EditSONSTD = nullptr;
    QPlainTextEdit* EditNOTICE = nullptr;
    QCheckBox* CheckDay[7] = {};
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;

    void OKClick();

    QString iActiveSYSUSR;
    QDate iActiveFixDate;

protected:
    void done(int r) override;
};

class TTI_TimeScheduler_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TTI_TimeScheduler_Form(QWidget* parent = nullptr);
    ~TTI_TimeScheduler_Form() override;

    void LoadTime(const QDate& iStartDate, TSchedulerStorage* iStorage, const QDate& iFixDate);
    kc::organizer::TTakeOverOptions Options() const;

    QDateEdit* EditStartDate = nullptr;
    QDateEdit* EditEndDate = nullptr;
    QCheckBox* CheckAllDay = nullptr;
    QTimeEdit* EditWorkStart = nullptr;
    QTimeEdit* EditWorkEnd = nullptr;
    QCheckBox* CheckTime = nullptr;
    QCheckBox* CheckProject = nullptr;
    QCheckBox* CheckInfo = nullptr;
    QCheckBox* CheckDelete = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;

    void OKClick();

    TSchedulerStorage* iActiveStorage = nullptr;
    QDate iActiveFixDate;

protected:
    void done(int r) override;
};

// The question before a take-over, naming what it writes and replaces.
QString TakeOverQuestion(const kc::organizer::TTakeOverCounts& iCounts);
