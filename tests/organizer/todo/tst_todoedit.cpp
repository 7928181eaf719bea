// The to-do editor against a real database, logged in as ANNA, driven as a
// user would: a new to-do kept or cancelled, an existing one with its due
// date editors, the acceptance and the notification mail after changes by
// the assignee and by another user, "Als Termin anlegen", a user without
// the insert privilege refused on every way of writing, the reference and
// the external addresses stored on OK, and the calendar opening the editor.
#include "organizer/support/CalendarTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "addresses/references/RF_ReferenceSelect.h"
#include "core/app/WorkingWindows.h"
#include "core/settings/Global_Settings.h"
#include "data/connection/DB_Interbase.h"
#include "organizer/OrganizerRegistration.h"
#include "organizer/calendar/CL_DateEdit.h"
#include "organizer/calendar/CL_DateList.h"
#include "organizer/references/ReferencePanel.h"
#include "organizer/todo/TD_ToDoEdit.h"
#include "platform/forms/DecimalSpinBox.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/binding/DBRichEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QtTest>

class TestToDoEdit : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::CalendarDb> m_db;
    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    QString Row(int aufnum, const QString& columns) const
    {
        return Committed(QStringLiteral("select %1 from T_TD00001 where MANDAT = 1 and AUFNUM = %2").arg(columns).arg(aufnum))
            .value(0);
    }
    // To-do 40 as the creator's connection inserts it (the database records
    // him as creator), due 2026-05-04 14:30.
    void InsertToDo(const QString& creator, const QString& assignee, const QString& accept, const QString& done)
    {
        m_db->ExecAs(creator,
                    QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, SYSUSR, SYSDAT, AUFTXT, ACCEPT, ISERLE, "
                                   "ISHIDD, ALLDAY, REMACT, REMMIN, ERLDAT, REFTYP, REFNUM) values (1, 40, :S, "
                                   "current_timestamp, 'Angebot nachfassen', :A, :D, 'F', 'F', 'F', 15, "
                                   "timestamp '2026-05-04 14:30', 'ALL', -1)"),
                    {{QStringLiteral("S"), assignee}, {QStringLiteral("A"), accept}, {QStringLiteral("D"), done}});
    }
    void Address(int adrnum, const QString& name)
    {
        Exec(QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, SYSUSR, PRIVAT, NACNAM) "
                            "values (1, %1, -1, 'ANNA', 'F', '%2')")
                 .arg(adrnum)
                 .arg(name));
    }
    // To-do 40 of ANNA's at 12,5 % done, opened in the editor, shown.
    void OpenAtTwelveAndAHalf(TTD_ToDoEdit_Form& form)
    {
        InsertToDo(QStringLiteral("ANNA"), QStringLiteral("ANNA"), QStringLiteral("T"), QStringLiteral("F"));
        Exec(QStringLiteral("update T_TD00001 set ERLPZT = 12.5 where MANDAT = 1 and AUFNUM = 40"));
        QVERIFY(form.LoadAUFNUM(40));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    static bool Shown(const TTD_ToDoEdit_Form& form, QWidget* page)
    {
        return form.PageControl->isTabVisible(form.PageControl->indexOf(page));
    }

private slots:
    void init()
    {
        TestBase::init();
        m_db = std::make_unique<KcTest::CalendarDb>();
        // The rights procedures run on the main data module's connection.
        DB_Interbase_Form = new TDB_Interbase_Form();
        DB_Interbase_Form->SetConnection(MainConnector.Database, MainConnector.Transaction);
        UserINFSEN = false;
        UserACCEPT = false;
        SettingToDoALLDAY = true;
    }
    void cleanup()
    {
        delete DB_Interbase_Form;
        DB_Interbase_Form = nullptr;
        m_db.reset();
    }

    // A new to-do is stored as the editor opens; OK and F8 keep it, "Abbrechen"
    // asks: Yes keeps it, No deletes it, Cancel stays in the window.
    void newToDo_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer"); // 0: no question
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("rows");
        QTest::newRow("F8") << int(Qt::Key_F8) << 0 << false << DialogResult::OK << 1;
        QTest::newRow("Esc, Yes") << int(Qt::Key_Escape) << int(QMessageBox::Yes) << false << DialogResult::OK << 1;
        QTest::newRow("Esc, No") << int(Qt::Key_Escape) << int(QMessageBox::No) << false << DialogResult::Cancelled << 0;
        QTest::newRow("Esc, Cancel") << int(Qt::Key_Escape) << int(QMessageBox::Cancel) << true
                                     << DialogResult::Cancelled << 1;
    }
    void newToDo()
    {
        QFETCH(int, key);
        QFETCH(int, answer);
        QFETCH(bool, open);
        QFETCH(int, result);
        QFETCH(int, rows);
        Address(5, QStringLiteral("Ohm"));
        Address(7, QStringLiteral("Pohl"));
        TTD_ToDoEdit_Form form;
        QVERIFY(form.LoadAUFNUM(QStringLiteral("BERT"), -1, QDateTime(QDate(2026, 5, 4), QTime(0, 0)), {5, -1, 7},
                                QStringLiteral("ALL"), -1));
        form.show();
        const int aufnum = form.T_TD00001->FieldByName(QStringLiteral("AUFNUM"))->AsInteger();
        // In the database from the start, for BERT, with the two addresses.
        QCOMPARE(Row(aufnum, QStringLiteral("SYSUSR, AUFTXT, CREUSR, ERLDAT")),
                 QStringLiteral("BERT|Neue Aufgabe|ANNA|2026-05-04T00:00:00.000"));
        QCOMPARE(Committed(QStringLiteral("select ADRNUM, SYSUSR from T_TD00002 order by ADRNUM")),
                 QStringList({"5|BERT", "7|BERT"}));
        QCOMPARE(form.windowTitle(), QStringLiteral("Neue Aufgabe"));
        QVERIFY(form.BitBtnCancel->isVisible());
        // The creation day with its four-digit year, as the date fields show dates.
        QVERIFY2(form.EditAUFDAT->text().contains(QString::number(QDate::currentDate().year())),
                 qPrintable(form.EditAUFDAT->text()));
        form.EditAUFTXT->setText(QStringLiteral("Angebot nachfassen"));
        {
            KcTest::BoxAnswerer boxes({QMessageBox::StandardButton(answer)});
            QTest::keyClick(&form, Qt::Key(key));
            QCOMPARE(boxes.Texts, answer ? QStringList({"Aufgabe speichern?"}) : QStringList());
        }
        QCOMPARE(form.isVisible(), open);
        if (!open)
            QCOMPARE(LastDialogResult, result);
        QCOMPARE(Committed(QStringLiteral("select count(*) from T_TD00001")), QStringList({QString::number(rows)}));
        if (!open && rows)
            QCOMPARE(Row(aufnum, QStringLiteral("AUFTXT")), QStringLiteral("Angebot nachfassen"));
        // The addresses go with a deleted to-do.
        QCOMPARE(Committed(QStringLiteral("select count(*) from T_TD00002")), QStringList({QString::number(2 * rows)}));
    }

    // An existing to-do: no "Abbrechen" (Esc does nothing), F8 stores; the
    // due date from the two editors: all-day without time, a time with 0
    // seconds, an emptied date editor none.
    void existingToDo_data()
    {
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("stored");
        QTest::newRow("all-day") << true << false << "2026-05-06T00:00:00.000";
        QTest::newRow("14:30") << false << false << "2026-05-06T14:30:00.000";
        QTest::newRow("emptied") << false << true << "null";
    }
    void existingToDo()
    {
        QFETCH(bool, allDay);
        QFETCH(bool, empty);
        QFETCH(QString, stored);
        InsertToDo(QStringLiteral("ANNA"), QStringLiteral("ANNA"), QStringLiteral("T"), QStringLiteral("F"));
        TTD_ToDoEdit_Form form;
        QVERIFY(form.LoadAUFNUM(40));
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Aufgabe ändern"));
        QVERIFY(form.BitBtnCancel->isHidden());
        QCOMPARE(form.EditERLDAT->date(), QDate(2026, 5, 4));
        QCOMPARE(form.EditERLTIM->time(), QTime(14, 30));
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        form.CheckALLDAY->setChecked(allDay);
        QCOMPARE(form.EditERLTIM->isEnabled(), !allDay);
        form.EditERLDAT->setDate(empty ? form.EditERLDAT->minimumDate() : QDate(2026, 5, 6));
        if (empty) {
            QCOMPARE(form.EditCALC_VERTAG->text(), QString());
            QCOMPARE(form.PaintBoxVERTAG->toolTip(), QStringLiteral("+"));
        }
        QTest::keyClick(&form, Qt::Key_F8);
        QVERIFY(!form.isVisible());
        QCOMPARE(LastDialogResult, DialogResult::OK);
        QCOMPARE(Row(40, QStringLiteral("ERLDAT")), stored);
        QCOMPARE(ToDoDueDate(QDate(2026, 5, 6), QTime(14, 30, 59), false).toDateTime().time(), QTime(14, 30));
    }

    // "Erledigt in %" keeps its decimals: a to-do at 12,5 % opened and
    // stored stays at 12,5 %, a percentage typed the German way or with a
    // decimal point is stored as typed, and one above 100 is refused by the
    // database, naming the field by its caption and what it takes, while
    // the window stays open with what was typed.
    void percentDoneKeepsItsDecimals_data()
    {
        QTest::addColumn<QString>("typed"); // empty: not touched
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("opened and stored") << "" << "12.5" << false;
        QTest::newRow("decimal comma") << "37,5" << "37.5" << false;
        QTest::newRow("decimal point") << "37.5" << "37.5" << false;
        QTest::newRow("above 100") << "150" << "12.5" << true;
    }
    void percentDoneKeepsItsDecimals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        TTD_ToDoEdit_Form form;
        OpenAtTwelveAndAHalf(form);
        QCOMPARE(form.EditERLPZT->text(), QStringLiteral("12,5"));
        if (!typed.isEmpty()) {
            form.EditERLPZT->setFocus();
            form.EditERLPZT->selectAll();
            QTest::keyClicks(form.EditERLPZT, typed);
        }
        {
            KcTest::BoxAnswerer boxes;
            QTest::keyClick(&form, Qt::Key_F8);
            QCOMPARE(boxes.Texts.size(), refused ? 1 : 0);
            if (refused)
                QCOMPARE(boxes.Texts.first(), QStringLiteral("\"Erledigt in %\" muss zwischen 0 und 100 liegen."));
        }
        QCOMPARE(form.isVisible(), refused);
        QCOMPARE(Row(40, QStringLiteral("ERLPZT")), stored);
        if (refused) {
            QCOMPARE(form.EditERLPZT->text(), typed);
            form.EditERLPZT->selectAll();
            QTest::keyClicks(form.EditERLPZT, QStringLiteral("100"));
            QTest::keyClick(&form, Qt::Key_F8);
            QVERIFY(!form.isVisible());
            QCOMPARE(Row(40, QStringLiteral("ERLPZT")), QStringLiteral("100"));
        }
    }

    // A refused "Erledigt in %" is no trap: "OK" tells the refusal again
    // and keeps the window with what was typed, while Escape and the close
    // box leave it without storing, the to-do as it was (the text changed
    // beside too); the close box stores a percentage corrected after the
    // refusal, as "OK" would.
    void refusedPercentDoneLeavesWithoutStoring_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QString>("corrected"); // empty: still refused
        QTest::addColumn<QString>("stored");
        QTest::newRow("Escape") << true << "" << "12.5|Angebot nachfassen";
        QTest::newRow("close box") << false << "" << "12.5|Angebot nachfassen";
        QTest::newRow("Escape, corrected") << true << "90" << "12.5|Angebot nachfassen";
        QTest::newRow("close box, corrected") << false << "90" << "90|Angebot anrufen";
    }
    void refusedPercentDoneLeavesWithoutStoring()
    {
        QFETCH(bool, escape);
        QFETCH(QString, corrected);
        QFETCH(QString, stored);
        TTD_ToDoEdit_Form form;
        OpenAtTwelveAndAHalf(form);
        form.EditAUFTXT->setFocus();
        form.EditAUFTXT->selectAll();
        QTest::keyClicks(form.EditAUFTXT, QStringLiteral("Angebot anrufen"));
        form.EditERLPZT->setFocus();
        form.EditERLPZT->selectAll();
        QTest::keyClicks(form.EditERLPZT, QStringLiteral("150"));
        KcTest::BoxAnswerer boxes;
        for (int refusals = 1; refusals <= 2; ++refusals) {
            QTest::keyClick(&form, Qt::Key_F8);
            QCOMPARE(boxes.Texts.size(), refusals);
            QVERIFY(form.isVisible());
            QCOMPARE(form.EditERLPZT->text(), QStringLiteral("150"));
        }
        QCOMPARE(boxes.Texts.last(), QStringLiteral("\"Erledigt in %\" muss zwischen 0 und 100 liegen."));
        if (!corrected.isEmpty()) {
            form.EditERLPZT->selectAll();
            QTest::keyClicks(form.EditERLPZT, corrected);
        }
        if (escape)
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            form.close();
        QVERIFY(!form.isVisible());
        QCOMPARE(boxes.Texts.size(), 2);
        QCOMPARE(LastDialogResult, DialogResult::OK);
        QCOMPARE(Row(40, QStringLiteral("ERLPZT, AUFTXT")), stored);
    }

    // ACCEPT and the notification mail after a change through the window: by
    // the assignee, by the creator for another assignee (accepted again only
    // when done; the mail only when open), and an acceptance alone.
    void acceptanceAndMail_data()
    {
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QString>("assignee");
        QTest::addColumn<QString>("accepted");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("acceptOnly");
        QTest::addColumn<QString>("acceptAfter");
        QTest::addColumn<int>("mails");
        QTest::newRow("assignee changes") << "BERT" << "ANNA" << "F" << false << false << "T" << 0;
        QTest::newRow("creator changes accepted") << "ANNA" << "BERT" << "T" << false << false << "F" << 1;
        QTest::newRow("creator changes, done") << "ANNA" << "BERT" << "T" << true << false << "T" << 0;
        QTest::newRow("acceptance alone") << "BERT" << "ANNA" << "F" << false << true << "T" << 0;
    }
    void acceptanceAndMail()
    {
        QFETCH(QString, creator);
        QFETCH(QString, assignee);
        QFETCH(QString, accepted);
        QFETCH(bool, done);
        QFETCH(bool, acceptOnly);
        QFETCH(QString, acceptAfter);
        QFETCH(int, mails);
        Exec(QStringLiteral("update T_UR00001 set EMAADR = 'bert@firma.de', INFREC = 'T' where SYSUSR = 'BERT'"));
        InsertToDo(creator, assignee, accepted, done ? QStringLiteral("T") : QStringLiteral("F"));
        auto& mail = KcTest::InstallService<KcTest::TestMail>();
        SettingMailUseInternal = true;
        UserINFSEN = true;
        UserACCEPT = true;
        TTD_ToDoEdit_Form form;
        QVERIFY(form.LoadAUFNUM(40));
        form.show();
        // Only a to-do another user gave ANNA and she has not accepted.
        QCOMPARE(form.PopupAccept->isEnabled(), creator != QLatin1String("ANNA") && accepted == QLatin1String("F"));
        if (acceptOnly)
            form.PopupAccept->trigger();
        else
            form.EditAUFTXT->setText(QStringLiteral("Angebot nachfassen, dringend"));
        form.BitBtnOK->click();
        QCOMPARE(Row(40, QStringLiteral("ACCEPT")), acceptAfter);
        QCOMPARE(mail.NewMails, mails);
        if (mails) {
            QCOMPARE(mail.To, QStringLiteral("bert@firma.de"));
            QCOMPARE(mail.Subject, QStringLiteral("Neue Aufgabe"));
            QVERIFY(mail.Text.contains(QStringLiteral("Text: Angebot nachfassen, dringend")));
        }
    }

    // "Als Termin anlegen": the appointment of kind 'AUF' for the assignee is
    // made and its number kept; a second time refuses while it exists; no
    // appointment without a due date.
    void asAppointment()
    {
        InsertToDo(QStringLiteral("ANNA"), QStringLiteral("ANNA"), QStringLiteral("T"), QStringLiteral("F"));
        TTD_ToDoEdit_Form form;
        QVERIFY(form.LoadAUFNUM(40));
        form.show();
        QString shown;
        KcTest::OnNextModal([&shown](QWidget* w) { shown = w->objectName(); });
        form.ButtonDate->click();
        QCOMPARE(shown, QStringLiteral("CL_DateEdit_Form"));
        const QString ternum = Row(40, QStringLiteral("TERNUM"));
        QVERIFY(ternum != QStringLiteral("null"));
        QCOMPARE(Committed(QStringLiteral("select CAPTIO, SYSUSR, SPZTER, TERSTR, TEREND from T_CL00001 where TERNUM = ")
                           + ternum),
                 QStringList({"Angebot nachfassen|<ANNA>|AUF|2026-05-04T14:30:00.000|2026-05-04T15:00:00.000"}));
        {
            KcTest::BoxAnswerer boxes;
            form.ButtonDate->click();
            form.EditERLDAT->setDate(form.EditERLDAT->minimumDate());
            // The appointment is gone: the due date is asked for.
            KcTest::ExecCommitted(m_db->UserTransaction(), QStringLiteral("delete from T_CL00001"));
            form.ButtonDate->click();
            QCOMPARE(boxes.Texts, QStringList({"Bereits als Termin für \"ANNA\" angelegt.",
                                               "Kein Fälligkeitsdatum eingetragen."}));
        }
    }

    // Without the insert privilege on T_TD00001 a to-do is shown with every
    // field closed, and each way of writing says "Sie haben keine
    // Berechtigung." and changes nothing.
    void readOnlyUserRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("new to-do") << "new";
        QTest::newRow("Als Termin anlegen") << "ButtonDate";
        QTest::newRow("Aufgabe akzeptieren") << "PopupAccept";
        QTest::newRow("Neue Aufgabe") << "PopupNewToDo";
        QTest::newRow("Thema einfügen") << "PopupTopic";
        QTest::newRow("Bezug ändern") << "PopupReference";
        QTest::newRow("Erledigt") << "CheckISERLE";
        QTest::newRow("OK") << "BitBtnOK";
    }
    void readOnlyUserRefused()
    {
        QFETCH(QString, path);
        InsertToDo(QStringLiteral("BERT"), QStringLiteral("ANNA"), QStringLiteral("F"), QStringLiteral("F"));
        m_db->Grant(QStringLiteral("revoke insert on T_TD00001 from ANNA"));
        UserACCEPT = true;
        const QString before = Row(40, QStringLiteral("AUFTXT, ACCEPT, ISERLE, TERNUM, REFTYP, AUFTHE"));
        KcTest::BoxAnswerer boxes;
        if (path == QLatin1String("new")) {
            TToDoEditRequest request;
            QCOMPARE(ShowToDoEditor(nullptr, request), DialogResult::Cancelled);
            QCOMPARE(boxes.Texts, QStringList({"Sie haben keine Berechtigung."}));
            QCOMPARE(Committed(QStringLiteral("select count(*) from T_TD00001")), QStringList({"1"}));
            return;
        }
        TTD_ToDoEdit_Form form;
        QVERIFY(form.LoadAUFNUM(40));
        form.show();
        for (QWidget* w : std::initializer_list<QWidget*>{form.EditAUFTXT, form.EditERLDAT, form.CheckISERLE,
                                                          form.ListBoxUser, form.References->BarAddress})
            QVERIFY(!w->isEnabled());
        QVERIFY(form.EditNOTTXT->isReadOnly());
        form.EditAUFTXT->setText(QStringLiteral("Geändert"));
        if (auto* action = form.findChild<QAction*>(path)) {
            action->setEnabled(true);
            action->trigger();
        } else if (auto* button = form.findChild<QPushButton*>(path)) {
            button->click();
        } else {
            auto* box = form.findChild<QCheckBox*>(path);
            QVERIFY(box);
            box->setEnabled(true);
            box->click();
        }
        QCOMPARE(boxes.Texts, path == QLatin1String("BitBtnOK") ? QStringList()
                                                                : QStringList({"Sie haben keine Berechtigung."}));
        if (form.isVisible())
            form.BitBtnOK->click();
        QCOMPARE(LastDialogResult, DialogResult::Cancelled);
        QCOMPARE(Row(40, QStringLiteral("AUFTXT, ACCEPT, ISERLE, TERNUM, REFTYP, AUFTHE")), before);
        QCOMPARE(Committed(QStringLiteral("select count(*) from T_TD00001")), QStringList({"1"}));
        QCOMPARE(Committed(QStringLiteral("select count(*) from T_CL00001")), QStringList({"0"}));
    }

    // The reference and the external addresses: given at the opening, shown
    // on their pages, changed through "Bezug ändern", stored with OK.
    void referencePanelSavedOnOK()
    {
        Address(10, QStringLiteral("Ohm"));
        Exec(QStringLiteral("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                            "values (1, 7, 'ALL', -1, 10, current_date)"));
        TTD_ToDoEdit_Form form;
        QVERIFY(form.LoadAUFNUM(QStringLiteral("ANNA"), -1, QDateTime(QDate(2026, 5, 4), QTime(0, 0)), {10},
                                QStringLiteral("KON"), 7));
        form.show();
        const int aufnum = form.T_TD00001->FieldByName(QStringLiteral("AUFNUM"))->AsInteger();
        QVERIFY(Shown(form, form.References->TabContact));
        QCOMPARE(form.References->AddressNumbers(), QList<int>({10}));
        QCOMPARE(form.iExtADRNUM, QList<int>({10}));
        QCOMPARE(Committed(QStringLiteral("select ANZAUF from T_KT00001")), QStringList({"1"}));
        KcTest::OnNextModal([](QWidget* w) {
            auto* chooser = qobject_cast<TRF_ReferenceSelect_Form*>(w);
            QVERIFY(chooser);
            QCOMPARE(SelectedRefType, QStringLiteral("KON"));
            QCOMPARE(SelectedRefNumber, 7);
            chooser->RadioNone->setChecked(true);
            chooser->ButtonOKClick();
        });
        form.PopupReference->trigger();
        QVERIFY(!Shown(form, form.References->TabContact));
        form.EditAUFTXT->setText(QStringLiteral("Ohne Bezug"));
        form.BitBtnOK->click();
        QCOMPARE(Row(aufnum, QStringLiteral("AUFTXT, REFTYP, REFNUM")), QStringLiteral("Ohne Bezug|ALL|-1"));
        QCOMPARE(Committed(QStringLiteral("select ADRNUM, SYSUSR from T_TD00002")), QStringList({"10|ANNA"}));
        QCOMPARE(Committed(QStringLiteral("select ANZAUF from T_KT00001")), QStringList({"0"}));
    }

    // The appointment editor's "Neue Aufgabe": a new to-do of ANNA due
    // today with the appointment's reference and external participants.
    void appointmentEditorNewToDo()
    {
        RegisterOrganizerSubsystem();
        Address(10, QStringLiteral("Ohm"));
        Exec(QStringLiteral("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                            "values (1, 7, 'ALL', -1, 10, current_date)"));
        TCL_DateEdit_Form date;
        QVERIFY(date.LoadTERNUM(QStringLiteral("ANNA"), -1, QString(), QDateTime::currentDateTime(),
                                QDateTime::currentDateTime(), false, false, {10}, QStringLiteral("KON"), 7, QString()));
        date.show();
        QString seen;
        KcTest::OnNextModal([&seen](QWidget* w) {
            auto* editor = qobject_cast<TTD_ToDoEdit_Form*>(w);
            seen = editor ? editor->windowTitle() : QStringLiteral("no editor");
        });
        date.PopupNewToDo->trigger();
        QCOMPARE(seen, QStringLiteral("Neue Aufgabe"));
        QCOMPARE(Committed(QStringLiteral("select A.SYSUSR, A.REFTYP, A.REFNUM, cast(A.ERLDAT as date) = current_date, "
                                          "B.ADRNUM from T_TD00001 A join T_TD00002 B on B.AUFNUM = A.AUFNUM")),
                 QStringList({"ANNA|KON|7|true|10"}));
        date.BitBtnOK->click();
    }

    // The calendar's to-do pane: "Neu" opens the editor on a new to-do of
    // ANNA due today, "Ändern" on the focused one, "Löschen" asks first.
    void calendarOpensTheEditor()
    {
        RegisterOrganizerSubsystem();
        QPointer<TCL_DateList_Form> w = qobject_cast<TCL_DateList_Form*>(CreateWorkingWindow("CL_DateList"));
        QVERIFY(w);
        int opened = -2;
        KcTest::OnNextModal([&opened](QWidget* d) {
            auto* editor = qobject_cast<TTD_ToDoEdit_Form*>(d);
            QVERIFY(editor && editor->iState == 0);
            QCOMPARE(editor->EditERLDAT->date(), QDate::currentDate());
            opened = editor->T_TD00001->FieldByName(QStringLiteral("AUFNUM"))->AsInteger();
        });
        w->AdvFunctionPanelAnchorClick(QStringLiteral("ToDoNew"));
        QVERIFY(opened > 0);
        QCOMPARE(Row(opened, QStringLiteral("SYSUSR")), QStringLiteral("ANNA"));
        // The pane lists it now; "Ändern" opens it.
        QCOMPARE(w->T_TD00001->RecordCount(), 1);
        int edited = -2;
        KcTest::OnNextModal([&edited](QWidget* d) {
            auto* editor = qobject_cast<TTD_ToDoEdit_Form*>(d);
            QVERIFY(editor && editor->iState == 1);
            edited = editor->T_TD00001->FieldByName(QStringLiteral("AUFNUM"))->AsInteger();
        });
        w->AdvFunctionPanelAnchorClick(QStringLiteral("ToDoEdit"));
        QCOMPARE(edited, opened);
        {
            KcTest::BoxAnswerer boxes({QMessageBox::Yes});
            w->AdvFunctionPanelAnchorClick(QStringLiteral("ToDoDelete"));
            QCOMPARE(boxes.Texts.size(), 1);
        }
        QCOMPARE(Committed(QStringLiteral("select count(*) from T_TD00001")), QStringList({"0"}));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }
};

KC_TEST_MAIN(TestToDoEdit)
#include "tst_todoedit.moc"
