#pragma once
// Secrets (saved passwords) in the desktop's secret store, never in the
// settings file. Without a reachable secret store nothing is saved and the
// caller tells the user to type the secret each time.
//
// Each call waits for the secret store's answer, however long it takes: the
// desktop's keyring may first ask the user for its password (a new or locked
// keyring). Once it has waited NoticeAfterMs, and as long as the keyring's
// prompt is open (the secret service runs and its default keyring is
// missing or locked), a notice tells the user what the program waits for;
// a service that does not start meanwhile gets no notice. No input reaches
// the program's windows while a call waits.
#include <QString>
#include <optional>

namespace SecretStore {
// How long a call waits before the notice may show (milliseconds).
extern int NoticeAfterMs;

// Why a secret was not stored.
enum class TFailure {
    None,
    Unreachable, // no secret store answered, or it failed for a reason of its own
    Locked,      // the store runs, but its keyring was not unlocked (its prompt cancelled)
};

// Stores a secret under a key of the program; false with an error text when
// no secret store took it, and why.
bool Write(const QString& key, const QString& secret, QString* error = nullptr, TFailure* failure = nullptr);
// The secret of a key; nullopt when there is none or the store is unreachable.
std::optional<QString> Read(const QString& key, QString* error = nullptr);
// Removes the secret of a key; true also when there was none.
bool Remove(const QString& key, QString* error = nullptr);
}
