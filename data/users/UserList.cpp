/*
 * Brings two views of the same accounts together: the accounts the database server knows and the
 * rows of UserTable. LoadUserList asks the server, fills the memory list with names and mail
 * settings, and then calls SyncUserTable, which asks the server again and adds, changes or deletes
 * table rows, committing after each one. MainConnector.Embedded is the state they share:
 * LoadUserList sets it when the server cannot be asked, and from then on the reconciliation does
 * nothing and deletions are refused. DeleteUserAccount changes the server only, so the table row
 * stays until the next reconciliation.
 */
#include "data/users/UserList.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSecurityService.h"
#include "platform/ib/MemTable.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

namespace {

const QString Sysdba = QStringLiteral("SYSDBA");
const QString Sysusr = QStringLiteral("SYSUSR");
const QString Firnam = QStringLiteral("FIRNAM");
const QString Midnam = QStringLiteral("MIDNAM");
const QString Lasnam = QStringLiteral("LASNAM");
const QString Emaadr = QStringLiteral("EMAADR");
const QString Emadir = QStringLiteral("EMADIR");

struct TMailSettings {
    QVariant Address;
    QVariant Directory;
};

// The mail settings of every row of T_UR00001 by account name.
QHash<QString, TMailSettings> MailSettingsByUser(TDataSet* iUsers)
{
    // Without an open data set the result is empty, and the callers then leave the mail fields of
    // their rows unset.
    QHash<QString, TMailSettings> settings;
    if (!iUsers || !iUsers->Active())
        return settings;
    // RecordCount is the loop's bound, so every row is fetched before it is read. Should a name
    // occur twice, the later row replaces the earlier one in the hash.
    iUsers->FetchAll();
    const int user = iUsers->FieldByName(Sysusr)->Index();
    const int address = iUsers->FieldByName(Emaadr)->Index();
    const int directory = iUsers->FieldByName(Emadir)->Index();
    for (int row = 0; row < iUsers->RecordCount(); ++row)
        settings.insert(iUsers->RowValue(row, user).toString(),
                        {iUsers->RowValue(row, address), iUsers->RowValue(row, directory)});
    return settings;
}

// The account names of the rows of T_UR00001, in the table's order.
QStringList HeldUsers(TDataSet* iUsers)
{
    // The names are copied out, so that a caller can delete rows of the data set while it walks
    // the returned list.
    iUsers->FetchAll();
    QStringList names;
    const int user = iUsers->FieldByName(Sysusr)->Index();
    for (int row = 0; row < iUsers->RecordCount(); ++row)
        names << iUsers->RowValue(row, user).toString();
    return names;
}

// A name as the table keeps it: none for an empty one.
QVariant NameValue(const QString& iName) { return iName.isEmpty() ? QVariant() : QVariant(iName); }

// The data set must be in an append or edit; posting is left to the caller.
void SetNames(TDataSet* iUsers, const TIBUserInfo& iAccount)
{
    iUsers->FieldByName(Firnam)->SetValue(NameValue(iAccount.FirstName));
    iUsers->FieldByName(Midnam)->SetValue(NameValue(iAccount.MiddleName));
    iUsers->FieldByName(Lasnam)->SetValue(NameValue(iAccount.LastName));
}

// Spares rows that already agree with the server an edit, a post and a commit. The comparison is
// exact, so a name that differs only in case counts as changed.
bool SameNames(TDataSet* iUsers, const TIBUserInfo& iAccount)
{
    return iUsers->FieldByName(Firnam)->AsString() == iAccount.FirstName
           && iUsers->FieldByName(Midnam)->AsString() == iAccount.MiddleName
           && iUsers->FieldByName(Lasnam)->AsString() == iAccount.LastName;
}

// Commits what is pending but keeps the transaction's context, so the users table can stay open
// between two commits. Without a transaction nothing happens.
void CommitRetaining()
{
    if (MainConnector.Transaction)
        MainConnector.Transaction->CommitRetaining();
}

// Empties the list first, so rows of an earlier load do not remain. The three name fields stay
// unset, and the mail settings too when UserTable has no row for SYSDBA.
void AppendEmbeddedRow(TMemTable* iList)
{
    iList->EmptyTable();
    iList->Append();
    iList->FieldByName(UserListField::UserName)->SetValue(Sysdba);
    const QHash<QString, TMailSettings> mail = MailSettingsByUser(UserTable.data());
    if (const auto found = mail.constFind(Sysdba); found != mail.constEnd()) {
        iList->FieldByName(UserListField::MailAddress)->SetValue(found->Address);
        iList->FieldByName(UserListField::MailDirectory)->SetValue(found->Directory);
    }
    iList->Post();
}

} // namespace

