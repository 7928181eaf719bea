// The mail account dialog over a memory table of accounts, as the user editor
// hands it over: the values of a new account, the pages that follow the
// type, the sent folder that follows "Nach senden", changing an account
// (only OK, the frame discards), and the refused empty "Bezeichnung".
#include "data/support/DataTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "data/users/Global_MailAccount.h"
#include "platform/ib/MemTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// The accounts of one user as the user editor keeps them: every column of
// T_UR00004 but SYSUSR.
struct Accounts {
    // The fields have to be defined before the table is opened. The flags are one-character
    // strings holding "T" or "F", and only EMANUM and the ports are integers.
    Accounts()
    {
        table.AddField("EMANUM", TFieldType::ftInteger);
        // Only the first entry spells out std::pair; the element type is deduced from it and the
        // others are converted.
        for (const auto& [name, size] : {std::pair{"ISACTI", 1}, {"ISDEFA", 1}, {"CAPTIO", 100}, {"ADDRES", 250},
                                         {"USRNAM", 250}, {"PASWRD", 50}, {"SAVPAS", 1}, {"NEDPAS", 1},
                                         {"SENTYP", 10}, {"POPSER", 250}, {"POPTLS", 10}, {"IMASER", 250},
                                         {"IMATLS", 10}, {"IMASEN", 10}, {"IMAPAT", 1000}, {"SMTSER", 250},
                                         {"SMTTLS", 10}})
            table.AddField(name, TFieldType::ftString, size);
        for (const char* port : {"POPPOR", "IMAPOR", "SMTPOR"})
            table.AddField(port, TFieldType::ftInteger);
        table.Open();
    }
    // A stored account.
    void Add(const QVariantMap& values)
    {
        table.Append();
        for (auto it = values.begin(); it != values.end(); ++it)
            table.FieldByName(it.key())->SetValue(it.value());
        table.Post();
    }
    // Reads the current row, also while it is still being edited or inserted, so a value can be
    // checked before OK.
    QString Text(const char* field) const { return table.FieldByName(field)->AsString(); }

    TMemTable table;
    // Points at the table above, which therefore has to be declared first and outlives it.
    TDataSource source{&table};
};

// Replaces an edit's text as the user does, who then leaves the edit.
void Retype(QLineEdit* edit, const QString& text)
{
    // Selecting first makes Backspace clear the whole old text, so the result is the new text
    // alone and not old and new joined.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    // Typed characters alone do not make Qt emit this signal, and the focus does not move here, so
    // leaving the edit is signalled by hand.
    emit edit->editingFinished();
}

// Chooses the item whose stored value is given, as the user does.
void Choose(QComboBox* combo, const QString& value)
{
    // Searches the stored values such as "Copy", not the German captions the user sees.
    const int index = combo->findData(value);
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
    // Qt emits activated only for a choice by the user, not for setCurrentIndex, so it is added by
    // hand.
    emit combo->activated(index);
}

// The pages shown, in order.
QStringList ShownPages(const TGlobal_MailAccount_Form& f)
{
    QStringList pages;
    for (int i = 0; i < f.PageControl->count(); ++i)
        if (f.PageControl->isTabVisible(i))
            pages << f.PageControl->widget(i)->objectName();
    return pages;
}

} // namespace

class TestMailAccount : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void newAccountStartsWithSafeValues();
    void typeSwitchesPagesAndKeepsValues();
    void sentFolderFollowsAfterSending_data();
    void sentFolderFollowsAfterSending();
    void changingOffersOnlyOK_data();
    void changingOffersOnlyOK();
    void emptyCaptionKeepsTheDialogOpen_data();
    void emptyCaptionKeepsTheDialogOpen();
};

