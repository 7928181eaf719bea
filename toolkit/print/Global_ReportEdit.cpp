/*
 * Shows the dialog for renaming a saved report and setting its private flag, and hands the change
 * to RenameReport. LoadReportName has to run before OK, because it stores the window key and old
 * name that ButtonOKClick later passes on as the record to change. The OK button, Enter, F8 and a
 * quit of the program all end in ButtonOKClick, and the dialog closes with OK only when
 * RenameReport returns true.
 */
#include "toolkit/print/Global_ReportEdit.h"

#include "core/util/Global_Input.h"
#include "core/layout/Global_Layout.h"
#include "core/language/Translation.h"
#include "toolkit/print/Global_Report.h"
#include "platform/forms/Guard.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TGlobal_ReportEdit_Form* Global_ReportEdit_Form = nullptr;

TGlobal_ReportEdit_Form::TGlobal_ReportEdit_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("Global_ReportEdit_Form"));
    setWindowTitle(QStringLiteral("Bericht ändern"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    EditOldName = new QLineEdit(this);
    EditOldName->setReadOnly(true);
    EditOldName->setEnabled(false);
    EditNewName = new QLineEdit(this);
    EditNewName->setObjectName(QStringLiteral("EditNewName"));
    EditNewName->setMaxLength(80);
    InstallCheckSQLKey(EditNewName);
    CheckPrivate = new QCheckBox(QStringLiteral("Privater Bericht"), this);
    EditSYSUSR = new QLineEdit(this);
    EditSYSUSR->setReadOnly(true);
    EditSYSUSR->setEnabled(false);
    form->addRow(QStringLiteral("Alter Name"), EditOldName);
    form->addRow(QStringLiteral("Neuer Name"), EditNewName);
    form->addRow(QString(), CheckPrivate);
    form->addRow(QStringLiteral("Angelegt von"), EditSYSUSR);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout();
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    connect(ButtonOK, &QPushButton::clicked, this, Guarded(this, &TGlobal_ReportEdit_Form::ButtonOKClick));
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // At a quit a name the user typed is given as OK gives it.
    SetQuitOK([this] { ButtonOK->click(); });
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
}

TGlobal_ReportEdit_Form::~TGlobal_ReportEdit_Form()
{
    // The global may already point to another instance, so it is cleared only when it is this one.
    if (Global_ReportEdit_Form == this)
        Global_ReportEdit_Form = nullptr;
}

void TGlobal_ReportEdit_Form::LoadReportName(const QString& iFORNAM, const QString& iREPORT, const QString& iSYSUSR,
                                             const QString& iPRIVAT)
{
    iActiveFORNAM = iFORNAM;
    iActiveREPORT = iREPORT;
    EditOldName->setText(iREPORT);
    // Starting from the old name lets the user change only the private flag: OK then passes the
    // same text as old and new name.
    EditNewName->setText(iREPORT);
    EditSYSUSR->setText(iSYSUSR);
    // Only an exact "T" ticks the box; an empty value or "t" leaves it unticked.
    CheckPrivate->setChecked(iPRIVAT == QLatin1String("T"));
}

void TGlobal_ReportEdit_Form::ButtonOKClick()
{
    // On false the dialog stays open with the input kept, so the user can correct the name or
    // cancel.
    if (RenameReport(iActiveFORNAM, iActiveREPORT, EditNewName->text(), CheckPrivate->isChecked()))
        ModalOK();
}

void TGlobal_ReportEdit_Form::keyPressEvent(QKeyEvent* event)
{
    // Keys arrive here only when the focused field has not used them itself.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F8: ButtonOKClick(); return;
    case Qt::Key_Escape: reject(); return;
    default: TDialogForm::keyPressEvent(event);
    }
}
