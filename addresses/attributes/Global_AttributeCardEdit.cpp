/*
 * Lets the user lay out one attribute card on a drawing surface and writes the result back.
 * LoadCard puts the card row and its objects on PanelCard; a change reported by the surface
 * rebuilds iObjects and sets iRecordChanged, and SaveCard writes the row and then the objects. On
 * closing, done() uses that flag to decide whether to ask about saving. The library panel works
 * directly on the picture table and leaves the flag alone. Tables and tenant come from globals, so
 * the active attribute set must stay the same while the window is open.
 */
#include "addresses/attributes/Global_AttributeCardEdit.h"

#include "addresses/attributes/AttributeCards.h"
#include "addresses/attributes/DB_InterbaseAttribute.h"
#include "addresses/attributes/Global_AttributeCardObject.h"
#include "addresses/attributes/Global_AttributeCardPicture.h"
#include "addresses/attributes/Global_AttributeCardProperties.h"
#include "addresses/attributes/Global_PictureEdit.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ViewToolsService.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/design/DesignSurface.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"

#include <QActionGroup>
#include <QDockWidget>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The object toolbar: caption, hint and kind of each placing tool.
struct TTool {
    const char* Caption;
    // Null leaves the tooltip that Qt derives from the caption.
    const char* Hint;
    ObjectType Type;
};

// The order of this list is also the order of the toolbar buttons and of m_tools, so ToolFor and
// PlaceObject translate between an action and its kind by position alone: index 3 is "Eingabefeld"
// and otText in both.
const QList<TTool>& Tools()
{
    static const QList<TTool> tools = {
        {"Text", nullptr, ObjectType::otLabel},
        {"Linie", nullptr, ObjectType::otLine},
        {"Bild", nullptr, ObjectType::otPict},
        {"Eingabefeld", nullptr, ObjectType::otText},
        {"Datum", nullptr, ObjectType::otDate},
        {"Einzelauswahl", nullptr, ObjectType::otRadio},
        {"Auswahlliste", "Auswahlmenü", ObjectType::otCombo},
        {"Mehrfachauswahl", nullptr, ObjectType::otCheck},
    };
    return tools;
}

// The light yellow around the card.
const QColor ScrollBoxColor = Attributes::ColorOfNumber(13434879);

// A small picture of the JPEG data of a cell, read-only.
class TPictureCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The empty index makes the base class draw the cell without any text, so the raw picture
        // bytes do not show up behind the image.
        QStyledItemDelegate::paint(painter, option, QModelIndex());
        const QImage image = QImage::fromData(index.data(Qt::EditRole).toByteArray());
        // An empty cell or data that cannot be decoded gives a null image, and the cell stays
        // blank.
        if (!image.isNull())
            painter->drawImage(option.rect.adjusted(1, 1, -1, -1),
                               image.scaled(option.rect.size() - QSize(2, 2), Qt::KeepAspectRatio));
    }
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {40, 40}; }
};

} // namespace

