/*
 * Writes tables, widget pictures and workbooks into files the user names, and loads workbooks from
 * files. A table goes from ExportSourceOf, which finds the model, view and columns behind a
 * control, through TTableCollector, which flattens it into rows, to one writer per format. All
 * output runs through WriteReplacing, so a target is replaced by a finished file or left as it
 * was. The form's methods settle the file name first: dialog, then extension, then the question
 * before replacing. Failures are reported in three ways: table writers return false, picture
 * exports throw, and workbook exports show a message.
 */
#include "toolkit/print/Global_Export.h"

#include "platform/ib/IBExact.h"
#include "core/util/FileHelpers.h"
#include "core/util/FileNames.h"

#include <QPainter>
#include <QSvgGenerator>

#include "core/language/Global_Language.h"
#include "core/util/Globals.h"
#include "core/language/Translation.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridDataController.h"
#include "platform/text/CNumbers.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryFile>
#include <QTreeView>
#include <QXmlStreamWriter>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include <xlsxwriter.h>

// The constructor does not set this pointer; the destructor clears it if it still points to the
// form being destroyed.
TGlobal_Export_Form* Global_Export_Form = nullptr;

namespace {

// ------------------------------------------------------------ the table

struct TExportRow {
    bool Heading = false; // a group row or an appointment's heading
    bool Group = false;   // a group row: only the workbook shows it, as an outline level
    // Nesting level, 0 for the outermost. It becomes the outline level in the workbook, the indent
    // in HTML and the level attribute in XML; the text format ignores it.
    int Depth = 0;
    QString Text;         // the heading's text
    QStringList Texts;    // the records' display texts
    // Runs parallel to Texts: WriteWorkbook reads both with one index, so a row has to append to
    // both or to neither.
    QVariantList Values;  // their values for the workbook (invalid: the text)
};

// The rows stand in the order they are written; nesting survives solely in their Depth.
struct TExportTable {
    QStringList Captions;
    std::vector<TExportRow> Rows;
};

// Control characters other than tab and line breaks have no place in a file
// meant for reading; in the text format tabs and line breaks would break
// the lines and columns, so they become blanks there.
QString CleanText(QString text, bool singleLine)
{
    // Each character is replaced by one blank, so the length stays: on a single line "a\r\nb"
    // becomes "a", two blanks and "b".
    for (QChar& c : text) {
        const bool lineBreak = c == u'\t' || c == u'\n' || c == u'\r';
        if (c.unicode() < 0x20 && (singleLine || !lineBreak))
            c = u' ';
    }
    return text;
}

// Flattens a model, flat or tree, into a TExportTable. An object is good for one Collect: the
// column list and the appointment counter are filled along the way and not reset, so a second call
// would list the columns twice.
class TTableCollector {
public:
    explicit TTableCollector(const TExportSource& source) : m_s(source), m_model(source.Model) {}

    TExportTable Collect()
    {
        TExportTable table;
        if (!m_model)
            return table;
        // Loading and expanding come before the walk, because AddRows sees just the rows the model
        // reports at that moment.
        FetchAll({});
        if (auto* groups = qobject_cast<TGridGroupModel*>(m_model))
            groups->FullExpand();
        CollectColumns(table);
        AddRows(table, {}, 0);
        return table;
    }

private:
    void FetchAll(const QModelIndex& parent)
    {
        // One fetchMore may bring only a part of the rows, so it is repeated until the model has
        // no more. A model that keeps saying yes without delivering would hold the loop here.
        while (m_model->canFetchMore(parent))
            m_model->fetchMore(parent);
    }

    void CollectColumns(TExportTable& table)
    {
        // Three sources for the columns, the first available one wins: the view's header, which
        // knows the order on the screen and hidden sections, then the host's visible columns, then
        // all columns of the model.
        const QHeaderView* header = nullptr;
        if (auto* t = qobject_cast<QTableView*>(m_s.View))
            header = t->horizontalHeader();
        else if (auto* t = qobject_cast<QTreeView*>(m_s.View))
            header = t->header();
        const int count = m_model->columnCount();
        if (header) {
            for (int v = 0; v < header->count(); ++v) {
                // The loop runs over screen positions but stores model columns: with the third
                // column dragged to the front, m_columns becomes 2, 0, 1. Captions and cells are
                // both read in this order, which keeps them aligned.
                const int logical = header->logicalIndex(v);
                // A section beyond the model's column count has no cells to read and is left out.
                if (logical < count && !header->isSectionHidden(logical))
                    m_columns.push_back(logical);
            }
        } else if (m_s.Host) {
            for (const TGridColumn* c : m_s.Host->Columns())
                if (c->Visible && c->Index() < count)
                    m_columns.push_back(c->Index());
        } else {
            for (int c = 0; c < count; ++c)
                m_columns.push_back(c);
        }
        for (int c : m_columns)
            table.Captions << m_model->headerData(c, Qt::Horizontal).toString();
    }

