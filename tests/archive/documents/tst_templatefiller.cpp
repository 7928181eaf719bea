// The document maker: placeholders split over runs are filled in the body
// and in text boxes and stay in page headers, each range searched only for
// the placeholders it holds in their exact case; the subject property; a
// template becomes a document; a missing, damaged or unconvertible template
// names the file and the reason and writes no document.
#include "support/TestMain.h"

#include "archive/documents/DK_TemplateFiller.h"
#include "core/layout/Global_Address.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace kc::archive;

namespace {

const QByteArray Head = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const QByteArray WordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// Of the two main part types, neither contains the other: they differ in "document.main" against
// "template.main". That lets a plain search in [Content_Types].xml tell a document from a
// template.
const QByteArray DocumentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
const QByteArray TemplateType = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";

// The text goes into the XML as it stands, so callers pass it escaped: "&lt;&lt;Ort&gt;&gt;" for
// <<Ort>>. xml:space="preserve" keeps blanks at the edges of a run, as in "&gt; in ", where the
// blanks belong to the sentence.
QByteArray Run(const QByteArray& text, bool bold = false)
{
    // The conditional yields a plain character pointer. Wrapped in QByteArray it can be joined
    // with +, which two string literals cannot.
    return "<w:r>" + QByteArray(bold ? "<w:rPr><w:b/></w:rPr>" : "") + "<w:t xml:space=\"preserve\">" + text +
           "</w:t></w:r>";
}

QByteArray Paragraph(const QByteArray& runs) { return "<w:p>" + runs + "</w:p>"; }

// A floating text box as the word processor writes it: the shape and, for
// older readers, the same text again in a VML fallback.
QByteArray TextBox(const QByteArray& paragraphs)
{
    // The same content is written twice, into the shape and into the fallback, so a box with one
    // paragraph puts two paragraphs into the document, besides the one that holds the box.
    const QByteArray content = "<w:txbxContent>" + paragraphs + "</w:txbxContent>";
    return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><a:graphic><a:graphicData>"
           "<wps:wsp><wps:txbx>" +
           content +
           "</wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>"
           "<mc:Fallback><w:pict><v:shape><v:textbox>" +
           content + "</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}

QByteArray Document(const QByteArray& body)
{
    // Each prefix used by the helpers is declared here, because a namespace-aware reader stops
    // with an error at an undeclared one. The section's rId2 must match the Id in
    // word/_rels/document.xml.rels, which leads to header1.xml.
    return Head + "<w:document xmlns:w=\"" + WordNs +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
           " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
           " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
           " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
           " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
           " xmlns:v=\"urn:schemas-microsoft-com:vml\" mc:Ignorable=\"wps\"><w:body>" +
           body + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId2\"/></w:sectPr></w:body></w:document>";
}

// Like the text of Run, the subject must come escaped. The title is fixed and differs from the
// subjects the tests use.
QByteArray Core(const QByteArray& subject)
{
    return Head +
           "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
           " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Brief</dc:title><dc:subject>" +
           subject + "</dc:subject></cp:coreProperties>";
}

// Built at program start from Head and WordNs. Objects of one source file are initialised from top
// to bottom, so this line has to stay below both constants, or it would join byte arrays that are
// not constructed yet.
const QByteArray Header = Head + "<w:hdr xmlns:w=\"" + WordNs + "\">" + Paragraph(Run("&lt;&lt;Firma&gt;&gt;")) + "</w:hdr>";

// A template package of our own making with the given main part and subject.
QList<QPair<QString, QByteArray>> Template(const QByteArray& document, const QByteArray& subject,
                                          const QByteArray& mainType = TemplateType)
{
    // The part names, the overrides and the relationship targets have to agree with one another
    // when a part is renamed or added. Only the type of word/document.xml varies: with
    // DocumentType the same package is an ordinary document. Word parts need their own override
    // because the default for "xml" is just application/xml.
    return {
        {"[Content_Types].xml",
         Head + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                R"(<Default Extension="xml" ContentType="application/xml"/>)"
                R"(<Override PartName="/word/document.xml" ContentType=")" +
             mainType +
             R"("/><Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>)"
             R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/></Types>)"},
        {"_rels/.rels",
         Head + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
                R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
                R"(</Relationships>)"},
        {"word/_rels/document.xml.rels",
         Head + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
                R"(</Relationships>)"},
        {"word/document.xml", document},
        {"word/header1.xml", Header},
        {"docProps/core.xml", Core(subject)},
    };
}

