#pragma once
// The result template of a campaign ("Ergebnis Vorgaben"): a tree of the
// topics its contacts may have with the results allowed under each, over
// T_KT00010, and below it the tenant's code tables of topics and results,
// whose rows are added to the template by the menu or by dragging them onto
// the tree. Nodes are added and templates copied by the database's
// procedures; the contact editor offers a campaign contact exactly these
// topics and results.
#include "platform/forms/Forms.h"

#include <QPointer>
#include <QString>

class IBTable;
class QMenu;
class QSplitter;
class QWidget;
class TDataSource;
class TGrid;
class TGridTableView;
class TTreeList;
class TtrFunctionPanel;

class TKT_ERGEBN_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TKT_ERGEBN_Form(QWidget* parent = nullptr);
    ~TKT_ERGEBN_Form() override;

    // Shows the template of (iREFTYP, iREFNUM); the caption names iREFTXT
    // when it is not empty.
    void LoadREFNUM(const QString& iREFTYP, int iREFNUM, const QString& iREFTXT);

    // "Einfügen" -> "Thema" and "Ergebnis": the codes chosen in the
    // selection dialog become nodes.
    void InsertTopics();
    void InsertResults();
    // The selected rows (else the focused one) of the master-data grid's
    // active level become nodes (topics, or results under the focused
    // node's topic).
    void InsertFromMasterData();
    // "Aus Vorlage laden": another active campaign's template is copied in.
    void LoadFromTemplate();
    // Deletes the focused node after the question.
    void DeleteNode();
    // "Neu" / "Ändern" of the master-data grid's active code table.
    void EditMasterData(bool iNew);
    void AdvFunctionPanelAnchorClick(const QString& iAnchor);

    // Whether a drag from the view may be dropped at the tree's viewport
    // position: topics anywhere, results only over a node.
    bool AcceptsDrop(const QObject* iSource, const QPoint& iPosition) const;

    IBTable* T_KT00010 = nullptr;
    TDataSource* DataSourceTemplate = nullptr;
    TTreeList* TreeList = nullptr;
    QWidget* PanelMasterData = nullptr;
    QSplitter* Splitter = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1ERGTHEView = nullptr;
    TGridTableView* Grid1ERGEBNView = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;
    QMenu* PopupNew = nullptr;
    QMenu* PopupTree = nullptr;
    QMenu* PopupMasterData = nullptr;
    QMenu* PopupReport = nullptr;
    QMenu* PopupExpandCollapse = nullptr;

    QString iActiveREFTYP;
    int iActiveREFNUM = 0;
    // The node to focus after an insert.
    int iActiveERGNUM = -1;
    // Set when an insert found the node present already.
    bool iItemExists = false;

    // However the window closes: its settings are stored.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The code table of the active master-data level and its view.
    IBTable* ActiveCodeTable() const;
    TGridTableView* ActiveCodeView() const;
    bool TopicsActive() const;
    // The focused node's topic and the topic node results go under; false
    // without a focused node.
    bool FocusedTopic(int& oERGTHE, int& oERGPAR) const;
    // The codes chosen in the selection dialog become topic nodes, or
    // result nodes under the focused node's topic.
    void InsertChosen(bool iTopics);
    // Inserts one node; remembers it or that it was present.
    void InsertNode(int iERGTHE, int iERGEBN, int iERGPAR);
    // Reads the template again and focuses iActiveERGNUM.
    void RefreshTemplate();
    bool MayWrite() const;
    void StartDrag(TGridTableView* iView);
    void DropOnTree(const QObject* iSource, const QPoint& iPosition);
    void ReadSettings();
    void StoreSettings();

    bool m_readOnly = false;
    bool m_closed = false;
    QPoint m_dragStart;
};

// The template window shown modally for the record (the caller's protocol
// in one).
void ShowResultTemplate(QWidget* iParent, const QString& iREFTYP, int iREFNUM, const QString& iREFTXT);
