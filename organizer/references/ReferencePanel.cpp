/*
 * Shows what an editor's record refers to and manages the address rows attached to it. The
 * constructor builds the pages, toolbar and grid but reads no data, so the editor calls
 * LoadReference and LoadAddresses once its record is open. LoadReference turns REFTYP and REFNUM
 * into a TReferenceView, fills the matching page and keeps the numbers behind it in iKONNUM,
 * iADRNUM, iPITNUM and iFAKNUM, which the page buttons then use. The address side works from the
 * Addresses query, which feeds the grid, the editing actions and the notification mail. After a
 * nested dialog the affected data is reloaded and LastDialogResult is set to Cancelled, so the
 * dialog's own result does not linger.
 */
#include "organizer/references/ReferencePanel.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/AD_AddressGrid.h"
#include "addresses/contacts/KT_ContactEdit.h"
#include "addresses/references/RF_ReferenceQueries.h"
#include "addresses/references/RF_ReferenceSelect.h"
#include "core/language/Translation.h"
#include "core/services/InvoiceService.h"
#include "core/services/MailService.h"
#include "core/services/ProjectService.h"
#include "core/services/ViewToolsService.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/references/ReferenceTexts.h"
#include "platform/forms/Guard.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"

#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

// iOwner becomes the Qt parent, so the panel is destroyed with the editor. The setup's Record
// pointer is only borrowed and is used by most later calls, so the dataset has to stay valid as
// long as the panel is in use.
TReferencePanel::TReferencePanel(QWidget* iOwner, QTabWidget* iPages, QWidget* iAddressPage,
                                 TReferencePanelSetup iSetup)
    : QObject(iOwner), m_owner(iOwner), m_pages(iPages), m_setup(std::move(iSetup))
{
    setObjectName(QStringLiteral("ReferencePanel"));
    // The buttons start as children of iOwner; they move to their page when AddPage puts their
    // layout into the page's grid. With autoDefault off, Enter in the editor does not press one of
    // them.
    const auto button = [iOwner](const char* name, const char* text) {
        auto* b = new QPushButton(TranslateText(QString::fromUtf8(text)), iOwner);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    ButtonContact = button("ButtonContact", "Kontakt zeigen");
    ButtonContactAddress = button("ButtonContactAddress", "Adresse zeigen");
    ButtonActivity = button("ButtonActivity", "Tätigkeit zeigen");
    ButtonInvoice = button("ButtonInvoice", "Faktura zeigen");
    ButtonInvoiceAddress = button("ButtonInvoiceAddress", "Adresse zeigen");
    // The order of the captions is a contract with ReferenceViewOf: LoadReference copies
    // view.Values into these labels by position, so a caption moved or added here needs the same
    // change there.
    TabContact = AddPage(QStringLiteral("Bezug: Kontakt"), {QStringLiteral("Kampagne:"), QStringLiteral("Adresse:")},
                         ContactValues, {ButtonContact, ButtonContactAddress});
    TabProject = AddPage(QStringLiteral("Bezug: Projekt"),
                         {QStringLiteral("Projekt:"), QStringLiteral("Vorgang:"), QString::fromUtf8("Tätigkeit:")},
                         ProjectValues, {ButtonActivity});
    TabInvoice = AddPage(QStringLiteral("Bezug: Faktura"),
                         {QStringLiteral("Typ/Art/Status:"), QStringLiteral("Nummer:"), QStringLiteral("Netto:"),
                          QStringLiteral("Adresse:")},
                         InvoiceValues, {ButtonInvoice, ButtonInvoiceAddress});

    connect(ButtonContact, &QPushButton::clicked, this, Guarded([this] {
        {
            TKT_ContactEdit_Form contact(m_owner);
            if (contact.LoadKONNUM(iKONNUM, -1, true))
                contact.exec();
        }
        AfterDialog();
    }));
    // Both address buttons use the same iADRNUM. That works because LoadReference fills one page
    // at a time and stores the address number belonging to that page.
    connect(ButtonContactAddress, &QPushButton::clicked, this, Guarded([this] { ShowAddress(iADRNUM); }));
    connect(ButtonInvoiceAddress, &QPushButton::clicked, this, Guarded([this] { ShowAddress(iADRNUM); }));
    // The activity and the offer/invoice editors, without their own
    // "Termine" and "Aufgaben": the record that opens them is one of those.
    connect(ButtonActivity, &QPushButton::clicked, this, Guarded([this] {
        if (iPITNUM == -1)
            return;
        // Index 2 is the "Tätigkeit:" label, third in the caption list given to AddPage for the
        // project page, so its displayed text goes along to the activity editor.
        Services::Projects().EditActivity(m_owner, iPITNUM, false, ProjectValues.at(2)->text());
        AfterDialog();
    }));
    connect(ButtonInvoice, &QPushButton::clicked, this, Guarded([this] {
        if (iFAKNUM == -1)
            return;
        Services::Invoices().EditInvoice(m_owner, iFAKNUM, true);
        AfterDialog();
    }));

    // The external participants.
    Addresses = new IBQuery(this);
    Addresses->setObjectName(QStringLiteral("Addresses"));
    Addresses->UpdateTable = m_setup.AddressTable;
    // CALC_NameLayout, which the grid shows as "Name", is not among the columns selected in
    // LoadAddresses; the calculated fields added to the query here have to supply it.
    AddAddressCalcFields(Addresses, acNameLayout);
    m_source = new TDataSource(Addresses, this);
    BarAddress = new QToolBar(iAddressPage);
    BarAddress->setObjectName(QStringLiteral("BarAddress"));
    const auto action = [this](const char* name, const char* text) {
        QAction* a = BarAddress->addAction(TranslateText(QString::fromUtf8(text)));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    ActionAddressInsert = action("ActionAddressInsert", "Einfügen");
    ActionAddressDelete = action("ActionAddressDelete", "Löschen");
    ActionAddressEdit = action("ActionAddressEdit", "Ändern");
    ActionAddressMail = action("ActionAddressMail", "Per E-Mail benachrichtigen");
    BarAddress->addSeparator();
    ActionAddressCustomize = action("ActionAddressCustomize", "Anpassen");
    ActionAddressRecord = action("ActionAddressRecord", "Datensatz zeigen");

    GridAddressView = new TGridTableView(iAddressPage);
    GridAddressView->setObjectName(QStringLiteral("GridAddressView"));
    // ADRNUM identifies a grid row, matching the field LoadAddresses uses to find the focused row
    // again.
    GridAddressView->KeyFieldNames = QStringLiteral("ADRNUM");
    GridAddressView->SetEditing(false);
    GridAddressView->SetMultiSelect(true);
    GridAddressView->SetDataSource(m_source);
    // The columns are created between BeginUpdate and EndUpdate; the two calls must stay paired.
    GridAddressView->BeginUpdate();
    const auto column = [this](const char* field, const char* caption, int width) {
        TGridColumn* c = GridAddressView->CreateColumn(QStringLiteral("GridAddressView") + QLatin1String(field),
                                                       QLatin1String(field));
        c->Caption = QString::fromUtf8(caption);
        c->Width = width;
        return c;
    };
    column("ADRNUM", "Adresse Nr.", 70);
    column("FIRNAM", "Firma", 160);
    column("CALC_NameLayout", "Name", 160);
    column("STELLE", "Stellenbez.", 100);
    TGridColumn* haspar = column("HASPAR", "Mitarbeiter", 70);
    haspar->Kind = TGridColumnKind::CheckBox;
    GridAddressView->EndUpdate();
    SetAddressGridPainting(GridAddressView);
    // A page whose layout is not a box layout gets no toolbar or grid placed in it; both widgets
    // would still exist as its children, but unmanaged.
    if (auto* layout = qobject_cast<QBoxLayout*>(iAddressPage->layout())) {
        layout->addWidget(BarAddress);
        layout->addWidget(GridAddressView, 1);
    }

    connect(ActionAddressInsert, &QAction::triggered, this, Guarded([this] {
        // InsertAddresses is an optional callback, and calling an empty std::function would throw,
        // so it is tested together with the read-only state and the record.
        if (m_readOnly || !HasRecord() || !m_setup.InsertAddresses)
            return;
        m_setup.InsertAddresses(RecordNumber());
        // The callback gives no result to test, so the rows are read again after each call, even
        // if nothing was added.
        LoadAddresses();
        LastDialogResult = DialogResult::Cancelled;
    }));
    connect(ActionAddressDelete, &QAction::triggered, this, Guarded([this] { DeleteAddresses(); }));
    connect(ActionAddressEdit, &QAction::triggered, this, Guarded([this] { EditAddress(); }));
    connect(GridAddressView, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        // A double-click on a group heading must not open the editor, since a heading stands for
        // no single address. EditAddress takes the address from the current row of the query, not
        // from this index.
        if (index.isValid() && !index.data(GridRole::GroupRow).toBool())
            EditAddress();
    }));
    connect(ActionAddressMail, &QAction::triggered, this, Guarded([this] { NotifyAddresses(); }));
    connect(ActionAddressCustomize, &QAction::triggered, this,
            Guarded([this] { Services::ViewTools().EditGridViewFields(GridAddressView); }));
    connect(ActionAddressRecord, &QAction::triggered, this,
            Guarded([this] { Services::ViewTools().ShowGridViewRecord(GridAddressView); }));
}

