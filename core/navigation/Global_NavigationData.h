#pragma once
// The table of the "Öffnen" dialog's tree: one row per group of the
// navigation bar and one per visible item, filled once at start-up.
#include <QObject>

class QTreeWidget;
class TDataSource;
class TMemTable;

class TGlobal_NavigationData_Form : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_NavigationData_Form(QObject* parent = nullptr);
    ~TGlobal_NavigationData_Form() override;

    // PARENT (-1 for a group row, else the group row's IDENTI), IDENTI
    // (group a: a * 100; its link at position i: a * 100 + i + 1), Caption
    // ("Struktur"), CustomData (the item's key, empty for groups); kept in
    // the order of IDENTI.
    TMemTable* dxMemNavigation = nullptr;
    TDataSource* dxMemNavigation_Data = nullptr;

    // Every group (visible or not) and every visible item of the bar; ends
    // on the first row.
    void LoadNavigation(QTreeWidget* iNavBar);
};

extern TGlobal_NavigationData_Form* Global_NavigationData_Form;