    // The text a cell shows: as the view's delegate writes it, or what
    // stands for the column's pictures and check boxes.
    QString DisplayText(const QModelIndex& index, int column) const
    {
        const QVariant value = index.data(Qt::DisplayRole);
        QString shown;
        if (value.isValid()) {
            // The delegate is asked with the view's own locale, so a number or date reads in the
            // file as it does in the cell. Without a view, or with a delegate of another kind, the
            // plain string of the value is taken.
            auto* d = m_s.View ? qobject_cast<QStyledItemDelegate*>(m_s.View->itemDelegateForIndex(index)) : nullptr;
            shown = d ? d->displayText(value, m_s.View->locale()) : value.toString();
        }
        return ColumnReadableText(m_s.Host ? m_s.Host->Column(column) : nullptr, index, shown);
    }

    // The value the workbook takes: numbers and dates as such, where the
    // cell shows the value itself (not a check box or picture text).
    QVariant TypedValue(const QModelIndex& index, int column) const
    {
        if (const TGridColumn* c = m_s.Host ? m_s.Host->Column(column) : nullptr)
            if (c->Kind == TGridColumnKind::CheckBox || c->Kind == TGridColumnKind::ImageComboBox)
                return {};
        // The grid's own value role comes first; a model that does not answer it is asked for its
        // edit value instead.
        QVariant raw = index.data(GridRole::Value);
        if (!raw.isValid())
            raw = index.data(Qt::EditRole);
        switch (raw.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
        case QMetaType::QDate: case QMetaType::QDateTime:
            return raw;
        default:
            // An amount: a number cell of the nearest double (its text, where
            // one is written, is the exact value shown).
            if (raw.metaType() == QMetaType::fromType<IBScaled>())
                return raw.toDouble();
            // Strings, booleans and other types go into the workbook as the text shown.
            return {};
        }
    }

    // Appends the rows below a parent, calling itself for children. Footers are tested first, then
    // group rows; what remains is a record.
    void AddRows(TExportTable& table, const QModelIndex& parent, int depth)
    {
        // In a flat grouped model the records follow their group row as siblings, so the depth set
        // by the last group row has to carry over to the rows after it. In a tree the same depth
        // is handed down to the recursive call.
        int recordDepth = depth;
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex first = m_model->index(r, 0, parent);
            if (first.data(GridRole::GroupFooter).toBool()) {
                // A group's footer: its summaries under their columns, as shown.
                TExportRow row;
                // One level deeper than its group row, level with the records directly in that
                // group: the footer of a group at level 0 gets depth 1.
                row.Depth = first.data(GridRole::GroupLevel).toInt() + 1;
                for (int c : m_columns) {
                    row.Texts << m_model->index(r, c, parent).data().toString();
                    // An empty value per column keeps Values as long as Texts and makes the
                    // summaries text cells.
                    row.Values << QVariant();
                }
                table.Rows.push_back(row);
                continue;
            }
            if (first.data(GridRole::GroupRow).toBool()) {
                TExportRow row;
                row.Heading = true;
                row.Group = true;
                row.Depth = first.data(GridRole::GroupLevel).toInt();
                // The first cell with text gives the heading, since a group row may carry its
                // caption in any column; the loop stops there.
                for (int c = 0; c < m_model->columnCount(parent) && row.Text.isEmpty(); ++c)
                    row.Text = m_model->index(r, c, parent).data().toString();
                // Records after a group row of level 1 get depth 2.
                recordDepth = row.Depth + 1;
                table.Rows.push_back(row);
                // A tree's group holds its records as children.
                if (m_model->hasChildren(first)) {
                    // Children may be loaded lazily, too, so each parent is fetched before its
                    // rows are counted. The FetchAll in Collect covers the top level alone.
                    FetchAll(first);
                    AddRows(table, first, recordDepth);
                }
                continue;
            }
            if (m_s.AppointmentHeadings) {
                TExportRow heading;
                heading.Heading = true;
                // The counter is a member, so the numbers run on through the recursive calls
                // instead of starting again under each parent.
                heading.Text = TranslateFormatValue(QStringLiteral("Termin %d"), ++m_appointment);
                table.Rows.push_back(heading);
            }
            TExportRow row;
            row.Depth = recordDepth;
            for (int c : m_columns) {
                const QModelIndex index = m_model->index(r, c, parent);
                row.Texts << DisplayText(index, c);
                row.Values << TypedValue(index, c);
            }
            table.Rows.push_back(row);
            if (m_model->hasChildren(first)) {
                FetchAll(first);
                // Records below an ordinary record, as in a tree list, go one level deeper than
                // that record.
                AddRows(table, first, recordDepth + 1);
            }
        }
    }

    // Held by reference: the source must outlive the collector, which it does in WriteTableExport,
    // where the collector is gone at the end of the statement.
    const TExportSource& m_s;
    QAbstractItemModel* m_model;
    // Model columns in the order of export; a cell's position in Texts is an index into this list,
    // not a model column.
    std::vector<int> m_columns;
    int m_appointment = 0;
};

// ------------------------------------------------------------ the writers

bool WriteText(const TExportTable& table, QIODevice& out)
{
    // A negative result of write is an error. After the first one the && in the loop below keeps
    // further lines from being written.
    auto line = [&out](const QString& text) { return out.write((text + u'\n').toUtf8()) >= 0; };
    auto joined = [](const QStringList& texts) {
        QStringList cells;
        for (const QString& t : texts)
            cells << CleanText(t, true);
        return cells.join(u'\t');
    };
    bool ok = line(joined(table.Captions));
    for (const TExportRow& row : table.Rows)
        if (!row.Group)
            ok = ok && line(row.Heading ? CleanText(row.Text, true) : joined(row.Texts));
    return ok;
}