TReferencePanel::~TReferencePanel() = default;

// Builds one page as a two-column grid, captions left and values right, and appends the value
// labels to oValues in caption order. The page is added to m_pages hidden; LoadReference decides
// when it shows.
QWidget* TReferencePanel::AddPage(const QString& iCaption, const QStringList& iLabels, QList<QLabel*>& oValues,
                                  const QList<QPushButton*>& iButtons)
{
    auto* page = new QWidget(m_pages);
    auto* grid = new QGridLayout(page);
    for (int i = 0; i < iLabels.size(); ++i) {
        grid->addWidget(new QLabel(TranslateText(iLabels.at(i)), page), i, 0);
        auto* value = new QLabel(page);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(value, i, 1);
        oValues << value;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : iButtons)
        buttons->addWidget(b);
    // The button row follows the last caption and spans both columns, and the row after it takes
    // the spare height. With three captions, rows 0 to 2 hold values, row 3 the buttons and row 4
    // the stretch.
    grid->addLayout(buttons, int(iLabels.size()), 0, 1, 2);
    grid->setRowStretch(int(iLabels.size()) + 1, 1);
    grid->setColumnStretch(1, 1);
    // addTab returns the index of the new tab, which is passed straight on to hide it.
    m_pages->setTabVisible(m_pages->addTab(page, TranslateText(iCaption)), false);
    return page;
}

