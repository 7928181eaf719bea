// Mail to an address and its web page: the recipient text, the choice of the
// e-mail and web column, the composer or the "mailto:" link by the setting,
// and which texts are opened as web pages at all.
#include "support/ComposerCatcher.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "support/UrlCatcher.h"

#include "addresses/address/AD_AddressMail.h"
#include "core/layout/Global_Address.h"
#include "core/settings/Global_Settings.h"
#include "core/services/Services.h"
#include "platform/shell/Shell.h"

#include <QUrl>
#include <QtTest>

using KcTest::UrlCatcher;

// Each test that acts on the desktop puts its catchers on the stack first, so a composer, link or
// message box brought up by the call lands where the test can compare it. These tests check what a
// call did and also what it left undone. The pure text functions are fed from tables of cases
// instead.
class TestAddressMail : public KcTest::TestBase {
    Q_OBJECT
private slots:

    void recipientText_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name") << "h@x.de" << "Hans" << "Müller" << "Hans Müller <h@x.de>";
        QTest::newRow("no name") << "h@x.de" << "" << "" << "h@x.de";
        QTest::newRow("last only") << "h@x.de" << "" << "Müller" << "Müller <h@x.de>";
        // Characters with a meaning in a recipient list are dropped from the name and blanks stay:
        // J."R" becomes JR, and "Smith, <Jr>;" becomes Smith Jr. A comma or angle bracket left in
        // could split the recipient in two.
        QTest::newRow("cleaned") << "h@x.de" << "J.\"R\"" << "Smith, <Jr>;" << "JR Smith Jr <h@x.de>";
        // Without an address the name is dropped as well and the result is empty.
        QTest::newRow("no address") << "" << "Hans" << "Müller" << "";
    }
    void recipientText()
    {
        QFETCH(QString, address);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, expected);
        QCOMPARE(CalcMailAddressWithName(address, first, last), expected);
    }

    void chosenColumns()
    {
        const QString ema[4] = {"a@x.de", "b@x.de", "c@x.de", "d@x.de"};
        // The column counts from 1, so 3 picks ema[2]. Numbers outside the four columns, here 7
        // and 0, fall back to the first address.
        QCOMPARE(ChosenMailAddress(3, ema), QStringLiteral("c@x.de"));
        QCOMPARE(ChosenMailAddress(7, ema), QStringLiteral("a@x.de"));
        QCOMPARE(ChosenMailAddress(0, ema), QStringLiteral("a@x.de"));
        QCOMPARE(ChosenWebAddress(1, " www.a.de ", "www.b.de"), QStringLiteral("www.a.de"));
        QCOMPARE(ChosenWebAddress(2, "www.a.de", "www.b.de"), QStringLiteral("www.b.de"));
        // A column holding only blanks counts as empty, so choice 2 falls back to the first web
        // address.
        QCOMPARE(ChosenWebAddress(2, "www.a.de", "  "), QStringLiteral("www.a.de"));
        QCOMPARE(ChosenWebAddress(1, "", ""), QString());
    }

    void internalComposerGetsTheNamedRecipient()
    {
        KcTest::ComposerCatcher composer;
        UrlCatcher urls;
        // The blanks around the address must be gone before the name is joined to it. The setting
        // is not touched here, so the case relies on the internal composer being switched on when
        // it starts.
        WriteMailToAddress(QStringLiteral(" h@x.de "), QStringLiteral("Hans"), QStringLiteral("Müller"), true);
        QCOMPARE(composer.To, QStringLiteral("Hans Müller <h@x.de>"));
        QVERIFY(composer.Modal);
        QVERIFY(urls.Urls.isEmpty());
    }

    void mailtoLinkCarriesTheBareAddressOnly()
    {
        SettingMailUseInternal = false;
        KcTest::ComposerCatcher composer;
        UrlCatcher urls;
        WriteMailToAddress(QStringLiteral("h@x.de"), QStringLiteral("Hans"), QStringLiteral("Müller"), false);
        // a stored address cannot add headers or attachments to the link
        WriteMailToAddress(QStringLiteral("h@x.de?attach=/etc/passwd&cc=z@y.de"), QString(), QString(), false);
        QCOMPARE(composer.Count, 0);
        QCOMPARE(urls.Urls.size(), 2);
        QCOMPARE(urls.Urls[0].toString(), QStringLiteral("mailto:h@x.de"));
        QVERIFY(!urls.Urls[1].hasQuery());
        // path() returns decoded text, so the whole stored string shows up here only if its "?"
        // was percent-encoded in the link. A raw "?" would start a query, and attach and cc would
        // turn into fields of the mail.
        QCOMPARE(urls.Urls[1].path(), QStringLiteral("h@x.de?attach=/etc/passwd&cc=z@y.de"));
    }

    void noAddressNoMail()
    {
        KcTest::ComposerCatcher composer;
        KcTest::BoxAnswerer boxes;
        // Two blanks count as no address, and the first name does not make up for it.
        WriteMailToAddress(QStringLiteral("  "), QStringLiteral("Hans"), QString(), false);
        QCOMPARE(composer.Count, 0);
        QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Keine E-Mail Adresse eingetragen.")});
    }

    void webAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url"); // empty: refused
        QTest::newRow("https") << "https://www.example.de/a?b=1" << "https://www.example.de/a?b=1";
        // Scheme and host compare in lower case, so an upper-case HTTP is still accepted.
        QTest::newRow("http upper") << "HTTP://Example.de" << "http://example.de";
        QTest::newRow("bare host") << " www.example.de " << "http://www.example.de";
        QTest::newRow("host and path") << "example.de/kontakt" << "http://example.de/kontakt";
        QTest::newRow("host and port") << "example.de:8080/x" << "http://example.de:8080/x";
        // Only http and https may pass. The desktop would open a file or start another program for
        // the other schemes.
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "";
        QTest::newRow("other program") << "ssh://host" << "";
        QTest::newRow("local path") << "/usr/bin/xterm" << "";
        // A blank inside the text refuses it, while the blanks around "bare host" are merely
        // trimmed.
        QTest::newRow("blanks") << "www.a.de rm -rf" << "";
        // A server's name holds 253 characters at most.
        const QString longest = QString("abcdefghi.").repeated(25) + "xde";
        // 25 times 10 characters plus "xde" makes 253, which just fits. The "x" in front makes 254
        // in the next row.
        QTest::newRow("longest host") << longest << "http://" + longest;
        QTest::newRow("host too long") << "x" + longest << "";
    }
    void webAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        const QUrl result = WebAddressUrl(text);
        // A refused text gives an invalid QUrl, which is turned into an empty string to match the
        // empty column of the table.
        QCOMPARE(result.isValid() ? result.toString() : QString(), url);
    }

    void webSiteOpensOrSaysWhy()
    {
        UrlCatcher urls;
        KcTest::BoxAnswerer boxes;
        OpenAddressWebSite(QStringLiteral("www.example.de"));
        OpenAddressWebSite(QString());
        OpenAddressWebSite(QStringLiteral("file:///etc/passwd"));
        // Three calls leave one opened page and two messages, so a refused text is reported and
        // not opened.
        QCOMPARE(urls.Urls, QList<QUrl>{QUrl(QStringLiteral("http://www.example.de"))});
        QCOMPARE(boxes.Texts.size(), 2);
        QCOMPARE(boxes.Texts[0], QStringLiteral("Keine Webseite eingetragen."));
        QVERIFY(boxes.Texts[1].contains(QStringLiteral("file:///etc/passwd")));
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc file must be included after the class.
KC_TEST_MAIN(TestAddressMail)
#include "tst_addressmail.moc"
