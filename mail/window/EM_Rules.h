#pragma once
// "E-Mail Regeln": the editor of the mail rules (MailRules.h), one row per
// rule in the memory table dxMemRules; "OK" replaces the rules file,
// "Abbrechen" leaves it as it was.
//
// Calling protocol: create, LoadRules, show modally (ShowMailRules does all
// three). Keys: F8 "OK", Escape "Abbrechen", F9 shows the record,
// Ctrl+Del deletes the selected rows.
#include "platform/forms/Forms.h"

#include <QList>
#include <QPair>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class TDataSet;
class TDataSource;
class TGrid;
class TGridTableView;
class TMemTable;
class TUN_MailLocal_Form;

// The folders a rule may file into: "Gelöscht" and the user's local folders
// (100 to 9999), each as its number (text) and its path caption (the
// captions from the top-level folder down, separated by "\"), sorted by the
// path caption.
QList<QPair<QString, QString>> MailRuleFolderChoices(TUN_MailLocal_Form& iStore);

class TEM_Rules_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TEM_Rules_Form(QWidget* parent = nullptr);
    ~TEM_Rules_Form() override;

    // Fills dxMemRules from the rules file (none when it is missing).
    void LoadRules();
    // Writes every row to the rules file, in the table's order.
    void SaveRules();

    // "Einfügen": a new rule ("=", no folders) to type its text into.
    void InsertRule();
    // "Löschen": the selected rows, without a question.
    void DeleteRules();
    // "Aus Adressen einfügen": the address chooser in mail-rule mode.
    void InsertFromAddresses();
    // "OK": the file written, the window closed; a failure keeps it open.
    void ButtonOKClick();

    QMenuBar* BarManager = nullptr; // the tool bar "E-Mail Regeln"
    QMenu* MenuSystem = nullptr;
    QAction* MenuPrint = nullptr;
    QAction* MenuExport = nullptr;
    QAction* MenuEditFields = nullptr;
    QAction* MenuShowRecord = nullptr;
    QAction* MenuExpand = nullptr;
    QAction* MenuCollapse = nullptr;
    QAction* MenuInsert = nullptr;
    QAction* MenuDelete = nullptr;
    QAction* MenuInsertAddresses = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    TMemTable* dxMemRules = nullptr;
    TDataSource* DataSourceRules = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void FillFolderChoices();
    void AppendRule(const QString& iRULTXT, const QString& iOPERAT, const QString& iINPATH, const QString& iOUPATH);
    bool m_closed = false;
};

// The editor over the store's rules, run modally on the stack.
void ShowMailRules(QWidget* iParent);
