/*
 * Searches appointments by subject, and by note when ticked, and hands the chosen hit back to the
 * calendar. LoadScheduler turns the scheduler's visible resources into a user condition,
 * SearchClick joins it with the text into the filter of the read-only table and reopens it, and
 * ShowDayClick passes the table to the scheduler's day display. The constructor reads the last
 * text and tick from the registry, and done writes them back with the window size and grid layout.
 * LoadScheduler belongs before the dialog runs: without it the search covers the logged-in user
 * alone and no scheduler is known.
 */
#include "organizer/calendar/CL_DateFind.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "organizer/calendar/CL_DateLists.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "platform/registry/Registry.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/scheduler/SchedulerView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QShortcut>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {
// Registry value names shared by the constructor, which reads them, and done, which writes them.
// Under a changed name the values stored so far are no longer found.
const QString ValueCAPTIO = QStringLiteral("EditCAPTIO");
const QString ValueNOTICE = QStringLiteral("CheckNOTICE");
} // namespace

TCL_DateFind_Form::TCL_DateFind_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("CL_DateFind_Form"));
    setWindowTitle(QStringLiteral("Termine suchen"));

    T_CL00001 = MakeDateListTable(this, QStringLiteral("T_CL00001"), false);
    T_CL00001->ReadOnly = true;
    T_CL00001_Data = new TDataSource(T_CL00001, this);

    auto* main = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Betreff"), this);
    EditCAPTIO = new QLineEdit(this);
    EditCAPTIO->setObjectName(QStringLiteral("EditCAPTIO"));
    label->setBuddy(EditCAPTIO);
    CheckNOTICE = new QCheckBox(QStringLiteral("Auch in Notiz suchen"), this);
    CheckNOTICE->setObjectName(QStringLiteral("CheckNOTICE"));
    ButtonSearch = new QPushButton(QStringLiteral("Suchen"), this);
    ButtonSearch->setObjectName(QStringLiteral("ButtonSearch"));
    searchRow->addWidget(label);
    searchRow->addWidget(EditCAPTIO, 1);
    searchRow->addWidget(CheckNOTICE);
    searchRow->addWidget(ButtonSearch);
    main->addLayout(searchRow);

    main->addWidget(new QLabel(QStringLiteral("Suchergebnis"), this));
    Grid = MakeDateListGrid(this, T_CL00001_Data, false, GridView);
    main->addWidget(Grid, 1);

    auto* buttonRow = new QHBoxLayout;
    ButtonShowDay = new QPushButton(QStringLiteral("Tag zeigen"), this);
    ButtonShowDay->setObjectName(QStringLiteral("ButtonShowDay"));
    ButtonCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // In a QDialog an auto-default button is clicked by Enter as well. Enter in the subject box
    // already starts the search through returnPressed, so no button may react to it too.
    for (QPushButton* b : {ButtonSearch, ButtonShowDay, ButtonCancel})
        b->setAutoDefault(false);
    buttonRow->addStretch(1);
    buttonRow->addWidget(ButtonShowDay);
    buttonRow->addWidget(ButtonCancel);
    main->addLayout(buttonRow);
    resize(640, 420);

    connect(ButtonSearch, &QPushButton::clicked, this, Guarded([this] { SearchClick(); }));
    connect(EditCAPTIO, &QLineEdit::returnPressed, this, Guarded([this] { SearchClick(); }));
    connect(ButtonShowDay, &QPushButton::clicked, this, Guarded([this] { ShowDayClick(); }));
    connect(GridView, &QAbstractItemView::doubleClicked, this, Guarded([this] { ShowDayClick(); }));
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    RestoreGridViewLayout(GridView, objectName());
    {
        const auto reg = OpenRegistry();
        const QString section = QStringLiteral("Forms\\") + objectName();
        EditCAPTIO->setText(ReadRegString(*reg, section, ValueCAPTIO));
        CheckNOTICE->setChecked(ReadRegBool(*reg, section, ValueNOTICE, false));
    }
    // F8 closes, as Escape does.
    new QShortcut(QKeySequence(Qt::Key_F8), this, this, &QWidget::close);
    TranslateForm(this);
    EditCAPTIO->setFocus();
}

TCL_DateFind_Form::~TCL_DateFind_Form() = default;

void TCL_DateFind_Form::LoadScheduler(TSchedulerView* iScheduler)
{
    iActiveScheduler = iScheduler;
    QStringList visible;
    if (const TSchedulerStorage* storage = iScheduler ? iScheduler->Storage() : nullptr)
        for (int index : storage->VisibleResources())
            visible << storage->Resource(index).ID.toString();
    // The condition is fixed here, so columns shown or hidden later do not change it. A null
    // scheduler or one without storage leaves the list empty.
    iQueryUser = DateFindUserCondition(visible, MainConnector.User);
}

void TCL_DateFind_Form::SearchClick()
{
    const QString text = EditCAPTIO->text();
    if (text.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Kein Text eingetragen.")));
        return;
    }
    // Covers a dialog opened without LoadScheduler, so that the filter does not go out without a
    // user condition.
    if (iQueryUser.isEmpty())
        iQueryUser = DateFindUserCondition({}, MainConnector.User);
    TWaitCursor wait;
    // Closed before connection and filter are set, so that Open fetches the rows anew for this
    // text.
    T_CL00001->Close();
    T_CL00001->Database = MainConnector.Database;
    T_CL00001->Transaction = MainConnector.Transaction;
    T_CL00001->ReadOnly = true;
    T_CL00001->Filter = DateFindFilter(MANDATFilter, text, CheckNOTICE->isChecked(), iQueryUser);
    T_CL00001->Open();
    T_CL00001->First();
}

void TCL_DateFind_Form::ShowDayClick()
{
    // The window stays open when the day could not be shown, so the user can pick another row.
    if (ShowDateDay(iActiveScheduler, T_CL00001))
        close();
}

void TCL_DateFind_Form::done(int r)
{
    // OK, Abbrechen, Escape and closing the visible window end here, which makes it the one place
    // where the settings are stored.
    hide();
    {
        const auto reg = OpenRegistry();
        const QString section = QStringLiteral("Forms\\") + objectName();
        WriteRegString(*reg, section, ValueCAPTIO, EditCAPTIO->text());
        WriteRegBool(*reg, section, ValueNOTICE, CheckNOTICE->isChecked());
        CloseRegistry(*reg);
    }
    TGlobal_Layout_Form::WriteFormSize(this, false);
    StoreGridViewLayout(GridView, objectName());
    TDialogForm::done(r);
}
