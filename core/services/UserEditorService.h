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

namespace Services {
UserEditorService& UserEditor();
std::unique_ptr<UserEditorService> Install(std::unique_ptr<UserEditorService> service);
}
