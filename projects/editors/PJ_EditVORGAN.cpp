/*
 * Edits one operation of a project and shows its activities and documents in two grids. LoadVORGAN
 * opens the record through the base form, then the predecessor list, the activities and the
 * documents, all of which depend on the record's numbers, and shows the values last. Most fields
 * post their change at once; the predecessor and its rule are taken over by HandOverOwn. m_loading
 * is set while code fills the fields, so that their signals don't write to the record. The due
 * date found on loading is kept, and FinishRecord uses it to move what follows the operation.
 */
#include "projects/editors/PJ_EditVORGAN.h"

#include "archive/documents/DK_DocumentListQuery.h"
#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/layout/ColorField.h"
#include "core/services/ArchiveService.h"
#include "core/util/Global_Input.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/DateTyping.h"
#include "platform/forms/Guard.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "projects/editors/PJ_ItemEditors.h"
#include "projects/editors/PJ_ItemRules.h"
#include "projects/project/PJ_ProjectBar.h"
#include "projects/project/PJ_ProjectValues.h"
#include "projects/project/UN_Project.h"
#include "toolkit/list/ListWindowTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One column of the two grids. Shown has a default, so the tables below name it only for columns
// that start hidden and that the user can bring in by adjusting the view.
struct TVorganColumn {
    const char* Field;
    const char* Caption;
    bool Shown = true;
};

// A read-only, multi-select grid of one view over the source.
TGridTableView* MakeVorganGrid(QWidget* iParent, TGrid*& oGrid, const QString& iName, TDataSource* iSource,
                               const QString& iKey, std::initializer_list<TVorganColumn> iColumns)
{
    // Two results: the grid goes out through oGrid for the layout, and its view is returned for
    // the columns and events. The grid belongs to iParent.
    oGrid = new TGrid(iParent);
    oGrid->setObjectName(iName);
    auto* view = new TGridTableView;
    view->setObjectName(iName + QStringLiteral("View"));
    view->KeyFieldNames = iKey;
    view->SetEditing(false);
    view->SetMultiSelect(true);
    view->SetDataSource(iSource);
    view->BeginUpdate();
    for (const TVorganColumn& c : iColumns) {
        const QString field = QLatin1String(c.Field);
        // The column name is made of the view's name and the field, for example
        // "GridTAETIGViewREFTXT", so the columns of the two grids never share a name.
        TGridColumn* column = view->CreateColumn(view->objectName() + field, field);
        column->Caption = QString::fromUtf8(c.Caption);
        column->Visible = c.Shown;
        column->Editing = false;
        column->Grouping = false;
        // The painting is chosen by the field name: "PZT_ZEISTD_BarGraphNeg" is drawn as a bar,
        // "ABW_ZEISTD" as a plain number. A renamed field would lose its bar without any message.
        if (field.contains(QLatin1String("BarGraph")))
            column->Painting = int(TCellPainting::BarGraph);
    }
    view->EndUpdate();
    oGrid->AddLevel(view, QStringLiteral("Tabelle"));
    return view;
}

// The menu pointer is captured as it is at the call, so the menu has to be created before its
// button. iParent is the context of the connection, which ends when the page is destroyed.
QPushButton* MakeVorganMenuButton(QWidget* iParent, const char* iName, QMenu* iMenu)
{
    auto* button = new QPushButton(QStringLiteral("Bearbeiten"), iParent);
    button->setObjectName(QLatin1String(iName));
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, iParent, [iMenu] { iMenu->popup(QCursor::pos()); });
    return button;
}

} // namespace

TPJ_EditVORGAN_Form::TPJ_EditVORGAN_Form(QWidget* parent)
    : TPJ_ItemEdit_Form(QStringLiteral("PJ_EditVORGAN_Form"), "Vorgang", parent)
{
    BuildWindow();
}

TPJ_EditVORGAN_Form::~TPJ_EditVORGAN_Form() = default;

