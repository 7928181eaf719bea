#pragma once
// The user editor (user administration).
#include <QString>
#include <memory>

class UserEditorService {
public:
    virtual ~UserEditorService() = default;
    // The user's own entry, modal.
    virtual void ShowUserEdit(const QString& user) = 0;
};

class UserEditorStandIn : public UserEditorService {
public:
    void ShowUserEdit(const QString& user) override;   // says that it is not there yet
};

namespace Services {
UserEditorService& UserEditor();
std::unique_ptr<UserEditorService> Install(std::unique_ptr<UserEditorService> service);
}
