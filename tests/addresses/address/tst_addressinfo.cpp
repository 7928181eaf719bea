// The notes and pictures of an address ("Notizen/Bilder") against a real
// database: only the address's own rows of the current tenant; new notes and
// pictures numbered per address; a note formatted with the toolbar is stored
// as RTF; a picture file is stored as JPEG; without the insert privilege the
// window only shows; a kind of record without tables is refused with a
// message; the address editor opens it after saving. The window keeps its
// size, page, list widths, stretch switch and list layouts across openings;
// a picture goes through the clipboard and into a file; a changed picture or
// list cell posts its save-on-change message; the print preview and the
// column chooser open from the pages.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "addresses/address/AD_Address.h"
#include "addresses/address/AD_AddressEdit.h"
#include "core/util/IBConnector.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/forms/Messages.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "platform/registry/Registry.h"
#include "platform/richtext/RichText.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/info/Global_Info.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/richtext/Global_RichEdit.h"

#include <QAction>
#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace KcTest;

namespace {

// The save-on-change messages posted to one window: number, first
// parameter, second parameter.
class MessageRecorder : public QObject {
public:
    // The filter sits on the application, so it sees an event before the window does; the window
    // pointer is only compared, never followed. One recorder hears from the moment it is made, so
    // make it after loading and before the change under test.
    explicit MessageRecorder(QObject* window) : m_window(window) { qApp->installEventFilter(this); }
    ~MessageRecorder() override { qApp->removeEventFilter(this); }
    struct Message {
        int Number;
        QObject* First;
        // Passed on from the message's LParam; the tests expect 0 here.
        qintptr Second;
    };
    // In order of delivery, not of posting: a posted message shows up here only once the event
    // loop has run.
    QList<Message> Messages;

protected:
    // Custom events carry their message number as the event type, so the range check picks out the
    // save-on-change ones. The result of the base class is passed on, which lets the window still
    // receive the message.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const int type = int(event->type());
        if (watched == m_window && type >= Msg::SaveOnChangeFirst && type <= Msg::SaveOnChangeLast)
            if (auto* m = dynamic_cast<TMessageEvent*>(event))
                Messages.append({type, m->WParamObject.data(), m->LParam});
        return QObject::eventFilter(watched, event);
    }

private:
    QObject* m_window;
};

// Null when the load is refused; the form is then deleted here, as it was never shown. Otherwise
// the caller gets a visible form and ends it by closing it or with F8, not with delete.
TGlobal_Info_Form* OpenInfo(int iADRNUM)
{
    auto* form = new TGlobal_Info_Form;
    if (!form->LoadInfo(QStringLiteral("T_AD00003"), QStringLiteral("T_AD00002"), QStringLiteral("ADRNUM"), iADRNUM)) {
        delete form;
        return nullptr;
    }
    form->show();
    return form;
}

// Runs the step with the modal window of the kind that opens next, then
// closes it.
template <typename Window>
void AnswerModal(const std::function<void(Window*)>& step)
{
    // The timer fires from the event loop that the modal window runs, so this has to be called
    // before the action that opens the window: that action returns only once the window has
    // closed. While no window of the kind is active, the step queues itself again.
    QTimer::singleShot(0, [step] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            AnswerModal<Window>(step);
            return;
        }
        step(window);
        // Rejecting ends the modal loop, so the trigger that opened the window returns and the
        // test goes on.
        window->reject();
    });
}

// The sides differ, 8 by 6, so the tests can recognise the picture by its size after it was stored
// as JPEG, where single pixel values need not survive.
QImage TestPicture(QColor color)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

// Qt Test runs init and cleanup around every test function and every data row, so each row starts
// from the same four notes and one picture. The private members below are no slots and are
// therefore not run as tests.
class TestAddressInfo : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheRecordsOwnRows_data();
    void showsTheRecordsOwnRows();
    void newNoteAndPictureNumberedPerRecord();
    void formattedNoteIsStoredAsRtf();
    void kindWithoutTablesIsRefused();
    void addressEditorOpensItAfterSaving();
    void layoutIsKeptAcrossOpenings();
    void pictureThroughClipboardAndFile();
    void changePostsSaveOnChangeMessage_data();
    void changePostsSaveOnChangeMessage();
    void printPreviewOpensAndCloses_data();
    void printPreviewOpensAndCloses();
    void columnChooserOpens_data();
    void columnChooserOpens();