// Creates the datasets first, because the page builders attach data sources to them. Nothing is
// opened here; filters and connections follow when a record is loaded.
void TPJ_EditVORGAN_Form::BuildWindow()
{
    T_PJ00003VOR = new IBQuery(this);
    T_PJ00003VOR->setObjectName(QStringLiteral("T_PJ00003VOR"));

    // Reads the same table as the edited operation, since operations and activities are both rows
    // of T_PJ00003. The filter set in OpenActivities picks the rows below this operation.
    T_PJ00003B = new IBTable(this);
    T_PJ00003B->setObjectName(QStringLiteral("T_PJ00003B"));
    T_PJ00003B->TableName = QStringLiteral("T_PJ00003");
    T_PJ00003B->IndexName = QStringLiteral("I_PJ00003A");
    T_PJ00003B->Filtered = true;
    T_PJ00003B->AddCalculatedField(QStringLiteral("CALC_SYSUSR"), TFieldType::ftString, 50);
    // These names have to equal the ones the handler below puts together from prefix, measure and
    // suffix: "PZT_" + "LFDKOS" + "_BarGraphNeg" has to be found as a field.
    for (const char* name : {"ABW_ZEISTD", "PZT_ZEISTD_BarGraphNeg", "ABW_LFDKOS", "PZT_LFDKOS_BarGraphNeg"})
        T_PJ00003B->AddCalculatedField(QLatin1String(name), TFieldType::ftFloat);
    // Runs for each activity row. It captures nothing and works only with the dataset passed in,
    // so it doesn't depend on the form's state.
    T_PJ00003B->OnCalcFields = [](TDataSet* ds) {
        const QString user = ds->FieldByName(QStringLiteral("SYSUSR"))->AsString();
        ds->FieldByName(QStringLiteral("CALC_SYSUSR"))->SetValue(user.isEmpty() ? TextNone : user);
        for (const char* measure : {"ZEISTD", "LFDKOS"}) {
            const QString m = QLatin1String(measure);
            // Plan and actual value are converted with DataSetMoney, and the deviation and the
            // percentage both come from the same pair, so the number and the bar of a row can't
            // disagree.
            TProjectMeasure value{m, DataSetMoney(ds->FieldByName(QStringLiteral("PLN_") + m)->Value()),
                                  DataSetMoney(ds->FieldByName(QStringLiteral("IST_") + m)->Value())};
            ds->FieldByName(QStringLiteral("ABW_") + m)->SetValue(value.Deviation().ToDouble());
            ds->FieldByName(QStringLiteral("PZT_") + m + QStringLiteral("_BarGraphNeg"))
                ->SetValue(value.Percent().ToDouble());
        }
    };

    T_DK00001 = new IBTable(this);
    T_DK00001->setObjectName(QStringLiteral("T_DK00001"));
    T_DK00001->TableName = QStringLiteral("T_DK00001");
    T_DK00001->Filtered = true;
    AddDocumentCalcFields(T_DK00001);
    T_DK00001->OnCalcFields = [](TDataSet* ds) { CalcDocumentFields(ds); };

    m_pageOperation = BuildOperationPage();
    PageControl->addTab(m_pageOperation, QStringLiteral("Vorgang"));

    m_pageEffort = new QWidget(PageControl);
    m_pageEffort->setObjectName(QStringLiteral("TabEffort"));
    auto* effort = new QVBoxLayout(m_pageEffort);
    auto* groupOperation = new QGroupBox(QString::fromUtf8("Aufwand für Vorgang"), m_pageEffort);
    // Both groups are appended to the one Measures list. Unlike in the activity editor, no handler
    // is connected to their fields here, so this class stores no plan values.
    Measures << AddMeasureGrid(groupOperation, {{"ZEISTD", "Stunden"}, {"LFDKOS", "Lfd. Kosten"}}, QString());
    effort->addWidget(groupOperation);
    auto* groupDone = new QGroupBox(QString::fromUtf8("Erledigte Tätigkeiten (innerhalb dieses Vorgangs)"), m_pageEffort);
    Measures << AddMeasureGrid(groupDone, {{"ZEIERL", "Stunden"}}, QString());
    effort->addWidget(groupDone);
    effort->addStretch();
    PageControl->addTab(m_pageEffort, QStringLiteral("Aufwand"));

    m_pageActivities = BuildActivitiesPage();
    PageControl->addTab(m_pageActivities, QString::fromUtf8("Tätigkeiten"));
    PageControl->addTab(BuildDocumentsPage(), QStringLiteral("Dokumente"));
    m_pageInfo = MakeNotesPage(PageControl);
    PageControl->addTab(m_pageInfo, QStringLiteral("Info"));

    FinishLayout();
    // Both menus are created by the page builders, so this loop has to come after them. It
    // translates the entries from the text they were created with.
    for (QMenu* menu : {PopupTAETIG, PopupDocument})
        for (QAction* a : menu->actions())
            a->setText(TranslateText(a->text()));
    // The columns have to exist before a stored layout can be applied to them. ItemClosed saves
    // under the same objectName, so changing that name loses the users' layouts.
    RestoreGridViewLayout(GridTAETIGView, objectName());
    RestoreGridViewLayout(GridDocumentView, objectName());
    PageControl->setCurrentIndex(0);
    resize(QSize(620, 520).expandedTo(minimumSizeHint()));
}