bool TReferencePanel::HasRecord() const
{
    // The order of the tests matters: the pointer is checked before the dataset is asked anything,
    // and Active before IsEmpty.
    return m_setup.Record && m_setup.Record->Active() && !m_setup.Record->IsEmpty();
}

int TReferencePanel::RecordNumber() const
{
    // The result is -1 when there is no record. Callers that hand the number to a query or
    // callback therefore check HasRecord first or depend on rows that were loaded for a record.
    return HasRecord() ? m_setup.Record->FieldByName(m_setup.KeyColumn)->AsInteger() : -1;
}

// Runs in a fixed order: hide the pages, reset the numbers, read the reference, fill the labels,
// then show the page. An early return thus leaves no page visible and no number from a previous
// record.
void TReferencePanel::LoadReference()
{
    // 1. The page the user is on stays his page when it is shown again
    // (after a button of it), not the one the hiding moved to.
    QWidget* const current = m_pages->currentWidget();
    // Hiding the current tab makes the tab widget select another one, which is why the current
    // page has to be remembered before this loop.
    for (QWidget* page : {TabContact, TabProject, TabInvoice})
        m_pages->setTabVisible(m_pages->indexOf(page), false);
    // The reset comes before the record test, so the activity, invoice and address handlers, which
    // return on -1, cannot act on a previous record.
    iKONNUM = iADRNUM = iPITNUM = iFAKNUM = -1;
    if (!HasRecord())
        return;
    const QString reftyp = m_setup.Record->FieldByName(QStringLiteral("REFTYP"))->AsString();
    const int refnum = m_setup.Record->FieldByName(QStringLiteral("REFNUM"))->AsInteger();
    // 2. - 4.
    const TReferenceView view = ReadReferenceView(MainConnector.Transaction, CurrentMANDAT, reftyp, refnum);
    QWidget* page = nullptr;
    QList<QLabel*>* labels = nullptr;
    if (view.Kind == ReferenceKind::Contact) {
        page = TabContact;
        labels = &ContactValues;
    } else if (view.Kind == ReferenceKind::Project) {
        page = TabProject;
        labels = &ProjectValues;
    } else if (view.Kind == ReferenceKind::Invoice) {
        page = TabInvoice;
        labels = &InvoiceValues;
    }
    // A reference kind without a page comes back with an empty Kind; the pages then stay hidden
    // and the numbers stay -1.
    if (!page)
        return;
    iKONNUM = view.KONNUM;
    iADRNUM = view.ADRNUM;
    iPITNUM = view.PITNUM;
    iFAKNUM = view.FAKNUM;
    // QStringList::value gives an empty string past the end of the list, so a shorter view blanks
    // the remaining labels instead of failing or leaving old text.
    for (int i = 0; i < labels->size(); ++i)
        labels->at(i)->setText(view.Values.value(i));
    ButtonContactAddress->setEnabled(iADRNUM != -1);
    ButtonInvoiceAddress->setEnabled(iADRNUM != -1);
    m_pages->setTabVisible(m_pages->indexOf(page), true);
    // The page is selected only if the user was on it before. If another tab was current, the
    // reload leaves the user there and merely makes the reference page available.
    if (current == page)
        m_pages->setCurrentWidget(page);
}