TGlobal_AttributeCardEdit_Form::TGlobal_AttributeCardEdit_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("Global_AttributeCardEdit_Form"));
    setModal(true);
    setWindowTitle(QStringLiteral("Karten Designer"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("document-properties")));
    resize(800, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    layout->setMenuBar(MainMenu);
    ToolBarObjects = new QToolBar(QStringLiteral("Objekte"), this);
    ToolBarObjects->setObjectName(QStringLiteral("ToolBarObjects"));
    layout->addWidget(ToolBarObjects);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    // The surface's size is the card's size and is saved as such, so the scroll area must not
    // stretch it to the viewport. A card larger than the window scrolls.
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette yellow = ScrollBox->palette();
    yellow.setColor(QPalette::Window, ScrollBoxColor);
    ScrollBox->setPalette(yellow);
    ScrollBox->viewport()->setPalette(yellow);
    ScrollBox->viewport()->setAutoFillBackground(true);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns and deletes it.
    PanelCard = new TDesignSurface;
    PanelCard->setObjectName(QStringLiteral("PanelCard"));
    PanelCard->resize(500, 300);
    ScrollBox->setWidget(PanelCard);
    layout->addWidget(ScrollBox, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    // The first four panels have a fixed width and are filled by ShowStatus with position and
    // size; the fifth stays empty and takes up the remaining width.
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel(StatusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        if (i < 4)
            panel->setFixedWidth(80);
        StatusBar->addWidget(panel, i < 4 ? 0 : 1);
        StatusPanels << panel;
    }
    layout->addWidget(StatusBar);

    BuildMenus();
    BuildToolBar();
    BuildLibrary();

    // These start values come from the member initialisers; LoadCard replaces them with those of
    // the card row.
    PanelCard->SnapToGrid = iGRACTI;
    PanelCard->SetColor(Attributes::ColorOfNumber(iFORCOL));
    PanelCard->OnPlaceObject = [this](const QPoint& point) { return PlaceObject(point); };
    // iObjects is a copy of the surface's list, so it is refreshed with each reported change
    // before saving or a picture update reads it.
    connect(PanelCard, &TDesignSurface::Changed, this, [this] {
        SyncObjects();
        Change();
    });
    connect(PanelCard, &TDesignSurface::ObjectShown, this, [this](QWidget* object) { ShowStatus(object); });
    connect(PanelCard, &TDesignSurface::ObjectDoubleClicked, this, Guarded([this](QWidget* object) {
        // A widget that is not an attribute object, or a null pointer, casts to null and opens no
        // dialog.
        if (auto* attributeObject = qobject_cast<TAttributeObject*>(object))
            EditObject(attributeObject);
    }));

    // The window sees its keys before any control.
    installEventFilter(this);
    // Only widgets that exist at this point get the filter, so menus, toolbar and library have to
    // be built before this loop. The library's controls are included; eventFilter tells them apart
    // by their window.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    TGlobal_Layout_Form::SetFormStyle(this, {ScrollBox, PanelCard});
    TGlobal_Layout_Form::ReadFormSize(this, true);
    // GridPict is left out here; LoadCard creates its columns and sets their captions.
    TranslateFormExcept(this, {GridPict});
    // ShowStatus builds the panel texts from these four members, so they are filled before
    // UpdateHandles below; until then they are empty strings.
    m_lnLeft = TranslateText(QStringLiteral("Links"));
    m_lnTop = TranslateText(QStringLiteral("Oben"));
    m_lnWidth = TranslateText(QStringLiteral("Breite"));
    m_lnHeight = TranslateText(QStringLiteral("Höhe"));
    PanelCard->UpdateHandles();
}

TGlobal_AttributeCardEdit_Form::~TGlobal_AttributeCardEdit_Form() = default;

void TGlobal_AttributeCardEdit_Form::BuildMenus()
{
    QMenu* system = MainMenu->addMenu(QStringLiteral("System"));
    ActionSave = system->addAction(QStringLiteral("Speichern"), this, Guarded(this, &TGlobal_AttributeCardEdit_Form::SaveCard));
    ActionProperties = system->addAction(QStringLiteral("Eigenschaften"), this,
                                         Guarded(this, &TGlobal_AttributeCardEdit_Form::EditProperties));
    ActionClose = system->addAction(QStringLiteral("Schliessen"), this, &QWidget::close);
    QMenu* edit = MainMenu->addMenu(QStringLiteral("Bearbeiten"));
    ActionDelete = edit->addAction(QStringLiteral("Löschen"), this, &TGlobal_AttributeCardEdit_Form::DeleteSelected);
    ActionDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    ActionSelectAll = edit->addAction(QStringLiteral("Alles auswählen"), this, &TGlobal_AttributeCardEdit_Form::SelectAll);
    ActionSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    QMenu* view = MainMenu->addMenu(QStringLiteral("Ansicht"));
    ActionGrid = view->addAction(QStringLiteral("Raster"));
    ActionGrid->setCheckable(true);
    ActionGrid->setChecked(true);
    // Connected after setChecked, so the initial check mark makes no call to the surface.
    connect(ActionGrid, &QAction::toggled, this, [this](bool on) { PanelCard->SetShowGrid(on); });
    ActionLibrary = view->addAction(QStringLiteral("Bibliothek"));
    ActionLibrary->setCheckable(true);
    // Uses triggered rather than toggled: the aboutToShow handler below calls setChecked, which
    // emits toggled but not triggered, so bringing the check mark up to date does not itself show
    // or hide the panel.
    connect(ActionLibrary, &QAction::triggered, this, [this](bool on) { DockPanelLibrary->setVisible(on); });
    // The panel can also be closed with its own close button, so the check mark is taken from the
    // real visibility each time the menu opens.
    connect(view, &QMenu::aboutToShow, this, [this] { ActionLibrary->setChecked(DockPanelLibrary->isVisible()); });
    // The shortcuts work while a control of the window has the focus.
    for (QAction* action : {ActionDelete, ActionSelectAll})
        addAction(action);
}

void TGlobal_AttributeCardEdit_Form::BuildToolBar()
{
    m_toolGroup = new QActionGroup(this);
    m_toolGroup->setExclusive(true);
    ToolSelect = ToolBarObjects->addAction(QStringLiteral("Auswahl"));
    ToolSelect->setObjectName(QStringLiteral("ToolSelect"));
    ToolSelect->setCheckable(true);
    ToolSelect->setChecked(true);
    // ToolSelect joins the exclusive group but not m_tools. PlaceObject therefore gets -1 from
    // indexOf while "Auswahl" is checked and places nothing.
    m_toolGroup->addAction(ToolSelect);
    for (const TTool& tool : Tools()) {
        QAction* action = ToolBarObjects->addAction(QString::fromUtf8(tool.Caption));
        action->setObjectName(QStringLiteral("Tool") + ObjectTypeName(tool.Type));
        action->setCheckable(true);
        if (tool.Hint)
            action->setToolTip(QString::fromUtf8(tool.Hint));
        m_toolGroup->addAction(action);
        m_tools << action;
    }
}

// Uses the position of the kind in Tools() as the index into m_tools; a kind without a tool gives
// null.
QAction* TGlobal_AttributeCardEdit_Form::ToolFor(ObjectType iType) const
{
    for (int i = 0; i < Tools().size(); ++i)
        if (Tools().at(i).Type == iType)
            return m_tools.at(i);
    return nullptr;
}

void TGlobal_AttributeCardEdit_Form::BuildLibrary()
{
    DockPanelLibrary = new QDockWidget(QStringLiteral("Bibliothek"), this);
    DockPanelLibrary->setObjectName(QStringLiteral("DockPanelLibrary"));
    DockPanelLibrary->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                                  QDockWidget::DockWidgetFloatable);
    DockPanelLibrary->setFloating(true);
    DockPanelLibrary->resize(260, 400);
    PageLibrary = new QTabWidget(DockPanelLibrary);
    PageLibrary->setObjectName(QStringLiteral("PageLibrary"));
    auto* page = new QWidget(PageLibrary);
    page->setObjectName(QStringLiteral("TabPict"));
    auto* pageLayout = new QVBoxLayout(page);
    GridPict = new TGridTableView(page);
    GridPict->setObjectName(QStringLiteral("GridPict"));
    GridPict->KeyFieldNames = QStringLiteral("MANDAT;PICNUM");
    GridPict->SetEditing(false);
    // Several rows can be selected for DeletePictures, which passes the whole grid on, whereas
    // EditPicture works on the current row of the picture table.
    GridPict->SetMultiSelect(true);
    GridPict->SetGroupByBox(false);
    pageLayout->addWidget(GridPict, 1);
    BitBtnPictExtras = new QPushButton(QStringLiteral("Bearbeiten"), page);
    BitBtnPictExtras->setObjectName(QStringLiteral("BitBtnPictExtras"));
    pageLayout->addWidget(BitBtnPictExtras);
    PageLibrary->addTab(page, QStringLiteral("Bilder"));
    DockPanelLibrary->setWidget(PageLibrary);
    DockPanelLibrary->hide();

    PopupPict = new QMenu(BitBtnPictExtras);
    PopupPict->setObjectName(QStringLiteral("PopupPict"));
    ActionPictNew = PopupPict->addAction(QStringLiteral("Neu"), this, Guarded(this, &TGlobal_AttributeCardEdit_Form::NewPicture));
    ActionPictEdit = PopupPict->addAction(QStringLiteral("Ändern"), this, Guarded(this, &TGlobal_AttributeCardEdit_Form::EditPicture));
    ActionPictDelete = PopupPict->addAction(QStringLiteral("Löschen"), this,
                                            Guarded(this, &TGlobal_AttributeCardEdit_Form::DeletePictures));
    PopupPict->addSeparator();
    ActionPictColumns = PopupPict->addAction(QStringLiteral("Ansicht anpassen"), this,
                                             Guarded([this] { Services::ViewTools().EditGridViewFields(GridPict); }));
    BitBtnPictExtras->setMenu(PopupPict);
    connect(GridPict, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (index.isValid())
            EditPicture();
    }));
}

