/*
 * Runs the modal window that joins a company's person grid to its organisation chart. EditPARNUM
 * opens the persons before the boxes, because a box's text is calculated by looking its employee
 * up in the open person table. New boxes take employee, department and position from shared preset
 * fields, which InsertBox or DropPersons fill just before AddBox. Chart changes are committed
 * retaining, so the datasets stay open, and the chart is reread after person data it shows may
 * have changed. Closing commits once more and stores the window size, the grid width and both
 * layouts.
 */
#include "addresses/orgchart/AD_PersonList.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/AD_AddressGrid.h"
#include "addresses/history/AD_HistoryTools.h"
#include "addresses/orgchart/AD_OrgChart.h"
#include "addresses/orgchart/AD_OrgChartBoxes.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/forms/ViewDrag.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/registry/Registry.h"
#include "toolkit/edit/Global_EditOrgChart.h"
#include "toolkit/orgchart/DBOrgChart.h"
#include "toolkit/print/Global_Print.h"

#include <QAction>
#include <QDrag>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The data of persons dragged from the grid (the grid's selection is read
// on the drop).
const QString PersonDragFormat = QStringLiteral("application/x-kelmar-persons");

// The constructor reads the grid width from this section and done writes it back; both have to use
// the same section and value name, or the width is lost between two sessions.
const QString Section = QStringLiteral("Forms\\AD_PersonList_Form");

// Shown sets a column's visibility when it is created; the stored grid layout is restored later in
// the constructor, so this is the starting point for a user without one.
struct TColumn {
    const char* Field;
    const char* Caption;
    bool Shown;
};
const TColumn Columns[] = {{"CALC_NameLayout", "Name", true}, {"ABTTXT", "Abteilung", true},
                           {"POSTXT", "Position", true},      {"BEWERT", "Bewertung", true},
                           {"ADRNUM", "Nummer", false},       {"ABTEIL", "Abteilung Nr.", false},
                           {"POSITI", "Position Nr.", false}, {"KATCOL", "Farbe", false}};

QVariant Value(const TDataSet* iDataSet, const char* iField)
{
    return iDataSet->FieldByName(QLatin1String(iField))->Value();
}

} // namespace

