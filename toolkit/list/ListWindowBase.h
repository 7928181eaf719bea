#pragma once
// The base of the list windows: the working windows of the registers and
// the record windows that list what belongs to one record. It holds once
// what such a window is made of around its grid:
// - the filter strip "PanelFilter" above the grid and the grid "Grid1";
// - the HTML function panel "AdvFunctionPanel" at the right edge, whose
//   "idx:N" links reach the window's AdvFunctionPanelAnchorClick;
// - the anchors every list window shares: "Print", "Export", "EditFields",
//   "Report", "ExpandCollapse", "Filter", "ShowRecord", "Find", "Update"
//   and "Exit" (RunListAnchor), and the popups "Bericht" and
//   "Auf-/zuklappen";
// - the function keys: each runs the link of the panel it stands for
//   (Delete/F7 "Delete", F5 "New", F6 "Edit", F8 "Exit", F9 "ShowRecord",
//   F10 "Find", F12 "Update"), a link the panel does not show it does not
//   run; F10 leaves the view focused on the row found;
// - the automatic update: a posted filter value reads the list again, or
//   closes it while the window waits for "Aktualisieren" (F12);
// - the print preset, and the window's size, panel state, filter strip,
//   active tab and grid layouts kept below "Forms\" + the window's name.
//
// The working windows of the registers (documents, calculations, texts,
// projects, offers and invoices, products, campaigns, ...) build on the same
// base and add what they share:
// - AddRegisterLinks: the panel "System", "Ansicht", "Bearbeiten" ("Neu",
//   "Ändern", "Löschen"), the window's "Optionen", "Fenster";
// - AddSearchBox: the text/keyword box below the filter strip; its first
//   button (Enter, F6) applies it, its second (Delete, F7) clears it and
//   reads the list again; typed double quotes are refused;
// - the keys of a register: Enter edits like F6; Delete and F7 reach the
//   delete action also where the panel hides "Löschen" (the action says why
//   it does not delete);
// - "Bericht" > "Öffnen" reads the list again only after OK and while the
//   automatic update is off (with it on, the filter values read it);
// - OpenListTable: the list's table opened in grid mode with the count of
//   its rows capped at the record limit (the footer counts the rest on a
//   worker thread) and only the columns the view shows, groups or sorts by
//   read (ListReadColumns); a column shown later is read then.
//
// A window derives from its window class (TForm for a working window,
// TDialogForm for a modal one) first and from this base second, and builds
// in its constructor, in this order: BuildListLayout, its views in Grid1,
// CreateFunctionPanel with its links, CreateListFilter, FinishListWindow.
// Its FormClose (or done) calls CloseListWindow. What differs between the
// windows comes through the virtual hooks.
#include <QList>
#include <QString>
#include <QStringList>

class IBTable;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QObject;
class QVBoxLayout;
class QWidget;
class TCustomGridView;
class TDataSet;
class TFilterItem;
class TGrid;
class TtrFunctionPanel;
struct TFilter;

// A link of a register's "Optionen": its anchor and caption, and whether it
// is shown (e.g. by a module flag).
struct TRegisterLink {
    const char* Anchor;
    const char* Caption;
    bool Shown = true;
};

class TListWindowBase {
public:
    TListWindowBase(const TListWindowBase&) = delete;
    TListWindowBase& operator=(const TListWindowBase&) = delete;

    QWidget* PanelFilter = nullptr;
    TGrid* Grid1 = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;
    QMenu* PopupReport = nullptr;
    QMenu* PopupExpandCollapse = nullptr;
    // The text/keyword box of a register (AddSearchBox); null without one.
    QLineEdit* EditSearch = nullptr;

    // The window's anchors: its own, then those of RunListAnchor.
    virtual void AdvFunctionPanelAnchorClick(const QString& iAnchor) = 0;
    // Runs an anchor every list window shares; false for any other.
    bool RunListAnchor(const QString& iAnchor);
    // Runs the anchor of a function key (see above); false when the key
    // runs nothing, so that the caller passes it on.
    bool RunListKey(QKeyEvent* iEvent);
    // With the automatic update the list is read again, else closed.
    void ReloadOrCloseList();

protected:
    explicit TListWindowBase(QWidget* iWindow);
    virtual ~TListWindowBase();

