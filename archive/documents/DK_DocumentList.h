#pragma once
// The document list ("Dokumente"): the working window of the archive's
// documents. It lists the documents of the open tenant that the user may
// see, narrowed by date, rating and a text/keyword search, and opens,
// creates, deletes (only SYSDBA) and prints or exports them. A register
// window of the list window base: the calculation and text lists are made
// the same way.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QList>
#include <QString>

class IBTable;
class TDataSource;
class TFilterItem;
class TGridBandedTableView;

class TDK_DocumentList_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TDK_DocumentList_Form(QWidget* parent = nullptr);
    ~TDK_DocumentList_Form() override;

    // The items of the filter strip, in the order their conditions enter
    // the filter: "Datum" and "Bewertung".
    static QList<TFilterItem*> FilterItems();

    TGridBandedTableView* Grid1View = nullptr;
    IBTable* T_DK00001 = nullptr;
    TDataSource* DataSourceDocument = nullptr;

    // Reads the list with the filter values and the search as they are.
    void LoadDocumentList();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadDocumentList(); }
    bool AutoUpdate() const override;
    QStringList ListKeyColumns() const override;
    QStringList ListCalcSources(const QString& iCalcField) const override;
    void ListTableOpened(TDataSet* iDataSet) override;

private:
    void BuildColumns();
    bool HasCurrent() const;
    // The document editor on iDOKNUM (-1: a new document), modal; its
    // result (0: the document exists).
    int OpenEditor(int iDOKNUM);
    void NewDocument();
    void EditDocument();
    void DeleteDocuments();
    void DocumentsToFolder();
};
