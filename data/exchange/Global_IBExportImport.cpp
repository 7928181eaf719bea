/*
 * Drives a database export or import from a window: it asks for the file and the confirmations,
 * hands the work to ExportDatabase or ImportDatabase, and turns their results into messages. Two
 * scope objects frame a run. One puts up the status window that the progress callbacks find
 * through the global Global_Status_Form, the other keeps the database events unregistered during
 * an import. The flag m_working covers export and import alike, so neither starts while the other
 * is under way. An import that loaded ends with the checks on the main transaction and, unless
 * CheckNoRestart is ticked, with the end of the program.
 */
#include "data/exchange/Global_IBExportImport.h"
#include "data/exchange/IBExportFileSet.h"
#include "data/exchange/IBExportImportWork.h"
#include "data/exchange/IBImportRules.h"

#include "core/app/Global_Bar.h"
#include "core/app/Global_Status.h"
#include "core/app/Start.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Installation.h"
#include "platform/forms/Guard.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBEvents.h"
#include "platform/ib/IBSecurityService.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

QString Tr(const char* text) { return TranslateText(QString::fromUtf8(text)); }

// The status window of one run: made, labelled and shown here, released on
// every way out.
class TStatusScope {
public:
    explicit TStatusScope(const QString& caption)
    {
        // The window goes into the global first, because the callbacks made by StatusReport and
        // ShowRecordNumber look for it there. The member keeps its own reference for the release.
        Global_Status_Form = new TGlobal_Status_Form();
        m_form = Global_Status_Form;
        m_form->SetCaption(QStringLiteral(" ") + caption);
        m_form->Label1->setText(Tr("Tabelle"));
        m_form->Label2->setText(Tr("Datensatz"));
        m_form->Label3->clear();
        m_form->Label4->clear();
        m_form->show();
        KeepResponsive(m_form, true);
    }
    ~TStatusScope()
    {
        if (m_form)
            m_form->Release();
    }
    TStatusScope(const TStatusScope&) = delete;
    TStatusScope& operator=(const TStatusScope&) = delete;
    TGlobal_Status_Form* Form() const { return m_form; }

private:
    // A guarded pointer: it turns null when the window is destroyed by other means, and the
    // destructor then releases nothing.
    QPointer<TGlobal_Status_Form> m_form;
};

// The registrations of the connection's database events, off while the
// import runs and on again afterwards, whatever way it ends.
class TEventsOff {
public:
    TEventsOff()
    {
        // Events that are not registered now are passed over and not noted, so the destructor does
        // not switch on what was off before the import.
        for (IBEvents* events : std::as_const(MainConnector.Events))
            if (events && events->Registered()) {
                events->UnRegisterEvents();
                m_off << events;
            }
    }
    ~TEventsOff()
    {
        for (IBEvents* events : std::as_const(m_off)) {
            // The try stands inside the loop: one registration that fails does not keep the others
            // from coming back, and an EIBError leaving a destructor would end the program.
            try {
                if (events)
                    events->RegisterEvents();
            } catch (const EIBError&) {
                // the next start registers them
            }
        }
    }
    TEventsOff(const TEventsOff&) = delete;
    TEventsOff& operator=(const TEventsOff&) = delete;

private:
    // Guarded pointers, since an events object may be deleted between the two loops; its entry is
    // then null and is skipped.
    QList<QPointer<IBEvents>> m_off;
};

QPushButton* Button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QCheckBox* Check(const QString& text, const char* name, QWidget* parent, bool checked)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(checked);
    return c;
}

// A page of the page control with its layout.
QWidget* AddPage(QTabWidget* pages, const char* name, const QString& caption, QVBoxLayout*& layout)
{
    // Made without a parent: addTab takes the page over, and the tab widget deletes it. The layout
    // goes back through the reference parameter so that the caller can fill the page.
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    pages->addTab(page, caption);
    layout = new QVBoxLayout(page);
    return page;
}

