#pragma once
// Takes the new mails that the program hands to the composer while it lives:
// the recipients and whether the composer was to be modal; the mail service
// it replaced is given back at the end.
#include "support/ServiceDoubles.h"

namespace KcTest {

class ComposerCatcher {
    TestMail* m_mail = new TestMail;
    std::unique_ptr<MailService> m_previous = Services::Install(std::unique_ptr<MailService>(m_mail));

public:
    ComposerCatcher() = default;
    ~ComposerCatcher() { Services::Install(std::move(m_previous)); }
    ComposerCatcher(const ComposerCatcher&) = delete;
    ComposerCatcher& operator=(const ComposerCatcher&) = delete;
    int& Count = m_mail->NewMails;
    QString& To = m_mail->To;
    QString& Cc = m_mail->Cc;
    QString& Bcc = m_mail->Bcc;
    bool& Modal = m_mail->Modal;
};

} // namespace KcTest
