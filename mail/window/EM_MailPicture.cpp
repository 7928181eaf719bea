/*
 * Shows the attachment in the focused row of a grid view as a picture, or a text when it is none
 * or cannot be read. LoadMessage keeps pointers to the message, the view and its dataset, and
 * ShowPicture reads the part number and file name from the focused row, decodes the part into
 * m_picture and picks the page. Stepping moves the view's focus and calls ShowPicture again, so
 * the list itself is the position. Printing, saving and copying act while a picture is shown. The
 * stretch setting is read at construction and written in done.
 */
#include "mail/window/EM_MailPicture.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Globals.h"
#include "mail/store/MailMessage.h"
#include "mail/store/UN_MailLocal.h"
#include "platform/forms/Guard.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/registry/Registry.h"
#include "toolkit/print/Global_Print.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

// Points to the open viewer without owning it; RunDialog in InstallMailPictureViewer is given it,
// and the destructor clears it.
TEM_MailPicture_Form* EM_MailPicture_Form = nullptr;

namespace {

const QString StretchName = QStringLiteral("Stretch");

// The image format of a picture extension (upper case, with its dot); empty
// for any other.
QByteArray PictureFormat(const QString& iName)
{
    // Takes what follows the last dot, so "scan.pdf.PNG" counts as PNG. The name alone decides
    // here, not the content. Both JPG spellings give one format, which lets SavePicture treat them
    // as equal.
    const QString suffix = QFileInfo(iName).suffix().toUpper();
    if (suffix == QLatin1String("JPG") || suffix == QLatin1String("JPEG"))
        return "JPG";
    if (suffix == QLatin1String("BMP"))
        return "BMP";
    if (suffix == QLatin1String("PNG"))
        return "PNG";
    return {};
}

QPushButton* MakeButton(const char* name, const char* text, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default otherwise, and Enter would press one of them.
    button->setAutoDefault(false);
    return button;
}

QAction* MakeAction(QMenu* menu, const char* name, const char* text)
{
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

bool IsMailPictureName(const QString& iName) { return !PictureFormat(iName).isEmpty(); }

// Builds the widgets first, then applies style, stored size and stretch setting. No message is
// known yet, so the viewer starts with an empty picture page until LoadMessage is called.
TEM_MailPicture_Form::TEM_MailPicture_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("EM_MailPicture_Form"));
    setModal(true);
    setWindowTitle(QStringLiteral("Bild anzeigen"));
    setMinimumSize(408, 208);
    resize(640, 480);

    auto* layout = new QVBoxLayout(this);
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabPict = new QWidget(PageControl);
    TabPict->setObjectName(QStringLiteral("TabPict"));
    auto* pictLayout = new QVBoxLayout(TabPict);
    pictLayout->setContentsMargins(0, 0, 0, 0);
    ScrollBox = new QScrollArea(TabPict);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    EditPict = new QLabel(ScrollBox);
    EditPict->setObjectName(QStringLiteral("EditPict"));
    EditPict->setContextMenuPolicy(Qt::CustomContextMenu);
    // The scroll area takes ownership of the label and from here on governs its position and size,
    // together with ArrangePicture.
    ScrollBox->setWidget(EditPict);
    pictLayout->addWidget(ScrollBox);
    TabInfo = new QWidget(PageControl);
    TabInfo->setObjectName(QStringLiteral("TabInfo"));
    auto* infoLayout = new QVBoxLayout(TabInfo);
    LabelInfo = new QLabel(TabInfo);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setAlignment(Qt::AlignCenter);
    LabelInfo->setWordWrap(true);
    infoLayout->addWidget(LabelInfo);
    PageControl->addWidget(TabPict);
    PageControl->addWidget(TabInfo);
    layout->addWidget(PageControl, 1);

