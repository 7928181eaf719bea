#pragma once
// The archive: the spreadsheet's function catalogue, the folder tool
// window ("Sammelmappen") and the document editor of other windows.
#include <memory>

class QWidget;

class ArchiveService {
public:
    virtual ~ArchiveService() = default;
    // Builds the spreadsheet function catalogue at start-up.
    virtual void InitFormula() = 0;
    // The folder tool window, made at the end of the start-up (or none).
    virtual QWidget* CreateFolderTool() = 0;
    // The document editor on document iDOKNUM, shown modally; its result
    // (0 when the document exists afterwards). Until the archive is there,
    // says so and gives 1.
    virtual int EditDocument(QWidget* iParent, int iDOKNUM);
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
