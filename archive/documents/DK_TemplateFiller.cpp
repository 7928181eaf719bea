/*
 * Makes a .docx from a Word template, or a blank one, by changing XML parts inside the zip
 * package. MakeDocumentFromTemplate gives MakeDocument a temporary folder; there an old .doc or
 * .dot is converted, the content type, main text and subject property are edited in memory, and
 * the changed parts are written into a copy that is at last moved to the target. Other parts, such
 * as headers and footers, stay as they are. Helpers fail by throwing TFillerError, which the
 * public functions that read or write packages turn into false. DocumentReplaceTexts needs
 * LastAddressValues filled beforehand.
 */
#include "archive/documents/DK_TemplateFiller.h"

#include "core/language/Global_Language.h"
#include "core/layout/Global_Address.h"
#include "platform/state/GlobalsReset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <pugixml.hpp>
#include <zip.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

// Path of the LibreOffice program; while it is empty, ConvertTemplate looks for soffice on the
// search path.
QString kc::archive::OfficeConverterProgram;

// The maker's own helpers, in a namespace of their own (the units of a
// folder are compiled together).
namespace kc::archive::filler {

using kc::archive::TReplaceText;

// A failure of the maker; its text is the translated reason.
struct TFillerError : std::runtime_error {
    explicit TFillerError(const QString& reason) : std::runtime_error(reason.toStdString()), Reason(reason) {}
    QString Reason;
};

// As it never returns, callers go on without a test of their own, as Read does with the opened
// part.
[[noreturn]] void Refuse(const QString& reason) { throw TFillerError(reason); }

QString PartReason(const char* text, const QString& part)
{
    return TranslateFormat(QString::fromUtf8(text), {part});
}

// A .docx and a .dotx differ in this content type of the main part; MakeDocumentType puts the
// first in place of the second.
const char* const DocumentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
const char* const TemplateType = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
const char* const WordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A package opened for reading.
class TDocumentPackage {
public:
    explicit TDocumentPackage(const QString& file)
    {
        int error = 0;
        // ZIP_CHECKCONS refuses an archive whose directory and entry headers disagree already on
        // opening.
        m_zip = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!m_zip)
            Refuse(TranslateText(QStringLiteral("Die Datei ist beschädigt oder kein Word-Dokument.")));
    }
    ~TDocumentPackage()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    TDocumentPackage(const TDocumentPackage&) = delete;
    TDocumentPackage& operator=(const TDocumentPackage&) = delete;

    bool Has(const QString& part) const { return zip_name_locate(m_zip, part.toUtf8().constData(), 0) >= 0; }

