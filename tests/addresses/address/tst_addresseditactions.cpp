// The address editor's ways out of the dialog, against a real database: the
// printed address sheet and its separators, the notice on large pictures,
// the file folder with "<<Server>>", the mail link, dialling, the address
// block on the clipboard, and the windows and editors each item opens with
// the address.
#include "addresses/support/AddressTestSupport.h"
#include "support/ComposerCatcher.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "support/UrlCatcher.h"

#include "addresses/address/AD_Address.h"
#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/AD_AddressEditActions.h"
#include "addresses/address/AD_AddressWindows.h"
#include "core/settings/Global_Settings.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// The sheet's rows as "caption=value" ("" for an empty row).
QStringList SheetTexts(const QList<TAddressSheet::TRow>& rows)
{
    QStringList texts;
    // A row with a caption but no value comes out as "caption=", so it can't be mistaken for a
    // separator, which has neither and comes out as "".
    for (const TAddressSheet::TRow& row : rows)
        texts << (row.Caption.isEmpty() && row.Value.isEmpty() ? QString() : row.Caption + QLatin1Char('=') + row.Value);
    return texts;
}

// The print of the sheet: the rows of the grid at the moment it is printed.
struct SheetPrinter : KcTest::TestViewTools {
    // The rows are copied as text during the call, because the form empties its print table
    // afterwards and a later read would find nothing. The grid must be an item view with the
    // caption in column 0 and the value in column 1.
    void PrintSheetGrid(QObject* grid) override
    {
        Grid = grid->objectName();
        auto* view = qobject_cast<QAbstractItemView*>(grid);
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            const QString caption = view->model()->index(r, 0).data().toString();
            const QString value = view->model()->index(r, 1).data().toString();
            Rows << (caption.isEmpty() && value.isEmpty() ? QString() : caption + QLatin1Char('=') + value);
        }
    }
    QString Grid;
    QStringList Rows;
};

// Takes the place of the appointment editor: each request is kept for the test to inspect, and 1
// is returned at once, so no window waits for input.
struct DateCatcher : DateEditorService {
    int EditDate(QWidget*, const TDateEditRequest& request) override
    {
        Requests << request;
        return 1;
    }
    QList<TDateEditRequest> Requests;
};

// The same for the task editor. Both catchers are installed together, so a test can also see that
// the other editor was not asked.
struct ToDoCatcher : ToDoEditorService {
    int EditToDo(QWidget*, const TToDoEditRequest& request) override
    {
        Requests << request;
        return 1;
    }
    QList<TToDoEditRequest> Requests;
};

// Records the number handed over for dialling, so a test can compare it without any telephone
// line.
struct DialCatcher : TelephonyStandIn {
    void DialTAPI(const QString& number) override { Numbers << number; }
    QStringList Numbers;
};

} // namespace

// The class is declared in a .cpp file, so its Q_OBJECT code comes from the .moc include at the
// end. Qt Test pairs each slot with the "_data" slot of the same name.
class TestAddressEditActions : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sheetSeparators_data();
    void sheetSeparators();
    void printedSheetShowsTheFilledGroups_data();
    void printedSheetShowsTheFilledGroups();
    void pictureNoticeFrom20K_data();
    void pictureNoticeFrom20K();
    void loadedPictureIsStoredCheckedAndCleared();
    void serverFolderBothWays_data();
    void serverFolderBothWays();
    void folderButtonsUseTheServerFolder();
    void mailtoLinkKeepsTheAddressWhole_data();
    void mailtoLinkKeepsTheAddressWhole();
    void dialButtonDialsItsLine_data();
    void dialButtonDialsItsLine();
    void addressWindowsOpenWithTheAddress_data();
    void addressWindowsOpenWithTheAddress();
    void editorsOpenWithTheAddress_data();
    void editorsOpenWithTheAddress();
    void personListOpensWithTheCompany();
    void clipboardGetsTheShownPostalAddress();

private:
    // A new top-level address of tenant 1 with the columns set.
    int NewAddress(const QString& assignments = {}, const QVariantMap& values = {});
    // Reads one column through the second connection, so a value still pending in the form's own
    // transaction does not count as stored.
    QVariant Committed(int adrnum, const QString& column) const;
    // Declared before m_other, which is a connection obtained from it. Members are destroyed in
    // reverse order, so the connection goes first even without cleanup().
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<IBDatabase> m_other;
};