// Lays out the fields in two columns and connects the ones that store themselves. Text fields that
// only show derived or fixed values are read-only and take no focus, so the Tab key passes over
// them.
QWidget* TPJ_EditVORGAN_Form::BuildOperationPage()
{
    auto* page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("TabOperation"));
    auto* columns = new QHBoxLayout(page);
    auto* left = new QFormLayout();
    auto* right = new QFormLayout();
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    EditREFTXT = new QLineEdit(page);
    EditREFTXT->setObjectName(QStringLiteral("EditREFTXT"));
    EditREFTXT->setReadOnly(true);
    EditREFTXT->setFocusPolicy(Qt::NoFocus);
    left->addRow(QStringLiteral("Vorgang"), EditREFTXT);
    CheckISERLE = new QCheckBox(page);
    CheckISERLE->setObjectName(QStringLiteral("CheckISERLE"));
    // For display only: this class never enables the box, and HandOverOwn doesn't write ISERLE.
    CheckISERLE->setEnabled(false);
    left->addRow(QStringLiteral("Erledigt"), CheckISERLE);
    CheckVORERL = new QCheckBox(page);
    CheckVORERL->setObjectName(QStringLiteral("CheckVORERL"));
    left->addRow(QString::fromUtf8("Vorgänger muss erledigt sein"), CheckVORERL);
    EditERLDAT = MakeProjectDateEdit(page, "EditERLDAT");
    left->addRow(QStringLiteral("Erledigt bis"), EditERLDAT);
    EditERFWAH = new QLineEdit(page);
    EditERFWAH->setObjectName(QStringLiteral("EditERFWAH"));
    left->addRow(QStringLiteral("Erfolgswahrscheinlichkeit in %"), EditERFWAH);
    // Makes the two day fields alike. The range starts at 0, so no negative number of days can be
    // entered.
    const auto spin = [page](const char* name) {
        auto* s = new QSpinBox(page);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, 9999);
        s->setProperty("LargeIncrement", 5);
        return s;
    };
    EditVORWAR = spin("EditVORWAR");
    left->addRow(QStringLiteral("Vorwarnung in Tagen"), EditVORWAR);
    auto* remaining = new QWidget(page);
    auto* remainingRow = new QHBoxLayout(remaining);
    remainingRow->setContentsMargins(0, 0, 0, 0);
    EditVERTAG = new QLineEdit(remaining);
    EditVERTAG->setObjectName(QStringLiteral("EditVERTAG"));
    EditVERTAG->setReadOnly(true);
    EditVERTAG->setFocusPolicy(Qt::NoFocus);
    PaintBoxVERTAG = new TProjectGauge(QStringLiteral("PaintBoxVERTAG"), remaining);
    remainingRow->addWidget(EditVERTAG, 1);
    remainingRow->addWidget(PaintBoxVERTAG);
    left->addRow(QStringLiteral("Verbleibende Tage"), remaining);

    EditDAUTAG = spin("EditDAUTAG");
    right->addRow(QStringLiteral("Dauer in Tagen"), EditDAUTAG);
    EditSTRDAT = new QLineEdit(page);
    EditSTRDAT->setObjectName(QStringLiteral("EditSTRDAT"));
    EditSTRDAT->setReadOnly(true);
    EditSTRDAT->setFocusPolicy(Qt::NoFocus);
    right->addRow(QStringLiteral("Spätestes Startdatum"), EditSTRDAT);
    EditCOLORS = new TColorField(page);
    EditCOLORS->setObjectName(QStringLiteral("EditCOLORS"));
    right->addRow(QStringLiteral("Diagrammfarbe"), EditCOLORS);
    // Stays empty until OpenPredecessors fills it. It has no handler; HandOverOwn reads the
    // choice.
    EditVORPIT = new QComboBox(page);
    EditVORPIT->setObjectName(QStringLiteral("EditVORPIT"));
    EditVORPIT->setMaxVisibleItems(20);
    right->addRow(QString::fromUtf8("Vorgänger"), EditVORPIT);
    CheckONLWOR = new QCheckBox(page);
    CheckONLWOR->setObjectName(QStringLiteral("CheckONLWOR"));
    right->addRow(QStringLiteral("Nur Arbeitstage "), CheckONLWOR);
    right->addRow(QStringLiteral("Mitarbeiter"), MakeUserField(page));
    CheckTAEVER = new QCheckBox(page);
    CheckTAEVER->setObjectName(QStringLiteral("CheckTAEVER"));
    right->addRow(QString::fromUtf8("Tätigkeiten mit verschieben"), CheckTAEVER);

    // What the user changes is stored at once; the predecessor rule and the
    // predecessor go with the next post or on closing.
    connect(EditERLDAT, &QDateEdit::dateChanged, this, Guarded([this] {
        // ShowValues changes the date as well and so triggers this signal. The tests let through
        // only changes made while the window is visible and no record is being loaded.
        if (!m_loading && isVisible())
            PostValue("ERLDAT", DateEditValue(EditERLDAT));
    }));
    connect(EditERFWAH, &QLineEdit::editingFinished, this, Guarded([this] {
        // Leaving the field without typing also ends the editing. Since ShowValues shows a
        // shortened text, only a text changed by the user may be written.
        if (!m_loading && EditERFWAH->isModified())
            StoreProbability();
    }));
    // The column pointer is captured by value; it points to a string literal, which lives as long
    // as the program. valueChanged comes with each step, so clicking the arrow from 3 to 5 posts 4
    // and then 5.
    const auto spinPost = [this](QSpinBox* box, const char* column) {
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, Guarded([this, column](int value) {
            if (!m_loading && isVisible())
                PostValue(column, value);
        }));
    };
    spinPost(EditVORWAR, "VORWAR");
    spinPost(EditDAUTAG, "DAUTAG");
    // Uses clicked, which Qt emits for the user's action but not for setChecked. The column stores
    // "T" or "F" and not a boolean.
    const auto checkPost = [this](QCheckBox* box, const char* column) {
        connect(box, &QCheckBox::clicked, this, Guarded([this, column](bool on) {
            if (!m_loading && isVisible())
                PostValue(column, on ? QStringLiteral("T") : QStringLiteral("F"));
        }));
    };
    checkPost(CheckONLWOR, "ONLWOR");
    checkPost(CheckTAEVER, "TAEVER");
    connect(EditCOLORS, &TColorField::Clicked, this, Guarded([this] { ChooseColour(); }));
    return page;
}

