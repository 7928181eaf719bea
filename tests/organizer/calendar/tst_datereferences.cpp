// The appointment editor's reference pages, "Bezug ändern", the
// notification mail to its external participants and the one to the other
// internal participants, against a real database as ANNA; what the mail
// service is handed is caught by its test double.
#include "organizer/support/CalendarTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "addresses/references/CL_AddAddress.h"
#include "addresses/references/RF_ReferenceSelect.h"
#include "core/settings/Global_Settings.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/calendar/CL_DateEdit.h"
#include "organizer/calendar/CL_DateMail.h"
#include "organizer/references/ReferencePanel.h"
#include "organizer/references/ReferenceTexts.h"
#include "platform/grid/GridTableView.h"
#include "toolkit/print/Global_Print.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/binding/DBRichEdit.h"

#include <QAction>
#include <QDateEdit>
#include <QTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

// Drives the appointment editor against a calendar database and checks what it shows, stores,
// prints and hands to the mail service. Most tests commit their seed rows first, load the form by
// appointment number, act through the form or its References panel, and then compare labels,
// committed rows or the calls recorded by the mail double. The tests of the reference texts and of
// the mail text skip the form and feed the text builders directly. A handler for a modal dialog
// has to be registered before the action that opens it, because the action does not return until
// the dialog is closed.
class TestDateReferences : public KcTest::TestBase {
    Q_OBJECT
private:
    // Created in init and released in cleanup, which QtTest runs around each data row, so rows
    // seeded by one case do not rely on another. The helpers dereference it unchecked. The forms
    // are locals of the test functions and are gone before cleanup releases it.
    std::unique_ptr<KcTest::CalendarDb> m_db;
    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }
    // A result row comes back as one string with its columns joined by "|", for example "Ohne
    // Bezug|ALL|-1" for three columns.
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    // Keeps the order of the labels, so a comparison with an expected list checks the position of
    // a text as well as its wording.
    static QStringList Texts(const QList<QLabel*>& labels)
    {
        QStringList texts;
        for (const QLabel* l : labels)
            texts << l->text();
        return texts;
    }
    // A page that is not in the tab control gives index -1, for which Qt reports false, so a
    // missing page counts as not shown.
    static bool Shown(const TCL_DateEdit_Form& form, QWidget* page)
    {
        const QTabWidget* pages = form.PageControl;
        return pages->isTabVisible(pages->indexOf(page));
    }
    // Appointment 70 of ANNA's with the external participants given.
    void DateWithAddresses(const QList<int>& adrnums)
    {
        // The caption "Abnahme" is what the print header and the notification mail are later
        // expected to show as "Betreff".
        m_db->InsertDate(QStringLiteral("ANNA"), 70, QStringLiteral("<ANNA>"), QStringLiteral("F"), QString(),
                         QStringLiteral("Abnahme"));
        for (int adrnum : adrnums)
            Exec(QStringLiteral("insert into T_CL00002 (MANDAT, TERNUM, ADRNUM) values (1, 70, %1)").arg(adrnum));
    }
    void Address(int adrnum, const QString& values)
    {
        // The values string is pasted in as SQL and must supply seven columns in order, SYSUSR to
        // EMA_02, with text already in quotes. It is filled in after the number, so a percent
        // marker inside it would not be replaced.
        Exec(QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, SYSUSR, PRIVAT, VORNAM, NACNAM, ELY_01, "
                            "EMA_01, EMA_02) values (1, %1, -1, %2)")
                 .arg(adrnum)
                 .arg(values));
    }

