/*
 * Builds the window the list pickers share and runs it from opening to closing. The constructor
 * only lays out widgets and connections; a picker's own constructor then makes its dataset and
 * columns and calls Prepare, which binds the dataset, restores the stored state and may load the
 * list. The search box, its buttons and posted filter values lead to the picker's LoadList, while
 * the OK button, a double click, Enter in the grid and F8 meet in ButtonOKClick, which hands over
 * to SelectCurrent. On closing, done stores what Prepare reads the next time.
 */
#include "addresses/references/RF_ReferenceList.h"
#include "platform/forms/Guard.h"

#include "addresses/address/AD_AddressSearch.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/filter/Global_Filter.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Filter panel height in pixels that Prepare falls back on when the registry holds none.
constexpr int DefaultFilterHeight = 120;

} // namespace

// The picker's part of the object does not exist yet while this runs, so LoadList, ListDataSet and
// SelectCurrent must not be called here. The lambdas may name them because they run only on a
// later signal.
TRF_ReferenceList_Form::TRF_ReferenceList_Form(QWidget* parent, const QString& iName, const QString& iCaption,
                                               const QString& iSearchLabel)
    : TDialogForm(parent)
{
    // The name is also the registry section and the key of the grid layout; another name loses
    // what users have stored.
    setObjectName(iName);
    setWindowTitle(iCaption);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    setMinimumSize(500, 250);
    resize(640, 480);

    auto* main = new QVBoxLayout(this);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // Neither half can be dragged shut, so the filter panel keeps at least its 40 pixels.
    Splitter->setChildrenCollapsible(false);
    main->addWidget(Splitter, 1);

    PanelFilter = new QWidget(Splitter);
    PanelFilter->setObjectName(QStringLiteral("PanelFilter"));
    PanelFilter->setMinimumHeight(40);
    // Installed before the next line, where layout() would otherwise be null.
    new QVBoxLayout(PanelFilter);
    PanelFilter->layout()->setContentsMargins(0, 0, 0, 0);

    auto* lower = new QWidget(Splitter);
    GridArea = new QVBoxLayout(lower);
    GridArea->setContentsMargins(0, 0, 0, 0);
    const TSearchRow search = CreateSearchRow(lower, GridArea, iSearchLabel, false);
    LabelNameFilter = search.Label;
    EditNameFilter = search.Edit;
    ButtonSearch = search.Search;
    ButtonClear = search.Clear;
    // The form sees the keys of the search box first; see eventFilter.
    EditNameFilter->installEventFilter(this);

    // Starts without a dataset, since the picker makes its own only after this constructor;
    // Prepare sets it.
    DataSourceList = new TDataSource(nullptr, this);
    Grid1 = new TGrid(lower);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(false);
    Grid1View->SetGroupByBox(false);
    Grid1View->SetDataSource(DataSourceList);
    Grid1View->installEventFilter(this);
    GridArea->addWidget(Grid1, 1);
    // Index 1 is the lower half: extra window height goes to the grid, not to the filter panel.
    Splitter->setStretchFactor(1, 1);

    main->addLayout(CreatePickerButtons(this, ButtonExtras, ButtonOK, ButtonCancel));

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    MenuEditFields = PopupExtras->addAction(QStringLiteral("Ansicht anpassen"));
    MenuEditFields->setObjectName(QStringLiteral("MenuEditFields"));
    MenuEditRecord = PopupExtras->addAction(QStringLiteral("Datensatz zeigen"));
    MenuEditRecord->setObjectName(QStringLiteral("MenuEditRecord"));

    connect(ButtonSearch, &QAction::triggered, this, Guarded([this] { LoadList(); }));
    connect(ButtonClear, &QAction::triggered, this, Guarded([this] { ClearSearch(); }));
    connect(MenuEditFields, &QAction::triggered, this, Guarded([this] { EditFieldsClick(); }));
    connect(MenuEditRecord, &QAction::triggered, this, Guarded([this] { EditRecordClick(); }));
    connect(ButtonExtras, &QPushButton::clicked, this, Guarded([this] { PopupExtras->popup(QCursor::pos()); }));
    connect(ButtonOK, &QPushButton::clicked, this, Guarded([this] { ButtonOKClick(); }));
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (index.isValid())
            ButtonOKClick();
    }));
}

// The buttons belong to iDialog, but the returned row has no owner until the caller adds it to a
// layout. "Abbrechen" is already connected; "Extras" and "OK" are left to the caller.
QHBoxLayout* CreatePickerButtons(QDialog* iDialog, QPushButton*& oExtras, QPushButton*& oOK, QPushButton*& oCancel)
{
    auto* row = new QHBoxLayout;
    oExtras = new QPushButton(QStringLiteral("Extras"), iDialog);
    oOK = new QPushButton(QStringLiteral("OK"), iDialog);
    oCancel = new QPushButton(QStringLiteral("Abbrechen"), iDialog);
    oExtras->setObjectName(QStringLiteral("ButtonExtras"));
    oOK->setObjectName(QStringLiteral("ButtonOK"));
    oCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Qt makes push buttons in a dialog auto-default, and Enter in the search box would then press
    // one of them as well.
    for (QPushButton* b : {oExtras, oOK, oCancel})
        b->setAutoDefault(false);
    row->addWidget(oExtras);
    row->addStretch(1);
    row->addWidget(oOK);
    row->addWidget(oCancel);
    QObject::connect(oCancel, &QPushButton::clicked, iDialog, &QDialog::reject);
    return row;
}