TAD_PersonList_Form::TAD_PersonList_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("AD_PersonList_Form"));
    setWindowTitle(QStringLiteral("Mitarbeiter/Organigramm"));
    resize(900, 560);

    T_AD00001 = new IBTable(this);
    T_AD00001->setObjectName(QStringLiteral("T_AD00001"));
    T_AD00001->TableName = QStringLiteral("T_AD00001");
    AddAddressCalcFields(T_AD00001, acNameLayout);

    T_AD00010 = new IBTable(this);
    T_AD00010->setObjectName(QStringLiteral("T_AD00010"));
    T_AD00010->TableName = QStringLiteral("T_AD00010");
    T_AD00010->AddCalculatedField(QStringLiteral("LOOK_NameLayout"), TFieldType::ftString, 120);
    T_AD00010->AddCalculatedField(QStringLiteral("CALC_Text"), TFieldType::ftString, 200);
    // One lookup serves both calculated fields: the employee's name is sought by ADRNUM among the
    // loaded persons. With the person table closed or ADRNUM null the name stays empty, while
    // department and position still appear, because their texts come from the box's own row.
    T_AD00010->OnCalcFields = [this](TDataSet* ds) {
        const QVariant adrnum = Value(ds, "ADRNUM");
        QString name;
        if (T_AD00001->Active() && !adrnum.isNull())
            name = T_AD00001->Lookup(QStringLiteral("ADRNUM"), adrnum, QStringLiteral("CALC_NameLayout")).toString();
        ds->FieldByName(QStringLiteral("LOOK_NameLayout"))->SetValue(name);
        ds->FieldByName(QStringLiteral("CALC_Text"))
            ->SetValue(OrgChartBoxText(adrnum, name, Value(ds, "ABTEIL"), Value(ds, "ABTTXT").toString(),
                                       Value(ds, "POSITI"), Value(ds, "POSTXT").toString()));
    };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setWindowTitle(QStringLiteral("Mitarbeiter"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    PersonAdd = ToolBar->addAction(TranslateText(QStringLiteral("Neuer Mitarbeiter")));
    PersonAdd->setObjectName(QStringLiteral("PersonAdd"));
    PersonDelete = ToolBar->addAction(TranslateText(QStringLiteral("Mitarbeiter löschen")));
    PersonDelete->setObjectName(QStringLiteral("PersonDelete"));
    connect(PersonAdd, &QAction::triggered, this, Guarded(this, &TAD_PersonList_Form::NewPerson));
    connect(PersonDelete, &QAction::triggered, this, Guarded(this, &TAD_PersonList_Form::DeletePersons));

    auto addMenu = [this](const char* name, const char* caption) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QLatin1String(name));
        auto* button = new QToolButton(ToolBar);
        button->setText(TranslateText(QString::fromUtf8(caption)));
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        ToolBar->addWidget(button);
        return menu;
    };
    // Serves menu entries whose handler is a plain member function without arguments. Entries that
    // need arguments or call the chart directly are connected singly with a lambda.
    auto item = [this](QMenu* menu, const char* name, const char* caption, void (TAD_PersonList_Form::*run)()) {
        QAction* action = AddListMenuItem(menu, name, caption);
        connect(action, &QAction::triggered, this, Guarded(this, run));
        return action;
    };
    PersonSystem = addMenu("PersonSystem", "Mitarbeiter");
    item(PersonSystem, "MenuPersonPrint", "Drucken", &TAD_PersonList_Form::PrintPersons);
    connect(AddListMenuItem(PersonSystem, "MenuPersonFields", "Ansicht anpassen"), &QAction::triggered, this,
            Guarded([this] { RunViewToolAnchor(this, QStringLiteral("EditFields"), GridPersonView, T_AD00001); }));
    connect(AddListMenuItem(PersonSystem, "MenuPersonRecord", "Datensatz zeigen"), &QAction::triggered, this,
            Guarded([this] { RunViewToolAnchor(this, QStringLiteral("ShowRecord"), GridPersonView, T_AD00001); }));
    item(PersonSystem, "MenuPersonEdit", "Adresse ändern", &TAD_PersonList_Form::EditPerson);
    OrgSystem = addMenu("OrgSystem", "Organigramm");
    item(OrgSystem, "MenuOrgPrint", "Drucken", &TAD_PersonList_Form::PrintChart);
    item(OrgSystem, "MenuOrgExport", "Als Bild speichern", &TAD_PersonList_Form::ExportChart);
    item(OrgSystem, "MenuOrgCustomize", "Organigramm anpassen", &TAD_PersonList_Form::CustomizeChart);
    OrgSystem->addSeparator();
    MenuOrgInsert = item(OrgSystem, "MenuOrgInsert", "Element einfügen", &TAD_PersonList_Form::InsertBox);
    MenuOrgEdit = item(OrgSystem, "MenuOrgEdit", "Element ändern", &TAD_PersonList_Form::EditBox);
    MenuOrgDelete = item(OrgSystem, "MenuOrgDelete", "Element löschen", &TAD_PersonList_Form::DeleteBox);
    OrgSystem->addSeparator();
    connect(AddListMenuItem(OrgSystem, "MenuOrgExpand", "Alles aufklappen"), &QAction::triggered, this,
            Guarded([this] { OrgChart->FullExpand(); }));
    connect(AddListMenuItem(OrgSystem, "MenuOrgCollapse", "Alles zuklappen"), &QAction::triggered, this,
            Guarded([this] { OrgChart->FullCollapse(); }));
    outer->addWidget(ToolBar);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    GridPerson = new TGrid(Splitter);
    GridPerson->setObjectName(QStringLiteral("GridPerson"));
    GridPersonView = new TGridTableView;
    GridPersonView->setObjectName(QStringLiteral("GridPersonView"));
    GridPersonView->KeyFieldNames = QStringLiteral("MANDAT;ADRNUM");
    GridPersonView->SetEditing(false);
    GridPersonView->SetMultiSelect(true);
    GridPersonView->SetDataSource(new TDataSource(T_AD00001, this));
    // The columns and the sort order are set up inside one update bracket, so the view does not
    // have to follow each single change.
    GridPersonView->BeginUpdate();
    for (const TColumn& column : Columns) {
        TGridColumn* c = GridPersonView->CreateColumn(QStringLiteral("GridPersonView") + QLatin1String(column.Field),
                                                      QLatin1String(column.Field));
        c->Caption = QString::fromUtf8(column.Caption);
        c->Visible = column.Shown;
        c->Editing = false;
        SetAddressColumnPainting(GridPersonView, c);
    }
    GridPersonView->SetSortOrder(GridPersonView->ColumnByFieldName(QStringLiteral("CALC_NameLayout")),
                                 TGridSortOrder::Ascending);
    GridPersonView->EndUpdate();
    // A person whose category has a colour is written in it.
    GridPersonView->OnGetContentStyle = [this](int iRow, const TGridColumn*, TGridContentStyle& oStyle) {
        // FindField is used because its result is tested: a table without KATCOL keeps the normal
        // text colour, as does a negative row or a category for which AddressTextColor gives no
        // valid colour.
        const TField* katcol = T_AD00001->FindField(QStringLiteral("KATCOL"));
        if (!katcol || iRow < 0)
            return;
        const QColor color = AddressTextColor(T_AD00001->RowValue(iRow, katcol->Index()));
        if (color.isValid())
            oStyle.TextColor = color;
    };
    GridPerson->AddLevel(GridPersonView, QStringLiteral("Tabelle"));
    // Qt delivers the mouse events of an item view to its viewport, so the filter that detects the
    // start of a drag is installed there and not on the view itself.
    GridPersonView->viewport()->installEventFilter(this);
    connect(GridPersonView, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex&) {
        EditPerson();
    }));

    OrgChart = new TDBOrgChart(Splitter);
    OrgChart->setObjectName(QStringLiteral("OrgChart"));
    OrgChart->KeyFieldName = QStringLiteral("KEYFLD");
    OrgChart->ParentFieldName = QStringLiteral("PARFLD");
    OrgChart->TextFieldName = QStringLiteral("CALC_Text");
    OrgChart->ColorFieldName = QStringLiteral("COLORS");
    OrgChart->SetDataSet(T_AD00010);
    // The format name alone identifies a drag of persons. A drag from elsewhere lacks it and is
    // refused, and without write access to the chart table the persons are refused too.
    OrgChart->AcceptsDrop = [this](const QMimeData* data) {
        return m_chartWritable && data->hasFormat(PersonDragFormat);
    };
    OrgChart->OnDrop = [this](const QMimeData*) { RunGuarded([this] { DropPersons(); }); };
    connect(OrgChart, &TDBOrgChart::NodeDoubleClicked, this, Guarded([this](int) { EditBox(); }));
    // A move reported by the chart is committed at once, as inserting and deleting a box are, so
    // it does not wait for the window to close.
    connect(OrgChart, &TDBOrgChart::NodeMoved, this, Guarded([](int) {
        if (MainConnector.Transaction)
            MainConnector.Transaction->CommitRetaining();
    }));
    Splitter->addWidget(GridPerson);
    Splitter->addWidget(OrgChart);
    // Only the chart has a stretch factor, so when the window is resized the chart takes the
    // change in width and the grid keeps its own.
    Splitter->setStretchFactor(1, 1);
    outer->addWidget(Splitter, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    buttons->addWidget(ButtonOK);
    outer->addLayout(buttons);
    connect(ButtonOK, &QPushButton::clicked, this, Guarded([this] { ModalOK(); }));

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    {
        // This follows ReadFormSize because the chart's share is calculated from the window's
        // width. At a width of 900 a stored 300 gives 300 and 600; a stored 850 would leave 50, so
        // the chart is given 100 instead and the splitter scales both values to the room it has.
        const auto reg = OpenRegistry();
        GridPerson->resize(ReadRegInteger(*reg, Section, QStringLiteral("PersonWidth"), 300), GridPerson->height());
        Splitter->setSizes({GridPerson->width(), std::max(100, width() - GridPerson->width())});
    }
    RestoreGridViewLayout(GridPersonView, objectName());
    RestoreOrgChartLayout(OrgChart, objectName());
    TranslateForm(this);
    SetStandardPrintLayout(TranslateText(QStringLiteral("Mitarbeiter")));
    CurrentPrintLayout.Orientation = 0;
    CurrentPrintLayout.ScaleMode = 1;
}

