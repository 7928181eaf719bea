#pragma once
// The update page of the maker's web server and what the update check makes
// of it. The page is plain text, one entry per line: a key, a comma and a
// value ("Application,1.2.0.1").
#include <QString>

class QByteArray;

// The entries of the page; empty where the page has none.
struct TUpdatePage {
    QString Application; // "Application": the newest program version
    QString Database;    // "Database": the newest database version
    QString Firebird;    // "Firebird": the recommended Firebird server version
    QString Interbase;   // "Interbase": the recommended InterBase server version
    QString Link;        // "Link": the address of the download page
};

// The page's path below the update server.
inline constexpr const char* UpdatePagePath = "/Update/kelmar_cm.html";
// The most the update check reads of a page; a longer answer is refused.
inline constexpr qint64 MaxUpdatePageSize = 64 * 1024;
// The longest value taken from a page.
inline constexpr int MaxUpdateValueLength = 200;

// The page's full address: the installation's update server and the path.
QString UpdatePageAddress();
// Reads the page (UTF-8): every line is split at each comma into items, each
// trimmed; lines of fewer than two items are ignored; the first item is the
// key (compared case-sensitively), the second the value, further items are
// ignored. Other keys are ignored; of a key given twice the later line wins.
// A value longer than MaxUpdateValueLength or holding a control character
// is not taken (the line is ignored).
TUpdatePage ParseUpdatePage(const QByteArray& page);
// Whether the installed program and database versions are the page's newest
// ones (exact, case-sensitive texts).
bool UpdateIsCurrent(const TUpdatePage& page, const QString& programVersion, const QString& databaseVersion);
