// The export of lists to files: what each format holds (escaping, umlauts,
// numbers and dates, hidden columns left out), the file names, the question
// before a file is replaced and a failed write.
#include "GridTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "toolkit/Global_Export.h"
#include "toolkit/GridGroupModel.h"
#include "toolkit/GridView.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QHeaderView>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using KcTest::BoxAnswerer;

namespace {

// Holds an apostrophe, the characters that XML and HTML must escape, and an umlaut for the
// encoding.
const QString Tricky = QStringLiteral("O'Brien <&> Müller");
const QDate Day(2024, 3, 5);

QByteArray ReadAll(const QString& fileName)
{
    // A file that cannot be opened reads as empty, so a missing export fails the comparison that
    // follows.
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& fileName, const QByteArray& data)
{
    // The file is closed when the function returns, so the data is on disk before the test goes
    // on.
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The texts of the elements with the given name, in document order.
QStringList ElementTexts(const QByteArray& xml, const QString& element)
{
    // Reading an element's text moves the reader past its end, so the loop goes on behind it.
    // Malformed XML ends the loop early and leaves a shorter list, which then fails the
    // comparison.
    QStringList texts;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
            texts << reader.readElementText(QXmlStreamReader::IncludeChildElements);
    return texts;
}

} // namespace

// The model, the view and the folder live through all tests, so each test writes under names of
// its own, and a test that needs an old file writes it again for every row. The tests of the table
// formats, of replacing and of failing share one source made from the view.
class TestExport : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QStandardItemModel m_model;
    QTableView m_view;
    TExportSource m_source;
    TGlobal_Export_Form m_service;

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // Built with the view's own locale, so the expected date follows the machine the test runs on.
    QString DateText() const { return m_view.locale().toString(Day, QLocale::ShortFormat); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Created before the model is filled, so it also checks the insertions below, and it goes
        // on watching during the exports.
        new QAbstractItemModelTester(&m_model, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
        m_model.setHorizontalHeaderLabels({"Name", "Anzahl", "Datum", "Intern"});
        m_model.appendRow({new QStandardItem(Tricky), new QStandardItem(), new QStandardItem(), new QStandardItem("x")});
        // Set as a number and a date, not as text, because the XLSX case expects real values in
        // the cells.
        m_model.setData(m_model.index(0, 1), 42);
        m_model.setData(m_model.index(0, 2), Day);
        // This row leaves number and date empty, to show that empty cells keep their place.
        m_model.appendRow({new QStandardItem("Übel"), new QStandardItem(), new QStandardItem(), new QStandardItem("y")});
        m_view.setModel(&m_model);
        // Shown: Name, Datum, Anzahl.
        m_view.horizontalHeader()->moveSection(2, 1);
        // Moving and hiding touch only the view: the model still has four columns in the old
        // order, so the export has to ask the header.
        m_view.setColumnHidden(3, true);
        m_source = ExportSourceOf(&m_view);
    }

    // The type is the place in the dialog's list of file types, counted from 0, so 4 is HTML. The
    // name is passed without extension and has to come back with it.
    void formats_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("written");
        QTest::newRow("text") << 0 << "liste.txt";
        QTest::newRow("xlsx") << 1 << "liste.xlsx";
        QTest::newRow("xml") << 3 << "liste.xml";
        QTest::newRow("html") << 4 << "liste.html";
    }
    void formats()
    {
        QFETCH(int, type);
        QFETCH(QString, written);
        // No answers are prepared, because writing a new file must not ask or report anything.
        BoxAnswerer boxes;
        QCOMPARE(m_service.ExportTableTo(m_source, Path("liste"), type), Path(written));
        QVERIFY(boxes.Texts.isEmpty());
        const QByteArray data = ReadAll(Path(written));
        const QString text = QString::fromUtf8(data);
        switch (type) {
        case 0:
            // Tabs part the cells and every line is ended, the last one too. The empty cells of
            // the second row still give their two tabs.
            QCOMPARE(text, QStringLiteral("Name\tDatum\tAnzahl\n%1\t%2\t42\nÜbel\t\t\n").arg(Tricky, DateText()));
            break;
        case 1: {
            // An XLSX file is a ZIP archive, which begins with these two letters.
            QVERIFY(data.startsWith("PK"));
            // The contents are looked at only where the unzip program is installed; elsewhere the
            // signature has to do.
            if (QStandardPaths::findExecutable("unzip").isEmpty())
                break;
            auto member = [&](const char* name) {
                QProcess unzip;
                unzip.start("unzip", {"-p", Path(written), name});
                unzip.waitForFinished();
                return unzip.readAllStandardOutput();
            };
            // The texts stand here once each in the order of writing; number and date are missing
            // because they are stored as values in the sheet.
            QCOMPARE(ElementTexts(member("xl/sharedStrings.xml"), "t"),
                     QStringList({"Name", "Datum", "Anzahl", Tricky, "Übel"}));
            // The number and the date as values (5 March 2024 is day 45356).
            const QStringList values = ElementTexts(member("xl/worksheets/sheet1.xml"), "v");
            // The sheet's values also include the indexes of the shared texts, so the two are
            // looked for among them. 1 January 2024 is day 45292, and 31 + 29 + 4 days later is
            // 45356.
            QVERIFY2(values.contains("42") && values.contains("45356"), qPrintable(values.join(u' ')));
            break;
        }
        case 3:
            QCOMPARE(ElementTexts(data, "column"), QStringList({"Name", "Datum", "Anzahl"}));
            // The cells come as one flat list, three to a row, with the date as the text the view
            // shows.
            QCOMPARE(ElementTexts(data, "cell"), QStringList({Tricky, DateText(), "42", "Übel", "", ""}));
            break;
        case 4:
            QVERIFY(text.contains("<th>Name</th><th>Datum</th><th>Anzahl</th></tr>"));
            // Only the angle brackets and the ampersand are escaped; apostrophe and umlaut stay as
            // they are.
            QVERIFY(text.contains(QStringLiteral("<td>O'Brien &lt;&amp;&gt; Müller</td><td>%1</td><td>42</td>").arg(DateText())));
            QVERIFY(!text.contains("Intern"));
            break;
        }
    }