bool TReferencePanel::ChangeReference()
{
    if (m_readOnly || !HasRecord())
        return false;
    // SelectReference receives these local copies and may change them. The record itself is
    // written only after a confirmed choice, so cancelling leaves it untouched.
    QString reftyp = m_setup.Record->FieldByName(QStringLiteral("REFTYP"))->AsString();
    int refnum = m_setup.Record->FieldByName(QStringLiteral("REFNUM"))->AsInteger();
    const bool chosen = SelectReference(m_owner, reftyp, refnum);
    if (chosen) {
        IBTable* record = m_setup.Record;
        // The dataset has to be in edit state before the fields are set. Both fields are set
        // before the single Post, so the kind and the number of a reference reach the database
        // together.
        record->Edit();
        record->FieldByName(QStringLiteral("REFTYP"))->SetValue(reftyp);
        record->FieldByName(QStringLiteral("REFNUM"))->SetValue(refnum);
        record->Post();
        // CommitRetaining makes the change permanent but keeps the transaction context, so the
        // datasets on this shared transaction can go on working.
        MainConnector.Transaction->CommitRetaining();
        LoadReference();
    }
    LastDialogResult = DialogResult::Cancelled;
    return chosen;
}

// The parameter hides the member of the same name. It is a copy, so the number stays the same
// while the dialog runs. The inner block destroys the dialog before AfterDialog reloads the page.
void TReferencePanel::ShowAddress(int iADRNUM)
{
    if (iADRNUM == -1)
        return;
    {
        TAD_AddressEdit_Form address(m_owner);
        if (address.LoadADRNUM(iADRNUM, -1, true))
            address.exec();
    }
    AfterDialog();
}

void TReferencePanel::AfterDialog()
{
    // The reload happens however the dialog ended, because the page may show values that were
    // changed inside it.
    LoadReference();
    LastDialogResult = DialogResult::Cancelled;
}

// Closes the query, sets the statement for the current record and opens it again. AddressesLoaded
// is emitted on both ways out, so listeners also learn that the list has become empty.
void TReferencePanel::LoadAddresses()
{
    // The focused address must be read before Close, since the rows are gone afterwards. A null
    // value means there was no row to return to, and the search at the end is skipped.
    const QVariant focused =
        Addresses->Active() && !Addresses->IsEmpty() ? Addresses->FieldByName(QStringLiteral("ADRNUM"))->Value()
                                                     : QVariant();
    Addresses->Close();
    if (!HasRecord()) {
        emit AddressesLoaded();
        return;
    }
    // The connection is assigned on each load, after Close and before Open, so the query uses the
    // database and transaction that MainConnector holds at that moment.
    Addresses->Database = MainConnector.Database;
    Addresses->Transaction = MainConnector.Transaction;
    // The table and the key column are the editor's constants.
    Addresses->SetSQL(QStringLiteral("select A.MANDAT, A.%2, A.ADRNUM, B.FIRNAM, B.ANRTXT, B.VORNAM, B.NACNAM, "
                                     "B.NAMTIT, B.STELLE, B.PARNUM, B.HASPAR from %1 A, T_AD00001 B "
                                     "where A.MANDAT = :M and A.%2 = :N and A.MANDAT = B.MANDAT "
                                     "and A.ADRNUM = B.ADRNUM order by B.FIRNAM, B.NACNAM, B.VORNAM")
                          .arg(m_setup.AddressTable, m_setup.KeyColumn));
    Addresses->ParamByName(QStringLiteral("M"))->SetValue(CurrentMANDAT);
    Addresses->ParamByName(QStringLiteral("N"))->SetValue(RecordNumber());
    Addresses->Open();
    // Fetching to the end matters for AddressNumbers, which walks the rows by RecordCount.
    Addresses->FetchAll();
    SetAddressDisplayLabels(Addresses);
    if (!focused.isNull())
        Addresses->Locate(QStringLiteral("ADRNUM"), focused);
    emit AddressesLoaded();
}

