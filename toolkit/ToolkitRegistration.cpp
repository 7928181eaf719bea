/*
 * Plugs the toolkit's dialogs into the services and hooks through which other code reaches them.
 * RegisterToolkitSubsystem hands over a factory for each service module, three service objects and
 * several function hooks. A factory also stores its form in a global pointer, and the print and
 * export methods test that pointer at each call, so a request made while the form does not exist
 * does nothing. Dialog results come back through globals such as LastDialogResult and EnteredHTML,
 * so they have to be read directly after the dialog has run, before another one overwrites them.
 */
#include "toolkit/ToolkitRegistration.h"

#include "core/app/ServiceModules.h"
#include "core/services/FilterService.h"
#include "core/services/HTMLEditorService.h"
#include "core/services/ViewToolsService.h"
#include "core/language/Translation.h"
#include "data/services/DB_InterbaseLocal.h"
#include "data/rights/DB_UserRights.h"
#include "toolkit/edit/Global_CustomDraw.h"
#include "toolkit/edit/Global_EditChartView.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"
#include "platform/grid/GridChartView.h"
#include "platform/grid/GridView.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterDatabase.h"
#include "toolkit/filter/Global_FilterDialog.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/Global_FilterRegistry.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/richtext/Global_HTMLEdit.h"
#include "toolkit/richtext/Global_RichEdit.h"
#include "platform/forms/Forms.h"

#include <QAbstractItemView>
#include <QApplication>

namespace {

class ToolkitFilters : public FilterService {
public:
    // The leading :: picks the free function of the same name; without it the method would call
    // itself without end.
    void CreateFilterItems() override { ::CreateFilterItems(); }
    // The last of the shared components translated at start-up, the filter
    // popup menu, belongs to the toolkit; with it linked the translation of
    // all three is in place.
    void TranslatePopupMenus() override { ::TranslatePopupMenus(SharedPopupComponents()); }
};

class ToolkitViewTools : public ViewToolsService {
public:
    void EditViewFields(QAbstractItemView* iView) override
    {
        // The view's own window is passed along with it, so the dialog belongs to the window the
        // user is working in.
        ShowItemViewFieldsDialog(iView, iView->window());
    }
    void PrintDialogTree(QAbstractItemView* iTree, const QString& iCaption) override
    {
        // Without a print form the call ends silently: the caller gets no return value or message
        // telling it that nothing was printed.
        if (Global_Print_Form)
            Global_Print_Form->PrintDialogTree(iTree, iCaption);
    }
    void PrintDialogGrid(QObject* iGrid, const QString& iCaption, bool iFitToPage) override
    {
        if (Global_Print_Form)
            Global_Print_Form->PrintDialogGrid(iGrid, iCaption, iFitToPage);
    }
    void PrintDialogGridUnderHeader(QObject* iGrid, const QString& iText) override
    {
        // The caption is put together from the header of the current print layout and the caller's
        // text: "Customers" and "Berlin" give "Customers Berlin". The layout therefore has to be
        // set before this call. The last argument switches fitting to the page off, which
        // PrintDialogGrid leaves to its caller.
        if (Global_Print_Form)
            Global_Print_Form->PrintDialogGrid(iGrid, CurrentPrintLayout.Header + QLatin1Char(' ') + iText, false);
    }
    void PrintSheetGrid(QObject* iGrid) override
    {
        if (Global_Print_Form)
            Global_Print_Form->PrintSheetGrid(iGrid);
    }
    void PrintGrid(QObject* iGrid) override
    {
        if (Global_Print_Form)
            Global_Print_Form->PrintGrid(iGrid);
    }
    void PrintGridStandardPage(QObject* iGrid, const QString& iHeaderText) override
    {
        if (Global_Print_Form)
            Global_Print_Form->PrintGridStandardPage(iGrid, iHeaderText);
    }
    void ExportGrid(QObject* iGrid, const QString& iFileName) override
    {
        if (Global_Export_Form)
            Global_Export_Form->ExportGrid(iGrid, iFileName);
    }
    void EditGridViewFields(TCustomGridView* iView) override
    {
        // Charts are told apart first because they have a dialog of their own and are asked for
        // their window directly. Every other view reaches its window through Site(), so iView must
        // not be null and must have a site.
        if (auto* chart = dynamic_cast<TGridChartView*>(iView)) {
            ShowChartViewDialog(chart, chart->window());
            return;
        }
        ShowFieldsDialog(iView, iView->Site()->window());
    }
    void ShowGridViewRecord(TCustomGridView* iView) override
    {
        ShowRecordDialog(iView, iView->Site()->window());
    }
    void FindInDataSet(TDataSet* iDataSet, const QStringList& iFields, const QString& iDefault) override
    {
        // A dataset is no widget and has no window to offer, so the active window serves as
        // parent. Qt returns null for it while no window of the application is active.
        ShowFindDialog(iDataSet, iFields, iDefault, QApplication::activeWindow());
    }
    // The cast keeps the low eight bits only, so iOrientation has to lie within 0 to 255; 256
    // would arrive as 0.
    void SetStandardPageLayout(int iOrientation) override { ::SetStandardPageLayout(quint8(iOrientation)); }
    void PrintGridTitled(QObject* iGrid, const QString& iTitle) override
    {
        if (Global_Print_Form)
            Global_Print_Form->PrintGridTitled(iGrid, iTitle);
    }
    void SetStandardPrintLayout(const QString& iHeader) override { ::SetStandardPrintLayout(iHeader); }
};

class ToolkitHTMLEditor : public HTMLEditorService {
public:
    bool EditHTML(const QString& iHTML, bool iDoEdit, const QString& iFont, const QString& iSize,
                  QString& oEntered) override
    {
        // The lambda fills the form before the user sees it. It holds the arguments by reference,
        // so it may run only while EditHTML is still on the stack.
        RunDialog(Global_HTMLEdit_Form, QApplication::activeWindow(), [&](TGlobal_HTMLEdit_Form& form) {
            form.LoadWebBrowser(iHTML, iDoEdit, iFont, iSize);
        });
        // Anything but OK leaves oEntered untouched, so the caller's text survives a cancelled
        // dialog.
        if (LastDialogResult != DialogResult::OK)
            return false;
        oEntered = EnteredHTML;
        return true;
    }
};

} // namespace

