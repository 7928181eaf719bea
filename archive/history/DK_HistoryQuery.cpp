/*
 * Decides which history tabs a record gets and builds the SQL text each tab reads; nothing here
 * runs a query. A constant table indexed by the tab supplies captions, table and column names.
 * RecordHistorySelect first asks RecordHistoryTabShown whether the kind has the tab at all, then
 * takes the tab's date column from that table and joins the select, its tenant condition and the
 * caller's fragments into one statement. No state is kept between calls, so the functions can be
 * called in any order.
 */
#include "archive/history/DK_HistoryQuery.h"

#include "addresses/history/AD_History.h"
#include "platform/ib/SqlText.h"

#include <QStringList>

const TRecordHistoryTabInfo& RecordHistoryTabInfo(RecordHistoryTab iTab)
{
    // The rows must stand in the order of RecordHistoryTab, because the enum value is the index:
    // Document is 3 and finds the "DOKNUM" row. A tab added to the enum needs its row at the same
    // position and a higher RecordHistoryTabCount. The index is not checked, so a value outside
    // the enum would read past the array.
    static const TRecordHistoryTabInfo infos[RecordHistoryTabCount] = {
        {"GridContactView", "Kontakte", "Kontakte (%sx)", "T_KT00001", "KONNUM", "KON", "A.KONDAT"},
        {"GridDateView", "Termine", "Termine (%sx)", "T_CL00001", "TERNUM", "TER", "A.TERSTR"},
        {"GridToDoView", "Aufgaben", "Aufgaben (%sx)", "T_TD00001", "AUFNUM", "AUF", "A.ERLDAT"},
        {"GridDocumentView", "Dokumente", "Dokumente (%sx)", "T_DK00001", "DOKNUM", "DOK", "A.DOKDAT"},
        {"GridCalculationView", "Kalkulationen", "Kalkulationen (%sx)", "T_KA00001", "KALNUM", "KAL", "A.KALDAT"},
        {"GridTextView", "Texte", "Texte (%sx)", "T_TX00001", "TEXNUM", "TEX", "A.TEXDAT"},
        {"GridInvoiceView", "Ange. und Rechn.", "Ange. und Rechn. (%sx)", "T_FK00010", "FAKNUM", "FAK", "A.FAKDAT"},
    };
    return infos[int(iTab)];
}

bool RecordHistoryTabShown(RecordHistoryTab iTab, const QString& iREFTYP, bool iMODARC, bool iMODFAK)
{
    const bool project = iREFTYP == QLatin1String("PRJ");
    // Document, Calculation and Text depend on iMODARC alone and appear for whatever kind is
    // passed. The project tabs need "PRJ", and Invoice needs iMODFAK as well. A "KAM" record
    // without iMODARC is thus left with Contact as its one tab.
    switch (iTab) {
    case RecordHistoryTab::Contact: return project || iREFTYP == QLatin1String("KAM");
    case RecordHistoryTab::Date:
    case RecordHistoryTab::ToDo: return project;
    case RecordHistoryTab::Document:
    case RecordHistoryTab::Calculation:
    case RecordHistoryTab::Text: return iMODARC;
    case RecordHistoryTab::Invoice: return project && iMODFAK;
    }
    return false;
}

QString RecordHistoryKindWord(const QString& iREFTYP)
{
    static const std::pair<const char*, const char*> words[] = {{"PRJ", "Projekt"},        {"KAM", "Kampagne"},
                                                                {"INT", "Internet Seite"}, {"ART", "Artikel"},
                                                                {"ANG", "Angebot"},        {"REC", "Rechnung"}};
    for (const auto& [kind, word] : words)
        if (iREFTYP == QLatin1String(kind))
            return QString::fromUtf8(word);
    return {};
}