void TestMailAccount::newAccountStartsWithSafeValues()
{
    Accounts accounts;
    QStringList pages;
    QStringList shown;
    // Has to be in place before EditMailAccount, which comes back only when the dialog is closed.
    // The callback therefore ends with Return, which acts as OK.
    KcData::ModalDriver<TGlobal_MailAccount_Form> driver([&](TGlobal_MailAccount_Form* f) {
        // Pages and values are copied out before anything is typed, so they are the dialog's
        // starting values and can be compared after it has closed.
        pages = ShownPages(*f);
        shown = {f->EditPOPTLS->currentText(), f->EditIMATLS->currentText(), f->EditSMTTLS->currentText(),
                 f->EditIMASEN->currentText(), QString::number(f->EditPOPPOR->value()),
                 QString::number(f->EditIMAPOR->value()), QString::number(f->EditSMTPOR->value())};
        QVERIFY(f->EditISACTI->isChecked() && !f->EditISDEFA->isChecked());
        QVERIFY(f->EditSAVPAS->isChecked() && f->EditNEDPAS->isChecked());
        QVERIFY(f->BitBtnCancel->isVisible());
        QTest::keyClicks(f->EditCAPTIO, "Privat");
        QTest::keyClick(f->EditCAPTIO, Qt::Key_Return);
    });
    QVERIFY(EditMailAccount(&accounts.source, true));
    QCOMPARE(driver.Count, 1);
    QCOMPARE(pages, QStringList({"TabPOP3", "TabSMTP"}));
    QCOMPARE(shown, QStringList({"Implizit", "Implizit", "Erforderlich", "Lokal speichern", "995", "993", "587"}));
    QCOMPARE(LastDialogResult, DialogResult::OK);

    // Stored: TLS from the first byte for POP3 and IMAP, required TLS on the
    // submission port for SMTP.
    QCOMPARE(accounts.table.RecordCount(), 1);
    // Browse state together with one record shows that the inserted row was posted.
    QCOMPARE(accounts.table.State(), TDataSetState::dsBrowse);
    // These are the stored codes behind the captions compared above: "Implizit" is kept as
    // "Implicit", "Lokal speichern" as "Local".
    const QList<QPair<const char*, QString>> expected = {
        {"CAPTIO", "Privat"},   {"ISACTI", "T"},   {"ISDEFA", "F"},   {"SAVPAS", "T"},
        {"NEDPAS", "T"},        {"SENTYP", "POP3"}, {"POPPOR", "995"}, {"POPTLS", "Implicit"},
        {"IMAPOR", "993"},      {"IMATLS", "Implicit"}, {"IMASEN", "Local"}, {"SMTPOR", "587"},
        {"SMTTLS", "Require"}};
    for (const auto& [field, value] : expected)
        QCOMPARE(accounts.Text(field), value);
    QVERIFY(accounts.table.FieldByName("EMANUM")->IsNull()); // numbered when the user editor stores it
}

void TestMailAccount::typeSwitchesPagesAndKeepsValues()
{
    Accounts accounts;
    TGlobal_MailAccount_Form f;
    // Fills the form without a modal loop, so the steps below can work on it directly while the
    // new row is still in insert state.
    f.LoadAccount(&accounts.source, true);
    f.show();
    Retype(f.EditCAPTIO, "Konto");
    Retype(f.EditPOPSER, "pop.example.de");

    Choose(f.EditSENTYP, "IMAP");
    QCOMPARE(ShownPages(f), QStringList({"TabIMAP", "TabSMTP"}));
    // The POP3 page that was in front is now hidden, so the page of the new type has to come
    // forward.
    QCOMPARE(f.PageControl->currentWidget(), f.TabIMAP);
    Retype(f.EditIMASER, "imap.example.de");
    QCOMPARE(accounts.Text("SENTYP"), QString("IMAP"));
    // The POP3 server is no longer on a visible page, but its value must stay in the row.
    QCOMPARE(accounts.Text("POPSER"), QString("pop.example.de"));

    Choose(f.EditSENTYP, "POP3");
    QCOMPARE(ShownPages(f), QStringList({"TabPOP3", "TabSMTP"}));
    QCOMPARE(f.PageControl->currentWidget(), f.TabPOP3);
    QCOMPARE(f.EditPOPSER->text(), QString("pop.example.de"));

    // Any other type changes nothing.
    f.UpdateSENTYP("X");
    QCOMPARE(ShownPages(f), QStringList({"TabPOP3", "TabSMTP"}));

    f.BitBtnOK->click();
    // The type ends as POP3, yet the IMAP server typed in between is stored too: switching the
    // type discards neither side.
    QCOMPARE(accounts.Text("IMASER"), QString("imap.example.de"));
    QCOMPARE(accounts.Text("POPSER"), QString("pop.example.de"));
    QCOMPARE(accounts.Text("SENTYP"), QString("POP3"));
}

void TestMailAccount::sentFolderFollowsAfterSending_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Lokal speichern") << "Local" << false;
    QTest::newRow("Nach IMAP kopieren") << "Copy" << true;
    QTest::newRow("Nach IMAP verschieben") << "Move" << true;
}

