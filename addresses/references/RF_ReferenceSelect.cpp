/*
 * Runs the choice of a reference from the caller's values to the result. SelectReference puts the
 * offered pair into two globals, shows the window and copies the pair back only after OK. The
 * window's OK button runs the picker of the checked kind, or writes the globals itself for "Ohne
 * Bezug". The dialogs share these globals and LastDialogResult, so a second chooser must not run
 * while one is open.
 */
#include "addresses/references/RF_ReferenceSelect.h"
#include "platform/forms/Guard.h"

#include "addresses/references/RF_ReferenceContact.h"
#include "addresses/references/RF_ReferenceInvoice.h"
#include "addresses/references/RF_ReferenceProject.h"
#include "addresses/references/RF_ReferenceQueries.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "data/rights/DB_UserRights.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

// The offered reference on the way in, the chosen one on the way out. The constructor below and
// the activity picker read it to preselect.
QString SelectedRefType;
// -1 stands for no number, as "Ohne Bezug" sets it.
int SelectedRefNumber = -1;

// Reads SelectedRefType, so the global must be set before the window is constructed.
TRF_ReferenceSelect_Form::TRF_ReferenceSelect_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("RF_ReferenceSelect_Form"));
    setWindowTitle(QStringLiteral("Bezug auswählen"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    auto* main = new QVBoxLayout(this);
    auto* box = new QGroupBox(this);
    auto* radios = new QVBoxLayout(box);
    const auto radio = [this, radios](const char* name, const char* caption) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), this);
        r->setObjectName(QLatin1String(name));
        // Adding the radio to the box's layout makes the box its parent; radios with one parent
        // form one exclusive group.
        radios->addWidget(r);
        return r;
    };
    RadioContact = radio("RadioContact", "Kontakt");
    RadioProject = radio("RadioProject", "Projekt");
    RadioInvoice = radio("RadioInvoice", "Faktura");
    RadioNone = radio("RadioNone", "Ohne Bezug");
    main->addWidget(box);
    auto* buttons = new QHBoxLayout;
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonOK->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    main->addLayout(buttons);
    connect(ButtonOK, &QPushButton::clicked, this, Guarded([this] { ButtonOKClick(); }));
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // 1. The offered kind; another kind selects no radio.
    for (QRadioButton* r : {RadioContact, RadioProject, RadioInvoice, RadioNone})
        r->setAutoExclusive(false);
    // Exclusive radios refuse to be unchecked one by one, which is why exclusivity is off while
    // the four states are set.
    RadioContact->setChecked(SelectedRefType == ReferenceKind::Contact);
    RadioProject->setChecked(SelectedRefType == ReferenceKind::Project);
    RadioInvoice->setChecked(SelectedRefType == ReferenceKind::Invoice);
    RadioNone->setChecked(SelectedRefType == ReferenceKind::None);
    for (QRadioButton* r : {RadioContact, RadioProject, RadioInvoice, RadioNone})
        r->setAutoExclusive(true);
    // Only disables: a project reference offered to a user without the right leaves this radio
    // checked. ButtonOKClick therefore tests the right again.
    RadioProject->setEnabled(UserMODPRJ);
    RadioInvoice->setEnabled(UserMODFAK);
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
    adjustSize();
    // Fixed only after translation, as the translated captions decide the width.
    setFixedSize(sizeHint());
}

namespace {

// Runs the picker modally on the stack; true when it ended with OK.
template <class Picker> bool RunPicker(QWidget* iParent)
{
    // The picker may already load its list while being constructed.
    Picker picker(iParent);
    picker.exec();
    return LastDialogResult == DialogResult::OK;
}

} // namespace

// With no radio checked nothing is chosen and the window stays open. After a cancelled picker the
// shared result is set to cancelled, so that a value left by an inner dialog cannot pass for this
// window's own.
void TRF_ReferenceSelect_Form::ButtonOKClick()
{
    bool chosen = false;
    if (RadioContact->isChecked()) {
        chosen = RunPicker<TRF_ReferenceContact_Form>(this);
    } else if (RadioProject->isChecked()) {
        if (!UserMODPRJ)
            return;
        chosen = RunPicker<TRF_ReferenceProject_Form>(this);
    } else if (RadioInvoice->isChecked()) {
        if (!UserMODFAK)
            return;
        chosen = RunPicker<TRF_ReferenceInvoice_Form>(this);
    } else if (RadioNone->isChecked()) {
        // No picker runs here, so the globals are written directly: "ALL" and -1.
        SelectedRefType = ReferenceKind::None;
        SelectedRefNumber = -1;
        chosen = true;
    }
    // A cancelled picker leaves the chooser open for another choice.
    if (chosen)
        ModalOK();
    else
        LastDialogResult = DialogResult::Cancelled;
}

// Differs from the pickers, where F8 means OK.
void TRF_ReferenceSelect_Form::keyPressEvent(QKeyEvent* event)
{
    // F8 cancels as Escape does.
    if (event->key() == Qt::Key_F8) {
        reject();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

// Returns false and leaves both parameters untouched unless the window ended with OK.
bool SelectReference(QWidget* parent, QString& ioREFTYP, int& ioREFNUM)
{
    SelectedRefType = ioREFTYP;
    SelectedRefNumber = ioREFNUM;
    // The temporary window is destroyed at the end of this statement; the result survives in the
    // globals.
    TRF_ReferenceSelect_Form(parent).exec();
    if (LastDialogResult != DialogResult::OK)
        return false;
    ioREFTYP = SelectedRefType;
    ioREFNUM = SelectedRefNumber;
    return true;
}
