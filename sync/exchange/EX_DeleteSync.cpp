/*
 * Lets the user cut the link between this program and the other systems by deleting stored sync
 * rows. The dialog gathers the ticked kinds and systems into one choice, which is checked for
 * gaps, confirmed by the user and turned into a list of tables. Tables the user may only read are
 * taken off that list before the deletion runs as a single transaction. The checking, the table
 * list and the deletion are free functions that take all they need as arguments, so they work
 * without the dialog.
 */
#include "sync/exchange/EX_DeleteSync.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "sync/exchange/UN_Exchange.h"

#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Exchange;

// The exchange window hands this pointer to RunDialog, which runs the dialog in it.
TEX_DeleteSync_Form* EX_DeleteSync_Form = nullptr;

// A missing kind is reported before a missing system, so with nothing ticked at all the user sees
// only the first message.
QString Exchange::SyncResetRefusal(const TSyncReset& iChoice)
{
    if (!iChoice.Address && !iChoice.Date && !iChoice.ToDo)
        return TranslateText(QStringLiteral("Kein Objekt ausgewählt."));
    if (!iChoice.Server && !iChoice.Groupware)
        return TranslateText(QStringLiteral("Kein System ausgewählt."));
    return {};
}

// The names are fixed here and match the sync tables whose rights the exchange window checks
// before a run. An empty choice gives an empty list.
QStringList Exchange::SyncResetTables(const TSyncReset& iChoice)
{
    QStringList tables;
    if (iChoice.Address)
        tables << QStringLiteral("T_EX00001");
    if (iChoice.Date)
        tables << QStringLiteral("T_EX00010");
    if (iChoice.ToDo)
        tables << QStringLiteral("T_EX00020");
    return tables;
}

void Exchange::DeleteSyncRows(IBTransaction* iTransaction, const QStringList& iTables, const TSyncReset& iChoice,
                              int iMANDAT, const QString& iUser)
{
    // An unticked system passes an empty text in its place, so the statement keeps the same
    // parameters for every choice.
    const QVariantMap params{{QStringLiteral("MANDAT"), iMANDAT},
                             {QStringLiteral("SYSUSR"), iUser},
                             {QStringLiteral("GROUPWARE"), iChoice.Groupware ? SyncTypeGroupware() : QString()},
                             {QStringLiteral("SERVER"), iChoice.Server ? SyncTypeServer() : QString()}};
    // The groupware's pairs of every store ("Outlook#..."), with the
    // groupware ticked.
    const QString stores = iChoice.Groupware ? QStringLiteral(" or A.SYNTYP starting with '%1#'").arg(SyncTypeGroupware())
                                             : QString();
    // Closes whatever was pending on the shared transaction first, so that the rollback below
    // takes back only the deletions of this call.
    iTransaction->CommitRetaining();
    try {
        for (const QString& table : iTables) {
            // A table name cannot be bound as a parameter and goes into the statement text, so
            // anything but a plain name is refused. The exception is thrown inside the try block
            // and therefore also rolls back the tables already done.
            if (!IsPlainSqlName(table))
                throw std::invalid_argument("not a plain SQL name");
            // Both placeholders are filled by one call, so the inserted condition is not searched
            // for placeholders again. The brackets around the SYNTYP conditions keep the added
            // "or" from reaching past the tenant and the user.
            IBSQL::Exec(iTransaction,
                        QStringLiteral("delete from %1 A where A.MANDAT = :MANDAT and A.SYSUSR = :SYSUSR "
                                       "and (A.SYNTYP in (:GROUPWARE, :SERVER)%2)")
                            .arg(table, stores),
                        params);
        }
        // The commit comes after the loop, so either all tables lose their rows or none does.
        iTransaction->CommitRetaining();
    } catch (...) {
        // The error goes on to the caller after the rollback, so the click handler never reaches
        // its closing message.
        iTransaction->RollbackRetaining();
        throw;
    }
}

