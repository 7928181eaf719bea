/*
 * Supplies the texts, table and procedure names with which the shared group dialog runs as this
 * assistant; the behaviour itself comes from the base class.
 */
#include "sync/import/EX_AddressToCompany.h"

namespace {

TAddressGroupKind CompanyKind()
{
    // Duplicates and EscapeCancels are not set below and keep their default, false.
    TAddressGroupKind k;
    k.FormName = QStringLiteral("EX_AddressToCompany_Form");
    k.Caption = QStringLiteral("Adressen zu Firmen zusammenfassen");
    k.Table = QStringLiteral("T_AD00050");
    k.ProcA = QStringLiteral("P_AD00050A");
    k.ProcB = QStringLiteral("P_AD00050B");
    k.ProcC = QStringLiteral("P_AD00050C");
    k.Rules = {QStringLiteral("Firma"), QStringLiteral("Firma und Adresse")};
    // Rule values count from 1, so this preselects "Firma".
    k.DefaultRule = 1;
    k.FlagCaption = QStringLiteral("Kennzeichen");
    k.Question = QStringLiteral("Wirklich zusammenfassen?");
    k.Hint = QStringLiteral("Hinweis: Es werden keine privaten Adressen berücksichtigt");
    return k;
}

} // namespace

TEX_AddressToCompany_Form::TEX_AddressToCompany_Form(QWidget* parent) : TEX_AddressGroups_Form(CompanyKind(), parent) {}
