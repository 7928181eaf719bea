/*
 * Lets the user edit the notes and pictures that belong to one main record. The constructor builds
 * both pages, wires the actions and restores the layout while the tables are still closed.
 * LoadInfo then sets the key that OpenTable filters by and AddRecord writes into new rows, so it
 * has to run before the actions are used. Bindings carry text and pictures between the editors and
 * the current rows; PostPending posts what is still being edited before a row is added or deleted,
 * before a note is printed and on closing. ShowInfoWindow runs these steps in order.
 */
#include "toolkit/info/Global_Info.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/FormSizes.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "platform/registry/Registry.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/richtext/Global_RichEdit.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TGlobal_Info_Form* Global_Info_Form = nullptr;

namespace {

// A list of the page: the columns with their widths (0: hidden).
TGridTableView* MakeList(QWidget* parent, const QString& name, TDataSource* source,
                         const QList<QPair<const char*, int>>& columns)
{
    auto* view = new TGridTableView(parent);
    view->setObjectName(name);
    view->SetDataSource(source);
    view->BeginUpdate();
    for (const auto& [field, width] : columns) {
        // The list's name is put before the field, giving GridMemoViewMEMBEZ for example, so the
        // two lists never share a column name.
        TGridColumn* column = view->CreateColumn(name + QLatin1String(field), QLatin1String(field));
        // A width of 0 still creates the column, only hidden, and leaves its Width untouched;
        // MEMNUM and MEMDAT of the notes are made this way.
        column->Visible = width > 0;
        if (width > 0)
            column->Width = width;
    }
    view->EndUpdate();
    // The splitter stops at this width while dragging, although QSplitter by default still lets a
    // drag well past it collapse the list to 0.
    view->setMinimumWidth(120);
    return view;
}

// The caption is read as UTF-8 because of its umlauts and is translated; the object name is not,
// so a lookup by name works in every language. The action is only created here: the caller still
// has to put it on a bar or into a menu.
QAction* MakeAction(QObject* parent, const char* name, const char* caption)
{
    auto* a = new QAction(TranslateText(QString::fromUtf8(caption)), parent);
    a->setObjectName(QLatin1String(name));
    return a;
}

// ReadSettings and WriteSettings share these names. Changing one makes the value a user has
// already stored unreachable, and the default applies again.
const QString PictStretchName = QStringLiteral("PictStretch");
const QString PictWidthName = QStringLiteral("PictWidth");
const QString MemoWidthName = QStringLiteral("MemoWidth");
const QString ActivePageName = QStringLiteral("ActivePage");

} // namespace

