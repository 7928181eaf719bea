/*
 * Shows an incoming call with its number, the caller's name and the time, and offers the caller's
 * history and address. LoadAlarm is the entry point: it reduces the number to a look-up form,
 * searches the addresses, sets the labels and buttons, and ends with a sound. It leaves iADRNUM
 * and iActiveTELNUM behind, from which HistoryClick and AddressClick work. One form can take call
 * after call, so LoadAlarm resets what the previous one left.
 */
#include "organizer/telephony/FM_TAPICall.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/AD_AddressWindows.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/telephony/TAPI.h"
#include "platform/forms/Guard.h"
#include "platform/shell/Sound.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

// Points to the form built last; the constructor sets it and the destructor clears it, so code
// using it has to test for null.
TFM_TAPICall_Form* FM_TAPICall_Form = nullptr;

using namespace kc::organizer;

TFM_TAPICall_Form::TFM_TAPICall_Form(QWidget* parent) : TDialogForm(parent)
{
    FM_TAPICall_Form = this;
    setObjectName(QStringLiteral("FM_TAPICall_Form"));
    setWindowTitle(QStringLiteral("Eingehender Anruf"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    // Creates a caption and a bold, selectable value label and names them after the row: "Number"
    // gives CaptionNumber and LabelNumber.
    const auto row = [this, grid](int r, const char* name, const char* caption) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setObjectName(QStringLiteral("Caption") + QString::fromLatin1(name));
        auto* value = new QLabel(this);
        value->setObjectName(QStringLiteral("Label") + QString::fromLatin1(name));
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, r, 0);
        grid->addWidget(value, r, 1);
        return value;
    };
    LabelNumber = row(0, "Number", "Nummer");
    LabelCaller = row(1, "Caller", "Anrufer");
    LabelTime = row(2, "Time", "Zeit");
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    ButtonHistory = new QPushButton(QStringLiteral("Historie"), this);
    ButtonHistory->setObjectName(QStringLiteral("ButtonHistory"));
    ButtonAddress = new QPushButton(QStringLiteral("Adresse"), this);
    ButtonAddress->setObjectName(QStringLiteral("ButtonAddress"));
    ButtonClose = new QPushButton(QStringLiteral("Schliessen"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    buttons->addStretch(1);
    for (QPushButton* b : {ButtonHistory, ButtonAddress, ButtonClose}) {
        // Without autoDefault, Enter does not trigger a focused button, which fits keyPressEvent,
        // where Enter closes the window.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(ButtonHistory, &QPushButton::clicked, this, Guarded(this, &TFM_TAPICall_Form::HistoryClick));
    connect(ButtonAddress, &QPushButton::clicked, this, Guarded(this, &TFM_TAPICall_Form::AddressClick));
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::close);
    TGlobal_Layout_Form::SetFormStyle(this);
    // This runs after the widgets exist, so their captions are included. The three value labels
    // are left out because they hold call data; LoadAlarm translates its own "unbekannt".
    TranslateFormExcept(this, {LabelNumber, LabelCaller, LabelTime});
}

TFM_TAPICall_Form::~TFM_TAPICall_Form()
{
    // The pointer is cleared only if it still refers to this form, so destroying an older form
    // does not lose a newer one.
    if (FM_TAPICall_Form == this)
        FM_TAPICall_Form = nullptr;
}

// An alarm whose look-up number equals the last one returns at once, without a new look-up, time
// or sound. Otherwise the display is reset, the address searched and the buttons adapted. The
// configured sound file is played at the end, or a plain beep if none is set or the file does not
// exist.
void TFM_TAPICall_Form::LoadAlarm(const QString& iTELNUM)
{
    // 1. and 2. The caller's digits only reach the look-up.
    const QString n = CallerLookupNumber(iTELNUM, SettingTAPILineNumber);
    // 3.
    if (n == iActiveMyTELNUM)
        return;
    // 4.
    iActiveTELNUM = iTELNUM;
    // Two forms of the number are kept: this one recognises a repeated alarm, while iActiveTELNUM
    // holds the number as it came in, for use in a new address.
    iActiveMyTELNUM = n;
    // Cleared before the search, so an unknown caller, or a search that is skipped, does not leave
    // the buttons on the previous caller's address.
    iADRNUM = -1;
    LabelNumber->setText(TranslateText(QStringLiteral("unbekannt")));
    LabelCaller->setText(TranslateText(QStringLiteral("unbekannt")));
    LabelTime->setText(QStringLiteral("--"));
    if (!iTELNUM.isEmpty()) {
        LabelNumber->setText(iTELNUM.trimmed());
        LabelTime->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    }
    // 5.
    if (!n.isEmpty() && !MANDATFilter.isEmpty() && MainConnector.Transaction) {
        const TCallerAddress found =
            FindCallerAddress(MainConnector.Transaction, CurrentMANDAT,
                              CallerLookupPattern(iTELNUM, n, SettingTAPIInternalCount), PrivateFilterA);
        // Any match is enough to show the name and number returned, even if Count is greater than
        // 1.
        if (found.Count > 0) {
            iADRNUM = found.ADRNUM;
            LabelCaller->setText(found.Name);
        }
    }
    // 6.
    ButtonHistory->setVisible(true);
    // Visibility and caption are restored first, because an earlier call may have hidden the
    // buttons or changed the text. After that, a call without a number hides both, and an unknown
    // caller keeps only the address button, now reading "Neue Adresse".
    ButtonAddress->setVisible(true);
    ButtonAddress->setText(TranslateText(QStringLiteral("Adresse")));
    if (iTELNUM.isEmpty()) {
        ButtonHistory->hide();
        ButtonAddress->hide();
    } else if (iADRNUM == -1) {
        ButtonHistory->hide();
        ButtonAddress->setText(TranslateText(QStringLiteral("Neue Adresse")));
    }
    // 7.
    if (SettingTAPISoundFile.isEmpty() || !QFileInfo::exists(SettingTAPISoundFile))
        QApplication::beep();
    else
        PlayWaveFile(SettingTAPISoundFile);
}

void TFM_TAPICall_Form::HistoryClick()
{
    // The button is hidden for unknown callers, but the check also covers a call by other means.
    if (iADRNUM != -1)
        OpenAddressWindow(ShowAddressHistoryWindow, this, LabelCaller->text(), iADRNUM);
}

void TFM_TAPICall_Form::AddressClick()
{
    TAD_AddressEdit_Form editor(this);
    // A known caller opens by address number. For an unknown one -1 is passed along with the
    // incoming number, so the editor receives the number for the new address.
    const bool loaded = iADRNUM != -1
                            ? editor.LoadADRNUM(iADRNUM, -1, false)
                            : editor.LoadADRNUM(-1, -1, false, QString(), iActiveTELNUM, QString());
    if (loaded)
        editor.exec();
}

void TFM_TAPICall_Form::keyPressEvent(QKeyEvent* event)
{
    // These keys close the window wherever the focus is, provided the focused widget does not
    // consume them; other keys keep the behaviour of the base form.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_F8: close(); return;
    default: TDialogForm::keyPressEvent(event);
    }
}
