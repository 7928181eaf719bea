/*
 * Paints the built-in blue picture and runs the splash window that uses it. The constructor always
 * sets up the built-in look first; FormCreate then either replaces it with the picture file from
 * the folder, resizing the window to fit, or adds the version below the name.
 */
#include "core/app/FM_StartScreen.h"

#include "core/layout/WindowHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

TFM_StartScreen_Form* FM_StartScreen_Form = nullptr;

QPixmap StartScreenPicture(const QSize& size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0x3B, 0x6E, 0xA5));
    g.setColorAt(1, QColor(0x00, 0x2D, 0x96));
    p.fillRect(pixmap.rect(), g);
    p.setPen(QColor(0xC3, 0xDA, 0xF9));
    // drawRect with a thin pen reaches one pixel past the rectangle's width and height, so it is
    // made one smaller to keep the right and bottom edges of the frame inside the picture.
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

TFM_StartScreen_Form::TFM_StartScreen_Form(const QString& folder)
    : TForm(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen)
{
    setObjectName(QStringLiteral("FM_StartScreen_Form"));
    setFixedSize(296, 96);
    StartImage = new QLabel(this);
    StartImage->setObjectName(QStringLiteral("StartImage"));
    StartImage->setGeometry(rect());
    StartImage->setPixmap(StartScreenPicture(size()));
    QFont big = font();
    big.setPointSize(18);
    big.setBold(true);
    // The labels are created after StartImage and so lie above it.
    Label1 = new QLabel(QStringLiteral("kelmar_cm"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(big);
    Label1->setGeometry(0, 18, width(), 36);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(0, 58, width(), 20);
    for (QLabel* l : {Label1, Label2}) {
        l->setAlignment(Qt::AlignCenter);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    }
    Layout::CentreOnScreen(this);
    // An empty folder stands for the directory of the program file.
    FormCreate(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder);
}

void TFM_StartScreen_Form::FormCreate(const QString& folder)
{
    const QString file = folder + QStringLiteral("/StartScreen.jpg");
    if (QFile::exists(file)) {
        Label1->hide();
        Label2->hide();
        QPixmap picture;
        if (!picture.load(file) || picture.isNull())
            return; // a picture that cannot be read leaves the window as it is
        StartImage->setPixmap(picture);
        setFixedSize(picture.size());
        StartImage->setGeometry(rect());
        // The window was centred at its built-in size and has to be centred again at the size of
        // the picture.
        Layout::CentreOnScreen(this);
        return;
    }
    const QString version = QCoreApplication::applicationVersion();
    // Drops the last two characters, so "7.3.0" shows as "7.3". QString::left returns the whole
    // text for a negative count; qMax turns that case into an empty text.
    Label2->setText(version.left(qMax(0, version.size() - 2)));
}
