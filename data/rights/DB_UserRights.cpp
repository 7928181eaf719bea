/*
 * Turns the logged-in user's rights into process-wide flags and SQL fragments that queries append
 * to narrow their rows. LoadUserRights reads the flags from T_UR00001 and derives the two
 * confidentiality conditions from UserRIGVER, while SetVisibilityFilters builds the private,
 * readable-user and participant conditions from the rights list. Both overwrite globals, so texts
 * taken from them earlier do not follow a later load. LoadUserRights, EnsureSysdbaRow and
 * HasUserWriteRight share one query object of the main data module, which must exist before they
 * run. ClearUserRights and the registered reset put flags and conditions back to their start
 * values.
 */
#include "data/rights/DB_UserRights.h"
#include "data/DataGlobals.h"

#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "core/language/Translation.h"
#include "core/services/Services.h"
#include "data/connection/DB_Interbase.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/SqlText.h"

#include <utility>

bool UserINFSEN = false;
bool UserACCEPT = false;
bool UserRIGEXP = false;
bool UserRIGVER = false;
bool UserRIGEMA = false;
bool UserMODTIM = false;
bool UserMODATR = false;
bool UserMODKAM = false;
bool UserMODINT = false;
bool UserMODPRJ = false;
bool UserMODART = false;
bool UserMODFIN = false;
bool UserMODFAK = false;
bool UserMODARC = false;
bool UserMODANA = false;
bool UserMODUSR = false;
bool UserMODSTS = false;

// The suffix names the table alias a condition is written for: A for "A.", B for "B.", none for a
// query without an alias. A query has to append the variant that matches its own alias.
QString ConfidentialFilter;
QString ConfidentialFilterA;
QString PrivateFilter;
QString PrivateFilterA;
QString ReadableUsersFilter;
QString ReadableUsersFilterA;
QString ReadableParticipantsFilter;
QString ParticipantPrivateFilter;
QString ParticipantPrivateFilterA;
QString ParticipantPrivateFilterB;

TSelectDialog ShowSelectDialog = [](TDataSource*, const QString&, const QString&, const QString&, bool, bool) {
    Services::NotInstalled("ShowSelectDialog");
};