QWidget* TPJ_EditVORGAN_Form::BuildActivitiesPage()
{
    auto* page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("TabActivities"));
    auto* layout = new QVBoxLayout(page);
    GridTAETIGView = MakeVorganGrid(page, GridTAETIG, QStringLiteral("GridTAETIG"), new TDataSource(T_PJ00003B, this),
                                    QStringLiteral("PITNUM"),
                                    {{"REFTXT", "Tätigkeit"},
                                     {"CALC_SYSUSR", "Mitarbeiter"},
                                     {"ERLDAT", "Erledigt bis"},
                                     {"ISERLE", "Erledigt"},
                                     {"PLN_ZEISTD", "Plan Std."},
                                     {"IST_ZEISTD", "Ist Std."},
                                     {"ABW_ZEISTD", "Abweichung Std."},
                                     {"PZT_ZEISTD_BarGraphNeg", "Abweichung Std. in % (Grafik)"},
                                     {"PLN_LFDKOS", "Plan Kosten"},
                                     {"IST_LFDKOS", "Ist Kosten"},
                                     {"ABW_LFDKOS", "Abweichung Kosten"},
                                     {"PZT_LFDKOS_BarGraphNeg", "Abweichung Kosten in % (Grafik)"}});
    // The column holds the letters "T" and "F". The items give each its text and an image number,
    // so the grid shows words and pictures in their place.
    TGridColumn* done = GridTAETIGView->ColumnByFieldName(QStringLiteral("ISERLE"));
    done->Kind = TGridColumnKind::ImageComboBox;
    done->Items = {{QStringLiteral("T"), QStringLiteral("Erledigt"), 0}, {QStringLiteral("F"), QStringLiteral("Offen"), 1}};
    layout->addWidget(GridTAETIG, 1);

    // The menu comes before ButtonTAETIG, which keeps the pointer to it.
    PopupTAETIG = new QMenu(this);
    PopupTAETIG->setObjectName(QStringLiteral("PopupTAETIG"));
    connect(AddListMenuItem(PopupTAETIG, "PopupTAETIGEdit", "Ändern"), &QAction::triggered, this,
            Guarded([this] { EditActivity(); }));
    // The view tools get both the view and its table, and each menu has to pass its own pair.
    connect(AddListMenuItem(PopupTAETIG, "PopupTAETIGEditFields", "Ansicht anpassen"), &QAction::triggered, this,
            Guarded([this] { RunViewToolAnchor(this, QStringLiteral("EditFields"), GridTAETIGView, T_PJ00003B); }));
    connect(AddListMenuItem(PopupTAETIG, "PopupTAETIGShowRecord", "Datensatz zeigen"), &QAction::triggered, this,
            Guarded([this] { RunViewToolAnchor(this, QStringLiteral("ShowRecord"), GridTAETIGView, T_PJ00003B); }));
    connect(GridTAETIGView, &QAbstractItemView::doubleClicked, this, Guarded([this] { EditActivity(); }));
    ButtonTAETIG = MakeVorganMenuButton(page, "ButtonTAETIG", PopupTAETIG);
    auto* row = new QHBoxLayout();
    row->addWidget(ButtonTAETIG);
    row->addStretch();
    layout->addLayout(row);
    return page;
}

