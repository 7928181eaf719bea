// The export of lists to files: what each format holds (escaping, umlauts,
// numbers and dates, hidden columns left out), the file names, the question
// before a file is replaced and a failed write.
#include "platform/grid/support/GridTestSupport.h"
#include "core/util/Globals.h"
#include "support/GermanNumbers.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "toolkit/edit/Global_CustomDraw.h"
#include "toolkit/print/Global_Export.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>


using KcTest::BoxAnswerer;

namespace {

// Holds an apostrophe, the markup characters and an umlaut, so one cell tests the escaping and the
// encoding of every format.
const QString Tricky = QStringLiteral("O'Brien <&> Müller");
const QDate Day(2024, 3, 5);

// A file that cannot be opened reads as empty, so a missing export fails at the comparison of its
// contents.
QByteArray ReadAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns nothing because QVERIFY needs a void function. A failure leaves this helper but not the
// test that called it.
void WriteAll(const QString& fileName, const QByteArray& data)
{
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The texts of the elements with the given name, in document order.
QStringList ElementTexts(const QByteArray& xml, const QString& element)
{
    // The text of child elements is included, so a "row" comes back as the joined texts of its
    // cells. Reading ends at the first XML error, with what was found up to there.
    QStringList texts;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
            texts << reader.readElementText(QXmlStreamReader::IncludeChildElements);
    return texts;
}

// A member of a zip file; empty when unzip is missing.
QByteArray ZipMember(const QString& zip, const char* name)
{
    QProcess unzip;
    // The option -p writes the member to standard output, so nothing is unpacked to disk.
    unzip.start("unzip", {"-p", zip, name});
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

} // namespace

// One table serves most tests. The temporary folder lives as long as the class, so files of
// earlier tests are still there, and a name used twice with the same ending would bring up the
// question about replacing. The tests therefore use names of their own or write the file anew.
class TestExport : public KcTest::TestBase {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Declared before the view, so the view is destroyed first and does not outlive its model.
    QStandardItemModel m_model;
    QTableView m_view;
    TExportSource m_source;
    TGlobal_Export_Form m_service;

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // The exported date follows the locale of the view, so the expected text is made with the same
    // locale instead of being spelled out.
    QString DateText() const { return m_view.locale().toString(Day, QLocale::ShortFormat); }

private slots:
    void init()
    {
        TestBase::init();
        // The dialog test expects the export to be offered in this folder, so it is set again
        // before each test and must exist.
        DocumentsFolder = Path("Dokumente");
        QVERIFY(QDir().mkpath(DocumentsFolder));
    }
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Attached while the model is still empty, so it watches the filling too and reports
        // broken model rules as test failures.
        new QAbstractItemModelTester(&m_model, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
        m_model.setHorizontalHeaderLabels({"Name", "Anzahl", "Datum", "Intern"});
        m_model.appendRow({new QStandardItem(Tricky), new QStandardItem(), new QStandardItem(), new QStandardItem("x")});
        // Set as an int, and the date below as a QDate, because the workbook has to receive values
        // and not their texts.
        m_model.setData(m_model.index(0, 1), 42);
        m_model.setData(m_model.index(0, 2), Day);
        // The second record leaves number and date empty, to show that empty cells still hold
        // their place in each format.
        m_model.appendRow({new QStandardItem("Übel"), new QStandardItem(), new QStandardItem(), new QStandardItem("y")});
        m_view.setModel(&m_model);
        // Shown: Name, Datum, Anzahl.
        m_view.horizontalHeader()->moveSection(2, 1);
        m_view.setColumnHidden(3, true);
        // Taken after the columns are moved and hidden, so that the export sees the order Name,
        // Datum, Anzahl without "Intern".
        m_source = ExportSourceOf(&m_view);
    }

    void formats_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("written");
        // The numbers are positions in the list of file types that the dialog test checks.
        // Position 2, the native workbook, has no row here.
        QTest::newRow("text") << 0 << "liste.txt";
        QTest::newRow("xlsx") << 1 << "liste.xlsx";
        QTest::newRow("xml") << 3 << "liste.xml";
        QTest::newRow("html") << 4 << "liste.html";
    }
    void formats()
    {
        QFETCH(int, type);
        QFETCH(QString, written);
        BoxAnswerer boxes;
        QCOMPARE(m_service.ExportTableTo(m_source, Path("liste"), type), Path(written));
        QVERIFY(boxes.Texts.isEmpty());
        const QByteArray data = ReadAll(Path(written));
        const QString text = QString::fromUtf8(data);
        switch (type) {
        case 0:
            // The empty cells of the second record still write their tabs, so each line has the
            // same number of columns.
            QCOMPARE(text, QStringLiteral("Name\tDatum\tAnzahl\n%1\t%2\t42\nÜbel\t\t\n").arg(Tricky, DateText()));
            break;
        case 1: {
            // A workbook is a zip file, and those begin with "PK". Without unzip this is all that
            // is checked.
            QVERIFY(data.startsWith("PK"));
            if (QStandardPaths::findExecutable("unzip").isEmpty())
                break;
            auto member = [&](const char* name) { return ZipMember(Path(written), name); };
            // The shared strings hold the captions and the texts but neither 42 nor the date,
            // which are stored as values in the sheet.
            QCOMPARE(ElementTexts(member("xl/sharedStrings.xml"), "t"),
                     QStringList({"Name", "Datum", "Anzahl", Tricky, "Übel"}));
            // The number and the date as values (5 March 2024 is day 45356).
            const QStringList values = ElementTexts(member("xl/worksheets/sheet1.xml"), "v");
            // A workbook counts dates in days: 1 January 2024 is 45292, and 31 + 29 + 4 = 64 days
            // later it is 5 March, 45356.
            QVERIFY2(values.contains("42") && values.contains("45356"), qPrintable(values.join(u' ')));
            break;
        }
        case 3:
            QCOMPARE(ElementTexts(data, "column"), QStringList({"Name", "Datum", "Anzahl"}));
            // Empty cells are written as empty elements, so two records of three columns give six
            // texts.
            QCOMPARE(ElementTexts(data, "cell"), QStringList({Tricky, DateText(), "42", "Übel", "", ""}));
            break;
        case 4:
            QVERIFY(text.contains("<th>Name</th><th>Datum</th><th>Anzahl</th></tr>"));
            // The angle brackets and the ampersand are escaped, while the apostrophe may stand as
            // it is in the text of a cell.
            QVERIFY(text.contains(QStringLiteral("<td>O'Brien &lt;&amp;&gt; Müller</td><td>%1</td><td>42</td>").arg(DateText())));
            // "Intern" is the caption of the hidden column, so it must not turn up anywhere in the
            // page.
            QVERIFY(!text.contains("Intern"));
            break;
        }
    }

    // A grouped grid writes every record in group order, collapsed groups
    // included; the group rows stay out of the text, XML and HTML tables
    // (the grouped column is in every record).
    void groupedGrid_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("text") << int(TExportFormat::Text);
        QTest::newRow("xml") << int(TExportFormat::Xml);
        QTest::newRow("html") << int(TExportFormat::Html);
    }
    void groupedGrid()
    {
        QFETCH(int, format);
        auto table = KcTest::PeopleTable();
        TDataSource source(table.get());
        QWidget window;
        auto* view = new TGridTableView(&window);
        view->setObjectName(QStringLiteral("Grid1View"));
        view->SetDataSource(&source);
        view->CreateAllColumns();
        view->SetSortOrder(view->ColumnByFieldName("NAME"), TGridSortOrder::Ascending);
        view->SetGroupIndex(view->ColumnByFieldName("CITY"), 0);
        // Collapsing hides the records from the view, so the export cannot simply copy the visible
        // rows.
        view->FullCollapse();
        QAbstractItemModelTester tester(view->ViewModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The export fetches the rows itself.
        tester.setUseFetchMore(false);
        // With everything collapsed, the rows of the view are group headings, and the one at index
        // 1 is Bonn. Its text is kept to prove further down that it is not in the file.
        const QString groupBonn = view->ViewModel()->index(1, 0).data().toString();
        QVERIFY(groupBonn.contains("Bonn"));

        const QString file = Path("gruppen");
        // Calls the writer directly, without dialog, question or change of name. The file
        // therefore has no ending, and each data row writes over the one before.
        QVERIFY(WriteTableExport(ExportSourceOf(view), file, TExportFormat(format)));
        const QByteArray data = ReadAll(file);
        // The records as lists of cell texts, each in its format's row.
        QList<QStringList> rows;
        if (format == int(TExportFormat::Text)) {
            const QStringList lines = QString::fromUtf8(data).split(u'\n', Qt::SkipEmptyParts);
            // Leaves out the first line, which holds the captions.
            for (const QString& line : lines.mid(1))
                rows << line.split(u'\t');
        } else if (format == int(TExportFormat::Xml)) {
            QVERIFY(ElementTexts(data, "group").isEmpty());
            // The cells of a row come back as one joined text, which is enough because the check
            // looks only for name and city in it.
            for (const QString& row : ElementTexts(data, "row"))
                rows << QStringList(row);
        } else {
            const QString html = QString::fromUtf8(data);
            // A cell spanning several columns would be the mark of a group row.
            QVERIFY(!html.contains("colspan"));
            // Splitting gives the text before the first row, then the caption row, so the records
            // begin at the third piece.
            for (const QString& row : html.split("<tr>").mid(2))
                rows << row.split("<td");
        }
        QVERIFY(!QString::fromUtf8(data).contains(groupBonn));
        // Groups first, names within them: Zander is alone in the group before Bonn, then come
        // Albers, Busch and Meier in Bonn. Sorted by name alone, Albers would be first and Zander
        // last.
        const QStringList captions = {"Zander", "Albers", "Busch", "Meier", "Huber", "Schmidt"};
        QCOMPARE(rows.size(), captions.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The person is looked up by name, so the city expected in the row comes from the
            // table's own data.
            const KcTest::Person* person = nullptr;
            for (const KcTest::Person& p : KcTest::People())
                if (p.Name == captions[i])
                    person = &p;
            QVERIFY(person);
            const QString row = rows[i].join(u'|');
            QVERIFY2(row.contains(person->Name) && row.contains(person->City), qPrintable(row));
        }
    }

    // Check boxes painted in the grid are written as their yes/no text,
    // picture combos by their description, under the columns' captions.
    void cellsAsTheGridShowsThem()
    {
        auto table = KcTest::PeopleTable();
        TDataSource source(table.get());
        TGridTableView view;
        view.SetDataSource(&source);
        KcTest::DesignPeopleColumns(&view, true);
        QVERIFY(WriteTableExport(ExportSourceOf(&view), Path("anzeige.txt"), TExportFormat::Text));
        const QStringList lines = QString::fromUtf8(ReadAll(Path("anzeige.txt"))).split(u'\n', Qt::SkipEmptyParts);
        // The first line carries the captions of the columns, not the field names such as NAME and
        // CITY.
        QCOMPARE(lines.value(0), QStringLiteral("Nummer\tName\tOrt\tAktiv\tBetrag\tVorgesetzter"));
        QVERIFY2(lines.value(1).startsWith("1\tMeier\tBonn\tja\t"), qPrintable(lines.value(1)));
        QVERIFY2(lines.value(2).startsWith("2\tSchmidt\tKöln\tnein\t"), qPrintable(lines.value(2)));
        // The last column shows a person by description, so the file must say "Chef Meier" and not
        // the stored value.
        QVERIFY2(lines.value(2).endsWith("\tChef Meier"), qPrintable(lines.value(2)));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("typeExtension");
        QTest::addColumn<QString>("ownExtension");
        QTest::addColumn<QString>("written");
        // The extension of the type may differ from the one the export uses. Here "htm" is given
        // by the type, but its own "html" wins.
        QTest::newRow("html without extension") << "liste" << "htm" << "html" << "liste.html";
        QTest::newRow("text over another extension") << "liste.csv" << "txt" << "txt" << "liste.txt";
        QTest::newRow("scheduler xml") << "termine" << "xml" << "xml" << "termine.xml";
        // An empty own extension means that an ending the user has chosen stays, even if it does
        // not match the type.
        QTest::newRow("chart keeps the name") << "bild.jpg" << "bmp" << "" << "bild.jpg";
        // Only the last part of the path may have an ending, so the dot in "a.b" does not count.
        QTest::newRow("dot in a folder") << "/a.b/liste" << "xlsx" << "xlsx" << "/a.b/liste.xlsx";
        // ".2" is not the ending of a kind of file, so the new ending is added behind it and does
        // not replace it.
        QTest::newRow("dots of the name kept") << "Angebot v1.2" << "xlsx" << "xlsx" << "Angebot v1.2.xlsx";
        QTest::newRow("dots of the name before the ending") << "Angebot v1.2.xlsx" << "xlsx" << "xlsx"
                                                            << "Angebot v1.2.xlsx";
        QTest::newRow("a date in the name") << "/a.b/Stand 03.2024" << "txt" << "txt" << "/a.b/Stand 03.2024.txt";
        // ".ods" is recognised as an ending and is replaced, while the ".5" before it belongs to
        // the name.
        QTest::newRow("another kind's ending over the dots") << "Plan 1.5.ods" << "xlsx" << "xlsx" << "Plan 1.5.xlsx";
        // With no ending to keep, even a picture gets the one of its type.
        QTest::newRow("a picture without ending") << "Diagramm 2.1" << "bmp" << "" << "Diagramm 2.1.bmp";
        // The ending is recognised in capitals and rewritten in small letters, while the name
        // keeps its capitals.
        QTest::newRow("an ending in capitals") << "LISTE.TXT" << "txt" << "txt" << "LISTE.txt";
    }
    void fileNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, typeExtension);
        QFETCH(QString, ownExtension);
        QFETCH(QString, written);
        QCOMPARE(TGlobal_Export_Form::ExportFileName(chosen, typeExtension, ownExtension), written);
    }

    // The dialog offers the suggested name made valid and the file types;
    // the name typed without extension gets the type's.
    void dialog()
    {
        QString offered;
        QStringList types;
        // ExportGrid blocks until its dialog is closed, so the steps are queued beforehand and run
        // in the dialog's own event loop.
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            offered = d->selectedFiles().value(0);
            types = d->nameFilters();
            // Position 4 is the HTML type, so the name "dialog" typed without an ending must
            // become dialog.html.
            d->selectNameFilter(types.value(4));
            d->selectFile(Path("dialog"));
            // Called by name because accept is protected in QFileDialog.
            QMetaObject::invokeMethod(d, "accept");
        });
        // The colon and the blanks at both ends are not fit for a file name, so the dialog is
        // expected to offer "Liste Bonn".
        m_service.ExportGrid(&m_view, QStringLiteral(" Liste: Bonn "));
        QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("Liste Bonn"));
        QCOMPARE(QFileInfo(offered).absolutePath(), DocumentsFolder);
        // Each type's pattern names the extension the file gets.
        QCOMPARE(types, QStringList({"Text Datei (*.txt)", "XLSX Datei (*.xlsx)", "XLSX Datei, Native Format (*.xlsx)",
                                     "XML Datei (*.xml)", "HTML Datei (*.html)"}));
        QVERIFY(QFile::exists(Path("dialog.html")));
    }

    // A list exported under a name whose dots belong to it ("Angebot v1.2")
    // is offered with every dot, keeps them when the user picks the type in
    // the dialog, and is written with the type's ending, without a message;
    // no "Angebot v1.xlsx". A name ending as another kind of file gets the
    // ending of the type picked.
    void typedNameKeepsItsDots_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("written");
        QTest::newRow("dots of the name") << "Angebot v1.2" << "Angebot v1.2" << "Angebot v1.2.xlsx";
        QTest::newRow("another kind's ending") << "Plan 1.5.ods" << "Plan 1.5.xlsx" << "Plan 1.5.xlsx";
    }

    void typedNameKeepsItsDots()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, written);
        BoxAnswerer boxes;
        QString offered, afterPick;
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            offered = d->selectedFiles().value(0);
            // These are the object names inside Qt's own file dialog, so the test depends on that
            // dialog being used and not the one of the platform.
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(edit && types);
            // The user's keys: the name, then "XLSX Datei" below "Text Datei".
            edit->clear();
            // Typed key by key, so the dialog reacts as it does to a user. The full path leads
            // into the temporary folder.
            QTest::keyClicks(edit, Path(typed));
            // Starts from the first type so that one press of Down reaches "XLSX Datei". The key
            // is needed because QComboBox emits activated for the user's choice but not for
            // setCurrentIndex.
            types->setCurrentIndex(0);
            QTest::keyClick(types, Qt::Key_Down);
            QCOMPARE(types->currentIndex(), 1);
            // Read before the dialog is accepted, to see what picking the type alone did to the
            // name: ".ods" is replaced at once, while "Angebot v1.2" stays as typed and gets its
            // ending when written.
            afterPick = edit->text();
            QMetaObject::invokeMethod(d, "accept");
        });
        m_service.ExportGrid(&m_view, QStringLiteral("Angebot v1.2"));
        QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("Angebot v1.2"));
        QCOMPARE(afterPick, Path(shown));
        QVERIFY2(QFile::exists(Path(written)), qPrintable(QDir(Path("")).entryList().join(u'|')));
        QVERIFY(!QFile::exists(Path("Angebot v1.xlsx")));
        QVERIFY(boxes.Texts.isEmpty());
    }

    // A proposal carrying another type's extension is offered with the
    // extension of the type shown, so that a workbook is never offered as ".xls".
    void proposalGetsTheShownTypesExtension()
    {
        QString offered;
        QString filter;
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            offered = d->selectedFiles().value(0);
            filter = d->selectedNameFilter();
            // Only the proposal matters here, so the dialog is cancelled and nothing is written.
            QMetaObject::invokeMethod(d, "reject");
        });
        m_service.ExportGrid(&m_view, QStringLiteral("Kalkulation.xls"));
        QCOMPARE(QFileInfo(offered).completeBaseName(), QStringLiteral("Kalkulation"));
        // The ending offered is compared with the pattern of the type selected in the dialog, so
        // the test does not depend on which type comes first.
        QVERIFY2(filter.endsWith(QStringLiteral("(*.") + QFileInfo(offered).suffix() + QLatin1Char(')')),
                 qPrintable(offered + " / " + filter));
    }

    // Numbers go into the workbook with a decimal point, whatever the
    // user's locale.
    void workbookNumbersUnderGermanLocale()
    {
        if (QStandardPaths::findExecutable("unzip").isEmpty())
            QSKIP("unzip is missing");
        QStandardItemModel model;
        model.setHorizontalHeaderLabels({"Betrag"});
        model.appendRow(new QStandardItem());
        model.setData(model.index(0, 0), 46368.73);
        QTableView view;
        view.setModel(&model);
        // Has to be set up before the export and to live until after it. Its member Set tells
        // whether the German locale could be used, without which the test would prove nothing.
        const KcTest::TGermanNumbers german;
        QVERIFY2(german.Set, "the de_DE.UTF-8 locale is missing (scripts/setup.sh makes it)");
        QVERIFY(WriteTableExport(ExportSourceOf(&view), Path("betrag.xlsx"), TExportFormat::Spreadsheet));
        const QStringList values = ElementTexts(ZipMember(Path("betrag.xlsx"), "xl/worksheets/sheet1.xml"), "v");
        // German number formatting would give "46368,73", which is not a valid number in the
        // sheet's XML.
        QVERIFY2(values.contains("46368.73"), qPrintable(values.join(u' ')));
    }

    // A chart is written as SVG where the other system wrote a metafile,
    // or as a PNG picture.
    void chartAsSvg()
    {
        // Any widget can stand in for a chart. Its size of 200 by 100 is found again in the
        // viewBox of the SVG and in the size of the PNG.
        QLabel chart(QStringLiteral("Umsatz 2026"));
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
        QCOMPARE(types, QStringList({"Bitmap Datei (*.bmp)", "SVG Datei (*.svg)", "PNG Datei (*.png)"}));
        QFile svg(Path("chart.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QByteArray text = svg.readAll();
        QVERIFY(text.contains("<svg"));
        QVERIFY(text.contains("viewBox=\"0 0 200 100\""));
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            // The same name is exported again, but as the third type, so chart.png is written
            // beside chart.svg and no file is in the way.
            d->selectNameFilter(d->nameFilters().value(2));
            d->selectFile(Path("chart"));
            QMetaObject::invokeMethod(d, "accept");
        });
        m_service.ExportChart(&chart, QStringLiteral("chart"));
        // A missing or unreadable picture gives a null image with an empty size, so this also
        // proves that the file was written.
        QCOMPARE(QImage(Path("chart.png")).size(), QSize(200, 100));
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
        // Written anew for each row, as the answer "yes" leaves other contents behind.
        WriteAll(Path("alt.txt"), "alt");
        BoxAnswerer boxes({answer});
        // The question names the file written, not the one typed.
        const QString written = m_service.ExportTableTo(m_source, Path("alt.csv"), 0);
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY(boxes.Texts[0].contains(QDir::toNativeSeparators(Path("alt.txt"))));
        // The name of the file is returned after writing, and an empty text when the user refuses.
        QCOMPARE(written, replaced ? Path("alt.txt") : QString());
        // The old contents must survive a "no" and be gone after a "yes".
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
        // Type 1 turns the target "ordner" into ordner.xlsx, which is the name of this folder.
        QDir(Path("ordner.xlsx")).mkpath(".");
        // Taken after the folder is made and before the export. Hidden entries are included, so a
        // half-written temporary file left behind would show up as a difference.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        BoxAnswerer boxes;
        QCOMPARE(m_service.ExportTableTo(m_source, Path(target), 1), QString());
        // Just the last message is compared, so the test does not fix whether others come before
        // it.
        QCOMPARE(boxes.Texts.last(), QStringLiteral("Export fehlgeschlagen."));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        QVERIFY(QFileInfo(Path("ordner.xlsx")).isDir());
    }
};

KC_TEST_MAIN(TestExport)
#include "tst_export.moc"
