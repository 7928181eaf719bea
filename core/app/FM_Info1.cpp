/*
 * Builds the about box in code and answers the clicks on its links and buttons. The constructor
 * creates the controls with German texts, FormCreate then fills in the product name and version
 * and translates, and only after that does the constructor measure the buttons, so these stages
 * must stay in this order. The links lead to the maker's pages or to a new mail, and the second
 * button opens the system information. ShowInfo1Form passes the global pointer to RunDialog, and
 * the destructor clears it again.
 */
#include "core/app/FM_Info1.h"

#include "core/app/FM_Info2.h"
#include "core/app/FM_StartScreen.h"
#include "core/app/InfoControls.h"
#include "core/app/MakerPages.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/WindowHelpers.h"
#include "core/layout/trControls.h"
#include "core/services/MailService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "platform/forms/Guard.h"
#include "platform/shell/Shell.h"

#include <QPixmap>
#include <QPushButton>
#include <QUrl>

TFM_Info1_Form* FM_Info1_Form = nullptr;

namespace {
constexpr int Margin = 12;
}

TFM_Info1_Form::TFM_Info1_Form(QWidget* parent) : TInfoForm(parent)
{
    setObjectName(QStringLiteral("FM_Info1_Form"));
    setWindowTitle(QStringLiteral("Infos"));
    constexpr int width = 432;
    constexpr int bannerHeight = 104;

    ImageBanner = new QLabel(this);
    ImageBanner->setObjectName(QStringLiteral("ImageBanner"));
    ImageBanner->setGeometry(0, 0, width, bannerHeight);
    // The picture is painted to the label's size, so the geometry has to be set before this call.
    ImageBanner->setPixmap(StartScreenPicture(ImageBanner->size()));

    // White text on the banner.
    LabelApplication = InfoLabel(this, "LabelApplication", QString(), Margin, 10, true);
    QFont big = LabelApplication->font();
    big.setPointSize(big.pointSize() + 4);
    LabelApplication->setFont(big);
    LabelMaker = InfoLabel(this, "LabelMaker", QStringLiteral("kelmar Software, 2004 - 2025"), Margin, 40);
    for (QLabel* l : {LabelApplication, LabelMaker})
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    const QColor white(Qt::white);
    const QColor red(Qt::red);
    LabelInternet = new TLinkLabel(QString::fromLatin1(MakerWebAddress), white, red, this);
    LabelInternet->setObjectName(QStringLiteral("LabelInternet"));
    LabelMail = new TLinkLabel(MakerMailAddress(), white, red, this);
    LabelMail->setObjectName(QStringLiteral("LabelMail"));
    LabelNewsletter = new TLinkLabel(QStringLiteral("kelmar Newsletter"), white, red, this);
    LabelNewsletter->setObjectName(QStringLiteral("LabelNewsletter"));
    // The links stand in one row, each starting 24 pixels after the right edge of the one before.
    // adjustSize must come first because both the next x and the y use the label's size: a link 16
    // pixels high lands at y = 104 - 16 - 10 = 78.
    int x = Margin;
    for (TLinkLabel* link : {LabelInternet, LabelMail, LabelNewsletter}) {
        link->adjustSize();
        link->move(x, bannerHeight - link->height() - 10);
        x += link->width() + 24;
    }
    connect(LabelInternet, &TLinkLabel::Clicked, this, Guarded(this, &TFM_Info1_Form::LabelInternetClick));
    connect(LabelMail, &TLinkLabel::Clicked, this, Guarded(this, &TFM_Info1_Form::LabelMailClick));
    connect(LabelNewsletter, &TLinkLabel::Clicked, this, Guarded(this, &TFM_Info1_Form::LabelNewsletterClick));

    LineButton = new TtrLine(this);
    LineButton->setObjectName(QStringLiteral("LineButton"));
    LineButton->setGeometry(Margin, bannerHeight + 6, width - 2 * Margin, 2);
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    ButtonInfo2 = new QPushButton(QStringLiteral("Weitere Infos"), this);
    ButtonInfo2->setObjectName(QStringLiteral("ButtonInfo2"));
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TFM_Info1_Form::BitBtnOKClick));
    connect(ButtonInfo2, &QPushButton::clicked, this, Guarded(this, &TFM_Info1_Form::ButtonInfo2Click));

    // Needs the labels created above, and must run before the buttons are measured, since it
    // translates their captions.
    FormCreate();

    // The buttons at the bottom right, as wide as their translated captions.
    const QSize button = BitBtnOK->sizeHint().expandedTo(ButtonInfo2->sizeHint()).expandedTo(QSize(89, 25));
    const int buttonY = bannerHeight + 14;
    // Both buttons share one size and are placed from the right edge: at the minimum width of 89,
    // this one starts at 432 - 12 - 89 = 331 and OK at 331 - 8 - 89 = 234.
    ButtonInfo2->setGeometry(width - Margin - button.width(), buttonY, button.width(), button.height());
    BitBtnOK->setGeometry(ButtonInfo2->x() - 8 - button.width(), buttonY, button.width(), button.height());
    for (QPushButton* b : {BitBtnOK, ButtonInfo2})
        b->setAutoDefault(false); // the keys are the window's own
    // A button 25 pixels high needs 118 + 25 + 8 = 151, so the minimum of 152 applies; a taller
    // one makes the window grow.
    setFixedSize(width, qMax(152, buttonY + button.height() + 8));
    Layout::CentreOnScreen(this);
}

TFM_Info1_Form::~TFM_Info1_Form()
{
    // The pointer is cleared only when it refers to this window, so destroying another instance
    // leaves it alone.
    if (FM_Info1_Form == this)
        FM_Info1_Form = nullptr;
}

void TFM_Info1_Form::FormCreate()
{
    LabelApplication->setText(ProductName);
    LabelApplication->adjustSize();
    // The running version stands with the maker's line.
    if (!ProgramVersion.isEmpty())
        LabelMaker->setText(QStringLiteral("Version %1 - kelmar Software, 2004 - 2025").arg(ProgramVersion));
    TGlobal_Layout_Form::SetFormStyle(this);
    // The excepted labels hold names, addresses or the version, which must not be looked up as
    // translatable text.
    TranslateFormExcept(this, {LabelApplication, LabelMaker, LabelInternet, LabelMail, LabelNewsletter});
    FitInfoLabels(this);
}

void TFM_Info1_Form::FormKeyDown(QKeyEvent* event) { CloseKeys(event, BitBtnOK, true); }

void TFM_Info1_Form::ButtonInfo2Click() { ShowInfo2Form(); }

void TFM_Info1_Form::BitBtnOKClick() { close(); }

void TFM_Info1_Form::LabelInternetClick() { OpenMakerPage(QString()); }

void TFM_Info1_Form::LabelNewsletterClick() { OpenMakerPage(QLatin1String(MakerNewsletterPath)); }

// Starts a mail to the maker either in the program's own mail window or, through a mailto address,
// in whatever the system has set up for it. Address and product name are the same both ways.
void TFM_Info1_Form::LabelMailClick()
{
    if (SettingMailUseInternal)
        Services::Mail().ShowNewMail(MakerMailAddress(), QString(), QString(), ProductName, QString(), true);
    else
        ShellOpenUrl(MailToUrl(MakerMailAddress(), ProductName));
}

void ShowInfo1Form()
{
    RunDialog(FM_Info1_Form, QApplication::activeWindow());
}
