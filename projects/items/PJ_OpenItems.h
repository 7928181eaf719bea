#pragma once
// What the open items list reads, without a window: the statement over the
// open items (T_PJ00003 A) and their projects (T_PJ00001 B) and the text
// each row shows.
//
// Each row is keyed by its project and item together ("3:17"), its parent
// by its project and operation ("3:-1" for an operation, which no row has,
// so operations stand at the top; an open activity of a done operation
// too), whatever the numbers of the items are.
#include <QString>
#include <QStringList>

// The key of an item and of its parent in the tree.
QString OpenItemKey(int iPRJNUM, int iPITNUM);

// The statement: the open items of the tenant whose projects pass the
// project filters' fragments for alias B (iProjectFragments, in their
// order) and the access condition for B (iAccess, see
// ProjectAccessCondition); with iUserFragment (the users filter's fragment
// for alias C) only those of projects of which a chosen user is a member,
// each item once.
QString OpenItemsSQL(const QStringList& iProjectFragments, const QString& iUserFragment, const QString& iAccess);

// "Element/Projekt": the item's text; for an operation a line with "- " and
// the project's text, and, when the project has an address (neither none
// nor -1), a line with "- " and the address's name.
QString OpenItemText(const QString& iREFTXT, bool iOperation, const QString& iPRJTXT, const QString& iAddressName);
