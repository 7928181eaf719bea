/*
 * Hands the shared code-table master-data form its window name, title and fixed list of tabs; the
 * paging and editing behind the tabs come from that base class.
 */
#include "addresses/masterdata/AD_MasterData.h"

namespace {

const QList<TCodeTableTab>& Tabs()
{
    // The second string of each entry is spelled like a Unit in CodeTables::Dialogs(), so a
    // renamed unit has to be changed here too.
    static const QList<TCodeTableTab> tabs = {
        {"Anrede", "ST_ANREDE", {}, {"ANF_01", "ANF_02", "ANF_03", "ANF_04"}},
        {"Abteilung", "ST_ABTEIL"},
        {"Position", "ST_POSITI"},
        {"Land", "ST_LNDNUM", {"LNDABK", "LNGTXT"}},
        {"Ländergrp.", "ST_LNDGRP", {}, {}, false},
        {"Status", "ST_STATUS"},
        {"Kategorie", "ST_KATEGO", {"KATCOL"}},
        {"Branche", "ST_BRANCH"},
        {"Gebiet", "ST_GEBIET"},
        {"Betreuer", "ST_BETREU"},
        {"Konzern", "ST_KONZER", {}, {}, false},
        {"Adressprüfung", "ST_PRUEFU"},
        {"Geschäftsbereich", "ST_GESBER"},
    };
    return tabs;
}

} // namespace

TAD_MasterData_Form::TAD_MasterData_Form(QWidget* parent)
    : TCodeTableMasterData_Form(QStringLiteral("AD_MasterData_Form"), QStringLiteral("Adressen Stammdaten"), Tabs(),
                                1, true, parent)
{
}

TAD_MasterData_Form::~TAD_MasterData_Form() = default;
