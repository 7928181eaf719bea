#pragma once
// The archive: the spreadsheet's function catalogue and the folder tool
// window ("Sammelmappen").
#include <memory>

class QWidget;

class ArchiveService {
public:
    virtual ~ArchiveService() = default;
    // Builds the spreadsheet function catalogue at start-up.
    virtual void InitFormula() = 0;
    // The folder tool window, made at the end of the start-up (or none).
    virtual QWidget* CreateFolderTool() = 0;
};

class ArchiveStandIn : public ArchiveService {
public:
    void InitFormula() override {}
    QWidget* CreateFolderTool() override { return nullptr; }
};

namespace Services {
ArchiveService& Archive();
std::unique_ptr<ArchiveService> Install(std::unique_ptr<ArchiveService> service);
}