TGlobal_Info_Form::TGlobal_Info_Form(QWidget* parent) : TDialogBase(parent)
{
    setObjectName(QStringLiteral("Global_Info_Form"));
    setWindowTitle(TranslateText(QStringLiteral("Notizen/Bilder")));
    resize(704, 536);
    // Both file dialogs are held as replaceable functions that return a path. The click handlers
    // treat an empty path as cancelled and do nothing at all when the function itself is empty.
    ChoosePictureFile = [](QWidget* iParent) {
        return QFileDialog::getOpenFileName(iParent, TranslateText(QStringLiteral("Laden")), QString(),
                                            QStringLiteral("*.jpg *.jpeg *.png *.bmp *.gif"));
    };
    ChooseSaveFile = [](QWidget* iParent) {
        return QFileDialog::getSaveFileName(iParent, TranslateText(QStringLiteral("Speichern unter")), QString(),
                                            QStringLiteral("*.jpg *.jpeg *.png *.bmp"));
    };
    setMinimumSize(400, 250);

    T_Memo = new IBTable(this);
    T_Memo->setObjectName(QStringLiteral("T_Memo"));
    T_Pict = new IBTable(this);
    T_Pict->setObjectName(QStringLiteral("T_Pict"));
    // The data sources have to exist before the lists and bindings below, which take them as
    // arguments. The tables behind them stay closed until LoadInfo.
    DataSourceMemo = new TDataSource(T_Memo, this);
    DataSourcePict = new TDataSource(T_Pict, this);

    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);

    // Notes: toolbar, list, rich-text editor.
    TabMemo = new QWidget(PageControl);
    TabMemo->setObjectName(QStringLiteral("TabMemo"));
    PageControl->addTab(TabMemo, TranslateText(QStringLiteral("Notizen")));
    auto* memoLayout = new QVBoxLayout(TabMemo);
    SplitterMemo = new QSplitter(TabMemo);
    SplitterMemo->setObjectName(QStringLiteral("SplitterMemo"));
    GridMemoView = MakeList(SplitterMemo, QStringLiteral("GridMemoView"), DataSourceMemo,
                            {{"MEMBEZ", 200}, {"MEMNUM", 0}, {"MEMDAT", 0}});
    EditMemo = new TDBRichEdit(SplitterMemo);
    EditMemo->setObjectName(QStringLiteral("EditMemo"));
    EditMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SplitterMemo->addWidget(GridMemoView);
    SplitterMemo->addWidget(EditMemo);
    SplitterMemo->setStretchFactor(1, 1);
    // 200 and 504 add up to the initial window width of 704.
    SplitterMemo->setSizes({200, 504});
    BarMemo = CreateRichEditToolBar(EditMemo, TabMemo);
    MemoAdd = MakeAction(BarMemo, "MemoAdd", "Neue Notiz");
    MemoDelete = MakeAction(BarMemo, "MemoDelete", "Notiz löschen");
    MemoPrint = MakeAction(BarMemo, "MemoPrint", "Drucken");
    MemoEditFields = MakeAction(BarMemo, "MemoEditFields", "Ansicht anpassen");
    // The two buttons and "System" before the toolbar's own menus.
    QAction* firstMemoItem = BarMemo->actions().value(0);
    BarMemo->insertActions(firstMemoItem, {MemoAdd, MemoDelete});
    BarMemo->insertSeparator(firstMemoItem);
    MemoSystem = CreateMenuButton(BarMemo, "MemoSystem", "System", {{MemoPrint, MemoEditFields}});
    BarMemo->insertWidget(firstMemoItem, MemoSystem);
    memoLayout->addWidget(BarMemo);
    memoLayout->addWidget(SplitterMemo, 1);

    // Pictures: toolbar, list, picture.
    TabPict = new QWidget(PageControl);
    TabPict->setObjectName(QStringLiteral("TabPict"));
    PageControl->addTab(TabPict, TranslateText(QStringLiteral("Bilder")));
    auto* pictLayout = new QVBoxLayout(TabPict);
    BarPict = new QToolBar(TabPict);
    BarPict->setObjectName(QStringLiteral("BarPict"));
    BarPict->setToolButtonStyle(Qt::ToolButtonTextOnly);
    PictAdd = MakeAction(BarPict, "PictAdd", "Neues Bild");
    PictDelete = MakeAction(BarPict, "PictDelete", "Bild löschen");
    BarPict->addActions({PictAdd, PictDelete});
    BarPict->addSeparator();
    PictPrint = MakeAction(BarPict, "PictPrint", "Drucken");
    PictEditFields = MakeAction(BarPict, "PictEditFields", "Ansicht anpassen");
    PictLoad = MakeAction(BarPict, "PictLoad", "Laden");
    PictSave = MakeAction(BarPict, "PictSave", "Speichern unter");
    PictStretch = MakeAction(BarPict, "PictStretch", "Bild an Fenstergrösse anpassen");
    PictStretch->setCheckable(true);
    PictSystem = CreateMenuButton(BarPict, "PictSystem", "System",
                            {{PictPrint, PictEditFields}, {PictLoad, PictSave}, {PictStretch}});
    BarPict->addWidget(PictSystem);
    PictCut = MakeAction(BarPict, "PictCut", "Ausschneiden");
    PictCopy = MakeAction(BarPict, "PictCopy", "Kopieren");
    PictPaste = MakeAction(BarPict, "PictPaste", "Einfügen");
    PictClear = MakeAction(BarPict, "PictClear", "Löschen");
    PictEdit = CreateMenuButton(BarPict, "PictEdit", "Bearbeiten", {{PictCut, PictCopy, PictPaste, PictClear}});
    BarPict->addWidget(PictEdit);
    SplitterPict = new QSplitter(TabPict);
    SplitterPict->setObjectName(QStringLiteral("SplitterPict"));
    GridPictView = MakeList(SplitterPict, QStringLiteral("GridPictView"), DataSourcePict,
                            {{"PICNUM", 20}, {"PICBEZ", 100}, {"PICDAT", 40}});
    EditPict = new QLabel(SplitterPict);
    EditPict->setObjectName(QStringLiteral("EditPict"));
    EditPict->setAlignment(Qt::AlignCenter);
    // ReadSettings passes this state on as the default for when no setting is stored.
    EditPict->setScaledContents(true); // stretched
    SplitterPict->addWidget(GridPictView);
    SplitterPict->addWidget(EditPict);
    SplitterPict->setStretchFactor(1, 1);
    SplitterPict->setSizes({200, 504});
    pictLayout->addWidget(BarPict);
    pictLayout->addWidget(SplitterPict, 1);

    auto* ok = new QPushButton(TranslateText(QStringLiteral("OK")), this);
    ok->setObjectName(QStringLiteral("BitBtnOK"));
    layout->addWidget(ok, 0, Qt::AlignRight);

    // accept() ends in the overridden done(), so OK posts and saves through Closing.
    connect(ok, &QPushButton::clicked, this, Guarded([this] { accept(); }));
    connect(MemoAdd, &QAction::triggered, this, Guarded(this, &TGlobal_Info_Form::MemoAddClick));
    connect(MemoDelete, &QAction::triggered, this, Guarded(this, &TGlobal_Info_Form::MemoDeleteClick));
    connect(MemoPrint, &QAction::triggered, this, Guarded(this, &TGlobal_Info_Form::MemoPrintClick));
    connect(MemoEditFields, &QAction::triggered, this, Guarded([this] { EditFieldsClick(GridMemoView); }));
    connect(PictAdd, &QAction::triggered, this, Guarded(this, &TGlobal_Info_Form::PictAddClick));
    connect(PictDelete, &QAction::triggered, this, Guarded(this, &TGlobal_Info_Form::PictDeleteClick));
    connect(PictPrint, &QAction::triggered, this, Guarded(this, &TGlobal_Info_Form::PictPrintClick));
    connect(PictEditFields, &QAction::triggered, this, Guarded([this] { EditFieldsClick(GridPictView); }));
    connect(PictLoad, &QAction::triggered, this, Guarded([this] { PictLoadClick(); }));
    connect(PictSave, &QAction::triggered, this, Guarded(this, &TGlobal_Info_Form::PictSaveClick));
    connect(PictStretch, &QAction::triggered, this, Guarded(this, &TGlobal_Info_Form::PictStretchClick));
    connect(PictCut, &QAction::triggered, this, Guarded(this, &TGlobal_Info_Form::PictCutClick));
    connect(PictCopy, &QAction::triggered, this, Guarded(this, &TGlobal_Info_Form::PictCopyClick));
    connect(PictPaste, &QAction::triggered, this, Guarded(this, &TGlobal_Info_Form::PictPasteClick));
    connect(PictClear, &QAction::triggered, this, Guarded(this, &TGlobal_Info_Form::PictClearClick));
    // The menu shows the switch pressed while the picture is stretched.
    connect(PictSystem->menu(), &QMenu::aboutToShow, this,
            [this] { PictStretch->setChecked(EditPict->hasScaledContents()); });
    // Both lists keep one width.
    connect(SplitterPict, &QSplitter::splitterMoved, this, [this] {
        // setSizes does not emit splitterMoved, so the two handlers cannot call each other in
        // turn. If this list is dragged to 300 and the notes' splitter is 700 wide, the notes get
        // 300 and 400; qMax keeps the second part from going negative when the other splitter is
        // narrower than the list.
        m_pictWidth = m_memoWidth = SplitterPict->sizes().value(0);
        SplitterMemo->setSizes({m_memoWidth, qMax(0, SplitterMemo->width() - m_memoWidth)});
    });
    connect(SplitterMemo, &QSplitter::splitterMoved, this, [this] {
        m_memoWidth = m_pictWidth = SplitterMemo->sizes().value(0);
        SplitterPict->setSizes({m_pictWidth, qMax(0, SplitterPict->width() - m_pictWidth)});
    });
    // The last note can disappear and a first one can arrive without a click on this window's
    // buttons, so the editor's state follows the table's signals as well.
    connect(T_Memo, &TDataSet::currentChanged, this, [this] { UpdateMemoEnabled(); });
    connect(T_Memo, &TDataSet::dataReset, this, [this] { UpdateMemoEnabled(); });
    // The note and the picture are written into their rows by their
    // bindings (the note when it is left); the rows are posted on the
    // save-on-change message, before a new or deleted record and on closing.
    TDBBinding::Bind(EditMemo, DataSourceMemo, QStringLiteral("MEMTXT"));
    // StorePicture fetches this binding again through TDBBinding::Of(EditPict), so the label has
    // to be bound before a picture is stored.
    TDBBinding::Bind(EditPict, DataSourcePict, QStringLiteral("PICTUR"));
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    // Runs after ReadFormSize, because it works out the right-hand parts of the splitters from the
    // width of the window.
    ReadSettings();
    RestoreGridViewLayout(GridMemoView, objectName());
    RestoreGridViewLayout(GridPictView, objectName());
}

