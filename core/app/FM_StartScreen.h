#pragma once
// The splash window shown while the program starts: the picture
// "StartScreen.jpg" from the program folder, or a built-in look with the
// product name and the version.
#include "platform/forms/Forms.h"

class QLabel;
class QPixmap;
class QSize;

// The built-in picture of the given size: a calm blue gradient with a light
// frame, for white text on it (the splash window, the about box's banner).
QPixmap StartScreenPicture(const QSize& size);

class TFM_StartScreen_Form : public TForm {
    Q_OBJECT
public:
    // folder: where "StartScreen.jpg" is looked for (the program's folder).
    explicit TFM_StartScreen_Form(const QString& folder = QString());

    QLabel* StartImage = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

    void FormCreate(const QString& folder);
};

extern TFM_StartScreen_Form* FM_StartScreen_Form;
