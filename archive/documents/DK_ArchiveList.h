#pragma once
// The registers of the archive: documents, calculations and texts. Each
// lists the records of its table in the open tenant that the user may see,
// narrowed by its filter items and a text/keyword search, and creates,
// opens, deletes, prints and exports them. A register window of the list
// window base (toolkit/list/ListWindowBase.h); what differs between the
// three comes as a description (TArchiveListKind).
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <span>

class IBTable;
class TDataSet;
class TDataSource;
class TFilterItem;
class TGridBandedTableView;
class TGridColumn;

struct TArchiveListColumn {
    const char* Field;
    const char* Caption;
};

struct TArchiveListKind {
    const char* Name;         // the window's name, "DK_DocumentList_Form"
    const char* Caption;      // "Dokumente"
    const char* Table;        // "T_DK00001"
    const char* Key;          // "DOKNUM"
    const char* Title;        // "DOKTXT": the search looks in it and the keywords
    std::span<const TArchiveListColumn> Columns;
    QList<TFilterItem*> (*FilterItems)();
    const bool* AutoUpdate;   // the setting of the automatic update
    bool DeleteOnlySysdba;    // "Löschen" only for SYSDBA (shown only to him)
    const char* FolderAnchor; // "DocumentToFolder"
    const char* FolderKind;   // "DOK": the kind of its records in collections
    // The editor on a record (-1: a new one), modal; its result (0: the
    // record exists afterwards).
    int (*OpenEditor)(QWidget* iParent, int iNumber);
    // The calculated fields of the list's table and their sources.
    void (*AddCalcFields)(TDataSet* iDataSet);
    void (*CalcFields)(TDataSet* iDataSet);
    QStringList (*CalcSources)(const QString& iCalcField);
    // The kind's own columns made (pictures, check boxes); may be null.
    void (*SetUpColumns)(TGridBandedTableView* iView);
};

class TArchiveList_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    TArchiveList_Form(const TArchiveListKind& iKind, QWidget* parent = nullptr);
    ~TArchiveList_Form() override;

    TGridBandedTableView* Grid1View = nullptr;
    IBTable* ListTable = nullptr;
    TDataSource* ListSource = nullptr;

    // Reads the list with the filter values and the search as they are.
    void LoadList();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadList(); }
    bool AutoUpdate() const override;
    QStringList ListKeyColumns() const override;
    QStringList ListCalcSources(const QString& iCalcField) const override;
    void ListTableOpened(TDataSet* iDataSet) override;

private:
    void BuildColumns();
    bool HasCurrent() const;
    void NewRecord();
    void EditRecord();
    void DeleteRecords();
    const TArchiveListKind& m_kind;
};

// The picture columns every archive register shows: "Priorität" and
// "Bewertung"; "Vorlage" as a check box when the view has it.
void SetUpArchiveListColumns(TGridBandedTableView* iView);