void CreateUserListFields(TMemTable* iList)
{
    const struct {
        const QString& Name;
        int Size;
        const char* Caption;
    } fields[] = {{UserListField::UserName, 80, "Benutzer"},
                  {UserListField::FirstName, 80, "Vorname"},
                  {UserListField::MiddleName, 80, "Mittlerer Name"},
                  {UserListField::LastName, 80, "Nachname"},
                  {UserListField::MailAddress, 200, "E-Mail Adresse"},
                  {UserListField::MailDirectory, 400, "E-Mail Verzeichnis"}};
    for (const auto& f : fields)
        iList->AddField(f.Name, TFieldType::ftString, f.Size)->DisplayLabel = QString::fromUtf8(f.Caption);
    iList->KeyFields = {UserListField::UserName};
}

// The cast gives null both when no service is bound and when the bound object is of another class;
// the callers have to test for it.
IBSecurityService* MainSecurityService() { return qobject_cast<IBSecurityService*>(MainConnector.Security); }


void PrepareUserTable()
{
    TDataSet* users = UserTable.data();
    if (!users)
        return;
    // The data set is closed while its settings change and opened again below.
    users->Close();
    users->ReadOnly = false;
    // A filter left on would hide rows from SyncUserTable, which would take their accounts for new
    // ones and append them a second time.
    if (auto* table = qobject_cast<IBTable*>(users))
        table->Filtered = false;
    users->Open();
    users->FetchAll();
}

void LoadUserList(TMemTable* iList)
{
    TWaitCursor wait;
    if (!iList->Active())
        iList->Open();
    // Refreshed before the mail settings are read below, on the server path as well as on the
    // embedded one.
    if (TDataSet* users = UserTable.data()) {
        if (!users->Active())
            users->Open();
        users->Refresh();
    }
    IBSecurityService* security = MainSecurityService();
    QList<TIBUserInfo> accounts;
    try {
        // This text is not shown: the catch below takes it, like any other failure, as the sign
        // for embedded mode.
        if (!security)
            throw EIBError(TranslateText(QStringLiteral("Die Benutzerverwaltung des Datenbankservers ist nicht erreichbar.")));
        IBSecurityActive active(security);
        accounts = security->DisplayUsers();
    } catch (...) {
        // Embedded mode: the server cannot say which accounts there are.
        if (security)
            security->Deactivate();
        AppendEmbeddedRow(iList);
        MainConnector.Embedded = true;
        return;
    }
    {
        // Read once before the loop, so that each account costs a hash lookup and not a search in
        // the table.
        const QHash<QString, TMailSettings> mail = MailSettingsByUser(UserTable.data());
        // Holds until the end of this block, so the list's controls are back before the
        // reconciliation starts.
        TControlsOff off(iList);
        iList->EmptyTable();
        for (const TIBUserInfo& account : accounts) {
            iList->Append();
            iList->FieldByName(UserListField::UserName)->SetValue(account.UserName);
            iList->FieldByName(UserListField::FirstName)->SetValue(account.FirstName);
            iList->FieldByName(UserListField::MiddleName)->SetValue(account.MiddleName);
            iList->FieldByName(UserListField::LastName)->SetValue(account.LastName);
            if (const auto found = mail.constFind(account.UserName); found != mail.constEnd()) {
                iList->FieldByName(UserListField::MailAddress)->SetValue(found->Address);
                iList->FieldByName(UserListField::MailDirectory)->SetValue(found->Directory);
            }
            iList->Post();
        }
        iList->First();
    }
    // Comes after the list is filled, because new table rows take their mail address from it. An
    // error raised here leaves the list complete.
    SyncUserTable(iList, false);
}