QObject* TGlobal_AttributeCardEdit_Form::DesignerEventFilter() { return PanelCard; }

QList<TAttributeObject*> TGlobal_AttributeCardEdit_Form::SelectedObjects() const
{
    QList<TAttributeObject*> selected;
    for (QWidget* w : PanelCard->SelectedObjects())
        if (auto* object = qobject_cast<TAttributeObject*>(w))
            selected << object;
    return selected;
}

// Keeps the member that SaveCard writes and the snapping of the surface in step. It does not set
// iRecordChanged, so a caller acting for the user has to see to that, as EditProperties does after
// OK.
void TGlobal_AttributeCardEdit_Form::SetGridAlignment(bool iOn)
{
    iGRACTI = iOn;
    PanelCard->SnapToGrid = iOn;
}

// The number is kept as it is for SaveCard and converted only for the surface. Like
// SetGridAlignment, it leaves iRecordChanged alone.
void TGlobal_AttributeCardEdit_Form::SetCardColor(int iColor)
{
    iFORCOL = iColor;
    PanelCard->SetColor(Attributes::ColorOfNumber(iColor));
}

// Rebuilds iObjects in the surface's order, leaving out widgets that are not attribute objects. It
// has to run after objects were removed from the surface and before iObjects is read again,
// otherwise the list still holds the removed ones.
void TGlobal_AttributeCardEdit_Form::SyncObjects()
{
    iObjects.clear();
    for (QWidget* w : PanelCard->Objects())
        if (auto* object = qobject_cast<TAttributeObject*>(w))
            iObjects << object;
}

