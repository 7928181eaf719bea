#pragma once
// The archive: the spreadsheet's function catalogue, the folder tool
// window ("Sammelmappen"), the document, calculation, text and collection
// editors of other windows, adding records to collections, the
// new-document chooser and the history of a record.
#include <QList>

#include <memory>

class QString;
class QWidget;

class ArchiveService {
public:
    virtual ~ArchiveService() = default;
    // Builds the spreadsheet function catalogue at start-up.
    virtual void InitFormula() = 0;
    // The folder tool window, made at the end of the start-up (or none).
    virtual QWidget* CreateFolderTool() = 0;
    // The document editor on document iDOKNUM, shown modally; its result
    // (0 when the document exists afterwards).
    virtual int EditDocument(QWidget* iParent, int iDOKNUM) = 0;
    // The calculation editor on calculation iKALNUM and the text editor on
    // text iTEXNUM, modal, with the same results as EditDocument.
    virtual int EditCalculation(QWidget* iParent, int iKALNUM) = 0;
    virtual int EditText(QWidget* iParent, int iTEXNUM) = 0;
    // The same editors on a new calculation or text that refers to a record
    // (reference kind and number).
    virtual int NewCalculation(QWidget* iParent, const QString& iREFTYP, int iREFNUM) = 0;
    virtual int NewText(QWidget* iParent, const QString& iREFTYP, int iREFNUM) = 0;
    // The history of a record ("PRJ", "KAM", "INT", "ART", "FAK" and its
    // number; iCaption added to the caption when not empty; iADRNUM the
    // record's address, -1 for none), modal.
    virtual void ShowHistory(QWidget* iParent, const QString& iCaption, const QString& iREFTYP, int iREFNUM,
                             int iADRNUM) = 0;
    // Lets the user choose one of the active collections and adds the
    // records of kind iREFTYP ("ADR", "DOK", ...) to it, reporting what was
    // there already.
    virtual void AddRecordsToFolder(QWidget* iParent, const QString& iREFTYP, const QList<int>& iNumbers) = 0;
    // The collection editor on collection iFOLNUM (-1: a new one for address
    // iADRNUM, -1 for none), modal; 0 when the collection exists afterwards.
    virtual int EditFolder(QWidget* iParent, int iADRNUM, int iFOLNUM) = 0;
    // The collections of an address (modal), captioned with iCaption.
    virtual void ShowFolderAddress(QWidget* iParent, const QString& iCaption, int iADRNUM) = 0;
    // The new-document chooser for a record (reference kind and number; the
    // second reference an empty kind and -1 when none), modal.
    virtual void NewDocument(QWidget* iParent, const QString& iREFTYP, int iREFNUM, const QString& iRTY_02,
                             int iRNU_02) = 0;
};

// Until the archive is installed: no function catalogue and no tool window;
// its windows are not there (Services::NotInstalled).
class ArchiveStandIn : public ArchiveService {
public:
    void InitFormula() override {}
    QWidget* CreateFolderTool() override { return nullptr; }
    int EditDocument(QWidget* iParent, int iDOKNUM) override;
    int EditCalculation(QWidget* iParent, int iKALNUM) override;
    int EditText(QWidget* iParent, int iTEXNUM) override;
    int NewCalculation(QWidget* iParent, const QString& iREFTYP, int iREFNUM) override;
    int NewText(QWidget* iParent, const QString& iREFTYP, int iREFNUM) override;
    void ShowHistory(QWidget* iParent, const QString& iCaption, const QString& iREFTYP, int iREFNUM,
                     int iADRNUM) override;
    void AddRecordsToFolder(QWidget* iParent, const QString& iREFTYP, const QList<int>& iNumbers) override;
    int EditFolder(QWidget* iParent, int iADRNUM, int iFOLNUM) override;
    void ShowFolderAddress(QWidget* iParent, const QString& iCaption, int iADRNUM) override;
    void NewDocument(QWidget* iParent, const QString& iREFTYP, int iREFNUM, const QString& iRTY_02,
                     int iRNU_02) override;
};

namespace Services {
ArchiveService& Archive();
std::unique_ptr<ArchiveService> Install(std::unique_ptr<ArchiveService> service);
}
