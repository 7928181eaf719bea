#pragma once
// The server dialog of the login ("Interbase/Firebird Server"): protocol,
// server, database file and whether the password is saved.
#include "platform/forms/Forms.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TGlobal_IBServer_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_IBServer_Form(QWidget* parent = nullptr);

    static const QStringList& Protocols();
    // The list's name of a protocol compared without regard to case; "Local"
    // for a text that names none of them.
    static QString ProtocolName(const QString& protocol);

    void EditConnectionPropertiesChange();
    void EditDatabasePropertiesButtonClick();
    void BitBtnOKClick();

    QLabel* IBLabelConnection;
    QComboBox* IBEditProtocol;
    QLabel* IBLabelServer;
    QLineEdit* IBEditServer;
    QLabel* IBLabelDatabase;
    QLineEdit* IBEditDatabase;
    QToolButton* IBEditDatabaseButton;
    QLabel* IBLabelSavePass;
    QCheckBox* IBCheckSavePass;
    QPushButton* BitBtnOK;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void FollowProtocol();
};
