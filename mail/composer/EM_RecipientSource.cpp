/*
 * Builds the common parts of a window for picking mail recipients: the search row, one grid of
 * addresses, one of users, and the keys and stored layouts around them. A subclass calls
 * BuildSearchRow and BuildGrids while it lays out its controls and FinishCreation after them,
 * because that step uses the edit and the views they create. The search actions and keys end in
 * Search, ClearSearch or OKClick; Search and OKClick are the subclass's own. StoreWindow writes
 * the size and layouts under the same section and object name that FinishCreation read them from.
 */
#include "mail/composer/EM_RecipientSource.h"

#include "addresses/address/AD_AddressGrid.h"
#include "addresses/address/AD_AddressSearch.h"
#include "addresses/address/AD_AddressSelect.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "mail/composer/EM_AddAddressData.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TEM_RecipientSource_Form::TEM_RecipientSource_Form(const QString& iName, const QString& iSection, QWidget* parent)
    : TDialogForm(parent), Section(iSection)
{
    // The object name also identifies the stored grid layouts, so it has to be set before
    // FinishCreation restores them.
    setObjectName(iName);
    setWindowTitle(QStringLiteral("E-Mail Adressen auswählen"));
}

QString TEM_RecipientSource_Form::InsertType() const { return EditInsertType->currentData().toString(); }

void TEM_RecipientSource_Form::BuildSearchRow(QVBoxLayout* iLayout)
{
    auto* top = new QHBoxLayout;
    auto* searchBox = new QHBoxLayout;
    const TSearchRow search = CreateSearchRow(this, searchBox, QStringLiteral("Name/Firma suchen"), false);
    top->addLayout(searchBox, 1);
    EditNameFilter = search.Edit;
    EditNameFilter->setObjectName(QStringLiteral("EditNameFilter"));
    // The filter lets eventFilter see a key before the edit does. Without it Enter would not
    // search, since keyPressEvent drops that key.
    EditNameFilter->installEventFilter(this);
    top->addWidget(new QLabel(QStringLiteral("Einfügen von"), this));
    EditInsertType = new QComboBox(this);
    EditInsertType->setObjectName(QStringLiteral("EditInsertType"));
    // The value travels as item data next to the caption, so InsertType does not depend on the
    // wording shown.
    for (const auto& [value, caption] : InsertTypeItems())
        EditInsertType->addItem(caption, value);
    top->addWidget(EditInsertType);
    iLayout->addLayout(top);
    connect(search.Search, &QAction::triggered, this, Guarded([this] { Search(); }));
    connect(search.Clear, &QAction::triggered, this, Guarded([this] { ClearSearch(); }));
}

void TEM_RecipientSource_Form::BuildGrids(bool iMultiSelect)
{
    // The addresses: the name by the name layout and the company shown.
    T_AD00001 = CreateRecipientAddressQuery(this);
    GridAddress = new TGrid;
    GridAddress->setObjectName(QStringLiteral("GridAddress"));
    GridAddressView = CreateChooserAddressView(new TDataSource(T_AD00001, this));
    GridAddressView->setObjectName(QStringLiteral("GridAddressView"));
    GridAddressView->SetMultiSelect(iMultiSelect);
    CreateChooserAddressColumns(GridAddressView,
                                {"CALC_NameLayout", "FIRNAM", "ADRNUM", "VORNAM", "NACNAM", "HASPAR", "EMA_01",
                                 "EMA_02", "EMA_03", "EMA_04", "ELY_01", "KATCOL"},
                                {"CALC_NameLayout", "FIRNAM"});
    GridAddress->AddLevel(GridAddressView, QStringLiteral("Tabelle"));

    // The users: the name, else the user name.
    T_UR00001 = CreateRecipientUserQuery(this);
    GridUser = new TGrid;
    GridUser->setObjectName(QStringLiteral("GridUser"));
    GridUserView = new TGridTableView;
    GridUserView->setObjectName(QStringLiteral("GridUserView"));
    GridUserView->KeyFieldNames = QStringLiteral("SYSUSR");
    GridUserView->SetEditing(false);
    GridUserView->SetMultiSelect(iMultiSelect);
    GridUserView->SetGroupByBox(false);
    GridUserView->SetColumnAutoWidth(true);
    GridUserView->SetDataSource(new TDataSource(T_UR00001, this));
    GridUserView->BeginUpdate();
    // Each field gets a column named after the view and the field, for example GridUserViewEMAADR,
    // but only CALC_Name is visible. The sort order below looks that column up, so it has to
    // follow this loop.
    for (const char* field : {"CALC_Name", "SYSUSR", "FIRNAM", "LASNAM", "EMAADR"})
        GridUserView->CreateColumn(GridUserView->objectName() + QLatin1String(field), QLatin1String(field))->Visible =
            QLatin1String(field) == QLatin1String("CALC_Name");
    GridUserView->SetSortOrder(GridUserView->ColumnByFieldName(QStringLiteral("CALC_Name")),
                               TGridSortOrder::Ascending);
    GridUserView->EndUpdate();
    GridUser->AddLevel(GridUserView, QStringLiteral("Tabelle"));
    // FinishCreation and StoreWindow walk through this list, so a view missing here has its layout
    // neither restored nor stored.
    LayoutViews << GridAddressView << GridUserView;
}

void TEM_RecipientSource_Form::FinishCreation()
{
    // The result starts as cancelled and stays so until something sets another one.
    LastDialogResult = DialogResult::Cancelled;
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, Section, true);
    // The layouts can only be applied to columns that exist, hence after BuildGrids.
    for (TGridTableView* view : LayoutViews)
        RestoreGridViewLayout(view, objectName());
    SetAddressGridPainting(GridAddressView);
    TranslateForm(this);
    EditNameFilter->setFocus();
}

void TEM_RecipientSource_Form::ClearSearch()
{
    // Clearing the edit does not search by itself, so the lists are loaded again for the empty
    // text.
    EditNameFilter->clear();
    Search();
}

void TEM_RecipientSource_Form::StoreWindow(bool iFunctionPanel)
{
    if (m_stored)
        return;
    // Set before the writing starts, so a repeated call returns at once even if the first one
    // broke off halfway.
    m_stored = true;
    TGlobal_Layout_Form::WriteFormSize(this, Section, iFunctionPanel);
    for (TGridTableView* view : LayoutViews)
        StoreGridViewLayout(view, objectName());
}

bool TEM_RecipientSource_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditNameFilter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Stays false unless SearchEditKey returns true; the key then goes on to the edit as
        // usual. A used key ends here and reaches neither the edit nor keyPressEvent.
        bool used = false;
        RunGuarded([&] { used = SearchEditKey(key, [this] { Search(); }, [this] { ClearSearch(); }); });
        if (used)
            return true;
    }
    return TDialogForm::eventFilter(watched, event);
}

void TEM_RecipientSource_Form::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F7:
        RunGuarded([this] { ClearSearch(); });
        return;
    case Qt::Key_F8:
        RunGuarded([this] { OKClick(); });
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return; // the search edit takes Enter; the window does not close by it
    default:
        TDialogForm::keyPressEvent(event);
    }
}