    auto* buttons = new QHBoxLayout;
    BitBtnPrev = MakeButton("BitBtnPrev", "Zurück", this);
    BitBtnNext = MakeButton("BitBtnNext", "Vor", this);
    BitBtnExtras = MakeButton("BitBtnExtras", "Extras", this);
    BitBtnOK = MakeButton("BitBtnOK", "OK", this);
    buttons->addWidget(BitBtnPrev);
    buttons->addWidget(BitBtnNext);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnExtras);
    buttons->addWidget(BitBtnOK);
    layout->addLayout(buttons);

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    MenuPrint = MakeAction(PopupExtras, "MenuPrint", "Drucken");
    MenuSave = MakeAction(PopupExtras, "MenuSave", "Speichern");
    MenuCopy = MakeAction(PopupExtras, "MenuCopy", "Kopieren");
    PopupExtras->addSeparator();
    MenuStretch = MakeAction(PopupExtras, "MenuStretch", "Bild an Fenstergrösse anpassen");
    MenuStretch->setCheckable(true);

    connect(BitBtnPrev, &QPushButton::clicked, this, Guarded([this] { StepPicture(-1); }));
    connect(BitBtnNext, &QPushButton::clicked, this, Guarded([this] { StepPicture(1); }));
    connect(BitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    connect(EditPict, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupExtras->popup(EditPict->mapToGlobal(pos)); });
    // The tick is taken from m_stretch at each opening, so it is right even after the constructor
    // read the stored setting without touching the menu.
    connect(PopupExtras, &QMenu::aboutToShow, this, [this] { MenuStretch->setChecked(m_stretch); });
    connect(MenuPrint, &QAction::triggered, this, Guarded(this, &TEM_MailPicture_Form::PrintPicture));
    connect(MenuSave, &QAction::triggered, this, Guarded(this, &TEM_MailPicture_Form::SavePicture));
    connect(MenuCopy, &QAction::triggered, this, Guarded(this, &TEM_MailPicture_Form::CopyPicture));
    // Qt has already flipped the checkable action when this runs. The new state is still derived
    // from m_stretch, and SetStretch sets the tick to match it.
    connect(MenuStretch, &QAction::triggered, this, Guarded([this] { SetStretch(!m_stretch); }));

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    {
        const auto reg = OpenRegistry();
        // The section is built from objectName, so the name has to be set before this and stay the
        // same in done. Without a stored value the picture keeps its own size.
        m_stretch = ReadRegBool(*reg, QStringLiteral("Forms\\") + objectName(), StretchName, false);
    }
    PageControl->setCurrentWidget(TabPict);
    // Has to follow the reading of m_stretch, which it applies to the label and the scroll area.
    ArrangePicture();
    // LabelInfo is left out because ShowPicture gives it texts that are already translated.
    TranslateFormExcept(this, {PageControl, LabelInfo});
    // No list is attached yet, so this disables both step buttons.
    UpdateButtons();
}

TEM_MailPicture_Form::~TEM_MailPicture_Form()
{
    // Another instance may have taken the global pointer; it is cleared just when it still means
    // this one.
    if (EM_MailPicture_Form == this)
        EM_MailPicture_Form = nullptr;
}

void TEM_MailPicture_Form::LoadMessage(const TMailMessage& iMessage, TGridTableView* iGridView)
{
    // The address is kept, not a copy: ShowPicture and SavePicture read parts from the message
    // later.
    iActiveMessage = &iMessage;
    iActiveGridView = iGridView;
    // Null when there is no view or no data source; ShowPicture then returns without showing
    // anything.
    iActiveDataSet = iGridView && iGridView->DataSource() ? iGridView->DataSource()->DataSet() : nullptr;
    ShowPicture();
}

bool TEM_MailPicture_Form::PictureShown() const { return PageControl->currentWidget() == TabPict; }

void TEM_MailPicture_Form::ShowInfo(const QString& iText)
{
    // Dropping the picture as well as the pixmap makes Picture() null and keeps print, save and
    // copy from using the previous attachment.
    m_picture = QImage();
    EditPict->clear();
    LabelInfo->setText(iText);
    PageControl->setCurrentWidget(TabInfo);
}

