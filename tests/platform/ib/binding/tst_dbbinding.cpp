// Data-aware editors: a user's change puts the dataset into edit state,
// writes the field and posts the save-on-change message of the editor's
// kind to its window; changes made by the program do neither.
#include "support/DbFixture.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "platform/forms/Messages.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/forms/DateTyping.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"

#include <QAbstractItemModelTester>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QTreeView>

namespace {

// Collects the save-on-change messages that reach a window.
class MessageCatcher : public QObject {
public:
    // Pairs of message number and the object the message carries, in order of arrival. The object
    // is kept as a plain pointer, so compare it while the editor still lives.
    QList<QPair<int, QObject*>> Got;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const int type = int(event->type());
        // The messages use their numbers as event types, so this range check is what makes the
        // cast below valid; other events reaching the window are no TMessageEvent.
        if (type >= Msg::SaveOnChangeFirst && type <= Msg::SaveOnChangeLast) {
            auto* m = static_cast<TMessageEvent*>(event);
            Got << qMakePair(m->Message(), m->WParamObject.data());
        }
        // The base class answers false, so the window still receives the event; the catcher
        // listens without swallowing anything.
        return QObject::eventFilter(watched, event);
    }
};

// A window with a line edit bound to a field, and the messages it gets.
struct BoundLineEdit {
    BoundLineEdit(TDataSet* ds, const QString& field) : source(ds), edit(new QLineEdit(&window))
    {
        TDBBinding::Bind(edit, &source, field);
        window.installEventFilter(&catcher);
    }
    // The order of the members matters. The window is built before the edit that takes it as
    // parent, and on destruction it goes first and takes the edit along, while the data source and
    // the catcher still exist.
    MessageCatcher catcher;
    TDataSource source;
    QWidget window;
    QLineEdit* edit;
};

// A private copy of the database with its tenant table open.
struct TenantTable : KcTest::TestDatabase {
    // The database is the base class, so it is ready before the table opens and is torn down after
    // the table is gone.
    TenantTable()
    {
        t.Database = Database();
        t.TableName = "T_ST00001";
        t.Open();
    }
    IBTable t;
};

// Two records of every kind of value an editor shows.
void FillRecords(TMemTable& m)
{
    m.AddField("TEXT", TFieldType::ftString, 20);
    m.AddField("FLAG", TFieldType::ftFixedChar, 1);
    m.AddField("ANZAHL", TFieldType::ftInteger);
    m.AddField("TAG", TFieldType::ftDate);
    m.AddField("FARBE", TFieldType::ftInteger);
    m.AddField("NOTIZ", TFieldType::ftMemo);
    m.Open();
    // The values stand in the order of the AddField calls above, because they are set by index. A
    // new column needs a value at the same position in both rows.
    const QList<QVariantList> rows = {{"alt", "F", 5, QDate(2026, 3, 1), 1, "Notiz"},
                                      {"zwei", "T", 7, QDate(2026, 4, 1), 2, "zweite Notiz"}};
    for (const QVariantList& r : rows) {
        m.Append();
        for (int i = 0; i < r.size(); ++i)
            m.Fields()[i]->SetValue(r[i]);
        m.Post();
    }
    // Appending leaves the cursor on the last record; the tests expect to start on the first, the
    // one with "alt" and 5.
    m.First();
}

// The kinds are the row tags of userChangeWritesAndPostsTheMessage_data, so both must be spelled
// alike. The window owns the editor. A kind that is not listed ends up as an empty combo box,
// which is what "lookup combo" relies on: its items come later through SetLookup.
QWidget* MakeEditor(const QString& kind, QWidget* window)
{
    if (kind == "line edit")
        return new QLineEdit(window);
    if (kind == "plain text edit")
        return new QPlainTextEdit(window);
    if (kind == "check box")
        return new QCheckBox(window);
    if (kind == "spin box")
        return new QSpinBox(window);
    if (kind == "date edit") {
        auto* de = new QDateEdit(window);
        de->setDisplayFormat("dd.MM.yyyy");
        return de;
    }
    auto* combo = new QComboBox(window);
    if (kind == "image combo") {
        // The number is the item's data and is what lands in the field; the text is just shown.
        // Choosing "Grün" therefore writes 2.
        combo->addItem("Rot", 1);
        combo->addItem("Grün", 2);
    }
    return combo;
}

