#pragma once
// "Mitarbeiter/Organigramm": the persons of a company in a grid beside the
// company's organisation chart. Persons are added, changed and deleted
// through the address editor; the chart is built from boxes (employee,
// department, position, colour) inserted, dragged from the grid onto a box,
// moved under another box by dragging, changed in the box dialog and
// deleted with the boxes below them after a question.
//
// Calling protocol: create, call EditPARNUM with the company, show
// modally. Keys: F5 inserts a box, F6 changes it, Delete and F7 delete it.
#include "platform/forms/Forms.h"

#include <QList>
#include <QPoint>
#include <QVariant>

class IBTable;
class QAction;
class QMenu;
class QMimeData;
class QSplitter;
class QToolBar;
class QPushButton;
class TDataSet;
class TDBOrgChart;
class TGrid;
class TGridTableView;

class TAD_PersonList_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TAD_PersonList_Form(QWidget* parent = nullptr);
    ~TAD_PersonList_Form() override;

    // Shows the persons and the chart of the company iPARNUM; iDataSet is
    // the caller's dataset, kept.
    void EditPARNUM(int iPARNUM, TDataSet* iDataSet);

    // --- persons
    void NewPerson();
    void DeletePersons();
    void EditPerson();
    void PrintPersons();
    // --- the chart
    // "Element einfügen": a box without employee under the selected box (on
    // the top level when none is selected), then the box dialog for it.
    void InsertBox();
    // A drop of persons from the grid: one box per selected (else the
    // focused) person under the selected box, each with the person's
    // department and position.
    void DropPersons();
    void EditBox();
    // "Element löschen": the selected box and every box below it, after the
    // question.
    void DeleteBox();
    void PrintChart();
    void CustomizeChart();
    // The chart as a picture file chosen in a save dialog.
    void ExportChart();

    TGrid* GridPerson;
    TGridTableView* GridPersonView;
    TDBOrgChart* OrgChart;
    QSplitter* Splitter;
    QToolBar* ToolBar;
    QAction* PersonAdd;
    QAction* PersonDelete;
    QMenu* PersonSystem;
    QMenu* OrgSystem;
    QAction* MenuOrgInsert;
    QAction* MenuOrgEdit;
    QAction* MenuOrgDelete;
    QPushButton* ButtonOK;
    IBTable* T_AD00001;
    IBTable* T_AD00010;

    int iActivePARNUM = -1;
    TDataSet* iActiveDataSet = nullptr;
    // The presets of the next new box.
    int iActiveADRNUM = -1;
    QVariant iActiveABTEIL;
    QVariant iActivePOSITI;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A box with the presets under the selected box, committed; returns its key.
    int AddBox();
    bool ChartWritable() const { return m_chartWritable; }
    void RefreshChart();
    void OpenBoxDialog();
    void StartPersonDrag();
    bool CurrentPerson() const;

    bool m_chartWritable = true;
    bool m_closed = false;
    QPoint m_dragStart;
};

// The window shown modally for the company (the caller's protocol in one).
void ShowPersonList(QWidget* iParent, const QString& iCaption, int iPARNUM);
