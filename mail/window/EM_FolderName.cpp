/*
 * Asks for the name of a new or an existing mail folder and hands the answer over in two global
 * variables. The constructor resets them, LoadFolderName then sets the dialog up for one of the
 * two cases, and only a confirmed OK fills them. After a cancel the name is therefore still empty.
 */
#include "mail/window/EM_FolderName.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/FileHelpers.h"
#include "platform/forms/DialogKeys.h"
#include "platform/forms/Guard.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QString SelectedFolderName;
bool SelectedFolderTop = false;
TEM_FolderName_Form* EM_FolderName_Form = nullptr;

TEM_FolderName_Form::TEM_FolderName_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("EM_FolderName_Form"));
    setWindowTitle(QStringLiteral("Ordner"));
    setFixedSize(300, 100);
    SelectedFolderName.clear();
    SelectedFolderTop = false;

    LabelName = new QLabel(QStringLiteral("Bezeichnung"), this);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    LabelName->setGeometry(8, 8, 76, 21);
    EditMailFolderName = new QLineEdit(this);
    EditMailFolderName->setObjectName(QStringLiteral("EditMailFolderName"));
    EditMailFolderName->setGeometry(88, 8, 204, 21);
    EditMailFolderName->setMaxLength(50);
    CheckMailFolderTop = new QCheckBox(QStringLiteral("Auf oberster Ebene"), this);
    CheckMailFolderTop->setObjectName(QStringLiteral("CheckMailFolderTop"));
    CheckMailFolderTop->setGeometry(88, 36, 204, 21);
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnOK->setGeometry(108, 68, 89, 25);
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    BitBtnCancel->setGeometry(203, 68, 89, 25);
    InstallDialogKeys(this, BitBtnOK, BitBtnCancel);
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TEM_FolderName_Form::BitBtnOKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Style and translation come after the last child is made, so that the labels and buttons are
    // there to be treated.
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
    EM_FolderName_Form = this;
}

TEM_FolderName_Form::~TEM_FolderName_Form()
{
    // A dialog created later may have taken over the pointer; its entry must survive the end of
    // this one.
    if (EM_FolderName_Form == this)
        EM_FolderName_Form = nullptr;
}

// An empty name means a new folder. For an existing one the check box goes and the rest closes up
// by 24: with the constructor's numbers the buttons move from 68 to 44 and the height falls from
// 100 to 76. The shift is relative, so call this once per dialog.
void TEM_FolderName_Form::LoadFolderName(const QString& iFolderName)
{
    m_new = iFolderName.isEmpty();
    if (m_new) {
        EditMailFolderName->setText(TranslateText(QStringLiteral("Neuer Ordner")));
    } else {
        EditMailFolderName->setText(ValidFileName(iFolderName));
        CheckMailFolderTop->hide();
        for (QPushButton* button : {BitBtnOK, BitBtnCancel})
            button->move(button->x(), button->y() - 24);
        setFixedSize(width(), height() - 24);
    }
    EditMailFolderName->selectAll();
}

void TEM_FolderName_Form::BitBtnOKClick()
{
    if (EditMailFolderName->text().isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Bezeichnung darf nicht leer sein.")));
        return;
    }
    // The name handed over has passed ValidFileName and can differ from the one typed.
    SelectedFolderName = ValidFileName(EditMailFolderName->text());
    // For an existing folder the check box is hidden, and m_new keeps the result false whatever
    // its state.
    SelectedFolderTop = m_new && CheckMailFolderTop->isChecked();
    ModalOK();
}
