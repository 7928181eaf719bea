#include "toolkit/info/Global_Info.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "toolkit/richtext/Global_RichEdit.h"

#include <QAction>
#include <QBuffer>
#include <QCloseEvent>
#include <QDate>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TGlobal_Info_Form* Global_Info_Form = nullptr;

namespace {

QTableView* MakeList(QWidget* parent, const QString& name, TDataSetModel** model, TDataSource* source,
                     const QStringList& columns, int shown)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    *model = new TDataSetModel(grid);
    (*model)->SetColumns(columns);
    (*model)->SetDataSource(source);
    grid->setModel(*model);
    for (int c = shown; c < columns.size(); ++c)
        grid->setColumnHidden(c, true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setMinimumWidth(120);
    return grid;
}

} // namespace

TGlobal_Info_Form::TGlobal_Info_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Global_Info_Form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(TranslateText(QStringLiteral("Notizen/Bilder")));
    resize(704, 536);
    ChoosePictureFile = [](QWidget* iParent) {
        return QFileDialog::getOpenFileName(iParent, TranslateText(QStringLiteral("Laden")), QString(),
                                            QStringLiteral("*.jpg *.jpeg *.png *.bmp *.gif"));
    };
    setMinimumSize(400, 250);

    T_Memo = new IBTable(this);
    T_Memo->setObjectName(QStringLiteral("T_Memo"));
    T_Pict = new IBTable(this);
    T_Pict->setObjectName(QStringLiteral("T_Pict"));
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
    auto* memoSplit = new QSplitter(TabMemo);
    GridMemo = MakeList(memoSplit, QStringLiteral("GridMemo"), &GridMemoView, DataSourceMemo,
                        {QStringLiteral("MEMBEZ"), QStringLiteral("MEMNUM"), QStringLiteral("MEMDAT")}, 1);
    EditMemo = new TDBRichEdit(memoSplit);
    EditMemo->setObjectName(QStringLiteral("EditMemo"));
    memoSplit->addWidget(GridMemo);
    memoSplit->addWidget(EditMemo);
    memoSplit->setSizes({200, 504});
    BarMemo = CreateRichEditToolBar(EditMemo, TabMemo);
    MemoAdd = new QAction(TranslateText(QStringLiteral("Neue Notiz")), BarMemo);
    MemoAdd->setObjectName(QStringLiteral("MemoAdd"));
    MemoDelete = new QAction(TranslateText(QStringLiteral("Notiz löschen")), BarMemo);
    MemoDelete->setObjectName(QStringLiteral("MemoDelete"));
    BarMemo->insertActions(BarMemo->actions().value(0), {MemoAdd, MemoDelete});
    BarMemo->insertSeparator(BarMemo->actions().value(2));
    memoLayout->addWidget(BarMemo);
    memoLayout->addWidget(memoSplit, 1);

    // Pictures: toolbar, list, picture.
    TabPict = new QWidget(PageControl);
    TabPict->setObjectName(QStringLiteral("TabPict"));
    PageControl->addTab(TabPict, TranslateText(QStringLiteral("Bilder")));
    auto* pictLayout = new QVBoxLayout(TabPict);
    BarPict = new QToolBar(TabPict);
    BarPict->setObjectName(QStringLiteral("BarPict"));
    BarPict->setToolButtonStyle(Qt::ToolButtonTextOnly);
    PictAdd = BarPict->addAction(TranslateText(QStringLiteral("Neues Bild")));
    PictAdd->setObjectName(QStringLiteral("PictAdd"));
    PictDelete = BarPict->addAction(TranslateText(QStringLiteral("Bild löschen")));
    PictDelete->setObjectName(QStringLiteral("PictDelete"));
    BarPict->addSeparator();
    PictLoad = BarPict->addAction(TranslateText(QStringLiteral("Laden")));
    PictLoad->setObjectName(QStringLiteral("PictLoad"));
    auto* pictSplit = new QSplitter(TabPict);
    GridPict = MakeList(pictSplit, QStringLiteral("GridPict"), &GridPictView, DataSourcePict,
                        {QStringLiteral("PICNUM"), QStringLiteral("PICBEZ"), QStringLiteral("PICDAT")}, 3);
    EditPict = new QLabel(pictSplit);
    EditPict->setObjectName(QStringLiteral("EditPict"));
    EditPict->setAlignment(Qt::AlignCenter);
    EditPict->setScaledContents(true); // stretched
    pictSplit->addWidget(GridPict);
    pictSplit->addWidget(EditPict);
    pictSplit->setSizes({200, 504});
    pictLayout->addWidget(BarPict);
    pictLayout->addWidget(pictSplit, 1);

    auto* ok = new QPushButton(TranslateText(QStringLiteral("OK")), this);
    ok->setObjectName(QStringLiteral("BitBtnOK"));
    layout->addWidget(ok, 0, Qt::AlignRight);

    connect(ok, &QPushButton::clicked, this, Guarded([this] { accept(); }));
    connect(MemoAdd, &QAction::triggered, this, Guarded(this, &TGlobal_Info_Form::MemoAddClick));
    connect(MemoDelete, &QAction::triggered, this, Guarded(this, &TGlobal_Info_Form::MemoDeleteClick));
    connect(PictAdd, &QAction::triggered, this, Guarded(this, &TGlobal_Info_Form::PictAddClick));
    connect(PictDelete, &QAction::triggered, this, Guarded(this, &TGlobal_Info_Form::PictDeleteClick));
    connect(PictLoad, &QAction::triggered, this, Guarded([this] { PictLoadClick(); }));
    for (auto [grid, table] : {std::pair{GridMemo, T_Memo}, std::pair{GridPict, T_Pict}})
        connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                Guarded([table](const QModelIndex& current) {
                    if (current.row() >= 0 && table->Active() && table->CurrentRow() != current.row())
                        table->SetCurrentRow(current.row());
                }));
    connect(T_Memo, &TDataSet::currentChanged, this, [this] { UpdateMemoEnabled(); });
    connect(T_Memo, &TDataSet::dataReset, this, [this] { UpdateMemoEnabled(); });
    // The note and the picture are written into their rows by their
    // bindings (the note when it is left); the rows are posted on the
    // save-on-change message, before a new or deleted record and on closing.
    TDBBinding::Bind(EditMemo, DataSourceMemo, QStringLiteral("MEMTXT"));
    TDBBinding::Bind(EditPict, DataSourcePict, QStringLiteral("PICTUR"));
    TGlobal_Layout_Form::SetFormStyle(this);
}

