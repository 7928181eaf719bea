/*
 * Shows the protocol, server, database file and save-password flag of MainConnector and writes
 * them back when the user confirms. The constructor copies the connector's values into the
 * widgets, and done() is the one place that copies them back, so the widgets hold the pending
 * state in between. Nothing is connected or checked here: the login window reads MainConnector
 * again after the dialog closes and connects later. The protocol choice also drives the form,
 * since a local database needs no server but can be picked with a file dialog.
 */
#include "data/connection/Global_IBServer.h"
#include "platform/forms/Guard.h"

#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/language/Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

const QStringList& TGlobal_IBServer_Form::Protocols()
{
    // The order matters: ProtocolName() falls back to the first entry, so "Local" has to stay in
    // front. The spelling matters too, as FollowProtocol() and the file button compare with
    // "Local" exactly.
    static const QStringList list{QStringLiteral("Local"), QStringLiteral("TCP/IP"), QStringLiteral("NetBEUI"),
                                  QStringLiteral("SPX")};
    return list;
}

TGlobal_IBServer_Form::TGlobal_IBServer_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("Global_IBServer_Form"));
    setWindowTitle(QStringLiteral("Interbase/Firebird Server"));
    IBLabelConnection = new QLabel(QStringLiteral("Protokoll"), this);
    IBEditProtocol = new QComboBox(this);
    IBEditProtocol->setObjectName(QStringLiteral("IBEditProtocol"));
    IBEditProtocol->addItems(Protocols());
    IBLabelServer = new QLabel(QStringLiteral("Server"), this);
    IBEditServer = new QLineEdit(this);
    IBEditServer->setObjectName(QStringLiteral("IBEditServer"));
    IBLabelDatabase = new QLabel(QStringLiteral("Datenbank"), this);
    IBEditDatabase = new QLineEdit(this);
    IBEditDatabase->setObjectName(QStringLiteral("IBEditDatabase"));
    IBEditDatabaseButton = new QToolButton(this);
    IBEditDatabaseButton->setText(QStringLiteral("…"));
    IBLabelSavePass = new QLabel(QStringLiteral("Passwort speichern"), this);
    IBCheckSavePass = new QCheckBox(this);
    IBCheckSavePass->setObjectName(QStringLiteral("IBCheckSavePass"));
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnOK->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(IBLabelConnection, 0, 0);
    grid->addWidget(IBEditProtocol, 0, 1, 1, 2);
    grid->addWidget(IBLabelServer, 1, 0);
    grid->addWidget(IBEditServer, 1, 1, 1, 2);
    grid->addWidget(IBLabelDatabase, 2, 0);
    grid->addWidget(IBEditDatabase, 2, 1);
    grid->addWidget(IBEditDatabaseButton, 2, 2);
    grid->addWidget(IBLabelSavePass, 3, 0);
    grid->addWidget(IBCheckSavePass, 3, 1);
    grid->addWidget(BitBtnOK, 4, 2);
    resize(420, sizeHint().height());
    // Equal minimum and maximum fix the height, while the width stays free for long database
    // paths.
    setMinimumHeight(sizeHint().height());
    setMaximumHeight(sizeHint().height());

    // FormCreate: the dialog shows the connection's values and changes
    // MainConnector only when it is confirmed.
    IBEditProtocol->setCurrentText(ProtocolName(MainConnector.Protocol));
    IBEditServer->setText(MainConnector.Server);
    IBEditDatabase->setText(MainConnector.DatabaseName);
    IBCheckSavePass->setChecked(MainConnector.SavePass);
    // Called directly because the combo box's signal is connected only further down, so setting
    // the stored protocol above did not adjust the server field and file button.
    FollowProtocol();
    TGlobal_Layout_Form::SetFormStyle(this);
    // The excepted widgets hold data, not captions: a translated protocol would no longer match
    // the names the code compares with.
    TranslateFormExcept(this, {IBEditProtocol, IBEditServer, IBEditDatabase});

    connect(IBEditProtocol, &QComboBox::currentTextChanged, this,
            &TGlobal_IBServer_Form::EditConnectionPropertiesChange);
    connect(IBEditDatabaseButton, &QToolButton::clicked, this,
            Guarded(this, &TGlobal_IBServer_Form::EditDatabasePropertiesButtonClick));
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TGlobal_IBServer_Form::BitBtnOKClick));
}

// Stored text may differ in case or carry spaces: " tcp/ip " gives "TCP/IP", while an empty text
// gives "Local".
QString TGlobal_IBServer_Form::ProtocolName(const QString& protocol)
{
    for (const QString& name : Protocols())
        if (name.compare(protocol.trimmed(), Qt::CaseInsensitive) == 0)
            return name;
    return Protocols().first();
}

void TGlobal_IBServer_Form::FollowProtocol()
{
    const bool local = IBEditProtocol->currentText() == QLatin1String("Local");
    // Disabling keeps the text, so switching to "Local" and back loses no server name.
    IBEditServer->setEnabled(!local);
    IBEditDatabaseButton->setVisible(local);
}

void TGlobal_IBServer_Form::EditConnectionPropertiesChange()
{
    const QString name = ProtocolName(IBEditProtocol->currentText());
    // Setting only a differing name ends the recursion: the change signals this slot again, where
    // the texts then match.
    if (IBEditProtocol->currentText() != name)
        IBEditProtocol->setCurrentText(name);
    FollowProtocol();
}

void TGlobal_IBServer_Form::EditDatabasePropertiesButtonClick()
{
    // The file dialog browses this workplace, so its paths mean nothing for a database on a
    // server.
    if (IBEditProtocol->currentText() != QLatin1String("Local"))
        return;
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), IBEditDatabase->text(),
        TranslateText(QStringLiteral("Datenbank")) + QStringLiteral("  (*.ib *.gdb *.fb *.IB *.GDB *.FB);;")
            + TranslateText(QStringLiteral("Alle Dateien")) + QStringLiteral(" (*)"));
    // A cancelled file dialog returns an empty string, and the path entered before stays.
    if (!file.isEmpty())
        IBEditDatabase->setText(file);
}

void TGlobal_IBServer_Form::BitBtnOKClick() { ModalOK(); }

void TGlobal_IBServer_Form::done(int result)
{
    // Only a confirmed dialog changes the connection; Cancel, Esc and the
    // window's close button leave it as it was.
    if (result != QDialog::Accepted) {
        TDialogForm::done(result);
        return;
    }
    // The values are stored before the base class ends the dialog, so they are in place when the
    // caller's exec() returns.
    MainConnector.Protocol = IBEditProtocol->currentText();
    MainConnector.Server = IBEditServer->text();
    MainConnector.DatabaseName = IBEditDatabase->text();
    MainConnector.SavePass = IBCheckSavePass->isChecked();
    TDialogForm::done(result);
}

void TGlobal_IBServer_Form::keyPressEvent(QKeyEvent* event)
{
    // F8 confirms like a click on OK; other keys, Esc among them, go to the base class.
    if (event->key() == Qt::Key_F8) {
        BitBtnOK->click();
        return;
    }
    TDialogForm::keyPressEvent(event);
}
