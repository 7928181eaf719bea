#pragma once

// The service module that reads a vCard file into a new address.

#include <QObject>
#include <QString>

class QWidget;

class TEX_VCard_Form : public QObject {
    Q_OBJECT
public:
    explicit TEX_VCard_Form(QObject* parent = nullptr);
    ~TEX_VCard_Form() override;

    // Asks for a ".vcf" file, creates a new address from it and shows it in
    // the address editor; LastDialogResult is then the editor's result.
    // Without the right to write addresses only the message.
    void ImportVCard();
    // The same with the file already chosen (the dialog's part left out).
    void ImportVCardFile(const QString& iFileName);

    // The window the dialogs belong to (the address list when it calls).
    QWidget* Owner = nullptr;
};

extern TEX_VCard_Form* EX_VCard_Form;
