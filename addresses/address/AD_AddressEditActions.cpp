/*
 * Turns one address into printable rows of caption and value, and converts its file folder between
 * the stored and the real path. BuildAddressSheet walks fixed column groups over the dataset's
 * current row, then adds the attribute rows and the note; the sheet itself drops empty values and
 * surplus separators, so the walk needs no such checks. Both path functions go through one replace
 * helper, which exchanges a single occurrence in either direction.
 */
#include "addresses/address/AD_AddressEditActions.h"

#include "addresses/address/AD_AddressGrid.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/settings/Global_Settings.h"
#include "core/util/FileHelpers.h"
#include "core/util/Global_Functions.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/FieldValues.h"

namespace {

const QString ServerPlaceholder = QStringLiteral("<<Server>>");

// The text with its first occurrence of iWhat (any case) replaced.
QString ReplaceFirst(const QString& iText, const QString& iWhat, const QString& iBy)
{
    // An empty search text would be found at position 0 and put iBy in front of the text.
    if (iWhat.isEmpty())
        return iText;
    const qsizetype at = iText.indexOf(iWhat, 0, Qt::CaseInsensitive);
    if (at < 0)
        return iText;
    // With "<<server>>/Docs" and "S:/Data" the match is at 0 and ten characters long, which gives
    // "S:/Data/Docs".
    return iText.left(at) + iBy + iText.mid(at + iWhat.size());
}

// The groups of columns of the sheet, in their order; a group holding
// "Address1" or "Address2" is that postal address on several lines.
const QList<QList<const char*>>& SheetGroups()
{
    static const QList<QList<const char*>> groups{
        {"ANRTXT", "FIRNAM", "VORNAM", "NACNAM", "NAMTIT"},
        {"Address1"},
        {"Address2"},
        {"TEL_01", "TEL_02", "TEL_03", "TEL_04", "TEL_05", "TEL_06", "TEL_07", "TEL_08", "TEL_09", "TEL_10",
         "EMA_01", "EMA_02", "EMA_03", "EMA_04", "WEB_01", "WEB_02"},
        {"STELLE", "POSTXT", "ABTTXT"},
        {"KUNNUM", "LIFNUM", "GESTXT", "KATTXT", "GEBTXT", "BRATXT", "BETTXT", "KNZTXT", "STATXT", "STADAT",
         "PRUTXT"},
        {"GEBTAG", "FAMSTA", "NAMPAR", "HOB_01", "KONDAT", "ERGDAT", "BEWERT"},
    };
    return groups;
}

} // namespace

void TAddressSheet::AddPrintRow(const QString& iCaption, const QString& iValue)
{
    if (iValue.isEmpty())
        return;
    Rows << TRow{iCaption, iValue};
    m_lastHadValue = true;
}

void TAddressSheet::AddPrintSeparator()
{
    // The flag is cleared below, so after an empty group the next call returns here and no second
    // empty row follows.
    if (!m_lastHadValue)
        return;
    Rows << TRow{};
    m_lastHadValue = false;
}

TAddressSheet BuildAddressSheet(const TDataSet* iAddress, const QList<TAddressSheet::TRow>& iAttributes,
                                const QString& iNoteLabel, const QString& iNote)
{
    TAddressSheet sheet;
    bool first = true;
    for (const QList<const char*>& group : SheetGroups()) {
        // The sheet starts with the flag set, so a separator before the first group would put an
        // empty row on top.
        if (!first)
            sheet.AddPrintSeparator();
        first = false;
        for (const char* column : group) {
            const QString name = QLatin1String(column);
            if (name == QLatin1String("Address1")) {
                sheet.AddPrintRow(TranslateText(QStringLiteral("Adresse Geschäftlich")), AddressText(iAddress, 1, 1));
            } else if (name == QLatin1String("Address2")) {
                sheet.AddPrintRow(TranslateText(QStringLiteral("Adresse Privat")), AddressText(iAddress, 2, 1));
            } else if (const TField* field = iAddress->FindField(name)) {
                // A column the dataset lacks is skipped without a row; an empty one is dropped by
                // AddPrintRow.
                sheet.AddPrintRow(TranslateText(AddressColumnLabel(name)), field->AsString());
            }
        }
    }
    sheet.AddPrintSeparator();
    for (const TAddressSheet::TRow& row : iAttributes)
        sheet.AddPrintRow(row.Caption, row.Value);
    // Converted before the test, since rich text can hold formatting without any visible text;
    // such a note adds neither separator nor row.
    const QString note = RichTextToPlainText(iNote).trimmed();
    if (!note.isEmpty()) {
        sheet.AddPrintSeparator();
        sheet.AddPrintRow(TranslateText(iNoteLabel), note);
    }
    return sheet;
}

QString ServerFolderPath(const QString& iFolder, const QString& iServerFolder)
{
    return ReplaceFirst(iFolder, ServerPlaceholder, iServerFolder);
}

QString StoredFolderPath(const QString& iFolder, const QString& iServerFolder)
{
    // Trimmed, so that blanks around the setting don't prevent the match and a setting of blanks
    // counts as none. "S:/Data/Docs" with "s:/data" becomes "<<Server>>/Docs".
    return ReplaceFirst(iFolder, iServerFolder.trimmed(), ServerPlaceholder);
}

void OpenAddressFolder(const QString& iFolder)
{
    OpenFolder(ServerFolderPath(iFolder, SettingServerFolder));
}