namespace {

const QString SYSDBA = QStringLiteral("SYSDBA");

// The flags read from the row that the general rights do not include, with
// their columns, in the order of the select.
const std::pair<const char*, bool*> RowFlags[] = {
    {"INFSEN", &UserINFSEN}, {"ACCEPT", &UserACCEPT}, {"MODTIM", &UserMODTIM}, {"MODATR", &UserMODATR},
    {"MODKAM", &UserMODKAM}, {"MODINT", &UserMODINT}, {"MODPRJ", &UserMODPRJ}, {"MODART", &UserMODART},
    {"MODFIN", &UserMODFIN}, {"MODFAK", &UserMODFAK}, {"MODARC", &UserMODARC}, {"MODANA", &UserMODANA},
    {"MODUSR", &UserMODUSR}, {"MODSTS", &UserMODSTS}};
// The general rights that SYSDBA always holds.
const std::pair<const char*, bool*> GeneralRights[] = {
    {"RIGEXP", &UserRIGEXP}, {"RIGVER", &UserRIGVER}, {"RIGEMA", &UserRIGEMA}};

// The query of the main data module on its connection, with a new text.
IBQuery* ModuleQuery(const QStringList& lines)
{
    // This one query object serves several functions here, so each call ends the previous result.
    // A caller must take its values out and close the query before another of them runs.
    IBQuery* q = DB_Interbase_Form->IBQuery_;
    q->Close();
    q->SetSQL(lines);
    return q;
}

// The comparison is exact, so an empty right or a different spelling counts as not readable.
bool IsReadable(const QString& right)
{
    return right == QLatin1String("Read") || right == QLatin1String("ReadWrite");
}

// "(<alias>SYSUSR containing '<u>')" for one readable user.
QString ParticipantCondition(const QString& alias, const QString& user)
{
    // SYSUSR is searched here as a list of names in angle brackets. The brackets belong to the
    // search text so that ANN is not found inside <ANNA>; alias "A." and user ANNA give (A.SYSUSR
    // containing '<ANNA>').
    return QStringLiteral("(") + alias + QStringLiteral("SYSUSR containing ")
        + IBQuotedStr(QLatin1Char('<') + user + QLatin1Char('>')) + QStringLiteral(")");
}

QString ParticipantPrivate(const QString& alias, const QString& participants)
{
    // Two halves must both hold: the record is open to the user (he is SYSDBA, takes part, or
    // PRIVAT is 'F'), and the participants condition is met. The extra brackets around the first
    // half keep its "or" parts from escaping the "and".
    return QStringLiteral(" and ((('SYSDBA' = user) or (") + alias
        + QStringLiteral("SYSUSR containing '<' || user || '>') or (") + alias + QStringLiteral("PRIVAT = 'F')) and (")
        + participants + QStringLiteral("))");
}

QString ReadableUsers(const QString& alias, const QString& users)
{
    // A row passes for SYSDBA, for its own user, or when it is not private and belongs to a listed
    // user. The list stands unquoted inside "in (...)", so its names must arrive already quoted
    // and it must not be empty.
    return QStringLiteral(" and  (('SYSDBA' = user) or (") + alias + QStringLiteral("SYSUSR = user) or ((") + alias
        + QStringLiteral("PRIVAT = 'F') and (") + alias + QStringLiteral("SYSUSR in (") + users
        + QStringLiteral(")))) ");
}

QString Private(const QString& alias)
{
    return QStringLiteral(" and  (('SYSDBA' = user) or (") + alias + QStringLiteral("SYSUSR = user) or  (") + alias
        + QStringLiteral("PRIVAT = 'F')) ");
}

} // namespace

void ClearUserRights() { kc::data::ResetUserRightsGlobals(); }

void LoadUserRights()
{
    // Everything is set before the query runs, so a user without a row ends with these flags off
    // and not with those of an earlier load.
    for (const auto& [column, flag] : RowFlags)
        *flag = false;
    for (const auto& [column, flag] : GeneralRights)
        *flag = LoggedInAsSYSDBA();

    QStringList columns;
    // Both tables drive the select list as well as the assignment below, so a new flag needs just
    // one entry. Values are fetched by column name, which leaves the order of the columns without
    // effect.
    for (const auto& [column, flag] : GeneralRights)
        columns << QString::fromLatin1(column);
    for (const auto& [column, flag] : RowFlags)
        columns << QString::fromLatin1(column);
    IBQuery* q = ModuleQuery({QStringLiteral("select"), QStringLiteral("  ") + columns.join(QStringLiteral(", ")),
                              QStringLiteral("from  T_UR00001"), QStringLiteral("where SYSUSR = user")});
    q->Open();
    q->First();
    if (!q->IsEmpty()) {
        const auto on = [q](const char* column) {
            // Only the exact text "T" switches a flag on; an empty field counts as off.
            return q->FieldByName(QString::fromLatin1(column))->AsString() == QLatin1String("T");
        };
        for (const auto& [column, flag] : RowFlags)
            *flag = on(column);
        // For SYSDBA the general rights were set above and must not be overwritten by his row,
        // which EnsureSysdbaRow creates with nothing but the name filled in.
        if (!LoggedInAsSYSDBA())
            for (const auto& [column, flag] : GeneralRights)
                *flag = on(column);
    }
    // This has to follow the reading of the flags, because UserRIGVER decides it. With the right
    // the conditions are empty and restrict nothing. The texts begin with "and" without a leading
    // blank, unlike the other conditions, so the query text before them must end in white space.
    if (UserRIGVER) {
        ConfidentialFilter.clear();
        ConfidentialFilterA.clear();
    } else {
        ConfidentialFilter = QStringLiteral("and ((VERTRA = 'F') or (CREUSR = user))");
        ConfidentialFilterA = QStringLiteral("and ((A.VERTRA = 'F') or (A.CREUSR = user))");
    }
    q->Close();
}