// Qt Test calls this before every data row as well as every plain test, so each row starts with a
// new AddressDb and a new second connection.
void TestAddressEditActions::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    m_other = m_db->Connect();
}

// The window hooks are globals, and the tests fill them with lambdas that capture local variables
// by reference. Left in place, they would refer to variables that are gone once the test has
// returned. The second connection is closed before the database object it came from.
void TestAddressEditActions::cleanup()
{
    ShowAddressHistoryWindow = nullptr;
    ShowAddressContactsWindow = nullptr;
    ShowPersonListWindow = nullptr;
    m_other.reset();
    m_db.reset();
}

// Inserts the row first and then fills it with one update. The assignments are raw SQL for the
// "set" clause, and values supplies their named parameters, such as :P for "PICTUR = :P". The name
// A is reserved for the address number: an entry of that name in values would be overwritten.
int TestAddressEditActions::NewAddress(const QString& assignments, const QVariantMap& values)
{
    const int adrnum = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"));
    // Without assignments the statement would have an empty "set" clause, which is invalid SQL, so
    // the row stays as inserted.
    if (!assignments.isEmpty()) {
        QVariantMap params = values;
        params.insert(QStringLiteral("A"), adrnum);
        KcTest::ExecCommitted(m_db->Transaction(),
                              QStringLiteral("update T_AD00001 set ") + assignments
                                  + QStringLiteral(" where MANDAT = 1 and ADRNUM = :A"),
                              params);
    }
    return adrnum;
}

QVariant TestAddressEditActions::Committed(int adrnum, const QString& column) const
{
    // A new transaction for each call gives each read a current view of the data. The QTRY macros
    // depend on this: they evaluate the call again until the value fits or the time runs out.
    IBTransaction tr;
    tr.SetDefaultDatabase(m_other.get());
    // The column is joined into the text because SQL parameters can stand for values but not for
    // names; the address number is a real parameter.
    return IBSQL::SelectValue(&tr, QStringLiteral("select ") + column
                                       + QStringLiteral(" from T_AD00001 where MANDAT = 1 and ADRNUM = :A"),
                              {{QStringLiteral("A"), adrnum}});
}

// A sequence of rows and separators: "|" a separator, "-" a row without a
// value, any other letter a row with that value.
void TestAddressEditActions::sheetSeparators_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("rows");
    // The letters a and b form one group, the separator adds one empty row, and c follows: four
    // rows in all.
    QTest::newRow("groups") << "ab|c" << QStringList{"a=a", "b=b", "", "c=c"};
    // The row without a value is dropped, but its separator still leaves an empty row at the top.
    // The printed sheet without a name below starts with "" for the same reason.
    QTest::newRow("empty first group") << "-|a" << QStringList{"", "a=a"};
    // The first separator adds an empty row. The next three follow valueless rows or another
    // separator, find that empty row still last, and add nothing.
    QTest::newRow("empty groups between") << "a|-|-||b" << QStringList{"a=a", "", "b=b"};
    // One empty row remains however many separators come in, even when no row has a value.
    QTest::newRow("nothing at all") << "||-|" << QStringList{""};
    // A separator after the last filled group is kept, so a sheet may end with an empty row.
    QTest::newRow("last group empty") << "a|-" << QStringList{"a=a", ""};
}

void TestAddressEditActions::sheetSeparators()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, rows);
    TAddressSheet sheet;
    for (const QChar step : steps) {
        // The step character is passed as the caption even for "-", so such a row has a caption
        // and is dropped for its missing value alone.
        if (step == QLatin1Char('|'))
            sheet.AddPrintSeparator();
        else
            sheet.AddPrintRow(QString(step), step == QLatin1Char('-') ? QString() : QString(step));
    }
    QCOMPARE(SheetTexts(sheet.Rows), rows);
}

