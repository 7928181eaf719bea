// One mail to a list of addresses: the rows the window makes of the caller's
// addresses, the whole-list edits of its menus, the choice of one row's
// address, and what "E-Mail" hands on: the composer's three lists, the
// "mailto:" link, or the reason why nothing is sent.
#include "support/ComposerCatcher.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"
#include "support/UrlCatcher.h"

#include "addresses/AddressesRegistration.h"
#include "addresses/address/AD_EMail.h"
#include "core/services/MailToAddressesService.h"
#include "core/settings/Global_Settings.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"
#include "toolkit/edit/Global_Select.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

namespace {

using Window = KcTest::SelfClosing<TAD_EMail_Form>;

// "number|business|private" per address, inserted in this order.
void InsertAddresses(TAD_EMail_Form* iForm, const QStringList& iAddresses)
{
    iForm->BeginUpdate();
    for (const QString& address : iAddresses) {
        const QStringList p = address.split(QLatin1Char('|'));
        iForm->InsertAddress(p[0].toInt(), QString(), QString(), QStringLiteral("Vorname"),
                             QStringLiteral("Name ") + p[0], QString(), p[1], p[2]);
    }
    iForm->EndUpdate();
}

// Sets one field of the row of the address number as a cell edit does.
void SetRowField(TAD_EMail_Form* iForm, int iADRNUM, const QString& iField, const QString& iValue)
{
    TDataSet* list = iForm->dxMemAddress;
    // Locate also makes the found row the current one, and Edit and Post then work on that row. A
    // failed QVERIFY leaves only this helper, so the calling test runs on.
    QVERIFY(list->Locate(QStringLiteral("ADRNUM"), iADRNUM));
    list->Edit();
    // An empty value is stored as null and not as an empty text, which is how a test gets a DOSEND
    // that is neither T nor F.
    list->FieldByName(iField)->SetValue(iValue.isEmpty() ? QVariant() : QVariant(iValue));
    list->Post();
}

// A column of every row, in list order.
QStringList Column(const TAD_EMail_Form* iForm, const char* iField)
{
    const TDataSet* list = iForm->dxMemAddress;
    const int field = list->FieldByName(QLatin1String(iField))->Index();
    QStringList values;
    // Rows are read by index, so the current row of the list stays where it is. The invert test
    // compares CurrentRow after calling this.
    for (int row = 0; row < list->RecordCount(); ++row)
        values << list->RowValue(row, field).toString();
    return values;
}

// Steps of a case: a menu item by its object name, or "number:FIELD=value"
// for one row's cell.
void RunSteps(TAD_EMail_Form* iForm, const QStringList& iSteps)
{
    for (const QString& step : iSteps) {
        // "2:EMATYP=CC" has its colon at 1 and splits into row 2, field EMATYP and value CC. A
        // menu item's name has no colon, so indexOf gives -1 and the other branch runs. An
        // assignment needs its "=", and a second "=" would cut the value off.
        if (const int colon = step.indexOf(QLatin1Char(':')); colon > 0) {
            const QStringList assignment = step.mid(colon + 1).split(QLatin1Char('='));
            SetRowField(iForm, step.left(colon).toInt(), assignment[0], assignment[1]);
        } else {
            // The action is found by object name and triggered directly, so its menu need not be
            // opened.
            auto* action = iForm->findChild<QAction*>(step);
            QVERIFY2(action, qPrintable(step));
            action->trigger();
        }
    }
}

} // namespace

