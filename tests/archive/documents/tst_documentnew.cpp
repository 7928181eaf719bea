// The new-document chooser and the window beside the word processor: the
// rows of the configured templates, the stored row and kind, the subject
// asked for an address, the file made from the template and opened on the
// desktop, a template that cannot be used, and the question when a saved
// file's window closes.
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"
#include "support/UrlCatcher.h"

#include "archive/documents/DK_DocumentNew.h"
#include "archive/documents/DK_DocumentOffice.h"
#include "archive/documents/DK_TemplateFiller.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Caption.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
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

private slots:
    void init()
    {
        KcTest::TestBase::init();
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
            });
            caption->EditCaption->setText(QStringLiteral("Angebot"));
            caption->BitBtnOK->click();
        });
        chooser->ButtonOK->click();
        QCOMPARE(made, QDir(DocumentsFolder).filePath(QStringLiteral("Angebot.docx")));
        QVERIFY2(body.contains(QStringLiteral("An Muster GmbH")), qPrintable(body));
        QCOMPARE(state, QStringLiteral("Noch nicht gespeichert."));
        QCOMPARE(urls.Urls, QList<QUrl>{QUrl::fromLocalFile(made)});
        QVERIFY(!QFileInfo::exists(made));
        // The chooser closed after the window, and freed itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!chooser.get());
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

    // A template that cannot be used: the message names it and says why,
    // no file is made and nothing is opened.
    void damagedTemplate()
    {
        KcTest::UrlCatcher urls;
        const QString broken = dir.filePath(QStringLiteral("Kaputt.docx"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kein Word-Dokument");
        f.close();
        KcTest::BoxAnswerer boxes;
        KcTest::SelfClosing<TDK_DocumentOffice_Form> office;
        office->LoadOffice(QStringLiteral("FIL"), QStringLiteral("ADR"), 7, QString(), -1, QStringLiteral("MS_Word"),
                           broken, QStringLiteral("Angebot"));
        QVERIFY(!office->StartOffice());
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY2(boxes.Texts[0].contains(broken), qPrintable(boxes.Texts[0]));
        QVERIFY2(boxes.Texts[0].contains(QStringLiteral("beschädigt")), qPrintable(boxes.Texts[0]));
        QVERIFY(office->DocumentFile().isEmpty());
        QVERIFY(QDir(DocumentsFolder).isEmpty());
        QVERIFY(urls.Urls.isEmpty());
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        QVERIFY(QFileInfo::exists(file));
    }
};

KC_TEST_MAIN(TestDocumentNew)
#include "tst_documentnew.moc"
