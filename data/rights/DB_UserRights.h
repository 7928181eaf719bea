#pragma once
// What the logged-in user may do inside the program: the rights and module
// flags of his row in the users table T_UR00001 ('T' = on), read once after
// the first tenant is opened, and the visibility conditions that list
// windows append to their queries after MANDATFilter: the confidentiality
// conditions (records marked confidential only for their creator, unless the
// user may see them) and the conditions over private records and over the
// users whose appointments and to-dos the logged-in user may read. `user` in
// the conditions is the SQL context variable of the logged-in database user;
// the names of other users enter them quoted.
#include <QList>
#include <QString>

#include <functional>

class TDataSet;
class TDataSource;

// --- rights and module flags (false until LoadUserRights)
extern bool UserINFSEN; // send information mails about appointments and to-dos
extern bool UserACCEPT; // acceptance handling of appointments and to-dos
extern bool UserRIGEXP; // print and export lists
extern bool UserRIGVER; // see confidential records
extern bool UserRIGEMA; // edit mail settings and mail accounts
extern bool UserMODTIM; // module time recording
extern bool UserMODATR; // module user-defined attributes
extern bool UserMODKAM; // module marketing campaigns
extern bool UserMODINT; // module web pages
extern bool UserMODPRJ; // module projects
extern bool UserMODART; // module products
extern bool UserMODFIN; // module financial planning
extern bool UserMODFAK; // module offers and invoices
extern bool UserMODARC; // module archive
extern bool UserMODANA; // module analyses
extern bool UserMODUSR; // module users
extern bool UserMODSTS; // module hour rates and staff times

// --- visibility conditions (empty until set)
extern QString ConfidentialFilter;
extern QString ConfidentialFilterA;
extern QString PrivateFilter;
extern QString PrivateFilterA;
extern QString ReadableUsersFilter;
extern QString ReadableUsersFilterA;
extern QString ReadableParticipantsFilter;
extern QString ParticipantPrivateFilter;
extern QString ParticipantPrivateFilterA;
extern QString ParticipantPrivateFilterB;

// One row of the rights list P_UR00002A: a user and the logged-in user's
// right on his appointments and to-dos ("Read", "ReadWrite" or none).
struct TUserRight {
    QString DESUSR;
    QString RIGHTO;
};

// Every flag off and every condition empty, as before the first tenant.
void ClearUserRights();
// Reads the flags of the logged-in user's row on the main data module's
// query and sets the two confidentiality conditions; SYSDBA always holds
// RIGEXP, RIGVER and RIGEMA; without a row every other flag is off.
void LoadUserRights();
// Sets the private and readable-user conditions from the rows of the rights
// list, in their order; only the rows with the right "Read" or "ReadWrite"
// count. With no such row the lists match nobody.
void SetVisibilityFilters(const QList<TUserRight>& rows);
// The same from the rows of the rights list as the data module's query
// P_UR00002A read them; the query stays on its first row.
void SetVisibilityFiltersFrom(TDataSet* dataSet);
// For SYSDBA: inserts his row into T_UR00001 when there is none (not
// committed here; the next commit retaining takes it along).
void EnsureSysdbaRow();
// Whether the logged-in user may change data of the other user in the
// current tenant; without the right and with iMessage the notice "Sie haben
// keine Schreibrechte für diesen Benutzer.".
bool HasUserWriteRight(const QString& iUser, bool iMessage);
bool CheckUserWriteRight(const QString& iUser);

// The selection dialog of the list toolkit over a data source, which the
// toolkit sets when it is linked: shows the rows with the number column and
// one extra column, the preselected value chosen, "Keine Auswahl" offered
// with iNoSelection and several rows with iMultiSelect; it sets
// LastDialogResult and keeps the choice for the caller. Until then it is
// not there (Services::NotInstalled).
using TSelectDialog = std::function<void(TDataSource* iDataSource, const QString& iNumberField,
                                         const QString& iExtraField, const QString& iPreselected, bool iNoSelection,
                                         bool iMultiSelect)>;
extern TSelectDialog ShowSelectDialog;

// The user picker over the main data module's users table, which it opens
// unfiltered and read-only (it stays so until it is opened again). True
// unless the dialog was cancelled ("Keine Auswahl" is a choice).
bool SelectUser(const QString& iPreselected, bool iNoSelection, bool iMultiSelect);
