#include "platform/ib/IBLongWork.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBStatus.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <thread>

namespace {

// The long work open per database; touched on the user-interface thread only.
QHash<const IBDatabase*, IBLongWork*>& OpenWork()
{
    static QHash<const IBDatabase*, IBLongWork*> work;
    return work;
}

} // namespace

IBLongWork::IBLongWork(IBDatabase* database) : m_database(database) { OpenWork().insert(database, this); }

IBLongWork::~IBLongWork()
{
    if (OpenWork().value(m_database) == this)
        OpenWork().remove(m_database);
}

void IBLongWork::Cancel()
{
    m_cancelled = true;
    if (!m_database || !m_database->Attachment())
        return;
    // The client library allows this call beside a statement running on
    // another thread; with nothing running it does nothing.
    IBStatus st;
    m_database->Attachment()->cancelOperation(&st, fb_cancel_raise);
}

void IBLongWork::Run(const IBDatabase* database, const std::function<void()>& call)
{
    // Statements on a worker thread (a count on a connection of its own)
    // run as they are; long work is the user-interface thread's.
    const QCoreApplication* app = QCoreApplication::instance();
    const bool uiThread = !app || QThread::currentThread() == app->thread();
    IBLongWork* work = database && uiThread ? OpenWork().value(database) : nullptr;
    if (!work) {
        call();
        return;
    }
    if (work->m_cancelled)
        throw EIBError(QStringLiteral("operation was cancelled"), -901, IBCodes::Cancelled, {IBCodes::Cancelled});
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

bool IBIsCancelled(const EIBError& error) { return error.HasCode(IBCodes::Cancelled); }
