// The appointment editor against a real database, logged in as ANNA, driven
// as a user would: a new appointment kept on OK and gone after "Abbrechen"
// and No, the window kept open without a participant, what a save stores
// (all-day, acceptances, participants outside the rights), the refusals and
// the read-only appointments, and the birthday series.
#include "organizer/support/CalendarTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "core/settings/Global_Settings.h"
#include "organizer/calendar/CL_DateEdit.h"
#include "organizer/calendar/CL_DateView.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/binding/DBRichEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

// Each test opens a TCL_DateEdit_Form on its own CalendarDb, works the widgets, leaves by OK,
// Escape or a menu entry, and then mostly compares the committed rows of T_CL00001 instead of
// trusting the form. LoadNew and OpenShared give the two usual starting points, a row just created
// or number 20 shared with BERT. AsBert and BertSaves act as the second workplace between loading
// and saving. Message boxes and modal windows need their BoxAnswerer or OnNextModal handler in
// place before the click that raises them.
class TestDateEdit : public KcTest::TestBase {
    Q_OBJECT
private:
    // Replaced by init for each test, so fixed numbers such as 20 or 80 cannot collide. The forms
    // are locals of the tests and are gone before cleanup drops the database.
    std::unique_ptr<KcTest::CalendarDb> m_db;
    // Gives one string per row with the columns joined by a bar, as in "Noch da|<ANNA>;<BERT>|1".
    // Callers that split at the bar rely on no column text containing one.
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    QString Row(int ternum, const QString& columns) const
    {
        // value(0) turns a missing row into an empty string, so the comparison fails instead of
        // reading past the list. The columns are filled in before the number and must hold no %1
        // of their own, which the second arg would replace.
        return Committed(QStringLiteral("select %1 from T_CL00001 where MANDAT = 1 and TERNUM = %2").arg(columns).arg(ternum))
            .value(0);
    }
    static QListWidgetItem* Item(TCL_DateEdit_Form& form, const QString& user)
    {
        // The row in the list says nothing about the user, because the list is sorted by its
        // texts. Each item carries in Qt::UserRole the position of its user in iDESUSR, so that
        // position is looked up first and then searched for.
        const int index = form.iDESUSR.indexOf(user);
        for (int i = 0; i < form.ListBoxUser->count(); ++i)
            if (form.ListBoxUser->item(i)->data(Qt::UserRole).toInt() == index)
                return form.ListBoxUser->item(i);
        // Also the way out for a name that is not in iDESUSR, where index is -1. A caller unsure
        // of the name has to test for null, as the test with DORA does.
        return nullptr;
    }
    // BERT saves the appointment on his workplace: the columns with their values.
    void BertSaves(int ternum, const QVariantMap& values)
    {
        // The column names double as parameter names: CAPTIO and SYSDAT give "CAPTIO = :CAPTIO,
        // SYSDAT = :SYSDAT", so the map can be bound as it is.
        QStringList sets;
        for (auto it = values.begin(); it != values.end(); ++it)
            sets << it.key() + QStringLiteral(" = :") + it.key();
        // The number joins a copy after the pairs are built, so it serves the where clause without
        // being set as a column.
        QVariantMap params = values;
        params.insert(QStringLiteral("TERNUM"), ternum);
        AsBert(QStringLiteral("update T_CL00001 set %1 where MANDAT = 1 and TERNUM = :TERNUM").arg(sets.join(", ")),
               params);
    }
    // Bert at the other workplace, who may change what Anna creates (the
    // database holds him to that right).
    void AsBert(const QString& iSQL, const QVariantMap& iParams)
    {
        // The right has to stand before the statement below runs. Because of "matching", a second
        // call updates the same row instead of adding another.
        m_db->Grant("update or insert into T_UR00002 (MANDAT, SYSUSR, DESUSR, RIGHTO, RIGHFR) "
                    "values (1, 'BERT', 'ANNA', 'ReadWrite', 'ReadWrite') matching (MANDAT, SYSUSR, DESUSR)");
        m_db->ExecAs(QStringLiteral("BERT"), iSQL, iParams);
    }
    // Appointment 20 of ANNA and BERT, both accepted, loaded and shown.
    bool OpenShared(TCL_DateEdit_Form& form)
    {
        // The fourth argument is the private flag, the last one the acceptances. As both users
        // have accepted, a save that resets them shows as ACCUSR falling back to <ANNA>.
        m_db->InsertDate(QStringLiteral("ANNA"), 20, QStringLiteral("<ANNA>;<BERT>"), QStringLiteral("F"),
                         QStringLiteral("<ANNA>;<BERT>"));
        // QVERIFY leaves the function it stands in without a value, so it cannot be used in a
        // helper that returns one. The result is handed on for the test to check.
        const bool loaded = form.LoadTERNUM(20);
        form.show();
        return loaded;
    }
    // A new appointment of ANNA's, loaded and shown; its number.
    int LoadNew(TCL_DateEdit_Form& form)
    {
        // -1 asks for a new appointment. The same value is returned on failure, which a check for
        // a number above 0 catches.
        const bool loaded = form.LoadTERNUM(-1);
        form.show();
        return loaded ? form.T_CL00001->FieldByName(QStringLiteral("TERNUM"))->AsInteger() : -1;
    }

private slots:
    void init()
    {
        // Qt Test calls only this init, so the base's preparation has to be called by hand, and it
        // comes before the database is made.
        TestBase::init();
        m_db = std::make_unique<KcTest::CalendarDb>();
    }
    // Qt Test runs this after a failed test too, so a database never lasts into the next one.
    void cleanup() { m_db.reset(); }

