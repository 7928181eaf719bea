#pragma once
// The history of an address ("Historie"): for one address, one tab per kind
// of record that refers to it (contacts, appointments, to-dos, mails of the
// local mail store, documents, calculations, texts, offers and invoices,
// projects, collections), each with its count in the caption, narrowed by a
// date and widened to the address's persons by the filter panel. From it the
// user creates, opens and deletes the records of the active tab and opens
// the overall list.
#include "addresses/history/AD_History.h"
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QString>
#include <QVariant>

#include <array>

class IBQuery;
class QMenu;
class TCustomGridView;
class TDataSet;
class TDataSource;
class TGridTableView;
class TMemTable;

class TAD_AddressHistory_Form : public TDialogForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TAD_AddressHistory_Form(QWidget* parent = nullptr);
    ~TAD_AddressHistory_Form() override;

    void LoadADRNUM(int iADRNUM);
    void LoadADRNUM(const QString& iCaption, int iADRNUM);
    // Rebuilds every tab (a failing tab shows its error in its caption and
    // stays empty; the others load).
    void UpdateReport();

    HistoryTab ActiveTab() const;
    void SetActiveTab(HistoryTab iTab);
    TGridTableView* TabView(HistoryTab iTab) const { return m_views[size_t(iTab)]; }
    TDataSet* TabDataSet(HistoryTab iTab) const;
    // The error of the tab's last load; empty when it loaded.
    QString TabError(HistoryTab iTab) const { return m_errors[size_t(iTab)]; }
    bool EmptyTabsShown() const { return m_emptyTabs; }

    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;
    void NewRecord();
    void EditRecord();
    void DeleteRecords();
    void ShowOverallList();
    // The appointments (iDates) or to-dos of the focused contact or offer/
    // invoice of the active tab.
    void ShowReferences(bool iDates);

    TMemTable* dxMemMail = nullptr;
    QMenu* PopupFolder = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

    // The active tab's view and rows; every tab's view in the order a
    // report stores them.
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    QList<QObject*> ListViews() const override;
    void ReloadList() override { UpdateReport(); }
    // Also whether the empty tabs are shown.
    void ReadListSettings() override;
    void WriteListSettings() override;

private:
    void BuildTab(HistoryTab iTab);
    void LoadMails(const QString& iAddressCondition);
    void RememberFocus();
    void ReturnToFocus();
    void UpdateTabs();
    bool HasCurrent() const;
    bool CheckReadOnly(HistoryTab iTab, bool iMessage) const;
    QVariant FocusedKey(HistoryTab iTab) const;
    QString CaptionSuffixForList() const;
    void AfterDialog(int iResult);

    QString iActiveCaption;
    int iActiveADRNUM = -1;
    std::array<IBQuery*, HistoryTabCount> m_queries{};
    std::array<TDataSource*, HistoryTabCount> m_sources{};
    std::array<TGridTableView*, HistoryTabCount> m_views{};
    std::array<QString, HistoryTabCount> m_errors;
    // iKONNUM .. iFOLNUM and iEMAFIL: the focused key of each tab after the
    // last confirmed dialog (null when the window was created).
    std::array<QVariant, HistoryTabCount> m_keys;
    bool m_emptyTabs = false;
};

extern TAD_AddressHistory_Form* AD_AddressHistory_Form;

// The history of the address shown modally (the caller's protocol in one).
void ShowAddressHistory(QWidget* iParent, const QString& iCaption, int iADRNUM);
