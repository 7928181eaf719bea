/*
 * Builds the dial window, fills it from the registry and places the typed number as a call on the
 * shared TAPILine. The Wählen button and Enter both end in DialClick, which records the number in
 * the history, works out the digits and leaves the resulting call in TAPICurrentCall, where
 * HangUpClick finds it. ShowNextAction moves the underline between the two call buttons. Edits to
 * the options and the history live in the window until closeEvent writes them back. While the
 * window exists, FM_TAPIDial_Form points to it, so the telephony events can reach it.
 */
#include "organizer/telephony/FM_TAPIDial.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "organizer/telephony/TAPI.h"
#include "organizer/telephony/UN_TAPI.h"
#include "platform/forms/Guard.h"
#include "platform/registry/Registry.h"
#include "platform/telephony/Telephony.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

TFM_TAPIDial_Form* FM_TAPIDial_Form = nullptr;

using namespace kc::organizer;

namespace {
const QString Section = QStringLiteral("TAPI");
const QString FormSection = QStringLiteral("Forms\\FM_TAPIDial_Form");
} // namespace

// Order matters here: ShowHistory and ShowNextAction use the number field and the call buttons
// without a null check, so the widgets come first, then the stored values, then style, size and
// translation.
TFM_TAPIDial_Form::TFM_TAPIDial_Form(QWidget* parent) : TDialogForm(parent)
{
    FM_TAPIDial_Form = this;
    setObjectName(QStringLiteral("FM_TAPIDial_Form"));
    setWindowTitle(QStringLiteral("TAPI Telefon"));
    auto* outer = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    outer->addWidget(PageControl, 1);

    // Tab "Nummer".
    auto* tabNumber = new QWidget(PageControl);
    tabNumber->setObjectName(QStringLiteral("TabNumber"));
    auto* numberLayout = new QVBoxLayout(tabNumber);
    EditTELNUM = new QComboBox(tabNumber);
    EditTELNUM->setObjectName(QStringLiteral("EditTELNUM"));
    EditTELNUM->setEditable(true);
    // The list mirrors m_history alone; with another policy the combo box would add typed text to
    // its list by itself on Enter.
    EditTELNUM->setInsertPolicy(QComboBox::NoInsert);
    EditTELNUM->setMaxVisibleItems(20);
    // The inner line edit gets the key presses while the field has the focus, so the filter has to
    // sit there and not on the combo box.
    EditTELNUM->lineEdit()->installEventFilter(this);
    numberLayout->addWidget(EditTELNUM);
    auto* keypad = new QGridLayout;
    const QString keys = QStringLiteral("1234567890");
    // Three keys to a row: "1" has i = 0 and lands in row 0, column 0; "0" has i = 9 and lands in
    // row 3, column 0. That leaves columns 1 and 2 of the last row for "Löschen".
    for (int i = 0; i < keys.size(); ++i) {
        auto* key = new QPushButton(keys.mid(i, 1), tabNumber);
        key->setObjectName(QStringLiteral("ButtonDigit") + keys.at(i));
        // An auto-default button in a dialog clicks itself on Enter. It is switched off for the
        // buttons here so that Enter is left to keyPressEvent, which dials.
        key->setAutoDefault(false);
        keypad->addWidget(key, i / 3, i % 3);
        DigitButtons << key;
        // The digit is captured by value because the loop variable is gone when the click comes.
        // It is appended at the end of the text, wherever the cursor stands.
        connect(key, &QPushButton::clicked, this, [this, digit = keys.at(i)] {
            EditTELNUM->setEditText(EditTELNUM->currentText() + digit);
        });
    }
    ButtonBack = new QPushButton(QStringLiteral("Löschen"), tabNumber);
    ButtonBack->setObjectName(QStringLiteral("ButtonBack"));
    ButtonBack->setAutoDefault(false);
    keypad->addWidget(ButtonBack, 3, 1, 1, 2);
    connect(ButtonBack, &QPushButton::clicked, this, [this] {
        QString text = EditTELNUM->currentText();
        if (!text.isEmpty()) {
            text.chop(1);
            EditTELNUM->setEditText(text);
        }
    });
    numberLayout->addLayout(keypad);
    CheckGetLine = new QCheckBox(QStringLiteral("Amt holen"), tabNumber);
    CheckGetLine->setObjectName(QStringLiteral("CheckGetLine"));
    numberLayout->addWidget(CheckGetLine);
    auto* callButtons = new QHBoxLayout;
    ButtonDial = new QPushButton(QStringLiteral("Wählen"), tabNumber);
    ButtonDial->setObjectName(QStringLiteral("ButtonDial"));
    ButtonHangUp = new QPushButton(QStringLiteral("Auflegen"), tabNumber);
    ButtonHangUp->setObjectName(QStringLiteral("ButtonHangUp"));
    for (QPushButton* b : {ButtonDial, ButtonHangUp}) {
        b->setAutoDefault(false);
        callButtons->addWidget(b);
    }
    numberLayout->addLayout(callButtons);
    PageControl->addTab(tabNumber, QStringLiteral("Nummer"));

    // Tab "Optionen".
    auto* tabOptions = new QWidget(PageControl);
    tabOptions->setObjectName(QStringLiteral("TabOptions"));
    auto* options = new QFormLayout(tabOptions);
    EditGetLine = new QLineEdit(tabOptions);
    EditGetLine->setObjectName(QStringLiteral("EditGetLine"));
    EditCountryCode = new QLineEdit(tabOptions);
    EditCountryCode->setObjectName(QStringLiteral("EditCountryCode"));
    options->addRow(QStringLiteral("Amtsholung"), EditGetLine);
    options->addRow(QStringLiteral("Länderkennung"), EditCountryCode);
    ButtonClearHistory = new QPushButton(QStringLiteral("Verlauf löschen"), tabOptions);
    ButtonClearHistory->setObjectName(QStringLiteral("ButtonClearHistory"));
    ButtonClearHistory->setAutoDefault(false);
    options->addRow(ButtonClearHistory);
    PageControl->addTab(tabOptions, QStringLiteral("Optionen"));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    ButtonClose = new QPushButton(QStringLiteral("Schliessen"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setAutoDefault(false);
    bottom->addWidget(ButtonClose);
    outer->addLayout(bottom);

    connect(ButtonDial, &QPushButton::clicked, this, Guarded(this, &TFM_TAPIDial_Form::DialClick));
    connect(ButtonHangUp, &QPushButton::clicked, this, Guarded(this, &TFM_TAPIDial_Form::HangUpClick));
    connect(ButtonClearHistory, &QPushButton::clicked, this, Guarded(this, &TFM_TAPIDial_Form::ClearHistoryClick));
    // close() leads to closeEvent, which stores the values. reject() would not do, as it hangs up
    // in this window.
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::close);

    {
        const auto reg = OpenRegistry();
        EditGetLine->setText(ReadRegString(*reg, Section, QStringLiteral("GetLine"), QStringLiteral("0")));
        EditCountryCode->setText(
            ReadRegString(*reg, Section, QStringLiteral("CountryCode"), TranslateText(QStringLiteral("+49"))));
        CheckGetLine->setChecked(ReadRegBool(*reg, Section, QStringLiteral("UseGetLine"), true));
        const QString history = ReadRegString(*reg, Section, QStringLiteral("History"));
        // Splitting an empty string yields one empty entry, not an empty list, so an empty history
        // needs its own case.
        m_history = history.isEmpty() ? QStringList() : history.split(QLatin1Char('\t'));
    }
    ShowHistory();
    EditTELNUM->setEditText(QString());
    TGlobal_Layout_Form::SetFormStyle(this);
    // ShowNextAction modifies the font each button has at that moment, so it runs after the form
    // style has been applied.
    ShowNextAction(false);
    TGlobal_Layout_Form::ReadFormSize(this, FormSection, true);
    // The history entries and the digit captions are data, not texts of the user interface, and
    // are therefore kept out of the translation.
    QList<const QObject*> untranslated{EditTELNUM};
    for (QPushButton* key : DigitButtons)
        untranslated << key;
    TranslateFormExcept(this, untranslated);
}

TFM_TAPIDial_Form::~TFM_TAPIDial_Form()
{
    // A window opened later may have taken over the pointer; then it must stay as it is.
    if (FM_TAPIDial_Form == this)
        FM_TAPIDial_Form = nullptr;
}

void TFM_TAPIDial_Form::LoadTELNUM(const QString& iTELNUM) { EditTELNUM->setEditText(iTELNUM); }

void TFM_TAPIDial_Form::ShowHistory()
{
    // clear() also empties the edit field, and adding items to an empty combo box selects the
    // first one. The typed text is therefore saved before and put back after.
    const QString text = EditTELNUM->currentText();
    EditTELNUM->clear();
    EditTELNUM->addItems(m_history);
    EditTELNUM->setEditText(text);
}

// The number enters the history as typed, and m_lastDigits is set, before the line is looked at.
// Both therefore hold the attempt even when no line is open or the call is not placed.
void TFM_TAPIDial_Form::DialClick()
{
    // 1.
    const QString number = EditTELNUM->currentText();
    if (number.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Telefonnummer ist leer.")));
        return;
    }
    // 2.
    m_history = DialHistoryAfter(m_history, number);
    ShowHistory();
    // 3. to 5.
    m_lastDigits = DialDigits(number, EditCountryCode->text(), EditGetLine->text(), CheckGetLine->isChecked());
    // 6.
    if (!TAPILine || !TAPILine->IsOpen())
        return;
    TTelephonyCall* call = TAPILine->MakeCall(m_lastDigits);
    if (!call) {
        ShowMessage(TranslateText(QStringLiteral("Die Nummer konnte nicht gewählt werden.")));
        return;
    }
    // Kept so that HangUpClick can drop this call. The underline then stays on "Auflegen" until
    // TAPIExIdle calls ShowNextAction(false).
    TAPICurrentCall = call;
    ShowNextAction(true);
}

void TFM_TAPIDial_Form::HangUpClick()
{
    // TAPICurrentCall is a QPointer and turns null when the call object is destroyed, so hanging
    // up without a call does nothing. The underline is not changed here; that follows with the
    // idle event.
    if (TAPICurrentCall)
        TAPICurrentCall->Drop();
}

void TFM_TAPIDial_Form::ClearHistoryClick()
{
    // The stored history stays until closeEvent writes the now empty list.
    m_history.clear();
    ShowHistory();
}

void TFM_TAPIDial_Form::ShowNextAction(bool iCalling)
{
    for (QPushButton* b : {ButtonDial, ButtonHangUp}) {
        QFont f = b->font();
        f.setBold(true);
        // The comparison picks exactly one button: with iCalling true it holds for ButtonHangUp,
        // with false for ButtonDial.
        f.setUnderline((b == ButtonHangUp) == iCalling);
        b->setFont(f);
    }
}

void TFM_TAPIDial_Form::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ButtonDial->setFocus();
        // Going through click() runs the same guarded slot as the mouse does.
        ButtonDial->click();
        return;
    case Qt::Key_F8: close(); return;
    default: TDialogForm::keyPressEvent(event);
    }
}

