// The stored workbook (.xlsx): a round trip keeps values, formulas with their
// values, styles, merges, sizes, hidden rows and columns and names; a
// workbook written by LibreOffice loads with its formulas and values; a
// failed load or save leaves the workbook as it was. And the table model
// over a sheet.
#include "support/TestMain.h"

#include "archive/spreadsheet/SheetModel.h"
#include "archive/spreadsheet/Workbook.h"
#include "archive/spreadsheet/WorkbookFile.h"

#include <QAbstractItemModelTester>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUndoStack>

using namespace Sheet;

namespace {

QString Fixture(const char* name)
{
    return qEnvironmentVariable("KC_SOURCE_DIR") + QStringLiteral("/tests/archive/spreadsheet/data/") + QLatin1String(name);
}

void Sample(TWorkbook& book)
{
    book.RenameSheet(0, QStringLiteral("Kalkulation"));
    book.AddSheet(QStringLiteral("Zweite Tabelle"));
    book.SetCellText(0, 0, 0, QStringLiteral("Posten"));
    book.SetCellText(0, 1, 0, QStringLiteral("1,5"));
    book.SetCellText(0, 2, 0, QStringLiteral("2,25"));
    book.SetCellText(0, 3, 0, QStringLiteral("=SUM(Werte)*2"));
    book.SetCellText(0, 4, 0, QStringLiteral("=IF(A4>5;\"groß\";\"klein\")&\"!\""));
    book.SetCellText(0, 5, 0, QStringLiteral("TRUE"));
    book.SetCellText(0, 6, 0, QStringLiteral("14.12.2026"));
    book.SetCellText(1, 0, 0, QStringLiteral("='Kalkulation'!A4+1"));
    book.DefineName(QStringLiteral("Werte"), TRange{book.Sheet(0).Id, 1, 0, 2, 0});
    TCellStyle st;
    st.Bold = true;
    st.Italic = true;
    st.FontColor = 2;
    st.FontName = QStringLiteral("Liberation Serif");
    st.FontSize = 14;
    st.HorzAlign = 2;
    st.Borders[EdgeTop] = {1, 0};
    st.Borders[EdgeRight] = {1, 10};
    st.NumberFormat = QStringLiteral("#,##0.00");
    book.SetCellStyle(0, 3, 0, st);
    book.MergeCells(0, TRange{book.Sheet(0).Id, 0, 0, 0, 2});
    book.SetColWidth(0, 1, 1, 20);
    book.SetRowHeight(0, 2, 2, 30);
    book.SetHidden(0, true, 7, 7, true);
    book.SetHidden(0, false, 4, 4, true);
}

} // namespace