void SetVisibilityFiltersFrom(TDataSet* dataSet)
{
    QList<TUserRight> rows;
    // Controls are detached during the scan so that they do not follow the cursor through every
    // row. They are attached again only after the cursor is back on the first row.
    dataSet->DisableControls();
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        rows << TUserRight{dataSet->FieldByName(QStringLiteral("DESUSR"))->AsString(),
                           dataSet->FieldByName(QStringLiteral("RIGHTO"))->AsString()};
    dataSet->First();
    dataSet->EnableControls();
    SetVisibilityFilters(rows);
}

void SetVisibilityFilters(const QList<TUserRight>& rows)
{
    QStringList users, participants, participantsA, participantsB;
    QString readableParticipants;
    // One pass builds all the lists. With ANNA on "Read", BERT without a right and CARL on
    // "ReadWrite", users becomes 'ANNA','CARL' and each participant list gets two conditions.
    for (const TUserRight& row : rows) {
        if (!IsReadable(row.RIGHTO))
            continue;
        users << IBQuotedStr(row.DESUSR);
        // Each part brings its own leading " or ", since it is appended behind the SYSDBA test
        // further down. Without a readable user the text stays empty and that test alone remains,
        // so no "1 = 0" is needed there.
        readableParticipants += QStringLiteral(" or ") + ParticipantCondition(QString(), row.DESUSR);
        participants << ParticipantCondition(QString(), row.DESUSR);
        participantsA << ParticipantCondition(QStringLiteral("A."), row.DESUSR);
        participantsB << ParticipantCondition(QStringLiteral("B."), row.DESUSR);
    }
    // Without a readable user the lists match nobody (an empty list would be
    // refused by the database).
    const QString userList = users.isEmpty() ? QStringLiteral("NULL") : users.join(QLatin1Char(','));
    const auto joined = [](const QStringList& list) {
        return list.isEmpty() ? QStringLiteral("1 = 0") : list.join(QStringLiteral(" or "));
    };
    // Two blanks stand in for the alias, so the column names remain unqualified.
    PrivateFilter = Private(QStringLiteral("  "));
    PrivateFilterA = Private(QStringLiteral("A."));
    ReadableUsersFilter = ReadableUsers(QStringLiteral("  "), userList);
    ReadableUsersFilterA = ReadableUsers(QStringLiteral("A."), userList);
    ReadableParticipantsFilter = QStringLiteral(" and  (('SYSDBA' = user)") + readableParticipants + QStringLiteral(")");
    ParticipantPrivateFilter = ParticipantPrivate(QStringLiteral("  "), joined(participants));
    ParticipantPrivateFilterA = ParticipantPrivate(QStringLiteral("A."), joined(participantsA));
    ParticipantPrivateFilterB = ParticipantPrivate(QStringLiteral("B."), joined(participantsB));
}

void EnsureSysdbaRow()
{
    // Other users leave before the shared query is touched.
    if (!LoggedInAsSYSDBA())
        return;
    IBQuery* q = ModuleQuery({QStringLiteral("select    "), QStringLiteral("  count(*)"),
                              QStringLiteral("from  T_UR00001 A"), QStringLiteral("where A.SYSUSR = 'SYSDBA'")});
    // A count without grouping yields exactly one row, so its first field can be read without a
    // test for an empty result.
    q->Open();
    const int count = q->Fields().first()->AsInteger();
    q->Close();
    if (count == 0) {
        IBSQL* s = DB_Interbase_Form->IBSQL_();
        s->SetSQL(QStringLiteral("insert into T_UR00001\n( SYSUSR ) values ('SYSDBA')"));
        try {
            s->ExecQuery();
        } catch (const EIBError& e) {
            // The statement is closed on both ways out of the handler. A unique violation or lock
            // conflict ends quietly, and any other database error goes on to the caller.
            s->Close();
            // Another SYSDBA workplace has just made the row.
            if (e.IsUniqueViolation() || e.IsLockConflict())
                return;
            throw;
        }
        s->Close();
        // Committed at once: until then the row would block every other
        // SYSDBA workplace that opens a tenant.
        DB_Interbase_Form->Transaction()->CommitRetaining();
    }
}