void TEM_MailPicture_Form::ShowPicture()
{
    // Without a usable list or a focused row the window stays as it is, including a picture
    // already shown.
    if (!iActiveMessage || !iActiveGridView || !iActiveDataSet || !iActiveDataSet->Active()
        || iActiveGridView->FocusedDataSetRow() < 0)
        return;
    // Cleared before anything is read, so no later exit leaves the previous picture beside the new
    // name.
    m_picture = QImage();
    EditPict->clear();
    LabelInfo->clear();
    // Two row numbers are in use: the dataset row for reading values, and the view's own row for
    // the number in the title. The third line with "foto.jpg" gives "3: foto.jpg".
    const int row = iActiveGridView->FocusedDataSetRow();
    const int part = iActiveDataSet->RowValue(row, iActiveDataSet->FieldByName(QStringLiteral("ATTIND"))->Index()).toInt();
    const QString name =
        iActiveDataSet->RowValue(row, iActiveDataSet->FieldByName(QStringLiteral("ATTNAM"))->Index()).toString();
    setWindowTitle(QString::number(iActiveGridView->currentIndex().row() + 1) + QStringLiteral(": ") + name);
    iActiveATTNAM = name;
    // Called before the tests below, so the step buttons also follow when the attachment turns out
    // to be no picture, and the user can move on.
    UpdateButtons();

    const QByteArray format = PictureFormat(name);
    if (format.isEmpty()) {
        ShowInfo(TranslateFormatValue(QStringLiteral("\"%s\" ist kein Bild."), name));
        return;
    }
    // The picture is read from the message itself: no copy of it is left in
    // the temporary folder.
    QImage picture;
    // The part number comes from the dataset, so its range is checked before PartData is asked. A
    // bad number and data that cannot be decoded end in the same message.
    if (part < 0 || part >= iActiveMessage->PartCount()
        || !picture.loadFromData(iActiveMessage->PartData(part), format.constData())) {
        ShowInfo(TranslateFormatValue(QStringLiteral("Fehler beim Laden von \"%s\"."), name));
        return;
    }
    // Set after a successful load, so m_picture is either a complete picture or null.
    m_picture = picture;
    EditPict->setPixmap(QPixmap::fromImage(m_picture));
    PageControl->setCurrentWidget(TabPict);
    // The label needs the new picture's size; outside stretch mode it would otherwise keep the
    // size of the last one.
    ArrangePicture();
}

void TEM_MailPicture_Form::StepPicture(int iDirection)
{
    if (!iActiveGridView || !iActiveGridView->model() || iActiveGridView->FocusedDataSetRow() < 0)
        return;
    const int count = iActiveGridView->model()->rowCount();
    const int row = iActiveGridView->currentIndex().row();
    // Any positive direction means forward, anything else back.
    const int next = row + (iDirection > 0 ? 1 : -1);
    // No wrapping: with 3 rows, "Vor" on row 2 gives next 3, which is not below the count, and
    // nothing changes.
    if (count <= 1 || next < 0 || next >= count)
        return;
    const QModelIndex current = iActiveGridView->currentIndex();
    // The focus moves first because ShowPicture reads the focused row. Keeping the column stops
    // the list from jumping sideways.
    iActiveGridView->setCurrentIndex(iActiveGridView->model()->index(next, current.column()));
    ShowPicture();
}

void TEM_MailPicture_Form::UpdateButtons()
{
    const int count = iActiveGridView && iActiveGridView->model() ? iActiveGridView->model()->rowCount() : 0;
    // An invalid current index has row -1, as does a missing view, and both buttons are then
    // disabled. With 3 rows, row 0 enables "Vor" alone and row 2 "Zurück" alone.
    const int row = iActiveGridView ? iActiveGridView->currentIndex().row() : -1;
    BitBtnPrev->setEnabled(row > 0);
    BitBtnNext->setEnabled(row >= 0 && row < count - 1);
}

// Takes effect at once but is written to the registry in done.
void TEM_MailPicture_Form::SetStretch(bool iOn)
{
    m_stretch = iOn;
    MenuStretch->setChecked(iOn);
    ArrangePicture();
}