// The text of each paragraph (tabs as "\t"), in the order the paragraphs
// end: a text box's paragraphs come before the paragraph that holds it.
QStringList Paragraphs(const QByteArray& xml)
{
    QStringList done;
    // A stack of the paragraphs not yet closed, the innermost last. For a text box the outer
    // paragraph is pushed first and the inner one above it; the inner text goes to the top entry,
    // and the inner paragraph is finished while the outer one still waits with its own, empty
    // text.
    QStringList open;
    QXmlStreamReader r(xml);
    bool inText = false;
    while (!r.atEnd()) {
        r.readNext();
        // Other vocabularies in the document could have elements called "p" or "t" too, so the
        // namespace is compared and not just the local name. Character data has no namespace,
        // which is why the last branch below relies on inText alone.
        const bool word = r.namespaceUri() == QLatin1String(WordNs);
        if (r.isStartElement() && word) {
            if (r.name() == QLatin1String("p"))
                open.append(QString());
            else if (r.name() == QLatin1String("t"))
                inText = true;
            else if (r.name() == QLatin1String("tab"))
                open.last() += QLatin1Char('\t');
        } else if (r.isEndElement() && word) {
            if (r.name() == QLatin1String("p"))
                done.append(open.takeLast());
            else if (r.name() == QLatin1String("t"))
                inText = false;
        } else if (r.isCharacters() && inText) {
            // Appending joins all runs of a paragraph, so the result does not depend on how the
            // text is divided into runs. Text and tabs must lie inside a paragraph, as open.last()
            // needs an entry.
            open.last() += r.text();
        }
    }
    return done;
}

// The w:t texts of the runs that are bold.
QStringList BoldTexts(const QByteArray& xml)
{
    // Works as a small state machine: a new run clears the flag, a w:b sets it, and the text that
    // follows takes it over. This relies on the run properties standing before the text, the order
    // in which Run writes them.
    QStringList texts;
    QXmlStreamReader r(xml);
    bool bold = false;
    bool inText = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("r"))
            bold = false;
        else if (r.isStartElement() && r.name() == QLatin1String("b"))
            bold = true;
        else if (r.isStartElement() && r.name() == QLatin1String("t"))
            inText = bold;
        else if (r.isEndElement() && r.name() == QLatin1String("t"))
            inText = false;
        else if (r.isCharacters() && inText)
            texts.append(r.text().toString());
    }
    return texts;
}

QByteArray Part(const QString& file, const QString& part)
{
    QByteArray data;
    // A part that cannot be read gives a marker text instead of nothing, so a failed comparison
    // shows the difference between an absent part and an empty one.
    if (!ReadDocumentPackagePart(file, part, data))
        return QByteArray("(missing)");
    return data;
}

void SetAddressValue(const char* name, const char* value)
{
    // AddressPlaceholders and LastAddressValues run in parallel: the position of the name is the
    // position of its value. An unknown name gives -1, which must be caught before the cast to
    // size_t turns it into a huge index.
    const qsizetype i = AddressPlaceholders().indexOf(QString::fromUtf8(name));
    QVERIFY(i >= 0);
    LastAddressValues[size_t(i)] = QString::fromUtf8(value);
}

} // namespace

// The temporary folder lives as long as the test object, so files made by one test function are
// still there for the next ones. New tests need file names of their own unless they mean to
// overwrite.
class TestTemplateFiller : public KcTest::TestBase {
    Q_OBJECT
    QTemporaryDir dir;