// Most cases take the same path: fill a window through InsertAddresses, change rows by menu or
// cell, click ButtonSend and look at the catchers. Three fields of a row decide its fate: DOSEND
// whether it is sent, EMATYP which of the three lists it joins, and EMASND the address used.
// SettingMailUseInternal then decides between the composer and the "mailto:" link, so tests that
// need the link switch it off before the click.
class TestAddressMailList : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init()
    {
        // This init hides the one of the base class, so that one has to be called by hand. Qt Test
        // runs it before every test function and data row, and clearing the registry keeps values
        // stored by an earlier case out of the next window.
        TestBase::init();
        OpenRegistry()->clear();
    }

    void rowsEditsAndLink_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("result"); // the link handed to the desktop, else the message
        const QStringList both = {"1|a@x.de|a@privat.de", "2|b@x.de|b@privat.de"};
        QTest::newRow("blind copies at the business address by default")
            << both << QStringList() << "mailto:?bcc=a@x.de,b@x.de";
        QTest::newRow("the same number twice gives one row")
            << QStringList{"1|a@x.de|", "1|z@x.de|", "2||b@privat.de"} << QStringList()
            << "mailto:?bcc=a@x.de,b@privat.de";
        QTest::newRow("private addresses: a row without one is not sent")
            << QStringList{"1|a@x.de|a@privat.de", "2|b@x.de|"} << QStringList{"MenuSendToPrivate"}
            << "mailto:?bcc=a@privat.de";
        QTest::newRow("private, else business")
            << QStringList{"1|a@x.de|a@privat.de", "2|b@x.de|", "3||"} << QStringList{"MenuSendToPrivateElseBusiness"}
            << "mailto:?bcc=a@privat.de,b@x.de";
        QTest::newRow("business after private")
            << QStringList{"1|a@x.de|a@privat.de", "2||b@privat.de"}
            << QStringList{"MenuSendToPrivate", "MenuSendToBusiness"} << "mailto:?bcc=a@x.de";
        QTest::newRow("main and copy: cc after '?', no bcc")
            << both << QStringList{"MenuSendAsMA", "2:EMATYP=CC"} << "mailto:a@x.de?cc=b@x.de";
        // Rows of one kind are joined by commas in list order, here 1 and 4. Row 3 keeps the kind
        // it started with and goes to bcc.
        QTest::newRow("all three kinds")
            << QStringList{"1|a@x.de|", "2|b@x.de|", "3|c@x.de|", "4|d@x.de|"}
            << QStringList{"1:EMATYP=MA", "2:EMATYP=CC", "4:EMATYP=MA"} << "mailto:a@x.de,d@x.de?cc=b@x.de&bcc=c@x.de";
        QTest::newRow("a row not to send and one of no kind")
            << QStringList{"1|a@x.de|", "2|b@x.de|", "3|c@x.de|"} << QStringList{"1:DOSEND=F", "2:EMATYP=XX"}
            << "mailto:?bcc=c@x.de";
        QTest::newRow("an address cannot add headers")
            << QStringList{"1|a@x.de?cc=z@y.de&body=x,q@y.de|"} << QStringList()
            << "mailto:?bcc=a@x.de%3Fcc%3Dz@y.de%26body%3Dx%2Cq@y.de";
        // Both rows start as to be sent, so one inversion leaves none.
        QTest::newRow("nothing chosen to send")
            << both << QStringList{"MenuInvertSend"} << "Es gibt nichts zu versenden.";
        QTest::newRow("no address at all") << QStringList{"1||", "2||"} << QStringList() << "Es gibt nichts zu versenden.";
        QTest::newRow("an empty list") << QStringList() << QStringList() << "Es gibt nichts zu versenden.";
    }
    void rowsEditsAndLink()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, steps);
        QFETCH(QString, result);
        SettingMailUseInternal = false;
        KcTest::UrlCatcher urls;
        KcTest::BoxAnswerer boxes;
        Window form;
        InsertAddresses(form.get(), addresses);
        RunSteps(form.get(), steps);
        form->ButtonSend->click();
        // The start of the expected text tells which outcome is meant, and the other catcher must
        // then stay empty.
        if (result.startsWith(QLatin1String("mailto:"))) {
            QCOMPARE(boxes.Texts, QStringList());
            QCOMPARE(urls.Urls.size(), 1);
            // The encoded form is compared because toString() could show some percent codes
            // decoded and hide a difference.
            QCOMPARE(QString::fromLatin1(urls.Urls[0].toEncoded()), result);
        } else {
            QCOMPARE(urls.Urls.size(), 0);
            QCOMPARE(boxes.Texts, QStringList{result});
        }
        QVERIFY(form.get()); // sending leaves the window open
    }

    void invertTwiceRestoresOnlyTrueAndFalse()
    {
        Window form;
        InsertAddresses(form.get(), {"1|a@x.de|", "2|b@x.de|", "3|c@x.de|"});
        SetRowField(form.get(), 2, QStringLiteral("DOSEND"), QStringLiteral("F"));
        // The three rows now hold T, F and null, one of each state a cell can have.
        SetRowField(form.get(), 3, QStringLiteral("DOSEND"), QString());
        form->dxMemAddress->SetCurrentRow(1);
        form->MenuInvertSend->trigger();
        // Null counts as not to be sent and so turns into T. The second inversion makes it F, and
        // the null is gone for good.
        QCOMPARE(Column(form.get(), "DOSEND"), (QStringList{"F", "T", "T"}));
        form->MenuInvertSend->trigger();
        QCOMPARE(Column(form.get(), "DOSEND"), (QStringList{"T", "F", "F"}));
        // The inversion goes through all rows and must come back to the one that was current, here
        // the middle one.
        QCOMPARE(form->dxMemAddress->CurrentRow(), 1);
    }

    void composerGetsTheThreeLists()
    {
        KcTest::ComposerCatcher composer;
        KcTest::UrlCatcher urls;
        Window form;
        // Address 4 has only a private address and is sent there. Row 5 has an address but is
        // switched off below, so it must be missing from Bcc.
        InsertAddresses(form.get(), {"1|a@x.de|", "2|b@x.de|", "3|c@x.de|", "4||d@privat.de", "5|e@x.de|"});
        RunSteps(form.get(), {"1:EMATYP=MA", "2:EMATYP=CC", "5:DOSEND=F"});
        form->ButtonSend->click();
        QCOMPARE(composer.Count, 1);
        QCOMPARE(composer.To, QStringLiteral("a@x.de"));
        QCOMPARE(composer.Cc, QStringLiteral("b@x.de"));
        // The composer's lists are separated by semicolons, unlike the commas of the link.
        QCOMPARE(composer.Bcc, QStringLiteral("c@x.de;d@privat.de"));
        QVERIFY(composer.Modal);
        QVERIFY(urls.Urls.isEmpty());
        // Each "E-Mail" writes a new mail.
        form->ButtonSend->click();
        QCOMPARE(composer.Count, 2);
    }

    void longAddressesKeptAndTooLongLinkRefused()
    {
        // 70 letters plus the 21 characters of the domain part make 91. The check on EMASND below
        // proves that the field does not cut them off.
        const QString longAddress = QString(70, QLatin1Char('l')) + QStringLiteral("@eine-lange-domain.de");
        QStringList addresses{QStringLiteral("1|") + longAddress + QLatin1Char('|')};
        // With the long one this makes 60 addresses, and a link holding them all would run to
        // about 2,400 characters.
        for (int n = 2; n <= 60; ++n)
            addresses << QStringLiteral("%1|empfaenger.nummer.%1@beispiel-firma.de|").arg(n);
        KcTest::UrlCatcher urls;
        KcTest::BoxAnswerer boxes;
        KcTest::ComposerCatcher composer;
        Window form;
        InsertAddresses(form.get(), addresses);
        QCOMPARE(Column(form.get(), "EMASND").first(), longAddress);

        SettingMailUseInternal = false;
        form->ButtonSend->click();
        // A link that is too long is refused as a whole: nothing reaches the desktop, not even a
        // shortened list. The message gives the number of recipients.
        QVERIFY(urls.Urls.isEmpty());
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY2(boxes.Texts[0].contains(QLatin1String(" 60 ")), qPrintable(boxes.Texts[0]));
        // The composer takes the whole list.
        SettingMailUseInternal = true;
        // The refusal left the window and its rows as they were, so the same list can be sent
        // again after the switch.
        form->ButtonSend->click();
        QCOMPARE(composer.Bcc.split(QLatin1Char(';')).size(), 60);
        QVERIFY(composer.Bcc.startsWith(longAddress + QLatin1Char(';')));
    }

    void chooseOneRowsAddress_data()
    {
        QTest::addColumn<QString>("button");   // of the selection dialog
        QTest::addColumn<QString>("choose");   // the row to choose before OK
        QTest::addColumn<QString>("expected"); // the row's EMASND after
        QTest::newRow("private") << "BitBtnOK" << "Privat" << "b@privat.de";
        QTest::newRow("no selection empties") << "ButtonNoSelection" << "" << "";
        // Privat is chosen before the click, so this shows that the choice is taken over by OK and
        // not by moving the row.
        QTest::newRow("cancelled changes nothing") << "BitBtnCancel" << "Privat" << "b@x.de";
    }
    void chooseOneRowsAddress()
    {
        QFETCH(QString, button);
        QFETCH(QString, choose);
        QFETCH(QString, expected);
        Window form;
        InsertAddresses(form.get(), {"1|a@x.de|a@privat.de", "2|b@x.de|b@privat.de"});
        QString preset;
        QStringList offered;
        // The handler has to be set before the button is triggered, because the modal dialog holds
        // up the test until it is closed. What it sees is copied to preset and offered and
        // compared afterwards.
        KcTest::OnNextModal([&](QWidget* w) {
            auto* select = qobject_cast<TGlobal_Select_Form*>(w);
            QVERIFY(select);
            TDataSet* choices = select->Grid1View->ColumnDataSet();
            // Read before Locate moves the row, this is the entry the dialog opened on: the one
            // whose address the row uses now.
            preset = choices->FieldByName(QStringLiteral("EMATXT"))->AsString();
            for (int row = 0; row < choices->RecordCount(); ++row)
                offered << choices->RowValue(row, 0).toString() + QLatin1Char('=') + choices->RowValue(row, 1).toString();
            if (!choose.isEmpty())
                QVERIFY(choices->Locate(QStringLiteral("EMATXT"), choose));
            select->findChild<QPushButton*>(button)->click();
        });
        // The button of the row's "Senden an" cell, as the user reaches it.
        form->show();
        // Rows and columns of the model count from 0, so this is the second address. The cell must
        // be in edit mode, since the button belongs to its editor.
        const QModelIndex cell = form->Grid1View->model()->index(1, 1);
        form->Grid1View->setCurrentIndex(cell);
        form->Grid1View->edit(cell);
        auto* editor = form->Grid1View->findChild<QLineEdit*>();
        // The editor is read-only, so an address can be chosen by the button but not typed in.
        QVERIFY(editor && editor->isReadOnly());
        QAction* cellButton = editor->findChild<QAction*>(QStringLiteral("EditButton0"));
        QVERIFY(cellButton);
        cellButton->trigger();
        QCOMPARE(preset, QStringLiteral("Geschäftlich"));
        QCOMPARE(offered, (QStringList{"Geschäftlich=b@x.de", "Privat=b@privat.de"}));
        QCOMPARE(Column(form.get(), "EMASND"), (QStringList{"a@x.de", expected}));
        // A row without a recipient is left out, though it is to be sent.
        KcTest::ComposerCatcher composer;
        form->ButtonSend->click();
        // An empty choice must leave no trailing semicolon behind, so the separator is expected
        // only together with a second address.
        QCOMPARE(composer.Bcc, expected.isEmpty() ? QStringLiteral("a@x.de") : QStringLiteral("a@x.de;") + expected);
    }

    void campaignsOpenTheWindowThroughTheService()
    {
        // The registration has to come first, because the window is reached below through the
        // service and not by its class.
        RegisterAddressesSubsystem();
        QStringList names;
        QStringList sendTo;
        KcTest::OnNextModal([&](QWidget* w) {
            auto* form = qobject_cast<TAD_EMail_Form*>(w);
            QVERIFY(form);
            // The global pointer refers to the window while it is open, and the end of the test
            // checks that it is cleared again.
            QCOMPARE(form, AD_EMail_Form);
            QCOMPARE(form->windowTitle(), QStringLiteral("E-Mail senden"));
            names = Column(form, "CALC_Name");
            sendTo = Column(form, "EMASND");
            // Although several rows were inserted, the window opens on the first one.
            QCOMPARE(form->dxMemAddress->CurrentRow(), 0);
        });
        // The third entry repeats number 7 and is dropped, so two rows remain and the first still
        // shows Meier. Number 8 has no business address and gets its private one.
        Services::MailToAddresses().ShowMailToAddresses(
            nullptr, {{7, "Herr", "Firma", "Hans", "Meier", "Dr.", "h@x.de", "h@privat.de"},
                      {8, "", "Werk GmbH", "", "", "", "", "w@privat.de"},
                      {7, "", "", "", "Doppelt", "", "d@x.de", ""}});
        QCOMPARE(sendTo, (QStringList{"h@x.de", "w@privat.de"}));
        QCOMPARE(names.size(), 2);
        QVERIFY2(names[0].contains(QLatin1String("Meier")), qPrintable(names[0]));
        // The window is deleted later through the event queue. No event loop runs here, so the
        // pending deletion is carried out by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!AD_EMail_Form);
    }
};

KC_TEST_MAIN(TestAddressMailList)
#include "tst_addressmaillist.moc"
