#pragma once
// Secrets (saved passwords) in the desktop's secret store, never in the
// settings file. Without a reachable secret store nothing is saved and the
// caller tells the user to type the secret each time.
//
// Each call waits for the secret store's answer, however long it takes: the
// desktop's keyring may first ask the user for its password (a new or locked
// keyring). After NoticeAfterMs a notice tells the user what the program
// waits for; no input reaches the program's windows meanwhile.
#include <QString>
#include <optional>

namespace SecretStore {
// How long a call waits before the notice shows (milliseconds).
extern int NoticeAfterMs;
// Stores a secret under a key of the program; false with an error text when
// no secret store took it.
bool Write(const QString& key, const QString& secret, QString* error = nullptr);
// The secret of a key; nullopt when there is none or the store is unreachable.
std::optional<QString> Read(const QString& key, QString* error = nullptr);
// Removes the secret of a key; true also when there was none.
bool Remove(const QString& key, QString* error = nullptr);
}
