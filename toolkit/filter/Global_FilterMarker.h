#pragma once
// The value dialog of a marker item: one row per marker column with a check
// group of its flags; the value of a row is the integer of its ticked flags.
#include "toolkit/filter/Global_FilterAttribute.h"

class TMarkerFilter;

class TGlobal_FilterMarker_Form : public TGlobal_FilterFieldGrid_Form {
    Q_OBJECT
public:
    explicit TGlobal_FilterMarker_Form(QWidget* parent = nullptr);
    ~TGlobal_FilterMarker_Form() override;

    // Fields MARFLD, MARCAP ("Feld"), MARPRO (the row's check group),
    // MARVAL ("Wert").
    void LoadGrid(TMarkerFilter* iMarkerFilter);

    TCellKind CellKind(const QModelIndex& index) const override;

protected:
    void TakeOver() override;

private:
    TMarkerFilter* iActiveMarkerFilter = nullptr;
};

extern TGlobal_FilterMarker_Form* Global_FilterMarker_Form;