// What a user does to change the value.
void UserChange(const QString& kind, QWidget* editor)
{
    if (kind == "line edit") {
        // Selects the old text, so that "neu" replaces "alt" instead of being added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "neu");
        // Return makes the line edit emit editingFinished, which ends the entry. Three typed
        // letters thus lead to one write.
        QTest::keyClick(editor, Qt::Key_Return);
    } else if (kind == "plain text edit") {
        // Without this the "!" would go in at the start, as the cursor of a freshly filled text
        // edit stands there; the expected text is "Notiz!".
        static_cast<QPlainTextEdit*>(editor)->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, "!");
        // A plain text edit has no editingFinished signal, and Return just adds a line, so leaving
        // it is what ends the entry. Sending the event directly spares the test a second widget to
        // move the focus to.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(editor, &out);
    } else if (kind == "check box") {
        QTest::mouseClick(editor, Qt::LeftButton);
    } else if (kind == "spin box" || kind == "date edit") {
        // One step up: the spin box goes from 5 to 6, the date edit raises its day section from
        // 01.03.2026 to 02.03.2026.
        QTest::keyClick(editor, Qt::Key_Up);
    } else {
        // Picks the next item in list order, not the next code: from "Rot" the image combo reaches
        // "Grün" (2), while the lookup list 1, 3, 2 leads to "Blau" (3).
        QTest::keyClick(editor, Qt::Key_Down);
    }
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table of rows for the
// test of the same name, which then runs once per row.
class TestDBBinding : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void userChangeWritesAndPostsTheMessage_data();
    void userChangeWritesAndPostsTheMessage();
    void editorsFollowTheCursorWithoutWriting();
    void readOnlyDatasetKeepsItsValue();
    void textEditOnADatabaseTable();
    void lineEditTakesNoMoreThanItsColumn();
    void lineEditShowsANumberInItsEditFormat();
    void refusalNamesTheFieldAsTheWindowDoes_data();
    void refusalNamesTheFieldAsTheWindowDoes();
    void dateEditTakesTypedGermanDates_data();
    void dateEditTakesTypedGermanDates();
    void dateAndTimeFieldsTakeTypedValues_data();
    void dateAndTimeFieldsTakeTypedValues();
    void messageFor_data();
    void messageFor();
    void dataSetOfEditorsAndViews();
};

void TestDBBinding::userChangeWritesAndPostsTheMessage_data()
{
    // The row tags are not mere labels: the test reads the tag back as the kind of editor to build
    // and operate.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<int>("message");
    QTest::newRow("line edit") << "TEXT" << QVariant("neu") << Msg::TextEditChanged;
    QTest::newRow("plain text edit") << "NOTIZ" << QVariant("Notiz!") << Msg::TextEditChanged;
    QTest::newRow("check box") << "FLAG" << QVariant("T") << Msg::CheckBoxChanged;
    QTest::newRow("spin box") << "ANZAHL" << QVariant(6) << Msg::SpinEditChanged;
    QTest::newRow("date edit") << "TAG" << QVariant(QDate(2026, 3, 2)) << Msg::DateEditChanged;
    QTest::newRow("image combo") << "FARBE" << QVariant(2) << Msg::ImageComboChanged;
    // Same field as the image combo but another result, because the lookup list puts code 3 right
    // after code 1.
    QTest::newRow("lookup combo") << "FARBE" << QVariant(3) << Msg::LookupComboChanged;
}

