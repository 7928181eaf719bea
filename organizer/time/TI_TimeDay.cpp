/*
 * Shows the bookings one user made on one day as a read-only tree and lets the caller pick a
 * project from it. LoadSYSDAT asks DayOverviewRows for the rows, which come from four queries
 * sharing one filter, and puts them into an in-memory table that the tree displays. The tree is
 * built purely from the IDENTI and PARENT strings, so both sides must agree on the prefixes and on
 * "-1" as the root. OKClick copies the project of the focused row into the global
 * DayOverviewPRJNUM, which the caller reads after the dialog has closed. The constructor must have
 * finished before LoadSYSDAT, as it fixes the caption and the field order used there.
 */
#include "organizer/time/TI_TimeDay.h"

#include "core/language/Global_LanguageList.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"
#include "platform/state/GlobalsReset.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/print/Global_Print.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

// Stays at -1 until a row has been confirmed. Closing the dialog by "Abbrechen" leaves the former
// value in place, so a caller has to test the dialog result before using it.
int DayOverviewPRJNUM = -1;

namespace kc::organizer {

// Builds the tree from the top down: projects, their users, operations, then activities. The
// values of a row are placed by position, so a change of order here needs the same change in the
// AddField calls of the form. A day without bookings gives an empty list.
std::vector<QVariantList> DayOverviewRows(IBTransaction* iTr, int iMANDAT, const QString& iSYSUSR, const QDate& iDay)
{
    const QVariantMap params = {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("SYSUSR"), iSYSUSR},
                                {QStringLiteral("SYSDAT"), iDay}};
    // The common filter expects the aliases A for T_PJ00030 and B for T_PJ00003 in each query it
    // is appended to. It ends in a line break, so further conditions or a "group by" can follow
    // directly.
    const QString bookings = QStringLiteral("where A.MANDAT = :MANDAT\n"
                                            "and   A.SYSUSR = :SYSUSR\n"
                                            "and   A.SYSDAT = :SYSDAT\n"
                                            "and   B.MANDAT = A.MANDAT\n"
                                            "and   B.PITNUM = A.PITNUM\n");
    std::vector<QVariantList> rows;
    // A sum over nothing but nulls is null in SQL; it becomes 0.0 here, so the hours and costs
    // columns hold numbers throughout.
    const auto num = [](const QVariant& v) { return v.isNull() ? QVariant(0.0) : QVariant(v.toDouble()); };
    // The projects, then their responsible users.
    for (const QVariantList& r : IBSQL::SelectRows(iTr,
                                                   QStringLiteral("select B.PRJNUM, max(B.PRJTXT), sum(A.ZEISTD), "
                                                                  "sum(A.LFDKOS)\nfrom  T_PJ00030 A, T_PJ00003 B\n")
                                                       + bookings + QStringLiteral("group by B.PRJNUM"),
                                                   params))
        rows.push_back({QStringLiteral("PRJ_") + r[0].toString(), QStringLiteral("-1"), QVariant(), r[0], r[1],
                        num(r[2]), num(r[3]), QVariant()});
    // At this point the list holds project rows alone, so the inner loop compares projects with
    // projects. A project for which this join finds nothing keeps its row with an empty user,
    // which the form shows as TextNone.
    for (const QVariantList& r :
         IBSQL::SelectRows(iTr,
                           QStringLiteral("select distinct P.PRJNUM, P.SYSUSR\n"
                                          "from  T_PJ00030 A, T_PJ00003 B, T_PJ00001 P\n")
                               + bookings + QStringLiteral("and   P.MANDAT = B.MANDAT\nand   P.PRJNUM = B.PRJNUM"),
                           params))
        for (QVariantList& row : rows)
            if (row[0].toString() == QStringLiteral("PRJ_") + r[0].toString())
                row[2] = r[1];
    // The operations over the activities booked.
    for (const QVariantList& r :
         IBSQL::SelectRows(iTr,
                           QStringLiteral("select C.PITNUM, C.SYSUSR, B.PRJNUM, C.REFTXT, sum(A.ZEISTD), sum(A.LFDKOS)\n"
                                          "from  T_PJ00030 A, T_PJ00003 B, T_PJ00003 C\n")
                               + bookings
                               + QStringLiteral("and   C.MANDAT = B.MANDAT\nand   C.PITNUM = B.REFPAR\n"
                                                "group by C.PITNUM, C.SYSUSR, B.PRJNUM, C.REFTXT"),
                           params))
        rows.push_back({QStringLiteral("VOR_") + r[0].toString(), QStringLiteral("PRJ_") + r[2].toString(), r[1], r[2],
                        r[3], num(r[4]), num(r[5]), QVariant()});
    // The activities, one per booking; an item booked as an operation
    // stands right under its project.
    for (const QVariantList& r :
         IBSQL::SelectRows(iTr,
                           QStringLiteral("select B.PITNUM, B.REFPAR, B.SYSUSR, B.PRJNUM, B.REFTXT, A.ZEISTD, A.LFDKOS, "
                                          "A.ZEIINF\nfrom  T_PJ00030 A, T_PJ00003 B\n")
                               + bookings + QStringLiteral("order by B.REFSOR"),
                           params)) {
        // A REFPAR of -1 marks an item without a parent item. With project 7, REFPAR -1 gives the
        // parent "PRJ_7", while REFPAR 12 gives "VOR_12", the key the operations query built for
        // item 12.
        const QString parent = r[1].toInt() == -1 ? QStringLiteral("PRJ_") + r[3].toString()
                                                  : QStringLiteral("VOR_") + r[1].toString();
        // The prefix keeps keys apart when one item appears on two levels: item 12 booked itself
        // is "TAE_12", and as the parent of another booked item it is also "VOR_12".
        rows.push_back({QStringLiteral("TAE_") + r[0].toString(), parent, r[2], r[3], r[4], num(r[5]), num(r[6]), r[7]});
    }
    return rows;
}

} // namespace kc::organizer

