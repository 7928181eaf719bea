/*
 * Flattens the navigation bar's tree into a memory table of parent and child rows that a dialog
 * can show as a tree again. The constructor defines the columns, and LoadNavigation fills them
 * from the bar. The numbers linking the rows are calculated from positions in the bar, so they
 * hold only until the next load.
 */
#include "core/navigation/Global_NavigationData.h"

#include "core/navigation/Global_NavBar.h"
#include "platform/ib/MemTable.h"

#include <QTreeWidget>

TGlobal_NavigationData_Form* Global_NavigationData_Form = nullptr;

// Registers itself in the global pointer, so an instance created later takes the place of an
// earlier one.
TGlobal_NavigationData_Form::TGlobal_NavigationData_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Global_NavigationData_Form"));
    Global_NavigationData_Form = this;
    dxMemNavigation = new TMemTable(this);
    dxMemNavigation->setObjectName(QStringLiteral("dxMemNavigation"));
    dxMemNavigation->AddField(QStringLiteral("PARENT"), TFieldType::ftFloat);
    dxMemNavigation->AddField(QStringLiteral("IDENTI"), TFieldType::ftFloat);
    dxMemNavigation->AddField(QStringLiteral("Caption"), TFieldType::ftString, 100)->DisplayLabel =
        QStringLiteral("Struktur");
    dxMemNavigation->AddField(QStringLiteral("CustomData"), TFieldType::ftString, 100);
    dxMemNavigation->KeyFields = QStringList{QStringLiteral("IDENTI")};
    dxMemNavigation_Data = new TDataSource(dxMemNavigation, this);
    dxMemNavigation_Data->setObjectName(QStringLiteral("dxMemNavigation_Data"));
}

TGlobal_NavigationData_Form::~TGlobal_NavigationData_Form()
{
    if (Global_NavigationData_Form == this)
        Global_NavigationData_Form = nullptr;
}

// Empties the table first, so a repeated call replaces the rows instead of adding to them. A null
// bar leaves the table open and empty.
void TGlobal_NavigationData_Form::LoadNavigation(QTreeWidget* iNavBar)
{
    TMemTable* t = dxMemNavigation;
    t->Close();
    t->Open();
    t->EmptyTable();
    // Appends and posts one complete row; the calls below add each group before its links, the
    // order in which the dialog's tree needs them.
    const auto add = [t](double parent, double identi, const QString& caption, const QString& key) {
        t->Append();
        t->FieldByName(QStringLiteral("PARENT"))->SetAsFloat(parent);
        t->FieldByName(QStringLiteral("IDENTI"))->SetAsFloat(identi);
        t->FieldByName(QStringLiteral("Caption"))->SetAsString(caption);
        t->FieldByName(QStringLiteral("CustomData"))->SetAsString(key);
        t->Post();
    };
    if (iNavBar) {
        for (int a = 0; a < iNavBar->topLevelItemCount(); ++a) {
            const QTreeWidgetItem* group = iNavBar->topLevelItem(a);
            add(-1, a * 100, group->text(0), QString());
            for (int i = 0; i < group->childCount(); ++i) {
                const QTreeWidgetItem* link = group->child(i);
                // Skipped entries still count in i, so the numbers may have gaps: in group 1, a
                // link, a separator and another link give 101 and 103.
                if (IsNavBarSeparator(link) || link->isHidden())
                    continue;
                // The + 1 keeps the first link's number apart from its group's, which is a * 100.
                add(a * 100, a * 100 + i + 1, link->text(0), NavBarItemKey(link));
            }
        }
    }
    // Posting leaves the table on a later row; going back to the first makes the dialog start on
    // the first group.
    t->First();
}