TGlobal_Info_Form::~TGlobal_Info_Form()
{
    if (Global_Info_Form == this)
        Global_Info_Form = nullptr;
}

void TGlobal_Info_Form::OpenTable(IBTable* iTable, const QString& iTableName)
{
    iTable->Close();
    iTable->Database = MainConnector.Database;
    iTable->Transaction = MainConnector.Transaction;
    iTable->TableName = iTableName;
    iTable->Filter = MANDATFilter + QStringLiteral(" and ") + iActiveKeyField + QStringLiteral(" = ")
                     + QString::number(iActiveKeyValue);
    iTable->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(iTable);
    // The lists' captions; of the notes only the name is shown.
    static const char* const labels[][2] = {{"MEMNUM", "Nummer"}, {"MEMBEZ", "Bezeichnung"}, {"MEMDAT", "Datum"},
                                            {"PICNUM", "Nummer"}, {"PICBEZ", "Bezeichnung"}, {"PICDAT", "Datum"}};
    for (const auto& label : labels)
        if (TField* f = iTable->FindField(QLatin1String(label[0])))
            f->DisplayLabel = TranslateText(QString::fromUtf8(label[1]));
    if (iTable == T_Memo) {
        GridMemo->setColumnHidden(1, true);
        GridMemo->setColumnHidden(2, true);
    } else {
        GridPict->setColumnWidth(0, 40);
        GridPict->setColumnWidth(1, 100);
    }
}

bool TGlobal_Info_Form::LoadInfo(const QString& iMemoTable, const QString& iPictTable, const QString& iKeyField,
                                 int iKeyValue)
{
    iActiveKeyField = iKeyField;
    iActiveKeyValue = iKeyValue;
    const QStringList tables = MainConnector.Database ? MainConnector.Database->GetTableNames() : QStringList();
    if (!tables.contains(iMemoTable) || !tables.contains(iPictTable)) {
        ShowMessage(TranslateText(QStringLiteral("Notizen und Bilder dieser Daten können noch nicht gespeichert werden.")));
        return false;
    }
    OpenTable(T_Memo, iMemoTable);
    OpenTable(T_Pict, iPictTable);
    // Read-only: no inserts, no deletes, no changes of the texts.
    const bool memoReadOnly = T_Memo->ReadOnly, pictReadOnly = T_Pict->ReadOnly;
    for (QAction* a : {MemoAdd, MemoDelete})
        a->setVisible(!memoReadOnly);
    for (const char* name : {"MemoUndo", "MemoCut", "MemoPaste", "MemoClear", "MemoFont"})
        if (auto* a = BarMemo->findChild<QAction*>(QLatin1String(name)))
            a->setVisible(!memoReadOnly);
    for (QAction* a : {PictAdd, PictDelete, PictLoad})
        a->setVisible(!pictReadOnly);
    GridMemo->setEditTriggers(memoReadOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::DoubleClicked
                                                                                      | QAbstractItemView::EditKeyPressed);
    GridPict->setEditTriggers(pictReadOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::DoubleClicked
                                                                                      | QAbstractItemView::EditKeyPressed);
    EditMemo->setReadOnly(memoReadOnly);
    UpdateMemoEnabled();
    return true;
}