private slots:
    // Amounts and dates as the program shows them to German users.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void init()
    {
        // This slot takes the place of the base class's init, so the base version has to be called
        // explicitly.
        TestBase::init();
        m_db = std::make_unique<KcTest::CalendarDb>();
    }
    void cleanup() { m_db.reset(); }

    void referenceTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("adrnum");
        const QVariantMap person{{"ADRNUM", 10}, {"FIRNAM", "Ohm GmbH"}, {"VORNAM", "Otto"}, {"NACNAM", "Ohm"}};
        // Takes the row by value, so the shared maps stay unchanged. Keys present in both maps end
        // up with the value from the second one, which lets a case override a single field.
        const auto with = [](QVariantMap row, const QVariantMap& more) {
            row.insert(more);
            return row;
        };
        const QString name = QStringLiteral("Otto Ohm (Ohm GmbH)");
        QTest::newRow("contact with campaign") << "KON" << with(person, {{"KAMTXT", "Messe"}})
                                               << QStringList{"Messe", name} << 10;
        // An empty campaign still yields an empty first value instead of being dropped, so the
        // name stays in second place.
        QTest::newRow("contact without campaign") << "KON" << with(person, {{"KAMTXT", ""}}) << QStringList{"", name}
                                                  << 10;
        // These rows carry no ADRNUM at all, and the view is expected to report -1 for it.
        const QVariantMap item{{"PRJTXT", "Neubau"}, {"VORTXT", "Rohbau"}, {"TAETXT", "Planung"}};
        // An invalid QVariant plays the part of a null date: the operation counts as open and gets
        // no suffix.
        QTest::newRow("project item open") << "PRJ" << with(item, {{"ERLDAT", QVariant()}})
                                           << QStringList{"Neubau", "Rohbau", "Planung"} << -1;
        const QDate done(2026, 5, 4);
        // The done date is appended to the operation, not to the activity. The expected text is
        // formatted with the same default locale that initTestCase sets.
        QTest::newRow("project item done")
            << "PRJ" << with(item, {{"ERLDAT", done}})
            << QStringList{"Neubau", "Rohbau (Erledigt bis " + QLocale().toString(done, QLocale::ShortFormat) + ")",
                           "Planung"}
            << -1;
        // The number and the amount are the same in all these rows, so the cases differ in the
        // type, direction and status codes, which make up the first value.
        const auto invoice = [&](const char* typ, const char* art, const char* sta) {
            return with(person, {{"FAKTYP", typ}, {"FAKART", art}, {"FAKSTA", sta}, {"ZUONUM", "A-17"},
                                 {"EINNET", 1234.5}});
        };
        // The amount 1234.5 must appear with German grouping and two decimals, as "1.234,50".
        const auto shown = [&](const char* kindText) { return QStringList{kindText, "A-17", "1.234,50", name}; };
        QTest::newRow("offer, sale, open") << "FAK" << invoice("ANG", "VER", "OFF") << shown("Angebot/Verkauf/Offen") << 10;
        QTest::newRow("offer, purchase, declined")
            << "FAK" << invoice("ANG", "EIN", "ABG") << shown("Angebot/Einkauf/Abgelehnt") << 10;
        QTest::newRow("offer, changed") << "FAK" << invoice("ANG", "VER", "GEA") << shown("Angebot/Verkauf/Geändert") << 10;
        // The code ANG occurs twice with different meanings: as FAKTYP it gives "Angebot", as
        // FAKSTA it gives "Angenommen".
        QTest::newRow("offer, accepted") << "FAK" << invoice("ANG", "VER", "ANG") << shown("Angebot/Verkauf/Angenommen")
                                         << 10;
        QTest::newRow("offer, delivered")
            << "FAK" << invoice("ANG", "EIN", "GEL") << shown("Angebot/Einkauf/Angenommen und geliefert") << 10;
        QTest::newRow("offer, invoiced")
            << "FAK" << invoice("ANG", "VER", "BER") << shown("Angebot/Verkauf/Angenommen, geliefert und berechnet")
            << 10;
        QTest::newRow("invoice, sale, open") << "FAK" << invoice("REC", "VER", "OFF") << shown("Rechnung/Verkauf/Offen")
                                             << 10;
        QTest::newRow("invoice, purchase, paid")
            << "FAK" << invoice("REC", "EIN", "BEZ") << shown("Rechnung/Einkauf/Bezahlt") << 10;
        // GEL has a text for offers but none for invoices. The status part is then empty while the
        // slash before it remains.
        QTest::newRow("invoice with an offer's status")
            << "FAK" << invoice("REC", "VER", "GEL") << shown("Rechnung/Verkauf/") << 10;
        // The row still holds the company and the person's name, yet "--" is expected: ADRNUM -1
        // decides that there is no address, not missing names.
        QTest::newRow("invoice without address")
            << "FAK" << with(invoice("REC", "VER", "OFF"), {{"ADRNUM", -1}})
            << QStringList{"Rechnung/Verkauf/Offen", "A-17", "1.234,50", "--"} << -1;
    }
    void referenceTexts()
    {
        QFETCH(QString, kind);
        QFETCH(QVariantMap, row);
        QFETCH(QStringList, values);
        QFETCH(int, adrnum);
        // The 5 is the same for every row and plays no part in the comparisons below.
        const TReferenceView view = ReferenceViewOf(kind, 5, row);
        QCOMPARE(view.Kind, kind);
        QCOMPARE(view.Values, values);
        QCOMPARE(view.ADRNUM, adrnum);
    }

    // The contact page as the editor shows it, read through the contact
    // procedure; an appointment without reference shows no page.
    void contactPageInTheEditor()
    {
        // No company is stored for this address, so the page shows plain "Otto Ohm" without the
        // company in brackets that referenceTexts expects.
        Address(10, QStringLiteral("'ANNA', 'F', 'Otto', 'Ohm', 0, 'o@ohm.de', null"));
        Exec(QStringLiteral("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT) values (1, 3, 'Messe')"));
        // The contact points to the campaign through REFTYP 'KAM' and REFNUM 3, which is where the
        // "Messe" on the page comes from.
        Exec(QStringLiteral("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                            "values (1, 7, 'KAM', 3, 10, current_date)"));
        DateWithAddresses({});
        // The appointment has to exist by now, since an update that matches no row would pass
        // without an error.
        Exec(QStringLiteral("update T_CL00001 set REFTYP = 'KON', REFNUM = 7 where TERNUM = 70"));
        m_db->InsertDate(QStringLiteral("ANNA"), 71, QStringLiteral("<ANNA>"), QStringLiteral("F"));
        {
            TCL_DateEdit_Form form;
            QVERIFY(form.LoadTERNUM(70));
            QVERIFY(Shown(form, form.References->TabContact));
            QVERIFY(!Shown(form, form.References->TabProject) && !Shown(form, form.References->TabInvoice));
            QCOMPARE(Texts(form.References->ContactValues), QStringList({"Messe", "Otto Ohm"}));
            // Besides the texts, the panel keeps the keys of what it shows: contact 7 and its
            // address 10.
            QCOMPARE(form.References->iKONNUM, 7);
            QCOMPARE(form.References->iADRNUM, 10);
        }
        TCL_DateEdit_Form form;
        QVERIFY(form.LoadTERNUM(71));
        for (QWidget* page : {form.References->TabContact, form.References->TabProject, form.References->TabInvoice})
            QVERIFY(!Shown(form, page));
    }

    // The project and invoice pages read through the project item procedure
    // and the offer/invoice table: an activity below a done operation, an
    // invoice without address ("Adresse zeigen" has nothing to open).
    void projectAndInvoicePages_data()
    {
        QTest::addColumn<QString>("reftyp");
        QTest::addColumn<int>("refnum");
        QTest::addColumn<QStringList>("values");
        const QString done = QLocale().toString(QDate(2026, 5, 4), QLocale::ShortFormat);
        QTest::newRow("activity") << "PRJ" << 22
                                  << QStringList{"Neubau", "Rohbau (Erledigt bis " + done + ")", "Planung"};
        QTest::newRow("invoice without address")
            << "FAK" << 5 << QStringList{"Rechnung/Verkauf/Bezahlt", "R-5", "1.234,50", "--"};
    }
    void projectAndInvoicePages()
    {
        QFETCH(QString, reftyp);
        QFETCH(int, refnum);
        QFETCH(QStringList, values);
        Exec(QStringLiteral("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 2, 'Neubau')"));
        // Item 21 is the operation, marked as top level by REFPAR -1, and carries the done date.
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ERLDAT) "
                            "values (1, 21, 2, 1, 'Rohbau', -1, 1, date '2026-05-04')"));
        // REFPAR 21 names the parent by its PITNUM, not by its REFNUM 1. The appointment refers to
        // this activity, yet the page must also show the operation above it with its date.
        Exec(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
                            "values (1, 22, 2, 2, 'Planung', 21, 1)"));
        Exec(QStringLiteral("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ZUONUM, EINNET, "
                            "ADRNUM) values (1, 5, 'REC', 'VER', 'BEZ', current_date, 'R-5', 1234.5, -1)"));
        DateWithAddresses({});
        // Project and invoice rows are seeded in both cases; this update alone decides which of
        // them the appointment refers to.
        Exec(QStringLiteral("update T_CL00001 set REFTYP = '%1', REFNUM = %2 where TERNUM = 70").arg(reftyp).arg(refnum));
        TCL_DateEdit_Form form;
        QVERIFY(form.LoadTERNUM(70));
        TReferencePanel* panel = form.References;
        const bool project = reftyp == QLatin1String("PRJ");
        QCOMPARE(Shown(form, panel->TabProject), project);
        QCOMPARE(Shown(form, panel->TabInvoice), !project);
        QVERIFY(!Shown(form, panel->TabContact));
        QCOMPARE(Texts(project ? panel->ProjectValues : panel->InvoiceValues), values);
        QCOMPARE(project ? panel->iPITNUM : panel->iFAKNUM, refnum);
        // Holds for both cases: a project item brings no address, and the invoice was stored with
        // -1.
        QCOMPARE(panel->iADRNUM, -1);
        if (!project)
            QVERIFY(!panel->ButtonInvoiceAddress->isEnabled());
    }

    // "Bezug ändern": the row holds the chosen reference at once (the
    // contact page goes), the database after OK.
    void changedReferenceSavedOnOK()
    {
        Address(10, QStringLiteral("'ANNA', 'F', 'Otto', 'Ohm', 0, null, null"));
        Exec(QStringLiteral("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                            "values (1, 7, 'ALL', -1, 10, current_date)"));
        DateWithAddresses({});
        Exec(QStringLiteral("update T_CL00001 set REFTYP = 'KON', REFNUM = 7 where TERNUM = 70"));
        TCL_DateEdit_Form form;
        QVERIFY(form.LoadTERNUM(70));
        form.show();
        QVERIFY(Shown(form, form.References->TabContact));
        // The chooser must open with the appointment's present reference in the two Selected
        // globals, here contact 7, before the handler picks "none".
        KcTest::OnNextModal([](QWidget* w) {
            auto* chooser = qobject_cast<TRF_ReferenceSelect_Form*>(w);
            QVERIFY(chooser);
            QCOMPARE(SelectedRefType, QStringLiteral("KON"));
            QCOMPARE(SelectedRefNumber, 7);
            chooser->RadioNone->setChecked(true);
            chooser->ButtonOKClick();
        });
        form.PopupReference->trigger();
        // Choosing no reference leaves Cancelled here although the chooser's OK handler ran, and
        // the row takes the change all the same. This result therefore does not tell whether the
        // reference changed.
        QCOMPARE(LastDialogResult, DialogResult::Cancelled);
        // An appointment without reference is stored as the pair 'ALL' and -1, not as nulls.
        QCOMPARE(form.T_CL00001->FieldByName(QStringLiteral("REFTYP"))->AsString(), QStringLiteral("ALL"));
        QCOMPARE(form.T_CL00001->FieldByName(QStringLiteral("REFNUM"))->AsInteger(), -1);
        QVERIFY(!Shown(form, form.References->TabContact));
        // The caption is edited too, so the committed row below shows that one OK saves the field
        // and the new reference together.
        form.EditCAPTIO->setText(QStringLiteral("Ohne Bezug"));
        form.BitBtnOK->click();
        QCOMPARE(Committed(QStringLiteral("select CAPTIO, REFTYP, REFNUM from T_CL00001 where TERNUM = 70")),
                 QStringList({"Ohne Bezug|ALL|-1"}));
    }

    // "Einfügen" shows the add-addresses dialog for the appointment and
    // lists what it added; "Löschen" deletes the focused row without a
    // question.
    void addressToolbar()
    {
        Address(10, QStringLiteral("'ANNA', 'F', 'Otto', 'Ohm', 0, null, null"));
        Address(11, QStringLiteral("'ANNA', 'F', 'Paul', 'Pohl', 0, null, null"));
        DateWithAddresses({10});
        TCL_DateEdit_Form form;
        QVERIFY(form.LoadTERNUM(70));
        form.show();
        TReferencePanel* panel = form.References;
        QCOMPARE(panel->AddressNumbers(), QList<int>({10}));
        // The handler does not operate the dialog but inserts the participant itself. If 11 then
        // appears in the list, the panel has reread the table after the dialog closed.
        KcTest::OnNextModal([this](QWidget* w) {
            QVERIFY(qobject_cast<TCL_AddAddress_Form*>(w));
            Exec(QStringLiteral("insert into T_CL00002 (MANDAT, TERNUM, ADRNUM) values (1, 70, 11)"));
        });
        panel->ActionAddressInsert->trigger();
        QCOMPARE(panel->AddressNumbers(), QList<int>({10, 11}));
        // Puts the focus on address 10, because the delete action works on the current row and the
        // expected remainder is 11.
        QVERIFY(panel->Addresses->Locate(QStringLiteral("ADRNUM"), 10));
        {
            KcTest::BoxAnswerer boxes;
            panel->ActionAddressDelete->trigger();
            QVERIFY(boxes.Texts.isEmpty());
        }
        QCOMPARE(panel->AddressNumbers(), QList<int>({11}));
        // Read before OK is clicked: the deletion is already committed at this point, unlike a
        // changed reference, which waits for OK.
        QCOMPARE(Committed(QStringLiteral("select ADRNUM from T_CL00002 where TERNUM = 70")), QStringList({"11"}));
        form.BitBtnOK->click();
        QCOMPARE(form.iExtADRNUM, QList<int>({11}));
    }

    // "Drucken": the notes through the preview, the appointment's three
    // summary lines as page header.
    void printNotes()
    {
        TGlobal_Print_Form print;
        Global_Print_Form = &print;
        DateWithAddresses({});
        TCL_DateEdit_Form form;
        QVERIFY(form.LoadTERNUM(70));
        form.show();
        // Typed into the form and not saved before printing, so the "Ort" line of the header must
        // come from the editor's current content.
        form.EditLOCATI->setText(QStringLiteral("Halle 3"));
        bool preview = false;
        KcTest::OnNextModal([&preview](QWidget* w) { preview = qobject_cast<QPrintPreviewDialog*>(w) != nullptr; });
        form.PopupPrint->trigger();
        // The print form is a local object, so the global pointer is cleared before the checks
        // that follow, which return from the function at once when they fail.
        Global_Print_Form = nullptr;
        QVERIFY(preview);
        TReportLink* link = print.cpDBRichEdit;
        QCOMPARE(link->Component(), static_cast<QObject*>(form.EditNOTICE));
        const QStringList header = link->PrinterPage.LeftTitle;
        QCOMPARE(header.mid(0, 2), QStringList({"Betreff: Abnahme", "Ort: Halle 3"}));
        // The third line is built from the form's own date and time fields, so it does not depend
        // on the times InsertDate chose.
        QCOMPARE(header.value(2), "Start/Ende: " + form.EditTERSTRDate->text() + " " + form.EditTERSTRTime->text()
                                      + " Uhr bis " + form.EditTERENDDate->text() + " " + form.EditTERENDTime->text()
                                      + " Uhr");
        form.BitBtnOK->click();
    }

    // Slot 1 for ELY_01 0 and empty, the slot named otherwise, an address
    // without mail left out, another user's private address left out; one
    // ";" between the recipients.
    void notificationMail()
    {
        Address(10, QStringLiteral("'ANNA', 'F', 'Otto', 'Ohm', 0, 'o@ohm.de', 'zwei@ohm.de'"));
        Address(11, QStringLiteral("'ANNA', 'F', 'Paul', 'Pohl', null, 'p@pohl.de', 'zwei@pohl.de'"));
        // This address belongs to BERT too but is not private, so ANNA's mail includes it, and
        // ELY_01 2 selects EMA_02.
        Address(12, QStringLiteral("'BERT', 'F', 'Rita', 'Rau', 2, 'r@rau.de', 'zwei@rau.de'"));
        Address(13, QStringLiteral("'BERT', 'T', 'Sven', 'Senf', 1, 's@senf.de', null"));
        Address(14, QStringLiteral("'ANNA', 'F', 'Tom', 'Tau', 1, null, null"));
        DateWithAddresses({10, 11, 12, 13, 14});
        Exec(QStringLiteral("update T_CL00001 set LOCATI = 'Halle 3' where TERNUM = 70"));
        auto& mail = KcTest::InstallService<KcTest::TestMail>();
        TCL_DateEdit_Form form;
        QVERIFY(form.LoadTERNUM(70));
        form.show();
        // The form keeps all five participants. Addresses 13 and 14 drop out only when the mail is
        // put together.
        QCOMPARE(form.iExtADRNUM.size(), 5);
        form.EditNOTICE->setPlainText(QStringLiteral("Bitte Helm mitbringen."));
        form.References->ActionAddressMail->trigger();
        QCOMPARE(mail.NewMails, 1);
        QVERIFY(mail.Modal);
        // The split keeps empty parts, so a doubled or trailing ";" would add an empty entry and
        // fail the comparison.
        QCOMPARE(mail.To.split(QLatin1Char(';')),
                 QStringList({"Otto Ohm <o@ohm.de>", "Paul Pohl <p@pohl.de>", "Rita Rau <zwei@rau.de>"}));
        QCOMPARE(mail.Subject, QStringLiteral("Terminbestätigung"));
        const QString start = form.EditTERSTRDate->text() + QLatin1Char(' ') + form.EditTERSTRTime->text();
        const QString end = form.EditTERENDDate->text() + QLatin1Char(' ') + form.EditTERENDTime->text();
        // Lines end in CR LF, an empty line separates the summary from the notes, and the notes
        // end with a line break of their own.
        QCOMPARE(mail.Text, "Betreff: Abnahme\r\nOrt: Halle 3\r\nStart/Ende: " + start + " Uhr bis " + end
                                + " Uhr\r\n\r\nBitte Helm mitbringen.\r\n");
        form.BitBtnOK->click();
    }

    void notificationMailRefused_data()
    {
        QTest::addColumn<QList<int>>("addresses");
        QTest::addColumn<QString>("message");
        QTest::newRow("no participants") << QList<int>{} << "Keine externen Teilnehmer vorhanden.";
        // There are participants here, but neither yields a recipient: 14 has no mail address and
        // 13 is BERT's private one. That leads to a different message than an empty list.
        QTest::newRow("no mail address") << QList<int>{14, 13} << "Keine E-Mail Adressen gefunden.";
    }
    void notificationMailRefused()
    {
        QFETCH(QList<int>, addresses);
        QFETCH(QString, message);
        Address(13, QStringLiteral("'BERT', 'T', 'Sven', 'Senf', 1, 's@senf.de', null"));
        Address(14, QStringLiteral("'ANNA', 'F', 'Tom', 'Tau', 1, null, null"));
        DateWithAddresses(addresses);
        auto& mail = KcTest::InstallService<KcTest::TestMail>();
        TCL_DateEdit_Form form;
        QVERIFY(form.LoadTERNUM(70));
        form.show();
        {
            KcTest::BoxAnswerer boxes;
            form.References->ActionAddressMail->trigger();
            QCOMPARE(boxes.Texts, QStringList{message});
        }
        QCOMPARE(mail.NewMails, 0);
        form.BitBtnOK->click();
    }

    // The text of the mail to the other participants for a timed, an
    // all-day and a recurring appointment.
    void dateMailText_data()
    {
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<bool>("series");
        QTest::addColumn<QString>("dates");
        const QString day = QLocale().toString(QDate(2026, 5, 4), QLocale::ShortFormat);
        const QString next = QLocale().toString(QDate(2026, 5, 5), QLocale::ShortFormat);
        QTest::newRow("timed") << false << false
                               << "Start: " + day + " 09:00\r\nEnde: " + day + " 10:30\r\n\r\n";
        // An all-day appointment finishes at midnight of the following day, and the mail prints
        // that day: 4 May alone reads as start 4 May, end 5 May, without times.
        QTest::newRow("all-day") << true << false << "Start: " + day + "\r\nEnde: " + next + "\r\n\r\n";
        // A series gives its start day without a time and no end line, although the facts still
        // hold 09:00 and 10:30.
        QTest::newRow("series") << false << true << "Serie\r\nStart: " + day + "\r\n\r\n";
    }
    void dateMailText()
    {
        QFETCH(bool, allDay);
        QFETCH(bool, series);
        QFETCH(QString, dates);
        TDateMailFacts facts;
        facts.Caption = QStringLiteral("Abnahme");
        facts.Location = QStringLiteral("Halle 3");
        facts.Start = QDateTime(QDate(2026, 5, 4), allDay ? QTime(0, 0) : QTime(9, 0));
        facts.Finish = allDay ? QDateTime(QDate(2026, 5, 5), QTime(0, 0)) : QDateTime(QDate(2026, 5, 4), QTime(10, 30));
        facts.AllDay = allDay;
        facts.Series = series;
        facts.Participants = {QStringLiteral("ANNA"), QStringLiteral("BERT"), QStringLiteral("CARL")};
        facts.Notes = QStringLiteral("Helm mitbringen.");
        // BERT alone remains as recipient: ANNA is the sender, CARL has the flag off, and DORA and
        // EMIL are not among the participants.
        const QList<TDateMailUser> users = {{"ANNA", "anna@firma.de", true},
                                            {"BERT", "bert@firma.de", true},
                                            {"CARL", "carl@firma.de", false},
                                            {"DORA", "dora@firma.de", true},
                                            {"EMIL", "emil", true}};
        const TDateMail mail = DateMail(facts, users, QStringLiteral("ANNA"));
        QCOMPARE(mail.To, QStringLiteral("bert@firma.de"));
        QCOMPARE(mail.Subject, QStringLiteral("Neuer Termin"));
        // The participants line names all three, including CARL, who gets no mail himself.
        QCOMPARE(mail.Text, "Erstellt von: ANNA\r\n\r\nBetreff: Abnahme\r\nOrt: Halle 3\r\n\r\n" + dates
                                + "Interne Teilnehmer: ANNA,BERT,CARL\r\nInfo: \r\nHelm mitbringen.");
    }

    // When the editor's OK sends the mail to the other participants: after
    // a change (a new appointment counts as one) and with the right.
    void dateMailOnOK_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("subject");
        QTest::newRow("new") << true << false << true << "Neuer Termin";
        QTest::newRow("changed") << false << true << true << "Termin geändert";
        QTest::newRow("unchanged") << false << false << true << "";
        // New and changed at once, so the missing right is the one thing that can hold the mail
        // back.
        QTest::newRow("without the right") << true << true << false << "";
    }
    void dateMailOnOK()
    {
        QFETCH(bool, isNew);
        QFETCH(bool, change);
        QFETCH(bool, right);
        QFETCH(QString, subject);
        // Gives every user an address made from the lower-case user name and switches on INFREC,
        // so no recipient is lost for lack of either.
        Exec(QStringLiteral("update T_UR00001 set EMAADR = lower(SYSUSR) || '@firma.de', INFREC = 'T'"));
        m_db->InsertDate(QStringLiteral("ANNA"), 70, QStringLiteral("<ANNA>;<BERT>"), QStringLiteral("F"));
        auto& mail = KcTest::InstallService<KcTest::TestMail>();
        SettingMailUseInternal = true;
        UserINFSEN = right;
        TCL_DateEdit_Form form;
        QVERIFY(form.LoadTERNUM(isNew ? -1 : 70));
        form.show();
        // A new appointment does not start with the participants of appointment 70, so BERT has to
        // be ticked. The item's UserRole data is a key into iDESUSR, which gives the user name to
        // compare with.
        if (isNew) {
            for (int i = 0; i < form.ListBoxUser->count(); ++i)
                if (form.iDESUSR.value(form.ListBoxUser->item(i)->data(Qt::UserRole).toInt()) == QLatin1String("BERT"))
                    form.ListBoxUser->item(i)->setCheckState(Qt::Checked);
        }
        if (change)
            form.EditCAPTIO->setText(QStringLiteral("Verschoben"));
        form.BitBtnOK->click();
        QCOMPARE(LastDialogResult, DialogResult::OK);
        // An empty subject in the data stands for "no mail expected"; the editor must still close
        // with OK in that case.
        QCOMPARE(mail.NewMails, subject.isEmpty() ? 0 : 1);
        if (!subject.isEmpty()) {
            QCOMPARE(mail.Subject, subject);
            QCOMPARE(mail.To, QStringLiteral("bert@firma.de"));
            QVERIFY(mail.Modal);
        }
    }
};

// The class with Q_OBJECT is defined in a .cpp, so moc's output has to be included here, after the
// class definition.
KC_TEST_MAIN(TestDateReferences)
#include "tst_datereferences.moc"
