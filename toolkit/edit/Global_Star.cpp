/*
 * Turns a choice among radio buttons, each beside a star picture, into a number. A button's index
 * in CheckStar is at once its rating, its id in the group and the index of its picture. LoadStar
 * checks the button to start with; when "OK" runs, the base's OKClick calls TakeOver, which puts
 * the checked index into the global SelectedStar. The event filter lets the pictures act as their
 * buttons do.
 */
#include "toolkit/edit/Global_Star.h"
#include "toolkit/ToolkitGlobals.h"

#include "core/layout/ImageLists.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

int SelectedStar = 0;
TGlobal_Star_Form* Global_Star_Form = nullptr;

TGlobal_Star_Form::TGlobal_Star_Form(QWidget* parent) : TValueDialog(QStringLiteral("Global_Star_Form"), parent)
{
    setWindowTitle(QStringLiteral("Bewertung"));
    const QList<QPixmap> pictures = Layout::StarPictures();
    auto* group = new QButtonGroup(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < int(ImageStar.size()); ++i) {
        CheckStar[i] = new QRadioButton(this);
        CheckStar[i]->setObjectName(QStringLiteral("CheckStar%1").arg(i));
        group->addButton(CheckStar[i], i);
        ImageStar[i] = new QLabel(this);
        ImageStar[i]->setObjectName(QStringLiteral("ImageStar%1").arg(i));
        // value(i) gives an empty pixmap when the list has fewer pictures, where an index access
        // would run past its end.
        ImageStar[i]->setPixmap(pictures.value(i));
        grid->addWidget(CheckStar[i], i, 0);
        grid->addWidget(ImageStar[i], i, 1);
    }
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    // Only now do all buttons and labels exist: FinishCreation puts the event filter on the
    // children it finds, and clicks on the pictures depend on it. The size is fixed before
    // centring, which uses it.
    FinishCreation();
    FixSize(200);
    CentreOnScreen();
}

TGlobal_Star_Form::~TGlobal_Star_Form()
{
    if (Global_Star_Form == this)
        Global_Star_Form = nullptr;
}

void TGlobal_Star_Form::LoadStar(int iStar) { LoadStar(QString(), iStar); }

void TGlobal_Star_Form::LoadStar(const QString& iFormCaption, int iStar)
{
    SetCaptionIfGiven(iFormCaption);
    // A rating outside the scale starts at no star, so that "OK" always
    // returns the rating the dialog shows.
    const int star = iStar >= 0 && iStar < int(CheckStar.size()) ? iStar : 0;
    CheckStar[star]->setChecked(true);
}

void TGlobal_Star_Form::TakeOver()
{
    for (int i = 0; i < int(CheckStar.size()); ++i)
        if (CheckStar[i]->isChecked())
            SelectedStar = i;
}

bool TGlobal_Star_Form::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if ((press || doubleClick) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < int(CheckStar.size()); ++i) {
            if (watched != ImageStar[i] && watched != CheckStar[i])
                continue;
            CheckStar[i]->setChecked(true);
            // A double click on the picture at index 3 checks CheckStar[3] first, so that the
            // click on "OK" stores 3; the event ends here, as the dialog is already closing.
            if (doubleClick) {
                BitBtnOK->click();
                return true;
            }
        }
    }
    return TValueDialog::eventFilter(watched, event);
}

// --- start values ------------------------------------------------------------

namespace {
const kc::platform::TStartValues StarStartValues(SelectedStar);
}

void kc::toolkit::ResetStarGlobals() { StarStartValues.Restore(); }

namespace {
const bool StarResetAdded = kc::platform::AddGlobalsReset("toolkit", &kc::toolkit::ResetStarGlobals);
}