    QByteArray Read(const QString& part) const
    {
        const QByteArray name = part.toUtf8();
        zip_stat_t st;
        if (zip_stat(m_zip, name.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            Refuse(PartReason("Der Teil \"%s\" fehlt.", part));
        // Tested on the unpacked size before the buffer is made, since a small archive can hold a
        // very large part.
        if (st.size > 256ull * 1024 * 1024)
            Refuse(PartReason("Der Teil \"%s\" ist zu groß.", part));
        zip_file_t* f = zip_fopen(m_zip, name.constData(), 0);
        if (!f)
            Refuse(PartReason("Der Teil \"%s\" ist beschädigt.", part));
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = st.size ? zip_fread(f, data.data(), st.size) : 0;
        // Closed before the length test, as Refuse would leave the handle open.
        zip_fclose(f);
        if (got != zip_int64_t(st.size))
            Refuse(PartReason("Der Teil \"%s\" ist beschädigt.", part));
        return data;
    }

private:
    zip_t* m_zip = nullptr;
};

void ParsePart(pugi::xml_document& doc, const QByteArray& data, const QString& part)
{
    // Blanks that are the only content of an element are kept: a run holding just a blank would
    // otherwise vanish and join two words. pugixml copies the buffer, so the caller may pass a
    // temporary.
    if (!doc.load_buffer(data.constData(), size_t(data.size()), pugi::parse_default | pugi::parse_ws_pcdata_single))
        Refuse(PartReason("Der Teil \"%s\" ist beschädigt.", part));
}

QByteArray SavePart(const pugi::xml_document& doc)
{
    struct Writer : pugi::xml_writer {
        QByteArray Data;
        void write(const void* data, size_t size) override { Data.append(static_cast<const char*>(data), qsizetype(size)); }
    } writer;
    // Raw output adds no line breaks or indents, which could count as text.
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.Data;
}

// Gives "p" for "w:p" and for "p"; the pointer goes into the node's own name and is valid as long
// as the document.
const char* LocalName(const pugi::xml_node& n)
{
    const char* name = n.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool IsLocal(const pugi::xml_node& n, const char* local) { return std::strcmp(LocalName(n), local) == 0; }

// The prefix under which the element's scope binds the word-processing
// namespace ("w" in every document the word processors write).
QString WordPrefix(const pugi::xml_node& root)
{
    if (std::strcmp(root.attribute("xmlns").value(), WordNs) == 0)
        return QString();
    for (const pugi::xml_attribute a : root.attributes()) {
        const char* name = a.name();
        if (std::strncmp(name, "xmlns:", 6) == 0 && std::strcmp(a.value(), WordNs) == 0)
            return QString::fromUtf8(name + 6);
    }
    return QStringLiteral("w");
}

// The main document part named by the package's relationships.
QString MainPart(const TDocumentPackage& package)
{
    const QString rels = QStringLiteral("_rels/.rels");
    if (package.Has(rels)) {
        pugi::xml_document doc;
        ParsePart(doc, package.Read(rels), rels);
        for (const pugi::xml_node r : doc.document_element().children()) {
            const QString type = QString::fromUtf8(r.attribute("Type").value());
            // Only the ending is compared, since the address before it differs between the
            // variants of the format.
            if (IsLocal(r, "Relationship") && type.endsWith(QLatin1String("/officeDocument"))) {
                QString target = QString::fromUtf8(r.attribute("Target").value());
                // Names in the zip have no leading slash: "/word/document.xml" becomes
                // "word/document.xml".
                while (target.startsWith(QLatin1Char('/')))
                    target.remove(0, 1);
                if (!target.isEmpty())
                    return target;
            }
        }
    }
    // The usual name serves packages without a usable relationship; if the part is missing, Read
    // refuses it.
    return QStringLiteral("word/document.xml");
}

// --- placeholders in the text of a paragraph ----------------------------------

// A piece of a paragraph's text: the text of a w:t element, or a tab or
// line break (no element: it is never part of a placeholder).
struct TPiece {
    // Empty for a tab or break, which tells Store to write nothing back.
    pugi::xml_node Node;
    QString Text;
};

class TParagraph {
public:
    // Text elements are matched by their full name, so the "a:t" of a drawing is not taken for a
    // "w:t". The pieces hold handles into the document, which must outlive the paragraph.
    TParagraph(const pugi::xml_node& p, const QString& prefix)
        : m_t(prefix.isEmpty() ? QByteArray("t") : (prefix + QStringLiteral(":t")).toUtf8())
    {
        Collect(p);
    }

    QString Text() const
    {
        QString text;
        for (const TPiece& piece : m_pieces)
            text += piece.Text;
        return text;
    }

    // Every occurrence of iOld, whatever its case, becomes iNew.
    void ReplaceAll(const QString& iOld, const QString& iNew)
    {
        if (iOld.isEmpty())
            return;
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = Text().indexOf(iOld, from, Qt::CaseInsensitive);
            if (at < 0)
                return;
            ReplaceAt(at, iOld.size(), iNew);
            // The search goes on behind the new text, so a value that contains the placeholder is
            // not replaced again without end.
            from = at + iNew.size();
        }
    }

private:
    void Collect(const pugi::xml_node& node)
    {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            // The paragraphs of a text box are a range of their own.
            if (IsLocal(c, "txbxContent"))
                continue;
            if (std::strcmp(c.name(), m_t.constData()) == 0) {
                m_pieces.push_back({c, QString::fromUtf8(c.child_value())});
                continue;
            }
            // One character each keeps the positions in step with the pieces, and the line feed
            // stops a placeholder from matching across a break.
            if (IsLocal(c, "tab") || IsLocal(c, "br") || IsLocal(c, "cr")) {
                m_pieces.push_back({pugi::xml_node(), QStringLiteral("\n")});
                continue;
            }
            Collect(c);
        }
    }

    // Replaces iLength characters from iAt (all in text pieces, since a
    // placeholder holds no tab or break) by iNew: the new text goes into the
    // piece where the match begins, the rest of the match leaves the pieces
    // after it, so a placeholder split over runs becomes one.
    void ReplaceAt(qsizetype iAt, qsizetype iLength, const QString& iNew)
    {
        // For the pieces "Hallo <<Na" and "me>>!" with "<<Name>>" replaced by "Eva", iAt is 6 and
        // iLength 8. The first piece loses 4 characters and becomes "Hallo Eva", the second loses
        // the other 4 and becomes "!".
        qsizetype pos = 0;
        bool first = true;
        qsizetype remaining = iLength;
        for (TPiece& piece : m_pieces) {
            const qsizetype size = piece.Text.size();
            if (remaining > 0 && iAt < pos + size) {
                const qsizetype offset = std::max<qsizetype>(0, iAt - pos);
                const qsizetype take = std::min(remaining, size - offset);
                piece.Text.remove(offset, take);
                if (first)
                    piece.Text.insert(offset, iNew);
                first = false;
                remaining -= take;
                Store(piece);
                iAt = pos + size; // continue in the next piece from its start
            }
            pos += size;
            if (remaining <= 0 && !first)
                return;
        }
    }

    static void Store(TPiece& piece)
    {
        if (!piece.Node)
            return;
        piece.Node.text().set(piece.Text.toUtf8().constData());
        // Without this attribute Word drops blanks at the ends of the text, such as the one in
        // "Hallo " before the next run.
        pugi::xml_attribute space = piece.Node.attribute("xml:space");
        if (!space)
            space = piece.Node.append_attribute("xml:space");
        space.set_value("preserve");
    }

    QByteArray m_t;
    std::vector<TPiece> m_pieces;
};

// One searched range: the paragraphs of the body, or of one text box.
void ReplaceInRange(std::vector<TParagraph>& range, const QList<TReplaceText>& replace)
{
    // The return character between paragraphs keeps a match from reaching over two of them.
    QString text;
    for (const TParagraph& p : range)
        text += p.Text() + QLatin1Char('\r');
    // Both marks must occur in the range, or no pair is tried, even one whose old text has no
    // marks.
    if (!text.contains(QLatin1String("<<")) || !text.contains(QLatin1String(">>")))
        return;
    // The joined text is the state before the first pair. A pair is used when its old text occurs
    // there in exact case; ReplaceAll then takes other spellings as well.
    for (const TReplaceText& pair : replace)
        if (!pair.OldText.isEmpty() && text.contains(pair.OldText, Qt::CaseSensitive))
            for (TParagraph& p : range)
                p.ReplaceAll(pair.OldText, pair.NewText);
}

void FindBoxes(const pugi::xml_node& node, std::vector<pugi::xml_node>& boxes);

// The paragraphs below iNode outside text boxes; the text boxes met on the
// way go to boxes.
void RangeParagraphs(const pugi::xml_node& node, const QString& prefix, std::vector<TParagraph>& range,
                     std::vector<pugi::xml_node>& boxes)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (IsLocal(c, "txbxContent")) {
            boxes.push_back(c);
            continue;
        }
        if (IsLocal(c, "p")) {
            range.emplace_back(c, prefix);
            // Text boxes anchored in the paragraph.
            FindBoxes(c, boxes);
            continue;
        }
        // Tables and other containers are entered, so paragraphs in cells join the range of the
        // body.
        RangeParagraphs(c, prefix, range, boxes);
    }
}