    void newAppointmentKeptOnOK()
    {
        TCL_DateEdit_Form form;
        const int ternum = LoadNew(form);
        QVERIFY(ternum > 0);
        // In the database from the start, with ANNA ticked and accepting.
        QCOMPARE(Row(ternum, QStringLiteral("SYSUSR, ACCUSR, CREUSR")), QStringLiteral("<ANNA>|<ANNA>|ANNA"));
        QVERIFY(Item(form, QStringLiteral("ANNA"))->checkState() == Qt::Checked);
        // Cancel is offered here because the appointment is new. changesResetAcceptances checks
        // that it is hidden for an existing one that ANNA may change, and
        // readOnlyForeignAppointment that it is back when she may only read.
        QVERIFY(form.BitBtnCancel->isVisible());
        form.EditCAPTIO->setText(QStringLiteral("Besprechung"));
        Item(form, QStringLiteral("BERT"))->setCheckState(Qt::Checked);
        // F8 has to do the same as the OK button: save, hide the window and report OK.
        QTest::keyClick(&form, Qt::Key_F8);
        QVERIFY(!form.isVisible());
        QCOMPARE(LastDialogResult, DialogResult::OK);
        // LastTERNUM and LastDialogResult stay readable after the window has closed. They describe
        // the last dialog only, so they are compared before another one runs.
        QCOMPARE(LastTERNUM, ternum);
        QCOMPARE(Row(ternum, QStringLiteral("CAPTIO, SYSUSR, TERUSR")), QStringLiteral("Besprechung|<ANNA>;<BERT>|<ANNA>;<BERT>"));
    }