TAD_PersonList_Form::~TAD_PersonList_Form() = default;

void TAD_PersonList_Form::EditPARNUM(int iPARNUM, TDataSet* iDataSet)
{
    iActivePARNUM = iPARNUM;
    iActiveDataSet = iDataSet;
    // The persons have to be open before the chart: OnCalcFields checks that the person table is
    // active and would otherwise give the boxes no names.
    OpenPersonTable(T_AD00001, iPARNUM);
    SetAddressDisplayLabels(T_AD00001);
    OpenOrgChartTable(T_AD00010, iPARNUM);
    // One flag governs all five actions, so without write access to the chart table adding and
    // deleting persons disappear as well. InsertBox, EditBox and DeleteBox test the flag again,
    // because the keys and the double click reach them without passing through the hidden actions.
    m_chartWritable = !Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_AD00010"));
    for (QAction* action : {PersonAdd, PersonDelete, MenuOrgInsert, MenuOrgEdit, MenuOrgDelete})
        action->setVisible(m_chartWritable);
    OrgChart->AllowMoving = m_chartWritable;
    // The constructor has already restored the chart layout, but its wish for a fully opened chart
    // can be met only here, once there are boxes to open.
    if (OrgChart->OrgChartLayout().FullExpand == 1)
        OrgChart->FullExpand();
}

