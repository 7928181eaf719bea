/*
 * Keeps every contact, appointment and task as a file of its own under one root, and turns files
 * into items and back through ItemFromText and ItemToText. Connect makes the three folders, and
 * ReadFolder throws when its folder is not there. Names pass IsPlainItemName before a file is
 * opened, and writing and removing also go through ItemPath. A read leaves the file's text in
 * Source, which a later write merges with the changed values. Failures are reported as EPimError.
 */
#include "sync/pim/PimFolderStore.h"

#include "core/language/Global_Language.h"
#include "sync/pim/PimFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace Pim {

namespace {

const char* FolderName(TPimFolder f)
{
    switch (f) {
    case TPimFolder::Calendar:
        return "calendar";
    case TPimFolder::Tasks:
        return "tasks";
    case TPimFolder::Contacts:
        break;
    }
    return "contacts";
}

// When a file was last written, in whole seconds (UTC).
QDateTime WrittenAt(const QFileInfo& iInfo)
{
    return QDateTime::fromSecsSinceEpoch(iInfo.lastModified().toSecsSinceEpoch(), Qt::UTC);
}

} // namespace

QString PimFolderErrorText(const QString& iPath)
{
    return TranslateFormatValue(QStringLiteral("Der Ordner %s kann nicht gelesen oder beschrieben werden."), iPath);
}

bool IsPlainItemName(const QString& iName)
{
    // The leading dot rules out hidden files as well as "." and "..", so neither needs a test of
    // its own.
    if (iName.isEmpty() || iName.size() > 255 || iName.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : iName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c == QChar(0x7f))
            return false;
    return true;
}

TPimFolderStore::TPimFolderStore(const QString& iRoot) : m_Root(iRoot) {}

QString TPimFolderStore::FolderPath(TPimFolder iFolder) const
{
    return QDir(m_Root).filePath(QLatin1String(FolderName(iFolder)));
}

void TPimFolderStore::Connect()
{
    for (TPimFolder f : {TPimFolder::Contacts, TPimFolder::Calendar, TPimFolder::Tasks})
        if (!QDir().mkpath(FolderPath(f)))
            throw EPimError(PimFolderErrorText(FolderPath(f)).toStdString());
}

QString TPimFolderStore::ItemPath(TPimFolder iFolder, const QString& iName) const
{
    if (!IsPlainItemName(iName))
        throw EPimError(PimItemMissingText().toStdString());
    const QString path = QDir(FolderPath(iFolder)).filePath(iName);
    const QFileInfo info(path);
    // The link test stands by itself because exists() follows a link and says no for one whose
    // target is gone. A path with nothing there passes, since WriteItem needs it for a new item.
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        throw EPimError(PimItemMissingText().toStdString());
    return path;
}

QList<TPimItem> TPimFolderStore::ReadFolder(TPimFolder iFolder)
{
    const QDir dir(FolderPath(iFolder));
    if (!dir.exists())
        throw EPimError(PimFolderErrorText(dir.path()).toStdString());
    QList<TPimItem> items;
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.vcf"), QStringLiteral("*.ics")},
                                                  QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& info : files) {
        if (!IsPlainItemName(info.fileName()))
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            throw EPimError(PimFolderErrorText(dir.path()).toStdString());
        const QByteArray text = file.readAll();
        TPimItem item;
        QString uid;
        try {
            // The same bytes serve for parsing, Source and Tag, so the three agree even if the
            // file changes meanwhile. Source is set after parsing, so an unreadable item has none.
            item = ItemFromText(iFolder, text, &uid);
            item.Uid = uid;
            item.Source = text;
        } catch (const EPimError&) {
            // A file that no longer reads (a card without its end): it stays
            // in the list, so that its partner is not taken for deleted.
            item = TPimItem(iFolder, FolderItemKind(iFolder));
            item.Unreadable = true;
        }
        item.EntryID = info.fileName();
        item.Tag = ContentTag(text);
        // An item without a time stamp keeps none: the file's time is when
        // it was written here, which may be long after the change (another
        // program carries it here later).
        item.StoredTime = WrittenAt(info);
        items << item;
    }
    return items;
}

void TPimFolderStore::WriteItem(TPimItem& ioItem)
{
    if (ioItem.Uid.isEmpty())
        ioItem.Uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString name = ioItem.EntryID;
    if (name.isEmpty()) {
        // Never over a file that is there: a name taken gives way to a
        // random one.
        name = ioItem.Uid + QLatin1Char('.') + ItemFileSuffix(ioItem.Kind());
        if (!IsPlainItemName(name) || QFileInfo::exists(QDir(FolderPath(ioItem.Folder())).filePath(name)))
            name = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') + ItemFileSuffix(ioItem.Kind());
    }
    const QString path = ItemPath(ioItem.Folder(), name);
    // An item that already has an EntryID must still have its file: one deleted meanwhile is
    // reported, not made again.
    if (!ioItem.EntryID.isEmpty() && !QFileInfo::exists(path))
        throw EPimError(PimItemMissingText().toStdString());
    // An unreadable item holds none of its file's values, so writing it would replace the contents
    // with an empty entry.
    if (ioItem.Unreadable)
        throw EPimError(PimUnreadableItemText(ioItem.Name()).toStdString());
    const QByteArray text = ItemToText(ioItem, ioItem.Uid);
    // QSaveFile writes beside the target and swaps it in at commit, so a failed write leaves the
    // old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0 || !file.commit())
        throw EPimError(PimFolderErrorText(FolderPath(ioItem.Folder())).toStdString());
    // Set only after the commit: after a failure a new item still has no EntryID and counts as new
    // on the next try.
    ioItem.EntryID = name;
    ioItem.Source = text;
    ioItem.Tag = ContentTag(text);
    ioItem.StoredTime = WrittenAt(QFileInfo(path));
}

QString TPimFolderStore::Identity() const
{
    // Absolute and cleaned, so that different spellings of one root give one identity:
    // "/data/x/../pim/" becomes "folder:/data/pim".
    return QStringLiteral("folder:") + QDir::cleanPath(QFileInfo(m_Root).absoluteFilePath());
}

void TPimFolderStore::RemoveItem(const TPimItem& iItem)
{
    const QString path = ItemPath(iItem.Folder(), iItem.EntryID);
    if (!QFile::remove(path))
        throw EPimError(PimItemMissingText().toStdString());
}

} // namespace Pim