void TestAddressEditActions::printedSheetShowsTheFilledGroups_data()
{
    QTest::addColumn<QString>("assignments");
    QTest::addColumn<QStringList>("rows");
    // No name is set, so the name group leaves just its separator. The rating is printed as 0
    // although the test sets none: zero counts as a value, unlike an empty text. The last "" is
    // the separator before the empty note group.
    QTest::newRow("without a name") << "TEL_01 = '0711 1'"
                                    << QStringList{"", QString::fromUtf8("Geschäftlich Tel.=0711 1"), "",
                                                   "Bewertung=0", ""};
    // The postal address is a single row whose value contains a line break, so street and town do
    // not count as two rows. With the note filled, the sheet ends with a value and not with a
    // separator.
    QTest::newRow("name, address, note")
        << "VORNAM = 'Hans', NACNAM = 'Kurz', ADA_01 = 'Weg 1', PLZ_01 = '70173', ORT_01 = 'Stuttgart', "
           "KUNNUM = 'K1', BEWERT = 3, NOTICE = 'Ruft gern an'"
        << QStringList{"Vorname=Hans",
                       "Nachname=Kurz",
                       "",
                       QString::fromUtf8("Adresse Geschäftlich=Weg 1\r\n70173 Stuttgart"),
                       "",
                       "Kundennummer=K1",
                       "",
                       "Bewertung=3",
                       "",
                       "Notiz=Ruft gern an"};
}

void TestAddressEditActions::printedSheetShowsTheFilledGroups()
{
    QFETCH(QString, assignments);
    QFETCH(QStringList, rows);
    // The printer must be in place before the menu item is triggered, since the print call goes to
    // the installed service.
    auto& printer = KcTest::InstallService<SheetPrinter>();
    const int adrnum = NewAddress(assignments);
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    form.PopupItem(QStringLiteral("Drucken"))->trigger();
    QCOMPARE(printer.Grid, QStringLiteral("GridPrintView"));
    QCOMPARE(printer.Rows, rows);
    // The print table is emptied again after printing, so a second print would not repeat these
    // rows.
    QVERIFY(form.dxMemPrint->IsEmpty());
}

void TestAddressEditActions::pictureNoticeFrom20K_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("size"); // empty: no notice
    // The limit is 20 * 1024 = 20480 bytes. One byte less gives no notice, and exactly 20480 gives
    // one with "20".
    QTest::newRow("just below") << 20479 << QString();
    QTest::newRow("boundary") << 20480 << QStringLiteral("20");
    // 2000000 / 1024 is 1953.125, shown as whole kilobytes with the German thousands point:
    // "1.953".
    QTest::newRow("thousands") << 2000000 << QStringLiteral("1.953");
}

void TestAddressEditActions::pictureNoticeFrom20K()
{
    QFETCH(int, bytes);
    QFETCH(QString, size);
    // The bytes are no valid image. The check works on the length of the stored value, so exact
    // sizes can be tested without building pictures.
    const int adrnum = NewAddress(QStringLiteral("PICTUR = :P"), {{QStringLiteral("P"), QByteArray(bytes, 'x')}});
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    KcTest::BoxAnswerer boxes;
    form.CheckPictureSize();
    if (size.isEmpty()) {
        QVERIFY(boxes.Texts.isEmpty());
        return;
    }
    QCOMPARE(boxes.Texts,
             QStringList{QString::fromUtf8("Hinweis:\nBitte benutzen Sie an dieser Stelle nur kleine Bilder.\n"
                                           "Ansonsten kann die Datenbank bzw. das Netzwerk zu stark belastet werden.\n\n"
                                           "Aktuelle Bildgrösse: %1 K")
                             .arg(size)});
    // The picture stays.
    QCOMPARE(form.T_AD00001->FieldByName(QStringLiteral("PICTUR"))->Value().toByteArray().size(), bytes);
}

