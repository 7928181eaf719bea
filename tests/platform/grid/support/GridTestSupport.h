#pragma once
// Shared by the tests of the grid views, tree lists and list dialogs: a
// memory table of people with a city, a flag and an amount, a stand-in for
// the main window's save-on-change hook that records the messages it sees
// and posts the sender's dataset as the hook does, and typing into a cell.
#include "support/DbFixture.h"

#include "platform/forms/Messages.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/GridColumn.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace KcTest {

using Tester = std::unique_ptr<QAbstractItemModelTester>;

// A model tester reporting through QtTest; without fetch it asks for no
// further rows itself (the views fetch).
inline Tester Watch(QAbstractItemModel* model, bool fetch = true)
{
    auto t = std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    t->setUseFetchMore(fetch);
    return t;
}

// Types into the editor of the current cell and confirms with Enter. The
// window is made active first, as the desktop makes it again after a
// message box (offscreen, no window is active then).
inline void TypeIntoCell(QAbstractItemView* view, const QString& text)
{
    if (!view->window()->isActiveWindow()) {
        view->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view->window()));
    }
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = qobject_cast<QWidget*>(QApplication::focusWidget());
    QVERIFY(editor && editor != view);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

struct Person {
    int Id;
    QString Name;
    QString City;
    QString Active; // 'T' or 'F'
    double Amount;
    int Parent = -1;
};

inline QList<Person> People()
{
    return {
        {1, "Meier", "Bonn", "T", 10.5, -1},    {2, "Schmidt", "Köln", "F", 20, 1}, {3, "Albers", "Bonn", "T", 5, 1},
        {4, "Zander", "Aachen", "F", 7.25, -1}, {5, "Huber", "Köln", "T", 1, 4},    {6, "Busch", "Bonn", "F", 3, 2},
    };
}

// A memory table ID, NAME, CITY, ACTIVE, AMOUNT, PARENT with the people.
inline std::unique_ptr<TMemTable> PeopleTable(const QList<Person>& people = People())
{
    auto t = std::make_unique<TMemTable>();
    t->setObjectName(QStringLiteral("T_PEOPLE"));
    t->AddField(QStringLiteral("ID"), TFieldType::ftInteger)->DisplayLabel = QStringLiteral("Nummer");
    t->AddField(QStringLiteral("NAME"), TFieldType::ftString, 40)->DisplayLabel = QStringLiteral("Name");
    t->AddField(QStringLiteral("CITY"), TFieldType::ftString, 40)->DisplayLabel = QStringLiteral("Ort");
    t->AddField(QStringLiteral("ACTIVE"), TFieldType::ftString, 1)->DisplayLabel = QStringLiteral("Aktiv");
    t->AddField(QStringLiteral("AMOUNT"), TFieldType::ftFloat)->DisplayLabel = QStringLiteral("Betrag");
    t->AddField(QStringLiteral("PARENT"), TFieldType::ftInteger)->DisplayLabel = QStringLiteral("Vorgesetzter");
    t->KeyFields = QStringList{QStringLiteral("ID")};
    t->Open();
    for (const Person& p : people) {
        t->Append();
        t->FieldByName("ID")->SetAsInteger(p.Id);
        t->FieldByName("NAME")->SetAsString(p.Name);
        t->FieldByName("CITY")->SetAsString(p.City);
        t->FieldByName("ACTIVE")->SetAsString(p.Active);
        t->FieldByName("AMOUNT")->SetAsFloat(p.Amount);
        t->FieldByName("PARENT")->SetAsInteger(p.Parent);
        t->Post();
    }
    t->First();
    return t;
}

// The people's columns as a window designs them: ACTIVE as a check box
// (drawn by the grid, or painted by the cell painting service) and PARENT
// as a picture combo.
inline void DesignPeopleColumns(TGridColumnsHost* host, bool painted = false)
{
    host->CreateAllColumns();
    if (painted)
        host->ColumnByFieldName("ACTIVE")->Painting = int(TCellPainting::CheckBox);
    else
        host->ColumnByFieldName("ACTIVE")->Kind = TGridColumnKind::CheckBox;
    TGridColumn* parent = host->ColumnByFieldName("PARENT");
    parent->Kind = TGridColumnKind::ImageComboBox;
    parent->Items = {{1, "Chef Meier"}, {4, "Chefin Zander"}};
    host->NotifyColumnsChanged();
}

// Catches the save-on-change messages posted to any window: records number
// and sender, and posts the sender's dataset when it is being edited (then
// runs AfterSave, e.g. a commit), as the main window's hook does.
class SaveOnChangeHook : public QObject {
public:
    SaveOnChangeHook() { QCoreApplication::instance()->installEventFilter(this); }
    ~SaveOnChangeHook() override { QCoreApplication::instance()->removeEventFilter(this); }

    struct Message {
        int Number;
        QPointer<QObject> Sender;
        bool Editing; // the sender's dataset was being edited
    };
    QList<Message> Messages;
    std::function<void()> AfterSave;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const int type = int(event->type());
        if (type >= Msg::SaveOnChangeFirst && type <= Msg::SaveOnChangeLast) {
            if (auto* m = dynamic_cast<TMessageEvent*>(event)) {
                TDataSet* ds = TDBBinding::DataSetOf(m->WParamObject.data());
                Messages.append({type, m->WParamObject, ds && ds->Editing()});
                if (ds && ds->Editing()) {
                    ds->Post();
                    if (AfterSave)
                        AfterSave();
                }
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace KcTest
