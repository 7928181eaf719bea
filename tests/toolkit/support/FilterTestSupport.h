#pragma once
// Shared by the filter tests: a private database as the main connection with
// tenant 1 open, and the keys of the rows that a filter fragment selects.
#include "support/DbFixture.h"
#include "support/ModalWindows.h"

#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"
#include "toolkit/filter/Global_Filter.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTableView>
#include <QVariantMap>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <memory>

namespace KcTest {

// Dates and numbers as a German user writes them.
inline void UseGermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

struct FilterDb : TestDatabase {
    FilterDb() { Bind(); }
    // Binds the database as the main connection with tenant 1 open; a test
    // that keeps the database from initTestCase binds it again in init().
    void Bind()
    {
        MainConnector.Database = Database();
        MainConnector.Transaction = Transaction();
        CurrentMANDAT = 1;
        MANDATFilter = QStringLiteral("MANDAT = 1");
    }
    ~FilterDb()
    {
        MainConnector.Database = nullptr;
        MainConnector.Transaction = nullptr;
    }
    void Exec(const QString& sql, const QVariantMap& params = {})
    {
        IBSQL::Exec(Transaction(), sql, params);
        Transaction()->CommitRetaining();
    }
    // The keys of the table's rows of tenant 1 that the fragment selects,
    // appended as a list window appends it; with an alias the table is
    // queried under it (the fragment then being the alias variant).
    QList<int> Select(const QString& table, const QString& key, const QString& fragment,
                      const QString& alias = QString())
    {
        const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
        IBSQL q(Transaction());
        q.SetSQL(QStringLiteral("select %1%2 from %3 %4 where %1MANDAT = 1%5 order by 1")
                     .arg(a, key, table, alias, fragment));
        q.ExecQuery();
        QList<int> keys;
        while (q.Next())
            keys << q.Value(0).toInt();
        return keys;
    }
};

// A window with a filter panel over the given items, as a list window makes
// it: stored values erased and the items reset first.
struct FilterPanelWindow {
    std::unique_ptr<QWidget> window;
    TFilter* filter = nullptr;

    void Open(const QList<TFilterItem*>& items)
    {
        auto reg = OpenRegistry();
        EraseRegSection(*reg, RegistryFilterRoot);
        CloseRegistry(*reg);
        for (TFilterItem* item : items)
            ResetFilterItem(item);
        window = std::make_unique<QWidget>();
        window->resize(500, 300);
        auto* layout = new QVBoxLayout(window.get());
        auto* panel = new QWidget(window.get());
        layout->addWidget(panel);
        Global_Filter_Form->CreateFilter(filter, panel, items);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void Close()
    {
        Global_Filter_Form->DestroyFilter(filter);
        window.reset();
    }
    // The text of a row's value cell.
    QString Value(int row) const { return filter->cxView->index(row, 5).data().toString(); }
    // Clicks the row's value button; the action runs in the dialog it opens.
    void OpenDialog(int row, const std::function<void(QDialog*)>& action)
    {
        bool acted = false;
        QTimer::singleShot(0, window.get(), [&acted, action] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            acted = true;
            action(dialog);
        });
        const QRect cell = filter->cxGrid->visualRect(filter->cxView->index(row, 5));
        QTest::mouseClick(filter->cxGrid->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
        QVERIFY(acted);
    }
};

} // namespace KcTest
