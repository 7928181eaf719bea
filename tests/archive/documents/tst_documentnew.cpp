// The new-document chooser and the window beside the word processor: the
// rows of the configured templates, the stored row and kind, the subject
// asked for an address, the file made from the template and opened on the
// desktop, a template that cannot be used, the question when a saved
// file's window closes, the file taken in as a document, and the contact
// editor opening the chooser through the program's registration.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"
#include "support/UrlCatcher.h"

#include "addresses/contacts/KT_ContactEdit.h"
#include "archive/ArchiveRegistration.h"
#include "archive/documents/DK_DocumentEdit.h"
#include "archive/documents/DK_DocumentNew.h"
#include "archive/documents/DK_DocumentOffice.h"
#include "archive/documents/DK_TemplateFiller.h"
#include "core/layout/Global_Address.h"
#include "core/app/TempFolder.h"
#include "core/layout/Global_Caption.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "data/rights/DB_UserRights.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace kc::archive;

namespace {

const QString Section = QStringLiteral("Forms\\DK_DocumentNew_Form");

// A small template of our own: "<<Firma>>" in the body.
bool WriteTemplate(const QString& file)
{
    const QByteArray head = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
    return WriteDocumentPackage(
        file,
        {{"[Content_Types].xml",
          head + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                 R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                 R"(<Default Extension="xml" ContentType="application/xml"/>)"
                 R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"/></Types>)"},
         {"_rels/.rels",
          head + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                 R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)"},
         {"word/document.xml",
          head + R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
                 R"(<w:p><w:r><w:t>An &lt;&lt;Firma&gt;&gt;</w:t></w:r></w:p></w:body></w:document>)"}},
        nullptr);
}

QString Body(const QString& file)
{
    QByteArray data;
    ReadDocumentPackagePart(file, QStringLiteral("word/document.xml"), data);
    return QString::fromUtf8(data);
}

QStringList Captions(const QTreeWidget* grid)
{
    QStringList list;
    for (int i = 0; i < grid->topLevelItemCount(); ++i)
        list << grid->topLevelItem(i)->text(0);
    return list;
}

void StoreChoice(int appnum, const QString& kind)
{
    auto reg = OpenRegistry();
    WriteRegInteger(*reg, Section, QStringLiteral("APPNUM"), appnum);
    WriteRegString(*reg, Section, QStringLiteral("DOKTYP"), kind);
}

} // namespace

class TestDocumentNew : public KcTest::TestBase {
    Q_OBJECT
    QTemporaryDir dir;
    QString templ;
    std::unique_ptr<KcTest::AddressDb> m_db;

    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }

