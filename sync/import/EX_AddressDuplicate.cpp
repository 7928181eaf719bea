/*
 * Describes the duplicate check, with its table, procedures, rules and texts, and hands that
 * description to the group dialog, which does the work.
 */
#include "sync/import/EX_AddressDuplicate.h"

namespace {

TAddressGroupKind DuplicateKind()
{
    TAddressGroupKind k;
    k.FormName = QStringLiteral("EX_AddressDuplicate_Form");
    // The same caption as the grouping assistant.
    k.Caption = QStringLiteral("Adressen zu Firmen zusammenfassen");
    k.Table = QStringLiteral("T_AD00060");
    k.ProcA = QStringLiteral("P_AD00060A");
    k.ProcB = QStringLiteral("P_AD00060B");
    k.ProcC = QStringLiteral("P_AD00060C");
    // The position counts: the first rule is number 1, and the number of the chosen rule goes to
    // ProcB as MARTYP, so reordering the list would pair texts with other numbers.
    k.Rules = {QStringLiteral("Nachname"),
               QStringLiteral("Vor- und Nachname"),
               QStringLiteral("Nachname und Firma"),
               QStringLiteral("Vor-, Nachname und Firma"),
               QStringLiteral("Nachname und Adresse"),
               QStringLiteral("Vor-, Nachname und Adresse"),
               QStringLiteral("Nachname und Postleitzahl"),
               QStringLiteral("Vor-, Nachname und Postleitzahl"),
               QStringLiteral("E-Mail geschäftlich"),
               QStringLiteral("E-Mail privat")};
    // Counted from 1, so 2 preselects "Vor- und Nachname".
    k.DefaultRule = 2;
    k.FlagCaption = QStringLiteral("Löschen");
    k.Question = QStringLiteral("Wirklich löschen?");
    k.Duplicates = true;
    k.EscapeCancels = true;
    return k;
}

} // namespace

TEX_AddressDuplicate_Form::TEX_AddressDuplicate_Form(QWidget* parent) : TEX_AddressGroups_Form(DuplicateKind(), parent) {}