// Stops at the outermost box of each branch; boxes inside it turn up when ReplaceInDocument walks
// that box. A box stored twice, as main and fallback form, is found twice and both get filled.
void FindBoxes(const pugi::xml_node& node, std::vector<pugi::xml_node>& boxes)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (IsLocal(c, "txbxContent"))
            boxes.push_back(c);
        else
            FindBoxes(c, boxes);
    }
}

void ReplaceInDocument(pugi::xml_document& doc, const QList<TReplaceText>& replace)
{
    const pugi::xml_node root = doc.document_element();
    const QString prefix = WordPrefix(root);
    pugi::xml_node body;
    for (const pugi::xml_node c : root.children())
        if (IsLocal(c, "body"))
            body = c;
    if (!body)
        return;
    std::vector<pugi::xml_node> boxes;
    std::vector<TParagraph> range;
    RangeParagraphs(body, prefix, range, boxes);
    ReplaceInRange(range, replace);
    // Boxes found inside boxes are appended while the list is walked.
    for (size_t i = 0; i < boxes.size(); ++i) {
        std::vector<TParagraph> box;
        // Inner boxes are collected apart: adding to boxes during the call could move the node
        // that RangeParagraphs is reading by reference.
        std::vector<pugi::xml_node> inner;
        RangeParagraphs(boxes[i], prefix, box, inner);
        boxes.insert(boxes.end(), inner.begin(), inner.end());
        ReplaceInRange(box, replace);
    }
}