// Builds the two groups of ticks and the button row in code. All boxes start unticked, so a
// deletion needs a deliberate choice or the selection menu.
TEX_DeleteSync_Form::TEX_DeleteSync_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("EX_DeleteSync_Form"));
    setWindowTitle(QStringLiteral("Löschen"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto* main = new QVBoxLayout(this);
    // The object name is set along with the text, so that a box can be found by name whatever
    // language it is shown in.
    const auto check = [](const char* name, const char* text, QWidget* owner) {
        auto* box = new QCheckBox(QString::fromUtf8(text), owner);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    auto* objects = new QGroupBox(QStringLiteral("Objekte"), this);
    auto* ol = new QVBoxLayout(objects);
    CheckAddress = check("CheckAddress", "Adressen", objects);
    CheckDate = check("CheckDate", "Termine", objects);
    CheckTask = check("CheckTask", "Aufgaben", objects);
    for (QCheckBox* b : {CheckAddress, CheckDate, CheckTask})
        ol->addWidget(b);
    auto* systems = new QGroupBox(QStringLiteral("Systeme"), this);
    auto* sl = new QVBoxLayout(systems);
    CheckServer = check("CheckServer", "Server", systems);
    CheckOutlook = check("CheckOutlook", "Groupware", systems);
    sl->addWidget(CheckServer);
    sl->addWidget(CheckOutlook);
    auto* groups = new QHBoxLayout;
    groups->addWidget(objects);
    groups->addWidget(systems);
    main->addLayout(groups);
    auto* buttons = new QHBoxLayout;
    BitBtnSelect = new QPushButton(QStringLiteral("Auswahl"), this);
    BitBtnSelect->setObjectName(QStringLiteral("BitBtnSelect"));
    PopupSelect = new QMenu(this);
    PopupSelect->setObjectName(QStringLiteral("PopupSelect"));
    QAction* server = PopupSelect->addAction(QStringLiteral("Server"));
    server->setObjectName(QStringLiteral("PopupSelectServer"));
    QAction* groupware = PopupSelect->addAction(QStringLiteral("Groupware"));
    groupware->setObjectName(QStringLiteral("PopupSelectOutlook"));
    ButtonDelete = new QPushButton(QStringLiteral("Löschen"), this);
    ButtonDelete->setObjectName(QStringLiteral("ButtonDelete"));
    BitBtnCancel = new QPushButton(QStringLiteral("Schliessen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    buttons->addWidget(BitBtnSelect);
    buttons->addStretch(1);
    buttons->addWidget(ButtonDelete);
    buttons->addWidget(BitBtnCancel);
    main->addLayout(buttons);

    // The menu opens at the mouse pointer, and its two entries only set ticks; nothing is deleted
    // until the delete button is pressed.
    connect(BitBtnSelect, &QPushButton::clicked, this, [this] { PopupSelect->popup(QCursor::pos()); });
    connect(server, &QAction::triggered, this, [this] { SelectSystem(true); });
    connect(groupware, &QAction::triggered, this, [this] { SelectSystem(false); });
    connect(ButtonDelete, &QPushButton::clicked, this, Guarded(this, &TEX_DeleteSync_Form::ButtonDeleteClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    TGlobal_Layout_Form::SetFormStyle(this);
    // Translation comes before the size is fixed, because the size hint depends on the length of
    // the translated texts. The other way round, longer texts could be cut off in a window that
    // cannot be resized.
    TranslateForm(this);
    TranslatePopupMenus({PopupSelect});
    setFixedSize(sizeHint());
}

// Overwrites every tick, including those set by hand: choosing the server clears the groupware
// tick and the other way round. Both systems together can only be ticked by hand.
void TEX_DeleteSync_Form::SelectSystem(bool iServer)
{
    for (QCheckBox* b : {CheckAddress, CheckDate, CheckTask})
        b->setChecked(true);
    CheckServer->setChecked(iServer);
    CheckOutlook->setChecked(!iServer);
}

void TEX_DeleteSync_Form::ButtonDeleteClick()
{
    TSyncReset choice;
    choice.Address = CheckAddress->isChecked();
    choice.Date = CheckDate->isChecked();
    choice.ToDo = CheckTask->isChecked();
    choice.Server = CheckServer->isChecked();
    choice.Groupware = CheckOutlook->isChecked();
    // Checked before the question, so the user is not asked to confirm a deletion that has nothing
    // to delete.
    const QString refusal = SyncResetRefusal(choice);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    const QString br = QStringLiteral("\n");
    // Names the logged-in user, whose rows are the only ones DeleteSyncRows is given to delete.
    const QString question = TranslateText(QStringLiteral("Warnung")) + QStringLiteral(":") + br
                             + TranslateText(QStringLiteral("Alle Synchronisations-Informationen für ")) + u'"'
                             + MainConnector.User + u'"' + TranslateText(QStringLiteral(" werden gelöscht.")) + br
                             + TranslateText(QStringLiteral("Es gibt keine Möglichkeit, diesen Vorgang rückgängig zu machen."))
                             + br + TranslateText(QStringLiteral("Sollen die Systeme getrennt werden?"));
    if (!AskYesNo(question, TranslateText(QStringLiteral("Bestätigung"))))
        return;
    // A table the user may not change is passed over, with the message.
    QStringList tables;
    for (const QString& table : SyncResetTables(choice))
        if (!Global_DBFunctions_Form || !Global_DBFunctions_Form->IBCheckReadOnly(table, true))
            tables << table;
    {
        // The inner block ends the wait cursor before the closing message appears, and also when
        // the deletion throws.
        TWaitCursor wait;
        DeleteSyncRows(MainConnector.Transaction, tables, choice, CurrentMANDAT, MainConnector.User);
    }
    ShowMessage(TranslateText(QStringLiteral("Fertig")));
}

void TEX_DeleteSync_Form::keyPressEvent(QKeyEvent* event)
{
    // F8 closes the dialog like its close button; all other keys keep the behaviour of the base
    // class.
    if (event->key() == Qt::Key_F8) {
        reject();
        return;
    }
    TDialogForm::keyPressEvent(event);
}
