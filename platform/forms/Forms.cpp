/*
 * Carries the closing of windows, the result of dialogs and the reporting of exceptions. A close
 * event goes through RunCloseProtocol to the window's query and, if that agrees, to its close
 * handling; only then may the window be freed. A dialog's outcome is left in the global
 * LastDialogResult, and a std::exception that escapes event handling ends in ShowException.
 */
#include "platform/forms/Forms.h"
#include "platform/forms/DateTyping.h"
#include "platform/state/GlobalsReset.h"

#include "platform/state/LibraryTexts.h"
#include "platform/state/Translate.h"
#include "platform/ib/IBError.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>

#include <clocale>

int LastDialogResult = DialogResult::Cancelled;

TForm::TForm(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void TForm::FormCloseQuery(bool& canClose) { canClose = true; }

void TForm::FormClose() {}

void TForm::FormKeyDown(QKeyEvent* event) { event->ignore(); }

void TForm::Release()
{
    // Set before close(), because closeEvent reads it during that call. If the query refuses, it
    // stays set for the next close.
    FreeOnClose = true;
    close();
}

bool RunCloseProtocol(QCloseEvent* event, const std::function<void(bool&)>& closeQuery,
                      const std::function<void()>& closeHandler)
{
    bool canClose = true;
    closeQuery(canClose);
    if (!canClose) {
        event->ignore();
        return false;
    }
    closeHandler();
    event->accept();
    return true;
}

void TForm::closeEvent(QCloseEvent* event)
{
    const bool closes = RunCloseProtocol(
        event, [this](bool& canClose) { FormCloseQuery(canClose); }, [this] { FormClose(); });
    // The event is still being delivered to this object, so the deletion waits for the event loop.
    if (closes && FreeOnClose)
        deleteLater();
}

TDialogForm::TDialogForm(QWidget* parent) : TDialogBase(parent)
{
    LastDialogResult = DialogResult::Cancelled;
}

void TDialogForm::ModalOK()
{
    LastDialogResult = DialogResult::OK;
    accept();
}

void UseDecimalPointInCLibrary() { std::setlocale(LC_NUMERIC, "C"); }

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    UseDecimalPointInCLibrary();
    InstallLibraryTexts();
    InstallEditingConventions();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(e);
    }
    // After a caught exception the event counts as not handled. Exceptions not derived from
    // std::exception pass through the handler above.
    return false;
}

QString TApplication::ExceptionText(const std::exception& e)
{
    if (auto* ib = dynamic_cast<const EIBError*>(&e))
        return ib->UserMessage();
    return QString::fromLocal8Bit(e.what());
}

void TApplication::ShowException(const std::exception& e)
{
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), PlatformTr(ExceptionText(e)));
}

// --- start values ------------------------------------------------------------

namespace {
const kc::platform::TStartValues FormsStartValues(
    LastDialogResult);
}

void kc::platform::ResetFormsGlobals() { FormsStartValues.Restore(); }

namespace {
// The initialiser runs at program start and so registers the reset; the bool only gives the call a
// place to stand.
const bool FormsResetAdded = kc::platform::AddGlobalsReset("platform", &kc::platform::ResetFormsGlobals);
}

QLabel* MakeHeaderLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("LabelHeader"));
    label->setAlignment(Qt::AlignCenter);
    // Changing this copy does not touch the label until setFont hands it back.
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}