// The button of a page, at its bottom left.
QPushButton* AddPageButton(QVBoxLayout* page, const QString& text, const char* name, QWidget* parent)
{
    // The stretch takes the free height above the button, so this must be called after the page's
    // other widgets are added. The second stretch, in the row, holds the button at the left.
    page->addStretch(1);
    QPushButton* button = Button(text, name, parent);
    auto* row = new QHBoxLayout;
    row->addWidget(button);
    row->addStretch(1);
    page->addLayout(row);
    return button;
}

QString UncheckedSetText(bool preDelete)
{
    return Tr("Die Exportdatei trägt keine Prüfmarken (sie wurde von einer älteren Version geschrieben). Ob sie "
              "vollständig ist, kann nicht geprüft werden: was in ihr fehlt, fehlt nach dem Import auch in der "
              "Datenbank.")
           + QStringLiteral("\n\n")
           + (preDelete ? Tr("Vor dem Import werden alle Daten der Datenbank gelöscht.") + QStringLiteral("\n\n")
                        : QString())
           + Tr("Trotzdem importieren?");
}

// The closing sentence promises an unchanged database, so this text fits only a file refused
// beforehand or a result whose Loaded is false, which are its two uses.
QString NotLoadedText(const QString& reason)
{
    return reason + QStringLiteral("\n\n") + Tr("Der Import wurde nicht ausgeführt. Die Datenbank ist unverändert.");
}

} // namespace

// The captions are set in German first and translated in one pass near the end, so a widget added
// later in the constructor than TranslateForm would miss that pass.
TGlobal_IBExportImport_Form::TGlobal_IBExportImport_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("Global_IBExportImport_Form"));
    SetCaption(QStringLiteral("Datenbank Export/Import"));
    resize(520, 360);

    auto* main = new QVBoxLayout(this);
    LabelHeader = MakeHeaderLabel(this);
    main->addWidget(LabelHeader);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    main->addWidget(PageControl, 1);

    QVBoxLayout* exportPage = nullptr;
    TabExport = AddPage(PageControl, "TabExport", QStringLiteral("Export"), exportPage);
    CheckExportUsers = Check(QStringLiteral("Benutzerrechte mit exportieren"), "CheckExportUsers", TabExport, true);
    exportPage->addWidget(CheckExportUsers);
    LabelHint1 = new QLabel(QStringLiteral("Hinweis:"), TabExport);
    LabelHint1->setObjectName(QStringLiteral("LabelHint1"));
    LabelHint1->setFont(LabelHeader->font());
    LabelHint2 = new QLabel(QStringLiteral("Speichern Sie die Exportdatei in einen leeren Ordner, da an dieser Stelle "
                                           "noch weitere Dateien angelegt werden."),
                            TabExport);
    LabelHint2->setObjectName(QStringLiteral("LabelHint2"));
    LabelHint2->setWordWrap(true);
    exportPage->addSpacing(8);
    exportPage->addWidget(LabelHint1);
    exportPage->addWidget(LabelHint2);
    ButtonExport = AddPageButton(exportPage, QStringLiteral("Exportieren"), "ButtonExport", TabExport);

    QVBoxLayout* importPage = nullptr;
    TabImport = AddPage(PageControl, "TabImport", QStringLiteral("Import"), importPage);
    CheckPreDelete = Check(QStringLiteral("Vor Import Datenbank löschen"), "CheckPreDelete", TabImport, true);
    CheckIgnoreError = Check(QStringLiteral("Importfehler ignorieren"), "CheckIgnoreError", TabImport, false);
    // The load always runs without the triggers' work: the set holds what
    // they wrote, and running them again would change or double it. They
    // skip it for the import's own transaction only, never switched off.
    CheckStopTrigger = Check(QStringLiteral("Schneller Import (ohne Trigger)"), "CheckStopTrigger", TabImport, true);
    CheckStopTrigger->setEnabled(false);
    CheckNoRestart = Check(QStringLiteral("Nicht beenden"), "CheckNoRestart", TabImport, false);
    for (QCheckBox* c : {CheckPreDelete, CheckIgnoreError, CheckStopTrigger, CheckNoRestart})
        importPage->addWidget(c);
    // Hidden until Shift+Pause (FormKeyDown). CheckNoRestart counts even while hidden: its state
    // decides at the end of an import whether the program quits.
    CheckStopTrigger->hide();
    CheckNoRestart->hide();
    ButtonImport = AddPageButton(importPage, QStringLiteral("Importieren"), "ButtonImport", TabImport);

    QVBoxLayout* otherPage = nullptr;
    TabOther = AddPage(PageControl, "TabOther", QStringLiteral("Sonstiges"), otherPage);
    CheckStepMode = Check(QStringLiteral("Verarbeitungsschritte bestätigen"), "CheckStepMode", TabOther, false);
    otherPage->addWidget(CheckStepMode);
    ButtonStartTrigger = AddPageButton(otherPage, QStringLiteral("Trigger aktivieren"), "ButtonStartTrigger", TabOther);
    ButtonStartTrigger->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtnCancel = Button(QStringLiteral("Schliessen"), "BitBtnCancel", this);
    buttons->addWidget(BitBtnCancel);
    main->addLayout(buttons);

    connect(ButtonExport, &QPushButton::clicked, this, Guarded(this, &TGlobal_IBExportImport_Form::ButtonExportClick));
    connect(ButtonImport, &QPushButton::clicked, this, Guarded(this, &TGlobal_IBExportImport_Form::ButtonImportClick));
    connect(ButtonStartTrigger, &QPushButton::clicked, this,
            Guarded(this, &TGlobal_IBExportImport_Form::ButtonStartTriggerClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, [this] { Release(); });

    // Users come from the server's user administration: not through the
    // embedded engine, and not without a server to ask.
    auto* security = qobject_cast<IBSecurityService*>(MainConnector.Security);
    // Replaces the tick set when the box was made. The cast gives null when there is no security
    // service of this type, and the box then starts unticked; the user can still tick it.
    CheckExportUsers->setChecked(!MainConnector.Embedded && security && !security->ServerName.isEmpty());
    PageControl->setCurrentWidget(TabExport);
    TranslateForm(this);
    // Copied after TranslateForm, so that the header shows the caption as the translation left it.
    LabelHeader->setText(Caption());
    TGlobal_Layout_Form::SetFormStyle(this);
}

