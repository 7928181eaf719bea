#pragma once
// The about box ("Infos"): the product name on a banner with the maker's
// line and links to its web site, mail address and newsletter; "Weitere
// Infos" opens the system information.
#include "core/app/InfoControls.h"

class QLabel;
class QPushButton;
class TtrLine;

class TFM_Info1_Form : public TInfoForm {
    Q_OBJECT
public:
    explicit TFM_Info1_Form(QWidget* parent = nullptr);
    ~TFM_Info1_Form() override;

    QLabel* ImageBanner = nullptr;
    QLabel* LabelApplication = nullptr;
    QLabel* LabelMaker = nullptr;
    TLinkLabel* LabelInternet = nullptr;
    TLinkLabel* LabelMail = nullptr;
    TLinkLabel* LabelNewsletter = nullptr;
    TtrLine* LineButton = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* ButtonInfo2 = nullptr;

    void FormCreate();
    void FormKeyDown(QKeyEvent* event) override;
    void ButtonInfo2Click();
    void BitBtnOKClick();
    void LabelInternetClick();
    void LabelMailClick();
    void LabelNewsletterClick();
};

extern TFM_Info1_Form* FM_Info1_Form;
// Runs the about box modally on the stack, into FM_Info1_Form.
void ShowInfo1Form();