void TestAddressEditActions::loadedPictureIsStoredCheckedAndCleared()
{
    // Noise does not compress: well above 20 KB as PNG.
    // Larger than the dialog: it must not grow the dialog.
    QImage image(450, 450, QImage::Format_RGB32);
    // Each pixel gets its own random colour, which leaves PNG compression nothing to shorten.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, QRandomGenerator::global()->generate());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bild.png"));
    QVERIFY(image.save(file));
    const qint64 fileSize = QFileInfo(file).size();
    // Guards the rest of the test: with a file below the limit no notice would appear, and the
    // failure further down would be misleading.
    QVERIFY(fileSize >= LargePictureBytes);

    const int adrnum = NewAddress();
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    form.show();
    // Taken after show(), when the dialog has its laid-out size, so that the later comparison
    // measures the effect of the picture alone.
    const int height = form.height();
    // Replaces the file dialog with a fixed answer, so the load runs without user input.
    form.ChoosePictureFile = [&](QWidget*) { return file; };
    {
        // The block limits the answerer's life to this one step; the later steps create their own
        // with other answers.
        KcTest::BoxAnswerer boxes;
        form.BarPicture->findChild<QAction*>(QStringLiteral("PictLoad"))->trigger();
        QCOMPARE(boxes.Texts.size(), 1);
        // The size is rounded down to whole kilobytes. 450 * 450 pixels at 3 bytes are 607500
        // bytes, about 593 K, so the number stays below 1000 and needs no thousands point here.
        QVERIFY(boxes.Texts[0].endsWith(QStringLiteral("%1 K").arg(fileSize / 1024)));
    }
    QVERIFY(!form.findChild<QLabel*>(QStringLiteral("EditPICTUR"))->pixmap().isNull());
    // Layout changes are posted as events. Without this call the height would be compared before
    // the dialog had a chance to grow.
    QCoreApplication::processEvents();
    QCOMPARE(form.height(), height);
    // The label shows a scaled-down copy, while the stored value keeps the full size of the file.
    QVERIFY(form.findChild<QLabel*>(QStringLiteral("EditPICTUR"))->pixmap().height() < 450);
    // The stored length equals the file length, so the file is stored as it is and not encoded
    // anew. The macro retries because the value may reach the other connection a little later.
    QTRY_COMPARE(Committed(adrnum, QStringLiteral("PICTUR")).toByteArray().size(), fileSize);

    // "Löschen" asks first; No keeps the picture, Yes clears it.
    auto* clear = form.BarPicture->findChild<QAction*>(QStringLiteral("PictClear"));
    {
        KcTest::BoxAnswerer boxes({QMessageBox::No});
        clear->trigger();
        QCOMPARE(boxes.Texts, QStringList{QString::fromUtf8("Wirklich löschen?")});
    }
    // Checked in the form's own dataset, where a deletion would show first.
    QVERIFY(!form.T_AD00001->FieldByName(QStringLiteral("PICTUR"))->IsNull());
    {
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        clear->trigger();
    }
    QVERIFY(form.findChild<QLabel*>(QStringLiteral("EditPICTUR"))->pixmap().isNull());
    QTRY_VERIFY(Committed(adrnum, QStringLiteral("PICTUR")).isNull());
}

void TestAddressEditActions::serverFolderBothWays_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("path");
    QTest::newRow("placeholder") << "/srv/daten" << "<<Server>>/Kunden/A" << "/srv/daten/Kunden/A";
    // The second "<<server>>" is part of the path after the first replacement and stays untouched,
    // including its lower case.
    QTest::newRow("any case, first only") << "/srv" << "<<SERVER>>/a/<<server>>" << "/srv/a/<<server>>";
    QTest::newRow("no placeholder") << "/srv" << "/home/a" << "/home/a";
}

void TestAddressEditActions::serverFolderBothWays()
{
    QFETCH(QString, server);
    QFETCH(QString, stored);
    QFETCH(QString, path);
    QCOMPARE(ServerFolderPath(stored, server), path);
    // Choosing the folder stores it as it was (the case of the chosen path
    // aside).
    QCOMPARE(StoredFolderPath(path, server).compare(stored, Qt::CaseInsensitive), 0);
    // The server folder is matched regardless of case, and the rest of the path is kept.
    QCOMPARE(StoredFolderPath(QStringLiteral("/SRV/x"), QStringLiteral("/srv")), QStringLiteral("<<Server>>/x"));
    // Without a server folder nothing is replaced. An empty prefix would otherwise match every
    // path.
    QCOMPARE(StoredFolderPath(QStringLiteral("/srv/x"), QString()), QStringLiteral("/srv/x"));
}

