/*
 * Runs the modal dialogs and turns the user's answer into one call on a view or a storage.
 * GoToDateDialog reads the view for its presets and changes it only after OK. DeleteEventAsked
 * chooses between deleting at once and going through AskSeriesDelete, which itself deletes nothing
 * and just reports the choice. The dialogs live on the stack and nothing is kept between calls.
 */
#include "platform/scheduler/SchedulerDialogs.h"

#include "platform/scheduler/SchedulerStorage.h"
#include "platform/scheduler/SchedulerView.h"
#include "platform/state/Translate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QPushButton>

namespace {
QString Tr(const char* text) { return PlatformTr(QString::fromUtf8(text)); }
}

// iView is used without a null check, so it must exist. Cancelling leaves its date and mode
// untouched.
bool GoToDateDialog(TSchedulerView* iView, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("GoToDateDialog"));
    dialog.setWindowTitle(Tr("Gehe zu Datum"));
    auto* form = new QFormLayout(&dialog);
    auto* date = new QDateEdit(&dialog);
    date->setObjectName(QStringLiteral("EditDate"));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // Without a valid selection the view's own date is the preset.
    date->setDate(iView->SelStart().isValid() ? iView->SelStart().date() : iView->Date());
    auto* mode = new QComboBox(&dialog);
    mode->setObjectName(QStringLiteral("ComboViewMode"));
    // The order must match the numeric values of TSchedulerViewMode: the current mode is
    // preselected by its number, and the chosen item's number is cast back to the mode after OK.
    const char* const modes[] = {"Tage", "Arbeitswoche", "Woche", "Monat", "Jahr", "Zeitraster"};
    for (int i = 0; i < 6; ++i)
        mode->addItem(Tr(modes[i]), i);
    mode->setCurrentIndex(int(iView->ViewMode()));
    form->addRow(Tr("Datum:"), date);
    form->addRow(Tr("Ansicht:"), mode);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Abbrechen"));
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    iView->GoToDate(date->date(), TSchedulerViewMode(mode->currentData().toInt()));
    return true;
}

TSeriesDeleteChoice AskSeriesDelete(const TSchedulerEvent& iEvent, QWidget* parent)
{
    // The caption is inserted after translation, so a translated text has to keep the %1.
    QMessageBox box(QMessageBox::Question, Tr("Bestätigung"),
                    Tr("\"%1\" gehört zu einer Terminserie. Nur dieses Vorkommen oder die ganze Serie löschen?")
                        .arg(iEvent.Caption),
                    QMessageBox::NoButton, parent);
    QPushButton* occurrence = box.addButton(Tr("Dieses Vorkommen löschen"), QMessageBox::AcceptRole);
    QPushButton* series = box.addButton(Tr("Die ganze Serie löschen"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(Tr("Abbrechen"), QMessageBox::RejectRole);
    box.setDefaultButton(occurrence);
    // Escape and the window's close button count as this button, so dismissing the box ends in
    // sdCancel below.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == occurrence)
        return TSeriesDeleteChoice::sdOccurrence;
    if (box.clickedButton() == series)
        return TSeriesDeleteChoice::sdSeries;
    return TSeriesDeleteChoice::sdCancel;
}

bool DeleteEventAsked(TSchedulerStorage* iStorage, const TSchedulerEventPtr& iEvent, QWidget* parent)
{
    if (!iStorage || !iEvent)
        return false;
    if (!iEvent->IsRecurring()) {
        iStorage->DeleteEvent(iEvent);
        return true;
    }
    // An occurrence or exception knows its series just by ParentID, so the storage has to look the
    // pattern up.
    TSchedulerEventPtr pattern = iEvent->IsPattern() ? iEvent : iStorage->Pattern(*iEvent);
    // A pattern stands for the whole series, so it is deleted without a question.
    switch (iEvent->IsPattern() ? TSeriesDeleteChoice::sdSeries : AskSeriesDelete(*iEvent, parent)) {
    case TSeriesDeleteChoice::sdOccurrence:
        iStorage->DeleteEvent(iEvent);
        return true;
    case TSeriesDeleteChoice::sdSeries:
        // When no pattern was found for the event, the event alone is deleted.
        if (pattern)
            iStorage->DeleteEvent(pattern);
        else
            iStorage->DeleteEvent(iEvent);
        return true;
    case TSeriesDeleteChoice::sdCancel:
        break;
    }
    return false;
}