void TestDBBinding::userChangeWritesAndPostsTheMessage()
{
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    QFETCH(int, message);
    // The tag selects the branch in MakeEditor and UserChange as well as the lookup set-up below.
    const QString kind = QTest::currentDataTag();
    TMemTable m;
    FillRecords(m);
    TDataSource source(&m);
    QWidget window;
    QWidget* editor = MakeEditor(kind, &window);
    TDBBinding* binding = TDBBinding::Bind(editor, &source, field);

    TMemTable list; // codes for the lookup: 1 Rot, 3 Blau, 2 Grün
    TDataSource listSource(&list);
    if (kind == "lookup combo") {
        list.AddField("CODE", TFieldType::ftInteger);
        list.AddField("NAME", TFieldType::ftString, 20);
        list.Open();
        for (const auto& [code, name] : QList<QPair<int, QString>>{{1, "Rot"}, {3, "Blau"}, {2, "Grün"}}) {
            list.Append();
            list.FieldByName("CODE")->SetValue(code);
            list.FieldByName("NAME")->SetValue(name);
            list.Post();
        }
        // Set once the list holds its records. The combo must at once show the name belonging to
        // the record's code, here 1 and so "Rot".
        binding->SetLookup(&listSource, "CODE", "NAME");
        QCOMPARE(static_cast<QComboBox*>(editor)->currentText(), QString("Rot"));
    }
    // In place before the window is shown. A message posted by binding or by setting the lookup
    // would be delivered during the wait below and break the check that nothing has arrived yet.
    MessageCatcher catcher;
    window.installEventFilter(&catcher);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy changed(binding, &TDBBinding::EditValueChanged);

    UserChange(kind, editor);
    // The editor opens the edit and writes the field but does not post the record; that is left to
    // whoever handles the message.
    QCOMPARE(m.State(), TDataSetState::dsEdit);
    QCOMPARE(m.FieldByName(field)->Value(), expected);
    QCOMPARE(changed.count(), 1);
    QVERIFY(catcher.Got.isEmpty()); // posted, not sent
    // The wait runs the event loop, which delivers the posted message.
    QTRY_COMPARE(catcher.Got.size(), 1);
    QCOMPARE(catcher.Got.first().first, message);
    QCOMPARE(catcher.Got.first().second, editor);
    // For a combo box the answer depends on its binding as well as its class: with a lookup it is
    // LookupComboChanged, whereas messageFor expects ImageComboChanged for an unbound one.
    QCOMPARE(TDBBinding::MessageFor(editor), message);
}

void TestDBBinding::editorsFollowTheCursorWithoutWriting()
{
    TMemTable m;
    FillRecords(m);
    TDataSource source(&m);
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* check = new QCheckBox(&window);
    auto* spin = new QSpinBox(&window);
    auto* date = new QDateEdit(&window);
    TDBBinding::Bind(edit, &source, "TEXT");
    TDBBinding::Bind(check, &source, "FLAG");
    TDBBinding::Bind(spin, &source, "ANZAHL");
    TDBBinding::Bind(date, &source, "TAG");
    MessageCatcher catcher;
    window.installEventFilter(&catcher);
    QCOMPARE(edit->text(), QString("alt"));
    QVERIFY(!check->isChecked());

    // Moving the cursor must refill the editors at once; no event loop runs between this call and
    // the checks.
    m.Next();
    QCOMPARE(edit->text(), QString("zwei"));
    QVERIFY(check->isChecked());
    QCOMPARE(spin->value(), 7);
    QCOMPARE(date->date(), QDate(2026, 4, 1));

    // A change made by the program shows without a message.
    m.Edit();
    // Shown as soon as the field changes, before any post. Cancel then brings back the stored 7,
    // and the editor follows that too.
    m.FieldByName("ANZAHL")->SetValue(9);
    QCOMPARE(spin->value(), 9);
    m.Cancel();
    QCOMPARE(spin->value(), 7);
    m.Refresh();
    m.First();
    // Filling an editor by hand through its binding must not count as a user's change either; the
    // catcher is checked for that at the end.
    TDBBinding::Of(edit)->UpdateEditor();
    QCOMPARE(date->date(), QDate(2026, 3, 1));

    // A new record clears the editors; an empty date shows blank. Cancel
    // goes to the last record, as after any append.
    m.Append();
    QCOMPARE(edit->text(), QString());
    // A date edit holds some date at any time, so the test looks at the text it shows. Trimming
    // lets a blank made of spaces count as empty.
    QCOMPARE(date->text().trimmed(), QString());
    m.Cancel();
    QCOMPARE(edit->text(), QString("zwei"));

    // Messages are posted, so they would not show up before the event loop has run. Without this
    // line the next check would pass even if some were waiting.
    QCoreApplication::processEvents();
    QVERIFY(catcher.Got.isEmpty());
    QCOMPARE(m.State(), TDataSetState::dsBrowse);
    m.First();
    QCOMPARE(m.FieldByName("TEXT")->AsString(), QString("alt"));
}

void TestDBBinding::readOnlyDatasetKeepsItsValue()
{
    TMemTable m;
    FillRecords(m);
    // Set after the records are filled in, since Append and Post need a writable dataset.
    m.ReadOnly = true;
    BoundLineEdit w(&m, "TEXT");
    // The typed "neu" followed by Return must leave no trace: no edit state, no message, and the
    // edit ends up on the stored text again.
    UserChange("line edit", w.edit);
    QCoreApplication::processEvents();
    QCOMPARE(m.State(), TDataSetState::dsBrowse);
    QCOMPARE(w.edit->text(), QString("alt"));
    QVERIFY(w.catcher.Got.isEmpty());
}

