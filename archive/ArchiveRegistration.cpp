/*
 * Plugs the archive into the rest of the program: callers elsewhere reach its documents,
 * calculations, texts and folders through the installed ArchiveService, the registered windows and
 * two function hooks, without including the archive's dialogs. The service object holds no data of
 * its own; its methods pass their arguments on to a dialog or a free function of the archive. The
 * spreadsheet module and the folder tool are shared through global pointers set here. The export
 * hook hangs on the export service, which therefore has to exist when the spreadsheet module is
 * made.
 */
#include "archive/ArchiveRegistration.h"

#include "archive/calculations/KA_CalculationEdit.h"
#include "archive/calculations/KA_CalculationList.h"
#include "archive/collections/FL_FolderAdd.h"
#include "archive/collections/FL_FolderEdit.h"
#include "archive/collections/FL_FolderList.h"
#include "archive/collections/FL_FolderTool.h"
#include "archive/collections/FL_MasterData.h"
#include "archive/documents/DK_DocumentEdit.h"
#include "archive/documents/DK_DocumentMail.h"
#include "archive/documents/DK_DocumentList.h"
#include "archive/documents/DK_DocumentNew.h"
#include "archive/history/DK_History.h"
#include "archive/spreadsheetui/Global_SpreadSheet.h"
#include "archive/texts/TX_TextEdit.h"
#include "archive/texts/TX_TextList.h"
#include "core/app/WorkingWindows.h"
#include "core/app/ServiceModules.h"
#include "core/services/ArchiveService.h"
#include "mail/window/EM_MailActions.h"

#include <QApplication>

#include <stdexcept>

namespace {

// Adapter between the ArchiveService interface and the archive's own functions. In the calls below
// -1 as record number asks for a new record, and "ALL" with -1 is the pair for no reference.
class SpreadSheetArchive : public ArchiveService {
public:
    void InitFormula() override
    {
        // The module is made by its registered factory, so the pointer can still be null here; the
        // call then does nothing.
        if (Global_SpreadSheet_Form)
            Global_SpreadSheet_Form->InitFormula();
    }
    QWidget* CreateFolderTool() override
    {
        // Over the main window, hidden until its view command shows it.
        QWidget* main = nullptr;
        // The main window is found by its object name, which spares an include of its class.
        // Without a match main stays null and the tool becomes a window without a parent.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("Start_Form"))
                main = w;
        // One folder tool exists at a time: a former one goes before the global pointer takes the
        // new one. On the first call the pointer is null and the delete has no effect.
        delete FL_FolderTool_Form;
        FL_FolderTool_Form = new TFL_FolderTool_Form(main);
        return FL_FolderTool_Form;
    }
    void AddRecordsToFolder(QWidget* iParent, const QString& iREFTYP, const QList<int>& iNumbers) override
    {
        ChooseFolderAndAddRecords(iParent, iREFTYP, iNumbers);
    }
    int EditFolder(QWidget* iParent, int iADRNUM, int iFOLNUM) override
    {
        // The leading :: picks the free function. Without it the name would find this method again
        // and the call would recurse without end.
        return ::EditFolder(iParent, iADRNUM, iFOLNUM);
    }
    void ShowFolderAddress(QWidget* iParent, const QString& iCaption, int iADRNUM) override
    {
        ::ShowFolderAddress(iParent, iCaption, iADRNUM);
    }
    int EditDocument(QWidget* iParent, int iDOKNUM) override
    {
        TDK_DocumentEdit_Form form(iParent);
        // A document that cannot be loaded is reported as cancelled and the dialog is never shown,
        // so the caller needs no case of its own for it.
        if (!form.LoadDOKNUM(iDOKNUM))
            return DialogResult::Cancelled;
        form.exec();
        return form.Result();
    }
    int EditCalculation(QWidget* iParent, int iKALNUM) override
    {
        // The number names an existing calculation, so no reference is offered with it;
        // NewCalculation is the way that passes one.
        return ShowCalculationEditor(iParent, iKALNUM, QStringLiteral("ALL"), -1);
    }
    int EditText(QWidget* iParent, int iTEXNUM) override
    {
        return ShowTextEditor(iParent, iTEXNUM, QStringLiteral("ALL"), -1);
    }
    int NewCalculation(QWidget* iParent, const QString& iREFTYP, int iREFNUM) override
    {
        return ShowCalculationEditor(iParent, -1, iREFTYP, iREFNUM);
    }
    int NewText(QWidget* iParent, const QString& iREFTYP, int iREFNUM) override
    {
        return ShowTextEditor(iParent, -1, iREFTYP, iREFNUM);
    }
    void NewDocument(QWidget* iParent, const QString& iREFTYP, int iREFNUM, const QString& iRTY_02,
                     int iRNU_02) override
    {
        ShowNewDocumentChooser(iParent, iREFTYP, iREFNUM, iRTY_02, iRNU_02);
    }
    void ShowHistory(QWidget* iParent, const QString& iCaption, const QString& iREFTYP, int iREFNUM,
                     int iADRNUM) override
    {
        ShowRecordHistory(iParent, iCaption, iREFTYP, iREFNUM, iADRNUM);
    }
};

} // namespace

