/*
 * Lets the user import holidays from a text file or delete them, while the database work is done
 * by ImportHolidays and DeleteHolidays. Both paths first ask MayWriteAppointments, then work under
 * a wait cursor, refresh an open calendar and finally show a message. The import additionally runs
 * a status window that the work feeds through a callback after each line.
 */
#include "sync/import/EX_Holiday.h"

#include "core/app/Global_Bar.h"
#include "core/app/Global_Status.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "organizer/calendar/UN_Scheduler.h"
#include "platform/forms/Guard.h"
#include "sync/import/EX_HolidayWork.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Exchange;

namespace {

// Passes when the table of appointments is not reported as read-only. It also passes while
// Global_DBFunctions_Form does not exist, since there is then nothing to ask.
bool MayWriteAppointments()
{
    return !Global_DBFunctions_Form || !Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_CL00001"), true);
}

// The calendar window need not exist; without it there is nothing to redraw.
void RefreshCalendar()
{
    if (UN_Scheduler_Form)
        UN_Scheduler_Form->UpdateScheduler();
}

} // namespace

TEX_Holiday_Form::TEX_Holiday_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("EX_Holiday_Form"));
    setWindowTitle(QStringLiteral("Feiertage"));
    auto* main = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("Eine Zeile je Feiertag: Datum, Tabulator, Bezeichnung und, wenn gewünscht, "
                                           "Tabulator und Farbe (white, red, lightred, yellow, blue)."),
                            this);
    hint->setObjectName(QStringLiteral("LabelHint"));
    hint->setWordWrap(true);
    main->addWidget(hint);
    ButtonImport = new QPushButton(QStringLiteral("Feiertage importieren"), this);
    ButtonImport->setObjectName(QStringLiteral("ButtonImport"));
    ButtonDelete = new QPushButton(QStringLiteral("Feiertage löschen"), this);
    ButtonDelete->setObjectName(QStringLiteral("ButtonDelete"));
    BitBtnCancel = new QPushButton(QStringLiteral("Schliessen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    main->addWidget(ButtonImport);
    main->addWidget(ButtonDelete);
    main->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtnCancel);
    main->addLayout(bottom);
    resize(380, 200);
    connect(ButtonImport, &QPushButton::clicked, this, Guarded([this] { ButtonImportClick(); }));
    connect(ButtonDelete, &QPushButton::clicked, this, Guarded([this] { ButtonDeleteClick(); }));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
}

TEX_Holiday_Form::~TEX_Holiday_Form() = default;

void TEX_Holiday_Form::ButtonImportClick()
{
    if (!MayWriteAppointments())
        return;
    QFileDialog dialog(this, TGlobal_Layout_Form::OpenDialogTitle());
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilters({TranslateText(QStringLiteral("Text Datei")) + QStringLiteral(" (*.txt)"),
                           TranslateText(QStringLiteral("Alle Dateien")) + QStringLiteral(" (*)")});
    // A cancelled dialog and an empty selection both end here, so first() below always has an
    // element.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    ImportFile(dialog.selectedFiles().first());
}

void TEX_Holiday_Form::ImportFile(const QString& iFileName)
{
    // Checked again although ButtonImportClick has done so, because ImportFile is public and can
    // be called with a file name directly.
    if (!MayWriteAppointments())
        return;
    THolidayResult result;
    {
        Global_Status_Form = new TGlobal_Status_Form();
        // The QPointer turns null when the window is destroyed. That can happen while
        // KeepResponsive lets events through, so the pointer is tested before each later use.
        QPointer<TGlobal_Status_Form> status = Global_Status_Form;
        status->SetCaption(QStringLiteral(" ") + TranslateText(QStringLiteral("Datei laden")));
        status->Label1->setText(TranslateText(QStringLiteral("Datensatz")));
        status->Label2->clear();
        status->Label3->clear();
        status->Label4->clear();
        status->show();
        TWaitCursor wait;
        // The callback only touches the display. If the status window has gone, it returns early
        // and the import carries on without progress.
        result = ImportHolidays(MainConnector.Transaction, CurrentMANDAT, MainConnector.User, iFileName, [&status](int line) {
            if (!status)
                return;
            status->Label3->setText(QString::number(line) + QString(16, QLatin1Char(' ')));
            KeepResponsive(status);
        });
        if (status)
            status->Release();
        // Runs whatever the outcome; after an import that failed the calendar simply shows the
        // unchanged appointments again.
        RefreshCalendar();
    }
    // Outside the block, so that the wait cursor has ended before the message waits for the user.
    // The text covers success and failure alike.
    ShowMessage(HolidayResultText(result));
}

void TEX_Holiday_Form::ButtonDeleteClick()
{
    if (!MayWriteAppointments())
        return;
    if (!AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    {
        // Reached only after the rights and the confirmation; DeleteHolidays commits, so there is
        // no way back from here.
        TWaitCursor wait;
        DeleteHolidays(MainConnector.Transaction, CurrentMANDAT);
        RefreshCalendar();
    }
    ShowMessage(TranslateText(QStringLiteral("Fertig")));
}

void TEX_Holiday_Form::keyPressEvent(QKeyEvent* event)
{
    // F8 takes the same way out as "Schliessen".
    if (event->key() == Qt::Key_F8) {
        reject();
        return;
    }
    TDialogForm::keyPressEvent(event);
}