QWidget* TPJ_EditVORGAN_Form::BuildDocumentsPage()
{
    auto* page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("TabDocuments"));
    auto* layout = new QVBoxLayout(page);
    // DOKNUM is the key of the view although its column starts hidden. EditDocument doesn't depend
    // on the column, as it reads the number from the table.
    GridDocumentView = MakeVorganGrid(page, GridDocument, QStringLiteral("GridDocument"),
                                      new TDataSource(T_DK00001, this), QStringLiteral("DOKNUM"),
                                      {{"DOKTXT", "Titel"},
                                       {"DOKTYP", "Art"},
                                       {"CALC_EXT", "Dateityp"},
                                       {"CALC_NAM", "Dateiname"},
                                       {"DOKDAT", "Datum"},
                                       {"PRIORI", "Priorität"},
                                       {"BEWERT", "Bewertung"},
                                       {"DOKNUM", "Nummer", false},
                                       {"KEY_01", "Stichwort 1", false},
                                       {"KEY_02", "Stichwort 2", false},
                                       {"KEY_03", "Stichwort 3", false},
                                       {"KEY_04", "Stichwort 4", false},
                                       {"CREUSR", "Angelegt von", false}});
    // Translates the stored type codes, for example "LNK" to "Dateiverweis".
    TGridColumn* kind = GridDocumentView->ColumnByFieldName(QStringLiteral("DOKTYP"));
    kind->Kind = TGridColumnKind::ImageComboBox;
    kind->Items = {{QStringLiteral("FIL"), QStringLiteral("Datei"), 0},
                   {QStringLiteral("LNK"), QStringLiteral("Dateiverweis"), 1},
                   {QStringLiteral("WEB"), QStringLiteral("Webseite"), 2},
                   {QStringLiteral("INF"), QStringLiteral("Info"), 3}};
    // The keys are integers from 2 (very important) down to -2 (unimportant), and 0 is normal. The
    // image numbers run the other way, from 0 to 4.
    TGridColumn* priority = GridDocumentView->ColumnByFieldName(QStringLiteral("PRIORI"));
    priority->Kind = TGridColumnKind::ImageComboBox;
    priority->Items = {{2, QStringLiteral("Sehr wichtig"), 0},
                       {1, QStringLiteral("Wichtig"), 1},
                       {0, QStringLiteral("Normal"), 2},
                       {-1, QStringLiteral("Nicht so wichtig"), 3},
                       {-2, QStringLiteral("Unwichtig"), 4}};
    layout->addWidget(GridDocument, 1);

    PopupDocument = new QMenu(this);
    PopupDocument->setObjectName(QStringLiteral("PopupDocument"));
    // These three are kept as members because LoadVORGAN disables them when the document table is
    // read-only. The two view entries further down change no document and stay usable.
    PopupDocumentNew = AddListMenuItem(PopupDocument, "PopupDocumentNew", "Neu");
    PopupDocumentEdit = AddListMenuItem(PopupDocument, "PopupDocumentEdit", "Ändern");
    PopupDocumentDelete = AddListMenuItem(PopupDocument, "PopupDocumentDelete", "Löschen");
    connect(PopupDocumentNew, &QAction::triggered, this, Guarded([this] { NewDocument(); }));
    connect(PopupDocumentEdit, &QAction::triggered, this, Guarded([this] { EditDocument(); }));
    connect(PopupDocumentDelete, &QAction::triggered, this, Guarded([this] { DeleteDocuments(); }));
    connect(AddListMenuItem(PopupDocument, "PopupDocumentEditFields", "Ansicht anpassen"), &QAction::triggered, this,
            Guarded([this] { RunViewToolAnchor(this, QStringLiteral("EditFields"), GridDocumentView, T_DK00001); }));
    connect(AddListMenuItem(PopupDocument, "PopupDocumentShowRecord", "Datensatz zeigen"), &QAction::triggered, this,
            Guarded([this] { RunViewToolAnchor(this, QStringLiteral("ShowRecord"), GridDocumentView, T_DK00001); }));
    connect(GridDocumentView, &QAbstractItemView::doubleClicked, this, Guarded([this] { EditDocument(); }));
    ButtonDocument = MakeVorganMenuButton(page, "ButtonDocument", PopupDocument);
    auto* row = new QHBoxLayout();
    row->addWidget(ButtonDocument);
    row->addStretch();
    layout->addLayout(row);
    return page;
}

