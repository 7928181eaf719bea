#pragma once
// What the reference pages of the appointment and to-do editors show of the
// record they refer to (a contact, a project item, an offer or invoice), and
// the recipients of the notification mail to their external participants.
// Plain functions over the database, shared by both editors.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class IBTransaction;

// The values of one reference page, in the order of its labels:
//   KON  "Kampagne:", "Adresse:"
//   PRJ  "Projekt:", "Vorgang:", "Tätigkeit:"
//   FAK  "Typ/Art/Status:", "Nummer:", "Netto:", "Adresse:"
// and the records behind it (-1 where there is none).
struct TReferenceView {
    QString Kind; // KON, PRJ, FAK; empty for any other reference
    QStringList Values;
    int KONNUM = -1;
    int ADRNUM = -1;
    int PITNUM = -1;
    int FAKNUM = -1;
};

// "Angebot/Verkauf/Offen": type, kind and status of an offer or invoice,
// each translated (the status words of InvoiceStatuses); a code without a
// text gives an empty part.
QString InvoiceKindText(const QString& iFAKTYP, const QString& iFAKART, const QString& iFAKSTA);
// The operation's line: its text, with " (Erledigt bis <date>)" when the
// item has a done date.
QString OperationText(const QString& iVORTXT, const QVariant& iERLDAT);
// The page of a reference from the values of its row (the columns the
// reading statement of the kind selects, by name); no row: the kind with
// empty values.
TReferenceView ReferenceViewOf(const QString& iREFTYP, int iREFNUM, const QVariantMap& iRow);
// Reads the referenced record of the tenant and makes its page.
TReferenceView ReadReferenceView(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iREFNUM);

// The recipients of the notification mail to the external participants of
// one record: the addresses iADRNUM that are rows of iTable (T_CL00002 or
// T_TD00002) for iKeyColumn = iNumber, without the private records of other
// users (iPrivateFilterA, the rights module's condition for alias A); per
// address the mail slot ELY_01 names (slot 1 for any other value) with the
// name, the non-empty ones joined by ";".
QString ParticipantRecipients(IBTransaction* iTransaction, int iMANDAT, const QString& iTable,
                              const QString& iKeyColumn, int iNumber, const QList<int>& iADRNUM,
                              const QString& iPrivateFilterA);

// The lines an appointment is summed up in (the mail text and the printed
// notes' page header): "Betreff: ...", "Ort: ...", "Start/Ende: ... Uhr bis
// ... Uhr" (captions translated).
QStringList DateSummaryLines(const QString& iSubject, const QString& iLocation, const QString& iStartDate,
                             const QString& iStartTime, const QString& iEndDate, const QString& iEndTime);
// The notification text: the lines, each ended by a line break; when the
// notes are not empty an empty line, the notes and a line break.
QString NotificationText(const QStringList& iLines, const QString& iPlainNotes);