// Creates the table before the tree that is bound to it, and reads the stored size and column
// layout last, when the columns exist.
TTI_TimeDay_Form::TTI_TimeDay_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TI_TimeDay_Form"));
    setWindowTitle(QStringLiteral("Tagesübersicht"));
    setMinimumSize(300, 300);
    resize(640, 420);

    dxMemData = new TMemTable(this);
    dxMemData->setObjectName(QStringLiteral("dxMemData"));
    // The eight stored fields follow the order of the values in a row from DayOverviewRows, which
    // carries no field names.
    dxMemData->AddField(QStringLiteral("IDENTI"), TFieldType::ftString, 50);
    dxMemData->AddField(QStringLiteral("PARENT"), TFieldType::ftString, 50);
    dxMemData->AddField(QStringLiteral("SYSUSR"), TFieldType::ftString, 50);
    dxMemData->AddField(QStringLiteral("PRJNUM"), TFieldType::ftInteger);
    dxMemData->AddField(QStringLiteral("REFTXT"), TFieldType::ftString, 50)->DisplayLabel = QStringLiteral("Projekt/Element");
    TField* hours = dxMemData->AddField(QStringLiteral("ZEISTD"), TFieldType::ftFloat);
    hours->DisplayLabel = QStringLiteral("Dauer in Std.");
    hours->DisplayFormat = QStringLiteral("#,###,##0.00 Std");
    TField* costs = dxMemData->AddField(QStringLiteral("LFDKOS"), TFieldType::ftFloat);
    costs->DisplayLabel = QStringLiteral("Lfd. Kosten");
    costs->DisplayFormat = QStringLiteral("#,###,##0.00");
    dxMemData->AddField(QStringLiteral("ZEIINF"), TFieldType::ftString, 300)->DisplayLabel = QStringLiteral("Kurzinfo");
    dxMemData->AddCalculatedField(QStringLiteral("CALC_SYSUSR"), TFieldType::ftString, 50)->DisplayLabel =
        QStringLiteral("Mitarbeiter");
    // Fills the visible user column from SYSUSR, so the stored value stays empty where no user is
    // known and the placeholder is display only.
    dxMemData->OnCalcFields = [](TDataSet* ds) {
        const QString user = ds->FieldByName(QStringLiteral("SYSUSR"))->AsString();
        ds->FieldByName(QStringLiteral("CALC_SYSUSR"))->SetValue(user.isEmpty() ? TextNone : user);
    };
    dxMemData->KeyFields = {QStringLiteral("IDENTI")};
    dxMemData->Open();
    dxMemData->ReadOnly = true;
    dxMemData_Data = new TDataSource(dxMemData, this);

    auto* main = new QVBoxLayout(this);
    TreeList = new TTreeList(this);
    TreeList->setObjectName(QStringLiteral("TreeList"));
    TreeList->SetDataSource(dxMemData_Data);
    // The third value is the parent that marks a top row; it has to equal the "-1" given to the
    // project rows.
    TreeList->SetTreeFields(QStringLiteral("IDENTI"), QStringLiteral("PARENT"), QStringLiteral("-1"));
    TreeList->SetEditing(false);
    TreeList->SetCellAutoHeight(true);
    TreeList->BeginUpdate();
    for (const char* field : {"REFTXT", "CALC_SYSUSR", "ZEISTD", "LFDKOS", "ZEIINF"}) {
        TGridColumn* c = TreeList->CreateColumn(QStringLiteral("TreeList") + QLatin1String(field), QLatin1String(field));
        c->Width = QLatin1String(field) == QLatin1String("REFTXT") ? 220 : 100;
    }
    TreeList->EndUpdate();
    main->addWidget(TreeList, 1);

    auto* row = new QHBoxLayout;
    ButtonExtras = new QPushButton(QStringLiteral("Extras"), this);
    ButtonExtras->setObjectName(QStringLiteral("ButtonExtras"));
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Without this, Qt would let Enter press one of these buttons while the focus is elsewhere in
    // the dialog.
    for (QPushButton* b : {ButtonExtras, ButtonOK, ButtonCancel})
        b->setAutoDefault(false);
    row->addWidget(ButtonExtras);
    row->addStretch(1);
    row->addWidget(ButtonOK);
    row->addWidget(ButtonCancel);
    main->addLayout(row);

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    PopupExtras->addAction(QStringLiteral("Drucken"), this, Guarded([this] {
        if (Global_Print_Form)
            Global_Print_Form->PrintDialogTree(TreeList, windowTitle());
    }));
    PopupExtras->addAction(QStringLiteral("Anpassen"), this, Guarded([this] {
        ShowTreeFieldsDialog(TreeList, this);
    }));
    PopupExtras->addAction(QStringLiteral("Alles aufklappen"), this, [this] { TreeList->FullExpand(); });
    PopupExtras->addAction(QStringLiteral("Alles zuklappen"), this, [this] { TreeList->FullCollapse(); });
    connect(ButtonExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    connect(ButtonOK, &QPushButton::clicked, this, Guarded([this] { OKClick(); }));
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click and F8 take the same way as the OK button, including its check for a focused
    // row.
    connect(TreeList, &QAbstractItemView::doubleClicked, this, Guarded([this] { OKClick(); }));
    new QShortcut(QKeySequence(Qt::Key_F8), this, this, Guarded([this] { OKClick(); }));

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    RestoreTreeListLayout(TreeList, objectName());
    TranslateForm(this);
    // Taken after TranslateForm, so it holds the translated title without a date. LoadSYSDAT
    // starts from it each time, and a second call does not append a second date.
    m_caption = windowTitle();
}