void TestAddressEditActions::folderButtonsUseTheServerFolder()
{
    QTemporaryDir server;
    // The folder must really exist, because the button opens a folder only after finding it.
    // "Kunden/B" is deliberately left out for the second click.
    QVERIFY(QDir(server.path()).mkpath(QStringLiteral("Kunden/A")));
    SettingServerFolder = server.path();
    const int adrnum = NewAddress(QStringLiteral("FILFOL = '<<Server>>/Kunden/A'"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    KcTest::UrlCatcher urls;
    form.BitBtnFolder->click();
    QCOMPARE(urls.Urls, QList<QUrl>{QUrl::fromLocalFile(server.path() + QStringLiteral("/Kunden/A"))});

    // The chooser starts from the folder itself; what is chosen below the
    // server folder is stored with "<<Server>>".
    QString offered;
    // The folder argument works both ways: it arrives as the starting point and leaves as the
    // choice.
    form.ChooseFolder = [&](const QString& caption, QString& folder) {
        offered = folder;
        folder = server.path() + QStringLiteral("/Kunden/B");
        return caption == QStringLiteral("Datei Verzeichnis");
    };
    form.FolderPopup->findChild<QAction*>(QStringLiteral("PopupSelectFolder"))->trigger();
    QCOMPARE(offered, server.path() + QStringLiteral("/Kunden/A"));
    QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("EditFILFOL"))->text(), QStringLiteral("<<Server>>/Kunden/B"));

    // That folder does not exist: it is named, nothing is opened.
    KcTest::BoxAnswerer boxes;
    form.BitBtnFolder->click();
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Verzeichnis \"%1/Kunden/B\" ist nicht vorhanden.").arg(server.path())});
    QCOMPARE(urls.Urls.size(), 1);
    // OK must have committed by the time click() returns, since the next line reads the value
    // once, without retrying.
    form.ButtonOK->click();
    QCOMPARE(Committed(adrnum, QStringLiteral("FILFOL")).toString(), QStringLiteral("<<Server>>/Kunden/B"));
}

void TestAddressEditActions::mailtoLinkKeepsTheAddressWhole_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("plain") << "h@x.de" << "mailto:h@x.de";
    // A bare "?" would start the header part of a mailto link and turn the rest into a copy
    // recipient. Encoded as %3F, with "=" as %3D, it remains part of the address.
    QTest::newRow("question mark") << "h@x.de?cc=z@y.de" << "mailto:h@x.de%3Fcc%3Dz@y.de";
    QTest::newRow("ampersand and blank") << "a&b c@x.de" << "mailto:a%26b%20c@x.de";
}

void TestAddressEditActions::mailtoLinkKeepsTheAddressWhole()
{
    QFETCH(QString, address);
    QFETCH(QString, encoded);
    // With the internal mail program switched off, the link must go to the system's URL handler.
    // The composer catcher shows that no internal message was begun.
    SettingMailUseInternal = false;
    const int adrnum = NewAddress(QStringLiteral("EMA_01 = :E"), {{QStringLiteral("E"), address}});
    KcTest::UrlCatcher urls;
    KcTest::ComposerCatcher composer;
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    form.ButtonSendMail->click();
    QCOMPARE(composer.Count, 0);
    QCOMPARE(urls.Urls.size(), 1);
    // path() returns the decoded text, so it must equal the address as entered; the encoded form
    // is compared separately below.
    QCOMPARE(urls.Urls[0].path(), address);
    QVERIFY(!urls.Urls[0].hasQuery());
    QCOMPARE(QString::fromLatin1(urls.Urls[0].toEncoded()), encoded);
}

void TestAddressEditActions::dialButtonDialsItsLine_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("typed"); // typed into the line before dialling
    QTest::addColumn<QString>("number");
    QTest::newRow("line 1, business") << 1 << QString() << "0711 1";
    QTest::newRow("line 3 shows private mobile 2") << 3 << QString() << "0170 10";
    QTest::newRow("typed, not yet saved") << 2 << "0800 9" << "0800 9";
}

