#pragma once
// The windows about one address or one reference that the address and
// contact windows open but that live in a folder above them (the history,
// the contacts of an address, the appointments and to-dos of a reference,
// the employees and organisation chart of a company).
// The subsystem's registration sets them.
#include <QString>

#include <functional>

class QWidget;

using TAddressWindow = std::function<void(QWidget* iParent, const QString& iCaption, int iADRNUM)>;
using TReferenceWindow = std::function<void(QWidget* iParent, const QString& iREFTYP, int iREFNUM, int iADRNUM,
                                            const QString& iACTTAB)>;

extern TAddressWindow ShowAddressHistoryWindow;
extern TAddressWindow ShowAddressContactsWindow;
// "Mitarbeiter/Organigramm" of a company (its ADRNUM).
extern TAddressWindow ShowPersonListWindow;
extern TReferenceWindow ShowReferenceWindow;

// The window shown modally (Services::NotInstalled when nothing set it).
void OpenAddressWindow(const TAddressWindow& iWindow, QWidget* iParent, const QString& iCaption, int iADRNUM);
void OpenReferenceWindow(QWidget* iParent, const QString& iREFTYP, int iREFNUM, int iADRNUM, const QString& iACTTAB);
