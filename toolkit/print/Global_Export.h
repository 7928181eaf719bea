#pragma once
// Export: one service (Global_Export_Form, made once at start-up, never
// shown) with one save dialog and one open dialog for the whole run, and one
// operation per kind of control. Each operation sets the dialog's file types,
// offers the suggested name made valid, and writes the chosen file:
//
//   grids, tree lists   the visible columns in view order under their
//                       captions, the display texts of all records (groups
//                       expanded, every node of a tree) as tab-separated
//                       text, .xlsx workbook, XML or HTML; group rows
//                       become outline rows of the workbook only (the
//                       grouped columns' values stay in every record)
//   schedulers          the appointments as such a table, each headed by
//                       "Termin %d"
//   charts              a bitmap (.bmp) or a PNG picture (in place of a
//                       metafile)
//   planners            a bitmap of its current size, or HTML
//   workbooks           the workbook saves itself (.xlsx)
//
// Spreadsheet files are .xlsx; the dialog's file types say so. The file
// written is the chosen name with the extension of its type; when that file
// exists the user is asked before it is replaced. Every file is written
// under a temporary name beside its target and renamed when complete, so a
// failed export leaves no half-written file. A failed export of a grid, tree
// list, scheduler or workbook shows "Export fehlgeschlagen." (a workbook's
// with the reason on a second line); charts and planners raise their error
// to the application's error dialog.
//
// The service checks no rights: the callers offer export to users who hold
// the export right.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class QFileDialog;
class QWidget;
class TGridColumnsHost;

// What a table export writes.
enum class TExportFormat { Text, Spreadsheet, SpreadsheetNative, Xml, Html };

// A workbook as the export and import see it (the spreadsheet control).
// Both throw std::exception on failure, with the translated reason as its
// text.
class TExportBook {
public:
    // A kind of file LoadFromFile reads: its untranslated label ("XLSX
    // Datei") and name pattern ("*.xlsx").
    struct TFileKind {
        QString Label, Pattern;
    };
    // Asked with a translated notice before the loaded file replaces the
    // workbook when not all of it could be taken over; false keeps the
    // workbook as it is.
    using TConfirm = std::function<bool(const QString& notice)>;
    virtual ~TExportBook() = default;
    virtual void SaveToFile(const QString& fileName) = 0;
    // False when the user kept the workbook (confirm said no).
    virtual bool LoadFromFile(const QString& fileName, const TConfirm& confirm = {}) = 0;
    virtual QList<TFileKind> ImportKinds() const = 0;
};

// The table a control shows, for the writers. Model and view as the control
// gives them: the view (may be null) gives column order, hidden columns and
// display texts; the host (may be null) the visible columns of views without
// a header.
struct TExportSource {
    QAbstractItemModel* Model = nullptr;
    QAbstractItemView* View = nullptr;
    TGridColumnsHost* Host = nullptr;
    // Each record headed by the translated "Termin %d" (schedulers).
    bool AppointmentHeadings = false;
};

// The table of a grid (its active view), grid view, tree list or any item
// view; an empty source when the object is none of them.
TExportSource ExportSourceOf(QObject* control);

// Writes the table into the file (through a temporary file beside it, renamed
// when complete). On failure returns false with the reason in error and
// leaves no file of that name behind (an older file stays).
bool WriteTableExport(const TExportSource& source, const QString& fileName, TExportFormat format,
                      QString* error = nullptr);

class TGlobal_Export_Form : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_Export_Form(QObject* parent = nullptr);
    ~TGlobal_Export_Form() override;

    QFileDialog* SaveDialog();
    QFileDialog* OpenDialog();

    // The spreadsheet service's export that replaces the formulas of the
    // program's own functions by their values; set when that service is
    // linked. Throws on failure.
    std::function<void(TExportBook* book, const QStringList& formula, const QString& fileName)>
        ReplaceFormulaAndExport;

    void ExportGrid(QObject* iGrid, const QString& iFileName);
    void ExportTreeList(QObject* iTreeList, const QString& iFileName);
    // iScheduler: the view or model of its appointments.
    void ExportScheduler(QObject* iScheduler, const QString& iFileName);
    void ExportChart(QWidget* iChart, const QString& iFileName);
    void ExportPlanner(QWidget* iPlanner, const QString& iFileName);
    void ExportSpreadSheet(TExportBook* iBook, const QString& iFileName);
    // The file written, or an empty text when nothing was.
    QString ExportSpreadSheetCustom(TExportBook* iBook, const QStringList& iFormula, const QString& iFileName);
    void ImportSpreadSheet(TExportBook* iBook);

    // The steps after the dialog of ExportGrid and ExportTreeList: the file
    // of the chosen name and type (its index in the type list), the question
    // before replacing it, the export and its message. Returns the file
    // written, or an empty text.
    QString ExportTableTo(const TExportSource& iSource, const QString& iChosenName, int iType);

    // The chosen name with typeExtension appended when it has no ending
    // that names a kind of file (FileTypeSuffix: "Angebot v1.2" has none);
    // then, when ownExtension is given, that ending replaced by this one.
    static QString ExportFileName(const QString& chosen, const QString& typeExtension,
                                  const QString& ownExtension = QString());

    // One entry of a type list: the label (translated when shown), the
    // pattern, the extension a name without one gets, and the one the
    // export gives the file (empty: the name stays).
    struct FileType;

private:
    // Sets the type list and the name, shows the save dialog; false when
    // cancelled.
    bool AskSaveName(const QList<FileType>& types, const QString& suggested, QString& name, int& type);
    // AskSaveName, the type's extension for a name without one and the
    // question before replacing: the file to write, or an empty text.
    QString AskTargetName(const QList<FileType>& types, const QString& suggested, int& type);
    // Whether the file may be written: true when it does not exist or the
    // user agrees to replace it.
    static bool MayReplace(const QString& fileName);
    void ExportTable(const TExportSource& source, bool scheduler, const QString& suggested);
    // The folder the dialogs start in: the user's documents folder.
    static QString StartFolder();
    int m_saveType = 0;
    bool m_folderSet = false;
    QFileDialog* m_saveDialog = nullptr;
    QFileDialog* m_openDialog = nullptr;
};

extern TGlobal_Export_Form* Global_Export_Form;