bool WriteHtml(const TExportTable& table, const QString& title, QIODevice& out)
{
    // The order matters: line breaks turn into tags after the escaping, or the tags themselves
    // would be escaped. "a<b" followed by a new line and "c" becomes "a&lt;b<br>c".
    auto esc = [](const QString& t) { return CleanText(t, false).toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")); };
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n").arg(esc(title));
    html += QStringLiteral("<style>table{border-collapse:collapse}th,td{border:1px solid #c0c0c0;padding:2px 4px;"
                           "text-align:left;vertical-align:top}th{background:#e8e8e8}"
                           "tr.group td{background:#f0f0f0;font-weight:bold}</style>\n</head>\n<body>\n<table>\n<tr>");
    for (const QString& c : table.Captions)
        html += QStringLiteral("<th>%1</th>").arg(esc(c));
    html += QStringLiteral("</tr>\n");
    // A table without columns still gets a valid colspan of 1 for its headings.
    const qsizetype span = std::max<qsizetype>(1, table.Captions.size());
    for (const TExportRow& row : table.Rows) {
        if (row.Group)
            continue;
        // Depth 2 gives 4 + 16 * 2 = 36 pixels. Depth 0 needs no style of its own, as the sheet
        // above already sets 4 pixels at the sides.
        const QString indent = row.Depth > 0 ? QStringLiteral(" style=\"padding-left:%1px\"").arg(4 + 16 * row.Depth) : QString();
        if (row.Heading) {
            // The indent and the text are filled in by one call. In separate calls a text
            // containing "%3" or the like could be taken for a placeholder by the next one.
            html += QStringLiteral("<tr class=\"group\"><td colspan=\"%1\"%2>%3</td></tr>\n").arg(span).arg(indent, esc(row.Text));
            continue;
        }
        html += QStringLiteral("<tr>");
        // The indent goes to the first cell alone, so the other columns stay lined up.
        for (qsizetype i = 0; i < row.Texts.size(); ++i)
            html += QStringLiteral("<td%1>%2</td>").arg(i == 0 ? indent : QString(), esc(row.Texts[i]));
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return out.write(html.toUtf8()) >= 0;
}

bool WriteXml(const TExportTable& table, QIODevice& out)
{
    // The stream writer escapes markup characters itself, so the texts are only cleaned of control
    // characters here.
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("export"));
    xml.writeStartElement(QStringLiteral("columns"));
    for (const QString& c : table.Captions)
        xml.writeTextElement(QStringLiteral("column"), CleanText(c, false));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("rows"));
    for (const TExportRow& row : table.Rows) {
        if (row.Group)
            continue;
        xml.writeStartElement(row.Heading ? QStringLiteral("group") : QStringLiteral("row"));
        // The attribute has to follow the start element at once; after text or a child element it
        // could no longer be written.
        if (row.Depth > 0)
            xml.writeAttribute(QStringLiteral("level"), QString::number(row.Depth));
        if (row.Heading)
            xml.writeCharacters(CleanText(row.Text, false));
        // Headings have no Texts, so this loop adds nothing to them.
        for (const QString& t : row.Texts)
            xml.writeTextElement(QStringLiteral("cell"), CleanText(t, false));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // The writer remembers a failed write to the device, which is why one test at the end is
    // enough.
    return !xml.hasError();
}

// Takes the date and time as the value shows them, without converting the time zone. Milliseconds
// go into the fraction of the seconds: 12 s and 500 ms become 12.5.
lxw_datetime ToExcel(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

bool WriteWorkbook(const TExportTable& table, const QString& fileName)
{
    // The numbers are written with printf: never with the user's decimal comma.
    const TCNumbers numbers;
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook* book = workbook_new(path.constData());
    if (!book)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format* dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd.mm.yyyy hh:mm");
    // From here on a failure only clears ok and the function runs on to its end, because the
    // workbook has to be closed there in any case to free it and its formats.
    bool ok = sheet != nullptr;
    // The longest text a cell holds.
    auto text = [](const QString& t) { return t.left(32000).toUtf8(); };
    lxw_row_t r = 0;
    for (int c = 0; ok && c < table.Captions.size(); ++c)
        ok = worksheet_write_string(sheet, r, lxw_col_t(c), text(table.Captions[c]).constData(), bold) == LXW_NO_ERROR;
    for (const TExportRow& row : table.Rows) {
        if (!ok)
            break;
        // Row 0 holds the captions, so the table's row n lands in worksheet row n + 1. Group rows
        // take a line as well.
        ++r;
        if (row.Depth > 0) {
            // The fields are hidden, level and collapsed. A worksheet knows seven outline levels,
            // so a depth of 9 is written as 7.
            lxw_row_col_options options{0, uint8_t(std::min(row.Depth, 7)), 0};
            worksheet_set_row_opt(sheet, r, LXW_DEF_ROW_HEIGHT, nullptr, &options);
        }
        // A heading occupies the first column whatever the number of columns.
        if (row.Heading) {
            ok = worksheet_write_string(sheet, r, 0, text(row.Text).constData(), bold) == LXW_NO_ERROR;
            continue;
        }
        for (int c = 0; ok && c < row.Texts.size(); ++c) {
            const QVariant& v = row.Values.at(c);
            const QString& shown = row.Texts.at(c);
            lxw_error e = LXW_NO_ERROR;
            // A cell that shows nothing stays empty, even where a typed value stands behind it.
            if (shown.isEmpty())
                continue;
            // The kind of cell is chosen in this order: valid date, valid date with time, number,
            // text. An invalid date fails the first three tests and ends up as its text.
            if (v.typeId() == QMetaType::QDate && v.toDate().isValid()) {
                lxw_datetime dt = ToExcel(v.toDate().startOfDay());
                e = worksheet_write_datetime(sheet, r, lxw_col_t(c), &dt, date);
            } else if (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid()) {
                lxw_datetime dt = ToExcel(v.toDateTime());
                e = worksheet_write_datetime(sheet, r, lxw_col_t(c), &dt, dateTime);
            } else if (v.isValid() && v.typeId() != QMetaType::QDate && v.typeId() != QMetaType::QDateTime) {
                // TypedValue lets only numbers and dates through, so what arrives here is a
                // number.
                e = worksheet_write_number(sheet, r, lxw_col_t(c), v.toDouble(), nullptr);
            } else {
                e = worksheet_write_string(sheet, r, lxw_col_t(c), text(shown).constData(), nullptr);
            }
            ok = e == LXW_NO_ERROR;
        }
    }
    // The workbook is written (and freed) only here.
    return workbook_close(book) == LXW_NO_ERROR && ok;
}

// Writes through a temporary file beside the target and puts it in the
// target's place when complete; nothing of it stays when the write fails.
bool WriteReplacing(const QString& fileName, const std::function<bool(const QString& tempName)>& write,
                    QString* error)
{
    const QFileInfo target(fileName);
    // The temporary file lies in the target's own folder so that the rename below stays within one
    // file system. For "Plan.xlsx" its name starts with ".Plan.xlsx." and ends in random
    // characters.
    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temp.open()) {
        if (error)
            *error = TranslateFormat(QStringLiteral("Im Ordner \"%s\" kann keine Datei angelegt werden."),
                                     {QDir::toNativeSeparators(target.absolutePath())});
        return false;
    }
    // The name is settled only once open has created the file, so it cannot be read earlier.
    const QString tempName = temp.fileName();
    // Closed so that the writer can open the file by its name. The object still owns the file: its
    // destructor deletes it on each early return below.
    temp.close();
    if (!write(tempName)) {
        // A reason the writer has already stored stays. SaveBook relies on this: its callback
        // fills the same string that it passes in as error. Otherwise the fixed words "write
        // failed" are set, which SaveBook recognises and leaves out of its message.
        if (error && error->isEmpty())
            *error = QStringLiteral("write failed");
        return false;
    }
    // A temporary file is the owner's only; the export is an ordinary file.
    QFile::setPermissions(tempName, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther);
    std::error_code ec;
    // QFile::rename refuses a target that exists, whereas this call replaces it. The form with an
    // error code reports failure without throwing.
    std::filesystem::rename(QFile::encodeName(tempName).toStdString(), QFile::encodeName(target.absoluteFilePath()).toStdString(), ec);
    if (ec) {
        if (error)
            *error = TranslateFormat(QStringLiteral("Die Datei \"%s\" kann nicht ersetzt werden."), {target.fileName()});
        return false;
    }
    // The finished file now belongs to the target's name. Switching the removal off earlier would
    // leave the temporary file behind when the rename fails.
    temp.setAutoRemove(false);
    return true;
}

// A device writer run on the temporary file.
std::function<bool(const QString&)> ToDevice(const std::function<bool(QIODevice&)>& write)
{
    // The function is captured by value because the result outlives this call. Whatever the inner
    // function itself captured by reference must still live when the export runs.
    return [write](const QString& name) {
        QFile file(name);
        // The flush makes an error in the buffered rest count, for instance on a full disk; on
        // closing in the destructor it would go unnoticed.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && write(file) && file.flush();
    };
}

QPixmap PictureOf(QWidget* widget)
{
    // The exports that use this catch nothing themselves, so the exception reaches their caller.
    if (!widget)
        throw std::runtime_error("no control");
    return widget->grab();
}

// WriteReplacing for the exports whose errors reach the application's
// error dialog.
void WriteReplacingOrRaise(const QString& fileName, const std::function<bool(const QString&)>& write)
{
    QString error;
    if (!WriteReplacing(fileName, write, &error))
        throw std::runtime_error(TranslateText(QStringLiteral("Export fehlgeschlagen.")).toStdString() + " "
                                 + error.toStdString());
}

// A picture into a file in the given format; errors are raised.
void WritePicture(const QPixmap& picture, const QString& fileName, const char* format)
{
    // The format is passed explicitly, since the temporary name ends in random characters and
    // tells nothing about the kind of picture.
    WriteReplacingOrRaise(fileName, [&](const QString& temp) { return picture.save(temp, format); });
}

} // namespace

