#pragma once
// The stored part of a connection record: protocol, server, database, user,
// whether the password is saved, and the grid threshold, in the record's
// settings section. A saved password goes to the desktop's secret store,
// never into the settings file.
#include "platform/registry/SecretStore.h"

#include <QString>
#include <optional>

struct TIBConnector;

void LoadConnectionSettings(TIBConnector& connector);
// Returns false when the password was to be saved but no secret store took it
// (the caller tells the user why); everything else is stored all the same.
bool SaveConnectionSettings(const TIBConnector& connector, QString* error = nullptr,
                            SecretStore::TFailure* failure = nullptr);
// Saves MainConnector's values; says so when the password could not be kept.
void SaveMainConnectionSettings();
// The message when a connection's password could not be kept, by why
// (translated): no keyring reachable, or the keyring not unlocked.
QString ConnectionPasswordNotStoredText(SecretStore::TFailure failure = SecretStore::TFailure::Unreachable);

// The scrambling of stored passwords (mail accounts keep theirs with it):
// each character, as a byte of the single-byte code page (Latin-1), plus
// (Encode) or minus (Decode) the key byte at its position, modulo 256;
// positions beyond the key take the key's first character.
QString EncodePassword(const QString& text);
QString DecodePassword(const QString& text);

// The passwords of the users' mail accounts (T_UR00004) live in the
// desktop's secret store, never in the table: one secret per account, keyed
// by the main connection's database ("server:path"), the account's owner
// (SYSUSR) and its number (EMANUM).
QString MailAccountSecretKey(const QString& iSYSUSR, int iEMANUM);
// Stores the password; false with an error text when no secret store took
// it, and why.
bool StoreMailAccountPassword(const QString& iSYSUSR, int iEMANUM, const QString& iPassword,
                              QString* error = nullptr, SecretStore::TFailure* failure = nullptr);
// The message when a password could not be stored, by why (translated).
QString MailPasswordNotStoredText(SecretStore::TFailure failure = SecretStore::TFailure::Unreachable);
// The stored password; nothing when none is stored or the store is out of reach.
std::optional<QString> ReadMailAccountPassword(const QString& iSYSUSR, int iEMANUM);
// Removes the stored password; true also when there was none.
bool RemoveMailAccountPassword(const QString& iSYSUSR, int iEMANUM, QString* error = nullptr);