bool HasUserWriteRight(const QString& iUser, bool iMessage)
{
    // The bare word user is resolved by the database, whereas iUser is quoted as a literal. Tenant
    // 3 and user ANNA give from P_UR00002B(3,user,'ANNA','F') A.
    IBQuery* q = ModuleQuery({QStringLiteral("select    "), QStringLiteral("  A.HASRIG"),
                              QStringLiteral("from P_UR00002B(") + QString::number(CurrentMANDAT)
                                  + QStringLiteral(",user,") + IBQuotedStr(iUser) + QStringLiteral(",'F') A")});
    q->Open();
    const bool right = q->FieldByName(QStringLiteral("HASRIG"))->AsString() == QLatin1String("T");
    q->Close();
    // The query is closed before the message appears, so the shared object is free while the box
    // is open.
    if (!right && iMessage)
        ShowMessage(TranslateText(QStringLiteral("Sie haben keine Schreibrechte für diesen Benutzer.")));
    return right;
}

bool CheckUserWriteRight(const QString& iUser) { return HasUserWriteRight(iUser, true); }

bool SelectUser(const QString& iPreselected, bool iNoSelection, bool iMultiSelect)
{
    // The table is closed first because its filter and read-only state are changed before it is
    // opened again. Any filter or position it had before is not restored afterwards.
    IBTable* users = DB_Interbase_Form->T_UR00001;
    users->Close();
    users->Filtered = false;
    users->Filter.clear();
    users->ReadOnly = true;
    users->Open();
    ShowSelectDialog(DB_Interbase_Form->DataSourceOf(QStringLiteral("T_UR00001")), QStringLiteral("SYSUSR"),
                     QStringLiteral("CALC_Name"), iPreselected, iNoSelection, iMultiSelect);
    // The result comes from the global LastDialogResult, which the installed dialog must have set
    // during the call above.
    return LastDialogResult != DialogResult::Cancelled;
}

// --- start values ------------------------------------------------------------

namespace {
// Definitions within one source file are initialised from top to bottom, so this must stay below
// the variables it captures. A new flag or condition has to be added here too, or a reset will
// leave its old value. ShowSelectDialog is not listed, so an installed dialog survives a reset.
const kc::platform::TStartValues UserRightsStartValues(
    UserINFSEN, UserACCEPT, UserRIGEXP, UserRIGVER, UserRIGEMA, UserMODTIM, UserMODATR, UserMODKAM, UserMODINT,
    UserMODPRJ, UserMODART, UserMODFIN, UserMODFAK, UserMODARC, UserMODANA, UserMODUSR, UserMODSTS,
    ConfidentialFilter, ConfidentialFilterA, PrivateFilter, PrivateFilterA, ReadableUsersFilter,
    ReadableUsersFilterA, ReadableParticipantsFilter, ParticipantPrivateFilter, ParticipantPrivateFilterA,
    ParticipantPrivateFilterB);
}

void kc::data::ResetUserRightsGlobals() { UserRightsStartValues.Restore(); }

namespace {
// The constant exists for its initialiser, which registers the reset under "data" at program
// start.
const bool UserRightsResetAdded = kc::platform::AddGlobalsReset("data", &kc::data::ResetUserRightsGlobals);
}