// The card table must already stand on the wanted row, as nothing here moves it. The grid columns
// are created here as well, so the method is meant to run once per window.
void TGlobal_AttributeCardEdit_Form::LoadCard()
{
    iRecordChanged = false;
    GridPict->SetDataSource(ActiveAttribute.SrcPict);
    GridPict->BeginUpdate();
    GridPict->CreateColumn(QStringLiteral("GridPictPICNUM"), QStringLiteral("PICNUM"))->Visible = false;
    TGridColumn* text = GridPict->CreateColumn(QStringLiteral("GridPictPICTXT"), QStringLiteral("PICTXT"));
    GridPict->CreateColumn(QStringLiteral("GridPictPICTUR"), QStringLiteral("PICTUR"));
    GridPict->SetSortOrder(text, TGridSortOrder::Descending);
    GridPict->EndUpdate();
    // The delegate is attached by position, so the index of the PICTUR column is looked up rather
    // than assumed. The grid is made its parent because a Qt view does not take ownership of a
    // delegate.
    if (TGridColumn* picture = GridPict->ColumnByFieldName(QStringLiteral("PICTUR")))
        GridPict->setItemDelegateForColumn(int(GridPict->Columns().indexOf(picture)), new TPictureCellDelegate(GridPict));
    // Needs the columns to exist already. done() stores the layout under the same object name.
    RestoreGridViewLayout(GridPict, objectName());
    TGlobal_Layout_Form::SetColumnCaption(GridPict);
    TGlobal_Layout_Form::ReadDockSize(DockPanelLibrary, PageLibrary);

    IBTable* forms = ActiveAttribute.TabForms;
    const Attributes::TCardState card = Attributes::ReadCardState(forms);
    PanelCard->resize(card.FORWID, card.FORHIG);
    SetCardColor(card.FORCOL);
    // SaveCard writes the complete card state, so the description and the active flag have to be
    // carried along even when nobody changes them.
    iFORTXT = card.FORTXT;
    iISACTI = card.ISACTI;
    SetGridAlignment(card.GRACTI);
    setWindowTitle(card.FORTXT);

    // Both lists are emptied first: LoadObjects receives this window as its designer and its
    // objects arrive in iObjects, so leftovers there would be added to the surface again.
    PanelCard->ClearObjects();
    iObjects.clear();
    Global_Attribute_Form->LoadObjects(forms->FieldByName(QStringLiteral("REFTYP"))->AsString(),
                                       forms->FieldByName(QStringLiteral("FORNUM"))->AsInteger(), this, PanelCard,
                                       nullptr);
    // The loop runs over a copy, because a Changed signal raised while adding would run
    // SyncObjects and rebuild iObjects in the middle of it.
    const QList<TAttributeObject*> loaded = iObjects;
    for (TAttributeObject* object : loaded)
        PanelCard->AddObject(object);
    SyncObjects();
    PanelCard->UpdateHandles();
    // Cleared a second time, since filling the surface may have reported changes, and a freshly
    // loaded card must not ask to be saved.
    iRecordChanged = false;
}

