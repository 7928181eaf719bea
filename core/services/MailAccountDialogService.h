#pragma once
// The dialog "E-Mail Konto" of one mail account (data access and
// administration): the user editor opens it on a row of its in-memory table
// of mail accounts, never on the database table.
#include <memory>

class TDataSet;

class MailAccountDialogService {
public:
    virtual ~MailAccountDialogService() = default;
    // Edits the current row of the data set, modal; with iInsert a new row
    // with the defaults of a new account is inserted first. True after OK
    // (the row posted); otherwise the row's changes are cancelled (a new row
    // goes). LastDialogResult tells the same.
    virtual bool EditAccount(TDataSet* iMemTable, bool iInsert) = 0;
};

namespace Services {
MailAccountDialogService& MailAccountDialog();
std::unique_ptr<MailAccountDialogService> Install(std::unique_ptr<MailAccountDialogService> service);
}
