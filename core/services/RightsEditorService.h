#pragma once
// The rights of one database account (data access): its privileges on the
// database's tables and procedures, and the editor of the program's own
// rights and module flags. The user list opens both modally.
#include <QString>
#include <memory>

class RightsEditorService {
public:
    virtual ~RightsEditorService() = default;
    // The database privileges of the account, modal.
    virtual void ShowUserDatabaseRights(const QString& user) = 0;
    // The rights editor (the window of class RightsFormClass, created into
    // RightsForm) for the account in RightsUser, modal.
    virtual void ShowUserRights() = 0;
};

namespace Services {
RightsEditorService& RightsEditor();
std::unique_ptr<RightsEditorService> Install(std::unique_ptr<RightsEditorService> service);
}
