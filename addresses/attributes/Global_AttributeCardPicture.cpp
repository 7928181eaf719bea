/*
 * Lets the user choose a library picture for a picture object and see it before accepting.
 * LoadPict has to run first, because it remembers the target object and fills the list. A choice
 * goes through ShowPicture, which puts the number into the preview object; TakeOver reads the
 * number back from that preview, not from the list, so the target stays as it is until then.
 */
#include "addresses/attributes/Global_AttributeCardPicture.h"

#include "addresses/attributes/AttributeCards.h"
#include "addresses/attributes/Global_Attribute.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/forms/Guard.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

TGlobal_AttributeCardPicture_Form::TGlobal_AttributeCardPicture_Form(QWidget* parent)
    : TValueDialog(QStringLiteral("Global_AttributeCardPicture_Form"), parent)
{
    setWindowTitle(QStringLiteral("Bild zuordnen"));
    auto* row = new QHBoxLayout;
    ListPICTUR = new QListWidget(this);
    ListPICTUR->setObjectName(QStringLiteral("ListPICTUR"));
    row->addWidget(ListPICTUR, 1);
    ImagePICTUR = new TAttributeObject(ObjectType::otPict, false, this);
    ImagePICTUR->setObjectName(QStringLiteral("ImagePICTUR"));
    ImagePICTUR->setMinimumSize(200, 200);
    row->addWidget(ImagePICTUR, 1);
    Body()->addLayout(row, 1);
    connect(ListPICTUR, &QListWidget::currentItemChanged, this, Guarded([this](QListWidgetItem* item) {
        // Without a current item the number is -1, the value ClearPicture also uses for no
        // picture.
        ShowPicture(item ? item->data(Qt::UserRole).toInt() : -1);
    }));

    PopupExtras = AddExtrasButton(&BitBtnExtras);
    PopupExtras->addAction(QStringLiteral("Bild löschen"), this, Guarded(this, &TGlobal_AttributeCardPicture_Form::ClearPicture));

    EnterPressesOK = false;
    resize(480, 320);
    FinishCreation({ListPICTUR});
    TGlobal_Layout_Form::ReadFormSize(this, true);
}

TGlobal_AttributeCardPicture_Form::~TGlobal_AttributeCardPicture_Form() = default;

void TGlobal_AttributeCardPicture_Form::LoadPict(TAttributeObject* iPict)
{
    iActivePict = iPict;
    {
        // Clearing and refilling the list would otherwise fire currentItemChanged and load
        // previews on the way; ShowPicture runs once, after the loop.
        const QSignalBlocker blocker(ListPICTUR);
        ListPICTUR->clear();
        for (const Attributes::TPictureChoice& picture :
             Attributes::LibraryPictures(MainConnector.Transaction, CurrentMANDAT)) {
            auto* item = new QListWidgetItem(picture.PICTXT, ListPICTUR);
            item->setData(Qt::UserRole, picture.PICNUM);
            if (picture.PICNUM == iPict->PicNum())
                ListPICTUR->setCurrentItem(item);
        }
    }
    // The number comes from the object, so a picture without an entry in the list is still the one
    // OK hands back.
    ShowPicture(iPict->PicNum());
}

void TGlobal_AttributeCardPicture_Form::ShowPicture(int iPICNUM)
{
    ImagePICTUR->SetPicNum(iPICNUM);
    Global_Attribute_Form->LoadImage(ImagePICTUR);
}

void TGlobal_AttributeCardPicture_Form::ClearPicture()
{
    // The handler stays silent here, and the explicit ShowPicture(-1) below empties the preview.
    const QSignalBlocker blocker(ListPICTUR);
    ListPICTUR->setCurrentItem(nullptr);
    ListPICTUR->clearSelection();
    ShowPicture(-1);
}

void TGlobal_AttributeCardPicture_Form::TakeOver()
{
    if (!iActivePict)
        return;
    iActivePict->SetPicNum(ImagePICTUR->PicNum());
    Global_Attribute_Form->LoadImage(iActivePict);
}

void TGlobal_AttributeCardPicture_Form::done(int result)
{
    TGlobal_Layout_Form::WriteFormSize(this, false);
    TValueDialog::done(result);
}
