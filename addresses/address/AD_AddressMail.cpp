/*
 * Picks the e-mail or web address an address record uses and opens it. The two choosers only
 * select a text and show nothing; the two openers trim the text, stop with a message when nothing
 * is left, and hand the rest to the mail composer or the shell. Failures are reported to the user
 * and not returned to the caller.
 */
#include "addresses/address/AD_AddressMail.h"

#include "core/layout/Global_Address.h"
#include "core/language/Global_Language.h"
#include "core/settings/Global_Settings.h"
#include "core/services/MailService.h"
#include "core/language/Translation.h"
#include "platform/shell/Shell.h"

#include <QUrl>

QString ChosenMailAddress(int iELY_01, const QString (&iEMA)[4])
{
    // The choice counts from 1, the array from 0: 3 reads iEMA[2], while 0 or 7 falls back to
    // iEMA[0], so the index stays inside the four entries.
    return iEMA[iELY_01 >= 1 && iELY_01 <= 4 ? iELY_01 - 1 : 0];
}

QString ChosenWebAddress(int iWLY_01, const QString& iWEB_01, const QString& iWEB_02)
{
    const QString first = (iWLY_01 == 1 ? iWEB_01 : iWEB_02).trimmed();
    // Trimming comes before the test, so a column of blanks counts as empty and gives way to the
    // other one.
    return first.isEmpty() ? (iWLY_01 == 1 ? iWEB_02 : iWEB_01).trimmed() : first;
}

void WriteMailToAddress(const QString& iEMAADR, const QString& iVORNAM, const QString& iNACNAM, bool iModal)
{
    const QString address = iEMAADR.trimmed();
    if (address.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Keine E-Mail Adresse eingetragen.")));
        return;
    }
    if (SettingMailUseInternal) {
        Services::Mail().ShowNewMail(CalcMailAddressWithName(address, iVORNAM, iNACNAM), QString(), QString(),
                                     QString(), QString(), iModal);
        return;
    }
    if (!ShellOpenUrl(MailToUrl(address)))
        ShowMessage(TranslateFormatValue(QStringLiteral("\"%s\" konnte nicht geöffnet werden."), address));
}

void OpenAddressWebSite(const QString& iWeb)
{
    const QString text = iWeb.trimmed();
    if (text.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Keine Webseite eingetragen.")));
        return;
    }
    const QUrl url = WebAddressUrl(text);
    if (!url.isValid()) {
        ShowMessage(TranslateFormatValue(QStringLiteral("\"%s\" ist keine Webseite."), text));
        return;
    }
    if (!ShellOpenUrl(url))
        ShowMessage(TranslateFormatValue(QStringLiteral("\"%s\" konnte nicht geöffnet werden."), text));
}