void TGlobal_Info_Form::UpdateMemoEnabled()
{
    EditMemo->setEnabled(!T_Memo->ReadOnly && T_Memo->Active() && !T_Memo->IsEmpty());
}

void TGlobal_Info_Form::AddRecord(IBTable* iTable, const QString& iNumberField, const QString& iNameField,
                                  const QString& iDateField, const QString& iCaption, QTableView* iGrid)
{
    if (!Global_DBFunctions_Form->IBCheckWrite(iTable, true))
        return;
    PostPending();
    // The numbers continue per record.
    const int number = Global_DBFunctions_Form->IBNextNumber(
        iTable, iNumberField, iActiveKeyField + QStringLiteral(" = ") + QString::number(iActiveKeyValue));
    iTable->Append();
    iTable->FieldByName(QStringLiteral("MANDAT"))->SetValue(CurrentMANDAT);
    iTable->FieldByName(iActiveKeyField)->SetValue(iActiveKeyValue);
    iTable->FieldByName(iNumberField)->SetValue(number);
    iTable->FieldByName(iNameField)->SetValue(TranslateText(iCaption) + QLatin1Char(' ') + QString::number(number));
    iTable->FieldByName(iDateField)->SetValue(QDate::currentDate());
    iTable->Post();
    MainConnector.Transaction->CommitRetaining();
    Global_DBFunctions_Form->IBRefreshGrid(iGrid);
}

void TGlobal_Info_Form::MemoAddClick()
{
    AddRecord(T_Memo, QStringLiteral("MEMNUM"), QStringLiteral("MEMBEZ"), QStringLiteral("MEMDAT"),
              QStringLiteral("Notiz Nr."), GridMemo);
    UpdateMemoEnabled();
}

void TGlobal_Info_Form::MemoDeleteClick()
{
    PostPending();
    Global_DBFunctions_Form->IBDeleteFromGrid(GridMemo, true);
    UpdateMemoEnabled();
}

void TGlobal_Info_Form::PictAddClick()
{
    AddRecord(T_Pict, QStringLiteral("PICNUM"), QStringLiteral("PICBEZ"), QStringLiteral("PICDAT"),
              QStringLiteral("Bild Nr."), GridPict);
    if (!T_Pict->IsEmpty())
        PictLoadClick();
}

void TGlobal_Info_Form::PictDeleteClick()
{
    PostPending();
    Global_DBFunctions_Form->IBDeleteFromGrid(GridPict, true);
}

void TGlobal_Info_Form::PictLoadClick()
{
    if (T_Pict->IsEmpty() || T_Pict->ReadOnly || !ChoosePictureFile)
        return;
    const QString file = ChoosePictureFile(this);
    QImage image;
    if (file.isEmpty() || !image.load(file))
        return;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    T_Pict->Edit();
    T_Pict->FieldByName(QStringLiteral("PICTUR"))->SetValue(jpeg);
    T_Pict->Post();
    MainConnector.Transaction->CommitRetaining();
}

void TGlobal_Info_Form::PostPending()
{
    // The note's editor hands its text over, then the rows are posted.
    if (EditMemo->hasFocus())
        EditMemo->clearFocus();
    for (IBTable* table : {T_Memo, T_Pict})
        if (table->Active() && table->Editing() && !Global_DBFunctions_Form->DBCheckTableState(table))
            return;
}

void TGlobal_Info_Form::keyPressEvent(QKeyEvent* event)
{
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
            QDialog::keyPressEvent(event);
        }
    });
}

void TGlobal_Info_Form::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        RunGuarded([this] { PostPending(); });
    }
    QDialog::done(result);
}

void TGlobal_Info_Form::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        RunGuarded([this] { PostPending(); });
    }
    QDialog::closeEvent(event);
}

void ShowInfoWindow(QWidget* iParent, const QString& iMemoTable, const QString& iPictTable, const QString& iKeyField,
                    int iKeyValue)
{
    Global_Info_Form = new TGlobal_Info_Form(iParent);
    if (!Global_Info_Form->LoadInfo(iMemoTable, iPictTable, iKeyField, iKeyValue)) {
        delete Global_Info_Form;
        return;
    }
    Global_Info_Form->exec();
}
