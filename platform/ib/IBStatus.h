#pragma once
// For the data-access layer's own sources only: a status object of the
// client library, released on every path; Check turns errors into EIBError.
#include "platform/ib/IBDatabase.h"

#include <firebird/Interface.h>

class IBStatus {
public:
    IBStatus() : m_status(IBClient::Master()->getStatus()), m_wrap(m_status) {}
    ~IBStatus() { m_status->dispose(); }
    IBStatus(const IBStatus&) = delete;
    IBStatus& operator=(const IBStatus&) = delete;
    Firebird::CheckStatusWrapper* operator&() { return &m_wrap; }
    bool Failed() const { return m_wrap.getState() & Firebird::IStatus::STATE_ERRORS; }
    void check()
    {
        if (Failed())
            IBClient::Raise(m_status);
    }

private:
    Firebird::IStatus* m_status;
    Firebird::CheckStatusWrapper m_wrap;
};