void TestDBBinding::textEditOnADatabaseTable()
{
    // The whole path: the change is written once the window's message has
    // been handled as the application's hook does (post, commit retaining).
    TenantTable db;
    IBTable& t = db.t;
    BoundLineEdit w(&t, "MDTEXT");
    QCOMPARE(w.edit->text(), QString("Mandant 1"));
    // Setting a line edit's text leaves the cursor at its end, so the typing continues "Mandant 1"
    // to "Mandant 1 Nord".
    QTest::keyClicks(w.edit, " Nord");
    QTest::keyClick(w.edit, Qt::Key_Return);
    QCOMPARE(t.State(), TDataSetState::dsEdit);
    QTRY_COMPARE(w.catcher.Got.size(), 1);
    // A handler gets just the editor with the message; this is how it finds the dataset to post.
    TDataSet* ds = TDBBinding::DataSetOf(w.catcher.Got.first().second);
    QCOMPARE(ds, &t);
    ds->Post();
    // Makes the row visible to other connections while this transaction goes on, so the table can
    // stay open.
    db.Transaction()->CommitRetaining();
    auto other = db.Connect();
    // A separate connection with its own transaction proves that the text was committed, as it
    // cannot see uncommitted changes. Declared after the connection, the transaction is destroyed
    // before it.
    IBTransaction tr2;
    tr2.SetDefaultDatabase(other.get());
    QCOMPARE(IBSQL::SelectValue(&tr2, "select MDTEXT from T_ST00001 where MANDAT = 1").toString(),
             QString("Mandant 1 Nord"));
}

void TestDBBinding::lineEditTakesNoMoreThanItsColumn()
{
    // MDTEXT is VARCHAR(80): the 81st typed character is not taken, so the
    // text always fits when it is saved; a text column of another size
    // bound later sets its own limit.
    TenantTable db;
    IBTable& t = db.t;
    BoundLineEdit w(&t, "MDTEXT");
    // The limit comes from binding alone, before anything is typed.
    QCOMPARE(w.edit->maxLength(), 80);
    // Lets the first key replace the stored name, so that the 80 places are free for the typed
    // characters.
    w.edit->selectAll();
    for (int i = 0; i < 85; ++i) { // characters, not bytes
        // The event carries the character as its text, which is what a line edit inserts. Of 85
        // presses 80 are taken and 5 dropped. A character like this one needs two bytes in UTF-8,
        // so a limit counted in bytes would already stop at 40.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Udiaeresis, Qt::NoModifier, QString(QChar(0x00FC)));
        QApplication::sendEvent(w.edit, &key);
    }
    QTest::keyClick(w.edit, Qt::Key_Return);
    QCOMPARE(w.edit->text(), QString(80, QChar(0x00FC)));
    t.Post();
    QCOMPARE(t.FieldByName("MDTEXT")->AsString().size(), 80);

    TMemTable m;
    FillRecords(m);
    // The edit is bound a second time, to another dataset and field. The limit must follow the new
    // column, from 80 down to 20, instead of staying at the old one.
    TDBBinding::Bind(w.edit, new TDataSource(&m, w.edit), "TEXT");
    QCOMPARE(w.edit->maxLength(), 20);
}