void RegisterArchiveSubsystem()
{
    RegisterServiceModule(QStringLiteral("TGlobal_SpreadSheet_Form"), [] {
        // The global pointer is set before the hook is built and before the same object is
        // returned, so the hook and InitFormula work on the module that was registered.
        Global_SpreadSheet_Form = new TGlobal_SpreadSheet_Form();
        // The export service (made before this module) writes workbooks with
        // custom formulas replaced through it.
        if (Global_Export_Form)
            Global_Export_Form->ReplaceFormulaAndExport = [](TExportBook* iBook, const QStringList& iFormula,
                                                             const QString& iFileName) {
                // The export service knows only the base class TExportBook. The cast gives null
                // for a null book and for a book of another class, and both end in the exception
                // below rather than in an export that silently writes nothing.
                auto* book = dynamic_cast<TSpreadSheetExportBook*>(iBook);
                if (!book || !Global_SpreadSheet_Form)
                    throw std::runtime_error("no workbook");
                Archive::WithTranslatedReason(
                    [&] { Global_SpreadSheet_Form->ReplaceFormulaAndExport(book->Book, iFormula, iFileName); });
            };
        return Global_SpreadSheet_Form;
    });
    // The service is owned by the registry from here on. The windows that follow are handed over
    // as factories, so none of them is constructed during registration.
    Services::Install(std::make_unique<SpreadSheetArchive>());
    RegisterWorkingWindow(QStringLiteral("DK_DocumentList"), [] { return new TDK_DocumentList_Form; });
    RegisterWorkingWindow(QStringLiteral("KA_CalculationList"), [] { return new TKA_CalculationList_Form; });
    RegisterWorkingWindow(QStringLiteral("TX_TextList"), [] { return new TTX_TextList_Form; });
    RegisterWorkingWindow(QStringLiteral("FL_FolderList"), [] { return new TFL_FolderList_Form; });
    RegisterWorkingWindow(QStringLiteral("FL_MasterData"), [] { return new TFL_MasterData_Form; });
    // "Als Dokument anlegen" of the mail window and the composer.
    CreateMailDocument = [](const TMailDocumentSource& iSource) { ShowMailDocumentDialog(iSource); };
}

int ShowMailDocumentDialog(const TMailDocumentSource& iSource)
{
    TDK_DocumentMail_Form dialog(QApplication::activeWindow());
    // A "Local" mail is identified by its file alone; for other types the type, the number EMANUM
    // and EMAPAT go along to find it. The chosen overload decides this, so a new source type
    // without a number needs a branch here.
    const bool made = iSource.Type == QLatin1String("Local")
                          ? dialog.LoadMail(iSource.EMAFIL, iSource.VERTRA, iSource.CheckFrom)
                          : dialog.LoadMail(iSource.Type, iSource.EMANUM, iSource.EMAPAT, iSource.EMAFIL, iSource.VERTRA,
                                            iSource.CheckFrom);
    if (!made)
        return DialogResult::Cancelled;
    dialog.exec();
    return dialog.Result();
}
