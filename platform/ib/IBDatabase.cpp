#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBBackgroundConnections.h"
#include "platform/ib/IBBackgroundExec.h"
#include "platform/ib/IBConnectionCopy.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBIcuLibrary.h"
#include "platform/ib/IBLongWork.h"
#include "platform/ib/IBSQL.h"
#include "platform/shell/QuitSignals.h"
#include "platform/shell/Shell.h"
#include "platform/state/Translate.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include "platform/ib/IBStatus.h"
#include <firebird/Interface.h>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace Firebird;

namespace IBClient {

IMaster* Master()
{
    static IMaster* master = [] {
        // The engine's lock files go to a folder this user owns; the
        // default belongs to whoever made it first.
        if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
            QString dir = QDir::tempPath() + QStringLiteral("/kelmar_cm-firebird-%1").arg(getuid());
            MakePrivateFolder(dir);
            qputenv("FIREBIRD_LOCK", dir.toLocal8Bit());
        }
        // The engine's search for its ICU library is answered with the
        // process's own (IBIcuLibrary.h): the version is looked up before
        // the first call into the engine (and the answer is linked into
        // every program that uses the engine).
        ProcessIcuVersion();
        return fb_get_master_interface();
    }();
    return master;
}

IUtil* Util() { return Master()->getUtilInterface(); }

void Raise(IStatus* status)
{
    const intptr_t* vector = status->getErrors();
    char buf[1024];
    QString text;
    const ISC_STATUS* pvector = vector;
    while (fb_interpret(buf, sizeof buf, &pvector)) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromUtf8(buf);
    }
    std::vector<long> codes;
    // The vector is a sequence of (argument kind, value) pairs ending with 0.
    for (const intptr_t* p = vector; *p != isc_arg_end;) {
        intptr_t kind = p[0];
        if (kind == isc_arg_gds)
            codes.push_back(static_cast<long>(p[1]));
        if (kind == isc_arg_cstring)
            p += 3;
        else
            p += 2;
    }
    int sqlcode = isc_sqlcode(vector);
    long gds = codes.empty() ? 0 : codes.front();
    throw EIBError(text, sqlcode, gds, codes);
}

} // namespace IBClient


// ---------------------------------------------------------------- IBDatabase

namespace {

std::atomic<quint64> g_attachCalls{0};

IAttachment* AttachToEngine(IProvider* prov, IBStatus& st, bool create, const QByteArray& name, const QByteArray& dpb)
{
    ++g_attachCalls;
    const auto* params = reinterpret_cast<const unsigned char*>(dpb.constData());
    IAttachment* att = create ? prov->createDatabase(&st, name.constData(), unsigned(dpb.size()), params)
                              : prov->attachDatabase(&st, name.constData(), unsigned(dpb.size()), params);
    // The client took the quit signals for itself, also when the attach failed.
    TQuitSignals::Reclaim();
    return att;
}

// The attach that OpenAhead started: its thread, what it attaches to and
// with, and the attachment it made (null when it failed). The thread writes
// the attachment; the others read it after joining the thread.
struct TOpenAhead {
    std::mutex Mutex;
    std::thread Worker;
    QByteArray Name;
    QByteArray Dpb;
    IAttachment* Attachment = nullptr;

    ~TOpenAhead()
    {
        // The program ended without its login: the attach is waited for,
        // its attachment goes with the process.
        if (Worker.joinable())
            Worker.join();
    }

    // Waits for the attach started ahead and hands its attachment over when
    // it was made to name with dpb; otherwise lets it go. Null when there is
    // none to take.
    IAttachment* Take(const QByteArray& name, const QByteArray& dpb)
    {
        const std::lock_guard lock(Mutex);
        if (!Worker.joinable())
            return nullptr;
        Worker.join();
        IAttachment* att = std::exchange(Attachment, nullptr);
        if (att && (name != Name || dpb != Dpb)) {
            IBStatus st;
            att->detach(&st);
            if (st.Failed())
                att->release();
            att = nullptr;
        }
        return att;
    }
};

TOpenAhead& OpenedAhead()
{
    static TOpenAhead ahead;
    return ahead;
}

} // namespace

