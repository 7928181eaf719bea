/*
 * Looks up the current versions on the maker's update page and compares them with the installed
 * ones. The first show starts a search by clicking "Suchen"; ButtonFindClick sends the request and
 * returns, and PageReceived later reads the answer. m_reply is set exactly while a request runs,
 * which blocks a second search and lets the timer and the destructor abort it. Timeout, oversized
 * page and network error all end in PageReceived through the reply's finished signal.
 * SearchFinished is emitted once a search has ended, whether it succeeded or not.
 */
#include "core/app/FM_Update.h"

#include "core/app/InfoControls.h"
#include "core/app/UpdatePage.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/WindowHelpers.h"
#include "core/layout/trControls.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "platform/forms/Guard.h"
#include "platform/shell/Shell.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

TFM_Update_Form* FM_Update_Form = nullptr;

namespace {
constexpr int Margin = 16;
constexpr int ValueX = 140;
const QString NoValue = QStringLiteral("--");
}

TFM_Update_Form::TFM_Update_Form(QWidget* parent) : TInfoForm(parent)
{
    setObjectName(QStringLiteral("FM_Update_Form"));
    setWindowTitle(QStringLiteral("Nach neueren Versionen suchen"));
    constexpr int width = 296;
    constexpr int height = 328;

    InfoLabel(this, "LabelInstalled", QStringLiteral("Installierte Version"), Margin, 12, true);
    InfoLabel(this, "LabelInstalledApplication", QStringLiteral("Anwendung"), Margin + 8, 36);
    ValueInstalledApplication = InfoLabel(this, "ValueInstalledApplication", QString(), ValueX, 36);
    InfoLabel(this, "LabelInstalledDatabase", QStringLiteral("Datenbank"), Margin + 8, 56);
    ValueInstalledDatabase = InfoLabel(this, "ValueInstalledDatabase", QString(), ValueX, 56);
    LineVersion = new TtrLine(this);
    LineVersion->setObjectName(QStringLiteral("LineVersion"));
    LineVersion->setGeometry(Margin, 82, width - 2 * Margin, 2);
    InfoLabel(this, "LabelActual", QStringLiteral("Aktuelle Version"), Margin, 92, true);
    InfoLabel(this, "LabelActualApplication", QStringLiteral("Anwendung"), Margin + 8, 116);
    ValueActualApplication = InfoLabel(this, "ValueActualApplication", NoValue, ValueX, 116);
    InfoLabel(this, "LabelActualDatabase", QStringLiteral("Datenbank"), Margin + 8, 136);
    ValueActualDatabase = InfoLabel(this, "ValueActualDatabase", NoValue, ValueX, 136);
    InfoLabel(this, "LabelActualFirebird", QStringLiteral("Firebird"), Margin + 8, 156);
    ValueActualFirebird = InfoLabel(this, "ValueActualFirebird", NoValue, ValueX, 156);
    InfoLabel(this, "LabelActualInterbase", QStringLiteral("Interbase"), Margin + 8, 176);
    ValueActualInterbase = InfoLabel(this, "ValueActualInterbase", NoValue, ValueX, 176);

    ValueInfo = InfoLabel(this, "ValueInfo",
                          QStringLiteral("Um die aktuelle Version von der Webseite herunterzuladen, klicken Sie auf "
                                         "den nachfolgende Link."),
                          Margin, 204);
    ValueInfo->setWordWrap(true);
    ValueInfo->setGeometry(Margin, 204, width - 2 * Margin, 48);
    ValueInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Hint and link stay hidden until a search has something to tell.
    ValueInfo->hide();
    ValueDownloadLink = new TLinkLabel(QString(), Qt::blue, Qt::red, this);
    ValueDownloadLink->setObjectName(QStringLiteral("ValueDownloadLink"));
    ValueDownloadLink->setGeometry(Margin, 256, width - 2 * Margin, 18);
    ValueDownloadLink->hide();
    connect(ValueDownloadLink, &TLinkLabel::Clicked, this, Guarded(this, &TFM_Update_Form::ValueDownloadLinkClick));

    LineButton = new TtrLine(this);
    LineButton->setObjectName(QStringLiteral("LineButton"));
    LineButton->setGeometry(Margin, 282, width - 2 * Margin, 2);
    ButtonFind = new QPushButton(QStringLiteral("Suchen"), this);
    ButtonFind->setObjectName(QStringLiteral("ButtonFind"));
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    for (QPushButton* b : {ButtonFind, BitBtnOK})
        b->setAutoDefault(false); // Enter presses nothing
    connect(ButtonFind, &QPushButton::clicked, this, Guarded(this, &TFM_Update_Form::ButtonFindClick));
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TFM_Update_Form::BitBtnOKClick));

    IdHTTP = new QNetworkAccessManager(this);
    IdHTTP->setObjectName(QStringLiteral("IdHTTP"));
    // Follows redirects, but not from https to http.
    IdHTTP->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    // abort() makes the reply emit finished with an error, so a timeout takes the same way through
    // PageReceived as any other failure.
    connect(m_timeout, &QTimer::timeout, this, [this] {
        if (m_reply)
            m_reply->abort();
    });

    // Translates the captions, so it has to run before the buttons are measured below.
    FormCreate();

    const QSize button = ButtonFind->sizeHint().expandedTo(BitBtnOK->sizeHint()).expandedTo(QSize(89, 25));
    const int buttonY = 292;
    BitBtnOK->setGeometry(width - Margin - button.width(), buttonY, button.width(), button.height());
    ButtonFind->setGeometry(BitBtnOK->x() - 8 - button.width(), buttonY, button.width(), button.height());
    // With buttons 25 pixels high this is 292 + 25 + 11 = 328, the minimum height; higher ones
    // enlarge the window.
    setFixedSize(width, qMax(height, buttonY + button.height() + 11));
    Layout::CentreOnScreen(this);
}

