#pragma once
// Owns one reference to an object of the Firebird client library (an
// attachment, transaction, statement, cursor, blob, event registration,
// metadata or builder) and releases it when the owner goes (disposes it,
// for the objects that have no reference count). Move-only.
//
// The calls that end such an object (commit, rollback, close, free, detach,
// cancel) release it themselves when they succeed and leave it when they
// fail; End runs such a call and releases the object on failure, so that no
// path keeps it. Needs only a declaration of the interface; the code that
// destroys or resets an owner includes the client's Interface.h.
#include <utility>

template <class T>
class IBHandle {
public:
    IBHandle() = default;
    explicit IBHandle(T* object) : m_object(object) {}
    ~IBHandle() { Reset(); }
    IBHandle(IBHandle&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    IBHandle& operator=(IBHandle&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.m_object, nullptr));
        return *this;
    }
    IBHandle(const IBHandle&) = delete;
    IBHandle& operator=(const IBHandle&) = delete;

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // Releases the object held and takes another (or none).
    void Reset(T* object = nullptr)
    {
        T* old = std::exchange(m_object, object);
        if (old)
            Free(old);
    }
    // Forgets the object without releasing it: a successful ending call
    // released it already.
    void Forget() { m_object = nullptr; }

    // Runs call(object, &status), a call that ends the object and releases
    // it on success; on failure the object is released here. Either way the
    // owner is empty afterwards; the caller checks the status.
    template <class Status, class Call>
    void End(Status& status, Call&& call)
    {
        if (!m_object)
            return;
        T* object = std::exchange(m_object, nullptr);
        call(object, &status);
        if (status.Failed())
            Free(object);
    }

private:
    static void Free(T* object)
    {
        if constexpr (requires { object->release(); })
            object->release();
        else
            object->dispose();
    }

    T* m_object = nullptr;
};
