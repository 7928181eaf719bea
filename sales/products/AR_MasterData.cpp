/*
 * Configures the general code table window for product master data: each pair gives a caption and
 * the name of the code table behind it, and the base class does the rest.
 */
#include "sales/products/AR_MasterData.h"

TAR_MasterData_Form::TAR_MasterData_Form(QWidget* parent)
    : TCodeTableMasterData_Form(QStringLiteral("AR_MasterData_Form"), QStringLiteral("Artikel Stammdaten"),
                                {{"Produktgruppe A", "ST_PRGR_A"},
                                 {"Produktgruppe B", "ST_PRGR_B"},
                                 {"Produktgruppe C", "ST_PRGR_C"},
                                 {"Mehrwertsteuer Satz", "ST_MWSTEU"}},
                                0, true, parent)
{
}

TAR_MasterData_Form::~TAR_MasterData_Form() = default;