void TGlobal_Info_Form::ReadSettings()
{
    const QString section = Layout::FormSection(this);
    auto reg = OpenRegistry();
    EditPict->setScaledContents(ReadRegBool(*reg, section, PictStretchName, EditPict->hasScaledContents()));
    PictStretch->setChecked(EditPict->hasScaledContents());
    m_pictWidth = ReadRegInteger(*reg, section, PictWidthName, m_pictWidth);
    m_memoWidth = ReadRegInteger(*reg, section, MemoWidthName, m_memoWidth);
    // The window has not been shown yet, so its own width stands in for that of the splitters: 704
    // with a list of 200 gives 504 for the editor. QSplitter adjusts the pair in proportion if the
    // real space differs.
    SplitterPict->setSizes({m_pictWidth, qMax(0, width() - m_pictWidth)});
    SplitterMemo->setSizes({m_memoWidth, qMax(0, width() - m_memoWidth)});
    const int page = ReadRegInteger(*reg, section, ActivePageName, 0);
    // A stored page number outside the existing tabs, here anything but 0 or 1, falls back to the
    // first page.
    PageControl->setCurrentIndex(page >= 0 && page < PageControl->count() ? page : 0);
}

// The widths come from the two fields and the stretching from the label itself, which holds the
// real state; the menu action only mirrors it.
void TGlobal_Info_Form::WriteSettings()
{
    const QString section = Layout::FormSection(this);
    auto reg = OpenRegistry();
    WriteRegBool(*reg, section, PictStretchName, EditPict->hasScaledContents());
    WriteRegInteger(*reg, section, PictWidthName, m_pictWidth);
    WriteRegInteger(*reg, section, MemoWidthName, m_memoWidth);
    WriteRegInteger(*reg, section, ActivePageName, PageControl->currentIndex());
    CloseRegistry(*reg);
}

