/*
 * Edits one row of a picture table through controls bound to its fields. LoadPict ties the number,
 * description and picture to the data source, and the menu actions then replace, export or clear
 * the picture of that row. A new picture goes through SetPicture, which encodes it as JPEG and
 * hands it to the binding, while PictureData reads the stored bytes straight from the table. An
 * edit still pending at the end is posted by TakeOver or cancelled by done.
 */
#include "addresses/attributes/Global_PictureEdit.h"

#include "core/layout/Global_Layout.h"
#include "platform/forms/Guard.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/binding/DBBinding.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

const QString PictureFilter = QStringLiteral("Bilder (*.jpg *.jpeg *.png *.bmp)");

} // namespace

TGlobal_PictureEdit_Form::TGlobal_PictureEdit_Form(QWidget* parent)
    : TValueDialog(QStringLiteral("Global_PictureEdit_Form"), parent)
{
    setWindowTitle(QStringLiteral("Bild bearbeiten"));
    setMinimumSize(304, 321);
    auto* form = new QFormLayout;
    EditPICNUM = new QLineEdit(this);
    EditPICNUM->setObjectName(QStringLiteral("EditPICNUM"));
    EditPICNUM->setEnabled(false);
    EditPICTXT = new QLineEdit(this);
    EditPICTXT->setObjectName(QStringLiteral("EditPICTXT"));
    form->addRow(QStringLiteral("Nummer"), EditPICNUM);
    form->addRow(QStringLiteral("Bezeichnung"), EditPICTXT);
    Body()->addLayout(form);
    EditPICTUR = new QLabel(this);
    EditPICTUR->setObjectName(QStringLiteral("EditPICTUR"));
    EditPICTUR->setScaledContents(true);
    EditPICTUR->setMinimumSize(200, 150);
    EditPICTUR->setFrameShape(QFrame::StyledPanel);
    Body()->addWidget(EditPICTUR, 1);

    PopupExtras = AddExtrasButton(&BitBtnExtras);
    ActionLoad = PopupExtras->addAction(QStringLiteral("Laden"), this, Guarded(this, &TGlobal_PictureEdit_Form::LoadFromFile));
    ActionSave = PopupExtras->addAction(QStringLiteral("Speichern"), this, Guarded(this, &TGlobal_PictureEdit_Form::SaveToFile));
    PopupExtras->addSeparator();
    ActionCut = PopupExtras->addAction(QStringLiteral("Ausschneiden"), this, Guarded(this, &TGlobal_PictureEdit_Form::CutPicture));
    ActionCopy = PopupExtras->addAction(QStringLiteral("Kopieren"), this, Guarded(this, &TGlobal_PictureEdit_Form::CopyPicture));
    ActionPaste = PopupExtras->addAction(QStringLiteral("Einfügen"), this, Guarded(this, &TGlobal_PictureEdit_Form::PastePicture));
    ActionDelete = PopupExtras->addAction(QStringLiteral("Löschen"), this, Guarded(this, &TGlobal_PictureEdit_Form::DeletePicture));

    ChooseLoadFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), PictureFilter, nullptr,
                                            QFileDialog::DontUseNativeDialog);
    };
    ChooseSaveFile = [this] {
        return QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("JPEG (*.jpg)"), nullptr,
                                            QFileDialog::DontUseNativeDialog);
    };
    resize(360, 380);
    FinishCreation();
    // The default size is set before this call, so a kept size can replace it.
    TGlobal_Layout_Form::ReadFormSize(this, true);
}

TGlobal_PictureEdit_Form::~TGlobal_PictureEdit_Form() = default;

void TGlobal_PictureEdit_Form::LoadPict(TDataSource* iDataSource, bool iDoLoad)
{
    // The cast gives null when the data set is not an IBTable, which is why the other methods test
    // the pointer before they use it.
    iActiveIBTable = qobject_cast<IBTable*>(iDataSource->DataSet());
    for (auto [editor, field] : {std::pair<QWidget*, const char*>{EditPICNUM, "PICNUM"},
                                 {EditPICTXT, "PICTXT"},
                                 {EditPICTUR, "PICTUR"}}) {
        TDBBinding* binding = TDBBinding::Bind(editor, iDataSource, QString::fromLatin1(field));
        // The row is posted by OK, not by the window's save-on-change.
        binding->PostChangeMessage = false;
    }
    if (iActiveIBTable && iActiveIBTable->ReadOnly) {
        EditPICTXT->setEnabled(false);
        EditPICTUR->setEnabled(false);
        // removeAction takes the entry out of the menu without deleting the action, so the public
        // pointers stay valid. Being read-only also wins over iDoLoad: no file dialog opens then.
        for (QAction* action : {ActionLoad, ActionCut, ActionPaste, ActionDelete})
            PopupExtras->removeAction(action);
    } else if (iDoLoad) {
        LoadFromFile();
    }
}