TGlobal_IBExportImport_Form::~TGlobal_IBExportImport_Form() = default;

QString TGlobal_IBExportImport_Form::ChooseFile(bool save)
{
    // PresetFile is not cleared here: once set, it answers for every later export and import until
    // it is emptied. An empty result means the dialog was cancelled, and both callers then return
    // before anything has changed.
    if (!PresetFile.isEmpty())
        return PresetFile;
    // The tenant dialog runs the import with this window unshown: the dialog
    // then belongs to the window in front.
    QWidget* parent = isVisible() || !QApplication::activeWindow() ? this : QApplication::activeWindow();
    QFileDialog dialog(parent, save ? TGlobal_Layout_Form::SaveDialogTitle() : TGlobal_Layout_Form::OpenDialogTitle());
    dialog.setObjectName(save ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet, loading needs an existing file. With the
    // default suffix below, a typed "backup" becomes "backup.txt".
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters({Tr("Text Datei") + QStringLiteral(" (*.txt)"), Tr("Alle Dateien") + QStringLiteral(" (*)")});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    const QString backup = ProgramFolder + QStringLiteral("/Backup");
    if (save)
        QDir().mkpath(backup);
    // The Backup folder is created for saving only, so an import without one opens in the program
    // folder instead.
    dialog.setDirectory(QDir(backup).exists() ? backup : ProgramFolder);
    dialog.selectFile(ProductName + QStringLiteral(".txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void TGlobal_IBExportImport_Form::ShowRecordNumber(int number)
{
    if (!Global_Status_Form)
        return;
    // Called for each record, but the label changes at 1, 10, 20 and so on: after 25 records it
    // reads 20. KeepResponsive below still runs for every record.
    if (number == 1 || number % 10 == 0)
        Global_Status_Form->Label4->setText(QString::number(number) + QString(20, QLatin1Char(' ')));
    KeepResponsive(Global_Status_Form);
}

TExportImportReport TGlobal_IBExportImport_Form::StatusReport()
{
    // Table and State look up the global window when they are called and do nothing without one.
    // Record and Step hold this form's pointer, so the form must outlive the run that uses the
    // report.
    TExportImportReport report;
    // A table or a state shows at once: the work after it can take long
    // without a row to count (deleting, building the indexes).
    report.Table = [](const QString& t) {
        if (Global_Status_Form) {
            Global_Status_Form->Label3->setText(t);
            KeepResponsive(Global_Status_Form, true);
        }
    };
    report.State = [](const QString& s) {
        if (Global_Status_Form) {
            Global_Status_Form->Label4->setText(s);
            KeepResponsive(Global_Status_Form, true);
        }
    };
    report.Record = [this](int n) { ShowRecordNumber(n); };
    report.Step = [this](const QString& s) { StepMessage(s); };
    return report;
}

void TGlobal_IBExportImport_Form::StepMessage(const QString& text)
{
    if (CheckStepMode->isChecked())
        ShowMessage(text);
}

void TGlobal_IBExportImport_Form::ButtonExportClick()
{
    // Set only once a file is chosen, so the cancelled dialog below needs no reset.
    if (m_working)
        return;
    const QString file = ChooseFile(true);
    if (file.isEmpty())
        return;
    m_working = true;
    iExportUsers.clear();
    bool done = false;
    // Together with done this tells three endings apart: done and empty is full success, done with
    // a text means the data was written but the users were not, and not done means a catch below
    // has already shown its message.
    QString usersError;
    {
        TWaitCursor wait;
        TStatusScope status(Tr("Datenbank Export"));
        TExportOptions options;
        options.DatabaseVersion = MainConnector.DatabaseVersion;
        options.NoExport = MainConnector.NoExport;
        options.Users = CheckExportUsers->isChecked();
        options.Security = qobject_cast<IBSecurityService*>(MainConnector.Security);
        const TExportImportReport report = StatusReport();
        try {
            usersError = ExportDatabase(MainConnector.Database, file, options, report);
            done = true;
        } catch (const EIBError& e) {
            // The status window is hidden before the message, because the scope releases it only
            // after the user has closed that message.
            status.Form()->hide();
            ShowMessage(Tr("Ein Datenbankfehler ist aufgetreten.") + QStringLiteral("\n\n") + e.UserMessage());
        } catch (const std::runtime_error& e) {
            status.Form()->hide();
            ShowMessage(QString::fromStdString(e.what()));
        }
    }
    // Reset after the block, when the wait cursor and the status window are gone, and before the
    // closing message.
    m_working = false;
    if (done && usersError.isEmpty())
        ShowMessage(Tr("Fertig"));
    else if (done)
        ShowMessage(Tr("Die Daten wurden exportiert, die Benutzer nicht.") + QStringLiteral("\n\n") + usersError);
}

void TGlobal_IBExportImport_Form::ButtonImportClick()
{
    if (m_working)
        return;
    const QString file = ChooseFile(false);
    if (file.isEmpty())
        return;
    // A file that is no set is refused before any question.
    const ExportFileSet::TSetCheck outline = ExportFileSet::OutlineSet(file);
    // An empty error does not prove the set whole: OutlineSet returns at once when the last line
    // is an end mark, without reading the blocks before it.
    if (!outline.Error.isEmpty()) {
        ShowMessage(NotLoadedText(outline.Error));
        return;
    }
    // The questions come before m_working is set, so answering no can simply return.
    if (!AskYesNo(Tr("Sind Sie wirklich sicher?"), Tr("Bestätigung")))
        return;
    // A set of an older version has no marks: whether it is whole cannot be
    // checked, so the user decides before anything is deleted.
    if (!outline.Marked && !AskYesNo(UncheckedSetText(CheckPreDelete->isChecked()), Tr("Bestätigung")))
        return;
    m_working = true;
    iNewUsers.clear();
    iVersion = 0;
    TImportResult result;
    {
        // Lives in the outer block: the events stay off while the results are shown and come back
        // before RunImportChecks. The status window and wait cursor sit in the inner block and are
        // gone before the first message.
        TEventsOff events;
        {
            TWaitCursor wait;
            TStatusScope status(Tr("Datenbank Import"));
            TImportOptions options;
            options.PreDelete = CheckPreDelete->isChecked();
            options.IgnoreError = CheckIgnoreError->isChecked();
            options.NoDeleteTables = NoDeleteTables;
            // With the embedded engine the import gets no security service, as there is no server
            // whose users it could create.
            options.Security = MainConnector.Embedded ? nullptr : qobject_cast<IBSecurityService*>(MainConnector.Security);
            options.NewUserPassword = InstallationImportUserPassword();
            result = ImportDatabase(MainConnector.Database, file, options, StatusReport());
        }
        iVersion = result.Version;
        // Nothing was loaded, so neither the checks nor the restart follow. The flag must be reset
        // by hand on this way out, while the events come back through their scope.
        if (!result.Loaded) {
            m_working = false;
            ShowMessage(NotLoadedText(result.Error));
            return;
        }
        // Errors with users, refused privilege lines and new users are reported on top of a loaded
        // database; none of them stops the steps that follow.
        for (const QString& error : std::as_const(result.UserErrors))
            ShowMessage(error);
        if (!result.RefusedLines.isEmpty())
            ShowMessage(Tr("Diese Zeilen der Datei \"UserPrivileges.txt\" sind keine Rechte, wie der Export sie "
                           "schreibt, und wurden nicht ausgeführt:")
                        + QStringLiteral("\n\n") + result.RefusedLines.join(QLatin1Char('\n')));
        // Two new users A and B give "A", CR LF, "B", CR LF. The text stays in the member after
        // the message and is emptied when the next import starts.
        for (const QString& user : std::as_const(result.NewUsers))
            iNewUsers += user + QStringLiteral("\r\n");
        if (!iNewUsers.isEmpty())
            ShowMessage(Tr("Benutzer wurden neu angelegt.") + QStringLiteral("\n\n")
                        + Tr("Die Passwörter müssen neu vergeben werden") + QStringLiteral(":\n\n") + iNewUsers);
    }
    if (MainConnector.Transaction)
        RunImportChecks(MainConnector.Transaction);
    // Held until the checks are through, so that no other run can start between the load and them.
    m_working = false;
    if (!CheckNoRestart->isChecked()) {
        ShowMessage(Tr("Import abgeschlossen. Die Anwendung wird nun beendet.") + QLatin1Char('\n')
                    + Tr("Starten Sie %s neu.").replace(QStringLiteral("%s"), ProductName));
        QuitProgramLater();
    }
}

void TGlobal_IBExportImport_Form::ButtonStartTriggerClick()
{
    if (!MainConnector.Transaction)
        return;
    QString error;
    {
        TWaitCursor wait;
        // The transaction must be running before UserTriggers reads the trigger list through it.
        // That list is complete before the first trigger is switched.
        MainConnector.Transaction->EnsureStarted();
        for (const QString& trigger : UserTriggers(MainConnector.Transaction, false)) {
            try {
                SetTriggerState(MainConnector.Transaction, trigger, true);
            } catch (const EIBError& e) {
                // The first failure ends the loop: the triggers after it are not tried, and its
                // text is shown in place of "Fertig".
                error = e.Message();
                break;
            }
        }
    }
    ShowMessage(error.isEmpty() ? Tr("Fertig")
                                : Tr("Ein Datenbankfehler ist aufgetreten.") + QStringLiteral("\n\n") + error);
}

void TGlobal_IBExportImport_Form::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F8:
        // Goes through the button, so the keys close the window in the same way as a click.
        BitBtnCancel->click();
        event->accept();
        break;
    case Qt::Key_Pause:
        // Compared for equality, so Shift must be the only modifier: Ctrl+Shift+Pause does not
        // count and goes on to the base class, like Pause alone.
        if (event->modifiers() == Qt::ShiftModifier) {
            // Becomes visible but stays disabled, so its tick can be seen and not changed.
            CheckStopTrigger->show();
            CheckNoRestart->show();
            ButtonStartTrigger->show();
            event->accept();
            break;
        }
        [[fallthrough]];
    default:
        TForm::FormKeyDown(event);
    }
}