TGlobal_Info_Form::~TGlobal_Info_Form()
{
    // The form lives on the stack of ShowInfoWindow, so the global pointer would dangle without
    // this. The comparison keeps another instance from resetting a pointer that is not its own.
    if (Global_Info_Form == this)
        Global_Info_Form = nullptr;
}

// Closes the table first, because connection, name and filter are all replaced before it is opened
// again. Both tables get the same transaction, so one commit covers the notes and the pictures.
void TGlobal_Info_Form::OpenTable(IBTable* iTable, const QString& iTableName)
{
    iTable->Close();
    iTable->Database = MainConnector.Database;
    iTable->Transaction = MainConnector.Transaction;
    iTable->TableName = iTableName;
    // For a key field K and the number 42 this yields the tenant's condition followed by " and K =
    // 42". The field name goes into the text unchanged and the value is a plain integer, so no
    // quoting is involved.
    iTable->Filter = MANDATFilter + QStringLiteral(" and ") + iActiveKeyField + QStringLiteral(" = ")
                     + QString::number(iActiveKeyValue);
    iTable->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(iTable);
    // The lists' captions; of the notes only the name is shown.
    static const char* const labels[][2] = {{"MEMNUM", "Nummer"}, {"MEMBEZ", "Bezeichnung"}, {"MEMDAT", "Datum"},
                                            {"PICNUM", "Nummer"}, {"PICBEZ", "Bezeichnung"}, {"PICDAT", "Datum"}};
    // One list of labels serves both tables: FindField yields null for the columns the other table
    // has, and those entries are skipped.
    for (const auto& label : labels)
        if (TField* f = iTable->FindField(QLatin1String(label[0])))
            f->DisplayLabel = TranslateText(QString::fromUtf8(label[1]));
    // Comes after the labels have been set. Any table other than T_Memo is taken for the pictures.
    SetColumnCaptions(iTable == T_Memo ? GridMemoView : GridPictView);
}