// ------------------------------------------------------------ sources

TExportSource ExportSourceOf(QObject* control)
{
    // Tried in turn: a grid view, any other item view, a bare model. For another object Model
    // stays null, which WriteTableExport answers with an error.
    TExportSource s;
    if (TCustomGridView* grid = GridViewOf(control)) {
        // The rows as they stay: sorted and grouped when they are few.
        grid->DataController()->SettleGridMode();
        s.Host = grid;
        s.View = qobject_cast<QAbstractItemView*>(grid->Site());
        // The view's model comes first, because the collector asks the view for the delegates of
        // this model's indexes.
        s.Model = s.View ? s.View->model() : grid->DataController()->ViewModel();
        return s;
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
        s.View = view;
        s.Model = view->model();
        // A cross cast: null for a view that is no column host, and the collector then works
        // without column information.
        s.Host = dynamic_cast<TGridColumnsHost*>(view);
        return s;
    }
    s.Model = qobject_cast<QAbstractItemModel*>(control);
    return s;
}

bool WriteTableExport(const TExportSource& source, const QString& fileName, TExportFormat format, QString* error)
{
    // Cleared first because WriteReplacing keeps a text it finds. The pointer may be null for
    // callers that need no reason.
    if (error)
        error->clear();
    if (!source.Model) {
        if (error)
            *error = QStringLiteral("no table");
        return false;
    }
    // The rows are gathered completely before a file is created, so the writers work on a copy and
    // do not touch the model.
    const TExportTable table = TTableCollector(source).Collect();
    switch (format) {
    case TExportFormat::Text:
        return WriteReplacing(fileName, ToDevice([&](QIODevice& d) { return WriteText(table, d); }), error);
    case TExportFormat::Html: {
        // Drops the last ending only: "Plan.2.html" gets the title "Plan.2".
        const QString title = QFileInfo(fileName).completeBaseName();
        return WriteReplacing(fileName, ToDevice([&](QIODevice& d) { return WriteHtml(table, title, d); }), error);
    }
    case TExportFormat::Xml:
        return WriteReplacing(fileName, ToDevice([&](QIODevice& d) { return WriteXml(table, d); }), error);
    // Both spreadsheet kinds share one writer.
    case TExportFormat::Spreadsheet:
    case TExportFormat::SpreadsheetNative:
        return WriteReplacing(fileName, [&](const QString& temp) { return WriteWorkbook(table, temp); }, error);
    }
    return false;
}

