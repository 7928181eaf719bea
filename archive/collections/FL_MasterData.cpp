/*
 * Configures the inherited code table window with one tab for ST_FOLGRP and adds no behaviour of
 * its own.
 */
#include "archive/collections/FL_MasterData.h"

TFL_MasterData_Form::TFL_MasterData_Form(QWidget* parent)
    : TCodeTableMasterData_Form(QStringLiteral("FL_MasterData_Form"), QStringLiteral("Archiv Stammdaten"),
                                {{"Sammelmappe Gruppe", "ST_FOLGRP"}}, 0, false, parent)
{
}

TFL_MasterData_Form::~TFL_MasterData_Form() = default;
