/*
 * Moves picture bytes between a record's editor, image files and the clipboard, holding no picture
 * of its own. The toolbar's actions reach the record through the hooks: an action that changes the
 * picture first asks CanChange, then hands new bytes, or an empty array for none, to Store.
 * Loading and pasting go through the file and clipboard readers and afterwards read the picture
 * back to judge its size. The size notice only informs; it comes after storing and undoes nothing.
 */
#include "toolkit/edit/Global_Picture.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "platform/forms/Guard.h"
#include "platform/ib/FieldValues.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

QString PictureSizeNotice(qint64 iBytes)
{
    if (iBytes < LargePictureBytes)
        return {};
    // The whole-number division runs before the conversion to double, so 52700 bytes show as 51,
    // not 51.46.
    const QString size = FormatFloat(double(iBytes / 1024), QStringLiteral("###,###,###,###,###,##0"));
    return TranslateText(QStringLiteral("Hinweis")) + QStringLiteral(":\n")
        + TranslateText(QStringLiteral("Bitte benutzen Sie an dieser Stelle nur kleine Bilder.")) + QLatin1Char('\n')
        + TranslateText(QStringLiteral("Ansonsten kann die Datenbank bzw. das Netzwerk zu stark belastet werden."))
        + QStringLiteral("\n\n") + TranslateFormatValue(QStringLiteral("Aktuelle Bildgrösse: %s K"), size);
}

void CheckPictureSize(const QByteArray& iPicture)
{
    if (const QString notice = PictureSizeNotice(iPicture.size()); !notice.isEmpty())
        ShowMessage(notice);
}

std::optional<QByteArray> ReadPictureFile(const QString& iFileName)
{
    QFile file(iFileName);
    QByteArray picture;
    if (file.open(QIODevice::ReadOnly))
        picture = file.readAll();
    // A file that cannot be opened leaves the array empty and gets the same message as one that
    // does not decode. The decoded image is only a test: the caller receives the file's own bytes,
    // not re-encoded.
    if (picture.isEmpty() || QImage::fromData(picture).isNull()) {
        ShowMessage(TranslateFormatValue(QStringLiteral("Die Datei %s ist kein Bild."), iFileName));
        return std::nullopt;
    }
    return picture;
}

QByteArray ClipboardPicture()
{
    const QImage image = QApplication::clipboard()->image();
    if (image.isNull())
        return {};
    QByteArray picture;
    QBuffer buffer(&picture);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return picture;
}

QString ChoosePictureFileDialog(QWidget* iParent)
{
    return QFileDialog::getOpenFileName(iParent, TranslateText(QStringLiteral("Laden")), QString(),
                                        QStringLiteral("*.jpg *.jpeg *.png *.bmp *.gif"));
}

// The actions run long after this call returns, so each lambda keeps its own copy of the hooks.
QToolBar* CreatePictureToolBar(QWidget* iParent, const TPictureHooks& iHooks)
{
    auto* bar = new QToolBar(iParent);
    bar->setObjectName(QStringLiteral("BarPicture"));
    bar->setWindowTitle(TranslateText(QStringLiteral("Bild")));
    const auto load = [iHooks, iParent] {
        if (!iHooks.CanChange() || !iHooks.ChooseFile)
            return;
        const QString fileName = iHooks.ChooseFile(iParent);
        if (fileName.isEmpty())
            return;
        if (const std::optional<QByteArray> picture = ReadPictureFile(fileName)) {
            iHooks.Store(*picture);
            // Measures what the record now holds, which is whatever Store kept, rather than the
            // bytes read from the file.
            CheckPictureSize(iHooks.Picture());
        }
    };
    // Needs no CanChange, as the record stays untouched; bytes that do not decode leave the
    // clipboard as it was.
    const auto copy = [iHooks] {
        const QByteArray picture = iHooks.Picture();
        QPixmap shown;
        if (!picture.isEmpty() && shown.loadFromData(picture))
            QApplication::clipboard()->setPixmap(shown);
    };
    const auto cut = [iHooks, copy] {
        if (!iHooks.CanChange() || iHooks.Picture().isEmpty())
            return;
        // Must come before the emptying, because copy fetches the picture through the hook.
        copy();
        iHooks.Store({});
    };
    const auto paste = [iHooks] {
        if (!iHooks.CanChange())
            return;
        const QByteArray picture = ClipboardPicture();
        if (picture.isEmpty())
            return;
        iHooks.Store(picture);
        CheckPictureSize(iHooks.Picture());
    };
    const auto clear = [iHooks] {
        if (!iHooks.CanChange())
            return;
        if (AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
            iHooks.Store({});
    };
    const auto add = [iParent](QWidget* owner, const char* name, const char* caption, std::function<void()> click) {
        auto* action = new QAction(TranslateText(QString::fromUtf8(caption)), owner);
        action->setObjectName(QLatin1String(name));
        // With iParent as the context object, the connection ends when that widget is destroyed,
        // so click is not called with a dead parent.
        QObject::connect(action, &QAction::triggered, iParent, Guarded(std::move(click)));
        return action;
    };
    bar->addAction(add(bar, "PictLoad", "Laden", load));
    bar->addAction(add(bar, "PictClear", "Löschen", clear));
    auto* edit = new QToolButton(bar);
    edit->setObjectName(QStringLiteral("PictEdit"));
    edit->setText(TranslateText(QStringLiteral("Bearbeiten")));
    edit->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(edit);
    menu->addAction(add(menu, "PictCut", "Ausschneiden", cut));
    menu->addAction(add(menu, "PictCopy", "Kopieren", copy));
    menu->addAction(add(menu, "PictPaste", "Einfügen", paste));
    menu->addAction(add(menu, "PictClearEdit", "Löschen", clear));
    // setMenu does not take ownership; the menu is freed as a child of the button.
    edit->setMenu(menu);
    bar->addWidget(edit);
    return bar;
}
