/*
 * Asks for one column width or row height in whole points and converts between these points and
 * the workbook's own units. LoadSize must come before the dialog is shown; OK leaves the size in
 * the global SpreadSheetSizeValue, which ExecSpreadSheetSize copies to its caller. The global's
 * start value is recorded at program start, and a reset function for it is registered under
 * "archive".
 */
#include "archive/spreadsheetui/Global_SpreadSheetSize.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "platform/forms/DialogButtons.h"
#include "platform/forms/DialogKeys.h"
#include "platform/forms/Guard.h"
#include "platform/state/GlobalsReset.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

// Written when OK is pressed; after a cancelled dialog it still holds the earlier value, so
// LastDialogResult has to be tested first.
int SpreadSheetSizeValue = 0;
TGlobal_SpreadSheetSize_Form* Global_SpreadSheetSize_Form = nullptr;

namespace {

constexpr int kSpreadSheetSizeMax = 10000;

// A spin edit that lets any whole number be typed, also one beyond its
// range: OK decides what to do with it.
class TSpreadSheetSizeSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // An Invalid state makes Qt refuse the key press, Intermediate lets it stand. Typing 12345 is
    // beyond 10000, yet it parses as a number and so stays in the field; "12x" does not parse and
    // is refused.
    QValidator::State validate(QString& input, int& pos) const override
    {
        const QValidator::State state = QSpinBox::validate(input, pos);
        if (state != QValidator::Invalid)
            return state;
        bool ok = false;
        input.trimmed().toLongLong(&ok);
        return ok ? QValidator::Intermediate : QValidator::Invalid;
    }
};

} // namespace

TGlobal_SpreadSheetSize_Form::TGlobal_SpreadSheetSize_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("Global_SpreadSheetSize_Form"));
    setWindowTitle(QStringLiteral("Zellen"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    LabelSize = new QLabel(QStringLiteral("Punkte"), this);
    LabelSize->setObjectName(QStringLiteral("LabelSize"));
    EditSize = new TSpreadSheetSizeSpin(this);
    EditSize->setObjectName(QStringLiteral("EditSize"));
    EditSize->setRange(0, kSpreadSheetSizeMax);
    EditSize->setSingleStep(10);
    EditSize->setAccelerated(true);
    row->addWidget(LabelSize);
    row->addWidget(EditSize, 1);
    layout->addLayout(row);
    BitBtnOK = MakeDialogButton(this, "BitBtnOK", QStringLiteral("OK"));
    BitBtnCancel = MakeDialogButton(this, "BitBtnCancel", QStringLiteral("Abbrechen"));
    AddButtonRow(layout, {BitBtnOK, BitBtnCancel});
    // Ties the window to the layout's size hint, so it follows the captions when they are
    // translated below.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TGlobal_SpreadSheetSize_Form::BitBtnOKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallDialogKeys(this, BitBtnOK, BitBtnCancel, BitBtnCancel);

    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
}

TGlobal_SpreadSheetSize_Form::~TGlobal_SpreadSheetSize_Form()
{
    if (Global_SpreadSheetSize_Form == this)
        Global_SpreadSheetSize_Form = nullptr;
}

void TGlobal_SpreadSheetSize_Form::LoadSize(int iSize, const QString& iCaption)
{
    // Kept apart from the spin edit, which clamps to its range: a size of 12000 shows as 10000 but
    // is remembered as 12000.
    iActiveSize = iSize;
    EditSize->setValue(iSize);
    setWindowTitle(iCaption);
}

void TGlobal_SpreadSheetSize_Form::BitBtnOKClick()
{
    bool ok = false;
    // Reads the text and not value(), which holds the last number within the range. If the dialog
    // was opened with 80 and the field reads 12345 or nothing, the result is 80; a field of 100
    // gives 100.
    const qlonglong typed = EditSize->cleanText().trimmed().toLongLong(&ok);
    SpreadSheetSizeValue = ok && typed >= EditSize->minimum() && typed <= EditSize->maximum() ? int(typed) : iActiveSize;
    ModalOK();
}

// A width of 8.43 characters gives 64.01, rounded to 64; a row height of 15 gives 20.
int kc::archive::SpreadSheetSizeToPoints(bool iCols, double iSize)
{
    // A column holds 7 points a character and 5 of padding; a row's points
    // are the workbook's points at 96 to 72.
    return int(std::lround(iCols ? iSize * 7 + 5 : iSize * 96 / 72));
}

double kc::archive::SpreadSheetSizeFromPoints(bool iCols, int iPoints)
{
    if (!iCols)
        return iPoints * 72.0 / 96.0;
    // Rounds to two decimals, so 64 points give 59 / 7 = 8.43 characters, which convert back to
    // 64. Fewer than 5 points would give a negative width and become 0.
    return std::max(0.0, std::floor((iPoints - 5) / 7.0 * 100 + 0.5) / 100);
}

bool kc::archive::ExecSpreadSheetSize(const QString& iCaption, int& ioSize)
{
    RunDialog(Global_SpreadSheetSize_Form, QApplication::activeWindow(), [&](TGlobal_SpreadSheetSize_Form& form) {
        form.LoadSize(ioSize, iCaption);
    });
    // On cancel ioSize keeps the caller's value.
    if (LastDialogResult != DialogResult::OK)
        return false;
    ioSize = SpreadSheetSizeValue;
    return true;
}

// --- start values ------------------------------------------------------------

namespace {
// Defined after SpreadSheetSizeValue and tied to it; a further global of this dialog that is to be
// reset has to be added here.
const kc::platform::TStartValues SpreadSheetSizeStartValues(SpreadSheetSizeValue);
}

void kc::archive::ResetSpreadSheetSizeGlobals() { SpreadSheetSizeStartValues.Restore(); }

namespace {
// The variable exists for its initializer, which registers the reset function at program start.
const bool SpreadSheetSizeResetAdded = kc::platform::AddGlobalsReset("archive", &kc::archive::ResetSpreadSheetSizeGlobals);
}
