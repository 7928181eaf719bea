#include "platform/ib/IBEvents.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBHandle.h"

#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include "platform/ib/IBStatus.h"
#include <firebird/Interface.h>
#include <mutex>

using namespace Firebird;

namespace {

// Names per registration; the client library handles at most this many in
// one event parameter block.
constexpr int GroupSize = 15;

QByteArray BuildEpb(const QStringList& names)
{
    QByteArray epb;
    epb.append(char(1)); // EPB_version1
    for (const QString& n : names) {
        QByteArray name = n.toUtf8();
        epb.append(char(name.size()));
        epb.append(name);
        epb.append(4, char(0));
    }
    return epb;
}

// The counts of an event parameter block, in name order.
std::vector<quint32> Counts(const QByteArray& epb)
{
    std::vector<quint32> out;
    int p = 1;
    while (p < epb.size()) {
        int len = quint8(epb[p]);
        p += 1 + len;
        if (p + 4 > epb.size())
            break;
        quint32 c = quint8(epb[p]) | (quint32(quint8(epb[p + 1])) << 8) | (quint32(quint8(epb[p + 2])) << 16)
                    | (quint32(quint8(epb[p + 3])) << 24);
        out.push_back(c);
        p += 4;
    }
    return out;
}

// Shared between the owner and the client library's callback thread.
struct Relay {
    std::mutex lock;
    bool alive = true;
    QPointer<IBEvents> owner;
    std::function<void(const QByteArray&)> deliver; // runs on the owner's thread
    // The registration fired and its handle is spent (set on the callback
    // thread, taken on the owner's).
    std::atomic<bool> fired{false};
};

class Callback : public IEventCallbackImpl<Callback, CheckStatusWrapper> {
public:
    explicit Callback(std::shared_ptr<Relay> relay) : m_relay(std::move(relay)) {}
    void addRef() override { ++m_refs; }
    int release() override
    {
        if (--m_refs == 0) {
            delete this;
            return 0;
        }
        return 1;
    }
    void eventCallbackFunction(unsigned int length, const ISC_UCHAR* events) override
    {
        // Cancelling a registration calls back with no data: nothing to deliver.
        if (length == 0 || !events)
            return;
        QByteArray data(reinterpret_cast<const char*>(events), int(length));
        std::lock_guard<std::mutex> guard(m_relay->lock);
        if (!m_relay->alive || !m_relay->owner)
            return;
        m_relay->fired = true;
        auto relay = m_relay;
        QMetaObject::invokeMethod(
            m_relay->owner.data(),
            [relay, data] {
                if (relay->alive && relay->deliver)
                    relay->deliver(data);
            },
            Qt::QueuedConnection);
    }

private:
    std::shared_ptr<Relay> m_relay;
    std::atomic<int> m_refs{1};
};

} // namespace

struct IBEvents::Group {
    QStringList names;
    QByteArray epb;        // the counts last seen
    bool baseline = false; // the first callback only sets the counts
    std::shared_ptr<Relay> relay;
    IBHandle<Callback> callback;
    IBHandle<IEvents> handle; // goes before the callback it calls
};

IBEvents::IBEvents(QObject* parent) : QObject(parent) {}

IBEvents::~IBEvents()
{
    try {
        UnRegisterEvents();
    } catch (...) {
    }
}

void IBEvents::RegisterEvents()
{
    UnRegisterEvents();
    if (!Database || !Database->Connected())
        throw EIBError(QStringLiteral("Keine Verbindung zur Datenbank."));
    for (int i = 0; i < Events.size(); i += GroupSize) {
        auto g = std::make_unique<Group>();
        g->names = Events.mid(i, GroupSize);
        g->epb = BuildEpb(g->names);
        g->relay = std::make_shared<Relay>();
        g->relay->owner = this;
        Group* raw = g.get();
        g->relay->deliver = [this, raw](const QByteArray& counts) { Deliver(raw, counts); };
        g->callback.Reset(new Callback(g->relay));
        m_groups.push_back(std::move(g));
        Queue(raw);
    }
}

void IBEvents::Queue(Group* g)
{
    // Spent registrations go before any new one is made: over TCP the client
    // hands the number of a fired registration to the next one, and releasing
    // the spent handle afterwards would cancel that new registration.
    for (auto& spent : m_groups) {
        if (spent->handle && spent->relay->fired.exchange(false))
            spent->handle.Reset();
    }
    g->handle.Reset();
    IBStatus st;
    IEvents* h = Database->Attachment()->queEvents(&st, g->callback.Get(), unsigned(g->epb.size()),
                                                   reinterpret_cast<const unsigned char*>(g->epb.constData()));
    st.check();
    g->handle.Reset(h);
}

void IBEvents::Deliver(Group* g, const QByteArray& counts)
{
    const std::vector<quint32> before = Counts(g->epb);
    const std::vector<quint32> after = Counts(counts);
    const bool first = !g->baseline;
    g->baseline = true;
    g->epb = counts;
    if (!first) {
        for (size_t i = 0; i < after.size() && i < before.size() && i < size_t(g->names.size()); ++i) {
            if (after[i] > before[i])
                emit EventAlert(g->names[int(i)], int(after[i] - before[i]));
        }
    }
    // The registration fires once; ask again for the next events.
    if (Database && Database->Connected() && std::find_if(m_groups.begin(), m_groups.end(), [g](const auto& p) {
                                                 return p.get() == g;
                                             }) != m_groups.end())
        Queue(g);
}

void IBEvents::UnRegisterEvents()
{
    for (auto& g : m_groups) {
        {
            std::lock_guard<std::mutex> guard(g->relay->lock);
            g->relay->alive = false;
        }
        // Cancelling may call back; our lock is not held here.
        if (Database && Database->Connected()) {
            IBStatus st;
            g->handle.End(st, [](IEvents* events, CheckStatusWrapper* status) { events->cancel(status); });
        }
        g->handle.Reset();
        // The engine calls an answer already on its way after it has let go
        // of the registration, and neither the cancel nor its reference
        // counting waits for that call: the callback and its relay, a few
        // bytes, stay for the rest of the run, answering nothing once the
        // relay is dead.
        g->callback.Forget();
    }
    m_groups.clear();
}
