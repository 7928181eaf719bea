#include "data/connection/Global_DBFunctions.h"
#include "data/connection/IBPrivileges.h"

#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "core/util/TreeListLayout.h"
#include "core/language/Translation.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/binding/ViewRows.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBLongWork.h"
#include "platform/ib/SqlText.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTreeView>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

TGlobal_DBFunctions_Form* Global_DBFunctions_Form = nullptr;

namespace {

const QString Mandat = QStringLiteral("MANDAT");

QString Ident(const QString& name) { return IBIdentifier(name); }

bool IsNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

void ShowNoRight() { ShowMessage(TranslateText(QStringLiteral("Sie haben keine Berechtigung."))); }

// What a deletion from a view takes, below its question: the first texts
// the row shows (the selected one, else the focused one), or the number of
// rows when there are more.
QString RowCountText(qsizetype count)
{
    return count == 1 ? TranslateText(QStringLiteral("1 Datensatz"))
                      : TranslateFormatValue(QStringLiteral("%s Datensätze"), QString::number(count));
}

QString DeletedRowsText(const QAbstractItemView* view, qsizetype count)
{
    if (count > 1)
        return RowCountText(count);
    QModelIndex row = view ? view->currentIndex() : QModelIndex();
    if (view && view->selectionModel() && !view->selectionModel()->selectedRows().isEmpty())
        row = view->selectionModel()->selectedRows().first();
    if (!row.isValid())
        return {};
    const QHeaderView* header = nullptr;
    if (const auto* table = qobject_cast<const QTableView*>(view))
        header = table->horizontalHeader();
    else if (const auto* tree = qobject_cast<const QTreeView*>(view))
        header = tree->header();
    QStringList texts;
    const int columns = row.model()->columnCount(row.parent());
    for (int v = 0; v < columns && texts.size() < 3; ++v) {
        const int logical = header ? header->logicalIndex(v) : v;
        if (header && header->isSectionHidden(logical))
            continue;
        // A column of yes and no names nothing (a drawn check box holds its
        // raw "T" or "F" as its text).
        const QModelIndex cell = row.siblingAtColumn(logical);
        if (cell.data(GridRole::YesNo).toBool())
            continue;
        const QString text = cell.data().toString().simplified();
        if (!text.isEmpty())
            texts << text;
    }
    return texts.join(QStringLiteral(", "));
}

QString PlainDeleteQuestion(const QVariantList&) { return TranslateText(QStringLiteral("Wirklich löschen?")); }

void CommitMain()
{
    if (MainConnector.Transaction)
        MainConnector.Transaction->CommitRetaining();
}

// "0041" -> "0042", "0999" -> "1000", "999" -> "1000".
QString IncrementDigits(const QString& digits)
{
    QString r = digits;
    for (qsizetype i = r.size() - 1; i >= 0; --i) {
        if (r[i] != QLatin1Char('9')) {
            r[i] = QChar(r[i].unicode() + 1);
            return r;
        }
        r[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + r;
}

bool IsDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// --- blocks of work: each restores what it changed on every way out

// Runs the given code when the block ends.
template <class F>
class Finally {
public:
    explicit Finally(F f) : m_f(std::move(f)) {}
    ~Finally() { m_f(); }
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

private:
    F m_f;
};

// The views of the dataset hear of the block's work once, at its end.
auto ControlsOff(TDataSet* ds)
{
    ds->DisableControls();
    return Finally([ds] { ds->EnableControls(); });
}

auto WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return Finally([] { QApplication::restoreOverrideCursor(); });
}

// The view does not paint while the block works (when off is set).
auto ViewUpdatesOff(QWidget* view, bool off)
{
    const bool was = view->updatesEnabled();
    if (off)
        view->setUpdatesEnabled(false);
    return Finally([view, was] { view->setUpdatesEnabled(was); });
}

// The record to come back to after a refresh: its key values, or its
// position when the dataset has no key.
class Bookmark {
public:
    explicit Bookmark(TDataSet* ds)
    {
        if (!ds->Active() || ds->CurrentRow() < 0)
            return;
        m_valid = true;
        m_place = ds->Place();
        // Its place in the source (in grid mode the rows held are a window).
        m_row = ds->RecNo() - 1;
        m_keyFields = ds->KeyFields;
        for (const QString& k : m_keyFields)
            m_keys << ds->RowValue(ds->CurrentRow(), ds->FieldByName(k)->Index());
    }
    // Fails when the record is gone.
    void Goto(TDataSet* ds) const
    {
        if (!m_valid || !ds->Active())
            return;
        bool found;
        if (!m_keyFields.isEmpty()) {
            found = ds->Locate(m_keyFields.join(QLatin1Char(';')), QVariant(m_keys));
        } else {
            ds->SetRecNo(m_row + 1);
            found = ds->RecNo() == m_row + 1;
        }
        if (!found)
            throw EIBError(TranslateText(QStringLiteral("Der Datensatz wurde nicht gefunden.")));
    }
    // After a refresh the user stopped: back on the record where it stood
    // before, without counting the rows before it (as long work, which a
    // second stop ends on the row the dataset is on).
    void Return(TDataSet* ds) const
    {
        if (!m_valid || !ds->Active())
            return;
        try {
            IBLongWork work(ds, IBLongWork::ShownWhenLong);
            ds->ReturnToPlace(m_place);
        } catch (const EIBError&) {
            // The dataset stays where it is; the caller hears of the stop.
        }
    }

private:
    bool m_valid = false;
    TRowPlace m_place;
    int m_row = -1;
    QStringList m_keyFields;
    QVariantList m_keys;
};

// A refresh as long work: once it takes longer than a moment (the record to
// come back to lies deep in a large list), the progress window with
// "Abbrechen" shows. Stopped there, the stop reaches the caller; a dataset
// that the stop left closed is opened again, and goes back to the record it
// stood on (kept).
void RefreshAsLongWork(TDataSet* ds, const Bookmark& kept, const std::function<void()>& refresh)
{
    try {
        IBLongWork work(ds, IBLongWork::ShownWhenLong);
        refresh();
    } catch (const EIBError& e) {
        if (IBIsCancelled(e)) {
            if (!ds->Active())
                ds->Open();
            kept.Return(ds);
        }
        throw;
    }
}

// Whether an error ends work the user stopped (it is not to be covered by a
// fall-back).
bool Stopped(const std::exception& e)
{
    const auto* ib = dynamic_cast<const EIBError*>(&e);
    return ib && IBIsCancelled(*ib);
}

struct ViewSelection {
    bool Any = false;     // the view has a selection (group rows included)
    QList<int> Rows;      // dataset rows in selection order, each once
};

ViewSelection SelectedDataSetRows(const QAbstractItemView* view)
{
    ViewSelection s;
    const QItemSelectionModel* sm = view->selectionModel();
    if (!sm || !sm->hasSelection())
        return s;
    s.Any = true;
    for (const QItemSelectionRange& r : sm->selection()) {
        for (int row = r.top(); row <= r.bottom(); ++row) {
            const int dsRow = DataSetRowOf(r.model()->index(row, r.left(), r.parent()));
            if (dsRow >= 0 && !s.Rows.contains(dsRow))
                s.Rows << dsRow;
        }
    }
    return s;
}

} // namespace

TGlobal_DBFunctions_Form::TGlobal_DBFunctions_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Global_DBFunctions_Form"));
    IBQuery_ = new IBQuery(this);
    IBQuery_->setObjectName(QStringLiteral("IBQuery"));
}

