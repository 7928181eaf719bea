// The to-do list as the main window opens it by its key, against a real
// database, logged in as ANNA: whose to-dos it lists (the user item with its
// fallback, forwarded ones, another user's without his private ones), the
// filter items, the row looks, new and change through the editor service,
// deleting with the count of skipped rows, accepting only her own open
// ones, and a user without the insert privilege refused on every write.
#include "addresses/support/ListWindowHost.h"
#include "organizer/support/ToDoTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"
#include "core/util/LayoutColors.h"
#include "data/connection/DB_Interbase.h"
#include "organizer/OrganizerRegistration.h"
#include "organizer/todo/TD_ToDoList.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/binding/ViewRows.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

const QString NoRight = QStringLiteral("Sie haben keine Berechtigung.");

void Key(TTD_ToDoList_Form* iList, int iKey)
{
    QKeyEvent event(QEvent::KeyPress, iKey, Qt::NoModifier);
    iList->FormKeyDown(&event);
}

// The stored value of a filter item as its value dialog stores it.
void Choose(const QString& iItem, const QStringList& iValues)
{
    for (TFilterItem* item : FilterItemCatalogue()) {
        if (item->Name != iItem)
            continue;
        if (auto* table = FilterAs<TTableFilter>(item))
            table->Values = iValues;
        else if (auto* yesNo = FilterAs<TYesNoFilter>(item))
            yesNo->Value = iValues.value(0);
        Global_FilterRegistry_Form->SaveFilterToRegistry(item);
    }
}

} // namespace