// The subject property: set to iSubject when it reads exactly the
// placeholder of "Betreff"; false when nothing changed.
bool FillSubject(pugi::xml_document& doc, const QString& subject)
{
    for (pugi::xml_node c : doc.document_element().children()) {
        if (!IsLocal(c, "subject"))
            continue;
        // A subject that holds more than the placeholder is kept, and false spares rewriting the
        // part.
        if (QString::fromUtf8(c.child_value()) != kc::archive::DocumentPlaceholder(QStringLiteral("Betreff")))
            return false;
        c.text().set(subject.toUtf8().constData());
        return true;
    }
    return false;
}

// The document's type in place of the template's.
bool MakeDocumentType(pugi::xml_document& doc)
{
    // Word does not open a .docx whose main part still has the template type. A template that is
    // already a .docx gives false and the part is left alone.
    bool changed = false;
    for (pugi::xml_node c : doc.document_element().children()) {
        pugi::xml_attribute type = c.attribute("ContentType");
        if (type && std::strcmp(type.value(), TemplateType) == 0) {
            type.set_value(DocumentType);
            changed = true;
        }
    }
    return changed;
}

// --- writing -----------------------------------------------------------------------

QString ZipReason(zip_t* zip)
{
    // To be called before zip_discard, which frees the error text.
    return QString::fromUtf8(zip_error_strerror(zip_get_error(zip)));
}

// Puts the parts into the package iFile (made when missing), replacing
// parts of the same name; the data must live until this returns.
void WriteParts(const QString& file, const QList<QPair<QString, QByteArray>>& parts, bool create)
{
    const QString cannotWrite = TranslateFormat(QStringLiteral("Die Datei \"%s\" kann nicht geschrieben werden."),
                                                {QDir::toNativeSeparators(file)});
    int error = 0;
    // With create an existing archive is replaced; without it the file must exist.
    zip_t* zip = zip_open(QFile::encodeName(file).constData(), create ? (ZIP_CREATE | ZIP_TRUNCATE) : 0, &error);
    if (!zip)
        Refuse(cannotWrite);
    for (const auto& part : parts) {
        // The 0 leaves the buffer with the caller; libzip reads it only in zip_close.
        zip_source_t* source = zip_source_buffer(zip, part.second.constData(), zip_uint64_t(part.second.size()), 0);
        if (!source || zip_file_add(zip, part.first.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // A source belongs to the archive once it is added; before that it must be freed here.
            if (source)
                zip_source_free(source);
            const QString reason = ZipReason(zip);
            zip_discard(zip);
            Refuse(cannotWrite + QLatin1Char(' ') + reason);
        }
    }
    // The file is written here. After a failed close the archive is still open and has to be
    // discarded.
    if (zip_close(zip) != 0) {
        const QString reason = ZipReason(zip);
        zip_discard(zip);
        Refuse(cannotWrite + QLatin1Char(' ') + reason);
    }
}

QByteArray Xml(const char* text) { return QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + text; }

// The parts of a blank document.
QList<QPair<QString, QByteArray>> BlankDocument()
{
    // A package needs a type list, a relationship to the main part and that part, here with one
    // empty paragraph.
    return {
        {QStringLiteral("[Content_Types].xml"),
         Xml(R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
             R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
             R"(<Default Extension="xml" ContentType="application/xml"/>)"
             R"(<Override PartName="/word/document.xml" ContentType=")" +
             QByteArray(DocumentType) + R"("/></Types>)")},
        {QStringLiteral("_rels/.rels"),
         Xml(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
             R"(</Relationships>)")},
        {QStringLiteral("word/document.xml"),
         Xml(R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
             R"(<w:body><w:p/></w:body></w:document>)")},
    };
}

// A .doc or .dot template as a .docx in iFolder, made by LibreOffice.
QString ConvertTemplate(const QString& file, const QString& folder)
{
    QString program = kc::archive::OfficeConverterProgram;
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        Refuse(TranslateText(QStringLiteral("Vorlagen im Format .doc und .dot werden mit LibreOffice umgewandelt, "
                                            "das hier nicht installiert ist. Bitte speichern Sie die Vorlage als .docx "
                                            "oder .dotx.")));
    QProcess process;
    process.setProgram(program);
    // A profile of its own, so that a LibreOffice the user has open does
    // not take over the conversion.
    process.setArguments({QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(folder + QStringLiteral("/profile")).toString(),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("docx"),
                          QStringLiteral("--outdir"), folder, file});
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    const bool finished = process.waitForStarted(10000) && process.waitForFinished(120000);
    if (!finished)
        process.kill();
    // LibreOffice names the result after the source: "Brief.v2.doc" becomes "Brief.v2.docx".
    const QString result = folder + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".docx");
    // The file is looked for as well, since exit code 0 does not prove that one was written.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFileInfo::exists(result))
        Refuse(TranslateText(QStringLiteral("Die Umwandlung mit LibreOffice ist fehlgeschlagen.")));
    return result;
}