// The order matters: emptiness is asked only of an active table. Methods that work on the current
// person's row rely on this test first.
bool TAD_PersonList_Form::CurrentPerson() const { return T_AD00001->Active() && !T_AD00001->IsEmpty(); }

void TAD_PersonList_Form::RefreshChart() { Global_DBFunctions_Form->DBRefreshDataSet(T_AD00010); }

// ----------------------------------------------------------------- persons

void TAD_PersonList_Form::NewPerson()
{
    // The write check comes before the editor is created, so a refusal opens no window.
    if (!Global_DBFunctions_Form->IBCheckWrite(T_AD00001, true))
        return;
    {
        TAD_AddressEdit_Form editor(this);
        // The -1 stands in place of an existing address number. A refused load leaves before exec,
        // so a LastDialogResult left by an earlier dialog is not taken for the answer of this one.
        if (!editor.LoadADRNUM(-1, iActivePARNUM, false))
            return;
        editor.exec();
    }
    // Only the persons are reread; no box can refer to a person who has just been created.
    if (LastDialogResult == DialogResult::OK)
        Global_DBFunctions_Form->DBRefreshDataSet(T_AD00001);
}

void TAD_PersonList_Form::DeletePersons()
{
    if (!CurrentPerson())
        return;
    // The boxes get their names from the person table, so after a deletion the chart is reread to
    // calculate its texts anew.
    if (Global_DBFunctions_Form->IBDeleteFromGrid(GridPersonView, true))
        RefreshChart();
}

void TAD_PersonList_Form::EditPerson()
{
    if (!CurrentPerson())
        return;
    {
        TAD_AddressEdit_Form editor(this);
        if (!editor.LoadADRNUM(T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), iActivePARNUM, false))
            return;
        editor.exec();
    }
    if (LastDialogResult == DialogResult::OK) {
        // The persons are reread before the chart, because the chart's calculated names are looked
        // up in them. In the opposite order the boxes would still be given the old name.
        Global_DBFunctions_Form->DBRefreshDataSet(T_AD00001);
        RefreshChart();
    }
}

void TAD_PersonList_Form::PrintPersons()
{
    // Without the shared print form the command does nothing; PrintChart behaves the same way.
    if (Global_Print_Form)
        Global_Print_Form->PrintGridTitled(GridPerson, TranslateText(QStringLiteral("Mitarbeiter")));
}

// ------------------------------------------------------------------- chart

