#pragma once
// Shared by the to-do tests over the calendar's database (ANNA, BERT, CARL
// and DORA): a to-do as its creator's own connection inserts it, and an
// editor service that keeps what it was asked for instead of showing the
// editor.
#include "organizer/support/CalendarTestSupport.h"

#include "core/services/ToDoEditorService.h"
#include "platform/ib/IBSQL.h"

#include <QDateTime>
#include <QList>

namespace KcTest {

// The columns of a to-do that the tests vary; the rest as a new one has it.
struct TToDoSeed {
    QString Creator = QStringLiteral("ANNA");
    int AUFNUM = 1;
    QString SYSUSR = QStringLiteral("ANNA");
    QDateTime ERLDAT = QDateTime(QDate(2026, 5, 4), QTime(9, 0));
    QString ISERLE = QStringLiteral("F");
    QString ACCEPT = QStringLiteral("F");
    QString PRIVAT = QStringLiteral("F");
    QVariant AUFTHE;
    QString REFTYP = QStringLiteral("ALL");
    int REFNUM = -1;
    int BEWERT = 0;
    QVariant COLORS;
};

// The to-do as the creator's connection inserts it (the database records
// him as CREUSR), committed.
inline void InsertToDo(const CalendarDb& iDb, const TToDoSeed& iSeed)
{
    auto db = iDb.Connect(iSeed.Creator);
    IBTransaction t;
    t.SetDefaultDatabase(db.get());
    IBSQL::Exec(&t,
                QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, ACCEPT, SYSDAT, ISHIDD, ISERLE, "
                               "ERLDAT, VORWAR, PRIVAT, ALLDAY, REMACT, REMMIN, REFTYP, REFNUM, AUFTHE, BEWERT, "
                               "COLORS) values (1, :N, 'Aufgabe', :S, :A, current_timestamp, 'F', :E, :D, 0, :P, 'F', "
                               "'F', 0, :RT, :RN, :T, :B, :C)"),
                {{QStringLiteral("N"), iSeed.AUFNUM},
                 {QStringLiteral("S"), iSeed.SYSUSR},
                 {QStringLiteral("A"), iSeed.ACCEPT},
                 {QStringLiteral("E"), iSeed.ISERLE},
                 {QStringLiteral("D"), iSeed.ERLDAT},
                 {QStringLiteral("P"), iSeed.PRIVAT},
                 {QStringLiteral("RT"), iSeed.REFTYP},
                 {QStringLiteral("RN"), iSeed.REFNUM},
                 {QStringLiteral("T"), iSeed.AUFTHE},
                 {QStringLiteral("B"), iSeed.BEWERT},
                 {QStringLiteral("C"), iSeed.COLORS}});
    t.Commit();
}

// The editor service of a test: keeps each request and answers with Result
// (LastDialogResult: 0 after OK, 1 cancelled).
struct RecordingToDoEditor : ToDoEditorService {
    int EditToDo(QWidget*, const TToDoEditRequest& iRequest) override
    {
        Requests << iRequest;
        return Result;
    }
    QList<TToDoEditRequest> Requests;
    int Result = 1;
};

} // namespace KcTest