// ------------------------------------------------------------ the service

struct TGlobal_Export_Form::FileType {
    // Kept untranslated; AskSaveName translates it each time it builds the dialog's filters and
    // appends the pattern, giving for instance "Text Datei (*.txt)".
    const char* Label;
    const char* Pattern;
    // Added to a name that has no ending of a known kind.
    QString Extension;
    // The ending the file gets in the end, whatever was typed. Empty means that a typed ending
    // stays.
    QString Own;
    TExportFormat Format = TExportFormat::Text;
};

namespace {

using FileTypes = QList<TGlobal_Export_Form::FileType>;

} // namespace

TGlobal_Export_Form::TGlobal_Export_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Global_Export_Form"));
}

namespace {

// The list of names that the dialog's file name field completes to is a
// window of its own: left open when the dialog closes, it would take the
// next click in the program. It goes with the dialog.
void CloseCompletionsWith(QFileDialog* dialog)
{
    // The signal comes on accepting and cancelling alike. The dialog is also the context object,
    // so the connection ends with it.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
        for (QCompleter* completer : dialog->findChildren<QCompleter*>())
            if (completer->popup())
                completer->popup()->hide();
    });
}

// The dialog gives a name the ending of the file type chosen in it in place
// of the part after its last dot: "Angebot v1.2" became "Angebot v1.xlsx".
// Only an ending that names a kind of file gives way ("Plan.ods" becomes
// "Plan.xlsx"); another name is put back as it was, and the export gives it
// the type's ending.
void KeepNameDotsAtTypeChange(QFileDialog* dialog)
{
    // This is the name of the field inside Qt's own dialog. Where it is not found, nothing is
    // connected and the dialog works as usual.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return;
    // The name before the last change and now.
    auto names = std::make_shared<std::pair<QString, QString>>(edit->text(), edit->text());
    // The pair always holds the last two texts. When the file type changes, the dialog has already
    // rewritten the name in one change, so the first entry is the name as the user had it.
    QObject::connect(edit, &QLineEdit::textChanged, dialog, [names](const QString& text) {
        names->first = names->second;
        names->second = text;
    });
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [edit, names] {
        const QString before = names->first;
        // All three conditions must hold: the text did change, the earlier name had something
        // after a dot, and that part names no kind of file. "Angebot v1.2" is restored; "Plan" has
        // no suffix and is left alone.
        if (edit->text() != before && !QFileInfo(before).suffix().isEmpty() && FileTypeSuffix(before).isEmpty())
            edit->setText(before);
    });
}

} // namespace

// The file dialogs are made at their first use and kept (they remember the
// folder); made at once they would watch the start folder all session.
QFileDialog* TGlobal_Export_Form::SaveDialog()
{
    if (!m_saveDialog) {
        // Made without a parent, so the destructor of the form has to delete it. The start folder
        // is not set here but in AskSaveName.
        m_saveDialog = new QFileDialog();
        CloseCompletionsWith(m_saveDialog);
        m_saveDialog->setObjectName(QStringLiteral("SaveDialog"));
        m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_saveDialog->setFileMode(QFileDialog::AnyFile);
        // The question before replacing comes after the extension is settled.
        m_saveDialog->setOption(QFileDialog::DontConfirmOverwrite, true);
        m_saveDialog->setSizeGripEnabled(true);
        KeepNameDotsAtTypeChange(m_saveDialog);
    }
    return m_saveDialog;
}