void TestDBBinding::lineEditShowsANumberInItsEditFormat()
{
    // Shown with thousands separators, edited without them (while the edit
    // has the focus); without an edit format the display format stays.
    TMemTable m;
    m.AddField("RATE", TFieldType::ftBCD);
    m.AddField("PLAIN", TFieldType::ftBCD);
    m.Open();
    m.Append();
    m.FieldByName("RATE")->SetValue(1234.5);
    m.FieldByName("PLAIN")->SetValue(1234.5);
    m.Post();
    for (const char* name : {"RATE", "PLAIN"})
        m.FieldByName(name)->DisplayFormat = "#,###,##0.00";
    // RATE alone gets an edit format; PLAIN is the counterpart that must look the same with and
    // without the focus.
    m.FieldByName("RATE")->setProperty("EditFormat", "0.##");
    BoundLineEdit w(&m, "RATE");
    // The pattern is written with a comma for thousands and a point for decimals, but the output
    // uses the German signs: 1234.5 becomes 1.234,50.
    QCOMPARE(w.edit->text(), QString("1.234,50"));
    QLineEdit plain(&w.window);
    TDBBinding::Bind(&plain, &w.source, "PLAIN");
    QCOMPARE(plain.text(), QString("1.234,50"));
    // A widget has the focus only in an active window, so the window must be shown and active
    // before the change of format can be seen.
    w.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.edit->setFocus();
    QTRY_VERIFY(w.edit->hasFocus());
    // "0.##" has no grouping and at most two decimals without trailing zeros, hence 1234,5.
    QCOMPARE(w.edit->text(), QString("1234,5"));
    // Takes the focus from the first edit, which must return to its display format; the second
    // edit keeps that format although it now has the focus.
    plain.setFocus();
    QTRY_COMPARE(w.edit->text(), QString("1.234,50"));
    QCOMPARE(plain.text(), QString("1.234,50"));
    w.edit->setFocus();
    QTRY_COMPARE(w.edit->text(), QString("1234,5"));

    w.edit->selectAll();
    // Typed with a decimal comma, so the field must receive 80.25.
    QTest::keyClicks(w.edit, "80,25");
    QTest::keyClick(w.edit, Qt::Key_Return);
    QCOMPARE(m.FieldByName("RATE")->AsFloat(), 80.25);
    QCOMPARE(w.edit->text(), QString("80,25"));
    // Text that is no number is refused with a message (the error goes no
    // further than the editor); the edit shows the value again.
    w.edit->selectAll();
    QTest::keyClicks(w.edit, "acht");
    {
        // Collects the text of the message box and answers it, so the test does not hang on it.
        // The block confines this to the one refusal expected here.
        KcTest::BoxAnswerer boxes;
        emit w.edit->editingFinished();
        // The field is named RATE because it has no caption of its own and no label stands beside
        // the edit.
        QCOMPARE(boxes.Texts, QStringList{"'acht' ist kein gültiger Wert für das Feld 'RATE'."});
    }
    QCOMPARE(w.edit->text(), QString("80,25"));
    // The restored text must not count as typed; the modified flag tells a user's text from one
    // set by the program.
    QVERIFY(!w.edit->isModified());
    QCOMPARE(m.FieldByName("RATE")->AsFloat(), 80.25);

    // An emptied edit stores null, not 0.
    w.edit->selectAll();
    QTest::keyClick(w.edit, Qt::Key_Backspace);
    QTest::keyClick(w.edit, Qt::Key_Return);
    QVERIFY(m.FieldByName("RATE")->IsNull());
}

void TestDBBinding::refusalNamesTheFieldAsTheWindowDoes_data()
{
    QTest::addColumn<QString>("label");   // the field's own caption
    QTest::addColumn<QString>("beside");  // how the window names the edit: "buddy", "form", "named", "none"
    QTest::addColumn<QString>("message");
    // The rows differ in the name put in for %1; the refused text is the same in each.
    const QString refused = "'acht' ist kein gültiger Wert für das Feld '%1'.";
    QTest::newRow("label whose buddy it is") << "" << "buddy" << refused.arg("Stundensatz");
    QTest::newRow("row of a form") << "" << "form" << refused.arg("Stundensatz");
    QTest::newRow("label named after it") << "" << "named" << refused.arg("Stundensatz");
    // The label "Stundensatz" is its buddy here too, which shows that the field's own caption goes
    // before the one in the window.
    QTest::newRow("the field's own caption") << "Satz" << "buddy" << refused.arg("Satz");
    QTest::newRow("nothing beside it") << "" << "none" << refused.arg("RATE");
}

// A value the field refuses is said with the field's caption; a field
// without one of its own is named as the window names its editor, not by
// its column.
void TestDBBinding::refusalNamesTheFieldAsTheWindowDoes()
{
    QFETCH(QString, label);
    QFETCH(QString, beside);
    QFETCH(QString, message);
    TMemTable m;
    // An empty label stands for a field without a caption of its own, the case in which the window
    // is asked.
    m.AddField("RATE", TFieldType::ftBCD)->DisplayLabel = label;
    m.Open();
    m.Append();
    m.FieldByName("RATE")->SetValue(80);
    m.Post();
    TDataSource source(&m);
    QWidget window;
    auto* edit = new QLineEdit(&window);
    // The shared ending ties this edit to a label called LabelRATE; the "named" row has no other
    // link between the two.
    edit->setObjectName("EditRATE");
    if (beside == "form") {
        auto* form = new QFormLayout(&window);
        // The form makes the label itself, with the colon as part of its text. The message must
        // name the field without that colon.
        form->addRow("Stundensatz:", edit);
    } else if (beside != "none") {
        auto* layout = new QVBoxLayout(&window);
        // The "&" marks the shortcut letter and is not part of the caption, so the message must
        // leave it out.
        auto* caption = new QLabel("&Stundensatz", &window);
        if (beside == "buddy")
            caption->setBuddy(edit);
        else
            caption->setObjectName("LabelRATE");
        layout->addWidget(caption);
        layout->addWidget(edit);
    }
    TDBBinding::Bind(edit, &source, "RATE");
    edit->selectAll();
    QTest::keyClicks(edit, "acht");
    KcTest::BoxAnswerer boxes;
    // Emitted by hand, so the refusal runs without the window being shown or the edit having the
    // focus, and its box has been answered when the call returns.
    emit edit->editingFinished();
    QCOMPARE(boxes.Texts, QStringList{message});
    QCOMPARE(m.FieldByName("RATE")->AsFloat(), 80.0);
}

