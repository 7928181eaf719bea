/*
 * Writes one choice of card fields to all address rows of a tenant and offers the dialog in which
 * that choice is made. Each combo box carries the number to be stored as its item data, so
 * ButtonSaveClick only has to collect six numbers into a TAddressCardChoice and hand them to
 * ResetAddressCards, which updates and commits. The dialog opens with the application's settings
 * as presets; it does not read what the addresses hold at present.
 */
#include "sync/import/EX_AddressReset.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/forms/Guard.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The tenant is the only condition, so individual choices made earlier for single addresses are
// overwritten as well. The numbers are stored as they come; nothing here compares them with the
// lists of the dialog.
void Exchange::ResetAddressCards(IBTransaction* iTransaction, int iMANDAT, const TAddressCardChoice& iChoice)
{
    IBSQL::Exec(iTransaction,
                QStringLiteral("update T_AD00001 set ALY_01 = :ALY, TLY_01 = :T1, TLY_02 = :T2, TLY_03 = :T3, TLY_04 = :T4, "
                               "ELY_01 = :ELY where MANDAT = :MANDAT"),
                {{QStringLiteral("ALY"), iChoice.Address},
                 {QStringLiteral("T1"), iChoice.Fon[0]},
                 {QStringLiteral("T2"), iChoice.Fon[1]},
                 {QStringLiteral("T3"), iChoice.Fon[2]},
                 {QStringLiteral("T4"), iChoice.Fon[3]},
                 {QStringLiteral("ELY"), iChoice.Mail},
                 {QStringLiteral("MANDAT"), iMANDAT}});
    // Makes the update permanent at once and keeps the transaction usable for the next statement.
    // Other uncommitted work in the same transaction is committed along with it.
    iTransaction->CommitRetaining();
}

namespace {

// Fills the list so that the stored number is the position plus one, then selects the preset.
// Preset 4 selects index 3; for a preset outside the list findData returns -1, which qMax turns
// into the first entry.
QComboBox* ChoiceBox(const char* name, const QStringList& items, int preset, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (int i = 0; i < items.size(); ++i)
        box->addItem(items[i], i + 1);
    box->setCurrentIndex(qMax(0, box->findData(preset)));
    return box;
}

} // namespace

TEX_AddressReset_Form::TEX_AddressReset_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("EX_AddressReset_Form"));
    setWindowTitle(QStringLiteral("Karteneinstellungen (alle Adressen)"));
    // The order is part of the stored data: "Geschäftlich Fax" is saved as 3 and "Privat" as 6.
    // Add new captions at the end only, because inserting or moving one would change the meaning
    // of numbers already saved.
    const QStringList phones = {QStringLiteral("Geschäftlich"),       QStringLiteral("Geschäftlich (2)"),
                                QStringLiteral("Geschäftlich Fax"),   QStringLiteral("Geschäftlich Mobil"),
                                QStringLiteral("Geschäftlich Mobil (2)"), QStringLiteral("Privat"),
                                QStringLiteral("Privat (2)"),         QStringLiteral("Privat Fax"),
                                QStringLiteral("Privat Mobil"),       QStringLiteral("Privat Mobil (2)")};
    auto* main = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    EditAddress = ChoiceBox("EditAddress", {QStringLiteral("Geschäftlich"), QStringLiteral("Privat")}, SettingAddressType, this);
    EditFon1 = ChoiceBox("EditFon1", phones, SettingAddressFon1, this);
    EditFon2 = ChoiceBox("EditFon2", phones, SettingAddressFon2, this);
    EditFon3 = ChoiceBox("EditFon3", phones, SettingAddressFon3, this);
    EditFon4 = ChoiceBox("EditFon4", phones, SettingAddressFon4, this);
    EditMail = ChoiceBox("EditMail",
                         {QStringLiteral("Geschäftlich"), QStringLiteral("Geschäftlich (2)"), QStringLiteral("Privat"),
                          QStringLiteral("Privat (2)")},
                         SettingAddressMail1, this);
    form->addRow(new QLabel(QStringLiteral("Adresse"), this), EditAddress);
    form->addRow(new QLabel(QStringLiteral("Telefon 1"), this), EditFon1);
    form->addRow(new QLabel(QStringLiteral("Telefon 2"), this), EditFon2);
    form->addRow(new QLabel(QStringLiteral("Telefon 3"), this), EditFon3);
    form->addRow(new QLabel(QStringLiteral("Telefon 4"), this), EditFon4);
    form->addRow(new QLabel(QStringLiteral("E-Mail"), this), EditMail);
    main->addLayout(form);
    main->addStretch(1);
    auto* buttons = new QHBoxLayout;
    ButtonSave = new QPushButton(QStringLiteral("Speichern"), this);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    BitBtnCancel = new QPushButton(QStringLiteral("Schliessen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(ButtonSave);
    buttons->addWidget(BitBtnCancel);
    main->addLayout(buttons);
    connect(ButtonSave, &QPushButton::clicked, this, Guarded([this] { ButtonSaveClick(); }));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
    resize(360, 260);
}

void TEX_AddressReset_Form::ButtonSaveClick()
{
    Exchange::TAddressCardChoice choice;
    choice.Address = EditAddress->currentData().toInt();
    // The array lets the boxes share the index of Fon: EditFon1 fills Fon[0], which is written to
    // TLY_01.
    const QComboBox* fons[4] = {EditFon1, EditFon2, EditFon3, EditFon4};
    for (int i = 0; i < 4; ++i)
        choice.Fon[i] = fons[i]->currentData().toInt();
    choice.Mail = EditMail->currentData().toInt();
    {
        // The block limits the wait cursor to the update, so that it is gone when the message
        // opens.
        TWaitCursor wait;
        Exchange::ResetAddressCards(MainConnector.Transaction, CurrentMANDAT, choice);
    }
    ShowMessage(TranslateText(QStringLiteral("Fertig")));
}

void TEX_AddressReset_Form::keyPressEvent(QKeyEvent* event)
{
    // F8 closes like "Schliessen", without saving; other keys go on to the base class.
    if (event->key() == Qt::Key_F8) {
        reject();
        return;
    }
    TDialogForm::keyPressEvent(event);
}
