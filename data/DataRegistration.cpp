/*
 * Connects the data subsystem to the interfaces of the core. Small adapter classes implement the
 * core's services by forwarding to free functions and globals, and RegisterDataSubsystem installs
 * them next to the factories for service modules and working windows. The factory of the main data
 * module also fills MainConnector, which the login and the queries work through, so that module
 * has to be created before they are used.
 */
#include "data/DataRegistration.h"

#include <QHash>

#include "core/util/IBConnector.h"
#include "core/app/ServiceModules.h"
#include "core/app/WorkingWindows.h"
#include "core/services/CatalogueService.h"
#include "core/services/LoginService.h"
#include "core/services/RightsService.h"
#include "core/services/TenantService.h"
#include "core/services/UserEditorService.h"
#include "data/services/DB_Events.h"
#include "data/connection/DB_Catalogue.h"
#include "data/connection/DB_Interbase.h"
#include "data/services/DB_InterbaseLocal.h"
#include "data/tenant/DB_MANDAT.h"
#include "data/setup/FM_Setup.h"
#include "core/app/WorkingWindows.h"
#include "data/rights/DB_UserRights.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/connection/Global_IBLoginCrypt.h"
#include "data/connection/Global_IBSettings.h"
#include "data/reorganize/SY_Reorganize.h"
#include "data/exchange/Global_IBExportImport.h"
#include "core/services/ImportService.h"
#include <QCheckBox>
#include "data/users/Global_UserEdit.h"
#include "data/users/UR_MasterData.h"
#include "data/users/Global_MailAccount.h"
#include "data/users/Global_User.h"
#include "data/users/Global_UserDatabase.h"
#include "data/users/SY_UserRights.h"
#include "core/services/MailAccountDialogService.h"
#include "core/services/RightsEditorService.h"
#include "core/util/Globals.h"
#include "platform/ib/DataSet.h"

namespace {

// The methods are named like the functions they forward to. The leading :: is needed: without it a
// call such as LoadLogin() would find the method itself and recurse without end.
class DataLogin : public LoginService {
public:
    void LoadConnectionSettings(TIBConnector& c) override { ::LoadConnectionSettings(c); }
    void SaveConnectionSettings(TIBConnector& c) override { ::SaveConnectionSettings(c); }
    void LoadLogin() override { ::LoadLogin(); }
    void SaveMainConnectionSettings() override { ::SaveMainConnectionSettings(); }
    IBTransaction* MainTransaction() override { return MainConnector.Transaction; }
    QString UserName() override { return MainConnector.User; }
};

class DataCatalogue : public CatalogueService {
public:
    // The rules are the same for every database: built once per run.
    void CreateImportRules() override
    {
        // The function called below appends to ImportRules, so a second run would double the list.
        // Once ResetCatalogueGlobals has put the list back to its empty start value, the next call
        // builds it again.
        if (ImportRules.isEmpty())
            ::CreateImportRules();
    }
    // Unlike the import rules, the catalogue is rebuilt at each call, since the version it reads
    // belongs to the connected database.
    void LoadDatabaseCatalogue() override { ::LoadDatabaseCatalogue(); }
};

class DataTenant : public TenantService {
public:
    void ShowTenantDialogStart() override { ::ShowTenantDialogStart(); }
    void ShowTenantDialog() override { ::ShowTenantDialog(); }
};

class DataRights : public RightsService {
public:
    void LoadUserRights() override { ::LoadUserRights(); }
    // The method hides the global of the same name inside this class, hence the :: here and in the
    // table of UserFlag.
    bool UserMODKAM() override { return ::UserMODKAM; }
    bool UserMODARC() override { return ::UserMODARC; }
    bool UserFlag(const QString& flag) override
    {
        // The table is built once, at the first call, but holds the addresses of the flags and not
        // their values. Rights loaded later are therefore seen without rebuilding it. A new right
        // needs an entry here to be found by name.
        static const QHash<QString, const bool*> flags{
            {QStringLiteral("INFSEN"), &UserINFSEN}, {QStringLiteral("ACCEPT"), &UserACCEPT},
            {QStringLiteral("RIGEXP"), &UserRIGEXP}, {QStringLiteral("RIGVER"), &UserRIGVER},
            {QStringLiteral("RIGEMA"), &UserRIGEMA}, {QStringLiteral("MODTIM"), &UserMODTIM},
            {QStringLiteral("MODATR"), &UserMODATR}, {QStringLiteral("MODKAM"), &::UserMODKAM},
            {QStringLiteral("MODINT"), &UserMODINT}, {QStringLiteral("MODPRJ"), &UserMODPRJ},
            {QStringLiteral("MODART"), &UserMODART}, {QStringLiteral("MODFIN"), &UserMODFIN},
            {QStringLiteral("MODFAK"), &UserMODFAK}, {QStringLiteral("MODARC"), &::UserMODARC},
            {QStringLiteral("MODANA"), &UserMODANA}, {QStringLiteral("MODUSR"), &UserMODUSR},
            {QStringLiteral("MODSTS"), &UserMODSTS}};
        // The name is looked up in upper case, so "modart" finds MODART. An unknown name gives a
        // null pointer and with it false: the right counts as not granted.
        const bool* f = flags.value(flag.toUpper());
        return f && *f;
    }
};

class DataUserEditor : public UserEditorService {
public:
    void ShowUserEdit(const QString& user) override { ::ShowUserEdit(user); }
};

class DataRightsEditor : public RightsEditorService {
public:
    void ShowUserDatabaseRights(const QString& user) override { ::ShowUserDatabaseRights(user); }
    // The interface passes no user, so the names come from the global RightsUser as it stands at
    // the call; it has to be filled before.
    void ShowUserRights() override
    {
        ::ShowUserRights(RightsUser.UserName, RightsUser.FirstName, RightsUser.LastName, RightsUser.MiddleName);
    }
};

class DataMailAccountDialog : public MailAccountDialogService {
public:
    bool EditAccount(TDataSet* iMemTable, bool iInsert) override
    {
        // The dialog function takes a data source, so the table is wrapped in one that lives only
        // for this call; nothing may keep its address afterwards.
        TDataSource source(iMemTable);
        return EditMailAccount(&source, iInsert);
    }
};

// The tenant dialog's import: the export/import window made without being
// shown, told to keep the program running, its import run, and gone again.
class DataImport : public ImportService {
public:
    void ImportDatabase() override
    {
        TGlobal_IBExportImport_Form form;
        // Has to be checked before the next line, which runs the import directly.
        form.CheckNoRestart->setChecked(true);
        form.ButtonImportClick();
    }
};

} // namespace

