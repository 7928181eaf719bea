/*
 * Builds two code-table windows entirely from the arguments given to the shared
 * TCodeTableMasterData_Form: a form name, a title and an ordered list of code tables.
 */
#include "marketing/masterdata/MA_MasterData.h"

// Each entry pairs a caption with its table name; the business year alone adds a further name,
// CALC_GSJSTA.
TMA_StructureData_Form::TMA_StructureData_Form(QWidget* parent)
    : TCodeTableMasterData_Form(QStringLiteral("MA_StructureData_Form"), QStringLiteral("Strukturdaten"),
                                {{"Geschäftsjahr", "ST_GSJAHR", {"CALC_GSJSTA"}},
                                 {"Geschäftsbereich", "ST_GESBER"},
                                 {"Werbeart", "ST_WERART"},
                                 {"Periode", "ST_PERIOD"},
                                 {"Werbeweg", "ST_WERWEG"}},
                                1, true, parent)
{
}

TMA_StructureData_Form::~TMA_StructureData_Form() = default;

// Arguments are positional: the topics entry passes two empty lists just to reach its last value,
// false.
TMA_MasterData_Form::TMA_MasterData_Form(QWidget* parent)
    : TCodeTableMasterData_Form(QStringLiteral("MA_MasterData_Form"), QStringLiteral("Marketing Stammdaten"),
                                {{"Kampagnen Gruppe", "ST_KAMGRP"},
                                 {"Ergebnis Thema", "ST_ERGTHE", {}, {}, false},
                                 {"Ergebnisse", "ST_ERGEBN", {"ERGTYP"}},
                                 {"Ergebnis Weg", "ST_ERGWEG", {"ERWICO"}}},
                                0, true, parent)
{
}

TMA_MasterData_Form::~TMA_MasterData_Form() = default;