void TestDBBinding::dateEditTakesTypedGermanDates_data()
{
    QTest::addColumn<QDate>("stored"); // invalid: an empty field
    QTest::addColumn<QString>("typed"); // "<Del>" presses Delete
    QTest::addColumn<QDate>("result");
    QTest::addColumn<QString>("shown");
    QTest::newRow("into an empty field") << QDate() << "01.02.1970" << QDate(1970, 2, 1) << "01.02.1970";
    QTest::newRow("over a stored date") << QDate(2026, 3, 1) << "01.02.1970" << QDate(1970, 2, 1) << "01.02.1970";
    QTest::newRow("short form") << QDate(2026, 3, 1) << "1.2.70" << QDate(1970, 2, 1) << "01.02.1970";
    // Together with "1.2.70" this brackets the turn of the century: 49 becomes 2049 and 70 becomes
    // 1970.
    QTest::newRow("two-digit year of this century") << QDate() << "3.4.49" << QDate(2049, 4, 3) << "03.04.2049";
    QTest::newRow("Delete empties the field") << QDate(2026, 3, 1) << "<Del>" << QDate() << "";
    QTest::newRow("not a date keeps the stored one")
        << QDate(2026, 3, 1) << "31.02.1970" << QDate(2026, 3, 1) << "01.03.2026";
}

// A date is typed as a whole in the German forms and stored as typed; years
// show four digits; the picker opens at the stored date, or at today.
void TestDBBinding::dateEditTakesTypedGermanDates()
{
    QFETCH(QDate, stored);
    QFETCH(QString, typed);
    QFETCH(QDate, result);
    QFETCH(QString, shown);
    TMemTable m;
    FillRecords(m);
    m.Edit();
    // An invalid date in the row means null, not a date value; it is the starting point of the
    // tests on an empty field.
    m.FieldByName("TAG")->SetValue(stored.isValid() ? QVariant(stored) : QVariant());
    m.Post();
    QWidget window;
    auto* edit = new QDateEdit(&window);
    // Without this the date edit has arrow buttons and no calendar, and calendarWidget() would
    // give null below.
    edit->setCalendarPopup(true);
    TDataSource source(&m);
    TDBBinding::Bind(edit, &source, "TAG");
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QCOMPARE(edit->text().trimmed(), stored.isValid() ? stored.toString("dd.MM.yyyy") : QString());

    const QDate pickerAt = stored.isValid() ? stored : QDate::currentDate();
    // Five pixels from the right edge at half height, where the drop-down button lies.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 5, edit->height() / 2));
    QTRY_VERIFY(edit->calendarWidget()->isVisible());
    QCOMPARE(edit->calendarWidget()->yearShown(), pickerAt.year());
    QCOMPARE(edit->calendarWidget()->monthShown(), pickerAt.month());
    // The open calendar is a popup that would take the keys, so it is hidden and the focus given
    // back before typing starts.
    edit->calendarWidget()->window()->hide();
    edit->setFocus();

    KcTest::BoxAnswerer boxes;
    // Nothing is selected first: one press of Delete must clear the whole date, not just a section
    // or a character.
    if (typed == "<Del>")
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(m.FieldByName("TAG")->AsDate(), result);
    QCOMPARE(edit->text().trimmed(), shown);
    // A message is expected for the impossible 31 February alone; no other typed value begins with
    // "31.".
    QCOMPARE(boxes.Texts, typed.startsWith("31.") ? QStringList{"'31.02.1970' ist kein gültiges Datum."} : QStringList{});
}