int TAD_PersonList_Form::AddBox()
{
    // The parent is taken from the selection at each call. A caller that adds several boxes
    // therefore depends on the selection staying where it is between the calls.
    const int parent = OrgChart->Selected();
    const int key = AppendOrgChartBox(T_AD00010, iActivePARNUM, parent,
                                      TOrgChartBoxPreset{iActiveADRNUM, iActiveABTEIL, iActivePOSITI});
    // Each box is committed by itself, before the chart is touched, so a box stays stored even if
    // a later one of the same drop fails.
    MainConnector.Transaction->CommitRetaining();
    // Opening the parent makes the new box visible. A selection of -1 means a box on the top
    // level, where there is nothing to open.
    if (parent >= 0)
        OrgChart->Expand(parent);
    return key;
}

void TAD_PersonList_Form::InsertBox()
{
    // F5 arrives here even while the menu entry is hidden, so write access and an open table are
    // tested again.
    if (!m_chartWritable || !T_AD00010->Active())
        return;
    // The presets are members and still hold the last dropped person after a drop, so they are
    // emptied here; otherwise the new box would start with that person.
    iActiveADRNUM = -1;
    iActiveABTEIL = QVariant();
    iActivePOSITI = QVariant();
    const int key = AddBox();
    // The box dialog works on the chart table's current box. The new box is therefore selected by
    // its key after the refresh, which rereads the rows, and before the dialog opens.
    T_AD00010->Refresh();
    OrgChart->SetSelected(key);
    OpenBoxDialog();
    RefreshChart();
}

void TAD_PersonList_Form::DropPersons()
{
    if (!m_chartWritable || !T_AD00010->Active() || !CurrentPerson())
        return;
    // Without a selection the focused person is used. CurrentPerson has already made sure that
    // there is one.
    QList<int> rows = GridPersonView->SelectedDataSetRows();
    if (rows.isEmpty())
        rows << T_AD00001->CurrentRow();
    const TField* adrnum = T_AD00001->FieldByName(QStringLiteral("ADRNUM"));
    const TField* abteil = T_AD00001->FieldByName(QStringLiteral("ABTEIL"));
    const TField* positi = T_AD00001->FieldByName(QStringLiteral("POSITI"));
    // The target box is remembered before anything is added, so it can be selected again after the
    // refresh. Three persons dropped on box 7 give three boxes whose PARFLD is 7; with nothing
    // selected all three get -1.
    const int parent = OrgChart->Selected();
    {
        // The chart is drawn once, after the last box.
        const TControlsOff off(T_AD00010);
        for (int row : rows) {
            // AddBox receives nothing as an argument, so all three presets have to be set anew for
            // each row before it is called.
            iActiveADRNUM = T_AD00001->RowValue(row, adrnum->Index()).toInt();
            iActiveABTEIL = T_AD00001->RowValue(row, abteil->Index());
            iActivePOSITI = T_AD00001->RowValue(row, positi->Index());
            AddBox();
        }
        // The refresh stays inside the block: when the controls are switched on again at its end,
        // the chart draws the reread rows.
        T_AD00010->Refresh();
    }
    OrgChart->SetSelected(parent);
}

void TAD_PersonList_Form::OpenBoxDialog()
{
    // The dialog is given the window's own tables, so it edits the box that is current here and
    // offers the persons of the same company.
    TAD_OrgChart_Form dialog(this, T_AD00010, T_AD00001);
    dialog.exec();
}

void TAD_PersonList_Form::EditBox()
{
    // Double click, F6 and the menu entry all end here; without a selected box there is nothing to
    // change.
    if (!m_chartWritable || OrgChart->Selected() < 0)
        return;
    OpenBoxDialog();
    // The dialog may have given the box another employee, department or colour, so the rows are
    // reread whatever way it was closed.
    RefreshChart();
}

