/*
 * Holds what surrounds a workbook while it is worked on: the active sheet, a selection for each
 * sheet, nested update brackets and one clipboard for the whole run. Work on the cells is passed
 * to TWorkbook. Sheets are remembered by id and turned into positions at each use, so moving a
 * sheet does not change which one is active. The stream functions go through a temporary file, and
 * a completed load drops the selections and activates the first sheet.
 */
#include "archive/spreadsheet/SpreadSheetBook.h"

#include "archive/spreadsheet/WorkbookFile.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Sheet;

TcxSpreadSheetBook::TcxSpreadSheetBook(QObject* parent) : QObject(parent), m_book(new TWorkbook(this))
{
    m_activeSheetId = m_book->Sheet(0).Id;
}

TcxSpreadSheetBook::~TcxSpreadSheetBook() = default;

int TcxSpreadSheetBook::ActivePage() const
{
    // The active sheet may have been deleted; the first one then takes its place. The id is kept,
    // so undoing the deletion makes the sheet active again.
    const int index = m_book->SheetIndexOfId(m_activeSheetId);
    return index >= 0 ? index : 0;
}

void TcxSpreadSheetBook::SetActivePage(int page)
{
    if (page >= 0 && page < m_book->SheetCount())
        m_activeSheetId = m_book->Sheet(page).Id;
}

TcxSpreadSheetBook::TSelection TcxSpreadSheetBook::Selection() const
{
    // A sheet without a stored selection gives a default TSelection, -1 on every side.
    return m_selections.value(m_book->Sheet(ActivePage()).Id);
}

void TcxSpreadSheetBook::SetSelection(const TSelection& selection)
{
    // Nothing beyond the sheet's last row and column can be selected.
    TSelection s = selection;
    // Only the upper end is cut, so the -1 for no selection passes through.
    s.Left = std::min(s.Left, kMaxCols - 1);
    s.Right = std::min(s.Right, kMaxCols - 1);
    s.Top = std::min(s.Top, kMaxRows - 1);
    s.Bottom = std::min(s.Bottom, kMaxRows - 1);
    m_selections.insert(m_book->Sheet(ActivePage()).Id, s);
}

TRange TcxSpreadSheetBook::SelectionRange() const
{
    const TSelection s = Selection();
    return TRange{m_book->Sheet(ActivePage()).Id, s.Top, s.Left, s.Bottom, s.Right};
}

void TcxSpreadSheetBook::EndUpdate()
{
    // Brackets nest: only the outermost end emits, and an end without a begin does nothing.
    if (m_updates > 0 && --m_updates == 0)
        emit Updated();
}

TClip& TcxSpreadSheetBook::Clipboard()
{
    static TClip clip;
    return clip;
}

void TcxSpreadSheetBook::CopyToClipboard(bool isCut)
{
    const TSelection s = Selection();
    // Without a selection the clipboard keeps its former content.
    if (s.Left < 0 || s.Top < 0)
        return;
    Clipboard() = m_book->Copy(ActivePage(), SelectionRange(), isCut);
}

void TcxSpreadSheetBook::PasteFromClipboard(int col, int row)
{
    TClip& clip = Clipboard();
    // Paste must still see IsCut, since that makes it clear the source; the flag is dropped
    // afterwards.
    m_book->Paste(ActivePage(), row, col, clip);
    // A cut is pasted once; afterwards the block is an ordinary copy.
    clip.IsCut = false;
}

QByteArray TcxSpreadSheetBook::SaveToStream() const
{
    // The directory goes with its content when this object leaves scope, also after an exception.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw TWorkbookFileError(QStringLiteral("Kein temporäres Verzeichnis."));
    const QString file = dir.filePath(QStringLiteral("stream.xlsx"));
    SaveXlsx(*m_book, file);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw TWorkbookFileError(QStringLiteral("Die Arbeitsmappe kann nicht gelesen werden."));
    return f.readAll();
}

void TcxSpreadSheetBook::LoadFromStream(const QByteArray& data)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw TWorkbookFileError(QStringLiteral("Kein temporäres Verzeichnis."));
    const QString file = dir.filePath(QStringLiteral("stream.xlsx"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        throw TWorkbookFileError(QStringLiteral("Die Arbeitsmappe kann nicht geschrieben werden."));
    // Closed before loading, so that no bytes remain in the write buffer when the file is opened
    // by name.
    f.close();
    try {
        LoadFromFile(file);
    } catch (const TWorkbookFileError& e) {
        // The stream's file is ours, its name tells the user nothing.
        if (e.Format() == NotAWorkbookFormat())
            throw TWorkbookFileError(QStringLiteral("Der gespeicherte Inhalt ist keine Arbeitsmappe."));
        throw;
    }
}

void TcxSpreadSheetBook::SaveToFile(const QString& fileName) const
{
    SaveXlsx(*m_book, fileName);
}

bool TcxSpreadSheetBook::LoadFromFile(const QString& fileName, const TLoadConfirm& confirm)
{
    // The protection in force before the load is put back after it, whatever the load has set.
    const bool wasProtected = m_book->Protected();
    if (!LoadWorkbookFile(*m_book, fileName, nullptr, confirm))
        return false;
    m_book->SetProtected(wasProtected);
    // Ids of the replaced sheets can occur again in the loaded workbook, where old selections
    // would land on unrelated sheets.
    m_selections.clear();
    m_activeSheetId = m_book->Sheet(0).Id;
    return true;
}