bool TGlobal_Info_Form::LoadInfo(const QString& iMemoTable, const QString& iPictTable, const QString& iKeyField,
                                 int iKeyValue)
{
    // Both values are needed by OpenTable for the filter and later by AddRecord for new rows.
    iActiveKeyField = iKeyField;
    iActiveKeyValue = iKeyValue;
    // Without a database the list is empty, so loading is refused in the same way as for missing
    // tables, before either table is touched. The comparison is case-sensitive: the names must be
    // spelled as GetTableNames returns them.
    const QStringList tables = MainConnector.Database ? MainConnector.Database->GetTableNames() : QStringList();
    if (!tables.contains(iMemoTable) || !tables.contains(iPictTable)) {
        ShowMessage(TranslateText(QStringLiteral("Notizen und Bilder dieser Daten können noch nicht gespeichert werden.")));
        return false;
    }
    OpenTable(T_Memo, iMemoTable);
    OpenTable(T_Pict, iPictTable);
    // Read-only: no inserts, no deletes, no changes of the texts.
    const bool memoReadOnly = T_Memo->ReadOnly, pictReadOnly = T_Pict->ReadOnly;
    // ReadOnly is read only after both tables have been opened. Hiding the actions also blocks the
    // keys, since keyPressEvent tests isVisible() before it adds or deletes.
    for (QAction* a : {MemoAdd, MemoDelete})
        a->setVisible(!memoReadOnly);
    // The rich-text toolbar creates these actions itself, so they are found by object name below
    // BarMemo; a name that is not there is skipped.
    for (const char* name : {"MemoUndo", "MemoCut", "MemoPaste", "MemoClear", "MemoFont"})
        if (auto* a = BarMemo->findChild<QAction*>(QLatin1String(name)))
            a->setVisible(!memoReadOnly);
    for (QAction* a : {PictAdd, PictDelete, PictLoad, PictCut, PictPaste, PictClear})
        a->setVisible(!pictReadOnly);
    GridMemoView->SetEditing(!memoReadOnly);
    GridPictView->SetEditing(!pictReadOnly);
    EditMemo->setReadOnly(memoReadOnly);
    UpdateMemoEnabled();
    return true;
}

// Without a current row, typed text would have no record to go into, so the editor is enabled only
// for an open, writable table with at least one note. Active is tested before IsEmpty.
void TGlobal_Info_Form::UpdateMemoEnabled()
{
    EditMemo->setEnabled(!T_Memo->ReadOnly && T_Memo->Active() && !T_Memo->IsEmpty());
}