private:
    QVariant Committed(const QString& sql) const;
    std::unique_ptr<AddressDb> m_db;
    // A second connection to the same database, used for checking: it sees only what the window
    // has committed.
    std::unique_ptr<IBDatabase> m_other;
    std::unique_ptr<TGlobal_RichEdit_Form> m_richEdit;
    std::unique_ptr<TGlobal_Print_Form> m_print;
};

// The database comes first because the second connection is opened from it. The rich text and
// print forms are published through their global pointers before a test opens the window, while
// this object keeps the ownership.
void TestAddressInfo::init()
{
    TestBase::init();
    m_db = std::make_unique<AddressDb>();
    m_other = m_db->Connect();
    m_richEdit = std::make_unique<TGlobal_RichEdit_Form>();
    Global_RichEdit_Form = m_richEdit.get();
    m_print = std::make_unique<TGlobal_Print_Form>();
    Global_Print_Form = m_print.get();
    // Notes 1 and 2 and picture 1 of address 4711, note 5 of address 4712,
    // note 1 of address 4711 of tenant 2.
    for (const char* values : {"1, 4711, 1, 'Erste', '2020-01-02', 'eins'", "1, 4711, 2, 'Zweite', null, null",
                               "1, 4712, 5, 'Fremd', null, null", "2, 4711, 1, 'Mandant 2', null, null"})
        ExecCommitted(m_db->Transaction(), QStringLiteral("insert into T_AD00003 values (%1)").arg(QLatin1String(values)));
    // The picture starts without image data, so whatever the clipboard test later finds in PICTUR
    // was put there by the window.
    ExecCommitted(m_db->Transaction(), QStringLiteral("insert into T_AD00002 values (1, 4711, 1, 'Bild', null, null)"));
}

// Released in the reverse order of making, so that the second connection is gone before the
// database it came from.
void TestAddressInfo::cleanup()
{
    m_print.reset();
    m_richEdit.reset();
    m_other.reset();
    m_db.reset();
}

// Reads one value in a transaction of its own on the second connection. A new transaction for each
// call means that no older view of the data is reused, and a change the window left uncommitted
// does not count.
QVariant TestAddressInfo::Committed(const QString& sql) const
{
    IBTransaction tr;
    tr.SetDefaultDatabase(m_other.get());
    return IBSQL::SelectValue(&tr, sql);
}

void TestAddressInfo::showsTheRecordsOwnRows_data()
{
    QTest::addColumn<bool>("readOnly"); // a user without the insert privilege
    QTest::newRow("writable") << false;
    QTest::newRow("read-only") << true;
}

void TestAddressInfo::showsTheRecordsOwnRows()
{
    QFETCH(bool, readOnly);
    std::unique_ptr<IBDatabase> reader;
    // Declared after the reader's connection and so destroyed before it; a transaction must not
    // outlive its database.
    IBTransaction tr;
    if (readOnly) {
        // Only select is granted, on both tables, which leaves the reader without the insert
        // privilege that the window looks for. The grants are committed before the reader
        // connects.
        ExecCommitted(m_db->Transaction(), QStringLiteral("grant select on T_AD00003 to KC_READER"));
        ExecCommitted(m_db->Transaction(), QStringLiteral("grant select on T_AD00002 to KC_READER"));
        reader = m_db->Connect(QStringLiteral("KC_READER"));
        tr.SetDefaultDatabase(reader.get());
        tr.StartTransaction();
        // The form is handed no connection, so the reader's has to stand in MainConnector before
        // LoadInfo runs.
        MainConnector.Database = reader.get();
        MainConnector.Transaction = &tr;
        MainConnector.User = QStringLiteral("KC_READER");
    }
    auto* form = new TGlobal_Info_Form;
    QVERIFY(form->LoadInfo(QStringLiteral("T_AD00003"), QStringLiteral("T_AD00002"), QStringLiteral("ADRNUM"), 4711));
    QCOMPARE(form->T_Memo->Filter, QStringLiteral("MANDAT = 1 and ADRNUM = 4711"));
    // Of the four notes, the one of address 4712 and the one of tenant 2 drop out, which leaves
    // notes 1 and 2.
    QCOMPARE(form->T_Memo->RecordCount(), 2);
    QCOMPARE(form->T_Pict->RecordCount(), 1);
    QCOMPARE(form->T_Memo->ReadOnly, readOnly);
    QCOMPARE(form->EditMemo->isEnabled(), !readOnly);
    QCOMPARE(form->EditMemo->toPlainText(), QStringLiteral("eins"));
    // The actions that change data disappear for a reader. The font action is looked up by its
    // object name in the toolbar.
    for (QAction* a : {form->MemoAdd, form->MemoDelete, form->PictAdd, form->PictDelete, form->PictLoad,
                       form->BarMemo->findChild<QAction*>(QStringLiteral("MemoFont"))})
        QCOMPARE(a->isVisible(), !readOnly);
    // Copying changes nothing, so it stays visible in both rows.
    QVERIFY(form->BarMemo->findChild<QAction*>(QStringLiteral("MemoCopy"))->isVisible());
    form->show();
    QTest::keyClick(form, Qt::Key_F5); // nothing for a reader
    // Counted over all addresses and tenants: the four notes from init, and a fifth where F5 was
    // allowed to add one. It is found by the second connection, so the new note is committed at
    // once.
    QCOMPARE(Committed(QStringLiteral("select count(*) from T_AD00003")).toInt(), readOnly ? 4 : 5);
    QTest::keyClick(form, Qt::Key_F8);
    // The reader's connection and transaction are locals and end with this function, so
    // MainConnector is pointed back at the fixture's own before that. The form has been sent F8
    // first, while its connection still existed.
    MainConnector.Database = m_db->Database();
    MainConnector.Transaction = m_db->Transaction();
    MainConnector.User = QStringLiteral("SYSDBA");
}

