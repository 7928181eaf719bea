#pragma once
// The consolidation dialog "Verdichtung" of the cost tree's summary nodes
// (T_FI00004); it behaves as the account dialog (FI_AccountEdit.h).
#include "sales/planning/FI_AccountEdit.h"

class TFI_SumEdit_Form : public TFI_KeyRecordEdit {
    Q_OBJECT
public:
    explicit TFI_SumEdit_Form(QWidget* parent = nullptr);
    ~TFI_SumEdit_Form() override;

    // Consolidation iKONVER; -1 (or a number that does not exist) makes a
    // new one. False when nothing was opened.
    bool LoadKONVER(int iKONVER) { return Load(iKONVER); }
};
