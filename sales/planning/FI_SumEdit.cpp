/*
 * Binds the shared key record editor to Planning::SumKind, adding nothing.
 */
#include "sales/planning/FI_SumEdit.h"

TFI_SumEdit_Form::TFI_SumEdit_Form(QWidget* parent) : TFI_KeyRecordEdit(Planning::SumKind, parent) {}

TFI_SumEdit_Form::~TFI_SumEdit_Form() = default;
