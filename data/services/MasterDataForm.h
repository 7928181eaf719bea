#pragma once
// The base of the master-data windows: an embedded working window with one
// grid tab per table and the side panel of links "Drucken", "Exportieren"
// (both only with the export right), "Anpassen", "Datensatz zeigen" (F9),
// "Suchen" (F10), "Neu" (F5), "Ändern" (F6 and a double click on a row),
// "Löschen" (Del, F7) and "Schliessen" (F8).
//
// The window keeps its size, the panel's open state and the tab shown last
// ("ActiveTab") in "Forms\" + its name, each view's layout in the grid
// layouts under its name; it stores them when it closes. Printing, export,
// the column chooser and the record viewer work on the tab shown; searching,
// new, change and delete are the window's own.
#include "platform/forms/Forms.h"

#include <QList>

class TGrid;
class TGridTableView;
class TtrFunctionPanel;

class TMasterDataForm : public TForm {
    Q_OBJECT
public:
    ~TMasterDataForm() override;

    TGrid* Grid1 = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;

    // The anchors of the side panel: "Print", "Export", "EditFields",
    // "ShowRecord", "Find", "New", "Edit", "Delete", "Exit".
    void AdvFunctionPanelAnchorClick(const QString& iAnchor);

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    // A maximized window of the name ("UR_MasterData_Form") and caption.
    TMasterDataForm(const QString& formName, const QString& caption, QWidget* parent);

    // A tab of the grid: the view, read-only in its cells; a double click on
    // one of its rows is "Ändern".
    void AddView(TGridTableView* view, const QString& caption);
    // After the tabs: the style, the side panel, size and panel state (the
    // window centred when asked), the tab shown last, the views' layouts, the
    // translation, and the shared page layout's standard page in the
    // orientation (0 portrait, 1 landscape).
    void FinishCreation(bool centre, int orientation);
    QString ActivePageCaption() const;
    TGridTableView* ActiveTableView() const;

    // The file name "Exportieren" suggests: the caption of the tab shown.
    virtual QString ExportFileName() const { return ActivePageCaption(); }

    virtual void FindRecord() = 0;
    virtual void NewRecord() = 0;
    virtual void EditRecord() = 0;
    virtual void DeleteRecords() = 0;

private:
    QList<TGridTableView*> m_views;
    bool m_closed = false;
};