void TGlobal_Info_Form::AddRecord(IBTable* iTable, const QString& iNumberField, const QString& iNameField,
                                  const QString& iDateField, const QString& iCaption, TGridTableView* iGrid)
{
    // Refused write access ends the method before anything is posted or numbered.
    if (!Global_DBFunctions_Form->IBCheckWrite(iTable, true))
        return;
    // Changes to the old row have to be posted before Append moves on to a new one.
    PostPending();
    // The numbers continue per record.
    const int number = Global_DBFunctions_Form->IBNextNumber(
        iTable, iNumberField, iActiveKeyField + QStringLiteral(" = ") + QString::number(iActiveKeyValue));
    iTable->Append();
    // The tenant and the key are the values the table is filtered by; without them the new row
    // would not belong to the list shown.
    iTable->FieldByName(QStringLiteral("MANDAT"))->SetValue(CurrentMANDAT);
    iTable->FieldByName(iActiveKeyField)->SetValue(iActiveKeyValue);
    iTable->FieldByName(iNumberField)->SetValue(number);
    // Caption "Notiz Nr." and number 3 give "Notiz Nr. 3". Only the caption is translated, and the
    // finished text is stored, so a name keeps the language it was created in.
    iTable->FieldByName(iNameField)->SetValue(TranslateText(iCaption) + QLatin1Char(' ') + QString::number(number));
    iTable->FieldByName(iDateField)->SetValue(QDate::currentDate());
    iTable->Post();
    // CommitRetaining commits but keeps the transaction going, so both tables can stay open.
    MainConnector.Transaction->CommitRetaining();
    Global_DBFunctions_Form->IBRefreshGrid(iGrid);
}

void TGlobal_Info_Form::MemoAddClick()
{
    AddRecord(T_Memo, QStringLiteral("MEMNUM"), QStringLiteral("MEMBEZ"), QStringLiteral("MEMDAT"),
              QStringLiteral("Notiz Nr."), GridMemoView);
    // After the first note this switches the editor on.
    UpdateMemoEnabled();
}

void TGlobal_Info_Form::MemoDeleteClick()
{
    // The delete starts from posted rows, with no edit still open.
    PostPending();
    Global_DBFunctions_Form->IBDeleteFromGrid(GridMemoView, true);
    UpdateMemoEnabled();
}

void TGlobal_Info_Form::PictAddClick()
{
    AddRecord(T_Pict, QStringLiteral("PICNUM"), QStringLiteral("PICBEZ"), QStringLiteral("PICDAT"),
              QStringLiteral("Bild Nr."), GridPictView);
    // The new row is already committed without a picture when the file dialog opens. Cancelling
    // leaves it empty, and a picture can be loaded or pasted into it later.
    if (!T_Pict->IsEmpty())
        PictLoadClick();
}

void TGlobal_Info_Form::PictDeleteClick()
{
    PostPending();
    Global_DBFunctions_Form->IBDeleteFromGrid(GridPictView, true);
}

namespace {

// Loading and pasting both convert here, so what they store is in one format; JPEG drops
// transparency. An image that cannot be encoded yields an empty array, which StorePicture takes as
// clearing the picture, so both callers first make sure that the image is not null.
QByteArray AsJpeg(const QImage& image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return jpeg;
}

// The print link of a control with the page header's left title.
TReportLink* PrintLink(TReportLink* iLink, QObject* iComponent, const QStringList& iLeftTitle)
{
    // The links belong to the print form and are used again, so component and title are set anew
    // for each print.
    iLink->SetComponent(iComponent);
    iLink->PrinterPage.LeftTitle = iLeftTitle;
    return iLink;
}

} // namespace

// A closed table, an empty table and a row without a picture all give an empty array, so callers
// need just one test.
QByteArray TGlobal_Info_Form::CurrentPicture() const
{
    if (!T_Pict->Active() || T_Pict->IsEmpty())
        return {};
    return T_Pict->FieldByName(QStringLiteral("PICTUR"))->Value().toByteArray();
}

void TGlobal_Info_Form::StorePicture(const QByteArray& iJpeg)
{
    // Setting the image through the binding changes the label and the field together. The callers
    // have to make sure that there is a current, writable row.
    TDBBinding::Of(EditPict)->SetImage(iJpeg);
    // The change may already have been posted by the editor's save-on-change message, so Post is
    // called only while the row is still being edited.
    if (T_Pict->Editing())
        T_Pict->Post();
    MainConnector.Transaction->CommitRetaining();
    if (iJpeg.isEmpty())
        EditPict->clear();
}