void TestDBBinding::dateAndTimeFieldsTakeTypedValues_data()
{
    QTest::addColumn<QString>("kind");  // date, time or both
    QTest::addColumn<QString>("field"); // the bound field; empty for a field of a window of its own
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("date") << "date" << "TAG" << "24.12.2026" << "24.12.2026";
    // Four digits without a separator are read as hours and minutes: 0900 gives 09:00.
    QTest::newRow("time") << "time" << "ZEIT" << "0900" << "09:00";
    QTest::newRow("time with a full stop") << "time" << "ZEIT" << "9.30" << "09:30";
    QTest::newRow("time with a colon, typed with Shift") << "time" << "ZEIT" << "10:30" << "10:30";
    QTest::newRow("date and time with a colon") << "both" << "WANN" << "24.12.2026 9:30" << "24.12.2026 09:30";
    QTest::newRow("date and time") << "both" << "WANN" << "24.12.2026 0930" << "24.12.2026 09:30";
    // The test gives its date edits the format dd.MM.yy, yet four digits are expected for the
    // year. This row checks that for an editor with no binding.
    QTest::newRow("window's own date, short years") << "date" << "" << "24.12.2026" << "24.12.2026";
    QTest::newRow("window's own time") << "time" << "" << "0900" << "09:00";
}

// Every date and time field of the program takes a typed value whole, Tab
// goes on to the next field, and a text a field holds when it gets the focus
// is selected, so that typing replaces it.
void TestDBBinding::dateAndTimeFieldsTakeTypedValues()
{
    QFETCH(QString, kind);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // Called before the window and its editors are made. As it runs again for each row, it must
    // bear being called repeatedly.
    InstallEditingConventions();
    TMemTable m;
    m.AddField("TAG", TFieldType::ftDate);
    m.AddField("ZEIT", TFieldType::ftTime);
    m.AddField("WANN", TFieldType::ftDateTime);
    m.Open();
    m.Append();
    m.FieldByName("TAG")->SetValue(QDate(2026, 3, 1));
    m.FieldByName("ZEIT")->SetValue(QTime(12, 0));
    m.FieldByName("WANN")->SetValue(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    m.Post();
    TDataSource source(&m);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* subject = new QLineEdit(QStringLiteral("Neuer Termin"), &window);
    // Starts at the same values as the record, so bound and unbound editors face the same task:
    // replace 01.03.2026 or 12:00 with the typed value.
    QDateTimeEdit* edit = kind == "date"   ? new QDateEdit(QDate(2026, 3, 1), &window)
                          : kind == "time" ? static_cast<QDateTimeEdit*>(new QTimeEdit(QTime(12, 0), &window))
                                           : new QDateTimeEdit(QDateTime(QDate(2026, 3, 1), QTime(12, 0)), &window);
    if (kind == "date")
        edit->setDisplayFormat("dd.MM.yy");
    else if (kind == "time")
        edit->setDisplayFormat("HH:mm");
    else
        edit->setDisplayFormat("dd.MM.yyyy HH:mm");
    // Created after the edit because Qt's tab order follows the order of creation, not that of the
    // layout.
    auto* next = new QLineEdit(&window);
    for (QWidget* w : std::initializer_list<QWidget*>{subject, edit, next})
        layout->addWidget(w);
    if (!field.isEmpty())
        TDBBinding::Bind(edit, &source, field);
    // Asked for before the window is shown and carried out when it becomes active; the text must
    // then be selected as a whole, so that "Besuch" replaces it.
    subject->setFocus();
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(subject->selectedText(), QStringLiteral("Neuer Termin"));
    QTest::keyClicks(subject, "Besuch");
    QCOMPARE(subject->text(), QStringLiteral("Besuch"));

    edit->setFocus();
    KcTest::BoxAnswerer boxes;
    // Typed as on a German keyboard: the colon comes with Shift pressed first.
    for (const QChar c : typed) {
        if (c == QLatin1Char(':')) {
            // The Shift press arrives as a key event of its own. If it made the field start over,
            // the "10" typed before ":30" would be lost.
            QTest::keyPress(edit, Qt::Key_Shift);
            QTest::keyClick(edit, ':', Qt::ShiftModifier);
            QTest::keyRelease(edit, Qt::Key_Shift, Qt::ShiftModifier);
        } else {
            QTest::keyClicks(edit, QString(c));
        }
    }
    // In a date and time editor Tab normally steps from section to section. Here one press must
    // take over the typed value and leave the field.
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(boxes.Texts, QStringList());
    // Just the leading part is compared, as the field's own display text may be longer than the
    // editor's, for instance by the seconds.
    if (!field.isEmpty())
        QCOMPARE(m.FieldByName(field)->DisplayTextOf(m.FieldByName(field)->Value()).left(shown.size()), shown);
}

void TestDBBinding::messageFor_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("message");
    QTest::newRow("table view") << "QTableView" << Msg::GridChanged;
    QTest::newRow("list view") << "QListView" << Msg::GridChanged;
    QTest::newRow("tree view") << "QTreeView" << Msg::TreeListChanged;
    QTest::newRow("date edit") << "QDateEdit" << Msg::DateEditChanged;
    QTest::newRow("date time edit") << "QDateTimeEdit" << Msg::DateEditChanged;
    QTest::newRow("line edit") << "QLineEdit" << Msg::TextEditChanged;
    QTest::newRow("text edit") << "QTextEdit" << Msg::TextEditChanged;
    QTest::newRow("double spin box") << "QDoubleSpinBox" << Msg::SpinEditChanged;
    QTest::newRow("label") << "QLabel" << Msg::ImageChanged;
    QTest::newRow("combo box") << "QComboBox" << Msg::ImageComboChanged;
    // 0 means that a widget of this class has no save-on-change message.
    QTest::newRow("button") << "QPushButton" << 0;
}