// Reads the loaded rows by index without stepping through the query, and returns them in list
// order. A closed query gives an empty list, which NotifyAddresses treats as having no
// participants.
QList<int> TReferencePanel::AddressNumbers() const
{
    QList<int> numbers;
    if (!Addresses->Active())
        return numbers;
    const int field = Addresses->FieldByName(QStringLiteral("ADRNUM"))->Index();
    for (int row = 0; row < Addresses->RecordCount(); ++row)
        numbers << Addresses->RowValue(row, field).toInt();
    return numbers;
}

void TReferencePanel::DeleteAddresses()
{
    // The read-only test is repeated here because this method is public and can be called without
    // going through the disabled toolbar action.
    if (m_readOnly || !Addresses->Active() || Addresses->IsEmpty())
        return;
    Global_DBFunctions_Form->IBDeleteFromGrid(GridAddressView, false);
    LoadAddresses();
}

void TReferencePanel::EditAddress()
{
    if (!Addresses->Active() || Addresses->IsEmpty())
        return;
    // The number is copied before the dialog opens, so it does not depend on what happens to the
    // query meanwhile.
    const int adrnum = Addresses->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    {
        TAD_AddressEdit_Form address(m_owner);
        if (!address.LoadADRNUM(adrnum, -1, false))
            return;
        address.exec();
    }
    // Firm and name columns come from the address itself, so an accepted edit can change both the
    // texts and the sort order. This test must come before LastDialogResult is overwritten.
    if (LastDialogResult == DialogResult::OK)
        LoadAddresses();
    LastDialogResult = DialogResult::Cancelled;
}

// Goes from the listed numbers to the recipients to a new mail, with a separate message for each
// way it can stop: no participants at all, or participants without a usable mail address.
void TReferencePanel::NotifyAddresses()
{
    const QList<int> numbers = AddressNumbers();
    if (numbers.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Keine externen Teilnehmer vorhanden.")));
        return;
    }
    const QString recipients =
        ParticipantRecipients(MainConnector.Transaction, CurrentMANDAT, m_setup.AddressTable, m_setup.KeyColumn,
                              RecordNumber(), numbers, PrivateFilterA);
    if (recipients.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Keine E-Mail Adressen gefunden.")));
        return;
    }
    // Subject and text callbacks are optional; a missing one gives an empty string. They are
    // called only now, so the mail takes the editor's values at the time of sending.
    Services::Mail().ShowNewMail(recipients, QString(), QString(), m_setup.MailSubject ? m_setup.MailSubject() : QString(),
                                 m_setup.MailText ? m_setup.MailText() : QString(), true);
}

void TReferencePanel::SetReadOnly(bool iReadOnly)
{
    // The flag is what the methods test; disabling the two actions only shows it in the toolbar.
    // ChangeReference has no action in this panel and depends on the flag alone.
    m_readOnly = iReadOnly;
    ActionAddressInsert->setEnabled(!iReadOnly);
    ActionAddressDelete->setEnabled(!iReadOnly);
}

QList<const QObject*> TReferencePanel::ValueLabels() const
{
    // Gathers the data-bearing labels from the three pages so that a caller can leave them out
    // when translating its form.
    QList<const QObject*> labels;
    for (const QList<QLabel*>* list : {&ContactValues, &ProjectValues, &InvoiceValues})
        for (QLabel* l : *list)
            labels << l;
    return labels;
}