// The filter is handed back to the form that created it. Either pointer may be null: without that
// form Prepare creates no filter.
TRF_ReferenceList_Form::~TRF_ReferenceList_Form()
{
    if (iFilter && Global_Filter_Form)
        Global_Filter_Form->DestroyFilter(iFilter);
}

QString TRF_ReferenceList_Form::Section() const
{
    return QStringLiteral("Forms\\") + objectName();
}

// The column name joins the view name and the field, so "PRJTXT" becomes "Grid1ViewPRJTXT". The
// column is returned so that the caller can set more on it, such as a check box kind.
TGridColumn* TRF_ReferenceList_Form::AddColumn(const QString& iField, const QString& iCaption, bool iVisible)
{
    TGridColumn* column = Grid1View->CreateColumn(Grid1View->objectName() + iField, iField);
    column->Caption = iCaption;
    column->Visible = iVisible;
    column->Editing = false;
    return column;
}

// The order matters: the layout is restored onto existing columns, and loading comes last, when
// filter and layout are in place.
void TRF_ReferenceList_Form::Prepare(const QList<TFilterItem*>& iItems)
{
    DataSourceList->SetDataSet(ListDataSet());
    TGlobal_Layout_Form::SetFormStyle(this);
    // A posted filter value reloads the list.
    if (Global_Filter_Form) {
        // A copy, so that null entries can be dropped without touching the caller's list.
        QList<TFilterItem*> items = iItems;
        items.removeAll(nullptr);
        Global_Filter_Form->CreateFilter(iFilter, PanelFilter, items);
        if (iFilter && iFilter->dxMemData)
            iFilter->dxMemData->AfterPost = [this](TDataSet*) { RunGuarded([this] { LoadList(); }); };
    }
    // Comes before the splitter is set, because the sizes below are worked out from the window's
    // height.
    TGlobal_Layout_Form::ReadFormSize(this, true);
    {
        const auto reg = OpenRegistry();
        // A stored height below 40 is raised to 40. With a window 480 high and the default of 120
        // the halves get 120 and 360; the lower one is never given less than 100.
        const int height = qMax(40, ReadRegInteger(*reg, Section(), QStringLiteral("FilterHeight"), DefaultFilterHeight));
        Splitter->setSizes({height, qMax(100, this->height() - height)});
    }
    RestoreGridViewLayout(Grid1View, objectName());
    TranslateForm(this);
    EditNameFilter->setFocus();
    // Prepare runs from the picker's own constructor, so the call reaches that picker's LoadList.
    // With the setting off, the dataset is not opened until the user searches or posts a filter
    // value.
    if (SettingAutoUpdateSelection)
        LoadList();
}

void TRF_ReferenceList_Form::ButtonOKClick()
{
    // Active is tested first because the list may never have been loaded.
    TDataSet* data = ListDataSet();
    if (!data->Active() || data->IsEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Nichts ausgewählt.")));
        return;
    }
    SelectCurrent();
}

// Only the search text goes; the values in the filter panel stay.
void TRF_ReferenceList_Form::ClearSearch()
{
    EditNameFilter->clear();
    LoadList();
}

// Returning true swallows the key. Keys that SearchEditKey does not handle go on to the edit,
// otherwise typing would not work.
bool TRF_ReferenceList_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == EditNameFilter) {
            bool handled = false;
            RunGuarded([&] { handled = SearchEditKey(key, [this] { LoadList(); }, [this] { ClearSearch(); }); });
            if (handled)
                return true;
        } else if (watched == Grid1View && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // The key ends here, so neither the view nor the dialog acts on Enter a second time.
            RunGuarded([this] { ButtonOKClick(); });
            return true;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}

// Reached only by keys that the focused widget and eventFilter have let through.
void TRF_ReferenceList_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        RunGuarded([this] { ButtonOKClick(); });
        return;
    }
    if (event->key() == Qt::Key_F9) {
        RunGuarded([this] { EditRecordClick(); });
        return;
    }
    // Escape rejects; LastDialogResult stays 1.
    TDialogForm::keyPressEvent(event);
}

void TRF_ReferenceList_Form::EditFieldsClick()
{
    ShowFieldsDialog(Grid1View, this);
}

void TRF_ReferenceList_Form::EditRecordClick()
{
    ShowRecordDialog(Grid1View, this);
}

// In Qt both accept and reject end here, so size and layout are kept after "Abbrechen" too. They
// are written before the base class closes the window.
void TRF_ReferenceList_Form::done(int r)
{
    TGlobal_Layout_Form::WriteFormSize(this, false);
    {
        const auto reg = OpenRegistry();
        WriteRegInteger(*reg, Section(), QStringLiteral("FilterHeight"), PanelFilter->height());
    }
    StoreGridViewLayout(Grid1View, objectName());
    StoreSettings();
    TDialogForm::done(r);
}