void TGlobal_Info_Form::PictLoadClick()
{
    if (T_Pict->IsEmpty() || T_Pict->ReadOnly || !ChoosePictureFile)
        return;
    const QString file = ChoosePictureFile(this);
    QImage image;
    // A cancelled dialog and a file that Qt cannot read both end here, and the stored picture
    // stays as it was.
    if (file.isEmpty() || !image.load(file))
        return;
    StorePicture(AsJpeg(image));
}

void TGlobal_Info_Form::PictSaveClick()
{
    const QByteArray picture = CurrentPicture();
    if (picture.isEmpty() || !ChooseSaveFile)
        return;
    const QString file = ChooseSaveFile(this);
    if (file.isEmpty())
        return;
    // A picture is stored as JPEG: written as it is unless the name asks
    // for another format.
    const QString suffix = QFileInfo(file).suffix().toLower();
    bool written = false;
    // "foto.jpg", "foto.JPEG" and "foto" get the stored bytes, which avoids the loss of encoding
    // again; "foto.png" is decoded and written as PNG.
    if (suffix.isEmpty() || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        QFile out(file);
        // A file that was only partly written counts as failed too.
        written = out.open(QIODevice::WriteOnly) && out.write(picture) == picture.size();
    } else {
        // QImage chooses the format by the suffix. One it does not know makes save return false
        // and so leads to the message below.
        written = QImage::fromData(picture).save(file);
    }
    if (!written)
        ShowMessage(TranslateFormatValue(QStringLiteral("Die Datei %s konnte nicht geschrieben werden."), file));
}

void TGlobal_Info_Form::PictCopyClick()
{
    const QByteArray picture = CurrentPicture();
    // The clipboard receives the decoded image rather than the JPEG bytes, so other programs can
    // paste it as a picture.
    if (!picture.isEmpty())
        QApplication::clipboard()->setImage(QImage::fromData(picture));
}

void TGlobal_Info_Form::PictCutClick()
{
    if (T_Pict->ReadOnly || CurrentPicture().isEmpty())
        return;
    // Copying must come first, since it reads the row that the next step empties.
    PictCopyClick();
    StorePicture({});
}

void TGlobal_Info_Form::PictPasteClick()
{
    if (T_Pict->ReadOnly || !T_Pict->Active() || T_Pict->IsEmpty())
        return;
    const QImage image = QApplication::clipboard()->image();
    // A clipboard without an image gives a null one; storing that would clear the current picture.
    if (!image.isNull())
        StorePicture(AsJpeg(image));
}