// Hands over factories rather than finished modules and windows, each under the name it is asked
// for by. Only the service adapters are created here.
void RegisterDataSubsystem()
{
    RegisterServiceModule(QStringLiteral("TGlobal_DBFunctions_Form"), [] {
        Global_DBFunctions_Form = new TGlobal_DBFunctions_Form();
        return Global_DBFunctions_Form;
    });
    // Besides setting its global, this factory completes the main connector. ConnectDatabase uses
    // both pointers without testing them, so a login before this module exists would fail.
    RegisterServiceModule(QStringLiteral("TDB_Interbase_Form"), [] {
        DB_Interbase_Form = new TDB_Interbase_Form();
        MainConnector.Database = DB_Interbase_Form->IBDatabase_;
        MainConnector.Transaction = DB_Interbase_Form->IBTransaction_;
        // The function is stored here, not called.
        DB_Interbase_Form->BuildVisibilityFilters = SetVisibilityFiltersFrom;
        return DB_Interbase_Form;
    });
    RegisterServiceModule(QStringLiteral("TDB_InterbaseLocal_Form"), [] {
        DB_InterbaseLocal_Form = new TDB_InterbaseLocal_Form();
        return DB_InterbaseLocal_Form;
    });
    RegisterServiceModule(QStringLiteral("TDB_Events_Form"), [] {
        DB_Events_Form = new TDB_Events_Form();
        return DB_Events_Form;
    });
    // The window factories set no global: each call makes a new window and passes it to the
    // caller.
    RegisterWorkingWindow(QStringLiteral("SY_Reorganize"), [] { return new TSY_Reorganize_Form; });
    RegisterWorkingWindow(QStringLiteral("Global_IBExportImport"), [] { return new TGlobal_IBExportImport_Form; });
    RegisterWorkingWindow(QStringLiteral("FM_Setup"), CreateSetupForm);
    // Install takes over the ownership of each adapter. The adapters have no fields and look at
    // the globals only when called, so they can be installed before a connection exists.
    Services::Install(std::make_unique<DataLogin>());
    Services::Install(std::make_unique<DataCatalogue>());
    Services::Install(std::make_unique<DataTenant>());
    Services::Install(std::make_unique<DataRights>());
    Services::Install(std::make_unique<DataUserEditor>());
    Services::Install(std::make_unique<DataRightsEditor>());
    Services::Install(std::make_unique<DataMailAccountDialog>());
    Services::Install(std::make_unique<DataImport>());
    RegisterWorkingWindow(QStringLiteral("UR_MasterData"), [] { return new TUR_MasterData_Form; });
    RegisterWorkingWindow(QStringLiteral("Global_User"), [] { return new TGlobal_User_Form; });
}
