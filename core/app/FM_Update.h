#pragma once
// The update check ("Nach neueren Versionen suchen"): asks the maker's update
// page for the newest versions, shows them beside the installed ones and
// offers the download page as a link for the browser. Nothing is downloaded
// or run here.
#include "core/app/InfoControls.h"

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QTimer;
class TtrLine;

class TFM_Update_Form : public TInfoForm {
    Q_OBJECT
public:
    explicit TFM_Update_Form(QWidget* parent = nullptr);
    ~TFM_Update_Form() override;

    QLabel* ValueInstalledApplication = nullptr;
    QLabel* ValueInstalledDatabase = nullptr;
    QLabel* ValueActualApplication = nullptr;
    QLabel* ValueActualDatabase = nullptr;
    QLabel* ValueActualFirebird = nullptr;
    QLabel* ValueActualInterbase = nullptr;
    QLabel* ValueInfo = nullptr;
    TLinkLabel* ValueDownloadLink = nullptr;
    TtrLine* LineVersion = nullptr;
    TtrLine* LineButton = nullptr;
    QPushButton* ButtonFind = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QNetworkAccessManager* IdHTTP = nullptr;
    // The longest a search may take, in milliseconds.
    int TimeoutMs = 15000;

    // The link the window offers; empty when the page gave none that a
    // browser may open (http and https only).
    QString DownloadLink() const { return m_link; }
    // Whether a search is running.
    bool Searching() const { return m_reply != nullptr; }

    void FormCreate();
    void FormShow();
    void FormKeyDown(QKeyEvent* event) override;
    void ButtonFindClick();
    void ValueDownloadLinkClick();
    void BitBtnOKClick();

signals:
    // A search has ended, with the page read or with the access error shown.
    void SearchFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void PageReceived();
    void ShowAccessError(const QString& address);
    QString m_link;
    QString m_address;
    QString m_infoText; // the translated design text of ValueInfo
    QNetworkReply* m_reply = nullptr; // the running search (IdHTTP owns it)
    QTimer* m_timeout = nullptr;
    bool m_shown = false;
};

extern TFM_Update_Form* FM_Update_Form;
// Runs the update check modally on the stack, into FM_Update_Form.
void ShowUpdateForm();