void SyncUserTable(TDataSet* iList, bool iNotice)
{
    TDataSet* users = UserTable.data();
    IBSecurityService* security = MainSecurityService();
    if (MainConnector.Embedded || !LoggedInAsSYSDBA() || !users || !security)
        return;
    {
        TWaitCursor wait;
        try {
            if (!users->Active())
                users->Open();
            users->Refresh();
            QList<TIBUserInfo> accounts;
            {
                IBSecurityActive active(security);
                accounts = security->DisplayUsers();
            }
            // The server keeps account names in upper case; a row is the
            // account's when its name is the same taken that way.
            QHash<QString, TIBUserInfo> server;
            // Server names and table names both go through IBAccountName before they are compared.
            // Example: with ANNA and BERT on the server and BERT and CARL in the table, the first
            // loop appends ANNA, and the second deletes CARL and compares the names of BERT and
            // ANNA.
            for (const TIBUserInfo& account : accounts)
                server.insert(IBAccountName(account.UserName), account);
            QSet<QString> held;
            for (const QString& name : HeldUsers(users))
                held.insert(IBAccountName(name));

            // Accounts made elsewhere get their row.
            for (const TIBUserInfo& account : accounts) {
                if (held.contains(IBAccountName(account.UserName)))
                    continue;
                users->Append();
                users->FieldByName(Sysusr)->SetValue(account.UserName);
                SetNames(users, account);
                // The list is optional. A missing or empty address leaves the column unset instead
                // of storing an empty text.
                if (iList && iList->Active()) {
                    const QVariant address =
                        iList->Lookup(UserListField::UserName, account.UserName, UserListField::MailAddress);
                    if (!address.toString().isEmpty())
                        users->FieldByName(Emaadr)->SetValue(address);
                }
                users->Post();
                // Each row is committed by itself, so a failure at a later account keeps the rows
                // finished before it.
                CommitRetaining();
                // Keeps a second entry with the same account name in the server's answer from
                // getting another row.
                held.insert(IBAccountName(account.UserName));
            }

            // From the last row to the first: the names follow the server,
            // rows of accounts it no longer knows go.
            QStringList names = HeldUsers(users);
            // The list was read anew after the appends and is a copy, so deleting rows does not
            // disturb this walk. Each row is found again by its name, and one that cannot be found
            // is skipped.
            for (auto name = names.crbegin(); name != names.crend(); ++name) {
                if (!users->Locate(Sysusr, *name))
                    continue;
                const auto account = server.constFind(IBAccountName(*name));
                if (account == server.constEnd()) {
                    users->Delete();
                    CommitRetaining();
                } else if (!SameNames(users, *account)) {
                    users->Edit();
                    SetNames(users, *account);
                    users->Post();
                    CommitRetaining();
                }
            }
            users->Refresh();
        } catch (const std::exception& e) {
            // Drops only the row being written at the moment of the error; the changes committed
            // before it stay.
            if (users->Editing())
                users->Cancel();
            throw EIBError(TranslateFormatValue(
                QStringLiteral("Die Benutzertabelle konnte nicht mit dem Datenbankserver abgeglichen werden:\n%s"),
                TApplication::ExceptionText(e)));
        }
    }
    // Stands outside the block above, so the wait cursor is gone when the message appears.
    if (iNotice)
        ShowMessage(TranslateText(QStringLiteral("Fertig")));
}

bool RefusedInEmbeddedMode()
{
    if (!MainConnector.Embedded)
        return false;
    ShowMessage(TranslateText(QStringLiteral("Bei Embedded-Server nicht möglich.")));
    return true;
}

bool DeleteUserAccount(const QString& iName)
{
    if (RefusedInEmbeddedMode())
        return false;
    if (iName.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Kein Benutzer ausgewählt.")));
        return false;
    }
    // Set before the two refusals below, so it names the chosen account even when the deletion
    // does not take place.
    MainConnector.EditUser = iName;
    if (IsSYSDBA(iName)) {
        ShowMessage(TranslateText(QStringLiteral("\"SYSDBA\" kann nicht gelöscht werden.")));
        return false;
    }
    // Both names are brought to the server's form, so another spelling of the logged-in account is
    // refused as well.
    if (IBAccountName(iName) == IBAccountName(MainConnector.User)) {
        ShowMessage(TranslateFormatValue(QStringLiteral("Sie sind als \"%s\" angemeldet. Löschen nicht möglich."), iName));
        return false;
    }
    if (!AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
        return false;
    IBSecurityService* security = MainSecurityService();
    // Created after the question, so the user does not answer it under a wait cursor.
    TWaitCursor wait;
    try {
        // Unlike in LoadUserList, a missing service does not switch to embedded mode here: the
        // catch below puts this text into the message about the failed deletion.
        if (!security)
            throw EIBError(TranslateText(QStringLiteral("Die Benutzerverwaltung des Datenbankservers ist nicht erreichbar.")));
        IBSecurityActive active(security);
        // Values left from an earlier use of the shared service must not go along with this
        // request.
        security->ClearParams();
        security->UserName = iName;
        security->DeleteUser();
    } catch (const std::exception& e) {
        throw EIBError(TranslateFormat(QStringLiteral("Der Benutzer \"%s\" konnte nicht gelöscht werden:\n%s"),
                                       {iName, TApplication::ExceptionText(e)}));
    }
    return true;
}
