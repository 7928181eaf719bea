#pragma once
// "Kontakte" of one project: the contacts that refer to the project, each
// with the contacted address's name, result, way, topic, note, rating and
// the numbers of its appointments and to-dos, narrowed by the filter strip.
// New contact for the project's address, edit, delete, the appointments and
// to-dos of a contact, adding addresses or contacts to a collection. A
// modal window.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QList>
#include <QString>

class IBQuery;
class QMenu;
class TFilterItem;
class TGridBandedTableView;

// The filter items in the order their conditions enter the statement:
// "Erstellt am", "Ergebnis", "Ergebnisweg", "Thema", "Bewertung",
// "Attribute Kontakte".
QList<TFilterItem*> ProjectContactQueryItems();
// The statement of the list: the contacts of the tenant that refer to the
// project, narrowed by the items' fragments for alias A, joined with their
// addresses.
QString ProjectContactSelect(int iMANDAT, int iPRJNUM, const QList<TFilterItem*>& iItems);

class TPJ_ProjectContact_Form : public TDialogForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TPJ_ProjectContact_Form(QWidget* parent = nullptr);
    ~TPJ_ProjectContact_Form() override;

    void LoadPRJNUM(int iPRJNUM, int iADRNUM);
    // The contacts of project iPRJNUM, whose address is iADRNUM (-1 none);
    // a caption not empty is added to the window's (": " + caption).
    void LoadPRJNUM(const QString& iCaption, int iPRJNUM, int iADRNUM);
    void LoadContactList();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;
    void NewContact();
    void EditContact();
    void ShowReferences(bool iDates);

    TGridBandedTableView* Grid1View = nullptr;
    IBQuery* T_KT00001 = nullptr;
    QMenu* PopupFolder = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadContactList(); }
    // "Kontakte", without the project's text.
    QString PrintTitle() const override;

private:
    bool HasCurrent() const;

    int iActivePRJNUM = -1;
    int iActiveADRNUM = -1;
    bool m_canWrite = true;
};

// The window shown modally (the caller's protocol in one).
void ShowProjectContacts(QWidget* iParent, const QString& iCaption, int iPRJNUM, int iADRNUM);