    void cancelAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("rows");
        // Loading has already written the row, so No cannot simply skip a save; it has to delete,
        // which leaves 0 rows.
        QTest::newRow("No deletes it") << int(QMessageBox::No) << false << DialogResult::Cancelled << 0;
        QTest::newRow("Yes keeps it") << int(QMessageBox::Yes) << false << DialogResult::OK << 1;
        // The result in this row is only a filler, since the test compares LastDialogResult only
        // when the window has closed. The count of 1 shows that the row from loading is still
        // there.
        QTest::newRow("Cancel stays") << int(QMessageBox::Cancel) << true << DialogResult::Cancelled << 1;
    }
    void cancelAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, open);
        QFETCH(int, result);
        QFETCH(int, rows);
        TCL_DateEdit_Form form;
        const int ternum = LoadNew(form);
        {
            // The answer has to be ready before Escape is pressed, as the question comes up within
            // that key press. Texts keeps what was asked.
            KcTest::BoxAnswerer boxes({QMessageBox::StandardButton(answer)});
            QTest::keyClick(&form, Qt::Key_Escape);
            QCOMPARE(boxes.Texts, QStringList({"Termin speichern?"}));
        }
        QCOMPARE(form.isVisible(), open);
        if (!open)
            QCOMPARE(LastDialogResult, result);
        QCOMPARE(Committed(QStringLiteral("select count(*) from T_CL00001 where TERNUM = %1").arg(ternum)),
                 QStringList({QString::number(rows)}));
    }

    // Bert writes to appointment 20 after Anna's form has loaded it, and then Anna presses OK. A
    // field that only one of them changed is merged; for a field that both changed, Yes keeps
    // Anna's value and No keeps Bert's.
    void twoWorkplacesSave_data()
    {
        QTest::addColumn<QVariantMap>("bert");
        QTest::addColumn<QString>("annaSubject");
        QTest::addColumn<QString>("annaNote");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("note");
        // The minute ahead makes Bert's stamp differ from the loaded one however fast the test
        // runs. ACCUSR differs too, as ANNA is missing from it, so each row also covers columns
        // that nobody typed into.
        const QVariantMap stamp{{"SYSDAT", QDateTime::currentDateTime().addSecs(60)}, {"ACCUSR", "<BERT>"}};
        QVariantMap note = stamp;
        note.insert("NOTICE", "{\\rtf1\\ansi Bert schreibt}");
        QVariantMap subject = stamp;
        subject.insert("CAPTIO", "Von Bert");
        // Bert changes NOTICE and Anna CAPTIO, so both values survive. No question is expected,
        // and the answer given here is never used.
        QTest::newRow("other fields merge") << note << "Von Anna" << "" << int(QMessageBox::Yes) << QStringList()
                                            << "Von Anna" << "Bert schreibt";
        QTest::newRow("same field, mine") << subject << "Von Anna" << "" << int(QMessageBox::Yes)
                                          << QStringList({"\"Betreff\"", "Von Bert", "Von Anna"}) << "Von Anna" << "";
        QTest::newRow("same field, theirs") << subject << "Von Anna" << "" << int(QMessageBox::No)
                                            << QStringList({"\"Betreff\"", "Von Bert", "Von Anna"}) << "Von Bert" << "";
        // The note is stored as RTF but has to be asked about as plain text. With No, Bert's note
        // stays, and the subject remains the "Termin" that neither of them touched.
        QTest::newRow("notes readable") << note << "" << "Anna schreibt" << int(QMessageBox::No)
                                        << QStringList({"\"Notiz\"", "Bert schreibt", "Anna schreibt"}) << "Termin"
                                        << "Bert schreibt";
    }
    void twoWorkplacesSave()
    {
        QFETCH(QVariantMap, bert);
        QFETCH(QString, annaSubject);
        QFETCH(QString, annaNote);
        QFETCH(int, answer);
        QFETCH(QStringList, asked);
        QFETCH(QString, subject);
        QFETCH(QString, note);
        TCL_DateEdit_Form form;
        QVERIFY(OpenShared(form));
        BertSaves(20, bert);
        // An empty value in the data means that Anna leaves the field alone, not that she clears
        // it.
        if (!annaSubject.isEmpty())
            form.EditCAPTIO->setText(annaSubject);
        if (!annaNote.isEmpty())
            QTest::keyClicks(form.EditNOTICE, annaNote);
        KcTest::BoxAnswerer boxes({QMessageBox::StandardButton(answer)});
        form.BitBtnOK->click();
        QVERIFY(!form.isVisible());
        // One question at most, for the field both changed, in the words of
        // the window; the program's own columns never ask.
        QCOMPARE(boxes.Texts.size(), asked.isEmpty() ? 0 : 1);
        // first() is within range here, because the size check above demands exactly one text
        // whenever asked has entries.
        for (const QString& part : asked)
            QVERIFY2(boxes.Texts.first().contains(part), qPrintable(boxes.Texts.first()));
        // The question must name fields as the window does, so a column name or RTF markup in its
        // text is a failure.
        for (const char* raw : {"CAPTIO", "NOTICE", "SYSDAT", "ACCUSR", "\\rtf"})
            QVERIFY(!boxes.Texts.join(' ').contains(QLatin1String(raw)));
        const QStringList row = Row(20, QStringLiteral("CAPTIO, NOTICE")).split(QLatin1Char('|'));
        QCOMPARE(row.value(0), subject);
        // An empty note in the data means that the stored note is not checked. Otherwise only its
        // text is looked for, since the column holds RTF around it.
        if (!note.isEmpty())
            QVERIFY2(row.value(1).contains(note), qPrintable(row.value(1)));
    }

    void deletedElsewhere_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("rows");
        // Yes writes the appointment again: one row with the typed subject, both participants and
        // one linked address. An empty list, as in the rows below, means that no appointment is
        // left at all.
        QTest::newRow("OK, saved as new") << "ok" << int(QMessageBox::Yes) << DialogResult::OK
                                          << QStringList({"Noch da|<ANNA>;<BERT>|1"});
        QTest::newRow("close box, discarded") << "close" << int(QMessageBox::No) << DialogResult::Cancelled
                                              << QStringList();
        QTest::newRow("Escape, discarded") << "esc" << int(QMessageBox::No) << DialogResult::Cancelled << QStringList();
    }
    void deletedElsewhere()
    {
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(QStringList, rows);
        // Address 10 and the row in T_CL00002 that ties it to appointment 80 make up the external
        // participant, who has to be carried over to the new appointment.
        KcTest::ExecCommitted(m_db->Transaction(), QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) "
                                                                  "values (1, 10, -1, 'Ohm')"));
        m_db->InsertDate(QStringLiteral("ANNA"), 80, QStringLiteral("<ANNA>;<BERT>"), QStringLiteral("F"));
        KcTest::ExecCommitted(m_db->Transaction(),
                              QStringLiteral("insert into T_CL00002 (MANDAT, TERNUM, ADRNUM) values (1, 80, 10)"));
        TCL_DateEdit_Form form;
        QVERIFY(form.LoadTERNUM(80));
        form.show();
        form.EditCAPTIO->setText(QStringLiteral("Noch da"));
        // Bert deletes only now, after the form has loaded the row and Anna has typed. Any earlier
        // and LoadTERNUM would have no appointment 80 to load.
        AsBert(QStringLiteral("delete from T_CL00001 where MANDAT = 1 and TERNUM = 80"), {});
        {
            KcTest::BoxAnswerer boxes({QMessageBox::StandardButton(answer)});
            // The message has to come on every way out. A word other than "ok" and "esc" goes
            // through close(), like the close box of the window.
            if (how == QLatin1String("ok"))
                form.BitBtnOK->click();
            else if (how == QLatin1String("esc"))
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                form.close();
            // Said once, and the window closes.
            QCOMPARE(boxes.Texts.size(), 1);
            QVERIFY(boxes.Texts.first().contains(QStringLiteral("gelöscht")));
        }
        QVERIFY(!form.isVisible());
        QCOMPARE(LastDialogResult, result);
        // Saved as a new appointment with what was typed, its participants
        // and its external participant.
        QCOMPARE(Committed(QStringLiteral("select A.CAPTIO, A.SYSUSR, (select count(*) from T_CL00002 B where "
                                          "B.MANDAT = A.MANDAT and B.TERNUM = A.TERNUM) from T_CL00001 A")),
                 rows);
    }

    void noParticipantKeepsTheWindowOpen()
    {
        TCL_DateEdit_Form form;
        const int ternum = LoadNew(form);
        // A new appointment starts with ANNA ticked, so taking her tick away leaves the list
        // without a participant.
        Item(form, QStringLiteral("ANNA"))->setCheckState(Qt::Unchecked);
        {
            KcTest::BoxAnswerer boxes;
            form.BitBtnOK->click();
            QCOMPARE(boxes.Texts, QStringList({"Es wurde kein interner Teilnehmer ausgewählt."}));
        }
        QVERIFY(form.isVisible());
        // The refused OK must leave the window usable: the same form is corrected and saved under
        // the same number. Only BERT is stored, so the creator need not take part.
        Item(form, QStringLiteral("BERT"))->setCheckState(Qt::Checked);
        form.BitBtnOK->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(Row(ternum, QStringLiteral("SYSUSR")), QStringLiteral("<BERT>"));
    }

    void allDayStoredAndStable()
    {
        // Kept outside the blocks, because the second form has to load what the first one saved.
        int ternum = 0;
        {
            TCL_DateEdit_Form form;
            ternum = LoadNew(form);
            form.EditTERSTRDate->setDate(QDate(2026, 5, 3));
            form.EditTERENDDate->setDate(QDate(2026, 5, 5));
            // This time is there to be dropped: an all-day appointment must not keep the 8:30.
            form.EditTERENDTime->setTime(QTime(8, 30));
            form.CheckALLDAY->setChecked(true);
            QVERIFY(!form.EditTERSTRTime->isEnabled());
            form.BitBtnOK->click();
        }
        // The end is stored as the midnight after the last day. 3 to 5 May become 3 May 00:00 to 6
        // May 00:00, with OPTINS at 1.
        const QString stored = QStringLiteral("2026-05-03T00:00:00.000|2026-05-06T00:00:00.000|1");
        // Both times are parsed and written again with milliseconds, so the comparison does not
        // depend on how many decimals the database text carries.
        const auto read = [&] {
            const QStringList r = Row(ternum, QStringLiteral("TERSTR, TEREND, OPTINS")).split(QLatin1Char('|'));
            return QDateTime::fromString(r.value(0), Qt::ISODate).toString(Qt::ISODateWithMs) + QLatin1Char('|')
                + QDateTime::fromString(r.value(1), Qt::ISODate).toString(Qt::ISODateWithMs) + QLatin1Char('|') + r.value(2);
        };
        QCOMPARE(read(), stored);
        {
            TCL_DateEdit_Form form;
            QVERIFY(form.LoadTERNUM(ternum));
            form.show();
            // The reopened form shows the stored end unchanged, 6 May at 00:00. Its OK must not
            // add the day again, or every save would move the end on, first to 7 May.
            QCOMPARE(form.EditTERENDDate->date(), QDate(2026, 5, 6));
            QCOMPARE(form.EditTERENDTime->time(), QTime(0, 0));
            form.BitBtnOK->click();
        }
        QCOMPARE(read(), stored);
    }

    // Subject, location and end time are what the others agreed to, so a change leaves only the
    // acceptance of ANNA, who saves. Colour, private flag and reminder leave both acceptances
    // alone.
    void changesResetAcceptances_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("accusr");
        QTest::newRow("subject") << "subject" << "<ANNA>";
        QTest::newRow("location") << "location" << "<ANNA>";
        QTest::newRow("end time") << "end" << "<ANNA>";
        QTest::newRow("colour") << "colour" << "<ANNA>;<BERT>";
        QTest::newRow("private") << "private" << "<ANNA>;<BERT>";
        QTest::newRow("reminder") << "reminder" << "<ANNA>;<BERT>";
    }
    void changesResetAcceptances()
    {
        QFETCH(QString, change);
        QFETCH(QString, accusr);
        TCL_DateEdit_Form form;
        QVERIFY(OpenShared(form));
        QVERIFY(!form.BitBtnCancel->isVisible());
        // Each branch makes exactly one change, so the acceptances found afterwards can be put
        // down to that field. The new value has to differ from the loaded one, or nothing would
        // count as changed.
        if (change == QLatin1String("subject"))
            form.EditCAPTIO->setText(QStringLiteral("Anders"));
        else if (change == QLatin1String("location"))
            form.EditLOCATI->setText(QStringLiteral("Raum 2"));
        else if (change == QLatin1String("end"))
            form.EditTERENDTime->setTime(QTime(11, 0));
        else if (change == QLatin1String("colour"))
            form.EditCOLORS->setCurrentIndex(3);
        else if (change == QLatin1String("private"))
            form.CheckPRIVAT->setChecked(true);
        else
            form.CheckREMACT->setChecked(true);
        form.BitBtnOK->click();
        QCOMPARE(Row(20, QStringLiteral("ACCUSR")), accusr);
    }

    void endBeforeStartSwapped()
    {
        TCL_DateEdit_Form form;
        const int ternum = LoadNew(form);
        form.EditTERSTRDate->setDate(QDate(2026, 5, 5));
        form.EditTERSTRTime->setTime(QTime(10, 0));
        form.EditTERENDDate->setDate(QDate(2026, 5, 4));
        form.EditTERENDTime->setTime(QTime(9, 0));
        form.BitBtnOK->click();
        // Date and time move together: 5 May 10:00 to 4 May 9:00 is stored as 4 May 9:00 to 5 May
        // 10:00. Swapping the dates alone would give "4 10|5 9".
        QCOMPARE(Row(ternum, QStringLiteral("extract(day from TERSTR) || ' ' || extract(hour from TERSTR), "
                                            "extract(day from TEREND) || ' ' || extract(hour from TEREND)")),
                 QStringLiteral("4 9|5 10"));
    }

    void ownerOutsideTheRightsStaysTicked()
    {
        // A new appointment in DORA's calendar, whom ANNA may not see; the
        // list is sorted by its texts, and so are the participants.
        TCL_DateEdit_Form form;
        // This overload takes the owner of the calendar first, then -1 for a new appointment,
        // followed by the subject, the start and the end.
        QVERIFY(form.LoadTERNUM(QStringLiteral("DORA"), -1, QString(), QDateTime::currentDateTime(),
                                QDateTime::currentDateTime(), false, false, {}, QStringLiteral("ALL"), -1, QString()));
        form.show();
        QListWidgetItem* dora = Item(form, QStringLiteral("DORA"));
        QVERIFY(dora);
        QCOMPARE(dora->text(), QStringLiteral("<Dora Dahl>"));
        QVERIFY(dora->checkState() == Qt::Checked);
        // DORA is ticked but disabled, so ANNA can add others and cannot take the owner out of her
        // own appointment.
        QVERIFY(!(dora->flags() & Qt::ItemIsEnabled));
        Item(form, QStringLiteral("BERT"))->setCheckState(Qt::Checked);
        form.BitBtnOK->click();
        // DORA comes first because her text starts with an angle bracket, which sorts before
        // letters; sorted by user name, BERT would lead. LoadTERNUM returns only a bool, so the
        // number is taken from LastTERNUM.
        QCOMPARE(Row(LastTERNUM, QStringLiteral("SYSUSR")), QStringLiteral("<DORA>;<BERT>"));
    }

    void refusals()
    {
        // Another user's private appointment is not opened at all.
        m_db->InsertDate(QStringLiteral("BERT"), 30, QStringLiteral("<BERT>"), QStringLiteral("T"));
        {
            TCL_DateEdit_Form form;
            QVERIFY(!form.LoadTERNUM(30));
        }
        // Without the insert privilege a new appointment is refused with a
        // message, not closed silently.
        m_db->Grant(QStringLiteral("revoke insert on T_CL00001 from ANNA"));
        KcTest::BoxAnswerer boxes;
        // Left at its defaults, the request asks for a new appointment, and the insert privilege
        // revoked above is what that needs.
        TDateEditRequest request;
        QCOMPARE(ShowDateEditor(nullptr, request), DialogResult::Cancelled);
        QCOMPARE(boxes.Texts, QStringList({"Sie haben keine Berechtigung."}));
        // The one row is BERT's appointment 30 from above, so the refused attempt left nothing
        // behind.
        QCOMPARE(Committed(QStringLiteral("select count(*) from T_CL00001")), QStringList({"1"}));
    }

    void readOnlyForeignAppointment()
    {
        // CARL's appointment: ANNA may only read what he created.
        m_db->InsertDate(QStringLiteral("CARL"), 40, QStringLiteral("<CARL>"), QStringLiteral("F"));
        // Read before the form opens, so that the comparison at the end shows whether opening and
        // closing wrote to the row.
        const QString stamp = Row(40, QStringLiteral("SYSDAT"));
        TCL_DateEdit_Form form;
        QVERIFY(form.LoadTERNUM(40));
        form.show();
        QVERIFY(form.iReadOnly);
        QVERIFY(!form.BitBtnOK->isVisible());
        QVERIFY(form.BitBtnCancel->isVisible());
        QVERIFY(form.windowTitle().endsWith(QStringLiteral(" - Angelegt von CARL")));
        QVERIFY(!form.EditCAPTIO->isEnabled());
        // Escape on a new appointment asks whether to save. Here there is nothing to save, so the
        // list of texts has to stay empty.
        KcTest::BoxAnswerer boxes;
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(boxes.Texts.isEmpty());
        QVERIFY(!form.isVisible());
        // Nothing was saved.
        QCOMPARE(Row(40, QStringLiteral("SYSDAT")), stamp);
    }

    void acceptance()
    {
        UserACCEPT = true;
        // ANNA takes part but is missing from the acceptances, so there is something for her to
        // accept.
        m_db->InsertDate(QStringLiteral("BERT"), 50, QStringLiteral("<BERT>;<ANNA>"), QStringLiteral("F"),
                         QStringLiteral("<BERT>"));
        TCL_DateEdit_Form form;
        QVERIFY(form.LoadTERNUM(50));
        form.show();
        QVERIFY(form.PopupAccept->isEnabled());
        form.PopupAccept->trigger();
        // Read while the window is still open: accepting is written at once and does not wait for
        // OK.
        QCOMPARE(Row(50, QStringLiteral("ACCUSR")), QStringLiteral("<BERT>;<ANNA>"));
        // Once ANNA has accepted, the entry is disabled and cannot add her a second time.
        QVERIFY(!form.PopupAccept->isEnabled());
        form.BitBtnOK->click();
        // Nothing the participants learn of changed: the acceptances stay.
        QCOMPARE(Row(50, QStringLiteral("ACCUSR")), QStringLiteral("<BERT>;<ANNA>"));
    }

    void seriesThroughTheDialog()
    {
        m_db->InsertDate(QStringLiteral("ANNA"), 60, QStringLiteral("<ANNA>;<BERT>"), QStringLiteral("F"),
                         QStringLiteral("<ANNA>;<BERT>"));
        TCL_DateEdit_Form form;
        QVERIFY(form.LoadTERNUM(60));
        form.show();
        QVERIFY(form.ButtonSeries->isEnabled());
        QVERIFY(!form.ButtonSeries->font().bold());
        // The series dialog confirmed with its proposal (weekly).
        KcTest::OnNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
        form.ButtonSeries->click();
        // The series is already in the row before OK is pressed on the appointment itself.
        QCOMPARE(Row(60, QStringLiteral("TERTYP")), QStringLiteral("1"));
        QVERIFY(Row(60, QStringLiteral("RECINF")).contains(QStringLiteral("FREQ=WEEKLY")));
        // A pattern: its dates belong to the series now.
        QVERIFY(!form.EditTERSTRDate->isEnabled());
        QVERIFY(form.ButtonSeries->font().bold());
        form.BitBtnOK->click();
        // A run of the series dialog is a change the participants learn of.
        QCOMPARE(Row(60, QStringLiteral("ACCUSR, TERTYP")), QStringLiteral("<ANNA>|1"));
    }

    void otherDaysSavesFirst()
    {
        TCL_DateEdit_Form form;
        const int ternum = LoadNew(form);
        Item(form, QStringLiteral("ANNA"))->setCheckState(Qt::Unchecked);
        {
            KcTest::BoxAnswerer boxes;
            // This entry refuses with a wording of its own, different from that of the OK button,
            // so the exact text is compared.
            form.PopupOtherDays->trigger();
            QCOMPARE(boxes.Texts, QStringList({"Keine internen Teilnehmer ausgewählt."}));
        }
        Item(form, QStringLiteral("ANNA"))->setCheckState(Qt::Checked);
        form.EditCAPTIO->setText(QStringLiteral("Vorher gespeichert"));
        // The participants' view opens after the save; closed without a result.
        bool viewOpened = false;
        // The handler only notes whether the next modal window is the participants' view. The
        // reference to viewOpened is good because the window runs within trigger() below.
        KcTest::OnNextModal([&](QWidget* w) { viewOpened = qobject_cast<TCL_DateView_Form*>(w) != nullptr; });
        form.PopupOtherDays->trigger();
        QVERIFY(viewOpened);
        QCOMPARE(LastDialogResult, DialogResult::Cancelled);
        // The subject is in the database although the editor was never closed, so the entry itself
        // must have saved it.
        QCOMPARE(Row(ternum, QStringLiteral("CAPTIO")), QStringLiteral("Vorher gespeichert"));
        QVERIFY(form.isVisible());
    }

    void extrasNewDateTakesReferenceAndAddresses()
    {
        KcTest::ExecCommitted(m_db->Transaction(), QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) "
                                                                  "values (1, 10, -1, 'Ohm')"));
        m_db->InsertDate(QStringLiteral("ANNA"), 70, QStringLiteral("<ANNA>"), QStringLiteral("F"));
        // The reference KON and 7 and the address linked below are the two things the further
        // appointment has to take over.
        KcTest::ExecCommitted(m_db->Transaction(), QStringLiteral("update T_CL00001 set REFTYP = 'KON', REFNUM = 7 "
                                                                  "where TERNUM = 70"));
        KcTest::ExecCommitted(m_db->Transaction(),
                              QStringLiteral("insert into T_CL00002 (MANDAT, TERNUM, ADRNUM) values (1, 70, 10)"));
        TCL_DateEdit_Form form;
        QVERIFY(form.LoadTERNUM(70));
        form.show();
        QCOMPARE(form.iExtADRNUM, QList<int>({10}));
        // The further editor is closed at once (so saved).
        KcTest::OnNextModal([](QWidget*) {});
        form.PopupNewDate->trigger();
        // Leaving out number 70 leaves the new appointment. The join drops an appointment without
        // an address, so a lost link shows as an empty list.
        QCOMPARE(Committed(QStringLiteral("select A.REFTYP, A.REFNUM, B.ADRNUM from T_CL00001 A join T_CL00002 B "
                                          "on B.MANDAT = A.MANDAT and B.TERNUM = A.TERNUM where A.TERNUM <> 70")),
                 QStringList({"KON|7|10"}));
        form.BitBtnOK->click();
    }

    void birthdaySeries()
    {
        TCL_DateEdit_Form form;
        // The subject and the date of birth come from the caller, and the "GEB" at the end is
        // stored in SPZTER. Start and end are the same midnight.
        QVERIFY(form.LoadTERNUM(QStringLiteral("ANNA"), -1, QStringLiteral("Geburtstag Otto Ohm"),
                                QDateTime(QDate(1980, 7, 14), QTime(0, 0)), QDateTime(QDate(1980, 7, 14), QTime(0, 0)),
                                false, true, {}, QStringLiteral("ALL"), -1, QStringLiteral("GEB")));
        form.show();
        QVERIFY(!form.EditTERSTRDate->isEnabled());
        QVERIFY(!form.ButtonSeries->isEnabled());
        const int ternum = form.T_CL00001->FieldByName(QStringLiteral("TERNUM"))->AsInteger();
        // The yearly series is complete as soon as loading is done. It is read here before OK to
        // show that the form prepares it without the series dialog, whose button is locked.
        QCOMPARE(Row(ternum, QStringLiteral("TERTYP, COLORS, OPTINS, SPZTER")), QStringLiteral("1|6750207|1|GEB"));
        QVERIFY(Row(ternum, QStringLiteral("RECINF")).contains(QStringLiteral("FREQ=YEARLY")));
        form.BitBtnOK->click();
        // As with any all-day appointment the end is the following midnight, so 14 July gives
        // start hour 0 and end day 15.
        QCOMPARE(Row(ternum, QStringLiteral("extract(hour from TERSTR), extract(day from TEREND), PRIVAT")),
                 QStringLiteral("0|15|F"));
    }
};

KC_TEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