void TestAddressEditActions::dialButtonDialsItsLine()
{
    QFETCH(int, line);
    QFETCH(QString, typed);
    QFETCH(QString, number);
    auto& telephony = KcTest::InstallService<DialCatcher>();
    const int adrnum = NewAddress(QStringLiteral("TEL_01 = '0711 1', TEL_10 = '0170 10', TLY_03 = 10"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    if (!typed.isEmpty()) {
        auto* edit = form.findChild<QLineEdit*>(QStringLiteral("EditTEL_0%1").arg(line));
        edit->setText(typed);
    }
    form.BitBtnDial[line - 1]->click();
    QCOMPARE(telephony.Numbers, QStringList{number});
}

void TestAddressEditActions::addressWindowsOpenWithTheAddress_data()
{
    QTest::addColumn<QString>("trigger"); // a links item or a button
    QTest::addColumn<bool>("contacts");
    QTest::newRow("Historie") << "Historie" << false;
    QTest::newRow("Kontakte") << "Kontakte" << true;
    QTest::newRow("last contact button") << "BitBtnKONDAT" << false;
    QTest::newRow("last result button") << "BitBtnERGDAT" << true;
}

void TestAddressEditActions::addressWindowsOpenWithTheAddress()
{
    QFETCH(QString, trigger);
    QFETCH(bool, contacts);
    const int adrnum = NewAddress(QStringLiteral("VORNAM = 'Hans', NACNAM = 'Kurz', FIRNAM = 'Acme'"));
    QStringList opened;
    ShowAddressHistoryWindow = [&](QWidget*, const QString& caption, int iADRNUM) {
        opened << QStringLiteral("history %1 %2").arg(caption).arg(iADRNUM);
    };
    ShowAddressContactsWindow = [&](QWidget*, const QString& caption, int iADRNUM) {
        opened << QStringLiteral("contacts %1 %2").arg(caption).arg(iADRNUM);
    };
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    // Set to OK beforehand, so that Cancelled at the end proves that opening the window wrote the
    // result.
    LastDialogResult = DialogResult::OK;
    // PopupItem returns null for a name that is no menu item. The name is then taken as the object
    // name of a button, which lets one data column cover both.
    if (QAction* item = form.PopupItem(trigger))
        item->trigger();
    else
        form.findChild<QToolButton*>(trigger)->click();
    QCOMPARE(opened, QStringList{QStringLiteral("%1 Hans Kurz (Acme) %2")
                                     .arg(contacts ? QStringLiteral("contacts") : QStringLiteral("history"))
                                     .arg(adrnum)});
    QCOMPARE(LastDialogResult, int(DialogResult::Cancelled));
    // Opening the window must leave the address in edit mode, so the user can go on typing in the
    // dialog.
    QVERIFY(form.T_AD00001->Editing());
}

void TestAddressEditActions::editorsOpenWithTheAddress_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<QString>("request"); // what the editor service was asked, empty: nothing
    QTest::newRow("Neuer Termin") << "Neuer Termin" << QString() << "date ALL -1 allday private";
    QTest::newRow("Neue Aufgabe") << "Neue Aufgabe" << QString() << "todo ALL -1 today";
    // "private" is missing although SettingDatePRIVAT is on, so the birthday series does not take
    // over that setting as a new appointment does.
    QTest::newRow("birthday series")
        << "ButtonGEBTAG" << "1970-05-17" << "date ALL -1 allday GEB 17.05.1970 Geburtstag Hans Kurz";
    QTest::newRow("no birthday") << "ButtonGEBTAG" << QString() << QString();
}

void TestAddressEditActions::editorsOpenWithTheAddress()
{
    QFETCH(QString, trigger);
    QFETCH(QString, birthday);
    QFETCH(QString, request);
    SettingDateALLDAY = true;
    SettingDatePRIVAT = true;
    auto& dates = KcTest::InstallService<DateCatcher>();
    auto& todos = KcTest::InstallService<ToDoCatcher>();
    // An empty birthday is bound as NULL, which is the case where the button has no date to work
    // with.
    const int adrnum = NewAddress(QStringLiteral("VORNAM = 'Hans', NACNAM = 'Kurz', GEBTAG = :G"),
                                  {{QStringLiteral("G"), birthday.isEmpty() ? QVariant() : QVariant(QDate::fromString(birthday, Qt::ISODate))}});
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    KcTest::BoxAnswerer boxes;
    if (QAction* item = form.PopupItem(trigger))
        item->trigger();
    else
        form.findChild<QPushButton*>(trigger)->click();
    QStringList asked;
    for (const TDateEditRequest& r : dates.Requests) {
        QCOMPARE(r.ADRNUM, QList<int>{adrnum});
        QVERIFY(r.SYSUSR.isEmpty());
        // Builds a short text from the request, with a word added for each flag that is set. A
        // plain all-day private appointment gives "date ALL -1 allday private"; kind, date and
        // caption follow when SPZTER is filled.
        asked << QStringLiteral("date %1 %2").arg(r.REFTYP).arg(r.TERNUM) + (r.ALLDAY ? " allday" : "")
                     + (r.PRIVAT ? " private" : "")
                     + (r.SPZTER.isEmpty() ? QString()
                                           : QLatin1Char(' ') + r.SPZTER + QLatin1Char(' ')
                                                 + r.TERSTR.date().toString(QStringLiteral("dd.MM.yyyy"))
                                                 + QLatin1Char(' ') + r.CAPTIO);
    }
    for (const TToDoEditRequest& r : todos.Requests) {
        QCOMPARE(r.ADRNUM, QList<int>{adrnum});
        asked << QStringLiteral("todo %1 %2").arg(r.REFTYP).arg(r.AUFNUM)
                     + (r.ERLDAT.isValid() ? QString() : QStringLiteral(" today"));
    }
    // Joining the requests also checks their number: a second one would add a comma and fail, and
    // none at all gives the empty text expected without a birthday.
    QCOMPARE(asked.join(QLatin1Char(',')), request);
    QCOMPARE(boxes.Texts, request.isEmpty() ? QStringList{QStringLiteral("Kein Datum eingegeben.")} : QStringList{});
}

void TestAddressEditActions::personListOpensWithTheCompany()
{
    const int company = NewAddress(QStringLiteral("FIRNAM = 'Acme'"));
    int shown = -1;
    QString caption;
    ShowPersonListWindow = [&](QWidget*, const QString& iCaption, int iADRNUM) {
        shown = iADRNUM;
        caption = iCaption;
    };
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(company, -1, false));
    // Triggering a disabled action does nothing, so this check names the cause before the
    // comparisons below would fail.
    QVERIFY(form.ActionPersons->isEnabled());
    LastDialogResult = DialogResult::OK;
    form.ActionPersons->trigger();
    QCOMPARE(shown, company);
    QCOMPARE(caption, QStringLiteral("Acme"));
    QCOMPARE(LastDialogResult, int(DialogResult::Cancelled));
}

