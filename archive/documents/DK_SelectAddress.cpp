/*
 * Lets the user pick one address from a searchable list and hands back its number. LoadAddress,
 * the search keys and the clear action go through FilterAddresses, which reopens the table with
 * the text of EditNameFilter as an SQL condition. m_result starts as cancelled, SelectCurrent
 * alone sets it to OK, and done copies it to LastDialogResult when the dialog closes. The
 * constructor does not start a load itself.
 */
#include "archive/documents/DK_SelectAddress.h"

#include "addresses/address/AD_AddressSelect.h"
#include "addresses/address/AD_AddressSearch.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Global_Input.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "addresses/address/AD_AddressGrid.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/SqlText.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

QString DocumentAddressFilter(const QString& iText)
{
    // The condition is appended to others, so the empty text must give something that is valid SQL
    // and filters nothing.
    if (iText.isEmpty())
        return QStringLiteral(" /* NameFilter */");
    // For "huber" the pattern is '%huber%', a match anywhere in the column; upper on both sides
    // ignores case.
    const QString pattern = IBQuotedStr(QLatin1Char('%') + iText + QLatin1Char('%'));
    QString filter = QStringLiteral(" and (  (upper(VORNAM) like upper(") + pattern + QStringLiteral(")) ");
    for (const char* column : {"NACNAM", "FIRNAM", "EMA_01", "EMA_02", "EMA_03", "EMA_04"})
        filter += QStringLiteral("     or (upper(") + QLatin1String(column) + QStringLiteral(") like upper(") + pattern
                  + QStringLiteral(")) ");
    // Each part ends in a blank; the last one goes before the outer bracket is closed.
    filter.chop(1);
    return filter + QLatin1Char(')');
}

TDK_SelectAddress_Form::TDK_SelectAddress_Form(QWidget* parent) : TDialogForm(parent)
{
    // The name is also the key under which the grid layout is restored and stored, so renaming it
    // loses the saved layouts.
    setObjectName(QStringLiteral("DK_SelectAddress_Form"));
    setWindowTitle(QStringLiteral("Adresse einfügen"));
    T_AD00001 = CreateChooserAddressTable(this);
    T_AD00001->ReadOnly = true;
    DataSourceAddress = new TDataSource(T_AD00001, this);

    auto* main = new QVBoxLayout(this);
    const TSearchRow search = CreateSearchRow(this, main, QStringLiteral("Name/Firma/E-Mail suchen"), false);
    EditNameFilter = search.Edit;
    EditNameFilter->installEventFilter(this);
    // Quotes stay out of the search text.
    InstallKeyCheck(EditNameFilter, [](QChar& c) {
        if (c == QLatin1Char('\''))
            c = QChar();
        else
            TGlobal_Input_Form::CheckSQLKey(c);
    });
    connect(search.Search, &QAction::triggered, this, Guarded([this] { FilterAddresses(); }));
    connect(search.Clear, &QAction::triggered, this, Guarded([this] { ClearSearch(); }));

    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = CreateChooserAddressView(DataSourceAddress);
    CreateChooserAddressColumns(Grid1View,
                                {"ADRNUM", "CALC_NameLayout", "FIRNAM", "BEWERT", "ANREDE", "ANRTXT", "VORNAM",
                                 "NACNAM", "NAMTIT", "CALC_Address1", "EMA_01", "EMA_02", "EMA_03", "EMA_04",
                                 "HASPAR"},
                                {"CALC_NameLayout", "FIRNAM", "BEWERT"});
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    Grid1View->installEventFilter(this);
    main->addWidget(Grid1, 1);

    auto* buttons = new QHBoxLayout;
    ButtonExtras = new QPushButton(QStringLiteral("Extras"), this);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    ButtonExtras->setObjectName(QStringLiteral("ButtonExtras"));
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // In a dialog Qt makes push buttons automatic defaults, and Enter in the search field would
    // then press one of them.
    for (QPushButton* b : {ButtonExtras, ButtonOK, ButtonCancel})
        b->setAutoDefault(false);
    buttons->addWidget(ButtonExtras);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    main->addLayout(buttons);

    PopupExtras = new QMenu(this);
    PopupExtras->addAction(QStringLiteral("Ansicht anpassen"), this, Guarded([this] { EditFieldsClick(); }));
    PopupExtras->addAction(QStringLiteral("Datensatz zeigen"), this, Guarded([this] { EditRecordClick(); }));
    connect(ButtonExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    connect(ButtonOK, &QPushButton::clicked, this, Guarded([this] { SelectCurrent(); }));
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this] { SelectCurrent(); }));

    resize(560, 420);
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    // Restoring needs the finished columns and the object name, so it comes after both.
    RestoreGridViewLayout(Grid1View, objectName());
    SetAddressGridPainting(Grid1View);
    TranslateForm(this);
    EditNameFilter->setFocus();
}

void TDK_SelectAddress_Form::LoadAddress(int iADRNUM)
{
    // With the setting off the table is not opened here and iADRNUM is ignored.
    if (!SettingAutoUpdateSelection)
        return;
    FilterAddresses();
    if (iADRNUM != -1)
        T_AD00001->Locate(QStringLiteral("ADRNUM"), iADRNUM);
}

void TDK_SelectAddress_Form::FilterAddresses()
{
    // The name filter begins with "and", so it must follow the tenant and privacy conditions.
    OpenChooserAddressTable(T_AD00001, Grid1View, ChooserAddressColumns(Grid1View, {}),
                            MANDATFilter + PrivateFilter + DocumentAddressFilter(EditNameFilter->text()), {});
}

void TDK_SelectAddress_Form::ClearSearch()
{
    EditNameFilter->clear();
    // Loads the full list even when SettingAutoUpdateSelection is off.
    FilterAddresses();
}

void TDK_SelectAddress_Form::SelectCurrent()
{
    // The table can be inactive until the first search when automatic loading is off, and empty
    // when a search finds nothing.
    if (!T_AD00001->Active() || T_AD00001->IsEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Nichts ausgewählt.")));
        return;
    }
    SelectedADRNUM = T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    // Set before the dialog closes, because done reads it.
    m_result = DialogResult::OK;
    ModalOK();
}

// Returning true keeps the key from the widget. The edit passes its keys to SearchEditKey; in the
// grid only Delete and F7 are taken, before the grid can use them.
bool TDK_SelectAddress_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == EditNameFilter) {
            if (SearchEditKey(key, [this] { FilterAddresses(); }, [this] { ClearSearch(); }))
                return true;
        } else if (watched == Grid1View && (key == Qt::Key_Delete || key == Qt::Key_F7)) {
            ClearSearch();
            return true;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}

// Gets the keys that the focused widget left unused. F8 closes like the cancel button, F9 shows
// the record.
void TDK_SelectAddress_Form::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F8:
        reject();
        return;
    case Qt::Key_F9:
        EditRecordClick();
        return;
    case Qt::Key_Delete:
    case Qt::Key_F7:
        ClearSearch();
        return;
    default:
        TDialogForm::keyPressEvent(event);
    }
}

void TDK_SelectAddress_Form::EditFieldsClick()
{
    ShowFieldsDialog(Grid1View, this);
}

void TDK_SelectAddress_Form::EditRecordClick()
{
    ShowRecordDialog(Grid1View, this);
}

// Runs for OK and cancel alike, so size and layout are kept either way. r goes only to the base
// class.
void TDK_SelectAddress_Form::done(int r)
{
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, false);
    StoreGridViewLayout(Grid1View, objectName());
    TDialogForm::done(r);
    // Assigned last, so it stands over a value the base class may have set.
    LastDialogResult = m_result;
}