void TAD_PersonList_Form::DeleteBox()
{
    // The key is held from before the question, so the box that is opened is also the one that is
    // deleted.
    const int key = OrgChart->Selected();
    if (!m_chartWritable || key < 0)
        return;
    // The branch is opened before the question, so the user can see which boxes will go along with
    // the selected one.
    OrgChart->Expand(key, true);
    if (!AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    OrgChart->DeleteNode(key);
    MainConnector.Transaction->CommitRetaining();
}

void TAD_PersonList_Form::PrintChart()
{
    if (Global_Print_Form)
        Global_Print_Form->PrintOrgChart(OrgChart, TranslateText(QStringLiteral("Organigramm")));
}

void TAD_PersonList_Form::CustomizeChart()
{
    ShowEditOrgChartDialog(OrgChart, this);
}

void TAD_PersonList_Form::ExportChart()
{
    // A cancelled save dialog returns an empty name and ends the export silently; the message
    // appears only when a file was chosen and could not be written.
    const QString file = QFileDialog::getSaveFileName(this, TranslateText(QStringLiteral("Als Bild speichern")),
                                                      TranslateText(QStringLiteral("Organigramm")) + QStringLiteral(".png"),
                                                      QStringLiteral("PNG (*.png);;JPEG (*.jpg);;BMP (*.bmp)"));
    if (!file.isEmpty() && !OrgChart->SaveToFile(file))
        ShowMessage(TranslateText(QStringLiteral("Export fehlgeschlagen.")));
}

// ------------------------------------------------------------ keys, drags

void TAD_PersonList_Form::StartPersonDrag()
{
    if (!m_chartWritable || !CurrentPerson())
        return;
    // The drag takes ownership of the data, and Qt disposes of the drag object after exec, so
    // neither is deleted here. The data itself is empty, since DropPersons reads the rows from the
    // grid.
    auto* data = new QMimeData;
    data->setData(PersonDragFormat, QByteArray());
    auto* drag = new QDrag(GridPersonView);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

bool TAD_PersonList_Form::eventFilter(QObject* watched, QEvent* event)
{
    // Only events of the grid's viewport are examined. The event that starts a drag is swallowed,
    // so the view does not also treat it as a mouse move of its own.
    if (watched == GridPersonView->viewport() && IsDragStart(event, m_dragStart)) {
        RunGuarded([this] { StartPersonDrag(); });
        return true;
    }
    return TDialogForm::eventFilter(watched, event);
}

void TAD_PersonList_Form::keyPressEvent(QKeyEvent* event)
{
    // Keys arrive here when the focused control has not consumed them. Those not listed go on to
    // the base class, which keeps the usual dialog keys working.
    switch (event->key()) {
    case Qt::Key_F5:
        RunGuarded([this] { InsertBox(); });
        break;
    case Qt::Key_F6:
        RunGuarded([this] { EditBox(); });
        break;
    case Qt::Key_Delete:
    case Qt::Key_F7:
        RunGuarded([this] { DeleteBox(); });
        break;
    default:
        TDialogForm::keyPressEvent(event);
    }
}

void TAD_PersonList_Form::done(int result)
{
    // The flag lets the commit and the storing run once, even if done is called again; the base
    // class is called each time.
    if (!m_closed) {
        m_closed = true;
        hide();
        RunGuarded([this] {
            if (MainConnector.Transaction)
                MainConnector.Transaction->CommitRetaining();
        });
        TGlobal_Layout_Form::WriteFormSize(this, false);
        {
            const auto reg = OpenRegistry();
            // The value is written under the name from which the constructor reads it, and the
            // grid's present width becomes the next window's splitter position.
            WriteRegInteger(*reg, Section, QStringLiteral("PersonWidth"), GridPerson->width());
        }
        StoreGridViewLayout(GridPersonView, objectName());
        StoreOrgChartLayout(OrgChart, objectName());
    }
    TDialogForm::done(result);
}

void ShowPersonList(QWidget* iParent, const QString& iCaption, int iPARNUM)
{
    {
        TAD_PersonList_Form form(iParent);
        if (!iCaption.isEmpty())
            form.setWindowTitle(form.windowTitle() + QStringLiteral(": ") + iCaption);
        form.EditPARNUM(iPARNUM, nullptr);
        form.exec();
    }
    // An address editor opened inside the window may have left OK in LastDialogResult. It is
    // overwritten after the window is gone, so the caller does not take that OK for a result of
    // this window.
    LastDialogResult = DialogResult::Cancelled;
}