// Called by the surface through OnPlaceObject. The position of the checked tool gives the kind,
// for example "Bild" at index 2 gives otPict, and the object is created at the point with the
// default size of that kind. Null means that no placing tool is checked and nothing was created.
QWidget* TGlobal_AttributeCardEdit_Form::PlaceObject(const QPoint& iPoint)
{
    const int tool = m_tools.indexOf(m_toolGroup->checkedAction());
    if (tool < 0)
        return nullptr;
    const ObjectType type = Tools().at(tool).Type;
    const QSize size = Attributes::DefaultObjectSize(type);
    TAttributeObject* object = Global_Attribute_Form->CreateObject(type, this, PanelCard, iPoint.x(), iPoint.y(),
                                                                   size.width(), size.height(), true, nullptr, QString());
    // A tool places one object per click on it: checking "Auswahl" unchecks the tool through the
    // exclusive group.
    ToolSelect->setChecked(true);
    return object;
}

// For an object at 20, 30 that is 100 wide and 21 high, the untranslated panels read " Links: 20",
// "Oben: 30", "Breite: 100" and "Höhe: 21"; without an object each shows "--".
void TGlobal_AttributeCardEdit_Form::ShowStatus(QWidget* iObject)
{
    const QStringList labels = {m_lnLeft, m_lnTop, m_lnWidth, m_lnHeight};
    QList<int> values;
    if (iObject)
        values = {iObject->x(), iObject->y(), iObject->width(), iObject->height()};
    for (int i = 0; i < 4; ++i) {
        // values is empty without an object, so iObject has to be tested before at(i) is
        // evaluated.
        const QString value = iObject ? QString::number(values.at(i)) : QStringLiteral("--");
        StatusPanels.at(i)->setText((i == 0 ? QStringLiteral(" ") : QString()) + labels.at(i) +
                                    QStringLiteral(": ") + value);
    }
}

// Takes the size from the surface and the other card values from the members, then writes the row
// and after it the objects. The flag is cleared last, so a save that breaks off with an exception
// still counts as unsaved when the window is closed.
void TGlobal_AttributeCardEdit_Form::SaveCard()
{
    Attributes::TCardState card;
    card.FORTXT = iFORTXT;
    card.FORHIG = PanelCard->height();
    card.FORWID = PanelCard->width();
    card.FORCOL = iFORCOL;
    card.ISACTI = iISACTI;
    card.GRACTI = iGRACTI;
    Attributes::WriteCardState(ActiveAttribute.TabForms, card);
    SyncObjects();
    Global_Attribute_Form->SaveObjects(iObjects);
    iRecordChanged = false;
}

void TGlobal_AttributeCardEdit_Form::EditProperties()
{
    TGlobal_AttributeCardProperties_Form dialog(this);
    dialog.exec();
    // The outcome is read from the shared LastDialogResult and not from exec(), so it must be
    // tested before another dialog runs.
    if (LastDialogResult == DialogResult::OK)
        Change();
}

// When the surface reports that it deleted nothing, iObjects and the changed flag stay as they
// are.
void TGlobal_AttributeCardEdit_Form::DeleteSelected()
{
    if (PanelCard->DeleteSelected()) {
        SyncObjects();
        Change();
    }
}

void TGlobal_AttributeCardEdit_Form::SelectAll() { PanelCard->SelectAll(); }

// Pictures have a dialog of their own; the other kinds, lines and labels included, share the
// object dialog. The handles are updated whatever the outcome, but only OK marks the card as
// changed.
void TGlobal_AttributeCardEdit_Form::EditObject(TAttributeObject* iObject)
{
    if (iObject->Type() == ObjectType::otPict) {
        TGlobal_AttributeCardPicture_Form dialog(this);
        dialog.LoadPict(iObject);
        dialog.exec();
    } else {
        TGlobal_AttributeCardObject_Form dialog(this);
        dialog.LoadObject(iObject);
        dialog.exec();
    }
    PanelCard->UpdateHandles();
    if (LastDialogResult == DialogResult::OK)
        Change();
}

