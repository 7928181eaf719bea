// The list window base in a small window over a memory table: the function
// keys run only the links the panel shows, "Suchen" leaves the view focused
// on the row found, and the filter strip, the panel and the active tab are
// kept from one opening of the window to the next; a window without a
// filter shows no empty strip, not even through the "Filter" link.
#include <QtTest>

#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "platform/grid/support/GridTestSupport.h"

#include "core/layout/trControls.h"
#include "core/util/Globals.h"
#include "platform/forms/Forms.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/ib/binding/ViewRows.h"
#include "platform/registry/Registry.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/list/ListWindowBase.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// People listed by name, last first; the panel shows "Edit", "Delete",
// "Find" and "Exit", and "Update" only when asked for.
class TPeopleList : public TForm, public TListWindowBase {
public:
    // The order matters: Grid1 is used after BuildListLayout and AdvFunctionPanel after
    // CreateFunctionPanel, and FinishListWindow comes last, when view, tabs and links are in
    // place. A filter height of 0 makes a window without a filter.
    explicit TPeopleList(bool iUpdateLink, int iFilterHeight = 90) : TListWindowBase(this)
    {
        setObjectName(QStringLiteral("PeopleList_Form"));
        SetCaption(QStringLiteral("Personen"));
        People = KcTest::PeopleTable();
        m_source = new TDataSource(People.get(), this);
        BuildListLayout(iFilterHeight);
        View = new TGridBandedTableView;
        View->setObjectName(QStringLiteral("Grid1View"));
        View->SetDataSource(m_source);
        View->SetEditing(false);
        View->CreateAllColumns();
        // Sorting downwards makes the row order of the view differ from the record order of the
        // table, which findFocusesTheRowFound needs to tell the two apart.
        View->SetSortOrder(View->ColumnByFieldName(QStringLiteral("NAME")), TGridSortOrder::Descending);
        Grid1->AddLevel(View, QStringLiteral("Tabelle"));
        // The second tab is there so that a tab other than the first can be made active and kept.
        Grid1->AddLevel(new TGridBandedTableView, QStringLiteral("Zweite"));
        CreateFunctionPanel();
        // The fifth value says whether the link is shown. Just "Update" sets it, so one
        // constructor argument covers the window with and without that link.
        AdvFunctionPanel->AddLinks({{"Ansicht", 7, "Find", "Suchen"},
                                    {"Bearbeiten", 8, "Edit", "Ändern"},
                                    {"Bearbeiten", 9, "Delete", "Löschen"},
                                    {"Fenster", 13, "Update", "Aktualisieren", iUpdateLink},
                                    {"Fenster", 14, "Exit", "Schliessen"}});
        FinishListWindow();
    }

    // Records every anchor for the tests before running it. "Exit" is recorded but not run, so the
    // window is still there when the test looks at it.
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override
    {
        Anchors << iAnchor;
        if (iAnchor != QLatin1String("Exit"))
            RunListAnchor(iAnchor);
    }
    // A key that the list does not handle goes on to the form, and the event must then stay
    // unaccepted.
    void FormKeyDown(QKeyEvent* iEvent) override
    {
        if (!RunListKey(iEvent))
            TForm::FormKeyDown(iEvent);
    }
    void FormClose() override { CloseListWindow(); }

    std::unique_ptr<TMemTable> People;
    TGridBandedTableView* View = nullptr;
    QStringList Anchors;

protected:
    TCustomGridView* ListView() const override { return View; }
    TDataSet* ListDataSet() const override { return People.get(); }
    // The memory table has no source to read again, so there is nothing to do.
    void ReloadList() override {}

private:
    TDataSource* m_source = nullptr;
};

} // namespace

class TestListWindowBase : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void keysRunTheLinksThePanelShows_data();
    void keysRunTheLinksThePanelShows();
    void findFocusesTheRowFound();
    void stripPanelAndTabAreKept();
    void noFilterNoStrip();
};

void TestListWindowBase::init()
{
    TestBase::init();
    RegistryRoot = QStringLiteral("Software\\kelmar_cm");
    // Clears the whole store, because a strip, panel or tab kept by one test would change how the
    // window of the next one opens. The root must be set first.
    OpenRegistry()->clear();
}

