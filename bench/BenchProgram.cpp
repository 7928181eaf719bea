/*
 * Fills the globals that a logged-in session would have set, so that program windows can run
 * inside a benchmark. Binding and unbinding form a pair: the database and the transaction are
 * borrowed and have to stay alive between the two calls, while the database functions object is
 * created and deleted here.
 */
#include "BenchProgram.h"

#include "core/app/Global_Bar.h"
#include "core/services/LoginService.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"

#include <memory>

namespace {

class BenchLogin : public LoginStandIn {
public:
    explicit BenchLogin(IBTransaction* transaction) : m_transaction(transaction) {}
    IBTransaction* MainTransaction() override { return m_transaction; }

private:
    IBTransaction* m_transaction;
};

} // namespace

void BenchBindProgram(IBDatabase* iDatabase, IBTransaction* iTransaction)
{
    Services::Install(std::make_unique<BenchLogin>(iTransaction));
    MainConnector.Database = iDatabase;
    MainConnector.Transaction = iTransaction;
    MainConnector.User = QStringLiteral("SYSDBA");
    CurrentMANDAT = 1;
    // The filter text repeats the tenant number set above, so the two have to be changed together.
    MANDATFilter = QStringLiteral("MANDAT = 1");
    SetVisibilityFilters({});
    Global_DBFunctions_Form = new TGlobal_DBFunctions_Form();
    // As the program's start-up: long database work shows the progress
    // window with "Abbrechen".
    InstallLongWorkWindow();
}

void BenchUnbindProgram()
{
    delete Global_DBFunctions_Form;
    Global_DBFunctions_Form = nullptr;
    MainConnector.Database = nullptr;
    MainConnector.Transaction = nullptr;
}