QByteArray TGlobal_PictureEdit_Form::PictureData() const
{
    // No table, a closed one and an empty one all give empty bytes, which the callers treat like a
    // row without a picture.
    if (!iActiveIBTable || !iActiveIBTable->Active() || iActiveIBTable->IsEmpty())
        return {};
    return iActiveIBTable->FieldByName(QStringLiteral("PICTUR"))->Value().toByteArray();
}

void TGlobal_PictureEdit_Form::SetPicture(const QImage& iImage)
{
    // A null image leaves these bytes empty, which is how CutPicture empties the row. Any other
    // image is encoded anew, so a loaded PNG or BMP also ends up as JPEG and loses its
    // transparency.
    QByteArray jpeg;
    if (!iImage.isNull()) {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        iImage.save(&buffer, "JPG");
    }
    TDBBinding::Of(EditPICTUR)->SetImage(jpeg);
}

void TGlobal_PictureEdit_Form::CommitRetaining()
{
    // Committing retaining keeps the transaction context alive, so the table can stay open on its
    // row.
    if (iActiveIBTable)
        iActiveIBTable->ActiveTransaction()->CommitRetaining();
}

void TGlobal_PictureEdit_Form::LoadFromFile()
{
    // Calling an empty std::function would throw, so a chooser that is not set counts as a
    // cancelled dialog.
    const QString file = ChooseLoadFile ? ChooseLoadFile() : QString();
    if (file.isEmpty())
        return;
    const QImage image(file);
    // A file that Qt cannot decode gives a null image; the row then keeps its old picture.
    if (image.isNull())
        return;
    SetPicture(image);
    CommitRetaining();
}

void TGlobal_PictureEdit_Form::SaveToFile()
{
    // Read before the file is chosen, so a row without a picture does not bring up the dialog.
    const QByteArray data = PictureData();
    if (data.isEmpty())
        return;
    const QString file = ChooseSaveFile ? ChooseSaveFile() : QString();
    if (file.isEmpty())
        return;
    // The stored bytes are written as they are, without decoding and encoding again, so saving
    // costs no quality. An existing file is truncated first.
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(data);
    CommitRetaining();
}

void TGlobal_PictureEdit_Form::CopyPicture()
{
    const QImage image = QImage::fromData(PictureData());
    // Data that gives no image leaves the clipboard's present content alone.
    if (!image.isNull())
        QApplication::clipboard()->setImage(image);
    CommitRetaining();
}

void TGlobal_PictureEdit_Form::CutPicture()
{
    const QImage image = QImage::fromData(PictureData());
    // The clipboard gets the picture before the row loses it. Bytes that cannot be decoded are
    // neither copied nor removed.
    if (!image.isNull()) {
        QApplication::clipboard()->setImage(image);
        SetPicture(QImage());
    }
    CommitRetaining();
}

void TGlobal_PictureEdit_Form::PastePicture()
{
    const QImage image = QApplication::clipboard()->image();
    if (!image.isNull())
        SetPicture(image);
    CommitRetaining();
}

void TGlobal_PictureEdit_Form::DeletePicture()
{
    if (!iActiveIBTable || !iActiveIBTable->Active() || iActiveIBTable->IsEmpty())
        return;
    // A row already in edit state is not put into it again, so the Post below also stores other
    // pending changes, such as a new description.
    if (!iActiveIBTable->Editing())
        iActiveIBTable->Edit();
    iActiveIBTable->FieldByName(QStringLiteral("PICTUR"))->Clear();
    iActiveIBTable->Post();
    EditPICTUR->clear();
    CommitRetaining();
}

void TGlobal_PictureEdit_Form::TakeOver()
{
    if (iActiveIBTable && iActiveIBTable->Editing()) {
        iActiveIBTable->Post();
        CommitRetaining();
    }
}

void TGlobal_PictureEdit_Form::done(int result)
{
    // A second call returns here, so the cancel and the writing of the form size happen once.
    if (m_done)
        return;
    m_done = true;
    if (LastDialogResult != DialogResult::OK && iActiveIBTable && iActiveIBTable->Editing())
        iActiveIBTable->Cancel();
    TGlobal_Layout_Form::WriteFormSize(this, false);
    TValueDialog::done(result);
}