    // --- building, in this order
    // The filter strip (its default height iFilterHeight) and Grid1 below
    // it, the function panel's place at the right; the column of the two.
    // A height of 0: the window has no filter, its strip stays hidden.
    QVBoxLayout* BuildListLayout(int iFilterHeight = 90);
    // The function panel in the window's style, and the popups; the window
    // adds its links.
    void CreateFunctionPanel();
    // The links most list windows begin with: "System" with "Drucken" and
    // "Exportieren" (with the export right), "Ansicht" with "Anpassen",
    // "Bericht", "Auf-/zuklappen", "Filter ein-/ausblenden", "Datensatz
    // zeigen" and "Suchen" (pictures 0 to 7).
    void AddStandardLinks();
    // The filter items in the strip; every posted value reaches
    // ReloadOrCloseList.
    void CreateListFilter(const QList<TFilterItem*>& iItems);
    // Size, panel state, list settings and grid layouts as stored; the
    // window translated; the print preset: the caption as header, the
    // orientation (0 portrait, 1 landscape) and normal size.
    void FinishListWindow(int iOrientation = 1);
    // The window closes: it hides and stores what FinishListWindow read
    // and lets its filter go; a working window is freed and the main
    // window's header set back. False when it closed already.
    bool CloseListWindow();

    // --- registers (see above), in place of AddStandardLinks
    // The links of a register: AddStandardLinks, then "Bearbeiten" with
    // "Neu" (picture 8), "Ändern" (9) and "Löschen" (10, shown with
    // iDeleteShown), "Optionen" with iOptions (11 on), "Fenster" with
    // "Aktualisieren" (while the automatic update is off) and "Schliessen".
    // iNewCaption names the link "New" where a register adds rather than
    // makes ("Einfügen").
    void AddRegisterLinks(bool iDeleteShown, const QList<TRegisterLink>& iOptions, const char* iNewCaption = "Neu");
    // The text/keyword box below the filter strip, labelled iLabel.
    void AddSearchBox(const char* iLabel);
    // The box emptied and the list read again.
    void ClearSearch();
    // Opens the list's table (iTable, bound to ListView) on the main
    // connection: in grid mode until its rows are counted up to the record
    // limit, reading ListReadColumns; then ListTableOpened.
    void OpenListTable(IBTable* iTable);
    // The open table reads also the columns the active view now needs.
    void ReadMissingListColumns();
    // After an editor stored a record: the open list read again keeping its
    // focus; a failure leaves the list as it was (the record is stored).
    void RefreshListQuietly();

    // --- hooks
    // The view the panel's tools work on and the dataset it shows.
    virtual TCustomGridView* ListView() const = 0;
    virtual TDataSet* ListDataSet() const = 0;
    // The views whose layouts are kept and which a report stores; the
    // default is ListView.
    virtual QList<QObject*> ListViews() const;
    // "Aktualisieren": the list read again.
    virtual void ReloadList() = 0;
    // Whether a posted filter value reads the list again (the default);
    // otherwise it closes the list (CloseList) until "Aktualisieren".
    virtual bool AutoUpdate() const { return true; }
    // The list emptied until the next reading; the default closes the
    // dataset.
    virtual void CloseList();
    // A saved report was opened ("Bericht" > "Öffnen"); the default reads
    // the list again.
    virtual void ReportLoaded();
    // "Suchen": whether it may open, the fields on offer and the one shown
    // first (the defaults: on an open dataset, in all fields).
    virtual bool MayFind() const;
    virtual QStringList FindFields() const { return {}; }
    virtual QString FindDefault() const { return {}; }
    // The title a dialog prints under; the default is its window title (a
    // working window prints under the main window's header).
    virtual QString PrintTitle() const;
    // The columns OpenListTable reads: ListKeyColumns and those the view
    // needs (ViewReadColumns with ListCalcSources).
    virtual QStringList ListReadColumns() const;
    // The columns always read (the key, those the window's actions read).
    virtual QStringList ListKeyColumns() const { return {}; }
    // The columns a calculated field of the list is made from.
    virtual QStringList ListCalcSources(const QString& iCalcField) const;
    // The table was opened or read more columns (e.g. the fields' labels).
    virtual void ListTableOpened(TDataSet* iDataSet);
    // The list settings below the window's section: the filter strip and
    // the active tab.
    virtual void ReadListSettings();
    virtual void WriteListSettings();

    QString ListSection() const;
    bool ListWindowClosed() const { return m_closed; }

    TFilter* iFilter = nullptr;

private:
    bool IsWorkingWindow() const;
    bool ShowsLink(const QString& iAnchor) const;
    void RunReport(bool iLoad);
    void ShowFind();
    bool RunSearchKey(int iKey);

    QWidget* m_window;
    QVBoxLayout* m_column = nullptr;
    int m_filterHeight = 90;
    bool m_closed = false;
    bool m_register = false;
    IBTable* m_listTable = nullptr;
    QString m_tableOrder; // the list table's own order (IndexFieldNames as built)
    // The order the list table reads its rows in: the columns the view sorts
    // by, as long as they are the table's, then the table's own order.
    QString ListOrder() const;
    // Takes a changed sort of the view into the table (read again in grid mode).
    void ReorderListTable();
};
