#pragma once
// One e-mail to a list of addresses (the window "E-Mail senden" of the
// addresses): the campaigns' address lists hand it their addresses.
#include <QList>
#include <QString>
#include <memory>

class QWidget;

// One address of the list: its number, the parts of its name and its
// business and private mail addresses.
struct TMailListAddress {
    int ADRNUM = -1;
    QString ANRTXT;
    QString FIRNAM;
    QString VORNAM;
    QString NACNAM;
    QString NAMTIT;
    QString EMA_01;
    QString EMA_03;
};

class MailToAddressesService {
public:
    virtual ~MailToAddressesService() = default;
    // The window with the addresses (one row per address number, in the
    // order given), modal.
    virtual void ShowMailToAddresses(QWidget* iParent, const QList<TMailListAddress>& iAddresses) = 0;
};

namespace Services {
MailToAddressesService& MailToAddresses();
std::unique_ptr<MailToAddressesService> Install(std::unique_ptr<MailToAddressesService> service);
}