// Each registration passes a lambda instead of a finished form, so no form is constructed by the
// registering lines themselves. Installed service objects are handed over as unique_ptr, and no
// pointer to them is kept here.
void RegisterToolkitSubsystem()
{
    // The global is assigned once the constructor has returned. Code that runs inside the
    // constructor therefore still sees the previous value of the pointer, not the form being
    // built.
    RegisterServiceModule(QStringLiteral("TGlobal_CustomDraw_Form"), [] {
        Global_CustomDraw_Form = new TGlobal_CustomDraw_Form();
        return Global_CustomDraw_Form;
    });
    // The grids paint their custom-drawn cells through it.
    SetCellPainterMaker(MakeCustomDrawDelegate);
    RegisterServiceModule(QStringLiteral("TGlobal_Filter_Form"), [] {
        Global_Filter_Form = new TGlobal_Filter_Form();
        return Global_Filter_Form;
    });
    RegisterServiceModule(QStringLiteral("TGlobal_FilterRegistry_Form"), [] {
        Global_FilterRegistry_Form = new TGlobal_FilterRegistry_Form();
        return Global_FilterRegistry_Form;
    });
    RegisterServiceModule(QStringLiteral("TGlobal_FilterDatabase_Form"), [] {
        Global_FilterDatabase_Form = new TGlobal_FilterDatabase_Form();
        return Global_FilterDatabase_Form;
    });
    // This assignment is what brings the print methods of ToolkitViewTools to life; the export
    // form further down does the same for ExportGrid.
    RegisterServiceModule(QStringLiteral("TGlobal_Print_Form"), [] {
        Global_Print_Form = new TGlobal_Print_Form();
        return Global_Print_Form;
    });
    RegisterServiceModule(QStringLiteral("TGlobal_RichEdit_Form"), [] {
        Global_RichEdit_Form = new TGlobal_RichEdit_Form();
        return Global_RichEdit_Form;
    });
    RegisterServiceModule(QStringLiteral("TGlobal_Export_Form"), [] {
        Global_Export_Form = new TGlobal_Export_Form();
        return Global_Export_Form;
    });
    Services::Install(std::make_unique<ToolkitFilters>());
    // The customer/supplier condition of the address lists reads the
    // catalogue item's chosen values.
    FilterKUNLIFSource() = [] { return FilterKUNLIF_1 ? FilterKUNLIF_1->Values : QStringList(); };
    Services::Install(std::make_unique<ToolkitViewTools>());
    // The user editor's signature and the mail composer edit HTML with it.
    Services::Install(std::make_unique<ToolkitHTMLEditor>());
    // The user picker of the rights (and every other caller of the hook).
    ShowSelectDialog = [](TDataSource* iDataSource, const QString& iNumberField, const QString& iExtraField,
                          const QString& iPreselected, bool iNoSelection, bool iMultiSelect) {
        // The hook takes the extra field before the preselected value, while LoadGrid takes the
        // preselected value first and the extra field three places later. All of them are strings,
        // so a swapped pair would still compile.
        RunDialog(Global_Select_Form, QApplication::activeWindow(), [&](TGlobal_Select_Form& select) {
            select.LoadGrid({}, nullptr, iDataSource, iNumberField, iPreselected, QString(), QString(),
                            iExtraField, QString(), true, iNoSelection, iMultiSelect);
        });
    };
    RegisterFilterValueDialogs();
}