IBDatabase::IBDatabase(QObject* parent) : QObject(parent) {}

IBDatabase::~IBDatabase()
{
    try {
        Close();
    } catch (...) {
    }
    // Transactions may outlive the connection object.
    for (IBTransaction* tr : m_transactions)
        tr->m_db = nullptr;
    m_transactions.clear();
}

QByteArray IBDatabase::BuildDpb(bool create, int pageSize, const QString& charset) const
{
    IBStatus st;
    IBHandle<IXpbBuilder> dpb(IBClient::Util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
    st.check();
    auto add = [&](unsigned char tag, const QString& value) {
        if (!value.isEmpty()) {
            dpb->insertString(&st, tag, value.toUtf8().constData());
            st.check();
        }
    };
    add(isc_dpb_user_name, Params.value(QStringLiteral("user_name")));
    add(isc_dpb_password, Params.value(QStringLiteral("password")));
    add(isc_dpb_lc_ctype, Params.value(QStringLiteral("lc_ctype"), QStringLiteral("UTF8")));
    add(isc_dpb_sql_role_name, Params.value(QStringLiteral("sql_role_name")));
    dpb->insertInt(&st, isc_dpb_sql_dialect, SQLDialect);
    // A setting of the database that the attachment changes (its owner's or
    // the administrator's right): forced writes on ("1") or off ("0").
    if (Params.contains(QStringLiteral("force_write")))
        dpb->insertInt(&st, isc_dpb_force_write, Params.value(QStringLiteral("force_write")).toInt() != 0 ? 1 : 0);
    // Likewise the pages of the engine's cache the database is opened with
    // ("page_buffers"; the engine takes no number an attachment asks for
    // itself).
    if (Params.contains(QStringLiteral("page_buffers")))
        dpb->insertInt(&st, isc_dpb_set_page_buffers, Params.value(QStringLiteral("page_buffers")).toInt());
    if (create) {
        dpb->insertInt(&st, isc_dpb_page_size, pageSize);
        add(isc_dpb_set_db_charset, charset);
    }
    st.check();
    return QByteArray(reinterpret_cast<const char*>(dpb->getBuffer(&st)), int(dpb->getBufferLength(&st)));
}

void IBDatabase::Open()
{
    if (!m_att)
        Attach(false, 0, {});
}

void IBDatabase::OpenAhead()
{
    ReleaseOpenAhead();
    QByteArray dpb = BuildDpb(false, 0, {});
    QByteArray name = DatabaseName.toUtf8();
    // The engine's lock folder is set here, not on the thread.
    IBClient::Master();
    TOpenAhead& ahead = OpenedAhead();
    const std::lock_guard lock(ahead.Mutex);
    ahead.Name = name;
    ahead.Dpb = dpb;
    ahead.Attachment = nullptr;
    ahead.Worker = std::thread([&ahead, name, dpb] {
        IBStatus st;
        IBHandle<IProvider> prov(IBClient::Master()->getDispatcher());
        IAttachment* att = AttachToEngine(prov.Get(), st, false, name, dpb);
        ahead.Attachment = st.Failed() ? nullptr : att;
    });
}

void IBDatabase::ReleaseOpenAhead() { OpenedAhead().Take({}, {}); }

quint64 IBDatabase::AttachCalls() { return g_attachCalls; }

void IBDatabase::CreateDatabase(int pageSize, const QString& charset)
{
    if (m_att)
        throw EIBError(QStringLiteral("Database already connected"));
    Attach(true, pageSize, charset);
}

void IBDatabase::Attach(bool create, int pageSize, const QString& charset)
{
    QByteArray dpb = BuildDpb(create, pageSize, charset);
    QByteArray name = DatabaseName.toUtf8();
    // An attach of the same started ahead is taken over; another one is let
    // go first (two attaches of a file at once wait on each other).
    IAttachment* att = OpenedAhead().Take(create ? QByteArray() : name, dpb);
    if (att) {
        // Made on another thread, which may have run before the quit
        // signals were taken.
        TQuitSignals::Reclaim();
    } else {
        IBStatus st;
        IBHandle<IProvider> prov(IBClient::Master()->getDispatcher());
        // Long work open on the database serves its window meanwhile (the
        // first attach of a large file, or one over a slow network).
        IBLongWork::Run(this, [&] { att = AttachToEngine(prov.Get(), st, create, name, dpb); });
        st.check();
    }
    m_att.Reset(att);
    // Unique in the process: a statement kept across connections (another
    // database object may stand at the same address) is prepared anew.
    static std::atomic<quint64> connections{0};
    m_generation = ++connections;
    TellUtcOffset();
    emit AfterConnect();
}

void IBDatabase::TellUtcOffset()
{
    // The minutes the database's clock runs ahead of UTC, from its time and
    // this machine's UTC time, to the quarter hour (zones differ by quarter
    // hours; the machines' clocks by far less).
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    const QByteArray sql =
        "execute block as declare variable r integer; begin r = rdb$set_context('USER_SESSION', 'KC_UTCOFS', "
        "cast(round(datediff(second from timestamp '"
        + utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1()
        + "' to current_timestamp) / 900.0) * 15 as integer)); end";
    IBStatus st;
    ITransaction* tr = m_att->startTransaction(&st, 0, nullptr);
    st.check();
    IBHandle<ITransaction> held(tr);
    m_att->execute(&st, tr, 0, sql.constData(), unsigned(SQLDialect), nullptr, nullptr, nullptr, nullptr);
    st.check();
    held.End(st, [](ITransaction* t, CheckStatusWrapper* status) { t->commit(status); });
    st.check();
}

bool IBDatabase::ChangeSetting(const QString& name, const QString& value)
{
    const IBBackgroundHold hold;
    const std::unique_lock gate(IBAttachGate());
    if (AttachedUsers().size() > 1)
        return false;
    QList<IBTransaction*> running;
    for (IBTransaction* tr : std::as_const(m_transactions))
        if (tr->InTransaction())
            running << tr;
    Close();
    std::exception_ptr error;
    try {
        IBDatabase alone;
        alone.DatabaseName = DatabaseName;
        alone.Params = Params;
        alone.SQLDialect = SQLDialect;
        alone.Params.insert(name, value);
        // As long work of this database (the engine writes the pages of the
        // changed setting meanwhile).
        IBLongWork::Run(this, [&alone] {
            alone.Open();
            alone.Close();
        });
    } catch (...) {
        error = std::current_exception();
    }
    Open();
    for (IBTransaction* tr : std::as_const(running))
        tr->StartTransaction();
    if (error)
        std::rethrow_exception(error);
    return true;
}

void IBDatabase::Close()
{
    if (!m_att)
        return;
    emit BeforeDisconnect();
    for (IBTransaction* tr : m_transactions) {
        if (tr->InTransaction()) {
            try {
                tr->Commit();
            } catch (const EIBError&) {
                tr->ForgetHandle();
            }
        }
    }
    // After the commits, which start the readings beside anew that ran
    // (IBBackgroundCount): those are cancelled too.
    IBCloseBackgroundConnections(this);
    // The connection may be lost already; the handle goes all the same.
    // Long work open on the database serves its window meanwhile: the
    // engine writes the pages it still holds as the last attachment goes.
    IBStatus st;
    IBLongWork::Run(this, [&] {
        m_att.End(st, [](IAttachment* att, CheckStatusWrapper* status) { att->detach(status); });
    });
    emit AfterDisconnect();
}

void IBDatabase::DropDatabase()
{
    if (!m_att)
        return;
    IBCloseBackgroundConnections(this);
    for (IBTransaction* tr : m_transactions)
        if (tr->InTransaction())
            tr->Rollback();
    IBStatus st;
    m_att->dropDatabase(&st);
    st.check();
    m_att.Forget(); // dropping released it
}

bool IBDatabase::Connected() const { return bool(m_att); }

void IBDatabase::AddTransaction(IBTransaction* tr)
{
    if (!m_transactions.contains(tr))
        m_transactions.append(tr);
    if (!DefaultTransaction)
        DefaultTransaction = tr;
}

void IBDatabase::RemoveTransaction(IBTransaction* tr)
{
    m_transactions.removeAll(tr);
    if (DefaultTransaction == tr)
        DefaultTransaction = nullptr;
}

QStringList IBDatabase::GetTableNames()
{
    IBTransaction tr;
    tr.SetDefaultDatabase(this);
    tr.Params = QStringList{QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                            QStringLiteral("nowait")};
    QStringList names;
    {
        IBSQL q(&tr);
        q.SetSQL(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null "
                                "order by RDB$RELATION_NAME"));
        q.ExecQuery();
        while (q.Next())
            names << q.Value(0).toString();
    }
    tr.Commit();
    return names;
}