QString RecordHistorySelect(RecordHistoryTab iTab, int iMANDAT, const QString& iREFTYP, int iREFNUM,
                            const TRecordHistoryConditions& iC)
{
    const TRecordHistoryTabInfo& info = RecordHistoryTabInfo(iTab);
    // Both module flags are passed as true, so just the kind is tested here: Date for "KAM" gives
    // an empty string, while Document gives a select even for a user without the module. Callers
    // have to check the modules themselves.
    if (!RecordHistoryTabShown(iTab, iREFTYP, true, true))
        return {};
    // The caller passes one date fragment for all tabs, written for a general date column; here it
    // is turned to the tab's own column, such as A.KONDAT for Contact.
    const QString date = ReplaceHistoryDate(iC.QueryA, QLatin1String(info.DateField));
    // This line carries the statement's only "where". It has to come before every other condition,
    // and each fragment handed in by the caller must bring its own leading "and".
    const QString tenant = QStringLiteral("where A.MANDAT = %1").arg(iMANDAT);
    const QString reference =
        QStringLiteral("and A.REFTYP = %1 and A.REFNUM = %2").arg(IBQuotedStr(iREFTYP)).arg(iREFNUM);
    // The appointments and to-dos of every item of the project.
    const QStringList items = {QStringLiteral("and   A.MANDAT = B.MANDAT"), QStringLiteral("and   A.REFTYP = 'PRJ' "),
                               QStringLiteral("and   A.REFNUM = B.PITNUM"),
                               QStringLiteral("and   B.PRJNUM = %1").arg(iREFNUM)};
    QStringList lines;
    switch (iTab) {
    case RecordHistoryTab::Contact:
        // The join to T_AD00001 is an inner one, so a contact whose ADRNUM has no row there under
        // the same MANDAT does not appear in the tab.
        lines = {QStringLiteral("select distinct A.MANDAT, A.KONNUM, A.REFTYP, A.REFNUM, A.REFTXT, A.ADRNUM, A.KONDAT, "
                                "A.ERGEBN, A.ERGWEG, A.ERGTYP, A.ERGTHE, A.ERGDAT, A.ERGINF, A.CREUSR, A.BEWERT, "
                                "B.PARNUM, B.ANRTXT, B.FIRNAM, B.VORNAM, B.NACNAM, B.NAMTIT"),
                 QStringLiteral("from  T_KT00001 A, T_AD00001 B"), tenant, reference, date,
                 QStringLiteral("and   A.MANDAT = B.MANDAT"), QStringLiteral("and   A.ADRNUM = B.ADRNUM")};
        break;
    case RecordHistoryTab::Date:
        // Appointments are reached in two steps: A.REFNUM names an item in T_PJ00003, and that
        // item's PRJNUM names the project. iREFNUM is therefore compared with B.PRJNUM, not with
        // A.REFNUM, and the shared reference line is left out. Rows with a SPZTER value are
        // excluded.
        lines = QStringList{QStringLiteral("select A.MANDAT, A.TERNUM, A.SYSUSR, A.TERSTR, A.TEREND, A.CAPTIO, A.LOCATI, "
                                           "A.OPTINS, A.PRIVAT, A.TERTYP, A.CREUSR, A.BEWERT, B.PITNUM, B.REFTXT"),
                            QStringLiteral("from  T_CL00001 A, T_PJ00003 B"), tenant, iC.DateRightsA, date,
                            QStringLiteral("and   A.SPZTER is null   ")}
                + items;
        break;
    case RecordHistoryTab::ToDo:
        // To-dos take the same way through the project's items as the appointments, but with their
        // own rights condition and without the SPZTER test.
        lines = QStringList{QStringLiteral("select A.MANDAT, A.AUFNUM, A.SYSUSR, A.AUFTXT, A.AUFTHE, A.ISERLE, A.ERLDAT, "
                                           "A.COLORS, A.CREUSR, A.BEWERT, B.PITNUM, B.REFTXT"),
                            QStringLiteral("from  T_TD00001 A, T_PJ00003 B"), tenant, iC.ToDoRightsA, date}
                + items;
        break;
    case RecordHistoryTab::Document:
        lines = {QStringLiteral("select A.MANDAT, A.DOKNUM, A.DOKTYP, A.DOKTXT, A.DOKDAT, A.PRIORI, A.CREUSR, A.BEWERT, "
                                "A.KEY_01, A.KEY_02, A.KEY_03, A.KEY_04"),
                 QStringLiteral("from  T_DK00001 A"), tenant, reference, date, iC.ConfidentialA};
        break;
    case RecordHistoryTab::Calculation:
    case RecordHistoryTab::Text: {
        // Both tabs have the same select apart from the table and three column names, so one
        // branch serves them; a column added here must exist in both tables.
        const bool calc = iTab == RecordHistoryTab::Calculation;
        lines = {QStringLiteral("select A.MANDAT, A.%1, A.%2, A.%3, A.PRIORI, A.ISVORL, A.CREUSR, A.BEWERT, "
                                "A.KEY_01, A.KEY_02, A.KEY_03, A.KEY_04")
                     .arg(calc ? QStringLiteral("KALNUM") : QStringLiteral("TEXNUM"),
                          calc ? QStringLiteral("KALTXT") : QStringLiteral("TEXTXT"),
                          calc ? QStringLiteral("KALDAT") : QStringLiteral("TEXDAT")),
                 calc ? QStringLiteral("from  T_KA00001 A") : QStringLiteral("from  T_TX00001 A"), tenant, reference,
                 date, iC.ConfidentialA};
        break;
    }
    case RecordHistoryTab::Invoice:
        // Offers and invoices carry the project number in PRJNUM, so this branch uses that instead
        // of the REFTYP and REFNUM pair. That fits only because the check at the top lets nothing
        // but "PRJ" through to here.
        lines = {QStringLiteral("select A.MANDAT, A.FAKNUM, A.FAKTYP, A.FAKART, A.FAKSTA, A.ZUONUM, A.CREUSR, A.BEWERT, "
                                "A.FAKDAT, A.FAKNET, A.FAKBRT"),
                 QStringLiteral("from  T_FK00010 A"), tenant, QStringLiteral("and   A.PRJNUM = %1").arg(iREFNUM), date};
        break;
    }
    // Conditions that don't apply arrive as empty strings; dropping them keeps blank lines out of
    // the statement. A null and an empty QString compare equal, so both kinds go.
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}