void TestAddressInfo::newNoteAndPictureNumberedPerRecord()
{
    auto* form = new TGlobal_Info_Form;
    // Address 4713 has no rows from init, so numbering starts at 1 although other addresses have
    // notes, one of them numbered 5.
    QVERIFY(form->LoadInfo(QStringLiteral("T_AD00003"), QStringLiteral("T_AD00002"), QStringLiteral("ADRNUM"), 4713));
    QVERIFY(!form->EditMemo->isEnabled()); // no note yet
    form->show();
    QTest::keyClick(form, Qt::Key_F5);
    QVERIFY(form->EditMemo->isEnabled());
    QTest::keyClick(form, Qt::Key_F5);
    // The database compares the date itself and answers with a word, so no date stands in the
    // expected text. The trim is needed because both words share one fixed width: "heute" has five
    // letters, "anders" six, and the shorter one would end in a blank.
    QCOMPARE(Committed(QStringLiteral("select list(MEMNUM || ' ' || MEMBEZ || ' ' || trim(iif(MEMDAT = current_date, 'heute', 'anders')), '; ') "
                                      "from (select * from T_AD00003 where ADRNUM = 4713 order by MEMNUM)"))
                 .toString(),
             QStringLiteral("1 Notiz Nr. 1 heute; 2 Notiz Nr. 2 heute"));

    // A picture: numbered after the address's own, the chosen file as JPEG.
    QTemporaryDir dir;
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(dir.filePath("bild.png")));
    // Stands in for the file dialog. The lambda refers to the temporary directory, which therefore
    // has to live until the picture has been added.
    form->ChoosePictureFile = [&](QWidget*) { return dir.filePath("bild.png"); };
    // F5 acts on the page shown; without this switch it would add a third note instead of a
    // picture.
    form->PageControl->setCurrentWidget(form->TabPict);
    QTest::keyClick(form, Qt::Key_F5);
    QCOMPARE(Committed(QStringLiteral("select PICNUM || ' ' || PICBEZ from T_AD00002 where ADRNUM = 4713")).toString(),
             QStringLiteral("1 Bild Nr. 1"));
    const QByteArray stored =
        Committed(QStringLiteral("select PICTUR from T_AD00002 where ADRNUM = 4713")).toByteArray();
    // FF D8 opens every JPEG file, so the PNG was converted and not stored as it was.
    QVERIFY(stored.startsWith("\xFF\xD8"));
    QCOMPARE(QImage::fromData(stored).size(), QSize(4, 3));

    // F7 asks and deletes on the page shown.
    BoxAnswerer boxes;
    // The picture page is still the current one, so the picture goes (0 left) and both notes stay
    // (2).
    QTest::keyClick(form, Qt::Key_F7);
    QCOMPARE(boxes.Texts, QStringList{QString::fromUtf8("Wirklich löschen?")});
    QCOMPARE(Committed(QStringLiteral("select count(*) from T_AD00002 where ADRNUM = 4713")).toInt(), 0);
    QCOMPARE(Committed(QStringLiteral("select count(*) from T_AD00003 where ADRNUM = 4713")).toInt(), 2);
    form->close();
}

