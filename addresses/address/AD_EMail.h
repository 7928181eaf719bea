#pragma once
// "E-Mail senden": one e-mail to a list of addresses. The caller hands the
// window its addresses; per address the user decides whether it receives
// the mail, at which of its two mail addresses (business or private) and as
// what kind of recipient (main, copy, blind copy). "E-Mail" opens one new
// mail with every recipient, in the program's own composer or through a
// "mailto:" link by the setting Mail\UseInternal. The window stays open, so
// the mail may be written again.
//
// Calling protocol: made on the stack into AD_EMail_Form, BeginUpdate,
// InsertAddress once per address, EndUpdate, run modally.
// Keys: Escape "Abbrechen", F8 closes, F9 shows the record.
#include "platform/forms/Forms.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class TDataSet;
class TDataSource;
class TGrid;
class TGridTableView;
class TMemTable;

// The recipients of one mail, each list in the order of the rows.
struct TMailRecipientLists {
    QStringList To;  // EMATYP "MA"
    QStringList Cc;  // "CC"
    QStringList Bcc; // "BC"
    int Count() const { return int(To.size() + Cc.size() + Bcc.size()); }
};

// The recipients of the list's rows: a row counts when DOSEND is 'T' and
// EMASND is not empty, for the list of its EMATYP (another kind counts for
// none). The list's cursor stays where it is.
TMailRecipientLists CollectMailRecipients(const TDataSet* iList);

// Writes the one mail: "Es gibt nichts zu versenden." when every list is
// empty; with Mail\UseInternal the composer, modal, with the three lists
// (entries joined by ";"); else the "mailto:" link, refused with a message
// naming the number of recipients when it is longer than the desktop takes.
void WriteMailToRecipients(const TMailRecipientLists& iRecipients);

class TAD_EMail_Form : public TDialogForm {
    Q_OBJECT
public:
    // Where "E-Mail senden an" sends every row.
    enum TSendAddress { saBusiness, saBusinessElsePrivate, saPrivate, saPrivateElseBusiness };

    explicit TAD_EMail_Form(QWidget* parent = nullptr);
    ~TAD_EMail_Form() override;

    // The grid stops following the list while rows are added.
    void BeginUpdate();
    // A row for the address (nothing when its number has one already):
    // sent ('T'), as blind copy ("BC"), to the business address, else the
    // private one.
    void InsertAddress(int iADRNUM, const QString& iANRTXT, const QString& iFIRNAM, const QString& iVORNAM,
                       const QString& iNACNAM, const QString& iNAMTIT, const QString& iEMA_01,
                       const QString& iEMA_03);
    // The first row current, the grid following again.
    void EndUpdate();

    // "Senden umkehren": every row's DOSEND 'T' becomes 'F', anything else 'T'.
    void InvertSend();
    // "E-Mail senden an": every row's EMASND from its EMA_01 / EMA_03.
    void SetSendAddress(TSendAddress iAddress);
    // "Senden als": every row's EMATYP ("MA", "CC" or "BC").
    void SetSendType(const QString& iEMATYP);
    // The button of the current row's EMASND cell: "Geschäftlich" or
    // "Privat" in the selection dialog; "Keine Auswahl" empties the row's
    // recipient, cancelling changes nothing.
    void ChooseSendAddress();
    // "E-Mail".
    void ButtonSendClick();

    QMenuBar* BarManager = nullptr; // the tool bar "Adressen"
    QMenu* MenuSystem = nullptr;
    QMenu* MenuEdit = nullptr;
    QMenu* MenuSendTo = nullptr;
    QMenu* MenuSendAs = nullptr;
    QAction* MenuPrint = nullptr;
    QAction* MenuExport = nullptr;
    QAction* MenuEditFields = nullptr;
    QAction* MenuShowRecord = nullptr;
    QAction* MenuInvertSend = nullptr;
    QAction* MenuSendToItems[4] = {}; // in the order of TSendAddress
    QAction* MenuSendAsMA = nullptr;
    QAction* MenuSendAsCC = nullptr;
    QAction* MenuSendAsBC = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    TMemTable* dxMemAddress = nullptr;
    TDataSource* DataSourceAddress = nullptr;
    TMemTable* dxMemEMASND = nullptr; // the two choices of one row
    TDataSource* DataSourceEMASND = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    QPushButton* ButtonSend = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    // Runs the step on every row (each in edit state, posted after), the
    // cursor back on its row afterwards.
    void ForEveryRow(const std::function<void()>& iStep);

    QSet<int> m_numbers; // the address numbers that have a row
    int m_updating = 0;  // BeginUpdate calls not yet ended
    bool m_closed = false;
};

extern TAD_EMail_Form* AD_EMail_Form;
