#pragma once
// Local files and folders that the program hands to the desktop (the "file"
// links of QDesktopServices) go to the desktop's launcher (xdg-open). The
// launcher runs on its own, so that a program it starts outlives ours; when
// it ends without having opened the file (the desktop has no program for its
// kind, or that program failed), the user gets a message instead of silence.
#include <QObject>
#include <QUrl>

class TDesktopFileOpener : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Gives up its place among the desktop's link handlers.
    ~TDesktopFileOpener() override;
public slots:
    void open(const QUrl& iUrl);
};

// Makes the launcher above the one for "file" links; the program's start
// calls it once.
void InstallDesktopFileOpener();
// The message when the desktop opened nothing for the file or folder.
QString DesktopOpenFailedText(const QString& iPath);
