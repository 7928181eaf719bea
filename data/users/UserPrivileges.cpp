/*
 * Shows an account's table and procedure privileges in two memory tables and turns posted changes
 * of them into GRANT and REVOKE statements. Load reads the server's system tables, joins them with
 * the catalogue marks in MainConnector.Infos and remembers the account, so it has to run before
 * any change. The member Item links an edit to its effect: it names the changed field, and the
 * BeforePost handlers take it and run the statements, while a post with an empty Item only stores
 * the row. ApplyPreset goes the same way, row by row. The work runs on Transaction, which is
 * committed after each changed row.
 */
#include "data/users/UserPrivileges.h"

#include "core/language/Global_Language.h"
#include "core/util/IBConnector.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/SqlText.h"

#include <initializer_list>
#include <optional>
#include <utility>

namespace kc::data {

namespace {

// The flag fields hold one of these two texts. When privileges are read back from a row, anything
// but "T" counts as not held.
const QString Yes = QStringLiteral("T");
const QString No = QStringLiteral("F");

// The five privileges of a table row: field, code in RDB$USER_PRIVILEGES,
// word in GRANT and REVOKE, member.
struct TPrivilegeColumn {
    const char* Field;
    QChar Code;
    const char* Word;
    // The pointer to member lets one loop pair the field, the code and the word with the right
    // bool, as in p.*c.Flag.
    bool TTablePrivileges::*Flag;
};
// RowPrivileges, SetRowPrivileges, Load and ApplyTablePrivileges all loop over this table. A
// further privilege would also need its field in the constructor, its word in the revoke statement
// and its place in the lists of five true values.
const TPrivilegeColumn PrivilegeColumns[] = {
    {"Select", QLatin1Char('S'), "select", &TTablePrivileges::Select},
    {"Delete", QLatin1Char('D'), "delete", &TTablePrivileges::Delete},
    {"Insert", QLatin1Char('I'), "insert", &TTablePrivileges::Insert},
    {"Update", QLatin1Char('U'), "update", &TTablePrivileges::Update},
    {"References", QLatin1Char('R'), "references", &TTablePrivileges::References},
};

// This name and Execute serve twice: as the field's name and as the value of Item that says this
// field was changed.
const QString All = QStringLiteral("All");
const QString Execute = QStringLiteral("Execute");
const QString TableName = QStringLiteral("TableName");
const QString ProcedureName = QStringLiteral("ProcedureName");

QString Flag(bool on) { return on ? Yes : No; }

// Finds a part anywhere in the name, not only at its start, and heeds upper and lower case.
bool ContainsAny(const QString& name, std::initializer_list<const char*> parts)
{
    for (const char* p : parts)
        if (name.contains(QLatin1String(p)))
            return true;
    return false;
}

// The logged-in user may change privileges, or the change is refused.
void CheckMayChangePrivileges()
{
    if (!MayChangePrivileges())
        throw EIBError(TranslateText(QStringLiteral("Nur der Administrator (SYSDBA) kann Datenbankrechte ändern.")));
}

// Reads the current row only and leaves "All" out; the caller sets that against the five flags.
TTablePrivileges RowPrivileges(const TDataSet* dataSet)
{
    TTablePrivileges p;
    for (const TPrivilegeColumn& c : PrivilegeColumns)
        p.*c.Flag = dataSet->FieldByName(QLatin1String(c.Field))->AsString() == Yes;
    return p;
}

// The row must be in an edit or append. "All" is not touched, so each caller has to bring it in
// line itself.
void SetRowPrivileges(const TDataSet* dataSet, const TTablePrivileges& p)
{
    for (const TPrivilegeColumn& c : PrivilegeColumns)
        dataSet->FieldByName(QLatin1String(c.Field))->SetAsString(Flag(p.*c.Flag));
}

// What a preset makes of a table row: nothing (nullopt), or the five
// privileges and whether the change counts as one of "All" (else of
// "Select").
struct TPresetTableRow {
    TTablePrivileges Privileges;
    // Becomes the value of Item in ApplyPreset, and so decides whether TablesBeforePost derives
    // the five flags from "All" or "All" from the five flags.
    bool ByAll = false;
};

std::optional<TPresetTableRow> PresetTableRow(TPrivilegePreset preset, const QString& name,
                                              const TCatalogueMarks& marks)
{
    const TTablePrivileges everything{true, true, true, true, true};
    // A table of the program that no account reads directly (a view serves
    // them), not even an administrator's other than SYSDBA.
    if (marks.OtherApp == No && marks.NeedRead == No)
        return TPresetTableRow{TTablePrivileges{}, true};
    // The place of this test matters: after the rule above, so that Admin does not open those
    // tables, and before the next one, so that Admin does reach the tables of other applications.
    if (preset == TPrivilegePreset::Admin)
        return TPresetTableRow{everything, true};
    // The other presets leave such a row as it is: nullopt means no edit and no statement, which
    // is not the same as taking privileges away.
    if (marks.OtherApp != No)
        return std::nullopt;
    // Examples: a table T_ST01 marked NeedWrite gets all five privileges under each preset that
    // comes this far, while T_UR00001 with the same mark gets select alone. Without the mark,
    // Write gives all five on a table T_AB01 but only select on T_ST01, and a preset that does not
    // write gives select on both.
    bool all;
    if (marks.NeedWrite == Yes)
        // The user tables stay select-only, whatever the catalogue marks.
        all = !name.contains(QLatin1String("T_UR"));
    else
        all = preset == TPrivilegePreset::Write && !ContainsAny(name, {"T_ST", "T_SY", "T_UR"});
    TTablePrivileges p;
    if (all)
        p = everything;
    else
        p.Select = true;
    return TPresetTableRow{p, false};
}

// What a preset makes of a procedure row: nothing, or the execute privilege.
std::optional<bool> PresetProcedureRow(TPrivilegePreset preset, const QString& name, const TCatalogueMarks& marks)
{
    // Admin gets every procedure, those of other applications included, so this stands before the
    // test of OtherApp.
    if (preset == TPrivilegePreset::Admin)
        return true;
    if (marks.OtherApp != No)
        return std::nullopt;
    // Only an explicit "F" means not needed; an empty mark gives the privilege too.
    if (marks.NeedExecute != No)
        return true;
    // False is a change as well: the caller posts it and the execute privilege is revoked. Write
    // still gives an unneeded P_AB01 but not P_ST01; a preset that does not write takes both away.
    return preset == TPrivilegePreset::Write && !ContainsAny(name, {"P_ST", "P_SY", "P_UR"});
}

// The statements of one object are committed together, after the last of them. When one fails, the
// exception leaves before the commit, so this function commits no half-done set. The commit also
// covers whatever else is pending on the same transaction.
void RunStatements(IBTransaction* tr, const QStringList& statements)
{
    for (const QString& sql : statements)
        IBSQL::Exec(tr, sql);
    tr->CommitRetaining();
}

} // namespace

TObjectPrivileges ReadAccountPrivileges(IBTransaction* tr, const QString& account)
{
    IBSQL q(tr);
    // With "distinct" a privilege counts once, even when several users granted it.
    q.SetSQL(QStringLiteral("select distinct RDB$RELATION_NAME, RDB$PRIVILEGE from RDB$USER_PRIVILEGES "
                            "where RDB$USER = :USR and RDB$USER_TYPE = 8 order by RDB$RELATION_NAME"));
    q.SetParam(QStringLiteral("USR"), account.trimmed());
    TObjectPrivileges privileges;
    // The one-letter codes of an object are strung together: rows with S and U for one table give
    // a text holding both letters, which Load searches. Names and codes are trimmed, because
    // system columns can come padded with blanks.
    for (q.ExecQuery(); q.Next();)
        privileges[q.Value(0).toString().trimmed()] += q.Value(1).toString().trimmed();
    q.Close();
    return privileges;
}

// The objects come from the privileges of SYSDBA, not from those of the account shown. So a table
// on which the account holds nothing is listed too, with every flag off.
QStringList ReadPrivilegeObjects(IBTransaction* tr, bool procedures)
{
    IBSQL q(tr);
    // The join drops entries whose procedure does not exist, and the package test leaves out
    // procedures inside packages. A system flag that is null counts as 0, an object of the users.
    if (procedures)
        q.SetSQL(QStringLiteral("select distinct P.RDB$RELATION_NAME from RDB$USER_PRIVILEGES P "
                                "join RDB$PROCEDURES O on O.RDB$PROCEDURE_NAME = P.RDB$RELATION_NAME "
                                "and O.RDB$PACKAGE_NAME is null "
                                "where P.RDB$OBJECT_TYPE = 5 and P.RDB$USER = 'SYSDBA' "
                                "and coalesce(O.RDB$SYSTEM_FLAG, 0) = 0 order by 1"));
    else
        q.SetSQL(QStringLiteral("select distinct P.RDB$RELATION_NAME from RDB$USER_PRIVILEGES P "
                                "join RDB$RELATIONS O on O.RDB$RELATION_NAME = P.RDB$RELATION_NAME "
                                "where P.RDB$OBJECT_TYPE = 0 and P.RDB$USER = 'SYSDBA' "
                                "and coalesce(O.RDB$SYSTEM_FLAG, 0) = 0 order by 1"));
    QStringList names;
    for (q.ExecQuery(); q.Next();) {
        const QString name = q.Value(0).toString().trimmed();
        // A second sieve by name, for system and monitoring names that pass the flag test.
        if (!name.contains(QLatin1String("RDB$")) && !name.contains(QLatin1String("TMP$")))
            names << name;
    }
    q.Close();
    return names;
}

TCatalogueMarks CatalogueMarks(const QString& name)
{
    const QString trimmed = name.trimmed();
    // The first entry with exactly this name wins.
    for (const TIBInfos& i : MainConnector.Infos)
        if (i.Name == trimmed)
            return {i.OtherApp, i.Module, i.Info, i.NeedRead, i.NeedWrite, i.NeedExecute};
    // An object the catalogue does not list counts as one of another application. The presets
    // other than Admin therefore leave its privileges alone.
    return {Yes, QString(), QString(), Yes, No, No};
}

bool MayChangePrivileges() { return IsSYSDBA(MainConnector.User); }

void ApplyTablePrivileges(IBTransaction* tr, const QString& account, const QString& table, bool all,
                          const TTablePrivileges& privileges)
{
    // For SYSDBA the call ends quietly, before the check of the logged-in user, so it raises no
    // error.
    if (IsSYSDBA(account))
        return;
    CheckMayChangePrivileges();
    // Object and user names cannot be parameters in GRANT and REVOKE, so they go into the text as
    // quoted identifiers. They are trimmed first, since blanks inside the quotes would belong to
    // the name.
    const QString on = QStringLiteral(" on ") + IBQuotedIdentifier(table.trimmed());
    const QString user = QStringLiteral(" user ") + IBQuotedIdentifier(account.trimmed());
    // Everything is taken away first and the wanted privileges are granted afterwards, so the
    // result does not depend on what was held before. Select and Insert give three statements: the
    // revoke, "grant select" and "grant insert". With no flag set the revoke stands alone.
    QStringList statements{QStringLiteral("revoke select, delete, insert, update, references") + on
                           + QStringLiteral(" from") + user};
    // With "all" set, the five flags are not looked at.
    if (all)
        statements << QStringLiteral("grant all") + on + QStringLiteral(" to") + user;
    else
        for (const TPrivilegeColumn& c : PrivilegeColumns)
            if (privileges.*c.Flag)
                statements << QStringLiteral("grant ") + QLatin1String(c.Word) + on + QStringLiteral(" to") + user;
    RunStatements(tr, statements);
}

void ApplyProcedurePrivilege(IBTransaction* tr, const QString& account, const QString& procedure, bool execute)
{
    if (IsSYSDBA(account))
        return;
    CheckMayChangePrivileges();
    // Begins after the verb, so that the same text serves both "grant" and "revoke".
    const QString on = QStringLiteral(" execute on procedure ") + IBQuotedIdentifier(procedure.trimmed());
    const QString user = QStringLiteral(" user ") + IBQuotedIdentifier(account.trimmed());
    RunStatements(tr, {execute ? QStringLiteral("grant") + on + QStringLiteral(" to") + user
                               : QStringLiteral("revoke") + on + QStringLiteral(" from") + user});
}

// ------------------------------------------------------------------ tables

TUserPrivileges::TUserPrivileges(QObject* parent) : QObject(parent)
{
    // Both memory tables are children of this object and are destroyed with it, so the handlers
    // that capture "this" do not outlive it.
    dxMemTABLES = new TMemTable(this);
    dxMemTABLES->setObjectName(QStringLiteral("dxMemTABLES"));
    const struct {
        const char* Name;
        int Size;
        const char* Label;
    } tableFields[] = {{"OtherApp", 1, "Andere Anwendung"},
                       {"TableName", 80, "Tabelle/View"},
                       {"Module", 50, "Modul"},
                       {"Info", 100, "Info"},
                       {"NeedRead", 1, "Lesen notwendig"},
                       {"NeedWrite", 1, "Schreiben notwendig"},
                       {"All", 1, "Alles"},
                       {"Select", 1, "Lesen"},
                       {"Delete", 1, "Löschen"},
                       {"Insert", 1, "Einfügen"},
                       {"Update", 1, "Ändern"},
                       {"References", 1, "Referenz"}};
    for (const auto& f : tableFields)
        dxMemTABLES->AddField(QLatin1String(f.Name), TFieldType::ftString, f.Size)->DisplayLabel =
            QString::fromUtf8(f.Label);
    dxMemTABLES->KeyFields = QStringList{TableName};
    // The handler also runs for the rows that Load posts; the empty Item keeps it from sending
    // statements for them.
    dxMemTABLES->BeforePost = [this](TDataSet* ds) { TablesBeforePost(ds); };
    dxMemTABLES->Open();

    dxMemPROCED = new TMemTable(this);
    dxMemPROCED->setObjectName(QStringLiteral("dxMemPROCED"));
    const struct {
        const char* Name;
        int Size;
        const char* Label;
    } procedureFields[] = {{"OtherApp", 1, "Andere Anwendung"},  {"ProcedureName", 80, "Prozedur"},
                           {"Module", 50, "Modul"},              {"Info", 100, "Info"},
                           {"NeedExecute", 1, "Ausführen notwendig"}, {"Execute", 1, "Ausführen"}};
    for (const auto& f : procedureFields)
        dxMemPROCED->AddField(QLatin1String(f.Name), TFieldType::ftString, f.Size)->DisplayLabel =
            QString::fromUtf8(f.Label);
    dxMemPROCED->KeyFields = QStringList{ProcedureName};
    dxMemPROCED->BeforePost = [this](TDataSet* ds) { ProceduresBeforePost(ds); };
    dxMemPROCED->Open();
}

TUserPrivileges::~TUserPrivileges() = default;

// Tests the same two conditions that stand before the statements in ApplyTablePrivileges and
// ApplyProcedurePrivilege.
bool TUserPrivileges::Editable() const { return !IsSYSDBA(iActiveUserName) && MayChangePrivileges(); }

void TUserPrivileges::Load(const QString& account)
{
    // Must come first: a value left from an unfinished edit would make the first row posted below
    // run statements on the server.
    Item.clear();
    iActiveUserName = account.trimmed();
    const TObjectPrivileges held = ReadAccountPrivileges(Transaction, iActiveUserName);

    {
        TControlsOff off(dxMemTABLES);
        dxMemTABLES->EmptyTable();
        for (const QString& name : ReadPrivilegeObjects(Transaction, false)) {
            // An object on which the account holds nothing gives an empty text, so all its flags
            // become "F".
            const QString codes = held.value(name);
            const TCatalogueMarks marks = CatalogueMarks(name);
            dxMemTABLES->Append();
            dxMemTABLES->FieldByName(TableName)->SetAsString(name);
            TTablePrivileges p;
            // Example: the codes "SU" set Select and Update to "T" and the other three to "F".
            for (const TPrivilegeColumn& c : PrivilegeColumns)
                p.*c.Flag = codes.contains(c.Code);
            SetRowPrivileges(dxMemTABLES, p);
            dxMemTABLES->FieldByName(All)->SetAsString(Flag(p.All()));
            dxMemTABLES->FieldByName(QStringLiteral("OtherApp"))->SetAsString(marks.OtherApp);
            dxMemTABLES->FieldByName(QStringLiteral("Module"))->SetAsString(marks.Module);
            dxMemTABLES->FieldByName(QStringLiteral("Info"))->SetAsString(marks.Info);
            dxMemTABLES->FieldByName(QStringLiteral("NeedRead"))->SetAsString(marks.NeedRead);
            dxMemTABLES->FieldByName(QStringLiteral("NeedWrite"))->SetAsString(marks.NeedWrite);
            dxMemTABLES->Post();
        }
        dxMemTABLES->First();
    }
    {
        TControlsOff off(dxMemPROCED);
        dxMemPROCED->EmptyTable();
        for (const QString& name : ReadPrivilegeObjects(Transaction, true)) {
            const TCatalogueMarks marks = CatalogueMarks(name);
            dxMemPROCED->Append();
            dxMemPROCED->FieldByName(ProcedureName)->SetAsString(name);
            // X is the code of the execute privilege, the only one a procedure row has.
            dxMemPROCED->FieldByName(Execute)->SetAsString(Flag(held.value(name).contains(QLatin1Char('X'))));
            dxMemPROCED->FieldByName(QStringLiteral("OtherApp"))->SetAsString(marks.OtherApp);
            dxMemPROCED->FieldByName(QStringLiteral("Module"))->SetAsString(marks.Module);
            dxMemPROCED->FieldByName(QStringLiteral("Info"))->SetAsString(marks.Info);
            dxMemPROCED->FieldByName(QStringLiteral("NeedExecute"))->SetAsString(marks.NeedExecute);
            dxMemPROCED->Post();
        }
        dxMemPROCED->First();
    }
}

void TUserPrivileges::TablesBeforePost(TDataSet* dataSet)
{
    // Taken and cleared in one step, before anything can fail. An error from the server thus does
    // not leave the value behind for the next post.
    const QString item = std::exchange(Item, QString());
    if (item.isEmpty())
        return;
    TField* all = dataSet->FieldByName(All);
    TTablePrivileges p = RowPrivileges(dataSet);
    // A change of "All" is spread over the five flags: "T" sets them, anything else clears them.
    // After a change of a single flag it goes the other way, and "All" follows from the five.
    if (item == All) {
        const bool on = all->AsString() == Yes;
        p = on ? TTablePrivileges{true, true, true, true, true} : TTablePrivileges{};
        SetRowPrivileges(dataSet, p);
    } else {
        all->SetAsString(Flag(p.All()));
    }
    // Uses the values worked out above, so the statements match the row that is about to be
    // stored.
    ApplyTablePrivileges(Transaction, iActiveUserName, dataSet->FieldByName(TableName)->AsString(),
                         all->AsString() == Yes, p);
}

void TUserPrivileges::ProceduresBeforePost(TDataSet* dataSet)
{
    const QString item = std::exchange(Item, QString());
    // A post that did not come from a change of "Execute" sends nothing.
    if (item != Execute || IsSYSDBA(iActiveUserName))
        return;
    ApplyProcedurePrivilege(Transaction, iActiveUserName, dataSet->FieldByName(ProcedureName)->AsString(),
                            dataSet->FieldByName(Execute)->AsString() == Yes);
}

void TUserPrivileges::ApplyPreset(TPrivilegePreset preset)
{
    if (IsSYSDBA(iActiveUserName))
        return;
    // Checked before the first row is touched, so a user without the right gets the error even
    // when the preset would change nothing.
    CheckMayChangePrivileges();
    {
        TControlsOff off(dxMemTABLES);
        dxMemTABLES->FetchAll();
        // The loop moves the current row, so its place is kept and restored at the end. It is
        // negative when there is no row to go back to.
        const int current = dxMemTABLES->CurrentRow();
        for (int row = 0; row < dxMemTABLES->RecordCount(); ++row) {
            dxMemTABLES->SetCurrentRow(row);
            const QString name = dxMemTABLES->FieldByName(TableName)->AsString();
            // The marks come from the row, where Load stored them. Only the three that
            // PresetTableRow reads are filled in.
            TCatalogueMarks marks;
            marks.OtherApp = dxMemTABLES->FieldByName(QStringLiteral("OtherApp"))->AsString();
            marks.NeedRead = dxMemTABLES->FieldByName(QStringLiteral("NeedRead"))->AsString();
            marks.NeedWrite = dxMemTABLES->FieldByName(QStringLiteral("NeedWrite"))->AsString();
            const std::optional<TPresetTableRow> change = PresetTableRow(preset, name, marks);
            if (!change)
                continue;
            dxMemTABLES->Edit();
            SetRowPrivileges(dxMemTABLES, change->Privileges);
            // Needed because TablesBeforePost will derive the five flags from "All" for such a
            // row. In the other case it sets "All" itself.
            if (change->ByAll)
                dxMemTABLES->FieldByName(All)->SetAsString(Flag(change->Privileges.All()));
            // Has to be set anew for each row, right before the post, since the handler clears it.
            // Each post runs and commits its own statements, so an error midway leaves the earlier
            // rows changed on the server.
            Item = change->ByAll ? All : QStringLiteral("Select");
            dxMemTABLES->Post();
        }
        if (current >= 0)
            dxMemTABLES->SetCurrentRow(current);
    }
    {
        TControlsOff off(dxMemPROCED);
        dxMemPROCED->FetchAll();
        const int current = dxMemPROCED->CurrentRow();
        for (int row = 0; row < dxMemPROCED->RecordCount(); ++row) {
            dxMemPROCED->SetCurrentRow(row);
            TCatalogueMarks marks;
            marks.OtherApp = dxMemPROCED->FieldByName(QStringLiteral("OtherApp"))->AsString();
            marks.NeedExecute = dxMemPROCED->FieldByName(QStringLiteral("NeedExecute"))->AsString();
            const std::optional<bool> execute =
                PresetProcedureRow(preset, dxMemPROCED->FieldByName(ProcedureName)->AsString(), marks);
            // Tests whether there is a decision, not what it says: an optional holding false goes
            // on to the edit and becomes a revoke.
            if (!execute)
                continue;
            dxMemPROCED->Edit();
            dxMemPROCED->FieldByName(Execute)->SetAsString(Flag(*execute));
            // Without this ProceduresBeforePost would store the flag in the memory table and send
            // nothing to the server.
            Item = Execute;
            dxMemPROCED->Post();
        }
        if (current >= 0)
            dxMemPROCED->SetCurrentRow(current);
    }
}

} // namespace kc::data
