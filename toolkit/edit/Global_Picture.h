#pragma once
// The picture of a record's editor (an address, a product): the toolbar
// "Bild" with "Laden", "Löschen" and "Bearbeiten" ("Ausschneiden",
// "Kopieren", "Einfügen", "Löschen"), the reading of a picture file and of
// the clipboard, and the notice on large pictures. The editor keeps the
// picture in its record; the toolbar reaches it through the hooks.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QToolBar;
class QWidget;

// Pictures of this size in bytes and above get the notice.
constexpr qint64 LargePictureBytes = 20 * 1024;
// The notice on a picture of iBytes: empty below LargePictureBytes, else
// the hint to use small pictures with the size in K (bytes / 1024, rounded
// down).
QString PictureSizeNotice(qint64 iBytes);
// Shows the notice on the picture, when it has one.
void CheckPictureSize(const QByteArray& iPicture);

// The file as it is, when it is a picture; otherwise "Die Datei %s ist kein
// Bild." and nothing.
std::optional<QByteArray> ReadPictureFile(const QString& iFileName);
// The clipboard's picture as JPEG; empty when it holds none.
QByteArray ClipboardPicture();

struct TPictureHooks {
    // Whether the picture may change now (a record, writable).
    std::function<bool()> CanChange;
    // The stored picture.
    std::function<QByteArray()> Picture;
    // Stores the picture (empty: none) and shows it.
    std::function<void(const QByteArray&)> Store;
    // The picture file "Laden" takes; empty for none.
    std::function<QString(QWidget* iParent)> ChooseFile;
};

// The toolbar "BarPicture" in iParent: "PictLoad", "PictClear" and the
// button "PictEdit" with "PictCut", "PictCopy", "PictPaste" and
// "PictClearEdit", captions translated. Loading and pasting store the
// picture and show the size notice; both "Löschen" ask "Wirklich löschen?"
// first.
QToolBar* CreatePictureToolBar(QWidget* iParent, const TPictureHooks& iHooks);
// The file dialog of "Laden" over the usual picture types.
QString ChoosePictureFileDialog(QWidget* iParent);
