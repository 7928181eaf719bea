#pragma once
// A database error as the client library reports it: the server's message,
// the SQL code and the first error code of the status vector.
#include <QString>
#include <stdexcept>
#include <vector>

class EIBError : public std::runtime_error {
public:
    EIBError(const QString& message, int sqlCode = 0, long gdsCode = 0,
             std::vector<long> codes = {});

    QString Message() const { return m_message; }
    int SQLCode() const { return m_sqlCode; }
    long IBErrorCode() const { return m_gdsCode; }
    // Whether the status vector holds this error code anywhere.
    bool HasCode(long code) const;
    // The error codes of the status vector, in their order.
    const std::vector<long>& Codes() const { return m_codes; }
    // A no-wait transaction met another transaction's change of the same row.
    bool IsLockConflict() const;
    // Another workplace holds the record: a lock conflict, or the database's
    // own exception that says so after waiting for it (E_PJ00033).
    bool IsHeldElsewhere() const;
    // Unique or primary key violated.
    bool IsUniqueViolation() const;
    // A text longer than its column.
    bool IsStringTruncation() const;
    // A number, or an amount computed from it, past what its column holds.
    bool IsNumericOverflow() const;
    // The connection to the server is gone (the server restarted or the
    // network broke): nothing more can be read or written through it.
    bool IsConnectionLost() const;
    // The user lacks the privilege for the statement.
    bool IsNoPrivilege() const;
    // The name of the rule (CHECK constraint) a refused row broke, as the
    // engine names it; empty for other errors.
    QString RuleName() const;
    // The German text shown to the user: a clear sentence for the conflicts of
    // concurrent work, a broken rule of the database as its sentence (the
    // field by its caption and what it takes), otherwise the server's
    // message.
    QString UserMessage() const;

private:
    QString m_message;
    int m_sqlCode;
    long m_gdsCode;
    std::vector<long> m_codes;
};

// Error codes of the client library that callers test for.
namespace IBCodes {
constexpr long LockConflict = 335544345L;   // isc_lock_conflict
constexpr long UpdateConflict = 335544451L; // isc_update_conflict
constexpr long Deadlock = 335544336L;       // isc_deadlock
constexpr long UniqueKey = 335544665L;      // isc_unique_key_violation
constexpr long StringTruncation = 335544914L; // isc_string_truncation
constexpr long IntegerOverflow = 335544779L; // isc_exception_integer_overflow
constexpr long NumericOutOfRange = 335544916L; // isc_numeric_out_of_range
constexpr long NoDup = 335544349L;          // isc_no_dup
constexpr long LockTimeout = 335544510L;    // isc_lock_timeout
constexpr long Unavailable = 335544375L;    // isc_unavailable
constexpr long NetworkError = 335544721L;   // isc_network_error
constexpr long LoginFailed = 335544472L;    // isc_login
constexpr long BadDbFormat = 335544323L;    // isc_bad_db_format
constexpr long DbCorrupt = 335544335L;      // isc_db_corrupt
constexpr long IoError = 335544344L;        // isc_io_error
constexpr long IoOpenError = 335544734L;    // isc_io_open_err
constexpr long IoAccessError = 335544739L;  // isc_io_access_err
constexpr long FileInUse = 335544791L;      // isc_file_in_use
constexpr long AlreadyOpened = 335545107L;  // isc_already_opened
constexpr long Cancelled = 335544794L;      // isc_cancelled
constexpr long CheckConstraint = 335544558L; // isc_check_constraint
constexpr long NotValid = 335544347L;       // isc_not_valid (a column's rule, NOT NULL among them)
constexpr long UserException = 335544517L;  // isc_except (an exception the database's own code raised)
constexpr long NoPrivilege = 335544352L;    // isc_no_priv
constexpr long ObjectInUse = 335544453L;    // isc_obj_in_use (a definition another attachment uses)
constexpr long NetReadError = 335544726L;   // isc_net_read_err
constexpr long NetWriteError = 335544727L;  // isc_net_write_err
constexpr long ConnectionLost = 335544648L; // isc_conn_lost
constexpr long LostDbConnection = 335544741L; // isc_lost_db_connection
constexpr long AttachmentShutdown = 335544856L; // isc_att_shutdown
constexpr long Shutdown = 335544528L;       // isc_shutdown
}