// The order matters. The lists need PRJNUM and the number of the opened item, and ShowValues needs
// the filled predecessor box to select an entry in it.
bool TPJ_EditVORGAN_Form::LoadVORGAN(int iPITNUM, const QString& iCaption)
{
    // Closed before the item is opened, so that the lists of an operation shown earlier don't
    // remain if OpenItem fails.
    for (TDataSet* ds : std::initializer_list<TDataSet*>{T_PJ00003VOR, T_PJ00003B, T_DK00001})
        ds->Close();
    if (!OpenItem(iPITNUM, iCaption))
        return false;
    // Taken before the user can change the date. This is the only place that sets it, and
    // FinishRecord measures against it.
    iOldERLDAT = RecordValue("ERLDAT").toDate();
    // From here on the code fills fields whose signals would otherwise post. It has to be cleared
    // again before the user works in the window, or no change would be stored.
    m_loading = true;
    OpenPredecessors();
    OpenActivities();
    OpenDocuments();
    ShowValues();
    m_loading = false;
    // The documents page is left out of this list on purpose of its own rule: documents have their
    // own table, so the next step goes by the read-only state of T_DK00001.
    if (IsReadOnly())
        DisableEditors({m_pageOperation, m_pageEffort, m_pageActivities, m_pageInfo});
    if (T_DK00001->ReadOnly)
        for (QAction* a : {PopupDocumentNew, PopupDocumentEdit, PopupDocumentDelete})
            a->setEnabled(false);
    return true;
}

// Fills the box with the other top-level operations of the project in their order. REFPAR = -1
// picks operations and leaves activities out, and the item itself is excluded so that it can't be
// its own predecessor. When operation 12 is edited in a project with 11, 12 and 13, the box offers
// 11 and 13.
void TPJ_EditVORGAN_Form::OpenPredecessors()
{
    T_PJ00003VOR->Close();
    T_PJ00003VOR->Database = MainConnector.Database;
    T_PJ00003VOR->Transaction = MainConnector.Transaction;
    T_PJ00003VOR->SetSQL(QStringList{QStringLiteral("select A.PITNUM, A.REFTXT, A.REFSOR from T_PJ00003 A"),
                                     QStringLiteral("where A.MANDAT = :M and A.PRJNUM = :P and A.REFPAR = -1"),
                                     QStringLiteral("and A.PITNUM <> :I order by A.REFSOR")});
    T_PJ00003VOR->ParamByName(QStringLiteral("M"))->SetAsInteger(CurrentMANDAT);
    T_PJ00003VOR->ParamByName(QStringLiteral("P"))->SetAsInteger(RecordValue("PRJNUM").toInt());
    T_PJ00003VOR->ParamByName(QStringLiteral("I"))->SetAsInteger(ActiveNumber());
    T_PJ00003VOR->Open();
    // Clearing also drops the current choice, so each call has to be followed by ShowValues, which
    // selects the record's predecessor again. LoadVORGAN and EditActivity both do this.
    EditVORPIT->clear();
    // The empty first entry carries -1, the value for no predecessor. ShowValues relies on its
    // index being 0.
    EditVORPIT->addItem(QString(), -1);
    for (T_PJ00003VOR->First(); !T_PJ00003VOR->Eof(); T_PJ00003VOR->Next())
        EditVORPIT->addItem(T_PJ00003VOR->FieldByName(QStringLiteral("REFTXT"))->AsString(),
                            T_PJ00003VOR->FieldByName(QStringLiteral("PITNUM"))->AsInteger());
}

void TPJ_EditVORGAN_Form::OpenActivities()
{
    T_PJ00003B->Close();
    T_PJ00003B->Database = MainConnector.Database;
    T_PJ00003B->Transaction = MainConnector.Transaction;
    // For operation 42 the condition reads "REFPAR = 42 and REFPAR <> -1". The second half matters
    // when no item is active and the number is -1: without it, the filter would match the
    // top-level operations of the tenant.
    T_PJ00003B->Filter = MANDATFilter + QStringLiteral(" and REFPAR = ") + QString::number(ActiveNumber())
                         + QStringLiteral(" and REFPAR <> -1");
    T_PJ00003B->Open();
    T_PJ00003B->ReadOnly = true;
    // The formats are set on the fields after opening and cover the calculated ones too. Hours
    // show one decimal and costs none, while both percentages show one.
    for (const auto& [field, format] : {std::pair<const char*, const char*>{"PLN_ZEISTD", "#,###,##0.0"},
                                        {"IST_ZEISTD", "#,###,##0.0"},
                                        {"ABW_ZEISTD", "#,###,##0.0"},
                                        {"PZT_ZEISTD_BarGraphNeg", "#,###,##0.0 %"},
                                        {"PLN_LFDKOS", "#,###,##0"},
                                        {"IST_LFDKOS", "#,###,##0"},
                                        {"ABW_LFDKOS", "#,###,##0"},
                                        {"PZT_LFDKOS_BarGraphNeg", "#,###,##0.0 %"}})
        T_PJ00003B->FieldByName(QLatin1String(field))->DisplayFormat = QLatin1String(format);
}

