#pragma once
// The address import from delimited text files without its window: the
// importable address columns, the settings (file, separator, options,
// mapping of columns, defaults) with their registry and parameter-file
// forms, and the run that turns each record of the file into a new address
// of a tenant.
//
// A run is all-or-nothing: the whole file is read once before anything is
// written (a file that cannot be read gives its message and imports
// nothing), and the addresses and the codes it creates are kept only when
// the last record is done; a stop or a database failure on the way leaves
// the database as it was. Within the run a record's faulty field is logged
// and left empty, a record with more or fewer fields than the first one is
// logged and imported as it stands, and a record that the database refuses
// is logged and skipped: none of them ends the run.
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class IBTransaction;

namespace Exchange {

// One importable address column.
struct TImportField {
    const char* FLDNAM;
    const char* FLDTYP; // "TXT", "DAT" or "REF"
    int FLDSIZ;
    const char* REFTAB; // the code table of a "REF" field, with its code and text column
    const char* REFNUM;
    const char* REFTXT;
    const char* CAPTIO; // untranslated; "*" marks a key field
};
// The 53 fields in their order (FLDNUM = index + 1).
const QList<TImportField>& ImportFields();
// The index of the field of that column, -1 when none.
int ImportFieldIndex(const QString& iFLDNAM);
// The fields that take a default when the file leaves them empty, in order.
const QStringList& ImportDefaultNames();

struct TImportAddressSettings {
    QString File;
    int Separator = 9;      // 9 tab, 59 semicolon, 44 comma
    int Encoding = 0;       // TTextEncoding: 0 detect, 1 UTF-8, 2 Windows-1252
    bool NoHeader = true;   // skip the first line
    bool Trim = true;       // remove leading and trailing blanks of each field
    bool Log = true;        // log only the errors
    bool AddRef = false;    // create a missing code
    QList<int> Columns;     // per field, the file column (from 1); 0 not imported
    QMap<QString, QString> Defaults; // field name -> code (or date) as text

    TImportAddressSettings();
    // "Param": FLDNAM=COLUMN per field, joined by tabs.
    QString ParamText() const;
    void ApplyParamText(const QString& iText);
    // "Default": NAME=value per default field, joined by tabs.
    QString DefaultText() const;
    void ApplyDefaultText(const QString& iText);

    // The registry section "Forms\EX_ImportAddress_Form".
    void ReadRegistry();
    void WriteRegistry() const;
    // The parameter file ("*.par"): lines ending in CR LF, key and value
    // separated by a tab, in sections. Writing throws ETextFileError when the
    // file cannot be written; reading skips what does not fit and takes the
    // import file only when it exists.
    void WriteParameterFile(const QString& iFileName) const;
    void ReadParameterFile(const QString& iFileName);
};

// The captions of the file's columns: the first record split by the
// separator, trimmed (empty when the file cannot be read).
QStringList FileColumnCaptions(const TImportAddressSettings& iSettings);

struct TImportAddressResult {
    bool Done = false;   // the run went through and is committed
    int Lines = 0;       // records read, the header included
    bool HeaderSkipped = false; // the first of them was the header line
    int Errors = 0;      // records with an error
    QString Message;     // why nothing was imported, when not done
};

class TImportAddressRun {
public:
    TImportAddressRun(IBTransaction* iTransaction, int iMANDAT, const QString& iUser);

    // Each log entry: the file's line, the message, whether it is an error.
    // A notice ("Hinweis: ...", not an error) is given whether or not only
    // errors are logged: a line with fewer fields than the first line's.
    std::function<void(int, const QString&, bool)> OnLog;
    // Before each record (1, 2, ...) of total; false stops the run.
    std::function<bool(int, int)> OnProgress;

    TImportAddressResult Run(const TImportAddressSettings& iSettings);

private:
    IBTransaction* m_tr;
    int m_MANDAT;
    QString m_user;
};

// The text of the closing message of a run.
QString ImportAddressResultText(const TImportAddressResult& iResult);

} // namespace Exchange
