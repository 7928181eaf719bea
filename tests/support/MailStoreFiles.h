#pragma once
// The local mail store in tests: message files and the index file written
// as the program finds them, and a store over a private mail folder.
// Header only: the mail tests include it, the support library does not
// depend on the mail subsystem.
#include "core/util/Globals.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/UN_MailLocal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace KcTest {

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The index file "Database/Files.txt" of MailFolder with the folder and mail
// lines given (fields separated by TAB).
inline void WriteMailIndex(const QStringList& folderLines, const QStringList& mailLines)
{
    QByteArray bytes("\xEF\xBB\xBF");
    QStringList lines;
    lines << MailIndexFolderSection() << folderLines << MailIndexFileSection() << mailLines << MailIndexEndSection();
    for (const QString& l : lines)
        bytes += l.toUtf8() + "\r\n";
    WriteFile(TUN_MailLocal_Form::IndexFileName(), bytes);
}

// A private mail folder (MailFolder) with its subfolders and the store
// (UN_MailLocal_Form) over it, for one test function.
class LocalMailStore {
public:
    LocalMailStore()
    {
        MailFolder = m_dir.path();
        CreateMailFolders(MailFolder);
        Store = std::make_unique<TUN_MailLocal_Form>();
        UN_MailLocal_Form = Store.get();
    }
    ~LocalMailStore()
    {
        if (UN_MailLocal_Form == Store.get())
            UN_MailLocal_Form = nullptr;
    }
    LocalMailStore(const LocalMailStore&) = delete;
    LocalMailStore& operator=(const LocalMailStore&) = delete;
    std::unique_ptr<TUN_MailLocal_Form> Store;

private:
    QTemporaryDir m_dir;
};

} // namespace KcTest