private slots:
    void cleanup()
    {
        RemovePrivateTempFolder();
        m_db.reset();
    }

    void init()
    {
        KcTest::TestBase::init();
        m_db = std::make_unique<KcTest::AddressDb>();
        TempFolder = dir.filePath(QStringLiteral("Temp"));
        CreateTempFolder();
        DocumentsFolder = dir.filePath(QStringLiteral("Dokumente"));
        QDir(DocumentsFolder).removeRecursively();
        templ = dir.filePath(QStringLiteral("Brief.dotx"));
        QVERIFY(WriteTemplate(templ));
        OfficeTemplates = {};
        OfficeTemplates[2] = dir.filePath(QStringLiteral("Rechnung.dotx"));
        OfficeTemplates[4] = QStringLiteral("   ");
        OfficeTemplates[6] = templ;
        LastAddressValues[size_t(AddressPlaceholders().indexOf(QStringLiteral("Firma")))] =
            QStringLiteral("Muster GmbH");
    }

    // Only the third and the seventh template entry set (the fifth blank):
    // "Standard", "Neue Word Datei", then the two paths as 1002 and 1006.
    void choices()
    {
        const QList<TDocumentChoice> rows = FillDocumentChoices();
        QList<int> numbers;
        for (const TDocumentChoice& row : rows)
            numbers << row.APPNUM;
        QCOMPARE(numbers, (QList<int>{1, 100, 1002, 1006}));
        QCOMPARE(rows[1].APPTYP, QStringLiteral("MS_Word"));
        QCOMPARE(rows[1].APPPAT, QString());
        QCOMPARE(rows[3].APPPAT, templ);
        KcTest::SelfClosing<TDK_DocumentNew_Form> chooser;
        QCOMPARE(Captions(chooser->GridChoices),
                 (QStringList{QStringLiteral("Standard"), QStringLiteral("Neue Word Datei"), OfficeTemplates[2], templ}));
    }

    void storedChoice_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("focused");
        QTest::addColumn<bool>("link");
        QTest::newRow("template as link") << 1006 << "LNK" << 1006 << true;
        QTest::newRow("row gone") << 1003 << "FIL" << 1 << false;
        QTest::newRow("other kind text") << 100 << "WEB" << 100 << false;
    }

    // The row and kind of the last time, stored again when the chooser
    // closes.
    void storedChoice()
    {
        QFETCH(int, stored);
        QFETCH(QString, kind);
        QFETCH(int, focused);
        QFETCH(bool, link);
        StoreChoice(stored, kind);
        {
            KcTest::SelfClosing<TDK_DocumentNew_Form> chooser;
            QCOMPARE(chooser->FocusedAPPNUM(), focused);
            QCOMPARE(chooser->RadioLNK->isChecked(), link);
            QCOMPARE(chooser->RadioFIL->isChecked(), !link);
            chooser->GridChoices->setCurrentItem(chooser->GridChoices->topLevelItem(2));
            (link ? chooser->RadioFIL : chooser->RadioLNK)->setChecked(true);
        }
        auto reg = OpenRegistry();
        QCOMPARE(ReadRegInteger(*reg, Section, QStringLiteral("APPNUM"), 0), 1002);
        QCOMPARE(ReadRegString(*reg, Section, QStringLiteral("DOKTYP")), link ? QStringLiteral("FIL") : QStringLiteral("LNK"));
    }

    // A template for an address: the subject is asked, the file is made in
    // the documents folder under the subject's name with the address filled
    // in and opened on the desktop; closed unsaved, the file goes again.
    void templateForAddress()
    {
        KcTest::UrlCatcher urls;
        StoreChoice(1006, QStringLiteral("LNK"));
        QString made;
        QString body;
        QString state;
        KcTest::SelfClosing<TDK_DocumentNew_Form> chooser;
        chooser->LoadREFNUM(QStringLiteral("ADR"), 7, QString(), -1);
        KcTest::OnNextModal([&](QWidget* w) {
            auto* caption = qobject_cast<TGlobal_Caption_Form*>(w);
            QVERIFY(caption);
            KcTest::OnNextModal([&](QWidget* w2) {
                auto* office = qobject_cast<TDK_DocumentOffice_Form*>(w2);
                QVERIFY(office);
                QTRY_VERIFY(!office->DocumentFile().isEmpty());
                made = office->DocumentFile();
                body = Body(made);
                state = office->LabelState->text();
                // The window shows its wrapped hint and the whole path.
                QVERIFY(office->height() >= office->layout()->totalHeightForWidth(office->width()));
                QVERIFY(office->LabelFile->width() >= office->LabelFile->sizeHint().width());
            });
            caption->EditCaption->setText(QStringLiteral("Angebot"));
            caption->BitBtnOK->click();
        });
        // The chooser opens wide enough for a template's path.
        QVERIFY(chooser->width() >= 480);
        chooser->ButtonOK->click();
        QCOMPARE(made, QDir(DocumentsFolder).filePath(QStringLiteral("Angebot.docx")));
        QVERIFY2(body.contains(QStringLiteral("An Muster GmbH")), qPrintable(body));
        QCOMPARE(state, QStringLiteral("Noch nicht gespeichert."));
        QCOMPARE(urls.Urls, QList<QUrl>{QUrl::fromLocalFile(made)});
        QVERIFY(!QFileInfo::exists(made));
        // The chooser closed after the window.
        QVERIFY(chooser->isHidden());
    }

    // Cancelling the subject keeps the chooser open on the same row.
    void subjectCancelled()
    {
        StoreChoice(1006, QStringLiteral("FIL"));
        KcTest::SelfClosing<TDK_DocumentNew_Form> chooser;
        chooser->LoadREFNUM(QStringLiteral("ADR"), 7, QString(), -1);
        chooser->show();
        KcTest::OnNextModal([](QWidget* w) { QVERIFY(qobject_cast<TGlobal_Caption_Form*>(w)); });
        chooser->ButtonOK->click();
        QCOMPARE(LastDialogResult, 0);
        QVERIFY(chooser.get() && chooser->isVisible());
        QCOMPARE(chooser->FocusedAPPNUM(), 1006);
        QVERIFY(!QDir(DocumentsFolder).exists() || QDir(DocumentsFolder).isEmpty());
    }

    // Not for an address: no subject is asked, the placeholders stay.
    void templateForProject()
    {
        KcTest::UrlCatcher urls;
        KcTest::SelfClosing<TDK_DocumentOffice_Form> office;
        office->LoadOffice(QStringLiteral("FIL"), QStringLiteral("PRJ"), 3, QString(), -1, QStringLiteral("MS_Word"),
                           templ, QString());
        QVERIFY(office->StartOffice());
        QCOMPARE(office->DocumentFile(), QDir(DocumentsFolder).filePath(QStringLiteral("Brief.docx")));
        QVERIFY(Body(office->DocumentFile()).contains(QStringLiteral("An &lt;&lt;Firma&gt;&gt;")));
    }

    // The file saved in the word processor: closing the window asks whether
    // to take it in; "Nein" keeps the file and makes no document.
    void savedFileAsked()
    {
        KcTest::UrlCatcher urls;
        auto* office = new TDK_DocumentOffice_Form;
        QPointer<TDK_DocumentOffice_Form> alive(office);
        office->LoadOffice(QStringLiteral("FIL"), QStringLiteral("ADR"), 7, QString(), -1, QStringLiteral("MS_Word"),
                           QString(), QString());
        QVERIFY(office->StartOffice());
        const QString file = office->DocumentFile();
        QCOMPARE(file, QDir(DocumentsFolder).filePath(QStringLiteral("Dokument.docx")));
        QVERIFY(!office->FileSaved());
        QFile f(file);
        QVERIFY(f.open(QIODevice::Append));
        f.write("gespeichert");
        f.close();
        QTRY_VERIFY(office->FileSaved());
        {
            KcTest::BoxAnswerer boxes({QMessageBox::Cancel, QMessageBox::No});
            office->close();
            QVERIFY(alive);
            QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Die Datei wurde gespeichert. Als Dokument übernehmen?")});
            office->close();
            QCOMPARE(boxes.Texts.size(), 2);
        }
        QVERIFY(alive->isHidden());
        delete office;
        QVERIFY(QFileInfo::exists(file));
    }

    void standardRecord_data()
    {
        QTest::addColumn<bool>("link");
        QTest::addColumn<QString>("kind");
        QTest::newRow("Datei") << false << "FIL";
        QTest::newRow("Dateiverweis") << true << "LNK";
    }

    // "Standard" opens the document editor on a new document of the kind
    // chosen, for the record the chooser was opened for.
    void standardRecord()
    {
        QFETCH(bool, link);
        QFETCH(QString, kind);
        StoreChoice(1, link ? QStringLiteral("LNK") : QStringLiteral("FIL"));
        KcTest::SelfClosing<TDK_DocumentNew_Form> chooser;
        chooser->LoadREFNUM(QStringLiteral("PRJ"), 3, QStringLiteral("VOR"), 12);
        bool editor = false;
        KcTest::OnNextModal([&](QWidget* w) { editor = qobject_cast<TDK_DocumentEdit_Form*>(w); });
        chooser->ButtonOK->click();
        QVERIFY(editor);
        QCOMPARE(Committed(QStringLiteral("select DOKTYP, DOKTXT, REFTYP, REFNUM, RTY_02, RNU_02 from T_DK00001")),
                 QStringList{kind + QStringLiteral("|Neues Dokument|PRJ|3|VOR|12")});
    }

    void takeOver_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("row");
        QTest::newRow("Datei: stored, titled with the file name")
            << "FIL" << "FIL|Angebot.docx|Angebot.docx|.DOCX|null|ADR|7";
        QTest::newRow("Dateiverweis: a link titled with the subject") << "LNK" << "LNK|Angebot|null|null|Angebot.docx|ADR|7";
    }

    // "Übernehmen" after the file was saved: the document editor takes the
    // file in as a new document of the chosen kind for the address.
    void takeOver()
    {
        QFETCH(QString, kind);
        QFETCH(QString, row);
        KcTest::UrlCatcher urls;
        auto* office = new TDK_DocumentOffice_Form;
        QPointer<TDK_DocumentOffice_Form> alive(office);
        office->LoadOffice(kind, QStringLiteral("ADR"), 7, QString(), -1, QStringLiteral("MS_Word"), templ,
                           QStringLiteral("Angebot"));
        QVERIFY(office->StartOffice());
        const QString file = office->DocumentFile();
        QFile f(file);
        QVERIFY(f.open(QIODevice::Append));
        f.write("gespeichert");
        f.close();
        bool editor = false;
        KcTest::OnNextModal([&](QWidget* w) { editor = qobject_cast<TDK_DocumentEdit_Form*>(w); });
        office->ButtonTakeOver->click();
        QVERIFY(editor);
        QVERIFY(alive->isHidden());
        delete office;
        QCOMPARE(Committed(QStringLiteral("select DOKTYP, DOKTXT, FILNAM, FILEXT, LNKNAM, REFTYP, REFNUM from T_DK00001")),
                 QStringList{row});
        if (kind == QLatin1String("LNK"))
            QCOMPARE(Committed(QStringLiteral("select LNKDIR from T_DK00001")), QStringList{DocumentsFolder});
        else
            QCOMPARE(Committed(QStringLiteral("select count(*) from T_DK00002")), QStringList{QStringLiteral("1")});
        QVERIFY(QFileInfo::exists(file));
    }

    // Through the program's registration: the contact editor's "Neues
    // Dokument" puts the contact's address into the values of the templates
    // and opens the chooser for that address.
    void contactEditorOpensChooser()
    {
        KcTest::ExecCommitted(m_db->Transaction(), QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, "
                                                                  "FIRNAM, NACNAM) values (1, 10, -1, 'Abel GmbH', 'Abel')"));
        RegisterArchiveSubsystem();
        StoreChoice(1, QStringLiteral("FIL"));
        UserMODARC = true;
        TKT_ContactEdit_Form contact;
        QVERIFY(contact.LoadKONNUM(-1, 10, false));
        bool chooser = false;
        bool editor = false;
        KcTest::OnNextModal([&](QWidget* w) {
            auto* form = qobject_cast<TDK_DocumentNew_Form*>(w);
            chooser = form;
            QVERIFY(form);
            QCOMPARE(LastAddressValue(QStringLiteral("Firma")), QStringLiteral("Abel GmbH"));
            KcTest::OnNextModal([&](QWidget* w2) { editor = qobject_cast<TDK_DocumentEdit_Form*>(w2); });
            form->ButtonOK->click();
        });
        contact.PopupNewDocument->trigger();
        QVERIFY(chooser);
        QVERIFY(editor);
        QCOMPARE(Committed(QStringLiteral("select DOKTYP, REFTYP, REFNUM from T_DK00001")),
                 QStringList{QStringLiteral("FIL|ADR|10")});
        contact.close();
    }

    // A template that cannot be used, chosen in the chooser: the message
    // names the template and the reason, and no document is made.
    void failedTemplateMakesNoDocument()
    {
        KcTest::UrlCatcher urls;
        const QString broken = dir.filePath(QStringLiteral("Kaputt.docx"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PK kein Word-Dokument");
        f.close();
        OfficeTemplates[6] = broken;
        StoreChoice(1006, QStringLiteral("FIL"));
        KcTest::BoxAnswerer boxes;
        KcTest::SelfClosing<TDK_DocumentNew_Form> chooser;
        chooser->LoadREFNUM(QStringLiteral("PRJ"), 3, QString(), -1);
        chooser->ButtonOK->click();
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY2(boxes.Texts[0].contains(broken) && boxes.Texts[0].contains(QStringLiteral("beschädigt")),
                 qPrintable(boxes.Texts[0]));
        QCOMPARE(Committed(QStringLiteral("select count(*) from T_DK00001")), QStringList{QStringLiteral("0")});
        QVERIFY(urls.Urls.isEmpty());
        QVERIFY(!QDir(DocumentsFolder).exists() || QDir(DocumentsFolder).isEmpty());
    }
};

KC_TEST_MAIN(TestDocumentNew)
#include "tst_documentnew.moc"