class TestWorkbookFile : public KcTest::TestBase {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void roundTrip()
    {
        TWorkbook book;
        Sample(book);
        QCOMPARE(book.Value(0, 3, 0), TValue::FromNumber(7.5));
        const QString file = dir.filePath(QStringLiteral("runde.xlsx"));
        SaveXlsx(book, file);
        TWorkbook back;
        LoadXlsx(back, file);
        QCOMPARE(back.SheetCount(), 2);
        QCOMPARE(back.Sheet(1).Caption, QStringLiteral("Zweite Tabelle"));
        for (int row = 0; row < 7; ++row)
            QCOMPARE(back.CellText(0, row, 0), book.CellText(0, row, 0));
        QCOMPARE(back.CellText(0, 3, 0), QStringLiteral("=SUM(Werte)*2"));
        QCOMPARE(back.Value(0, 3, 0), TValue::FromNumber(7.5));
        QCOMPARE(back.Value(0, 4, 0), TValue::FromText(QStringLiteral("groß!")));
        QCOMPARE(back.Value(0, 5, 0), TValue::FromBool(true));
        QCOMPARE(back.DisplayText(0, 6, 0), QStringLiteral("14.12.2026"));
        QCOMPARE(back.CellText(1, 0, 0), QStringLiteral("='Kalkulation'!A4+1").replace(QLatin1Char('\''), QString()));
        QCOMPARE(back.Value(1, 0, 0), TValue::FromNumber(8.5));
        QVERIFY(back.CellStyle(0, 3, 0) == book.CellStyle(0, 3, 0));
        QCOMPARE(back.DisplayText(0, 3, 0), QStringLiteral("7,50"));
        QVERIFY(back.MergeAt(0, 0, 2));
        QCOMPARE(back.MergeAt(0, 0, 2)->Right, 2);
        QCOMPARE(back.ColWidth(0, 1), 20.0);
        QCOMPARE(back.RowHeight(0, 2), 30.0);
        QVERIFY(back.IsHidden(0, true, 7));
        QVERIFY(back.IsHidden(0, false, 4));
        QVERIFY(!back.IsHidden(0, true, 6));
        QCOMPARE(back.Names().size(), 1);
        QCOMPARE(back.Names()[0].Name, QStringLiteral("Werte"));
        QVERIFY(back.Names()[0].Range == (TRange{back.Sheet(0).Id, 1, 0, 2, 0}));
        // The formulas live: an edit of the loaded workbook recalculates.
        back.SetCellText(0, 1, 0, QStringLiteral("10"));
        QCOMPARE(back.Value(1, 0, 0), TValue::FromNumber(25.5));
        QCOMPARE(back.UndoStack()->count(), 1);
    }