QByteArray IBDatabase::Info(const QByteArray& items)
{
    if (!m_att)
        throw EIBError(QStringLiteral("Database not connected"));
    // A larger buffer while the server says the answer did not fit.
    for (int size = 1024;; size *= 4) {
        QByteArray buffer(size, '\0');
        IBStatus st;
        m_att->getInfo(&st, unsigned(items.size()), reinterpret_cast<const unsigned char*>(items.constData()),
                       unsigned(buffer.size()), reinterpret_cast<unsigned char*>(buffer.data()));
        st.check();
        QByteArray answer;
        // Items of the form: tag, length (2 bytes), value; then the end mark.
        for (int i = 0; i < buffer.size();) {
            const auto tag = static_cast<unsigned char>(buffer.at(i));
            if (tag == isc_info_end)
                return answer;
            if (tag == isc_info_truncated && size < (1 << 24))
                break;
            if (i + 3 > buffer.size())
                return answer;
            const int length = int(isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(buffer.constData() + i + 1), 2));
            if (tag == isc_info_truncated || tag == isc_info_error || i + 3 + length > buffer.size())
                return answer;
            answer += buffer.mid(i, 3 + length);
            i += 3 + length;
        }
    }
}

namespace {
// The values of one tag in an information answer.
QList<QByteArray> InfoValues(const QByteArray& answer, unsigned char wanted)
{
    QList<QByteArray> values;
    for (int i = 0; i + 3 <= answer.size();) {
        const int length = int(isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(answer.constData() + i + 1), 2));
        if (static_cast<unsigned char>(answer.at(i)) == wanted)
            values << answer.mid(i + 3, length);
        i += 3 + length;
    }
    return values;
}
// A counted text: its length in the first byte.
QString CountedText(const QByteArray& value, int at = 0)
{
    if (at >= value.size())
        return QString();
    const int length = static_cast<unsigned char>(value.at(at));
    return QString::fromUtf8(value.mid(at + 1, length));
}
}

