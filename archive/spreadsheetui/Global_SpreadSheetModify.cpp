/*
 * Asks how spreadsheet cells are to be inserted or deleted and reports the choice as a number.
 * ExecSpreadSheetModify runs the dialog, LoadType words it for the command, and BitBtnOKClick
 * turns the checked radio button into SpreadSheetModifyMode. That global carries the result out of
 * the form and is meaningful only after a confirmed dialog. It is also registered for the
 * application's reset of global values.
 */
#include "archive/spreadsheetui/Global_SpreadSheetModify.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "platform/forms/DialogButtons.h"
#include "platform/forms/DialogKeys.h"
#include "platform/forms/Guard.h"
#include "platform/state/GlobalsReset.h"

#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

int SpreadSheetModifyMode = 0;
TGlobal_SpreadSheetModify_Form* Global_SpreadSheetModify_Form = nullptr;

TGlobal_SpreadSheetModify_Form::TGlobal_SpreadSheetModify_Form(QWidget* parent) : TDialogForm(parent)
{
    // Clears the result of an earlier run. This 0 does not stand for the preselected button:
    // confirming the dialog unchanged gives 1, because CheckMoveRows is checked below.
    SpreadSheetModifyMode = 0;
    setObjectName(QStringLiteral("Global_SpreadSheetModify_Form"));
    setWindowTitle(QStringLiteral("Zellen"));
    auto* layout = new QVBoxLayout(this);
    // Qt makes radio buttons with the same parent exclude each other, so no button group is
    // needed.
    auto radio = [&](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, this);
        r->setObjectName(QLatin1String(name));
        layout->addWidget(r);
        return r;
    };
    CheckMoveRows = radio("CheckMoveRows", QStringLiteral("Zeilen verschieben"));
    CheckMoveCols = radio("CheckMoveCols", QStringLiteral("Spalten verschieben"));
    CheckAllRows = radio("CheckAllRows", QStringLiteral("Ganze Zeilen"));
    CheckAllCols = radio("CheckAllCols", QStringLiteral("Ganze Spalten"));
    CheckMoveRows->setChecked(true);
    BitBtnOK = MakeDialogButton(this, "BitBtnOK", QStringLiteral("OK"));
    BitBtnCancel = MakeDialogButton(this, "BitBtnCancel", QStringLiteral("Abbrechen"));
    AddButtonRow(layout, {BitBtnOK, BitBtnCancel});
    // A fixed size constraint ties the window to its size hint, so it adapts when LoadType puts in
    // longer captions.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TGlobal_SpreadSheetModify_Form::BitBtnOKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallDialogKeys(this, BitBtnOK, BitBtnCancel, BitBtnCancel);

    TGlobal_Layout_Form::SetFormStyle(this);
    // The four radio buttons are left out because LoadType gives them captions it has already
    // translated.
    TranslateFormExcept(this, {CheckMoveRows, CheckMoveCols, CheckAllRows, CheckAllCols});
}

TGlobal_SpreadSheetModify_Form::~TGlobal_SpreadSheetModify_Form()
{
    // Clears the global only if it still points to this form, so destroying one instance cannot
    // wipe out the pointer to another.
    if (Global_SpreadSheetModify_Form == this)
        Global_SpreadSheetModify_Form = nullptr;
}

void TGlobal_SpreadSheetModify_Form::LoadType(const QString& iType)
{
    // Only the exact text "Insert" selects the insert wording; any other value gives the delete
    // wording. The mode numbers are the same for both.
    const bool insert = iType == QLatin1String("Insert");
    setWindowTitle(TranslateText(insert ? QStringLiteral("Zellen einfügen") : QStringLiteral("Zellen löschen")));
    const QStringList captions = insert
        ? QStringList{QStringLiteral("Zeilen nach unten verschieben"), QStringLiteral("Spalten nach rechts verschieben"),
                      QStringLiteral("Ganze Zeilen einfügen"), QStringLiteral("Ganze Spalten einfügen")}
        : QStringList{QStringLiteral("Zeilen nach oben verschieben"), QStringLiteral("Spalten nach links verschieben"),
                      QStringLiteral("Ganze Zeilen löschen"), QStringLiteral("Ganze Spalten löschen")};
    // The order must match the captions above, since both lists are walked with the same index:
    // index 2 pairs CheckAllRows with the caption for whole rows.
    QRadioButton* const radios[] = {CheckMoveRows, CheckMoveCols, CheckAllRows, CheckAllCols};
    for (int i = 0; i < 4; ++i)
        radios[i]->setText(TranslateText(captions[i]));
}

void TGlobal_SpreadSheetModify_Form::BitBtnOKClick()
{
    // The numbers do not follow the order of the buttons: from top to bottom they are 1, 0, 3 and
    // 2. Choosing whole rows, the third button, therefore yields 3.
    if (CheckMoveRows->isChecked())
        SpreadSheetModifyMode = 1;
    else if (CheckMoveCols->isChecked())
        SpreadSheetModifyMode = 0;
    else if (CheckAllRows->isChecked())
        SpreadSheetModifyMode = 3;
    else if (CheckAllCols->isChecked())
        SpreadSheetModifyMode = 2;
    // Confirms only after the mode is stored, so whoever sees the OK result reads the new value.
    ModalOK();
}

bool kc::archive::ExecSpreadSheetModify(const QString& iType, int& oMode)
{
    RunDialog(Global_SpreadSheetModify_Form, QApplication::activeWindow(), [&](TGlobal_SpreadSheetModify_Form& form) {
        form.LoadType(iType);
    });
    // On cancel oMode is left untouched, so the caller must test the return value before using it.
    if (LastDialogResult != DialogResult::OK)
        return false;
    oMode = SpreadSheetModifyMode;
    return true;
}

// --- start values ------------------------------------------------------------

namespace {
// Defined after SpreadSheetModifyMode in the same source, so the variable is already initialised
// when this object is constructed with it.
const kc::platform::TStartValues SpreadSheetModifyStartValues(SpreadSheetModifyMode);
}

void kc::archive::ResetSpreadSheetModifyGlobals() { SpreadSheetModifyStartValues.Restore(); }

namespace {
// The constant exists for its initialiser, which registers the reset function during static
// initialisation, before any dialog is opened.
const bool SpreadSheetModifyResetAdded = kc::platform::AddGlobalsReset("archive", &kc::archive::ResetSpreadSheetModifyGlobals);
}
