#pragma once
// What the offer and invoice lists share: the register "Angebote und
// Rechnungen" and the twins of one address and of one project. A list
// window of the list window base with the tabs "Angebote" and
// "Rechnungen", the filter strip "Art", "Status", "Datum", "Bewertung", the
// banded grid with its calculated columns, the footer counting the rows and
// adding up the booked amounts as the database does, and the actions "Neu",
// "Ändern", "Löschen", "Notizen/Bilder", "Historie", "Neues Dokument".
#include "sales/invoices/FK_InvoiceData.h"
#include "toolkit/list/ListWindowBase.h"

#include <QString>
#include <optional>

class IBBackgroundRow;
class IBTable;
class QAction;
class QMenu;
class QTabBar;
class TDataSource;
class TGridBandedTableView;

class TInvoiceListWindow : public TListWindowBase {
public:
    TGridBandedTableView* Grid1View = nullptr;
    IBTable* T_FK00010 = nullptr;
    TDataSource* DataSourceInvoice = nullptr;
    QTabBar* TabControl = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* PopupInfo = nullptr;
    QAction* PopupHistory = nullptr;
    QAction* PopupNewDocument = nullptr;

    // Reads the list of the tab with the filter values as they are.
    void UpdateReport();
    // The type of the active tab: "ANG" or "REC".
    QString ActiveType() const;
    // The filter the list reads with.
    QString CurrentFilter() const;
    // The count and the sums of the list as the database gives them (read
    // beside once per reading); nothing until they came.
    std::optional<Invoices::TSums> ListedSums();
    // The sums are read anew (the list was read again or its rows changed),
    // beside at once.
    void ForgetSums();
    // The appointments ("TERNUM") or to-dos ("AUFNUM") of the focused row.
    void OpenReference(const QString& iACTTAB);
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

protected:
    // iRegister: the register (with the project column, the creator and
    // the automatic update); else a window of one address or project.
    TInvoiceListWindow(QWidget* iWindow, bool iRegister);
    ~TInvoiceListWindow() override;

    // Builds the window (BuildListLayout to FinishListWindow).
    void BuildInvoiceList();
    // The condition added for the window's address or project.
    virtual QString Restriction() const { return {}; }
    // "Neu": the editor on a new record of the tab's type; its result.
    virtual int NewRecord();
    // "Angebote und Rechnungen": the list's own options after "Extras".
    virtual QList<TRegisterLink> OptionLinks() const;

    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { UpdateReport(); }
    bool AutoUpdate() const override;
    QStringList FindFields() const override;
    QString FindDefault() const override { return QStringLiteral("ZUONUM"); }
    QStringList ListKeyColumns() const override;
    QStringList ListCalcSources(const QString& iCalcField) const override;
    void ListTableOpened(TDataSet* iDataSet) override;
    void ReadListSettings() override;
    void WriteListSettings() override;

    bool HasCurrent() const;
    int CurrentNumber() const;
    void RefreshAfterEditor(int iResult);

private:
    void BuildColumns();
    void EditRecord();
    // The statement of the list's count and sums.
    QString SumsSQL() const;

    QWidget* m_list;
    bool m_register;
    // The footer's sums, read beside the first screen; read here when that
    // cannot be done (m_sums, while m_sumsValid).
    IBBackgroundRow* m_sumRow = nullptr;
    // The reading of the table the sums belong to (TDataSet::SourceGeneration).
    int m_sumsGeneration = -1;
    bool m_sumsValid = false;
    Invoices::TSums m_sums;
};