QString IBDatabase::ServerVersion()
{
    // A count of version texts, each counted; the first is the server's.
    const QList<QByteArray> values = InfoValues(Info(QByteArray(1, char(isc_info_firebird_version))),
                                                isc_info_firebird_version);
    return values.isEmpty() ? QString() : CountedText(values.first(), 1);
}

qint64 IBDatabase::CurrentMemory()
{
    const QList<QByteArray> values = InfoValues(Info(QByteArray(1, char(isc_info_current_memory))),
                                                isc_info_current_memory);
    if (values.isEmpty() || values.first().isEmpty())
        return 0;
    const QByteArray& v = values.first();
    return qint64(isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(v.constData()), short(v.size())));
}

bool IBDatabase::ForcedWrites()
{
    const QList<QByteArray> values = InfoValues(Info(QByteArray(1, char(isc_info_forced_writes))),
                                                isc_info_forced_writes);
    if (values.isEmpty() || values.first().isEmpty())
        return true;
    const QByteArray& v = values.first();
    return isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(v.constData()), short(v.size())) != 0;
}

QStringList IBDatabase::AttachedUsers()
{
    // The program's own idle connections beside count no user.
    IBCloseIdleBackgroundConnections(this);
    QStringList users;
    for (const QByteArray& value : InfoValues(Info(QByteArray(1, char(isc_info_user_names))), isc_info_user_names))
        users << CountedText(value);
    return users;
}

