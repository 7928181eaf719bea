#pragma once
// The installation's configuration: a small file "Connection.conf" beside the
// program, read before the user's settings. It holds the connection mode and
// the fixed values of the installation (the administrator's default
// password, the server-password prefix and suffix, the scrambling key, the
// maker's update server).
#include <QString>

// The folder of the file; the program folder unless a test sets another.
void SetInstallationFolder(const QString& folder);
QString InstallationFolder();
// A value of the file, or the default when the file or the value is missing.
QString InstallationValue(const QString& key, const QString& defaultValue);
// A value of the "Connection.conf" file in a folder, as written after the
// first "=" of its line "key=value" (commas, semicolons, quotes and
// backslashes stay as they are); lines starting with "#" or ";" and
// "[section]" lines are skipped; the default when the file or key is missing.
QString ConfigurationValue(const QString& folder, const QString& key, const QString& defaultValue);

// The values with their defaults.
QString InstallationAdminPassword();   // "AdminPassword"
QString InstallationPasswordPrefix();  // "PasswordPrefix"
QString InstallationPasswordSuffix();  // "PasswordSuffix"
QString InstallationPasswordKey();     // "PasswordKey", 40 characters
// The password of the users a database import creates ("ImportUserPassword").
QString InstallationImportUserPassword();
// The maker's web server that the update check asks ("UpdateServer"), without
// a closing "/": "https://www.kelmar.de".
QString InstallationUpdateServer();
