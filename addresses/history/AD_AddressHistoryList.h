#pragma once
// The overall list of a history ("Gesamtübersicht"): the rows of every
// shown tab of the history merged into one list by date, with kind, date,
// name, text, value, creator and rating. It opens the editor of any row and
// afterwards rebuilds the history and itself.
#include "platform/forms/Forms.h"

#include <QString>

class QMenu;
class QPushButton;
class TAD_AddressHistory_Form;
class TDataSource;
class TGrid;
class TGridBandedTableView;
class TMemTable;

class TAD_AddressHistoryList_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TAD_AddressHistoryList_Form(QWidget* parent = nullptr);
    ~TAD_AddressHistoryList_Form() override;

    // Takes the history (its tabs as they are filtered now) and builds the
    // list; a caption is added to the window's after ": ".
    void LoadHistory(const QString& iCaption, TAD_AddressHistory_Form* iHistory);
    void BuildList();
    // The editor of the focused row by its kind; the history and the list
    // are rebuilt afterwards.
    void EditRow();

    TMemTable* dxMemHistory = nullptr;
    TGrid* Grid1 = nullptr;
    TGridBandedTableView* Grid1View = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonExtras = nullptr;
    QPushButton* ButtonEdit = nullptr;
    QMenu* PopupExtras = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    QString iActiveCaption;
    TAD_AddressHistory_Form* iHistory = nullptr;
    TDataSource* m_source = nullptr;
    bool m_closed = false;
};
