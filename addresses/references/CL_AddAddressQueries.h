#pragma once
// What the add-addresses dialog writes, without a window: an address added
// to an appointment's external participants (T_CL00002), to a to-do's
// external addresses (T_TD00002) or to the entries of a mail filing rule.
// Values go in as parameters.
#include <QString>

class IBTransaction;
class TDataSet;

// Adds the address to the appointment unless the tenant has no such address
// or it is a participant already; commits retaining. 1 when added, else 0.
int AddAddressToDate(IBTransaction* iTransaction, int iMANDAT, int iTERNUM, int iADRNUM);
// The same for a to-do, the row stored with the assignee iSYSUSR.
int AddAddressToToDo(IBTransaction* iTransaction, int iMANDAT, int iAUFNUM, int iADRNUM, const QString& iSYSUSR);

// One mail address into a rule's dataset of entries (RULKEY, RULTXT,
// OPERAT): nothing for an empty value (after trimming); otherwise counted in
// ioConsidered and, when no entry's RULTXT equals the trimmed value ignoring
// case, appended and posted (RULKEY a new GUID in braces, OPERAT "=") and
// counted in ioAdded. The dataset keeps its position.
void AddMailRuleAddress(TDataSet* iRULDAT, const QString& iEMAADR, int& ioConsidered, int& ioAdded);

// The summary after an insertion: empty when everything was added, else
// "%s Adresse(n) eingefügt." and "%s Adresse(n) bereits vorhanden." on two
// lines (translated).
QString AddAddressSummary(int iConsidered, int iAdded);
