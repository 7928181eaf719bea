#pragma once
// The document list ("Dokumente"): the working window of the archive's
// documents. It lists the documents of the open tenant that the user may
// see, narrowed by date, rating and a text/keyword search, and opens,
// creates, deletes (only SYSDBA) and prints or exports them. An archive
// register (DK_ArchiveList.h), as the calculation and text lists are.
#include "archive/documents/DK_ArchiveList.h"

class TDK_DocumentList_Form : public TArchiveList_Form {
    Q_OBJECT
public:
    explicit TDK_DocumentList_Form(QWidget* parent = nullptr);
    ~TDK_DocumentList_Form() override;

    // The items of the filter strip, in the order their conditions enter
    // the filter: "Datum" and "Bewertung".
    static QList<TFilterItem*> FilterItems();

    IBTable* T_DK00001 = nullptr;
    TDataSource* DataSourceDocument = nullptr;

    // Reads the list with the filter values and the search as they are.
    void LoadDocumentList() { LoadList(); }
};