TGlobal_DBFunctions_Form::~TGlobal_DBFunctions_Form()
{
    if (Global_DBFunctions_Form == this)
        Global_DBFunctions_Form = nullptr;
}

// Each use points a fresh component at the main connection: a prepared
// statement never outlives the connection it was prepared on (the program
// reconnects after a database import; tests open one database after the
// other).
IBQuery* TGlobal_DBFunctions_Form::OpenQuery(const QString& sql, const QVariantMap& params)
{
    delete IBQuery_;
    IBQuery_ = new IBQuery(this);
    IBQuery_->setObjectName(QStringLiteral("IBQuery"));
    IBQuery_->Database = MainConnector.Database;
    IBQuery_->Transaction = MainConnector.Transaction;
    IBQuery_->SetSQL(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        IBQuery_->ParamByName(it.key())->SetValue(it.value());
    IBQuery_->Open();
    return IBQuery_;
}

IBSQL* TGlobal_DBFunctions_Form::Statement()
{
    if (!MainConnector.Transaction)
        throw EIBError(TranslateText(QStringLiteral("Es besteht keine Verbindung zur Datenbank.")));
    IBSQL_ = std::make_unique<IBSQL>(MainConnector.Transaction);
    return IBSQL_.get();
}

// ------------------------------------------------------ privileges and access

bool IBHasInsertPrivilege(IBTransaction* iTransaction, const QString& iIBTable)
{
    IBSQL q(iTransaction);
    return IBHasInsertPrivilege(q, iTransaction, iIBTable);
}

bool IBHasInsertPrivilege(IBSQL& q, IBTransaction* iTransaction, const QString& iIBTable)
{
    q.SetTransaction(iTransaction);
    // The first grant of insert to the user answers. The grants are found
    // by the table's name alone: the owner of the database holds thousands
    // of grants, and the engine would otherwise also read all of them by the
    // index of the users and intersect (about 15 times the time).
    q.SetSQL(QStringLiteral("select first 1 1"
                            " from  RDB$USER_PRIVILEGES"
                            " where RDB$OBJECT_TYPE   = 0"
                            " and   RDB$USER || ''    = user"
                            " and   RDB$RELATION_NAME = :RELATION"
                            " and   RDB$PRIVILEGE     = 'I'"));
    q.SetParam(QStringLiteral("RELATION"), Ident(iIBTable));
    q.ExecQuery();
    const bool insert = q.Next();
    q.Close();
    return insert;
}

bool TGlobal_DBFunctions_Form::IBCheckReadOnly(const QString& iIBTable)
{
    if (!MainConnector.Transaction)
        throw EIBError(TranslateText(QStringLiteral("Es besteht keine Verbindung zur Datenbank.")));
    if (!m_insertPrivilege)
        m_insertPrivilege = std::make_unique<IBSQL>(MainConnector.Transaction);
    return !IBHasInsertPrivilege(*m_insertPrivilege, MainConnector.Transaction, iIBTable);
}

bool TGlobal_DBFunctions_Form::IBCheckReadOnly(const IBTable* iIBTable) { return IBCheckReadOnly(iIBTable->TableName); }

bool TGlobal_DBFunctions_Form::IBCheckReadOnly(const QString& iIBTable, bool iMessage)
{
    return IBCheckReadOnly(QStringList{iIBTable}, iMessage);
}

bool TGlobal_DBFunctions_Form::IBCheckReadOnly(const QStringList& iIBTables, bool iMessage)
{
    for (const QString& table : iIBTables) {
        if (IBCheckReadOnly(table)) {
            if (iMessage)
                ShowNoRight();
            return true;
        }
    }
    return false;
}

void TGlobal_DBFunctions_Form::IBOpenTable(IBTable* iIBTable)
{
    iIBTable->Close();
    iIBTable->ReadOnly = IBCheckReadOnly(iIBTable);
    iIBTable->Open();
    iIBTable->First();
}

bool TGlobal_DBFunctions_Form::IBCheckWrite(const TDataSet* iIBTable, bool iMessage)
{
    if (!iIBTable || !iIBTable->ReadOnly)
        return true;
    if (iMessage)
        ShowNoRight();
    return false;
}

bool TGlobal_DBFunctions_Form::IBCheckWrite(const QList<TDataSet*>& iIBTables, bool iMessage)
{
    // The first read-only one answers (and gives the one message).
    for (const TDataSet* ds : iIBTables)
        if (!IBCheckWrite(ds, iMessage))
            return false;
    return true;
}

// --------------------------------------------------------- numbers and inputs

QVariant TGlobal_DBFunctions_Form::MaxNumber(const QString& expression, const QString& table, const QString& field,
                                             const QString& condition)
{
    const QString column = Ident(field);
    QString sql = QStringLiteral("select ") + expression.arg(column) + QStringLiteral(" as MAXNUM from ") + Ident(table);
    QVariantMap params;
    const bool extra = !condition.trimmed().isEmpty();
    if (column != Mandat) {
        sql += QStringLiteral(" where MANDAT = :MANDAT");
        params.insert(Mandat, CurrentMANDAT);
        if (extra)
            sql += QStringLiteral(" and ") + condition;
    } else if (extra) {
        sql += QStringLiteral(" where ") + condition;
    }
    IBQuery* q = OpenQuery(sql, params);
    const QVariant value = q->FieldByName(QStringLiteral("MAXNUM"))->Value();
    q->Close();
    return value;
}

int TGlobal_DBFunctions_Form::IBNextNumber(const QString& iIBTable, const QString& iIBField, const QString& iIBQuery)
{
    const int next = MaxNumber(QStringLiteral("max(%1) + 1"), iIBTable, iIBField, iIBQuery).toInt();
    return next == 0 ? 1 : next;
}

int TGlobal_DBFunctions_Form::IBNextNumber(const IBTable* iIBTable, const QString& iIBField, const QString& iIBQuery)
{
    return IBNextNumber(iIBTable->TableName, iIBField, iIBQuery);
}

QString TGlobal_DBFunctions_Form::IBNextStrNumber(const QString& iIBTable, const QString& iIBField,
                                                  const QString& iIBQuery)
{
    const QString highest = MaxNumber(QStringLiteral("max(%1)"), iIBTable, iIBField, iIBQuery).toString();
    return IsDigits(highest) ? IncrementDigits(highest) : QString();
}

QString TGlobal_DBFunctions_Form::IBNextStrNumber(const IBTable* iIBTable, const QString& iIBField,
                                                  const QString& iIBQuery)
{
    return IBNextStrNumber(iIBTable->TableName, iIBField, iIBQuery);
}

bool TGlobal_DBFunctions_Form::IBCheckInput(IBTable* iIBTable, const QString& iIBInputField,
                                            const QString& iIBKeyField, bool iMessage)
{
    return IBCheckInput(iIBTable, iIBInputField, iIBKeyField, true, iMessage);
}

bool TGlobal_DBFunctions_Form::IBCheckInput(IBTable* iIBTable, const QString& iIBInputField,
                                            const QString& iIBKeyField, bool iCheckEmpty, bool iMessage)
{
    const TField* input = iIBTable->FieldByName(iIBInputField);
    const TField* key = iIBTable->FieldByName(iIBKeyField);
    if (iCheckEmpty && input->AsString().trimmed().isEmpty()) {
        if (iMessage)
            ShowMessage(TranslateFormatValue(QStringLiteral("%s darf nicht leer sein."), input->DisplayName()));
        return false;
    }
    const QString inputColumn = Ident(input->FieldName);
    const QString keyColumn = Ident(key->FieldName);
    QString sql = QStringLiteral("select count(*) as COUNTER from ") + Ident(iIBTable->TableName);
    QVariantMap params{{QStringLiteral("VALUE"), input->Value()}};
    if (keyColumn != Mandat) {
        sql += QStringLiteral(" where MANDAT = :MANDAT and ") + inputColumn + QStringLiteral(" = :VALUE");
        params.insert(Mandat, CurrentMANDAT);
    } else {
        sql += QStringLiteral(" where ") + inputColumn + QStringLiteral(" = :VALUE");
    }
    if (iIBTable->State() == TDataSetState::dsEdit) {
        // The edited row itself does not count.
        sql += QStringLiteral(" and ") + keyColumn + QStringLiteral(" <> :KEYVALUE");
        params.insert(QStringLiteral("KEYVALUE"), key->Value());
    }
    IBQuery* q = OpenQuery(sql, params);
    const qlonglong count = q->FieldByName(QStringLiteral("COUNTER"))->AsLargeInt();
    q->Close();
    if (count > 0) {
        if (iMessage)
            ShowMessage(TranslateFormatValue(QStringLiteral("%s bereits vorhanden."), input->DisplayName()));
        return false;
    }
    return true;
}

// -------------------------------------------------------------- combo boxes

void TGlobal_DBFunctions_Form::IBLoadComboBox(QComboBox* iComboBox, TDataSet* iIBTable, const QString& iIBField)
{
    if (!iComboBox || !iIBTable || !iIBTable->Active())
        return;
    const TField* field = iIBTable->FindField(iIBField);
    if (!field)
        return;
    const Bookmark kept(iIBTable);
    const auto off = ControlsOff(iIBTable);
    QStringList items;
    for (iIBTable->First(); !iIBTable->Eof(); iIBTable->Next())
        items << field->AsString();
    iComboBox->clear();
    iComboBox->addItems(items);
    kept.Goto(iIBTable);
}

void TGlobal_DBFunctions_Form::IBSaveComboBox(QComboBox* iComboBox, TDataSet* iIBTable, const QString& iIBField)
{
    if (!iComboBox || !iIBTable || !iIBTable->Active() || !iIBTable->FindField(iIBField)
        || !IBCheckWrite(iIBTable, false))
        return;
    const QString text = iComboBox->currentText();
    if (text.isEmpty())
        return;
    const Bookmark kept(iIBTable);
    const auto off = ControlsOff(iIBTable);
    if (!iIBTable->Locate(iIBField, text)) {
        try {
            iIBTable->Append();
            if (TField* mandat = iIBTable->FindField(Mandat))
                mandat->SetValue(CurrentMANDAT);
            iIBTable->FieldByName(iIBField)->SetValue(text);
            iIBTable->Post();
            CommitMain();
        } catch (const std::exception&) {
            iIBTable->Cancel(); // the text just stays out of the list
        }
    }
    kept.Goto(iIBTable);
}

// ------------------------------------------------------------------ deleting

bool TGlobal_DBFunctions_Form::IBDeleteByFilter(const QString& iIBTable, const QString& iIBFilter)
{
    if (IBCheckReadOnly(iIBTable, true))
        return false;
    const QString where = iIBFilter.trimmed().isEmpty() ? QString() : QStringLiteral(" where ") + iIBFilter;
    IBSQL* counter = Statement();
    counter->SetSQL(QStringLiteral("select count(*) from ") + Ident(iIBTable) + where);
    counter->ExecQuery();
    const QVariant count = counter->Next() ? counter->Value(0) : QVariant(0);
    counter->Close();
    if (!AskDeleteOf(RowCountText(count.toLongLong())))
        return false;
    const QString sql = QStringLiteral("delete from ") + Ident(iIBTable) + where;
    IBSQL* s = Statement();
    s->SetSQL(sql);
    s->ExecQuery();
    CommitMain();
    return true;
}

bool TGlobal_DBFunctions_Form::IBDeleteFromGrid(QAbstractItemView* iGrid, bool iAsk)
{
    return IBDeleteFromGrid(iGrid, iAsk, QStringLiteral("-1"));
}

bool TGlobal_DBFunctions_Form::IBDeleteFromGrid(QAbstractItemView* iGrid, bool iAsk, const QString& iNoDelete)
{
    return DeleteFromView(iGrid, iAsk ? PlainDeleteQuestion : DeleteQuestion(), iNoDelete, true);
}

bool TGlobal_DBFunctions_Form::IBDeleteFromGrid(QAbstractItemView* iGrid, const DeleteQuestion& iQuestion)
{
    return DeleteFromView(iGrid, iQuestion, QStringLiteral("-1"), true);
}

bool TGlobal_DBFunctions_Form::IBDeleteFromTree(QAbstractItemView* iTreeList, bool iAsk)
{
    return DeleteFromView(iTreeList, iAsk ? PlainDeleteQuestion : DeleteQuestion(), QString(), false);
}

bool TGlobal_DBFunctions_Form::IBDeleteFromTree(QAbstractItemView* iTreeList, const DeleteQuestion& iQuestion)
{
    return DeleteFromView(iTreeList, iQuestion, QString(), false);
}

bool TGlobal_DBFunctions_Form::DeleteFromView(QAbstractItemView* view, const DeleteQuestion& question,
                                              const QString& noDelete, bool grid)
{
    TDataSet* ds = view ? TDBBinding::DataSetOf(view) : nullptr;
    if (!ds)
        return false;
    if (!qobject_cast<TMemTable*>(ds) && !IBCheckWrite(ds, true))
        return false;
    if (!ds->Active())
        return false;
    FollowViewFocus(view, ds);
    if (ds->RecNo() == 0)
        return false;

    const TField* key = ViewKeyField(view, ds);
    const ViewSelection selection = SelectedDataSetRows(view);
    QVariantList keys;
    for (int row : selection.Rows)
        keys << ds->RowValue(row, key->Index());
    if (!selection.Any)
        keys << key->Value();
    if (question) {
        const QString asked = question(keys);
        if (asked.isNull() || !AskDeleteOf(DeletedRowsText(view, keys.size()), asked))
            return false;
    }

    // The clear message of a conflict with another workplace, shown once the
    // view and the dataset are back.
    QString conflict;
    {
        const auto wait = WaitCursor();
        const auto updates = ViewUpdatesOff(view, grid);
        const auto off = ControlsOff(ds);
        try {
            for (const QVariant& k : keys) {
                if (IsNullValue(k) || (!noDelete.isNull() && k.toString() == noDelete))
                    continue;
                if (!ds->Locate(key->FieldName, k))
                    continue;
                ds->Delete();
                CommitMain();
            }
        } catch (const EIBError& e) {
            if (!e.IsLockConflict())
                throw;
            conflict = e.UserMessage();
        }
        if (grid && conflict.isNull())
            ds->First();
    }
    if (!conflict.isNull()) {
        ShowMessage(conflict);
        return false;
    }
    return true;
}

bool TGlobal_DBFunctions_Form::DBDeleteFromGrid(QAbstractItemView* iGrid, bool iAsk)
{
    TDataSet* ds = iGrid ? TDBBinding::DataSetOf(iGrid) : nullptr;
    if (!ds || !ds->Active() || !iGrid->model() || iGrid->model()->rowCount() == 0)
        return false;
    const ViewSelection selection = SelectedDataSetRows(iGrid);
    if (iAsk && !AskDeleteOf(DeletedRowsText(iGrid, selection.Any ? selection.Rows.size() : 1)))
        return false;
    QList<int> rows = selection.Rows;
    if (!selection.Any) {
        const int focused = DataSetRowOf(iGrid->currentIndex());
        rows << (focused >= 0 ? focused : ds->CurrentRow());
    }
    // From the bottom up, so that the rows still to go keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    const auto off = ControlsOff(ds);
    for (int row : rows) {
        if (row < 0 || row >= ds->RecordCount())
            continue;
        ds->SetCurrentRow(row);
        ds->Delete();
    }
    ds->First();
    return true;
}

// ----------------------------------------------------- posting and refreshing

bool TGlobal_DBFunctions_Form::DBCheckTableState(TDataSet* iDataSet,
                                                  const std::function<QString(const EIBError&)>& iMessage)
{
    if (!iDataSet)
        return true;
    try {
        if (iDataSet->Editing())
            iDataSet->Post();
        CommitMain();
    } catch (const EIBError& e) {
        // Another workplace holds the row, a value does not fit its column,
        // or the database refused it otherwise: the dataset keeps its state
        // with what was typed, and the caller stays where it is.
        const QString clearer = iMessage ? iMessage(e) : QString();
        ShowMessage(clearer.isEmpty() ? e.UserMessage() : clearer);
        // A connection that is gone takes nothing any more: what was typed
        // cannot be kept by staying, and the window must be able to close.
        if (e.IsConnectionLost()) {
            if (iDataSet->Editing())
                iDataSet->Cancel();
            return true;
        }
        return false;
    }
    return true;
}

void TGlobal_DBFunctions_Form::DBRefreshTable(TDataSet* iDataSet)
{
    if (!iDataSet || !iDataSet->Active())
        return;
    // Reopening would drop a pending edit: it is posted first (an error
    // leaves it as typed and reaches the caller).
    iDataSet->CheckBrowseMode();
    const Bookmark kept(iDataSet);
    const auto off = ControlsOff(iDataSet);
    RefreshAsLongWork(iDataSet, kept, [&] {
        const auto reopen = [iDataSet] {
            iDataSet->Close();
            iDataSet->Open();
            iDataSet->First();
        };
        if (qobject_cast<IBQuery*>(iDataSet)) {
            reopen();
        } else {
            try {
                iDataSet->Refresh();
            } catch (const std::exception& e) {
                if (Stopped(e))
                    throw;
                reopen();
            }
        }
        kept.Goto(iDataSet);
    });
}

void TGlobal_DBFunctions_Form::DBRefreshView(TDataSet* iDataSet)
{
    if (!iDataSet || !iDataSet->Active())
        return;
    // A pending edit is posted first; when that fails, the view stays as it
    // is with what was typed.
    try {
        iDataSet->CheckBrowseMode();
    } catch (const std::exception&) {
        return;
    }
    const Bookmark kept(iDataSet);
    const auto off = ControlsOff(iDataSet);
    RefreshAsLongWork(iDataSet, kept, [&] {
        try {
            iDataSet->Close();
            iDataSet->Open();
            iDataSet->First();
        } catch (const std::exception& e) {
            // The view shows what it can; the caller goes on (unless the
            // user stopped the refresh).
            if (Stopped(e))
                throw;
        }
        kept.Goto(iDataSet);
    });
}

void TGlobal_DBFunctions_Form::DBRefreshDataSet(TDataSet* iDataSet)
{
    if (!iDataSet)
        return;
    iDataSet->CheckBrowseMode();
    const Bookmark kept(iDataSet);
    const auto off = ControlsOff(iDataSet);
    RefreshAsLongWork(iDataSet, kept, [&] {
        iDataSet->Close();
        iDataSet->Open();
        kept.Goto(iDataSet);
    });
}

void TGlobal_DBFunctions_Form::IBRefreshGrid(QAbstractItemView* iGridView)
{
    TDataSet* ds = iGridView ? TDBBinding::DataSetOf(iGridView) : nullptr;
    if (!ds)
        return;
    try {
        FollowViewFocus(iGridView, ds);
        if (qobject_cast<IBQuery*>(ds))
            DBRefreshView(ds);
        else
            DBRefreshTable(ds);
    } catch (const std::exception&) {
        // A refresh after an edit never stops the caller.
    }
    FocusViewOnCurrent(iGridView, ds);
}

void TGlobal_DBFunctions_Form::IBRefreshTree(QAbstractItemView* iTreeList) { IBRefreshTree(iTreeList, true); }

void TGlobal_DBFunctions_Form::IBRefreshTree(QAbstractItemView* iTreeList, bool iDoLayout)
{
    TDataSet* ds = iTreeList ? TDBBinding::DataSetOf(iTreeList) : nullptr;
    if (!ds)
        return;
    std::unique_ptr<TTreeListLayout> layout = iDoLayout ? GetTreeListLayout(iTreeList) : nullptr;
    FollowViewFocus(iTreeList, ds);
    try {
        DBRefreshTable(ds);
    } catch (...) {
        // The tree paints again, as it was.
        SetTreeListLayout(iTreeList, layout);
        throw;
    }
    if (layout)
        SetTreeListLayout(iTreeList, layout);
    else
        FocusViewOnCurrent(iTreeList, ds);
}