TTI_TimeDay_Form::~TTI_TimeDay_Form() = default;

// Fills the dialog for one day and user; call it before exec. The user name is added to the title
// if it differs from the logged-in user in upper case, so iSYSUSR is expected in upper case too.
void TTI_TimeDay_Form::LoadSYSDAT(const QDate& iSYSDAT, const QString& iSYSUSR)
{
    QString caption = m_caption + QLatin1Char(' ') + QLocale().toString(iSYSDAT, QLocale::ShortFormat);
    if (iSYSUSR != MainConnector.User.toUpper())
        caption += QStringLiteral(" (") + iSYSUSR + QLatin1Char(')');
    setWindowTitle(caption);
    {
        // The inner block ends the lock on the controls before FullExpand runs, so the tree is
        // expanded with the new rows in place.
        TControlsOff off(dxMemData);
        dxMemData->LoadRows(kc::organizer::DayOverviewRows(MainConnector.Transaction, CurrentMANDAT, iSYSUSR, iSYSDAT));
    }
    TreeList->FullExpand();
}

// Does nothing without a focused row, and the dialog then stays open. Operation and activity rows
// carry PRJNUM as well, so a row on any level yields its project.
void TTI_TimeDay_Form::OKClick()
{
    if (!dxMemData->Active() || dxMemData->IsEmpty() || TreeList->FocusedDataSetRow() < 0)
        return;
    // Reads by the row number of the tree's focus instead of the table's current record.
    DayOverviewPRJNUM = dxMemData->RowValue(TreeList->FocusedDataSetRow(), dxMemData->FieldByName(QStringLiteral("PRJNUM"))->Index()).toInt();
    ModalOK();
}

// QDialog sends both acceptance and rejection through done, so size and columns are stored after
// "Abbrechen" too. The key is objectName(), the same one the constructor restores from.
void TTI_TimeDay_Form::done(int r)
{
    TGlobal_Layout_Form::WriteFormSize(this, false);
    StoreTreeListLayout(TreeList, objectName());
    TDialogForm::done(r);
}

namespace {
void ResetTimeDayGlobals() { DayOverviewPRJNUM = -1; }
// The constant exists for its initialiser: registering happens during static initialisation,
// before any form is made.
const bool TimeDayResetAdded = kc::platform::AddGlobalsReset("organizer", &ResetTimeDayGlobals);
} // namespace