void TGlobal_Info_Form::PictClearClick()
{
    if (T_Pict->ReadOnly || !T_Pict->Active() || T_Pict->IsEmpty())
        return;
    // Unlike cutting, this leaves no copy on the clipboard, so it goes ahead only after a yes.
    if (AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
        StorePicture({});
}

void TGlobal_Info_Form::PictStretchClick()
{
    // The label's flag is the state that counts. A click has already toggled the checkable action,
    // and setting its mark from the label keeps both in step when the method is called directly.
    // setChecked does not emit triggered, so nothing recurses.
    EditPict->setScaledContents(!EditPict->hasScaledContents());
    PictStretch->setChecked(EditPict->hasScaledContents());
}

void TGlobal_Info_Form::PictPrintClick()
{
    if (!Global_Print_Form || !T_Pict->Active() || T_Pict->IsEmpty())
        return;
    // A picture named "Bild Nr. 3" gets the title lines "Bild: Bild Nr. 3" and "Datum: " with its
    // date.
    TReportLink* link = PrintLink(
        Global_Print_Form->cpcxDBImage, EditPict,
        {TranslateText(QStringLiteral("Bild")) + QStringLiteral(": ")
             + T_Pict->FieldByName(QStringLiteral("PICBEZ"))->DisplayText(),
         TranslateText(QStringLiteral("Datum")) + QStringLiteral(": ")
             + T_Pict->FieldByName(QStringLiteral("PICDAT"))->DisplayText()});
    // A reference, so the settings below reach the link that is handed to Print.
    TPrinterPage& page = link->PrinterPage;
    page.Orientation = 1;
    page.ScaleMode = 0; // adjusted, not fitted to pages
    page.MarginsTop = 18000;
    page.MarginsLeft = page.MarginsRight = page.MarginsBottom = 12700;
    page.MarginsHeader = page.MarginsFooter = 6350;
    Global_Print_Form->ComponentPrinter->Print(true, link);
}

void TGlobal_Info_Form::MemoPrintClick()
{
    if (!Global_Print_Form || !T_Memo->Active() || T_Memo->IsEmpty())
        return;
    // A note still being edited is posted before its name and date are read for the title.
    PostPending();
    TReportLink* link = PrintLink(
        Global_Print_Form->cpDBRichEdit, EditMemo,
        {TranslateText(QStringLiteral("Notiz")) + QStringLiteral(": ")
             + T_Memo->FieldByName(QStringLiteral("MEMBEZ"))->DisplayText(),
         TranslateText(QStringLiteral("Datum")) + QStringLiteral(": ")
             + T_Memo->FieldByName(QStringLiteral("MEMDAT"))->DisplayText()});
    Global_Print_Form->ComponentPrinter->Print(true, link);
}

void TGlobal_Info_Form::EditFieldsClick(TGridTableView* iView)
{
    ShowFieldsDialog(iView, this);
}

void TGlobal_Info_Form::PostPending()
{
    // The note's editor hands its text over, then the rows are posted.
    if (EditMemo->hasFocus())
        EditMemo->clearFocus();
    // Only open tables that are being edited are touched, notes before pictures. If the first
    // cannot be posted, the second is left alone.
    for (IBTable* table : {T_Memo, T_Pict})
        if (table->Active() && table->Editing() && !Global_DBFunctions_Form->DBCheckTableState(table))
            return;
}

void TGlobal_Info_Form::keyPressEvent(QKeyEvent* event)
{
    // The page in front decides whether F5 and F7 act on notes or on pictures.
    const bool notes = PageControl->currentWidget() == TabMemo;
    RunGuarded([&] {
        switch (event->key()) {
        case Qt::Key_F5:
            if (notes ? MemoAdd->isVisible() : PictAdd->isVisible())
                notes ? MemoAddClick() : PictAddClick();
            break;
        case Qt::Key_F7:
            if (notes ? MemoDelete->isVisible() : PictDelete->isVisible())
                notes ? MemoDeleteClick() : PictDeleteClick();
            break;
        case Qt::Key_F8:
            accept();
            break;
        default:
            // QDialog turns Escape into reject(), which leads to done() as well.
            QDialog::keyPressEvent(event);
        }
    });
}

void TGlobal_Info_Form::Closing()
{
    if (m_closed)
        return;
    // Set before the steps run, since done() and closeEvent() can both arrive for one closing; the
    // later call returns at once.
    m_closed = true;
    RunGuarded([this] {
        hide();
        PostPending();
        TGlobal_Layout_Form::WriteFormSize(this, true);
        WriteSettings();
        // Stored under the object name, the same key the constructor restores from; renaming the
        // form would orphan saved layouts.
        StoreGridViewLayout(GridMemoView, objectName());
        StoreGridViewLayout(GridPictView, objectName());
    });
}

void TGlobal_Info_Form::done(int result)
{
    // accept() and reject() both arrive here and the result is not looked at, so leaving with
    // Escape posts pending changes just as OK does.
    Closing();
    QDialog::done(result);
}

void TGlobal_Info_Form::closeEvent(QCloseEvent* event)
{
    Closing();
    QDialog::closeEvent(event);
}

void ShowInfoWindow(QWidget* iParent, const QString& iMemoTable, const QString& iPictTable, const QString& iKeyField,
                    int iKeyValue)
{
    TGlobal_Info_Form form(iParent);
    // Set before loading, so code that runs during LoadInfo already finds the instance. The
    // destructor resets it on every way out, also when loading is refused.
    Global_Info_Form = &form;
    if (form.LoadInfo(iMemoTable, iPictTable, iKeyField, iKeyValue))
        form.exec();
}