    QString MakeTemplate(const QString& name, const QList<QPair<QString, QByteArray>>& parts)
    {
        const QString file = dir.filePath(name);
        QString error;
        // A failure is only logged here: QVERIFY returns without a value and cannot be used in a
        // function that returns the file name.
        if (!WriteDocumentPackage(file, parts, &error))
            qWarning() << error;
        return file;
    }

private slots:
    void init()
    {
        // Qt Test calls init before each test function and each data row. This slot takes the
        // place of the base class's one, so the base class's set-up has to be called by hand.
        KcTest::TestBase::init();
        // The ampersand is there on purpose of the check: it must be escaped when the value is put
        // into the XML, or the document could no longer be read back. The umlaut does the same for
        // the encoding.
        SetAddressValue("Firma", "Muster & Söhne GmbH");
        SetAddressValue("Vorname", "Erika");
        SetAddressValue("Nachname", "Muster");
        SetAddressValue("Ort", "Bonn");
    }

    // The body and text boxes are filled, placeholders split over runs
    // included (the value takes the look of the run where the placeholder
    // begins); the page header keeps its placeholder; a range that holds a
    // placeholder only in another case keeps it, one that holds it in its
    // own case gets every spelling replaced.
    void fillsBodyAndTextBoxesNotHeaders()
    {
        // In the first paragraph <<Firma>> spans three runs: "Firma: <<Fir", "ma>" and "> in ".
        // The last one must keep " in ". <<BETREFF>> is replaced because <<Betreff>> stands in the
        // body as well, but <<ORT>> in the text box stays although the body holds <<Ort>>: the
        // text box does not count as part of the body's range.
        const QByteArray body =
            Paragraph(Run("Firma: &lt;&lt;Fir", true) + Run("ma&gt;") + Run("&gt; in ") + Run("&lt;&lt;Ort&gt;&gt;")) +
            Paragraph(Run("Betreff: &lt;&lt;BETREFF&gt;&gt; / &lt;&lt;Betreff&gt;&gt;")) +
            Paragraph(Run("&lt;&lt;NACHNAME&gt;&gt;")) +
            Paragraph(Run("Name:") + "<w:r><w:tab/></w:r>" + Run("&lt;&lt;Vor") + Run("name&gt;&gt;")) +
            Paragraph(TextBox(Paragraph(Run("&lt;&lt;") + Run("Firma&gt;&gt;")))) +
            Paragraph(TextBox(Paragraph(Run("&lt;&lt;ORT&gt;&gt;"))));
        const QString file = MakeTemplate(QStringLiteral("brief.dotx"), Template(Document(body), "&lt;&lt;Betreff&gt;&gt;"));
        const QString target = dir.filePath(QStringLiteral("brief.docx"));
        QString error;
        QVERIFY2(MakeDocumentFromTemplate(file, target, DocumentReplaceTexts(QStringLiteral("Angebot")),
                                          QStringLiteral("Angebot"), &error),
                 qPrintable(error));

        const QByteArray document = Part(target, QStringLiteral("word/document.xml"));
        // Ten entries: four plain body paragraphs, then three for each of the two text boxes,
        // namely the shape's copy, the fallback's copy and the empty paragraph around them.
        const QStringList expected = {
            QStringLiteral("Firma: Muster & Söhne GmbH in Bonn"),
            QStringLiteral("Betreff: Angebot / Angebot"),
            QStringLiteral("<<NACHNAME>>"),
            QStringLiteral("Name:\tErika"),
            QStringLiteral("Muster & Söhne GmbH"), // the text box ...
            QStringLiteral("Muster & Söhne GmbH"), // ... its copy for older readers
            QString(),                             // ... and the paragraph holding it
            QStringLiteral("<<ORT>>"),
            QStringLiteral("<<ORT>>"),
            QString(),
        };
        QCOMPARE(Paragraphs(document), expected);
        // Only the first run is bold. The single entry shows that the whole value went into that
        // run and that " in Bonn" stayed outside it; a value spread over the three runs would give
        // a shorter bold text.
        QCOMPARE(BoldTexts(document), QStringList{QStringLiteral("Firma: Muster & Söhne GmbH")});
        QCOMPARE(Part(target, QStringLiteral("word/header1.xml")), Header);
        // A document, no longer a template.
        const QByteArray types = Part(target, QStringLiteral("[Content_Types].xml"));
        // Both checks are needed: the new type must be there and the old one gone, as a leftover
        // override would still declare a template.
        QVERIFY(types.contains(DocumentType));
        QVERIFY(!types.contains(TemplateType));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".part")));
    }

    void subject_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("expected");
        // The stored values are escaped XML, the expected ones are what a reader gives back. The
        // second row shows that the whole property is compared: one more word after the
        // placeholder and it stays untouched.
        QTest::newRow("placeholder") << QByteArray("&lt;&lt;Betreff&gt;&gt;") << true << "Angebot";
        QTest::newRow("placeholder with more") << QByteArray("&lt;&lt;Betreff&gt;&gt; 2026") << true
                                               << "<<Betreff>> 2026";
        QTest::newRow("other case") << QByteArray("&lt;&lt;BETREFF&gt;&gt;") << true << "<<BETREFF>>";
        QTest::newRow("other subject") << QByteArray("Rundschreiben") << true << "Rundschreiben";
        QTest::newRow("not for an address") << QByteArray("&lt;&lt;Betreff&gt;&gt;") << false << "<<Betreff>>";
    }

    // The subject property takes the subject only when it reads exactly the
    // placeholder, and only when placeholders are filled.
    void subject()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, replace);
        QFETCH(QString, expected);
        const QString file = MakeTemplate(QStringLiteral("betreff.docx"),
                                          Template(Document(Paragraph(Run("Text"))), stored, DocumentType));
        // Each row uses the same two file names, so from the second row on the target already
        // exists and a successful run has to replace it. Otherwise the row would read the subject
        // of the row before.
        const QString target = dir.filePath(QStringLiteral("betreff-neu.docx"));
        QString error;
        // The subject is passed twice: within the list for the placeholders in the text, and by
        // itself for the property. An empty list means that nothing is filled, so the property
        // keeps its placeholder although a subject is given.
        QVERIFY2(MakeDocumentFromTemplate(file, target,
                                          replace ? DocumentReplaceTexts(QStringLiteral("Angebot"))
                                                  : QList<TReplaceText>(),
                                          QStringLiteral("Angebot"), &error),
                 qPrintable(error));
        QXmlStreamReader r(Part(target, QStringLiteral("docProps/core.xml")));
        QString subject = QStringLiteral("(none)");
        // readNextStartElement returns false at each end tag, for instance after the title, so the
        // second condition carries the loop on to the next sibling. The body can therefore also
        // run on an end tag, hence the check for a start element.
        while (r.readNextStartElement() || !r.atEnd())
            if (r.isStartElement() && r.name() == QLatin1String("subject"))
                subject = r.readElementText();
        QCOMPARE(subject, expected);
    }

    // Without a template: a blank document that the word processor can open.
    void blankDocument()
    {
        const QString target = dir.filePath(QStringLiteral("leer.docx"));
        QString error;
        QVERIFY2(MakeDocumentFromTemplate(QString(), target, {}, QString(), &error), qPrintable(error));
        // A list with one empty text, not an empty list: the blank document has exactly one
        // paragraph with nothing in it.
        QCOMPARE(Paragraphs(Part(target, QStringLiteral("word/document.xml"))), QStringList{QString()});
        QVERIFY(Part(target, QStringLiteral("[Content_Types].xml")).contains(DocumentType));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: the file is not made
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "fehlt.docx" << QByteArray() << "Die Datei ist nicht vorhanden.";
        QTest::newRow("not a package") << "kaputt.docx" << QByteArray("PK\x03\x04 kein Archiv")
                                       << "Die Datei ist beschädigt oder kein Word-Dokument.";
        // "broken-main" and "no-main" are markers and are not written to the file: refused()
        // builds a whole package for them and then spoils or drops its main part. The other
        // non-empty contents are written byte for byte.
        QTest::newRow("main part broken") << "halb.docx" << QByteArray("broken-main")
                                          << "Der Teil \"word/document.xml\" ist beschädigt.";
        QTest::newRow("no main part") << "ohne.docx" << QByteArray("no-main")
                                      << "Der Teil \"word/document.xml\" fehlt.";
        QTest::newRow("other format") << "brief.odt" << QByteArray("text")
                                      << "Nur Word-Vorlagen (.docx, .dotx, .doc, .dot) können verwendet werden.";
        // Just the beginning of the reason is given, which is enough because refused() looks for
        // it inside the message.
        QTest::newRow("doc without converter") << "alt.doc" << QByteArray("\xD0\xCF\x11\xE0")
                                               << "Vorlagen im Format .doc und .dot werden mit LibreOffice umgewandelt";
    }

    // A template that cannot be used: the message names the template and
    // the reason, and no document is written (an existing file of the
    // target's name stays as it was).
    void refused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // Points to a program that does not exist in the temporary folder, so the .doc row finds
        // no converter even on a machine where LibreOffice is installed.
        OfficeConverterProgram = dir.filePath(QStringLiteral("kein-soffice"));
        const QString file = dir.filePath(name);
        QFile::remove(file);
        if (content == "broken-main" || content == "no-main") {
            auto parts = Template(Document(Paragraph(Run("&lt;&lt;Firma&gt;&gt;"))), "x", DocumentType);
            // Runs from the end so that removing an entry does not shift those still to be
            // visited. In the "no-main" case the content types and relationships go on naming the
            // part that is gone; in the other case the XML breaks off with its elements open.
            for (qsizetype i = parts.size() - 1; i >= 0; --i)
                if (parts[i].first == QLatin1String("word/document.xml")) {
                    if (content == "no-main")
                        parts.removeAt(i);
                    else
                        parts[i].second = Head + "<w:document><w:body><w:p>";
                }
            QVERIFY(WriteDocumentPackage(file, parts, nullptr));
        } else if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QString target = dir.filePath(QStringLiteral("ziel.docx"));
        QFile old(target);
        // The target exists beforehand with known content. It is closed before the call, so that
        // "vorher" is really on disk and no open handle is in the way.
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("vorher");
        old.close();

        QString error;
        QVERIFY(!MakeDocumentFromTemplate(file, target, DocumentReplaceTexts(QStringLiteral("Angebot")),
                                          QStringLiteral("Angebot"), &error));
        // The path is looked for in the form in which it was passed, with forward slashes and
        // within straight quotes.
        QVERIFY2(error.contains(QStringLiteral("\"") + file + QStringLiteral("\"")), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("vorher"));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".part")));
    }

    // Writing fails midway (the target's folder is missing): the message
    // names the target, nothing is left behind.
    void targetNotWritable()
    {
        const QString file = MakeTemplate(QStringLiteral("gut.docx"),
                                          Template(Document(Paragraph(Run("Text"))), "x", DocumentType));
        // No test makes the folder "fehlt", and the call is not expected to create it. The
        // template itself is in order, so the failure can only come from the target.
        const QString target = dir.filePath(QStringLiteral("fehlt/neu.docx"));
        QString error;
        QVERIFY(!MakeDocumentFromTemplate(file, target, {}, QString(), &error));
        QVERIFY2(error.contains(QStringLiteral("kann nicht geschrieben werden")), qPrintable(error));
        QVERIFY2(error.contains(target), qPrintable(error));
        QVERIFY(!QFileInfo::exists(target));
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("expected");
        // The subject comes first, and its slash becomes an underscore since it would otherwise
        // split the path. A subject of blanks counts as none: the template's name is used, losing
        // only its last ending, so "brief.v2.dotx" gives "brief.v2".
        QTest::newRow("subject") << "Angebot 12/2026" << "/v/brief.dotx" << "Angebot 12_2026.docx";
        QTest::newRow("template") << "  " << "/v/brief.v2.dotx" << "brief.v2.docx";
        QTest::newRow("nothing") << "" << "" << "Dokument.docx";
        QTest::newRow("taken") << "vorhanden" << "" << "vorhanden (2).docx";
    }

    void fileName()
    {
        QFETCH(QString, subject);
        QFETCH(QString, templ);
        QFETCH(QString, expected);
        // Makes the name of the "taken" row occupied, which leads to " (2)". The other rows must
        // expect names that no test leaves in the shared folder: brief.docx, for example, is
        // written by fillsBodyAndTextBoxesNotHeaders.
        QFile taken(dir.filePath(QStringLiteral("vorhanden.docx")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        QCOMPARE(NewDocumentFileName(dir.path(), subject, templ), dir.filePath(expected));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included here, below the class.
KC_TEST_MAIN(TestTemplateFiller)
#include "tst_templatefiller.moc"
