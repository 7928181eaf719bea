#pragma once
// The collections: the working window "Sammelmappen" over all collections
// of the tenant that the user may see, and the modal list of the
// collections of one address (LoadADRNUM), both narrowed by the filter
// strip ("Sammelmappe aktiv", "Status", "Geschäftsjahr", "Geschäftsbereich",
// "Bewertung"); new and changed collections go through the collection
// editor; only SYSDBA deletes.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QList>

class IBTable;
class TFilterItem;
class TGridTableView;

// What the two windows share: the table, the view and their actions.
class TFL_FolderListPart : public TListWindowBase {
public:
    IBTable* T_FL00001 = nullptr;
    TGridTableView* Grid1View = nullptr;

    static QList<TFilterItem*> FilterItems();
    // The list read with the filter values.
    void LoadFolderList();
    void NewFolder();
    void EditFolderClick();
    void DeleteFolders();

protected:
    TFL_FolderListPart(QWidget* iWindow, int iADRNUM);
    void BuildFolderList(bool iWorkingWindow);
    bool RunFolderAnchor(const QString& iAnchor);
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadFolderList(); }

    QWidget* m_folderWindow;
    int iActiveADRNUM = -1; // -1: all collections
};

class TFL_FolderList_Form : public TForm, public TFL_FolderListPart {
    Q_OBJECT
public:
    explicit TFL_FolderList_Form(QWidget* parent = nullptr);
    ~TFL_FolderList_Form() override;

    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;
    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    bool AutoUpdate() const override;
};

class TFL_FolderAddress_Form : public TDialogForm, public TFL_FolderListPart {
    Q_OBJECT
public:
    explicit TFL_FolderAddress_Form(QWidget* parent = nullptr);
    ~TFL_FolderAddress_Form() override;

    // The collections of address iADRNUM; the caption gets ": " and
    // iCaption when it is not empty.
    void LoadADRNUM(const QString& iCaption, int iADRNUM);
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
};

// The collections of an address shown modally.
void ShowFolderAddress(QWidget* iParent, const QString& iCaption, int iADRNUM);
