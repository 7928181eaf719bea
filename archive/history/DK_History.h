#pragma once
// The history of a record ("Historie"): for one project, campaign, web
// page, product or offer/invoice, one tab per kind of record that refers to
// it (contacts, appointments and to-dos of the project's items, documents,
// calculations, texts, offers and invoices of the project), each with its
// count in the caption, narrowed by a date in the filter panel. Which tabs a
// record shows depends on its kind and the user's modules. From it the user
// creates, opens and deletes the records of the active tab; each tab keeps
// its focused row across reloads.
#include "archive/history/DK_HistoryQuery.h"
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QString>
#include <QVariant>

#include <array>

class IBQuery;
class QMenu;
class TDataSource;
class TGridTableView;

class TDK_History_Form : public TDialogForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TDK_History_Form(QWidget* parent = nullptr);
    ~TDK_History_Form() override;

    void LoadREFNUM(const QString& iREFTYP, int iREFNUM);
    void LoadREFNUM(const QString& iCaption, const QString& iREFTYP, int iREFNUM);
    void LoadREFNUM(const QString& iCaption, const QString& iREFTYP, int iREFNUM, int iADRNUM);
    // Rebuilds every tab (a failing tab shows its error in its caption and
    // stays empty; the others load).
    void UpdateReport();

    RecordHistoryTab ActiveTab() const;
    void SetActiveTab(RecordHistoryTab iTab);
    TGridTableView* TabView(RecordHistoryTab iTab) const { return m_views[size_t(iTab)]; }
    IBQuery* TabDataSet(RecordHistoryTab iTab) const { return m_queries[size_t(iTab)]; }
    QString TabError(RecordHistoryTab iTab) const { return m_errors[size_t(iTab)]; }
    bool EmptyTabsShown() const { return m_emptyTabs; }

    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;
    void NewRecord();
    void EditRecord();
    void DeleteRecords();

    QMenu* PopupFolder = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    QList<QObject*> ListViews() const override;
    void ReloadList() override { UpdateReport(); }
    void ReadListSettings() override;
    void WriteListSettings() override;

private:
    void BuildTab(RecordHistoryTab iTab);
    void RememberFocus();
    void ReturnToFocus();
    void UpdateTabs();
    bool HasCurrent() const;
    bool CheckReadOnly(RecordHistoryTab iTab, bool iMessage) const;
    bool TabShown(RecordHistoryTab iTab) const;
    void AfterDialog(int iResult);

    QString iActiveREFTYP;
    int iActiveREFNUM = -1;
    int iActiveADRNUM = -1;
    std::array<IBQuery*, RecordHistoryTabCount> m_queries{};
    std::array<TGridTableView*, RecordHistoryTabCount> m_views{};
    std::array<QString, RecordHistoryTabCount> m_errors;
    // iKONNUM .. iFAKNUM: the focused key of each tab after the last
    // confirmed dialog (null when the window was created).
    std::array<QVariant, RecordHistoryTabCount> m_keys;
    bool m_emptyTabs = true;
};

extern TDK_History_Form* DK_History_Form;

// The history of a record shown modally (the caller's protocol in one).
void ShowRecordHistory(QWidget* iParent, const QString& iCaption, const QString& iREFTYP, int iREFNUM, int iADRNUM);