void TestListWindowBase::keysRunTheLinksThePanelShows_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("updateLink");
    QTest::addColumn<bool>("inFilterStrip");
    QTest::addColumn<QString>("anchor");
    // An empty anchor in a row means that the key must run nothing and be left unaccepted.
    QTest::newRow("F6 edits") << int(Qt::Key_F6) << false << false << "Edit";
    QTest::newRow("F7 deletes") << int(Qt::Key_F7) << false << false << "Delete";
    QTest::newRow("Delete deletes") << int(Qt::Key_Delete) << false << false << "Delete";
    // With the focus in an edit of the strip, Delete has to remain a text key and must not delete
    // a record.
    QTest::newRow("Delete in the filter strip stays there") << int(Qt::Key_Delete) << false << true << "";
    QTest::newRow("F8 closes") << int(Qt::Key_F8) << false << false << "Exit";
    QTest::newRow("F5 without New") << int(Qt::Key_F5) << false << false << "";
    QTest::newRow("F12 with Aktualisieren") << int(Qt::Key_F12) << true << false << "Update";
    // Without the link on the panel the key does nothing, although RunListKey knows F12.
    QTest::newRow("F12 while the list updates itself") << int(Qt::Key_F12) << false << false << "";
    QTest::newRow("F9 without Datensatz zeigen") << int(Qt::Key_F9) << false << false << "";
}

void TestListWindowBase::keysRunTheLinksThePanelShows()
{
    QFETCH(int, key);
    QFETCH(bool, updateLink);
    QFETCH(bool, inFilterStrip);
    QFETCH(QString, anchor);
    KcTest::SelfClosing<TPeopleList> list(updateLink);
    list->show();
    QLineEdit* strip = nullptr;
    if (inFilterStrip) {
        strip = new QLineEdit(list->PanelFilter);
        list->PanelFilter->layout()->addWidget(strip);
        // A widget gets the keyboard focus only in the active window, and the focus may arrive
        // after some events, hence the waiting check below.
        QApplication::setActiveWindow(list.get());
        strip->setFocus();
        QTRY_VERIFY(strip->hasFocus());
    }
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    // Events are created as accepted. Ignoring it first makes isAccepted tell whether the window
    // took the key.
    event.ignore();
    list->FormKeyDown(&event);
    QCOMPARE(event.isAccepted(), !anchor.isEmpty());
    QCOMPARE(list->Anchors, anchor.isEmpty() ? QStringList() : QStringList{anchor});
}

void TestListWindowBase::findFocusesTheRowFound()
{
    KcTest::SelfClosing<TPeopleList> list(false);
    list->show();
    TMemTable* people = list->People.get();
    people->First();
    // Must be set up before the key is sent, because the modal search dialog holds up FormKeyDown
    // until it is closed.
    KcTest::OnNextModal([](QWidget* window) {
        auto* find = qobject_cast<TGlobal_Find_Form*>(window);
        QVERIFY(find);
        find->EditFind->setText(QStringLiteral("Huber"));
        find->ButtonFind->click();
    });
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    list->FormKeyDown(&f10);
    QCOMPARE(people->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Huber"));
    // The view sorts by name, last first: its focused row is the one found,
    // not the one at the dataset's position.
    QCOMPARE(DataSetRowOf(list->View->currentIndex()), people->CurrentRow());
}

void TestListWindowBase::stripPanelAndTabAreKept()
{
    {
        // The inner block destroys this window before the second one is built, so that its state
        // is stored by then.
        KcTest::SelfClosing<TPeopleList> list(false);
        QVERIFY(!list->PanelFilter->isHidden());
        QVERIFY(list->AdvFunctionPanel->Opened());
        // The strip is visible at this point, so the "Filter" link hides it.
        list->RunListAnchor(QStringLiteral("Filter"));
        list->AdvFunctionPanel->SetOpened(false);
        list->Grid1->SetActiveLevel(1);
    }
    KcTest::SelfClosing<TPeopleList> list(false);
    // The second window is not shown, so the kept state must be in place when its constructor
    // ends. isHidden is asked because isVisible would be false for every child of a window that is
    // not shown.
    QVERIFY(list->PanelFilter->isHidden());
    QVERIFY(!list->AdvFunctionPanel->Opened());
    QCOMPARE(list->Grid1->ActiveLevel(), 1);
}

void TestListWindowBase::noFilterNoStrip()
{
    {
        KcTest::SelfClosing<TPeopleList> list(false, 0);
        QVERIFY(list->PanelFilter->isHidden());
        list->RunListAnchor(QStringLiteral("Filter"));
        QVERIFY(list->PanelFilter->isHidden());
    }
    // Opened a second time, in case the click on the "Filter" link had been stored as a wish to
    // show the strip.
    KcTest::SelfClosing<TPeopleList> list(false, 0);
    QVERIFY(list->PanelFilter->isHidden());
}

KC_TEST_MAIN(TestListWindowBase)
#include "tst_listwindowbase.moc"
