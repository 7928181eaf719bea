/*
 * Imports a vCard file as a new address that the user sees in the address editor. ImportVCard only
 * picks the file and passes its name on; ImportVCardFile reads the card, loads the editor with a
 * new record, fills that record and then shows it.
 */
#include "addresses/address/EX_VCard.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/EX_VCardReader.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBQuery.h"

#include <QApplication>
#include <QFileDialog>

#include <stdexcept>

TEX_VCard_Form* EX_VCard_Form = nullptr;

TEX_VCard_Form::TEX_VCard_Form(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("EX_VCard_Form")); }

TEX_VCard_Form::~TEX_VCard_Form()
{
    if (EX_VCard_Form == this)
        EX_VCard_Form = nullptr;
}

void TEX_VCard_Form::ImportVCard()
{
    LastDialogResult = 1;
    // Tested before the file dialog, so the user does not choose a file in vain; ImportVCardFile
    // repeats the test for its own callers.
    if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_AD00001"), true))
        return;
    QWidget* parent = Owner ? Owner : QApplication::activeWindow();
    QFileDialog dialog(parent, TGlobal_Layout_Form::OpenDialogTitle());
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("vcf"));
    dialog.setNameFilters({TranslateText(QStringLiteral("VCard")) + QStringLiteral(" (*.vcf)"),
                           TranslateText(QStringLiteral("Alle Dateien")) + QStringLiteral(" (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    ImportVCardFile(dialog.selectedFiles().first());
}

void TEX_VCard_Form::ImportVCardFile(const QString& iFileName)
{
    LastDialogResult = 1;
    if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_AD00001"), true))
        return;
    Addresses::TVCard card;
    int cards = 1;
    try {
        // Read before the editor is made, so an unreadable file ends with the message and no new
        // record is begun.
        card = Addresses::ReadVCardFile(iFileName, &cards);
    } catch (const std::exception&) {
        ShowMessage(TranslateText(QStringLiteral("Fehler beim einlesen der VCard.")));
        return;
    }
    // One file, one new address: the user learns that the rest is not read.
    if (cards > 1)
        ShowMessage(TranslateFormat(QStringLiteral("Die Datei enthält %s VCards; nur die erste wird eingelesen."),
                                    {cards}));
    QWidget* parent = Owner ? Owner : QApplication::activeWindow();
    TAD_AddressEdit_Form editor(parent);
    // Must come before ApplyVCard, which writes into the record loaded here. If loading fails, the
    // editor is never shown.
    if (!editor.LoadADRNUM(-1, -1, false))
        return;
    editor.T_AD00001->Edit();
    // Fills the record before exec(), so the editor opens with the card's data already in it.
    Addresses::ApplyVCard(card, editor.T_AD00001, MainConnector.Transaction, CurrentMANDAT);
    editor.exec();
}