void TestAddressInfo::formattedNoteIsStoredAsRtf()
{
    auto* form = new TGlobal_Info_Form;
    QVERIFY(form->LoadInfo(QStringLiteral("T_AD00003"), QStringLiteral("T_AD00002"), QStringLiteral("ADRNUM"), 4711));
    form->show();
    // Focus and typed keys need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    form->EditMemo->setFocus();
    // The text is appended: "eins" becomes "eins und Messe".
    form->EditMemo->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->EditMemo, QStringLiteral(" und Messe"));
    // Finding the word returns a cursor that selects it, and bold applies to the selection, so
    // only "Messe" is formatted.
    form->EditMemo->setTextCursor(form->EditMemo->document()->find(QStringLiteral("Messe")));
    form->BarMemo->findChild<QAction*>(QStringLiteral("MemoBold"))->trigger();
    QTest::keyClick(form, Qt::Key_F8);
    const QString stored =
        Committed(QStringLiteral("select MEMTXT from T_AD00003 where MANDAT = 1 and ADRNUM = 4711 and MEMNUM = 1"))
            .toString();
    QVERIFY2(stored.startsWith(QStringLiteral("{\\rtf1")), qPrintable(stored));
    // In RTF the blank after \b ends the control word and is not part of the text; the plain text
    // check below confirms that no blank is added.
    QVERIFY(stored.contains(QStringLiteral("\\b Messe")));
    QCOMPARE(RtfPlainText(stored), QStringLiteral("eins und Messe"));
}

void TestAddressInfo::kindWithoutTablesIsRefused()
{
    BoxAnswerer boxes;
    // The form can live on the stack because the load is refused and it is never shown.
    TGlobal_Info_Form form;
    QVERIFY(!form.LoadInfo(QStringLiteral("T_XX00003"), QStringLiteral("T_XX00002"), QStringLiteral("XXXNUM"), 1));
    QCOMPARE(boxes.Texts,
             QStringList{QString::fromUtf8("Notizen und Bilder dieser Daten können noch nicht gespeichert werden.")});
    QVERIFY(!form.T_Memo->Active());
}

void TestAddressInfo::addressEditorOpensItAfterSaving()
{
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    form.show();
    QString caption;
    // Starts at -1 so that a window which never opened cannot pass for one with no notes.
    int notes = -1;
    // Queued before the trigger, because the trigger does not return until the window is closed.
    // The values are copied out and compared afterwards, when the form is gone.
    QTimer::singleShot(0, [&] {
        if (Global_Info_Form) {
            caption = Global_Info_Form->windowTitle();
            notes = Global_Info_Form->T_Memo->RecordCount();
            QCOMPARE(Global_Info_Form->T_Memo->Filter, QStringLiteral("MANDAT = 1 and ADRNUM = %1").arg(adrnum));
            Global_Info_Form->close();
        }
    });
    form.PopupItem(QStringLiteral("Notizen/Bilder"))->trigger();
    QCOMPARE(caption, QStringLiteral("Notizen/Bilder"));
    QCOMPARE(notes, 0);
    // Closing the window must also clear the global pointer, or later code would take it for open.
    QVERIFY(!Global_Info_Form);
}