void MakeDocument(const QString& iTemplate, const QString& iTarget, const QList<TReplaceText>& iReplace,
                  const QString& iSubject, const QString& work)
{
    QString source = iTemplate;
    if (!source.isEmpty()) {
        const QFileInfo info(source);
        if (!info.exists() || !info.isFile())
            Refuse(TranslateText(QStringLiteral("Die Datei ist nicht vorhanden.")));
        const QString ext = info.suffix().toLower();
        if (ext == QLatin1String("doc") || ext == QLatin1String("dot"))
            source = ConvertTemplate(info.absoluteFilePath(), work);
        else if (ext != QLatin1String("docx") && ext != QLatin1String("dotx"))
            Refuse(TranslateText(QStringLiteral("Nur Word-Vorlagen (.docx, .dotx, .doc, .dot) können verwendet werden.")));
    }

    // All changes go to this work file, so the target is not touched until the result is complete.
    const QString part = work + QStringLiteral("/document.docx");
    // A blank document has no placeholders, so iReplace and iSubject are not used.
    if (source.isEmpty()) {
        const auto parts = BlankDocument();
        WriteParts(part, parts, true);
    } else {
        QList<QPair<QString, QByteArray>> changed;
        {
            // The block closes the source before it is copied; the list of changed parts owns its
            // bytes and outlives it.
            const TDocumentPackage package(source);
            const QString types = QStringLiteral("[Content_Types].xml");
            pugi::xml_document typesDoc;
            ParsePart(typesDoc, package.Read(types), types);
            // Done even without replacements, because a .dotx must become a document in any case.
            if (MakeDocumentType(typesDoc))
                changed.append({types, SavePart(typesDoc)});

            const QString main = MainPart(package);
            pugi::xml_document mainDoc;
            ParsePart(mainDoc, package.Read(main), main);
            // An empty list leaves text and subject byte for byte as in the template.
            if (!iReplace.isEmpty()) {
                ReplaceInDocument(mainDoc, iReplace);
                changed.append({main, SavePart(mainDoc)});
                const QString core = QStringLiteral("docProps/core.xml");
                if (package.Has(core)) {
                    pugi::xml_document coreDoc;
                    ParsePart(coreDoc, package.Read(core), core);
                    if (FillSubject(coreDoc, iSubject))
                        changed.append({core, SavePart(coreDoc)});
                }
            }
        }
        QFile::remove(part);
        if (!QFile::copy(source, part))
            Refuse(TranslateText(QStringLiteral("Die Datei kann nicht gelesen werden.")));
        // QFile::copy takes over the permissions, and a write-protected template would make
        // WriteParts fail.
        QFile(part).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        WriteParts(part, changed, false);
    }

    // The finished document takes the target's place in one step.
    const QString cannotWrite = TranslateFormat(QStringLiteral("Die Datei \"%s\" kann nicht geschrieben werden."),
                                                {QDir::toNativeSeparators(iTarget)});
    // Next to the target, so the rename stays on one drive and needs no second copy.
    const QString staged = iTarget + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a leftover would make it fail.
    QFile::remove(staged);
    if (!QFile::copy(part, staged))
        Refuse(cannotWrite);
    // QFile::rename does not overwrite either.
    if (QFileInfo::exists(iTarget) && !QFile::remove(iTarget)) {
        QFile::remove(staged);
        Refuse(cannotWrite);
    }
    if (!QFile::rename(staged, iTarget)) {
        QFile::remove(staged);
        Refuse(cannotWrite);
    }
}

} // namespace kc::archive::filler

