#pragma once
// New records that an editor puts into the database when it opens, until the
// user confirms them (the editor keeps the record) or the editor discards
// them: a mark per record in T_SY00020, written with the record and removed
// with the editor's end. A mark left behind (the program was ended while
// the editor was open) is resolved at the next start of the same user: its
// record is removed, once the session that made it is gone.
#include <QString>

class EIBError;
class IBTransaction;

// Marks the new record (tenant iMANDAT, iKeyColumn = iNumber) of iTable.
// Runs in the transaction without committing: the commit that stores the
// record stores the mark.
void MarkUnconfirmed(IBTransaction* iTransaction, const QString& iTable, const QString& iKeyColumn, int iMANDAT,
                     int iNumber);
// The editor kept or discarded the record: its mark goes (committed
// retaining unless iCommit is false).
void ForgetUnconfirmed(IBTransaction* iTransaction, const QString& iTable, int iMANDAT, int iNumber,
                       bool iCommit = true);
// The records marked by the connected user's sessions that are gone,
// removed with their marks, the latest first (a record made from another
// goes before it), each committed retaining, as their editors would have
// discarded them: a new contact that appointments or to-dos refer to stays,
// and so does a new address that records confirmed from it refer to (the
// database keeps that rule). A record that cannot be removed otherwise
// keeps its mark for the next start. Returns the number removed.
int RemoveUnconfirmedRecords(IBTransaction* iTransaction);
// Whether the database refused to remove a new address, not confirmed yet,
// because records that the user confirmed from it refer to it: it stays.
bool KeptForConfirmedRecords(const EIBError& iError);
