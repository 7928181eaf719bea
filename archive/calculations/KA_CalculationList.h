#pragma once
// The calculations list ("Kalkulationen"): the working window of the archive's calculations.
// It lists the calculations of the open tenant that the user may see, narrowed by
// date, template flag, rating and a text/keyword search, and opens, creates,
// deletes, prints and exports them. An archive register
// (archive/documents/DK_ArchiveList.h).
#include "archive/documents/DK_ArchiveList.h"

class TKA_CalculationList_Form : public TArchiveList_Form {
    Q_OBJECT
public:
    explicit TKA_CalculationList_Form(QWidget* parent = nullptr);
    ~TKA_CalculationList_Form() override;

    // The items of the filter strip, in the order their conditions enter
    // the filter: "Datum", "Vorlage" and "Bewertung".
    static QList<TFilterItem*> FilterItems();
};