void TestMailAccount::sentFolderFollowsAfterSending()
{
    QFETCH(QString, stored);
    QFETCH(bool, enabled);
    Accounts accounts;
    accounts.Add({{"CAPTIO", "Konto"}, {"SENTYP", "IMAP"}, {"IMASEN", stored}});
    {
        // As stored ...
        TGlobal_MailAccount_Form f;
        // Loads the existing row, so the edit's state has to follow from the stored value without
        // any choice made.
        f.LoadAccount(&accounts.source, false);
        QCOMPARE(f.EditIMAPAT->isEnabled(), enabled);
        // Ends the editing of this row before the second form starts a new one on the same table.
        f.BitBtnOK->click();
    }
    // ... and as chosen.
    TGlobal_MailAccount_Form f;
    f.LoadAccount(&accounts.source, true);
    // A new account starts with "Local", so the folder is disabled whatever the stored row holds.
    // Choosing "Copy" or "Move" has to enable it, choosing "Local" again must not.
    QVERIFY(!f.EditIMAPAT->isEnabled());
    Choose(f.EditIMASEN, stored);
    QCOMPARE(f.EditIMAPAT->isEnabled(), enabled);
    QCOMPARE(accounts.Text("IMASEN"), stored);
}

void TestMailAccount::changingOffersOnlyOK_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("stored");
    QTest::newRow("Enter") << "Enter" << true;
    QTest::newRow("F8") << "F8" << true;
    QTest::newRow("closed by the frame") << "frame" << false;
}

void TestMailAccount::changingOffersOnlyOK()
{
    QFETCH(QString, way);
    QFETCH(bool, stored);
    Accounts accounts;
    // The stored row has texts unlike those typed later, so the end shows which of the two was
    // kept.
    accounts.Add({{"CAPTIO", "Alt"}, {"PASWRD", "geheim"}, {"SENTYP", "POP3"}, {"POPPOR", 110}});
    TGlobal_MailAccount_Form f;
    f.LoadAccount(&accounts.source, false);
    f.show();
    QVERIFY(!f.BitBtnCancel->isVisible());
    // The stored password is never shown in the clear.
    QCOMPARE(f.EditPASWRD->echoMode(), QLineEdit::Password);
    // displayText gives what is drawn, that is the mask characters, while text() would still
    // return the password.
    QVERIFY(!f.EditPASWRD->displayText().contains("geheim"));

    Retype(f.EditCAPTIO, "Neu");
    // Typed behind the loaded password without clearing it: OK has to store "geheim2", closing by
    // the frame has to leave "geheim".
    QTest::keyClicks(f.EditPASWRD, "2");
    // Escape does nothing without "Abbrechen".
    QTest::keyClick(f.EditPOPSER, Qt::Key_Escape);
    QVERIFY(f.isVisible());
    // The changes are still pending in the row, so Escape has neither posted nor discarded them.
    QCOMPARE(accounts.table.State(), TDataSetState::dsEdit);

    // close() takes the way of the window frame, past the OK button.
    if (way == "frame")
        f.close();
    else
        QTest::keyClick(f.EditPASWRD, way == "Enter" ? Qt::Key_Return : Qt::Key_F8);
    QVERIFY(!f.isVisible());
    QCOMPARE(LastDialogResult, stored ? DialogResult::OK : DialogResult::Cancelled);
    // Both ways have to end the edit state: OK by posting the row, the frame by giving the changes
    // up.
    QCOMPARE(accounts.table.State(), TDataSetState::dsBrowse);
    QCOMPARE(accounts.table.RecordCount(), 1);
    QCOMPARE(accounts.Text("CAPTIO"), QString(stored ? "Neu" : "Alt"));
    QCOMPARE(accounts.Text("PASWRD"), QString(stored ? "geheim2" : "geheim"));
}

void TestMailAccount::emptyCaptionKeepsTheDialogOpen_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
}

void TestMailAccount::emptyCaptionKeepsTheDialogOpen()
{
    QFETCH(QString, caption);
    Accounts accounts;
    TGlobal_MailAccount_Form f;
    f.LoadAccount(&accounts.source, true);
    f.show();
    // For the empty case this types nothing, so the caption stays as the new row has it.
    QTest::keyClicks(f.EditCAPTIO, caption);
    {
        // The message box waits for an answer, so the answerer has to exist before Return is
        // pressed.
        KcTest::BoxAnswerer boxes;
        QTest::keyClick(f.EditCAPTIO, Qt::Key_Return);
        QCOMPARE(boxes.Texts, QStringList{"Bezeichnung darf nicht leer sein."});
    }
    QVERIFY(f.isVisible());
    // The result must not turn to OK on a refused attempt.
    QCOMPARE(LastDialogResult, DialogResult::Cancelled);
    // The new row is still open and not posted, so the user can go on and correct the caption.
    QCOMPARE(accounts.table.State(), TDataSetState::dsInsert);

    // "Abbrechen": the new row goes.
    QTest::keyClick(f.EditCAPTIO, Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    QCOMPARE(accounts.table.State(), TDataSetState::dsBrowse);
    // The count is back at zero because the row was never posted.
    QCOMPARE(accounts.table.RecordCount(), 0);
}

KC_TEST_MAIN(TestMailAccount)
#include "tst_mailaccount.moc"
