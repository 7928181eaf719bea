#pragma once
// Saved reports ("Bericht"): a named arrangement of one list window per
// tenant and window key (the window's component name): for each view its
// columns (visibility, order, width, grouping, sorting, band placement), its
// bands and three view options, the page layout (CurrentPrintLayout) and the
// values of the window's filter panel. Rows in T_RP00001 (report, creator,
// private flag), T_RP00002 (page), T_RP00003 (columns, card rows, series),
// T_RP00004 (bands), T_RP00005 (view options) and T_RP00006 (filters,
// Global_FilterDatabase), read and written through their views V_RP00001 ..
// V_RP00006.
//
// A private report is listed for its creator and SYSDBA only, and the
// database shows its rows to them alone. A user other
// than SYSDBA cannot overwrite, delete or rename another user's report.
// Saving replaces the old report in one step: the old rows go and the new
// ones come inside one unit of work on the main transaction, committed
// retaining at its end; an error on the way leaves the old report whole.
// Names and values reach SQL only as parameters.
//
// The logic lives in plain functions that a test can call without the
// dialog; TGlobal_Report_Form binds its controls to them.
#include "platform/forms/Forms.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDataSource;
class TGridTableView;
class TMemTable;
struct TFilter;

// One row of T_RP00001.
struct TReportInfo {
    QString REPORT;
    QString SYSUSR;
    bool PRIVAT = false;
};

// The reports of the window that the logged-in user sees (own and public
// ones; all for SYSDBA), in name order.
QList<TReportInfo> ListReports(const QString& iFORNAM);
// The report of that name in the current tenant, whoever made it.
bool FindReport(const QString& iFORNAM, const QString& iREPORT, TReportInfo* oInfo = nullptr);
// Whether the logged-in user may change the report: SYSDBA always, others
// their own reports and names not in use. Shows "Bericht "%s" wurde von "%s"
// angelegt." when not.
bool MayChangeReport(const QString& iFORNAM, const QString& iREPORT);

// Stores the views (tree lists and grid views of every kind; other objects
// are ignored), CurrentPrintLayout and, with a filter, its items' values as
// the report, replacing a report of the same name. CurrentPrintLayout's
// header becomes the name. False when refused (no right on T_RP00001, with
// its message, or another user's report); database errors are thrown after
// the old report was restored.
bool SaveReport(const QString& iFORNAM, const QString& iREPORT, bool iPrivate, const QList<QObject*>& iViews,
                TFilter* iFilter);
// Applies the report to the views, CurrentPrintLayout and, with a filter,
// its items (then UpdateFilter of the panel).
void LoadReport(const QString& iFORNAM, const QString& iREPORT, const QList<QObject*>& iViews, TFilter* iFilter);
// Removes the report from all six tables in one step. False when a table is
// read-only or the report is another user's.
bool DeleteReport(const QString& iFORNAM, const QString& iREPORT);
// Renames the report in all six tables in one step and sets its private
// flag. Refused before anything changes (false, with the message) when the
// new name is empty or another report of the window already bears it.
bool RenameReport(const QString& iFORNAM, const QString& iREPORT, const QString& iNewREPORT, bool iPrivate);

enum class TReportAction { rpLoad, rpSave };

class TGlobal_Report_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_Report_Form(QWidget* parent = nullptr);
    ~TGlobal_Report_Form() override;

    void InitSave(const QString& iFORNAM, TFilter* iFilter, const QList<QObject*>& iViews);
    void InitSave(const QString& iFORNAM, const QList<QObject*>& iViews);
    void InitLoad(const QString& iFORNAM, TFilter* iFilter, const QList<QObject*>& iViews);
    void InitLoad(const QString& iFORNAM, const QList<QObject*>& iViews);

    // Fills the list; focuses the window's "LastReport".
    void OpenReportList();
    // The OK button: saves or loads; closes on success.
    void ButtonOKClick();
    // "Bericht ändern" and "Bericht löschen" of the menu.
    void ChangeReportClick();
    void DeleteReportClick();
    // "Ansicht anpassen", "Datensatz zeigen" (F9) and "Suchen" (F10) on the list.
    void EditFieldsClick();
    void ShowRecordClick();
    void FindClick();
    // The focused report's name; empty for an empty list.
    QString FocusedReport() const;

    // The list: REPORT "Bericht", PRIVAT "Privat", SYSUSR "Angelegt von" (hidden).
    TMemTable* dxReports = nullptr;
    TDataSource* dxReportsSource = nullptr;
    TGridTableView* ReportList = nullptr;
    QLineEdit* EditName = nullptr;       // "Speichern unter"
    QCheckBox* CheckPrivate = nullptr;   // "Privater Bericht"
    QTabWidget* PageControl = nullptr;
    QDoubleSpinBox* Margins[6] = {};     // top, left, bottom, right, header, footer (mm)
    QRadioButton* RadioPortrait = nullptr;
    QRadioButton* RadioLandscape = nullptr;
    QRadioButton* RadioNormal = nullptr;
    QRadioButton* RadioFit = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonExtras = nullptr;
    QMenu* PopupExtras = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Every way of closing: stores the size and the focused report as the
    // window's "LastReport".
    void done(int result) override;

private:
    void Init(TReportAction action, const QString& fornam, TFilter* filter, const QList<QObject*>& views, bool doFilter);
    bool SaveReportClick();
    bool LoadReportClick();
    void PageToLayout();
    void LayoutToPage();
    // Focuses the report of that name; false when the list has none.
    bool LocateReport(const QString& name);
    QString ReportValue(int row, const char* field) const;

    TReportAction iReportAction = TReportAction::rpLoad;
    QString iActiveFORNAM;
    QString iActiveREPORT;
    TFilter* iActiveFilter = nullptr;
    QList<QPointer<QObject>> iActiveViews;
    bool iDoFilter = true;
    QLabel* LabelName = nullptr;
    bool m_closed = false;
};

extern TGlobal_Report_Form* Global_Report_Form;

// The report dialog of a window, run modally over iParent (made on the
// stack, into Global_Report_Form): "Öffnen" (iLoad), else "Speichern", for
// the window's name and views, with its filter or without one.
void ShowReportDialog(QWidget* iParent, bool iLoad, const QString& iFORNAM, TFilter* iFilter,
                      const QList<QObject*>& iViews);
void ShowReportDialog(QWidget* iParent, bool iLoad, const QString& iFORNAM, const QList<QObject*>& iViews);
