/*
 * Hands the shared code table window its form name, caption and single tab, and adds nothing else.
 */
#include "organizer/todo/TD_MasterData.h"

TTD_MasterData_Form::TTD_MasterData_Form(QWidget* parent)
    : TCodeTableMasterData_Form(QStringLiteral("TD_MasterData_Form"), QStringLiteral("Aufgaben Stammdaten"),
                                {{"Aufgaben Thema", "ST_AUFTHE"}}, 0, false, parent)
{
}

TTD_MasterData_Form::~TTD_MasterData_Form() = default;
