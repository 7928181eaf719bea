#pragma once
// Handing links to the desktop: web pages and mail links open in the
// programs the desktop has chosen for them.
#include <QString>

class QUrl;

// The web address a typed text stands for: http and https addresses as they
// are, a bare host (with or without a path) as "http://" + text. Anything
// else (other schemes, local files, no host) gives an invalid address.
QUrl WebAddressUrl(const QString& iText);

// A "mailto:" link to the bare address; the address stays one address (no
// "?" or "&" of the text can add headers or attachments to the link). A
// subject, when given, is the link's query value "Subject=", a body the
// value "body=", each percent-encoded.
QUrl MailToUrl(const QString& iAddress, const QString& iSubject = QString(), const QString& iBody = QString());

// Asks the desktop to open the link; false when it could not.
bool ShellOpenUrl(const QUrl& iUrl);

// Folders and files that the program makes in the user's folders are the
// user's alone. Makes the folder and those above it that are missing (each
// made here: owner only, 0700); false when the folder is not there after.
bool MakePrivateFolder(const QString& iPath);
// Makes an existing file readable and writable by its owner only (0600);
// false when it is missing or that fails.
bool MakePrivateFile(const QString& iFileName);