// The library row is added before the dialog opens, and the dialog then works on it through
// SrcPict. If IBCheckWrite returns false, no row is added and no dialog appears. The card itself
// does not count as changed.
void TGlobal_AttributeCardEdit_Form::NewPicture()
{
    IBTable* pict = ActiveAttribute.TabPict;
    if (!Global_DBFunctions_Form->IBCheckWrite(pict, true))
        return;
    Attributes::AddLibraryPicture(pict, CurrentMANDAT);
    TGlobal_PictureEdit_Form dialog(this);
    dialog.LoadPict(ActiveAttribute.SrcPict, true);
    dialog.exec();
}

void TGlobal_AttributeCardEdit_Form::EditPicture()
{
    IBTable* pict = ActiveAttribute.TabPict;
    // Active() is tested first, so IsEmpty() is not asked of a closed table.
    if (!pict->Active() || pict->IsEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Kein Bild vorhanden.")));
        return;
    }
    TGlobal_PictureEdit_Form dialog(this);
    dialog.LoadPict(ActiveAttribute.SrcPict, false);
    dialog.exec();
    // Runs whatever the outcome of the dialog. PICNUM of the current row tells which picture to
    // reload, as objects on the card may be showing it.
    Global_Attribute_Form->ReloadImage(pict->FieldByName(QStringLiteral("PICNUM"))->AsInteger(), iObjects);
}

void TGlobal_AttributeCardEdit_Form::DeletePictures()
{
    Global_DBFunctions_Form->IBDeleteFromGrid(GridPict, true);
    // Comes after the deletion, because objects on the card may refer to a picture that has just
    // been removed.
    Global_Attribute_Form->CheckImage(iObjects);
}

// Sees the key presses of the widgets fitted in the constructor before they do; returning true
// keeps a key from them. While the library floats it is a window of its own, so the window() test
// lets its keys through, and Delete pressed in the picture grid does not remove objects from the
// card.
bool TGlobal_AttributeCardEdit_Form::eventFilter(QObject* watched, QEvent* event)
{
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && widget && widget->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F8) {
            close();
            return true;
        }
        // The menu's keys, also while the window is not the active one.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            DeleteSelected();
            return true;
        }
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            SelectAll();
            return true;
        }
        // Other keys are offered to the surface, and only one it reports as used is swallowed; the
        // rest go on to the focused control.
        if (PanelCard->KeyMove(key->key(), key->modifiers()))
            return true;
    }
    return TDialogForm::eventFilter(watched, event);
}

// Runs the same checks as the filter for an event that arrives here directly, and gives the base
// class only what they did not use.
void TGlobal_AttributeCardEdit_Form::keyPressEvent(QKeyEvent* event)
{
    if (!eventFilter(this, event))
        TDialogForm::keyPressEvent(event);
}

// Asks about unsaved changes, stores the window, dock and grid layouts, and only then lets the
// base class end the dialog. Returning before m_closing is set leaves the window open and usable.
void TGlobal_AttributeCardEdit_Form::done(int result)
{
    // A second entry while the window is already closing does nothing, so the layouts are not
    // stored twice and the deleted dock is not touched again.
    if (m_closing)
        return;
    if (iRecordChanged) {
        const auto answer = QMessageBox::question(this, TranslateText(QStringLiteral("Frage")),
                                                  TranslateText(QStringLiteral("Änderungen speichern?")),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return; // the designer stays open with its changes
        if (answer == QMessageBox::Yes) {
            // Becomes true only when SaveCard has run to its end. If it did not, the window stays
            // open and the changes are not lost.
            bool saved = false;
            RunGuarded([&] {
                SaveCard();
                saved = true;
            });
            if (!saved)
                return;
        }
    }
    m_closing = true;
    // The floating library hides with the window: its state is taken first.
    TGlobal_Layout_Form::WriteDockSize(DockPanelLibrary, PageLibrary);
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, false);
    StoreGridViewLayout(GridPict, objectName());
    // GridPict and PageLibrary are inside the dock and are deleted with it, which is why their
    // layouts are stored beforehand. Neither pointer may be used after this line.
    delete DockPanelLibrary;
    DockPanelLibrary = nullptr;
    TDialogForm::done(result);
}