void TestAddressInfo::layoutIsKeptAcrossOpenings()
{
    {
        // Nothing kept by the tests before.
        auto reg = OpenRegistry();
        EraseRegSection(*reg, QStringLiteral("Forms\\Global_Info_Form"));
    }
    auto* form = OpenInfo(4711);
    QVERIFY(form);
    QCOMPARE(form->PageControl->currentWidget(), form->TabMemo); // the first opening
    QVERIFY(form->EditPict->hasScaledContents());
    form->resize(760, 560);
    form->PageControl->setCurrentWidget(form->TabPict);
    // Moving one splitter moves the other.
    form->SplitterPict->setSizes({260, 500});
    // QSplitter sends this signal when a handle is dragged, not on setSizes, so the drag is
    // imitated by hand: position 260, handle 1. The coupling of both splitters hangs on the
    // signal.
    emit form->SplitterPict->splitterMoved(260, 1);
    QCOMPARE(form->SplitterMemo->sizes().value(0), 260);
    form->GridPictView->ColumnByFieldName(QStringLiteral("PICBEZ"))->Width = 150;
    form->GridPictView->NotifyColumnsChanged();
    form->PictStretch->trigger();
    QVERIFY(!form->EditPict->hasScaledContents());
    // F8 closes the window and so keeps its layout; the next opening is a new form that can know
    // these values only from what was stored.
    QTest::keyClick(form, Qt::Key_F8);

    form = OpenInfo(4711);
    QVERIFY(form);
    QCOMPARE(form->size(), QSize(760, 560));
    QCOMPARE(form->PageControl->currentWidget(), form->TabPict);
    QCOMPARE(form->SplitterPict->sizes().value(0), 260);
    form->PageControl->setCurrentWidget(form->TabMemo);
    // A splitter on a page just brought to the front may get its final sizes only when the event
    // loop runs, hence the waiting compare.
    QTRY_COMPARE(form->SplitterMemo->sizes().value(0), 260);
    QCOMPARE(form->GridPictView->ColumnByFieldName(QStringLiteral("PICBEZ"))->Width, 150);
    QVERIFY(!form->EditPict->hasScaledContents());
    // Opening the menu sends aboutToShow, so an item updated at that moment is current before its
    // check mark is read.
    form->PictSystem->menu()->popup(QPoint());
    QVERIFY(!form->PictStretch->isChecked());
    form->PictSystem->menu()->close();
    form->close();
}

void TestAddressInfo::pictureThroughClipboardAndFile()
{
    auto* form = OpenInfo(4711);
    QVERIFY(form);
    // Asks the database anew at each call, so every check sees the state committed by the action
    // just before it.
    const auto stored = [this] {
        return Committed(QStringLiteral("select PICTUR from T_AD00002 where ADRNUM = 4711 and PICNUM = 1")).toByteArray();
    };
    QApplication::clipboard()->setImage(TestPicture(Qt::red));
    form->PictPaste->trigger();
    QVERIFY(stored().startsWith("\xFF\xD8"));
    QCOMPARE(QImage::fromData(stored()).size(), QSize(8, 6));

    // Copied back, and saved as it is stored or in the format the name asks.
    QApplication::clipboard()->clear();
    // The clipboard was emptied first; an image found there now can only come from this copy.
    form->PictCopy->trigger();
    QCOMPARE(QApplication::clipboard()->image().size(), QSize(8, 6));
    QTemporaryDir dir;
    for (const char* name : {"bild.jpg", "bild.png"}) {
        // Replaces the save dialog and is set again for each name. The ending decides the format:
        // bild.jpg gets the stored bytes unchanged, bild.png is encoded anew.
        form->ChooseSaveFile = [&](QWidget*) { return dir.filePath(QLatin1String(name)); };
        form->PictSave->trigger();
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (QByteArray(name).endsWith("jpg"))
            QCOMPARE(bytes, stored());
        else
            QVERIFY(bytes.startsWith("\x89PNG"));
        QCOMPARE(QImage::fromData(bytes).size(), QSize(8, 6));
    }

    // "Löschen" asks; No keeps the picture, cut takes it to the clipboard.
    {
        // The block limits the prepared No to this one question; the cut below runs without it.
        BoxAnswerer boxes({QMessageBox::No});
        form->PictClear->trigger();
        QCOMPARE(boxes.Titles, QStringList{QString::fromUtf8("Bestätigung")});
        QVERIFY(!stored().isEmpty());
    }
    QApplication::clipboard()->clear();
    form->PictCut->trigger();
    // Cutting has three effects, each checked: the stored picture is empty, the view shows none,
    // and the clipboard holds the 8 by 6 image.
    QVERIFY(stored().isEmpty());
    QVERIFY(form->EditPict->pixmap().isNull());
    QCOMPARE(QApplication::clipboard()->image().size(), QSize(8, 6));
    form->close();
}

void TestAddressInfo::changePostsSaveOnChangeMessage_data()
{
    QTest::addColumn<bool>("list"); // a cell of the list, else the picture
    QTest::addColumn<int>("message");
    QTest::newRow("picture") << false << int(Msg::ImageChanged);
    QTest::newRow("list") << true << int(Msg::GridChanged);
}