void TestAddressEditActions::clipboardGetsTheShownPostalAddress()
{
    SettingAddressClipFormat.clear();
    // Both addresses are filled with different streets and towns, so the copied block reveals
    // which one was used.
    const int adrnum = NewAddress(QStringLiteral("NACNAM = 'Kurz', ADA_01 = 'Amtsweg 1', ORT_01 = 'Ulm', "
                                                 "ADA_02 = 'Heimweg 2', ORT_02 = 'Bonn', ALY_01 = 1"));
    TAD_AddressEdit_Form form;
    QVERIFY(form.LoadADRNUM(adrnum, -1, false));
    // The private address is shown, though the row still says business.
    form.AddressPopup->actions().at(1)->trigger();
    // Emptied first, so that text left from before cannot pass for the copied block.
    QApplication::clipboard()->clear();
    form.PopupItem(QStringLiteral("Adresse in Zwischenablage kopieren"))->trigger();
    const QString block = QApplication::clipboard()->text();
    QVERIFY2(block.contains(QStringLiteral("Heimweg 2")) && block.contains(QStringLiteral("Bonn")), qPrintable(block));
    QVERIFY2(!block.contains(QStringLiteral("Amtsweg")), qPrintable(block));
}

KC_TEST_MAIN(TestAddressEditActions)
#include "tst_addresseditactions.moc"