namespace kc::archive {


QString DocumentPlaceholder(const QString& iName)
{
    // The name is translated, so a template has to carry placeholders in the language in use;
    // FillSubject compares with the same text.
    return QStringLiteral("<<") + TranslateText(iName) + QStringLiteral(">>");
}

QList<TReplaceText> DocumentReplaceTexts(const QString& iSubject)
{
    QList<TReplaceText> list;
    list.append({DocumentPlaceholder(QStringLiteral("Betreff")), iSubject});
    const QStringList& names = AddressPlaceholders();
    // Names and values belong together by index; the shorter list ends the loop.
    for (size_t i = 0; i < LastAddressValues.size() && qsizetype(i) < names.size(); ++i)
        list.append({DocumentPlaceholder(names[qsizetype(i)]), LastAddressValues[i]});
    return list;
}

bool MakeDocumentFromTemplate(const QString& iTemplate, const QString& iTarget, const QList<TReplaceText>& iReplace,
                              const QString& iSubject, QString* oError)
{
    try {
        // Removed with its content on leaving the block, by an exception too; it also holds the
        // LibreOffice profile.
        QTemporaryDir work;
        if (!work.isValid())
            filler::Refuse(TranslateText(QStringLiteral("Temp-Verzeichnis kann nicht angelegt werden.")));
        filler::MakeDocument(iTemplate, iTarget, iReplace, iSubject, work.path());
        return true;
    } catch (const filler::TFillerError& e) {
        if (oError)
            *oError = iTemplate.isEmpty()
                          ? TranslateFormat(QStringLiteral("Das Dokument \"%s\" kann nicht erstellt werden.\n%s"),
                                            {QDir::toNativeSeparators(iTarget), e.Reason})
                          : TranslateFormat(QStringLiteral("Aus der Vorlage \"%s\" kann kein Dokument erstellt werden.\n%s"),
                                            {QDir::toNativeSeparators(iTemplate), e.Reason});
        return false;
    }
}

bool WriteDocumentPackage(const QString& iFile, const QList<QPair<QString, QByteArray>>& iParts, QString* oError)
{
    try {
        filler::WriteParts(iFile, iParts, true);
        return true;
    } catch (const filler::TFillerError& e) {
        if (oError)
            *oError = e.Reason;
        return false;
    }
}

bool ReadDocumentPackagePart(const QString& iFile, const QString& iPart, QByteArray& oData)
{
    try {
        const filler::TDocumentPackage package(iFile);
        // Assigned only after a full read, so oData keeps its value when false is returned.
        oData = package.Read(iPart);
        return true;
    } catch (const filler::TFillerError&) {
        return false;
    }
}

QString NewDocumentFileName(const QString& iFolder, const QString& iSubject, const QString& iTemplate)
{
    // The subject comes first, then the template's name, then the translated "Dokument".
    QString base = iSubject.trimmed();
    if (base.isEmpty() && !iTemplate.trimmed().isEmpty())
        base = QFileInfo(iTemplate.trimmed()).completeBaseName();
    if (base.isEmpty())
        base = TranslateText(QStringLiteral("Dokument"));
    // Control characters and those Windows forbids in names become "_": "Angebot 3/4: neu" gives
    // "Angebot 3_4_ neu".
    for (QChar& c : base)
        if (c < QLatin1Char(' ') || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    // A leading dot would hide the file on Unix systems; a name of dots alone ends up empty and
    // falls back below.
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    base = base.left(100).trimmed();
    if (base.isEmpty())
        base = TranslateText(QStringLiteral("Dokument"));
    const QDir dir(iFolder);
    QString name = base + QStringLiteral(".docx");
    // Counting starts at 2: after "Dokument.docx" comes "Dokument (2).docx". The number goes into
    // the literal only, so a "%1" in the subject stays. The file is not created, so the name is
    // not reserved.
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = base + QStringLiteral(" (%1).docx").arg(n);
    return dir.filePath(name);
}

} // namespace kc::archive

namespace {
// Refers to OfficeConverterProgram and so must stand after its definition: the globals of a unit
// are initialised in order.
const kc::platform::TStartValues TemplateFillerStartValues(kc::archive::OfficeConverterProgram);
}

void kc::archive::ResetTemplateFillerGlobals() { TemplateFillerStartValues.Restore(); }

namespace {
// Initialising this constant registers the reset at program start; its value is not read here.
const bool TemplateFillerResetAdded = kc::platform::AddGlobalsReset("archive", &kc::archive::ResetTemplateFillerGlobals);
}