QFileDialog* TGlobal_Export_Form::OpenDialog()
{
    if (!m_openDialog) {
        m_openDialog = new QFileDialog();
        CloseCompletionsWith(m_openDialog);
        m_openDialog->setObjectName(QStringLiteral("OpenDialog"));
        m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_openDialog->setFileMode(QFileDialog::ExistingFile);
        // Set once when the dialog is made; afterwards the dialog keeps the folder last used.
        m_openDialog->setDirectory(StartFolder());
    }
    return m_openDialog;
}

TGlobal_Export_Form::~TGlobal_Export_Form()
{
    // Neither dialog has a parent that would delete it; one never opened is null, which delete
    // accepts.
    delete m_saveDialog;
    delete m_openDialog;
    // Another form may have been stored there meanwhile; its pointer must stay.
    if (Global_Export_Form == this)
        Global_Export_Form = nullptr;
}

// With type and own ending "xlsx", "Angebot v1.2" becomes "Angebot v1.2.xlsx" and "Plan.ods"
// becomes "Plan.xlsx". With an empty own ending "Plan" of type "png" becomes "Plan.png", and a
// known ending already typed stays.
QString TGlobal_Export_Form::ExportFileName(const QString& chosen, const QString& typeExtension,
                                            const QString& ownExtension)
{
    // Only an ending that names a kind of file counts as one: the dots of
    // "Angebot v1.2" belong to the name.
    QString name = chosen;
    QString suffix = FileTypeSuffix(name, {typeExtension, ownExtension});
    if (suffix.isEmpty()) {
        name += u'.' + typeExtension;
        suffix = typeExtension;
    }
    if (ownExtension.isEmpty())
        return name;
    // The suffix is counted without its dot, so the dot survives the cut: "Plan.ods" keeps 8 - 3 =
    // 5 characters, "Plan.", before the new ending.
    return name.left(name.size() - suffix.size()) + ownExtension;
}

QString TGlobal_Export_Form::StartFolder()
{
    return DocumentsFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                     : DocumentsFolder;
}

// To be asked with the final name, after ExportFileName: the ending may have changed since the
// dialog closed, and with it the file that would be replaced.
bool TGlobal_Export_Form::MayReplace(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return true;
    return AskYesNo(TranslateFormatValue(QStringLiteral("Die Datei \"%s\" ist bereits vorhanden. Soll sie ersetzt werden?"),
                                         QDir::toNativeSeparators(fileName)),
                    ProductName);
}

// Returns the name as the dialog gave it, its ending not yet settled, and the index of the chosen
// type. Both outputs are left untouched when the user cancels.
bool TGlobal_Export_Form::AskSaveName(const QList<FileType>& types, const QString& suggested, QString& name, int& type)
{
    QStringList filters;
    for (const FileType& t : types)
        filters << TranslateText(QString::fromUtf8(t.Label)) + QString::fromUtf8(t.Pattern);
    if (!m_folderSet) {
        // The first export starts in the user's documents folder; later ones
        // where the last one went.
        SaveDialog()->setDirectory(StartFolder());
        m_folderSet = true;
    }
    QFileDialog* dialog = SaveDialog();
    dialog->setNameFilters(filters);
    // The last choice is one number shared by all exports, though their lists differ. After an
    // HTML export of a grid it is 4, which the planner's list of two does not have, so that dialog
    // starts at 0.
    const int shown = m_saveType >= 0 && m_saveType < types.size() ? m_saveType : 0;
    dialog->selectNameFilter(filters.value(shown));
    // A proposal with another type's extension ("Kalkulation.xls") gets the
    // extension of the type the file will be written as.
    QString proposal = ValidFileName(suggested);
    const QString suffix = FileTypeSuffix(proposal, {types[shown].Extension});
    // For "Kalkulation.xls" and the type "xlsx" the first 15 - 3 = 12 characters stay and the
    // result is "Kalkulation.xlsx". Case does not count: "PLAN.XLSX" remains as it is.
    if (!suffix.isEmpty() && suffix.compare(types[shown].Extension, Qt::CaseInsensitive) != 0)
        proposal = proposal.left(proposal.size() - suffix.size()) + types[shown].Extension;
    dialog->selectFile(proposal);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    name = dialog->selectedFiles().first();
    // A filter not found in the list gives -1, which is raised to the first type so that callers
    // can index with it.
    type = std::max(0, int(filters.indexOf(dialog->selectedNameFilter())));
    m_saveType = type;
    return true;
}

// Asks for the name, settles the ending and asks before replacing, in that order. Cancelling and
// refusing to replace both give an empty name, which the callers take as the end of the export.
QString TGlobal_Export_Form::AskTargetName(const QList<FileType>& types, const QString& suggested, int& type)
{
    QString name;
    if (!AskSaveName(types, suggested, name, type))
        return {};
    const FileType& t = types[type];
    const QString fileName = ExportFileName(name, t.Extension, t.Own);
    // Another ending typed ("Plan.ods" for a workbook) gives way to the one
    // of the format written, and the user learns the name of the file.
    const QString typed = FileTypeSuffix(name, {t.Extension, t.Own});
    // Told only where the format forces an ending and another known one was typed; a name without
    // an ending is completed silently.
    if (!t.Own.isEmpty() && !typed.isEmpty() && typed.compare(t.Own, Qt::CaseInsensitive) != 0)
        ShowMessage(TranslateFormat(QStringLiteral("Die Datei wird als %s unter dem Namen \"%s\" gespeichert."),
                                    {TranslateText(QString::fromUtf8(t.Label)), QFileInfo(fileName).fileName()}));
    return MayReplace(fileName) ? fileName : QString();
}