void TestAddressInfo::changePostsSaveOnChangeMessage()
{
    QFETCH(bool, list);
    QFETCH(int, message);
    auto* form = OpenInfo(4711);
    QVERIFY(form);
    form->PageControl->setCurrentWidget(form->TabPict);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // Made after the form is loaded and shown, so that messages from opening it cannot be counted.
    MessageRecorder recorder(form);
    QObject* editor = nullptr;
    if (list) {
        editor = form->GridPictView;
        form->GridPictView->setFocus();
        form->GridPictView->setCurrentIndex(form->GridPictView->model()->index(0, 1));
        // F2 opens the cell's editor, which takes the focus. Selecting all makes the typed text
        // replace the old one, and Return finishes the edit; the message is expected after that.
        QTest::keyClick(form->GridPictView, Qt::Key_F2);
        auto* cell = QApplication::focusWidget();
        QVERIFY(cell && cell != form->GridPictView);
        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(cell, QStringLiteral("Lageplan"));
        QTest::keyClick(cell, Qt::Key_Return);
    } else {
        editor = form->EditPict;
        QApplication::clipboard()->setImage(TestPicture(Qt::blue));
        form->PictPaste->trigger();
    }
    // The message is posted, not sent, so the test waits for the event loop to deliver it.
    QTRY_COMPARE(recorder.Messages.size(), 1);
    QCOMPARE(recorder.Messages[0].Number, message);
    // The first parameter names the control that changed: the grid view for a cell, the picture
    // control for a paste.
    QCOMPARE(recorder.Messages[0].First, editor);
    QCOMPARE(recorder.Messages[0].Second, qintptr(0));
    form->close();
}

void TestAddressInfo::printPreviewOpensAndCloses_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("title"); // the first line of the page header
    // The kind of record followed by its own title: the first note of 4711 is called "Erste", the
    // picture "Bild".
    QTest::newRow("note") << false << QStringLiteral("Notiz: Erste");
    QTest::newRow("picture") << true << QStringLiteral("Bild: Bild");
}

void TestAddressInfo::printPreviewOpensAndCloses()
{
    QFETCH(bool, picture);
    QFETCH(QString, title);
    auto* form = OpenInfo(4711);
    QVERIFY(form);
    bool opened = false;
    // Armed before the trigger, which blocks while the preview is open; the flag is set from
    // within that time.
    AnswerModal<QPrintPreviewDialog>([&](QPrintPreviewDialog*) { opened = true; });
    (picture ? form->PictPrint : form->MemoPrint)->trigger();
    QVERIFY(opened);
    TReportLink* link = picture ? m_print->cpcxDBImage : m_print->cpDBRichEdit;
    // One branch is cast to QObject because the two controls have different pointer types and the
    // conditional needs a common one.
    QCOMPARE(link->Component(), picture ? static_cast<QObject*>(form->EditPict) : form->EditMemo);
    QCOMPARE(link->PrinterPage.LeftTitle.value(0), title);
    QVERIFY(link->PrinterPage.LeftTitle.value(1).startsWith(QStringLiteral("Datum: ")));
    if (picture) {
        QCOMPARE(link->PrinterPage.Orientation, 1);
        QCOMPARE(link->PrinterPage.MarginsTop, 18000);
    }
    form->close();
}

void TestAddressInfo::columnChooserOpens_data()
{
    QTest::addColumn<bool>("picture");
    QTest::newRow("notes") << false;
    QTest::newRow("pictures") << true;
}

void TestAddressInfo::columnChooserOpens()
{
    QFETCH(bool, picture);
    auto* form = OpenInfo(4711);
    QVERIFY(form);
    // A value no chooser can give, so a chooser that never opened fails the comparison below.
    int columns = -1;
    AnswerModal<TGlobal_EditFields_Form>([&](TGlobal_EditFields_Form* chooser) {
        columns = chooser->dxMemData->RecordCount();
    });
    (picture ? form->PictEditFields : form->MemoEditFields)->trigger();
    // Both pages are expected to offer three columns, whichever grid the chooser was opened for.
    QCOMPARE(columns, 3);
    form->close();
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
KC_TEST_MAIN(TestAddressInfo)
#include "tst_addressinfo.moc"
