// An editor that inserts its new record when it opens, in a process of its
// own, for the test of a program ended while such an editor is open: opens
// the editor of the kind given on a new record of tenant 1 as SYSDBA, prints
// "ready" once it shows, and waits until it is killed. Arguments: the
// database file and the kind ("todo", "contact", "date", "memo", "address",
// "text").
#include "addresses/support/AddressTestSupport.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/contacts/KT_Contact.h"
#include "addresses/contacts/KT_ContactEdit.h"
#include "archive/texts/TX_TextEdit.h"
#include "core/services/ToDoEditorService.h"
#include "organizer/calendar/CL_DateEdit.h"
#include "organizer/memos/ME_MemoEdit.h"
#include "organizer/todo/TD_ToDoEdit.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBDatabase.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    UseDecimalPointInCLibrary();
    if (argc < 3)
        return 2;
    IBDatabase db;
    db.DatabaseName = QString::fromLocal8Bit(argv[1]);
    db.Params.insert(QStringLiteral("user_name"), QStringLiteral("SYSDBA"));
    db.Params.insert(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
    db.Open();
    IBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    KcTest::BindMainConnection(&db, &tr, QStringLiteral("SYSDBA"));

    // Once the editor shows, with its record in the database.
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&ready] {
        if (!QApplication::activeModalWidget())
            return;
        ready.stop();
        std::printf("ready\n");
        std::fflush(stdout);
    });
    ready.start(20);

    const QByteArray kind(argv[2]);
    if (kind == "todo") {
        ShowToDoEditor(nullptr, TToDoEditRequest());
    } else if (kind == "contact") {
        ShowContactEditor(nullptr, -1, 10, ContactKind::General, 0, false);
    } else if (kind == "date") {
        ShowDateEditor(nullptr, TDateEditRequest());
    } else if (kind == "memo") {
        ShowMemoEditor(nullptr, -1, -1);
    } else if (kind == "address") {
        TAD_AddressEdit_Form form;
        if (form.LoadADRNUM(-1, -1, false))
            form.exec();
    } else if (kind == "text") {
        ShowTextEditor(nullptr, -1, QStringLiteral("ALL"), -1);
    } else {
        return 2;
    }
    return 0;
}
