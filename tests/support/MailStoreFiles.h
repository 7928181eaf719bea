#pragma once
// The local mail store in tests: message files and the index file written
// as the program finds them, and a store over a private mail folder.
// Header only: the mail tests include it, the support library does not
// depend on the mail subsystem.
#include "core/util/Globals.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/UN_MailLocal.h"

#include "platform/ib/MemTable.h"

#include <QFile>
#include <QSslConfiguration>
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

// A message file in MailFolder with its index row (folder, sender), the
// index saved; the file's name, empty when it could not be written.
inline QString WriteIndexedMail(const QString& name, const QByteArray& bytes, int folder, const QString& from)
{
    QFile f(TUN_MailLocal_Form::MailFilePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    f.close();
    TMailIndexRow row;
    row.EMAFIL = name;
    row.EMAFOL = folder;
    row.EMAFRO = from;
    UN_MailLocal_Form->AppendMailIndexRow(row);
    UN_MailLocal_Form->SaveMailDatabase();
    return name;
}

// The message files the index holds in the folder, in the index's order.
inline QStringList IndexFiles(int folder)
{
    QStringList files;
    TMemTable* index = UN_MailLocal_Form->dxMemFile;
    for (index->First(); !index->Eof(); index->Next())
        if (index->FieldByName(QStringLiteral("EMAFOL"))->AsInteger() == folder)
            files << index->FieldByName(QStringLiteral("EMAFIL"))->AsString();
    return files;
}

// The test authority of the local mail servers (KC_MAIL_CA), trusted by
// this process only.
inline void TrustTestMailAuthority()
{
    if (qEnvironmentVariableIsEmpty("KC_MAIL_CA"))
        return;
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(qEnvironmentVariable("KC_MAIL_CA"));
    QSslConfiguration::setDefaultConfiguration(conf);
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