// A document belongs here if it refers to the project and, in its second reference, to this
// operation. NewDocument passes the same two pairs, PRJ with the project number and VOR with the
// item number, so a new document meets this filter. ConfidentialFilter is appended after a space
// and further limits the rows.
void TPJ_EditVORGAN_Form::OpenDocuments()
{
    T_DK00001->Close();
    T_DK00001->Database = MainConnector.Database;
    T_DK00001->Transaction = MainConnector.Transaction;
    T_DK00001->Filter = MANDATFilter + QStringLiteral(" and REFTYP = 'PRJ' and REFNUM = ")
                        + QString::number(RecordValue("PRJNUM").toInt()) + QStringLiteral(" and RTY_02 = 'VOR' and RNU_02 = ")
                        + QString::number(ActiveNumber()) + QLatin1Char(' ') + ConfidentialFilter;
    Global_DBFunctions_Form->IBOpenTable(T_DK00001);
}

// Sets all fields from the record. The caller has to set m_loading first, because the day fields
// emit their signals whenever the shown number changes and would post it.
void TPJ_EditVORGAN_Form::ShowValues()
{
    const QLocale locale;
    EditREFTXT->setText(RecordValue("REFTXT").toString());
    CheckISERLE->setChecked(RecordValue("ISERLE").toString() == QLatin1String("T"));
    CheckVORERL->setChecked(RecordValue("VORERL").toString() == QLatin1String("T"));
    ShowDateValue(EditERLDAT, RecordValue("ERLDAT"));
    // Drops trailing zeros and a decimal sign left bare: "12,50" becomes "12,5" and "100,00"
    // becomes "100". The zeros of 100 survive because the pattern has to reach the end of the
    // text, and the comma stands in between.
    EditERFWAH->setText(DataSetMoney(RecordValue("ERFWAH")).Text(2, locale).remove(QRegularExpression(QStringLiteral("[,.]?0+$"))));
    // Marks the text as untouched, so that only typing by the user leads to StoreProbability.
    EditERFWAH->setModified(false);
    EditVORWAR->setValue(RecordValue("VORWAR").toInt());
    EditDAUTAG->setValue(RecordValue("DAUTAG").toInt());
    // The days left are optional. Without a value the text field is emptied instead of showing 0,
    // which would read as due today, and the gauge gets the same optional to decide its sign.
    const std::optional<int> remaining =
        ItemRemainingDays(RecordValue("ERLDAT"), RecordValue("ISERLE").toString(), QDate::currentDate());
    EditVERTAG->setText(remaining ? locale.toString(*remaining) : QString());
    PaintBoxVERTAG->SetSign(OperationGaugeSign(remaining, RecordValue("VORWAR"), RecordValue("ISERLE").toString()));
    const QDate start = RecordValue("STRDAT").toDate();
    EditSTRDAT->setText(start.isValid() ? start.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    const QVariant colour = RecordValue("COLORS");
    // A record without a colour is shown in white. This only affects the display; nothing is
    // written until the user picks a colour.
    EditCOLORS->SetColor(colour.isNull() ? clWhite : TColor(colour.toUInt()));
    // A null predecessor is looked up as -1 and finds the empty entry. findData also returns -1
    // when a number isn't in the list, and the next line turns that into index 0, so the box never
    // stands without a choice.
    const int predecessor = EditVORPIT->findData(RecordValue("VORPIT").isNull() ? -1 : RecordValue("VORPIT").toInt());
    EditVORPIT->setCurrentIndex(predecessor < 0 ? 0 : predecessor);
    CheckONLWOR->setChecked(RecordValue("ONLWOR").toString() == QLatin1String("T"));
    CheckTAEVER->setChecked(RecordValue("TAEVER").toString() == QLatin1String("T"));
    const QString user = RecordValue("SYSUSR").toString();
    EditSYSUSR->setText(user.isEmpty() ? TextNone : user);
    EditMemo->SetRtf(RecordValue("REFINF").toString());
    ShowMeasures();
}

// Compares before writing, so the record enters edit state only when one of the two values really
// differs.
void TPJ_EditVORGAN_Form::HandOverOwn()
{
    const std::pair<const char*, QVariant> values[] = {
        {"VORERL", CheckVORERL->isChecked() ? QStringLiteral("T") : QStringLiteral("F")},
        {"VORPIT", EditVORPIT->currentData().isValid() ? EditVORPIT->currentData() : QVariant(-1)}};
    for (const auto& [column, value] : values) {
        TField* field = RecordTable->FieldByName(QLatin1String(column));
        // Both sides are compared as text, because the box holds an integer and the field may
        // deliver another type: a 12 from either side gives "12" and counts as equal.
        if (field->Value().toString() != value.toString()) {
            EditRecord();
            field->SetValue(value);
        }
    }
}

// Runs only for a text the user has changed. If it isn't a valid number, the method returns before
// the modified mark is cleared, so leaving the field again repeats the check.
void TPJ_EditVORGAN_Form::StoreProbability()
{
    const std::optional<Money> value = TypedNumber(EditERFWAH, "Erfolgswahrscheinlichkeit in %", 2);
    if (!value)
        return; // what was typed stays for correcting
    EditERFWAH->setModified(false);
    PostValue("ERFWAH", value->ToDouble());
}

void TPJ_EditVORGAN_Form::ChooseColour()
{
    // The colour field reacts to clicks and not to typing, so the right is checked here as well
    // before a dialog opens.
    if (IsReadOnly())
        return;
    QColor colour = LabelColor(EditCOLORS);
    // The colour goes in as the preselection and comes back as the choice through the same
    // variable.
    ChooseColor(colour, this);
    const TColor chosen = ColorFromQColor(colour);
    // Posted now, committed with the connection's next commit.
    PostValue("COLORS", int(chosen), false);
    EditCOLORS->SetColor(chosen);
    // Puts the record back into edit state after the post. EditActivity takes that state as a sign
    // that something still has to be saved.
    EditRecord();
}

// Needs a current row, so a double click in an empty grid does nothing. The operation is saved
// before the activity window opens, and if that fails the window stays closed and the input is
// kept.
void TPJ_EditVORGAN_Form::EditActivity()
{
    if (!T_PJ00003B->Active() || T_PJ00003B->IsEmpty())
        return;
    HandOverEditors();
    if (RecordTable->Editing() && !Global_DBFunctions_Form->DBCheckTableState(RecordTable))
        return;
    EditProjectActivity(this, T_PJ00003B->FieldByName(QStringLiteral("PITNUM"))->AsInteger(), true,
                        T_PJ00003B->FieldByName(QStringLiteral("REFTXT"))->AsString());
    // The activity's editor may have changed values that the operation shows as well, so the
    // record is read again. The predecessor box is refilled next and ShowValues comes last,
    // because refilling loses the selection.
    ReloadItem();
    OpenPredecessors();
    // The former state is put back instead of plain false, so a call made during a load doesn't
    // end the protection of that load too early.
    const bool loading = m_loading;
    m_loading = true;
    ShowValues();
    m_loading = loading;
    Global_DBFunctions_Form->IBRefreshGrid(GridTAETIGView);
}

void TPJ_EditVORGAN_Form::NewDocument()
{
    // Checked here too, so the method holds by itself and not only through the disabled menu
    // entry.
    if (T_DK00001->ReadOnly)
        return;
    Services::Archive().NewDocument(this, QStringLiteral("PRJ"), RecordValue("PRJNUM").toInt(), QStringLiteral("VOR"),
                                    ActiveNumber());
    Global_DBFunctions_Form->IBRefreshGrid(GridDocumentView);
}

// Serves the double click as well as the menu. An unopened or empty table has no document number
// to pass on, so it returns first. The grid is refreshed whatever the user did in the editor.
void TPJ_EditVORGAN_Form::EditDocument()
{
    if (!T_DK00001->Active() || T_DK00001->IsEmpty())
        return;
    Services::Archive().EditDocument(this, T_DK00001->FieldByName(QStringLiteral("DOKNUM"))->AsInteger());
    Global_DBFunctions_Form->IBRefreshGrid(GridDocumentView);
}

// Only the database administrator account may delete documents here. The name is compared without
// regard to case, so "sysdba" passes as well. The refusal is shown as a message.
void TPJ_EditVORGAN_Form::DeleteDocuments()
{
    if (MainConnector.User.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) != 0) {
        ShowMessage(TranslateText(QStringLiteral("Löschen nur als \"SYSDBA\" möglich.")));
        return;
    }
    Global_DBFunctions_Form->IBDeleteFromGrid(GridDocumentView, true);
}

// Compares the date at loading with the one now in the record. The posts in between don't change
// iOldERLDAT, so moving the date from the 1st to the 5th and back to the 3rd is measured from the
// 1st. Without an offset, or when the project window doesn't exist, nothing is moved.
void TPJ_EditVORGAN_Form::FinishRecord()
{
    // What follows the operation moves by the change of its due date.
    const std::optional<int> offset = OperationShiftOffset(iOldERLDAT, RecordValue("ERLDAT").toDate());
    if (offset && UN_Project_Form)
        UN_Project_Form->MoveVORGAN(RecordValue("PRJNUM").toInt(), ActiveNumber(), *offset);
}

// Saves the column layouts of both grids for the next time. The key is the form's name and not the
// operation's number, so all operations share one layout.
void TPJ_EditVORGAN_Form::ItemClosed()
{
    StoreGridViewLayout(GridTAETIGView, objectName());
    StoreGridViewLayout(GridDocumentView, objectName());
}