void TestDBBinding::messageFor()
{
    QFETCH(QString, className);
    QFETCH(int, message);
    // Functions rather than widgets, so that a row creates just the one it needs. A class name
    // missing here yields an empty function, and calling that throws; a new row in the data needs
    // an entry here.
    const QMap<QString, std::function<QWidget*()>> make = {
        {"QTableView", [] { return new QTableView; }},     {"QListView", [] { return new QListView; }},
        {"QTreeView", [] { return new QTreeView; }},       {"QDateEdit", [] { return new QDateEdit; }},
        {"QDateTimeEdit", [] { return new QDateTimeEdit; }}, {"QLineEdit", [] { return new QLineEdit; }},
        {"QTextEdit", [] { return new QTextEdit; }},       {"QDoubleSpinBox", [] { return new QDoubleSpinBox; }},
        {"QLabel", [] { return new QLabel; }},             {"QComboBox", [] { return new QComboBox; }},
        {"QPushButton", [] { return new QPushButton; }}};
    std::unique_ptr<QWidget> widget(make.value(className)());
    // The widget is not bound, so its class alone decides.
    QCOMPARE(TDBBinding::MessageFor(widget.get()), message);
}

void TestDBBinding::dataSetOfEditorsAndViews()
{
    TMemTable m;
    FillRecords(m);
    TDataSource source(&m);
    QLineEdit bound, unbound;
    TDBBinding::Bind(&bound, &source, "TEXT");
    QCOMPARE(TDBBinding::DataSetOf(&bound), &m);
    // An editor without a binding and a null pointer both give null, so callers can pass in
    // whatever object a message carried.
    QCOMPARE(TDBBinding::DataSetOf(&unbound), nullptr);
    QCOMPARE(TDBBinding::DataSetOf(nullptr), nullptr);

    TDataSetModel model;
    model.SetDataSource(&source);
    // Keeps checking the model while the views and proxies below use it, and reports a broken rule
    // as a failure of this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Two proxies in a row, so one step down is not enough: the search goes from the table to
    // filtered, sorted and model before it reaches the dataset.
    QSortFilterProxyModel sorted, filtered;
    sorted.setSourceModel(&model);
    filtered.setSourceModel(&sorted);
    QTableView table;
    table.setModel(&filtered);
    QCOMPARE(TDBBinding::DataSetOf(&table), &m);
    QTreeView tree;
    tree.setModel(&model);
    QCOMPARE(TDBBinding::DataSetOf(&tree), &m);

    QStandardItemModel other;
    QAbstractItemModelTester otherTester(&other, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The same table now shows a model without a dataset. The answer must follow the current model
    // and not one remembered from before.
    table.setModel(&other);
    QCOMPARE(TDBBinding::DataSetOf(&table), nullptr);
}

// The moc file is included after this because a class with Q_OBJECT defined in a .cpp file needs
// its generated code in the same translation unit.
KC_TEST_MAIN(TestDBBinding)
#include "tst_dbbinding.moc"
