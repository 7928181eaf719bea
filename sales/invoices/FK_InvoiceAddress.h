#pragma once
// "Angebote und Rechnungen" of one address and of one project: the
// register's tabs, filter strip, grid and actions, restricted to the address
// or the project; "Neu" makes a record of it. Modal windows.
#include "platform/forms/Forms.h"
#include "sales/invoices/FK_InvoiceLists.h"

class TFK_InvoiceAddress_Form : public TDialogForm, public TInvoiceListWindow {
    Q_OBJECT
public:
    explicit TFK_InvoiceAddress_Form(QWidget* parent = nullptr);
    ~TFK_InvoiceAddress_Form() override;

    // The offers and invoices of address iADRNUM; a caption not empty is
    // added to the window's (": " + caption).
    void LoadADRNUM(const QString& iCaption, int iADRNUM);

protected:
    QString Restriction() const override;
    int NewRecord() override;
    QList<TRegisterLink> OptionLinks() const override { return {{"Extras", "Extras"}}; }
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

    int iActiveADRNUM = -1;
};

class TFK_InvoiceProject_Form : public TDialogForm, public TInvoiceListWindow {
    Q_OBJECT
public:
    explicit TFK_InvoiceProject_Form(QWidget* parent = nullptr);
    ~TFK_InvoiceProject_Form() override;

    // The offers and invoices of project iPRJNUM; a new one takes the
    // address iADRNUM (-1 none).
    void LoadPRJNUM(const QString& iCaption, int iPRJNUM, int iADRNUM);

protected:
    QString Restriction() const override;
    int NewRecord() override;
    QList<TRegisterLink> OptionLinks() const override { return {{"Extras", "Extras"}}; }
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

    int iActivePRJNUM = -1;
    int iActiveADRNUM = -1;
};