void TEM_MailPicture_Form::ArrangePicture()
{
    // With both switches on, the scroll area sizes the label to its viewport and the label scales
    // the pixmap to fill it, without keeping the proportions.
    EditPict->setScaledContents(m_stretch);
    ScrollBox->setWidgetResizable(m_stretch);
    // Once the scroll area stops resizing the label, the label would keep its stretched size, so
    // position and size are set by hand. No picture gives size 0 by 0.
    if (!m_stretch) {
        EditPict->move(0, 0);
        EditPict->resize(m_picture.isNull() ? QSize(0, 0) : m_picture.size());
    }
}

void TEM_MailPicture_Form::PrintPicture()
{
    if (!PictureShown() || m_picture.isNull() || !Global_Print_Form)
        return;
    // The link belongs to the shared print form, so the component, page values and title are set
    // again before each print.
    TReportLink* link = Global_Print_Form->cpcxImage;
    // Prints the label itself, not m_picture, so the component handed over is in its current
    // arrangement.
    link->SetComponent(EditPict);
    TPrinterPage& page = link->PrinterPage;
    page.Orientation = 1;
    page.ScaleMode = 0;
    page.MarginsTop = 18000;
    page.MarginsLeft = page.MarginsRight = page.MarginsBottom = 12700;
    page.MarginsHeader = page.MarginsFooter = 6350;
    page.LeftTitle = QStringList{iActiveATTNAM};
    Global_Print_Form->ComponentPrinter->Print(true, link);
}

void TEM_MailPicture_Form::SavePicture()
{
    if (!PictureShown() || m_picture.isNull())
        return;
    // Suggests the attachment's name in the documents folder. Cancelling gives an empty name.
    const QString file = QFileDialog::getSaveFileName(this, TGlobal_Layout_Form::SaveDialogTitle(),
                                                      QDir(DocumentsFolder).filePath(iActiveATTNAM),
                                                      QStringLiteral("*.jpg *.jpeg *.png *.bmp"));
    if (file.isEmpty())
        return;
    // The attachment's own bytes when the name keeps its format, else the
    // picture converted.
    bool written = false;
    // Saving "foto.jpeg" as "x.jpg" writes the original bytes, since both are JPG, while "x.png"
    // is encoded anew from m_picture. A name without a picture extension also gets the original
    // bytes.
    if (PictureFormat(file) == PictureFormat(iActiveATTNAM) || PictureFormat(file).isEmpty()) {
        QFile out(file);
        const QByteArray bytes = iActiveMessage->PartData(
            iActiveDataSet->RowValue(iActiveGridView->FocusedDataSetRow(),
                                     iActiveDataSet->FieldByName(QStringLiteral("ATTIND"))->Index())
                .toInt());
        // Counts as written when the file opened and write took the full number of bytes; a short
        // write leads to the message below.
        written = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    } else {
        written = m_picture.save(file, PictureFormat(file).constData());
    }
    if (!written)
        ShowMessage(TranslateFormatValue(QStringLiteral("Die Datei %s konnte nicht geschrieben werden."), file));
}

void TEM_MailPicture_Form::CopyPicture()
{
    if (PictureShown() && !m_picture.isNull())
        QApplication::clipboard()->setImage(m_picture);
}

void TEM_MailPicture_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        accept();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

// OK and F8 through accept, and Escape through reject, arrive here, so size and stretch are stored
// whichever way the window closes.
void TEM_MailPicture_Form::done(int r)
{
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, true);
    {
        const auto reg = OpenRegistry();
        WriteRegBool(*reg, QStringLiteral("Forms\\") + objectName(), StretchName, m_stretch);
        CloseRegistry(*reg);
    }
    TDialogForm::done(r);
}

void InstallMailPictureViewer()
{
    // The lambda inside captures by reference, which holds because it is used during the RunDialog
    // call. An object that is no TGridTableView casts to null, and LoadMessage then shows nothing.
    ShowAttachmentPictures = [](const TMailMessage& iMessage, QObject* iGridView) {
        RunDialog(EM_MailPicture_Form, QApplication::activeWindow(), [&](TEM_MailPicture_Form& form) {
            form.LoadMessage(iMessage, qobject_cast<TGridTableView*>(iGridView));
        });
    };
}