namespace {

const FileTypes& TableTypes(bool scheduler)
{
    static const FileTypes grid{
        {"Text Datei", " (*.txt)", QStringLiteral("txt"), QStringLiteral("txt"), TExportFormat::Text},
        {"XLSX Datei", " (*.xlsx)", QStringLiteral("xlsx"), QStringLiteral("xlsx"), TExportFormat::Spreadsheet},
        {"XLSX Datei, Native Format", " (*.xlsx)", QStringLiteral("xlsx"), QStringLiteral("xlsx"),
         TExportFormat::SpreadsheetNative},
        {"XML Datei", " (*.xml)", QStringLiteral("xml"), QStringLiteral("xml"), TExportFormat::Xml},
        {"HTML Datei", " (*.html)", QStringLiteral("html"), QStringLiteral("html"), TExportFormat::Html}};
    // Leaves out the native workbook, so the same index means different types in the two lists: 2
    // is the native format for a grid and XML for appointments. An index is valid only with the
    // list it was chosen from.
    static const FileTypes appointments{grid[0], grid[1], grid[3], grid[4]};
    return scheduler ? appointments : grid;
}

} // namespace

// Returns the name written, or an empty string when the user keeps the existing file or the export
// fails.
QString TGlobal_Export_Form::ExportTableTo(const TExportSource& iSource, const QString& iChosenName, int iType)
{
    const FileTypes& types = TableTypes(iSource.AppointmentHeadings);
    // An index outside the list falls back to the first type, text. value() returns a copy, which
    // the reference keeps alive until the end of the method.
    const FileType& t = types.value(iType, types.first());
    const QString fileName = ExportFileName(iChosenName, t.Extension, t.Own);
    if (!MayReplace(fileName))
        return {};
    if (!WriteTableExport(iSource, fileName, t.Format)) {
        ShowMessage(TranslateText(QStringLiteral("Export fehlgeschlagen.")));
        return {};
    }
    return fileName;
}

void TGlobal_Export_Form::ExportTable(const TExportSource& source, bool scheduler, const QString& suggested)
{
    QString name;
    int type = 0;
    // ExportTableTo picks its list by the source's AppointmentHeadings, the dialog by scheduler.
    // The two have to agree, or the index would select another format; ExportScheduler sets both.
    if (AskSaveName(TableTypes(scheduler), suggested, name, type))
        ExportTableTo(source, name, type);
}

void TGlobal_Export_Form::ExportGrid(QObject* iGrid, const QString& iFileName)
{
    ExportTable(ExportSourceOf(iGrid), false, iFileName);
}

void TGlobal_Export_Form::ExportTreeList(QObject* iTreeList, const QString& iFileName)
{
    ExportTable(ExportSourceOf(iTreeList), false, iFileName);
}

void TGlobal_Export_Form::ExportScheduler(QObject* iScheduler, const QString& iFileName)
{
    TExportSource source = ExportSourceOf(iScheduler);
    source.AppointmentHeadings = true;
    ExportTable(source, true, iFileName);
}

void TGlobal_Export_Form::ExportChart(QWidget* iChart, const QString& iFileName)
{
    // A vector picture as SVG stands in for the Windows metafile; PNG is
    // the picture other programs take most readily.
    static const FileTypes types{{"Bitmap Datei", " (*.bmp)", QStringLiteral("bmp"), {}},
                                 {"SVG Datei", " (*.svg)", QStringLiteral("svg"), {}},
                                 {"PNG Datei", " (*.png)", QStringLiteral("png"), {}}};
    int type = 0;
    const QString fileName = AskTargetName(types, iFileName, type);
    if (fileName.isEmpty())
        return;
    // The tests go by position in the list above: 0 is BMP, 1 SVG, 2 PNG. Reordering the list
    // means changing them, too.
    if (type != 1) {
        WritePicture(PictureOf(iChart), fileName, type == 0 ? "BMP" : "PNG");
        return;
    }
    WriteReplacingOrRaise(fileName, ToDevice([&](QIODevice& d) {
                              QSvgGenerator svg;
                              svg.setOutputDevice(&d);
                              // Size and view box are both the widget's, so one pixel of the
                              // widget is one unit of the drawing. They have to be set before the
                              // painter starts on the generator.
                              svg.setSize(iChart->size());
                              svg.setViewBox(iChart->rect());
                              svg.setTitle(QFileInfo(fileName).completeBaseName());
                              QPainter painter(&svg);
                              iChart->render(&painter);
                              // Ended explicitly so that its result decides whether the file
                              // replaces the target.
                              return painter.end();
                          }));
}