    // A grouped grid writes every record under its group row, collapsed
    // groups included.
    void groupedGrid()
    {
        auto table = KcTest::PeopleTable();
        TDataSource source(table.get());
        QWidget window;
        auto* view = new TGridTableView(&window);
        view->setObjectName(QStringLiteral("Grid1View"));
        view->SetDataSource(&source);
        view->CreateAllColumns();
        view->SetSortOrder(view->ColumnByFieldName("NAME"), TGridSortOrder::Ascending);
        view->SetGroupIndex(view->ColumnByFieldName("CITY"), 0);
        // Collapsed after grouping, so the view shows no record at all and the export cannot get
        // by with the visible rows.
        view->FullCollapse();
        QAbstractItemModelTester tester(view->ViewModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The export fetches the rows itself.
        tester.setUseFetchMore(false);
        // With everything collapsed each top row is a group, so row 1 is the second group.
        const QString groupBonn = view->ViewModel()->index(1, 0).data().toString();
        QVERIFY(groupBonn.contains("Bonn"));

        QVERIFY(WriteTableExport(ExportSourceOf(view), Path("gruppen.txt"), TExportFormat::Text));
        const QStringList lines = QString::fromUtf8(ReadAll(Path("gruppen.txt"))).split(u'\n', Qt::SkipEmptyParts);
        QString group;
        QStringList names;
        for (const QString& line : lines.mid(1)) {
            // A line without a tab is a group row and names the group for the records after it;
            // the heading line was skipped.
            if (!line.contains(u'\t')) {
                group = line;
                continue;
            }
            for (const KcTest::Person& p : KcTest::People())
                if (line.split(u'\t').contains(p.Name)) {
                    // Ties each record to the group line last seen, so one written under the wrong
                    // city fails here.
                    QVERIFY2(group.endsWith(p.City), qPrintable(line));
                    names << p.Name;
                }
        }
        QCOMPARE(lines.count(groupBonn), 1);
        // Sorted by group first and by name within it, which is why "Zander" can stand before
        // "Albers".
        QCOMPARE(names, QStringList({"Zander", "Albers", "Busch", "Meier", "Huber", "Schmidt"}));
    }

    // The type's extension is the one in the dialog's filter, the own extension the one the file
    // gets: "htm" is chosen but "html" written. An empty own extension leaves the name alone. A
    // dot in a folder name does not count as an extension.
    void fileNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("typeExtension");
        QTest::addColumn<QString>("ownExtension");
        QTest::addColumn<QString>("written");
        QTest::newRow("html without extension") << "liste" << "htm" << "html" << "liste.html";
        QTest::newRow("text over another extension") << "liste.csv" << "txt" << "txt" << "liste.txt";
        QTest::newRow("scheduler xml") << "termine" << "xml" << "xml" << "termine.xml";
        QTest::newRow("chart keeps the name") << "bild.jpg" << "bmp" << "" << "bild.jpg";
        QTest::newRow("dot in a folder") << "/a.b/liste" << "xlsx" << "xlsx" << "/a.b/liste.xlsx";
    }
    void fileNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, typeExtension);
        QFETCH(QString, ownExtension);
        QFETCH(QString, written);
        QCOMPARE(TGlobal_Export_Form::ExportFileName(chosen, typeExtension, ownExtension), written);
    }

    void validFileName()
    {
        // The characters a file name may not hold are dropped without a substitute, so "Bonn/Köln"
        // becomes "BonnKöln", and the spaces at both ends go last.
        QCOMPARE(TGlobal_Export_Form::ValidFileName(QStringLiteral(" Adressen: \"Bonn/Köln\" <A|B>*? \\ ")),
                 QStringLiteral("Adressen BonnKöln AB"));
    }

    // The dialog offers the suggested name made valid and the file types;
    // the name typed without extension gets the type's.
    void dialog()
    {
        QString offered;
        QStringList types;
        // The export call blocks in the modal dialog, so the timer is set before it and fires once
        // the dialog's event loop runs.
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            // Noted before another file is selected, which would overwrite the suggestion.
            offered = d->selectedFiles().value(0);
            types = d->nameFilters();
            d->selectNameFilter(types.value(4));
            d->selectFile(Path("dialog"));
            // QFileDialog does not offer accept() publicly, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(d, "accept");
        });
        m_service.ExportGrid(&m_view, QStringLiteral(" Liste: Bonn "));
        QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("Liste Bonn"));
        QCOMPARE(types, QStringList({"Text Datei (*.txt)", "XLSX Datei (*.xlsx)", "XLSX Datei, Native Format (*.xlsx)",
                                     "XML Datei (*.xml)", "HTML Datei (*.htm)"}));
        // The filter said "*.htm", yet the file ends in "html".
        QVERIFY(QFile::exists(Path("dialog.html")));
    }

    // A chart is written as SVG where the other system wrote a metafile.
    void chartAsSvg()
    {
        QLabel chart(QStringLiteral("Umsatz 2026"));
        // The label is never shown, so it gets its size here; the same 200 by 100 must turn up in
        // the view box of the SVG.
        chart.resize(200, 100);
        QStringList types;
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            types = d->nameFilters();
            d->selectNameFilter(types.value(1));
            d->selectFile(Path("chart"));
            QMetaObject::invokeMethod(d, "accept");
        });
        m_service.ExportChart(&chart, QStringLiteral("chart"));
        QCOMPARE(types, QStringList({"Bitmap Datei (*.bmp)", "SVG Datei (*.svg)"}));
        QFile svg(Path("chart.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QByteArray text = svg.readAll();
        QVERIFY(text.contains("<svg"));
        QVERIFY(text.contains("viewBox=\"0 0 200 100\""));
    }

    void replace_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("no keeps the file") << QMessageBox::No << false;
        QTest::newRow("yes replaces it") << QMessageBox::Yes << true;
    }
    void replace()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, replaced);
        // Written anew for every row, since the confirmed one overwrites it.
        WriteAll(Path("alt.txt"), "alt");
        // Exactly one answer is prepared, and exactly one question is expected below.
        BoxAnswerer boxes({answer});
        // The question names the file written, not the one typed.
        const QString written = m_service.ExportTableTo(m_source, Path("alt.csv"), 0);
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY(boxes.Texts[0].contains(QDir::toNativeSeparators(Path("alt.txt"))));
        // A refusal returns an empty name, the same result as a failed write.
        QCOMPARE(written, replaced ? Path("alt.txt") : QString());
        QCOMPARE(ReadAll(Path("alt.txt")) == "alt", !replaced);
    }

    void failedWrite_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << "fehlt/liste";
        // The finished file cannot take the place of a folder of that name.
        QTest::newRow("folder in the way") << "ordner";
    }
    void failedWrite()
    {
        QFETCH(QString, target);
        // The folder is made for both rows and before the listing, so it belongs to the state that
        // must come back.
        QDir(Path("ordner.xlsx")).mkpath(".");
        // Hidden entries are listed too, so a temporary file left behind by the failed write would
        // be noticed.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        BoxAnswerer boxes;
        // Type 1 adds "xlsx", which makes the target "ordner" meet the folder of that full name.
        QCOMPARE(m_service.ExportTableTo(m_source, Path(target), 1), QString());
        // Only the last box is compared, which leaves room for another one before it.
        QCOMPARE(boxes.Texts.last(), QStringLiteral("Export fehlgeschlagen."));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        QVERIFY(QFileInfo(Path("ordner.xlsx")).isDir());
    }
};

KC_TEST_MAIN(TestExport)
#include "tst_export.moc"
