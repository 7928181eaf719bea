#pragma once
// The database import of the tenant dialog.
#include <memory>

class ImportService {
public:
    virtual ~ImportService() = default;
    // Runs the import; the program goes on after it.
    virtual void ImportDatabase() = 0;
};

namespace Services {
ImportService& Import();
std::unique_ptr<ImportService> Install(std::unique_ptr<ImportService> service);
}