void TGlobal_Export_Form::ExportPlanner(QWidget* iPlanner, const QString& iFileName)
{
    static const FileTypes types{{"Bitmap Datei", " (*.bmp)", QStringLiteral("bmp"), {}},
                                 {"HTML Datei", " (*.html)", QStringLiteral("html"), {}}};
    int type = 0;
    const QString fileName = AskTargetName(types, iFileName, type);
    if (fileName.isEmpty())
        return;
    // Taken after the dialogs are done, for both formats; without a planner it throws before any
    // file is created.
    const QPixmap picture = PictureOf(iPlanner);
    if (type == 0) {
        WritePicture(picture, fileName, "BMP");
        return;
    }
    // The planner as a page with its picture inside.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded in memory and goes into the page as base64, so the page needs no
    // second file beside it.
    picture.save(&buffer, "PNG");
    const QByteArray html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>"
                            + QFileInfo(fileName).completeBaseName().toHtmlEscaped().toUtf8()
                            + "</title>\n</head>\n<body>\n<img src=\"data:image/png;base64," + png.toBase64()
                            + "\">\n</body>\n</html>\n";
    // Counts as written only when all bytes were taken, not merely when no error came back.
    WriteReplacingOrRaise(fileName, ToDevice([&](QIODevice& d) { return d.write(html) == html.size(); }));
}

namespace {

// Format keeps its default here and is not used: the workbook writes itself through the function
// handed to SaveBook.
const TGlobal_Export_Form::FileType& BookType()
{
    // Written as .xlsx whatever ending the name was given.
    static const TGlobal_Export_Form::FileType type{"XLSX Datei", " (*.xlsx)", QStringLiteral("xlsx"),
                                                    QStringLiteral("xlsx")};
    return type;
}

// Saves a workbook through the given writer into a temporary file put in
// place when complete; on any error shows "Export fehlgeschlagen." with the
// reason (the writer's, translated by it) and returns false.
bool SaveBook(const QString& fileName, const std::function<void(const QString&)>& save)
{
    QString error;
    if (WriteReplacing(fileName, [&](const QString& temp) {
            try {
                // An exception is caught inside the callback, so WriteReplacing sees a plain
                // failure, removes the temporary file and keeps the reason.
                save(temp);
                // The writer returns nothing, so a file left empty is taken as a failure.
                return QFileInfo(temp).size() > 0;
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
                return false;
            }
        }, &error))
        return true;
    QString text = TranslateText(QStringLiteral("Export fehlgeschlagen."));
    // The fixed words set by WriteReplacing are no reason a user could use, so the general message
    // then stands alone.
    if (!error.isEmpty() && error != QLatin1String("write failed"))
        text += QLatin1Char('\n') + error;
    ShowMessage(text);
    return false;
}

} // namespace

void TGlobal_Export_Form::ExportSpreadSheet(TExportBook* iBook, const QString& iFileName)
{
    int type = 0;
    // Without a workbook the name stays empty and no dialog appears.
    const QString fileName = iBook ? AskTargetName({BookType()}, iFileName, type) : QString();
    if (!fileName.isEmpty())
        SaveBook(fileName, [iBook](const QString& f) { iBook->SaveToFile(f); });
}

// Returns the name of the file written. A missing workbook, a cancelled dialog, an unset
// ReplaceFormulaAndExport and a failed write all give an empty string; the last two also show a
// message.
QString TGlobal_Export_Form::ExportSpreadSheetCustom(TExportBook* iBook, const QStringList& iFormula,
                                                     const QString& iFileName)
{
    int type = 0;
    const QString fileName = iBook ? AskTargetName({BookType()}, iFileName, type) : QString();
    if (fileName.isEmpty())
        return {};
    const auto replace = ReplaceFormulaAndExport;
    if (!replace) {
        ShowMessage(TranslateText(QStringLiteral("Export fehlgeschlagen.")));
        return {};
    }
    return SaveBook(fileName, [&](const QString& f) { replace(iBook, iFormula, f); }) ? fileName : QString();
}

void TGlobal_Export_Form::ImportSpreadSheet(TExportBook* iBook)
{
    if (!iBook)
        return;
    // Every kind the workbook reads: all of them first, then each alone.
    QStringList filters, patterns;
    for (const TExportBook::TFileKind& kind : iBook->ImportKinds()) {
        filters << TranslateText(kind.Label) + QStringLiteral(" (") + kind.Pattern + QLatin1Char(')');
        patterns << kind.Pattern;
    }
    // The combined filter is worth adding for two kinds or more; with one it would only repeat it.
    if (patterns.size() > 1)
        filters.prepend(TranslateText(QStringLiteral("Arbeitsmappen")) + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
                        + QLatin1Char(')'));
    QFileDialog* dialog = OpenDialog();
    dialog->setNameFilters(filters);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString fileName = dialog->selectedFiles().first();
    // Checked again here, as the file may have gone since it was picked.
    if (!QFileInfo::exists(fileName))
        return;
    try {
        // What the workbook cannot take over is told before it replaces the
        // one shown; the user may keep that one.
        iBook->LoadFromFile(fileName, [](const QString& notice) {
            return AskYesNo(notice + QLatin1Char('\n') + TranslateText(QStringLiteral("Trotzdem importieren?")),
                            TranslateText(QStringLiteral("Bestätigung")));
        });
    } catch (const std::exception& e) {
        // The reason is translated here, unlike in SaveBook, where the writer delivers it
        // translated.
        ShowMessage(TranslateText(QStringLiteral("Import fehlgeschlagen.")) + QLatin1Char('\n')
                    + TranslateText(QString::fromUtf8(e.what())));
    }
}