// ------------------------------------------------------------- IBTransaction

IBTransaction::IBTransaction(QObject* parent) : QObject(parent) {}

IBTransaction::~IBTransaction()
{
    if (m_tr) {
        try {
            Rollback();
        } catch (...) {
        }
    }
    if (m_db)
        m_db->RemoveTransaction(this);
}

QStringList IBTransaction::DefaultParams()
{
    return {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")};
}

void IBTransaction::SetDefaultDatabase(IBDatabase* db)
{
    if (m_db == db)
        return;
    if (m_db)
        m_db->RemoveTransaction(this);
    m_db = db;
    if (m_db)
        m_db->AddTransaction(this);
}

void IBTransaction::StartTransaction()
{
    if (m_tr)
        throw EIBError(QStringLiteral("Transaction is already active"));
    if (!m_db || !m_db->Connected())
        throw EIBError(PlatformTr(QStringLiteral("Keine Verbindung zur Datenbank.")));
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    bool readOnly = Params.contains(QStringLiteral("read"));
    tpb.append(char(readOnly ? isc_tpb_read : isc_tpb_write));
    bool any = false;
    for (const QString& p : Params) {
        if (p == QLatin1String("read_committed")) {
            tpb.append(char(isc_tpb_read_committed));
            any = true;
        } else if (p == QLatin1String("concurrency")) {
            tpb.append(char(isc_tpb_concurrency));
            any = true;
        } else if (p == QLatin1String("consistency")) {
            tpb.append(char(isc_tpb_consistency));
            any = true;
        } else if (p == QLatin1String("rec_version"))
            tpb.append(char(isc_tpb_rec_version));
        else if (p == QLatin1String("no_rec_version"))
            tpb.append(char(isc_tpb_no_rec_version));
        else if (p == QLatin1String("nowait"))
            tpb.append(char(isc_tpb_nowait));
        else if (p == QLatin1String("wait"))
            tpb.append(char(isc_tpb_wait));
        else if (p == QLatin1String("no_auto_undo"))
            tpb.append(char(isc_tpb_no_auto_undo));
    }
    if (!any)
        tpb.append(char(isc_tpb_concurrency));
    IBStatus st;
    ITransaction* tr = m_db->Attachment()->startTransaction(&st, unsigned(tpb.size()),
                                                            reinterpret_cast<const unsigned char*>(tpb.constData()));
    st.check();
    m_tr.Reset(tr);
}

void IBTransaction::EnsureStarted()
{
    if (!m_tr)
        StartTransaction();
}

void IBTransaction::Commit()
{
    if (!m_tr)
        return;
    IBStatus st;
    // A failed commit leaves the transaction running (and held) for a rollback.
    // Long work open on the database serves its window meanwhile: the
    // commit builds the indexes switched on in the transaction.
    IBLongWork::Run(m_db, [&] { m_tr->commit(&st); });
    st.check();
    m_tr.Forget(); // committing released it
    ++m_commitCount;
    emit AfterCommit();
}

void IBTransaction::CommitRetaining()
{
    if (!m_tr)
        return;
    IBStatus st;
    m_tr->commitRetaining(&st);
    st.check();
    ++m_commitCount;
    emit AfterCommit();
}

void IBTransaction::Rollback()
{
    if (!m_tr)
        return;
    IBStatus st;
    // Long work open on the database serves its window meanwhile: undoing a
    // large transaction takes as long as doing it.
    IBLongWork::Run(m_db, [&] { m_tr.End(st, [](ITransaction* tr, CheckStatusWrapper* status) { tr->rollback(status); }); });
    st.check();
    emit AfterRollback();
}

void IBTransaction::RollbackRetaining()
{
    if (!m_tr)
        return;
    IBStatus st;
    m_tr->rollbackRetaining(&st);
    st.check();
    emit AfterRollback();
}

void IBTransaction::ForgetHandle()
{
    m_tr.Reset();
}