class TestToDoList : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::CalendarDb> m_db;
    std::unique_ptr<KcTest::ListWindowHost> m_host;
    KcTest::RecordingToDoEditor* m_editor = nullptr;

    TTD_ToDoList_Form* Open() { return m_host->Open<TTD_ToDoList_Form>(QStringLiteral("TD_ToDoList")); }

    // The AUFNUM of the listed rows, ascending.
    static QList<int> Listed(TTD_ToDoList_Form* iList)
    {
        QList<int> numbers;
        IBQuery* q = iList->Q_TD00001;
        if (!q->Active())
            return numbers;
        for (q->First(); !q->Eof(); q->Next())
            numbers << q->FieldByName(QStringLiteral("AUFNUM"))->AsInteger();
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
    // Selects the rows of the numbers in the grid (the first one focused).
    static void Select(TTD_ToDoList_Form* iList, const QList<int>& iNumbers)
    {
        // The dataset's rows first: moving the dataset moves the view's focus.
        QList<int> rows;
        for (int number : iNumbers) {
            QVERIFY(iList->Q_TD00001->Locate(QStringLiteral("AUFNUM"), number));
            rows << iList->Q_TD00001->CurrentRow();
        }
        QAbstractItemView* view = iList->Grid1View;
        view->selectionModel()->setCurrentIndex(ViewIndexOf(view, rows.first()), QItemSelectionModel::ClearAndSelect
                                                                                     | QItemSelectionModel::Rows);
        for (int row : rows) {
            const QModelIndex index = ViewIndexOf(view, row);
            QVERIFY(index.isValid());
            view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QCOMPARE(iList->Grid1View->SelectedDataSetRows().size(), iNumbers.size());
    }
    QStringList Committed(const QString& iSql) const { return KcTest::CommittedRows(*m_db, iSql); }

private slots:
    void init()
    {
        TestBase::init();
        m_db = std::make_unique<KcTest::CalendarDb>();
        KcTest::ExecCommitted(m_db->Transaction(),
                              QStringLiteral("insert into T_ST00400 (MANDAT, AUFTHE, AUTTXT) values (1, 1, 'Telefon')"));
        // 1 her own (topic, 3 stars, a contact), 2 her own done and not
        // accepted, 3 BERT's for her, private, 4 hers for BERT, 5 and 6 BERT's
        // own (6 private), 7 CARL's for her (he gave her only "Read").
        using Seed = KcTest::TToDoSeed;
        const auto seed = [](int iNumber, const char* iCreator, const char* iAssignee) {
            Seed s;
            s.AUFNUM = iNumber;
            s.Creator = QLatin1String(iCreator);
            s.SYSUSR = QLatin1String(iAssignee);
            return s;
        };
        Seed one = seed(1, "ANNA", "ANNA");
        one.ACCEPT = QStringLiteral("T");
        one.AUFTHE = 1;
        one.BEWERT = 3;
        one.REFTYP = QStringLiteral("KON");
        Seed two = seed(2, "ANNA", "ANNA");
        two.ISERLE = QStringLiteral("T");
        Seed three = seed(3, "BERT", "ANNA");
        three.PRIVAT = QStringLiteral("T");
        Seed six = seed(6, "BERT", "BERT");
        six.PRIVAT = QStringLiteral("T");
        for (const Seed& s : {one, two, three, seed(4, "ANNA", "BERT"), seed(5, "BERT", "BERT"), six,
                              seed(7, "CARL", "ANNA")})
            KcTest::InsertToDo(*m_db, s);
        DB_Interbase_Form = new TDB_Interbase_Form();
        DB_Interbase_Form->SetConnection(MainConnector.Database, MainConnector.Transaction);
        m_host = std::make_unique<KcTest::ListWindowHost>();
        RegisterOrganizerSubsystem();
        m_editor = &KcTest::InstallService<KcTest::RecordingToDoEditor>();
    }
    void cleanup()
    {
        m_host.reset();
        RegisterWorkingWindow(QStringLiteral("TD_ToDoList"), nullptr);
        delete DB_Interbase_Form;
        DB_Interbase_Form = nullptr;
        m_db.reset();
    }

    void userItemWithFallback_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QList<int>>("listed");
        QTest::newRow("nothing stored: herself") << "" << "ANNA" << "Aufgaben" << QList<int>{1, 2, 3, 7};
        QTest::newRow("BERT: his, without the private one")
            << "BERT" << "BERT" << "Aufgaben von BERT" << QList<int>{4, 5};
        QTest::newRow("DORA, whom she may not read: herself") << "DORA" << "ANNA" << "Aufgaben" << QList<int>{1, 2, 3, 7};
        QTest::newRow("a user gone: herself") << "XAVER" << "ANNA" << "Aufgaben" << QList<int>{1, 2, 3, 7};
    }
    void userItemWithFallback()
    {
        QFETCH(QString, stored);
        QFETCH(QString, user);
        QFETCH(QString, header);
        QFETCH(QList<int>, listed);
        Choose(QStringLiteral("AUFUSR_1"), stored.isEmpty() ? QStringList() : QStringList{stored});
        TTD_ToDoList_Form* list = Open();
        QVERIFY(list);
        QCOMPARE(list->ListUser(), user);
        QTRY_COMPARE(m_host->Start()->LabelHeader->text(), header);
        QCOMPARE(Listed(list), listed);
        // The fallback is stored.
        Global_FilterRegistry_Form->LoadTableFilterFromRegistry(FilterAUFUSR_1);
        QCOMPARE(FilterAUFUSR_1->Values, QStringList{user});
        // Forwarded to-dos change nothing for another user.
        Choose(QStringLiteral("AUFWEI_1"), {QStringLiteral("T")});
        list->LoadToDoList();
        QCOMPARE(Listed(list), user == QLatin1String("ANNA") ? QList<int>({1, 2, 3, 4, 7}) : listed);
    }

    void filterItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QList<int>>("listed");
        QTest::newRow("done: no") << "AUFERL_1" << QStringList{"F"} << QList<int>{1, 3, 7};
        QTest::newRow("topic") << "AUFTHE_1" << QStringList{"1"} << QList<int>{1};
        QTest::newRow("no topic") << "AUFTHE_1" << QStringList{"<null>"} << QList<int>{2, 3, 7};
        QTest::newRow("reference") << "REFTYP_1" << QStringList{"KON"} << QList<int>{1};
        QTest::newRow("private") << "PRIVAT_1" << QStringList{"T"} << QList<int>{3};
        QTest::newRow("rating") << "BEWERT_1" << QStringList{"3"} << QList<int>{1};
        QTest::newRow("forwarded") << "AUFWEI_1" << QStringList{"T"} << QList<int>{1, 2, 3, 4, 7};
    }
    void filterItems()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, values);
        QFETCH(QList<int>, listed);
        TTD_ToDoList_Form* list = Open();
        QVERIFY(list);
        QCOMPARE(Listed(list), QList<int>({1, 2, 3, 7}));
        Choose(item, values);
        list->LoadToDoList();
        QAbstractItemModelTester tester(list->Grid1View->model());
        QCOMPARE(Listed(list), listed);
    }

    // A done row is struck out even when not accepted; an open one that is
    // not accepted is red only for a user with the right ACCEPT.
    void rowLooks_data()
    {
        QTest::addColumn<bool>("acceptRight");
        QTest::newRow("with ACCEPT") << true;
        QTest::newRow("without") << false;
    }
    void rowLooks()
    {
        QFETCH(bool, acceptRight);
        UserACCEPT = acceptRight;
        if (!Global_Layout_Form)
            Global_Layout_Form = new TGlobal_Layout_Form(this);
        TTD_ToDoList_Form* list = Open();
        QVERIFY(list);
        QAbstractItemModel* model = list->Grid1View->model();
        int text = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("Aufgabe"))
                text = c;
        QVERIFY(text >= 0);
        const QColor red = ColorToQColor(Global_Layout_Form->StyleRed.TextColor);
        const int aufnum = list->Q_TD00001->FieldByName(QStringLiteral("AUFNUM"))->Index();
        QMap<int, QString> looks;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, text);
            const int number = list->Q_TD00001->RowValue(DataSetRowOf(index), aufnum).toInt();
            const QVariant font = index.data(Qt::FontRole);
            const bool struck = font.isValid() && font.value<QFont>().strikeOut();
            const bool isRed = index.data(Qt::ForegroundRole).value<QColor>() == red;
            looks[number] = QStringLiteral("%1%2").arg(struck ? "struck" : "plain", isRed ? " red" : "");
        }
        QCOMPARE(looks.value(1), QString("plain"));
        QCOMPARE(looks.value(2), QString("struck"));
        QCOMPARE(looks.value(3), acceptRight ? QString("plain red") : QString("plain"));
        QCOMPARE(list->Q_TD00001->Locate("AUFNUM", 1) ? list->Q_TD00001->FieldByName("CALC_REFTYP")->AsString()
                                                         : QString(),
                 QString("Kontakt"));
        // The grid's menu for accepting only with the right.
        QCOMPARE(list->Grid1View->contextMenuPolicy(), acceptRight ? Qt::CustomContextMenu : Qt::NoContextMenu);
    }

    // New for the listed user due today; change on the focused to-do.
    void newAndChangeThroughTheEditor()
    {
        Choose(QStringLiteral("AUFUSR_1"), {QStringLiteral("BERT")});
        TTD_ToDoList_Form* list = Open();
        QVERIFY(list);
        Key(list, Qt::Key_F5);
        QVERIFY(list->Q_TD00001->Locate("AUFNUM", 5));
        FocusViewOnCurrent(list->Grid1View, list->Q_TD00001);
        Key(list, Qt::Key_F6);
        QCOMPARE(m_editor->Requests.size(), 2);
        const TToDoEditRequest created = m_editor->Requests[0];
        QCOMPARE(created.SYSUSR, QString("BERT"));
        QCOMPARE(created.AUFNUM, -1);
        QCOMPARE(created.ERLDAT, QDateTime(QDate::currentDate(), QTime(0, 0)));
        QCOMPARE(created.REFTYP, QString("ALL"));
        QCOMPARE(m_editor->Requests[1].AUFNUM, 5);
    }

    // Three selected: her own, BERT's (she may change what he creates),
    // CARL's (Read only): two deleted, one counted.
    void deleteSkipsForeignCreators()
    {
        TTD_ToDoList_Form* list = Open();
        QVERIFY(list);
        Select(list, {1, 3, 7});
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        Key(list, Qt::Key_F7);
        QCOMPARE(boxes.Texts,
                 QStringList({"Wirklich löschen?",
                              "1 Aufgabe(n) wurden von Benutzern angelegt, für die Sie keine Schreibrechte haben."}));
        // The question says how many it deletes.
        QCOMPARE(boxes.Details.value(0), QString("3 Aufgaben"));
        QCOMPARE(Committed("select AUFNUM from T_TD00001 order by 1"), QStringList({"2", "4", "5", "6", "7"}));
        QCOMPARE(Listed(list), QList<int>({2, 7}));
    }

    // Of her own, BERT's for her (not accepted) and her own for BERT, only
    // BERT's for her is accepted and kept focused; nothing without the right.
    void acceptOwnOpenOnly_data()
    {
        QTest::addColumn<bool>("acceptRight");
        QTest::addColumn<QStringList>("accepted");
        QTest::newRow("with ACCEPT") << true << QStringList{"1", "3"};
        QTest::newRow("without") << false << QStringList{"1"};
    }
    void acceptOwnOpenOnly()
    {
        QFETCH(bool, acceptRight);
        QFETCH(QStringList, accepted);
        UserACCEPT = acceptRight;
        Choose(QStringLiteral("AUFWEI_1"), {QStringLiteral("T")});
        TTD_ToDoList_Form* list = Open();
        QVERIFY(list);
        Select(list, {4, 3, 1});
        list->AdvFunctionPanelAnchorClick(QStringLiteral("ToDoAccept"));
        QCOMPARE(Committed("select AUFNUM from T_TD00001 where ACCEPT = 'T' order by 1"), accepted);
        QCOMPARE(list->Q_TD00001->FieldByName("AUFNUM")->AsInteger(), acceptRight ? 3 : 4);
        QCOMPARE(list->AdvFunctionPanel->Html().contains("ToDoAccept"), acceptRight);
    }

    // Without the insert privilege the list shows, every write says no.
    void readOnlyUserRefused_data()
    {
        QTest::addColumn<QString>("anchor");
        QTest::newRow("Neu") << "New";
        QTest::newRow("Ändern") << "Edit";
        QTest::newRow("Löschen") << "Delete";
        QTest::newRow("Akzeptieren") << "ToDoAccept";
    }
    void readOnlyUserRefused()
    {
        QFETCH(QString, anchor);
        UserACCEPT = true;
        m_db->Grant(QStringLiteral("revoke insert on T_TD00001 from ANNA"));
        if (m_db->UserTransaction()->InTransaction())
            m_db->UserTransaction()->Commit();
        TTD_ToDoList_Form* list = Open();
        QVERIFY(list);
        QCOMPARE(Listed(list), QList<int>({1, 2, 3, 7}));
        Select(list, {3});
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        list->AdvFunctionPanelAnchorClick(anchor);
        QCOMPARE(boxes.Texts, QStringList{NoRight});
        QVERIFY(m_editor->Requests.isEmpty());
        QCOMPARE(Committed("select count(*), sum(case when ACCEPT = 'T' then 1 else 0 end) from T_TD00001"),
                 QStringList{"7|1"});
    }

    // With the automatic update off the list opens empty; F12 fills it.
    void waitsWithoutAutomaticUpdate()
    {
        SettingAutoUpdateTD_ToDoList = false;
        TTD_ToDoList_Form* list = Open();
        QVERIFY(list);
        QVERIFY(!list->Q_TD00001->Active());
        Key(list, Qt::Key_F12);
        QCOMPARE(Listed(list), QList<int>({1, 2, 3, 7}));
    }
};

KC_TEST_MAIN(TestToDoList)
#include "tst_todolist.moc"