    // A workbook of LibreOffice Calc (made from data/libreoffice.fods with
    // soffice --convert-to xlsx and ods).
    void libreOfficeWorkbook_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("formulas");
        QTest::newRow("xlsx") << Fixture("libreoffice.xlsx") << true;
        QTest::newRow("ods values") << Fixture("libreoffice.ods") << false;
    }

    void libreOfficeWorkbook()
    {
        QFETCH(QString, file);
        QFETCH(bool, formulas);
        TWorkbook book;
        LoadWorkbookFile(book, file);
        QCOMPARE(book.SheetCount(), 2);
        QCOMPARE(book.Sheet(0).Caption, QStringLiteral("Daten"));
        QCOMPARE(book.Value(0, 1, 0), TValue::FromText(QStringLiteral("Miete")));
        QCOMPARE(book.Value(0, 3, 1), TValue::FromNumber(1280.75));
        QCOMPARE(book.Value(0, 4, 1), TValue::FromText(QStringLiteral("1281 Euro")));
        QCOMPARE(book.Value(0, 5, 1), TValue::FromNumber(46370));
        QCOMPARE(book.Value(1, 0, 0), TValue::FromText(QStringLiteral("hoch")));
        QCOMPARE(book.Value(1, 0, 1), TValue::FromNumber(1));
        if (!formulas)
            return;
        QCOMPARE(book.CellText(0, 3, 1), QStringLiteral("=SUM(B2:B3)"));
        QCOMPARE(book.CellText(0, 4, 1), QStringLiteral("=ROUND(B4;0)&\" Euro\""));
        QCOMPARE(book.CellText(1, 0, 1), QStringLiteral("=COUNTIF(Daten!B2:B3;\">100\")"));
        QVERIFY(book.CellStyle(0, 0, 0).Bold);
        book.SetCellText(0, 2, 1, QStringLiteral("1000"));
        QCOMPARE(book.Value(0, 3, 1), TValue::FromNumber(2200.5));
        QCOMPARE(book.Value(1, 0, 1), TValue::FromNumber(2));
    }

    // Made again from its source when soffice is installed, the fixture reads the same.
    void libreOfficeFixtureIsCurrent()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("soffice is not installed");
        QProcess p;
        p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("lo")),
                          QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"), dir.path(), Fixture("libreoffice.fods")});
        QVERIFY(p.waitForFinished(120000));
        TWorkbook fresh, committed;
        LoadXlsx(fresh, dir.filePath(QStringLiteral("libreoffice.xlsx")));
        LoadXlsx(committed, Fixture("libreoffice.xlsx"));
        for (int s = 0; s < 2; ++s)
            for (int row = 0; row < 6; ++row)
                for (int col = 0; col < 2; ++col)
                    QCOMPARE(fresh.CellText(s, row, col), committed.CellText(s, row, col));
    }

    // A damaged file is refused with a reason and the workbook stays as it was.
    void failedLoadKeepsWorkbook_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no zip") << QByteArray("kein Archiv");
        QTest::newRow("empty") << QByteArray();
    }

    void failedLoadKeepsWorkbook()
    {
        QFETCH(QByteArray, content);
        const QString file = dir.filePath(QStringLiteral("kaputt.xlsx"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        TWorkbook book;
        Sample(book);
        const int steps = book.UndoStack()->count();
        try {
            LoadXlsx(book, file);
            QFAIL("loaded");
        } catch (const TWorkbookFileError& e) {
            QVERIFY(e.Reason().contains(QStringLiteral("kaputt.xlsx")));
        }
        QCOMPARE(book.SheetCount(), 2);
        QCOMPARE(book.Value(0, 3, 0), TValue::FromNumber(7.5));
        QCOMPARE(book.UndoStack()->count(), steps);
    }

    // A truncated workbook (a part cut off midway) is refused as well.
    void truncatedPartKeepsWorkbook()
    {
        TWorkbook book;
        Sample(book);
        const QString file = dir.filePath(QStringLiteral("ganz.xlsx"));
        SaveXlsx(book, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        f.close();
        const QString cut = dir.filePath(QStringLiteral("halb.xlsx"));
        QFile g(cut);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(all.left(all.size() / 2));
        g.close();
        TWorkbook target;
        target.SetCellText(0, 0, 0, QStringLiteral("bleibt"));
        QVERIFY_THROWS_EXCEPTION(TWorkbookFileError, LoadXlsx(target, cut));
        QCOMPARE(target.CellText(0, 0, 0), QStringLiteral("bleibt"));
    }

    // A sheet caption that the file format cannot hold fails the save with a reason.
    void failedSave()
    {
        TWorkbook book;
        book.RenameSheet(0, QStringLiteral("Ungültig[1]"));
        const QString file = dir.filePath(QStringLiteral("nicht.xlsx"));
        try {
            SaveXlsx(book, file);
            QFAIL("saved");
        } catch (const TWorkbookFileError& e) {
            QVERIFY(e.Reason().contains(QStringLiteral("Ungültig[1]")));
        }
        QVERIFY(!QFile::exists(file));
    }

    void model()
    {
        TWorkbook book;
        Sample(book);
        TSheetModel model(&book, 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.data(model.index(3, 0)).toString(), QStringLiteral("7,50"));
        QCOMPARE(model.data(model.index(3, 0), Qt::EditRole).toString(), QStringLiteral("=SUM(Werte)*2"));
        QVERIFY(model.data(model.index(3, 0), Qt::FontRole).value<QFont>().bold());
        QCOMPARE(model.headerData(27, Qt::Horizontal).toString(), QStringLiteral("AB"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(model.index(1, 0), QStringLiteral("2,5")));
        QVERIFY(changed.count() > 0);
        QCOMPARE(model.data(model.index(3, 0)).toString(), QStringLiteral("9,50"));
        QVERIFY(!model.setData(model.index(1, 0), QStringLiteral("=SUM(")));
        QVERIFY(!model.LastError().isEmpty());
        QCOMPARE(model.data(model.index(1, 0), Qt::EditRole).toString(), QStringLiteral("2,5"));
        QVERIFY(book.SetCellText(0, 150, 30, QStringLiteral("x")));
        QVERIFY(model.rowCount() > 150);
        QVERIFY(model.columnCount() > 30);
        book.SetProtected(true);
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    }
};

KC_TEST_MAIN(TestWorkbookFile)
#include "tst_workbookfile.moc"