TFM_Update_Form::~TFM_Update_Form()
{
    if (m_reply) {
        // Disconnected first, because abort() emits finished at once and would otherwise call
        // PageReceived on a window that is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
    if (FM_Update_Form == this)
        FM_Update_Form = nullptr;
}

void TFM_Update_Form::FormCreate()
{
    ValueInstalledApplication->setText(ProgramVersion);
    ValueInstalledDatabase->setText(MainConnector.DatabaseVersion);
    m_link.clear();
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateFormExcept(this, {ValueInstalledApplication, ValueInstalledDatabase, ValueActualApplication,
                               ValueActualDatabase, ValueActualFirebird, ValueActualInterbase});
    FitInfoLabels(this);
    // Keeps the translated hint, since ShowAccessError overwrites the label and a later successful
    // search needs the hint again. It must be read after the translation.
    m_infoText = ValueInfo->text();
}

// Show events can come more than once for a window; m_shown makes sure that only the first one
// starts a search.
void TFM_Update_Form::showEvent(QShowEvent* event)
{
    TInfoForm::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        RunGuarded([this] { FormShow(); });
    }
}

void TFM_Update_Form::FormShow() { ButtonFind->click(); }

void TFM_Update_Form::FormKeyDown(QKeyEvent* event) { CloseKeys(event, BitBtnOK, false); }

void TFM_Update_Form::ButtonFindClick()
{
    if (m_reply)
        return; // a search is running
    m_address = UpdatePageAddress();
    // Only a web address is asked: no local files or other schemes.
    const QUrl url = WebAddressUrl(m_address);
    // No request was sent here, so PageReceived will not run and the end of the search has to be
    // reported on the spot. The button has not been disabled yet and stays usable.
    if (!url.isValid()) {
        ShowAccessError(m_address);
        emit SearchFinished();
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, ProductName + QLatin1Char('/') + ProgramVersion);
    ButtonFind->setEnabled(false);
    m_reply = IdHTTP->get(request);
    // A page larger than any update page is not read to its end.
    connect(m_reply, &QNetworkReply::downloadProgress, m_reply, [reply = m_reply](qint64 received, qint64) {
        if (received > MaxUpdatePageSize)
            reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, Guarded(this, &TFM_Update_Form::PageReceived));
    // Started once for each request and not renewed by incoming data, so it limits the whole
    // transfer and not just the silence between two packets.
    m_timeout->start(TimeoutMs);
}

void TFM_Update_Form::PageReceived()
{
    QNetworkReply* reply = m_reply;
    // Cleared before anything else, so that a new search is possible again and neither the timer
    // nor the destructor touches the finished reply.
    m_reply = nullptr;
    m_timeout->stop();
    if (!reply)
        return;
    // The reply is still emitting the signal that led here, so it may only be deleted once control
    // is back in the event loop.
    reply->deleteLater();
    ButtonFind->setEnabled(true);
    // One byte more than allowed is enough to tell a page of just the permitted size from one that
    // is too large: with a limit of 1000, reading 1001 bytes means failure.
    const QByteArray page = reply->error() == QNetworkReply::NoError ? reply->read(MaxUpdatePageSize + 1) : QByteArray();
    if (reply->error() != QNetworkReply::NoError || page.size() > MaxUpdatePageSize) {
        ShowAccessError(m_address);
        emit SearchFinished();
        return;
    }

    m_link.clear();
    const TUpdatePage values = ParseUpdatePage(page);
    // A version the page does not name leaves the label as it was, at "--" after the first search.
    const auto show = [](QLabel* label, const QString& value) {
        if (!value.isEmpty())
            label->setText(value);
        label->adjustSize();
    };
    show(ValueActualApplication, values.Application);
    show(ValueActualDatabase, values.Database);
    show(ValueActualFirebird, values.Firebird);
    show(ValueActualInterbase, values.Interbase);
    // Only a web page is offered; the browser opens it, nothing is run here.
    const QUrl link = WebAddressUrl(values.Link);
    // m_link was emptied above, so it stays empty for a missing or unsuitable address, and the
    // link label is then hidden.
    if (link.isValid())
        m_link = link.toString();

    ValueInfo->setText(UpdateIsCurrent(values, ProgramVersion, MainConnector.DatabaseVersion)
                           ? TranslateText(QStringLiteral("Die installierte Version ist aktuell."))
                           : m_infoText);
    // After a successful search there is no further one in this window; after a failure the button
    // remains, enabled again above.
    ButtonFind->hide();
    ValueInfo->show();
    ValueDownloadLink->setText(m_link);
    ValueDownloadLink->setVisible(!m_link.isEmpty());
    emit SearchFinished();
}

// Shared by the address check before the request and the failure handling after it. The address is
// put in after the translation, so the text is looked up with its placeholder.
void TFM_Update_Form::ShowAccessError(const QString& address)
{
    // Told in the window, not in a message box: an unreachable server is
    // no fault of the program. "Suchen" stays for another try.
    ValueInfo->setText(TranslateFormatValue(QStringLiteral("Fehler beim Zugriff auf \"%s\"."), address));
    ValueInfo->show();
}

void TFM_Update_Form::ValueDownloadLinkClick()
{
    if (!m_link.isEmpty())
        ShellOpenUrl(QUrl(m_link));
}

void TFM_Update_Form::BitBtnOKClick() { close(); }

void ShowUpdateForm()
{
    RunDialog(FM_Update_Form, QApplication::activeWindow());
}
