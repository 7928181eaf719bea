/*
 * Only configures the shared code table window with its name, caption and tab/table pairs; the
 * tabs themselves come from the base class.
 */
#include "marketing/web/IN_MasterData.h"

TIN_MasterData_Form::TIN_MasterData_Form(QWidget* parent)
    : TCodeTableMasterData_Form(QStringLiteral("IN_MasterData_Form"), QStringLiteral("Internet Stammdaten"),
                                {{"Gruppe", "ST_INTGRP"}, {"Server", "ST_INTSER"}, {"Domain", "ST_INTDOM"}}, 0, true,
                                parent)
{
}

TIN_MasterData_Form::~TIN_MasterData_Form() = default;
