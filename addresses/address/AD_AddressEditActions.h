#pragma once
// What the address editor does around its address besides editing it, as
// plain functions: the printed address sheet and the file folder with its
// "<<Server>>" placeholder.
#include "toolkit/edit/Global_Picture.h"

#include <QList>
#include <QString>

class TDataSet;

// The address sheet: rows of caption and value, in groups.
struct TAddressSheet {
    struct TRow {
        QString Caption;
        QString Value;
        bool operator==(const TRow&) const = default;
    };
    QList<TRow> Rows;

    // A row, only when the value is not empty.
    void AddPrintRow(const QString& iCaption, const QString& iValue);
    // An empty row, only when the last row added had a value; the sheet
    // starts as if it had. So empty groups leave no empty rows, but an
    // empty first group leaves one empty first row.
    void AddPrintSeparator();

private:
    bool m_lastHadValue = true;
};

// The sheet of the dataset's current address (the columns' captions of the
// address lists, translated): name, business address,
// private address, telephones with e-mail and web, job, classification,
// personal data, the attribute rows, and the note (its plain text) when it
// is not empty; each group after a separator.
TAddressSheet BuildAddressSheet(const TDataSet* iAddress, const QList<TAddressSheet::TRow>& iAttributes,
                                const QString& iNoteLabel, const QString& iNote);


// The folder a stored file folder stands for: its first "<<Server>>" (any
// case) replaced by the server folder.
QString ServerFolderPath(const QString& iFolder, const QString& iServerFolder);
// How a chosen folder is stored: the first occurrence of the server folder
// (any case) replaced by "<<Server>>"; unchanged without a server folder.
QString StoredFolderPath(const QString& iFolder, const QString& iServerFolder);
// Opens the stored file folder of an address (with the server folder of the
// settings); "Verzeichnis "%s" ist nicht vorhanden." names the folder that
// is missing; nothing for an empty text.
void OpenAddressFolder(const QString& iFolder);
