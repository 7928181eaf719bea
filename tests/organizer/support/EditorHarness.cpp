// An editor that inserts its new record when it opens, in a process of its
// own, for the test of a program ended while such an editor is open: opens
// the editor of the kind given on a new record of tenant 1 as SYSDBA, prints
// "ready" once it shows, and waits until it is killed. Arguments: the
// database file and the kind ("todo", "contact", "date", "memo", "address",
// "text"). Two kinds go on in a new address named "Kranz", as a user does,
// before "ready": "address-records" makes a contact, an appointment and a
// to-do from its "Extras", each confirmed with OK; "address-contact" leaves
// the contact's editor open.
#include "addresses/support/AddressTestSupport.h"
#include "support/ModalWindows.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/contacts/KT_Contact.h"
#include "addresses/contacts/KT_ContactEdit.h"
#include "archive/texts/TX_TextEdit.h"
#include "core/services/ToDoEditorService.h"
#include "organizer/calendar/CL_DateEdit.h"
#include "organizer/memos/ME_MemoEdit.h"
#include "organizer/todo/TD_ToDoEdit.h"
#include "platform/forms/Forms.h"
#include "organizer/OrganizerRegistration.h"
#include "platform/ib/IBDatabase.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

void SayReady()
{
    std::printf("ready\n");
    std::fflush(stdout);
}

void TypeInto(QWidget* iWindow, const char* iEdit, const char* iText)
{
    if (auto* edit = iWindow->findChild<QLineEdit*>(QLatin1String(iEdit))) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(iText));
    }
}

// The items of the new address's "Extras" from iItem on, each editor
// confirmed with OK (iLeaveOpen: the first left open), then "ready".
void MakeFromAddress(QWidget* iAddress, QStringList iItems, bool iLeaveOpen)
{
    if (iItems.isEmpty()) {
        SayReady();
        return;
    }
    const QString item = iItems.takeFirst();
    QTimer::singleShot(0, iAddress, [iAddress, item] {
        if (auto* action = iAddress->findChild<QAction*>(item))
            action->trigger();
    });
    KcTest::WhenModalAbove(iAddress, [iAddress, iItems, iLeaveOpen](QWidget* editor) {
        TypeInto(editor, "EditCAPTIO", "Abnahme Bad");
        TypeInto(editor, "EditAUFTXT", "Anrufen");
        if (iLeaveOpen) {
            SayReady();
            return;
        }
        if (auto* ok = editor->findChild<QPushButton*>(QStringLiteral("BitBtnOK")))
            ok->click();
        KcTest::WhenModalOnTop(iAddress, [iAddress, iItems] { MakeFromAddress(iAddress, iItems, false); });
    });
}

} // namespace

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

    const QByteArray kind(argv[2]);
    // Once the editor shows, with its record in the database.
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&ready] {
        if (!QApplication::activeModalWidget())
            return;
        ready.stop();
        SayReady();
    });
    if (!kind.startsWith("address-"))
        ready.start(20);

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
    } else if (kind == "address-records" || kind == "address-contact") {
        // The appointment and to-do editors as the program has them.
        RegisterOrganizerSubsystem();
        TAD_AddressEdit_Form form;
        if (!form.LoadADRNUM(-1, -1, false))
            return 1;
        QTimer::singleShot(0, &form, [&form, kind] {
            TypeInto(&form, "EditNACNAM", "Kranz");
            if (kind == "address-records")
                MakeFromAddress(&form, {QStringLiteral("Neuer Kontakt"), QStringLiteral("Neuer Termin"),
                                        QStringLiteral("Neue Aufgabe")}, false);
            else
                MakeFromAddress(&form, {QStringLiteral("Neuer Kontakt")}, true);
        });
        form.exec();
    } else if (kind == "text") {
        ShowTextEditor(nullptr, -1, QStringLiteral("ALL"), -1);
    } else {
        return 2;
    }
    return 0;
}
