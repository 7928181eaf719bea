#pragma once
// Handing links to the desktop: web pages and mail links open in the
// programs the desktop has chosen for them.
#include <QString>
#include <QStringList>

class QUrl;

// The web address a typed text stands for: http and https addresses as they
// are, a bare host (with or without a path) as "http://" + text. Anything
// else (other schemes, local files, no host) gives an invalid address.
QUrl WebAddressUrl(const QString& iText);
// Whether a web address's server name is one the name system can hold: not
// empty and, in its ASCII form, at most 253 characters (a closing dot
// aside). The parts between the dots (at most 63 each) and the characters
// are the URL's own checks.
bool IsWebHostName(const QString& iHost);

// What a "mailto:" link carries: the main recipients, the copy and blind
// copy recipients (bare addresses), a subject and a body.
struct TMailToLink {
    QStringList To;
    QStringList Cc;
    QStringList Bcc;
    QString Subject;
    QString Body;
};

// The "mailto:" link of the parts: the main recipients joined by "," as the
// link's addresses, then the header fields "cc=" and "bcc=" when their lists
// are not empty, "Subject=" and "body=" when given; the first header field
// follows "?", the others "&". Every address and value is percent-encoded on
// its own (only "@" stays), so each address stays one address: no "?",
// "&", "," or "%" of a text can add recipients, headers or attachments.
// Empty addresses are left out.
QUrl MailToUrl(const TMailToLink& iLink);
// A "mailto:" link to the one bare address (trimmed), with a subject and a
// body when given.
QUrl MailToUrl(const QString& iAddress, const QString& iSubject = QString(), const QString& iBody = QString());
// The longest link (in encoded characters) handed to the desktop: mail
// programs and the desktop's launchers cut or refuse longer ones.
constexpr int MailToUrlMaxLength = 2000;

// Asks the desktop to open the link; false when it could not.
bool ShellOpenUrl(const QUrl& iUrl);

// Folders and files that the program makes in the user's folders are the
// user's alone. Makes the folder and those above it that are missing (each
// made here: owner only, 0700); false when the folder is not there after.
bool MakePrivateFolder(const QString& iPath);
// Makes an existing file readable and writable by its owner only (0600);
// false when it is missing or that fails.
bool MakePrivateFile(const QString& iFileName);

// True for file types that can run code when the desktop opens them
// (programs, scripts, installers, desktop and link files, documents with
// macros) and for names without an extension.
bool CanRunCode(const QString& iName);
