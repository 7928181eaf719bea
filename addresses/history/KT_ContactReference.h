#pragma once
// "Termine und Aufgaben": the appointments and the to-dos that carry one
// reference (a contact "KON", an offer or invoice "FAK", a project item
// "PRJ"), as far as the user may see them. New ones get the reference and the
// referenced record's address as external participant.
#include "platform/forms/Forms.h"

#include <QString>

class IBTable;
class TDataSource;
class TGrid;
class TGridTableView;
class TtrFunctionPanel;

class TKT_ContactReference_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TKT_ContactReference_Form(QWidget* parent = nullptr);
    ~TKT_ContactReference_Form() override;

    // iACTTAB "TERNUM" shows the appointments, "AUFNUM" the to-dos, any other
    // value the tab stored.
    void LoadREFNUM(const QString& iREFTYP, int iREFNUM, int iADRNUM, const QString& iACTTAB);
    void AdvFunctionPanelAnchorClick(const QString& iAnchor);
    bool DatesActive() const;
    void NewRecord();
    void EditRecord();
    void DeleteRecords();

    IBTable* T_CL00001 = nullptr;
    IBTable* T_TD00001 = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1TERNUMView = nullptr;
    TGridTableView* Grid1AUFNUMView = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    IBTable* ActiveTable() const;
    TGridTableView* ActiveView() const;
    void OpenTables();
    void AfterDialog(int iResult);

    QString iActiveREFTYP;
    int iActiveREFNUM = -1;
    int iActiveADRNUM = -1;
    bool m_closed = false;
};

// The window shown modally (the caller's protocol in one).
void ShowContactReferences(QWidget* iParent, const QString& iREFTYP, int iREFNUM, int iADRNUM,
                           const QString& iACTTAB);