bool TFM_TAPIDial_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditTELNUM->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            // Returning true ends the handling of the key, so neither the line edit nor the combo
            // box acts on it a second time.
            return true;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}

void TFM_TAPIDial_Form::reject()
{
    // Escape hangs up.
    ButtonHangUp->setFocus();
    ButtonHangUp->click();
}

void TFM_TAPIDial_Form::closeEvent(QCloseEvent* event)
{
    // The flag is set before writing, so a further close event neither writes again nor retries a
    // write that failed.
    if (!m_stored) {
        m_stored = true;
        RunGuarded([this] {
            const auto reg = OpenRegistry();
            WriteRegString(*reg, Section, QStringLiteral("GetLine"), EditGetLine->text());
            WriteRegString(*reg, Section, QStringLiteral("CountryCode"), EditCountryCode->text());
            WriteRegBool(*reg, Section, QStringLiteral("UseGetLine"), CheckGetLine->isChecked());
            // The tab must match the separator at which the constructor splits the history.
            WriteRegString(*reg, Section, QStringLiteral("History"), m_history.join(QLatin1Char('\t')));
            TGlobal_Layout_Form::WriteFormSize(this, FormSection, false);
        });
    }
    // Not through reject(): Escape hangs up and leaves the window open.
    QDialog::done(QDialog::Rejected);
    event->accept();
}
