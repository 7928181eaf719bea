/*
 * Replaces recipient entries that hold no "@" by the recipient text of an address or user found by
 * name. CheckAddressEntries walks through the entries and leaves each lookup to its callback;
 * ResolveAddressName does such a lookup with the dialog, which searches both datasets and takes a
 * row. The outcome leaves the dialog through two globals, CheckedAddress for the text and
 * LastDialogResult for the way it was closed, so they have to be read before another dialog
 * changes them.
 */
#include "mail/composer/EM_CheckAddress.h"

#include "addresses/address/AD_AddressGrid.h"
#include "addresses/address/AD_AddressSearch.h"
#include "addresses/address/AD_AddressSelect.h"
#include "core/language/Global_Language.h"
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

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Written by OKClick and cleared by ResolveAddressName before each dialog, so a skipped or
// cancelled name leaves it empty.
QString CheckedAddress;

namespace {
const QString CheckSection = QStringLiteral("Forms\\EM_CheckAddress_Form");
}

// For "Meier; Huber," with Meier resolved to M and Huber skipped, the split gives "Meier", "Huber"
// and an empty entry, and the result is "M, Huber". A cancel at Huber returns the same text, but
// with oCancelled set.
QString CheckAddressEntries(const QString& iText, const std::function<int(const QString&, QString&)>& iResolve,
                            bool& oCancelled)
{
    oCancelled = false;
    QString text = iText;
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    QStringList entries;
    for (const QString& entry : text.split(QLatin1Char(',')))
        entries << entry.trimmed();
    // Captures the entries by reference, so a call in the middle of the loop sees the names
    // replaced so far and the rest as typed.
    const auto joined = [&entries] {
        QStringList kept;
        for (const QString& entry : entries)
            if (!entry.isEmpty())
                kept << entry;
        return kept.join(QStringLiteral(", "));
    };
    // The loop variable is a reference because a resolved text is written back into the list.
    for (QString& entry : entries) {
        if (entry.isEmpty() || entry.contains(QLatin1Char('@')))
            continue;
        QString checked;
        const int result = iResolve(entry, checked);
        if (result == DialogResult::OK) {
            // A skipped entry keeps its typed name. Every result other than OK and Skip ends the
            // whole check, not just this entry.
            entry = checked;
        } else if (result != DialogResult::Skip) {
            oCancelled = true;
            return joined();
        }
    }
    return joined();
}

// LoadName can already have taken the only candidate and closed the dialog. In that case exec is
// left out, as it would ask for a choice that has been made.
int ResolveAddressName(QWidget* iParent, const QString& iName, QString& oChecked)
{
    CheckedAddress.clear();
    TEM_CheckAddress_Form dialog(iParent);
    dialog.LoadName(iName);
    if (LastDialogResult != DialogResult::OK)
        dialog.exec();
    oChecked = CheckedAddress;
    return LastDialogResult;
}

TEM_CheckAddress_Form::TEM_CheckAddress_Form(QWidget* parent)
    : TEM_RecipientSource_Form(QStringLiteral("EM_CheckAddress_Form"), CheckSection, parent)
{
    setMinimumSize(450, 300);
    resize(600, 420);
    auto* main = new QVBoxLayout(this);
    BuildSearchRow(main);
    BuildGrids(false);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The grid widgets are themselves the tab pages, so BuildGrids has to run before this. Search
    // and OKClick tell the two sources apart by these page pointers.
    TabAddress = GridAddress;
    TabAddress->setObjectName(QStringLiteral("TabAddress"));
    PageControl->addTab(TabAddress, QStringLiteral("Externe Adressen"));
    TabUser = GridUser;
    TabUser->setObjectName(QStringLiteral("TabUser"));
    PageControl->addTab(TabUser, QStringLiteral("Interne Adressen"));
    main->addWidget(PageControl, 1);

    auto* buttons = new QHBoxLayout;
    ButtonNext = new QPushButton(QStringLiteral("Überspringen"), this);
    ButtonNext->setObjectName(QStringLiteral("ButtonNext"));
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    buttons->addWidget(ButtonNext);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    // Push buttons in a QDialog are auto-default, so Enter could press one of them; this turns
    // that off.
    for (QPushButton* b : {ButtonNext, BitBtnOK, BitBtnCancel})
        b->setAutoDefault(false);
    main->addLayout(buttons);

    connect(ButtonNext, &QPushButton::clicked, this, [this] {
        // Has to be set before accept(), because done() reads LastDialogResult and keeps the value
        // it finds.
        LastDialogResult = DialogResult::Skip;
        accept();
    });
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded([this] { OKClick(); }));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The clicked index is only checked for validity; OKClick takes the current row of the dataset
    // behind the visible tab.
    for (TGridTableView* view : {GridAddressView, GridUserView})
        connect(view, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
            if (index.isValid())
                OKClick();
        }));
    PageControl->setCurrentIndex(0);
    FinishCreation();
}

// One hit over both sources together is enough to finish. If that row has no e-mail, OKClick shows
// its message and returns without closing, so ResolveAddressName still shows the dialog.
void TEM_CheckAddress_Form::LoadName(const QString& iName)
{
    EditNameFilter->setText(CleanSearchText(iName));
    Search();
    if (T_AD00001->RecordCount() + T_UR00001->RecordCount() == 1)
        OKClick();
}

void TEM_CheckAddress_Form::Search()
{
    const QString s = EditNameFilter->text();
    OpenRecipientAddresses(T_AD00001, QString(), s);
    // RecordCount is used below and in LoadName, so all addresses must have been fetched first.
    T_AD00001->FetchAll();
    SetColumnCaptions(GridAddressView);
    T_AD00001->First();
    OpenRecipientUsers(T_UR00001, s);
    T_UR00001->First();
    const int addresses = T_AD00001->RecordCount();
    const int users = T_UR00001->RecordCount();
    PageControl->setTabText(0, TranslateFormat(QStringLiteral("Externe Adresse (%sx)"), {addresses}));
    PageControl->setTabText(1, TranslateFormat(QStringLiteral("Interne Adresse (%sx)"), {users}));
    // Brings the tab with the single hit to the front. LoadName relies on it: with 0 addresses and
    // 1 user, OKClick would otherwise look at the empty address list. With one hit on each side
    // the tab stays as it was.
    if (addresses == 1 && users == 0)
        PageControl->setCurrentWidget(TabAddress);
    else if (addresses == 0 && users == 1)
        PageControl->setCurrentWidget(TabUser);
}

// Both messages leave the dialog open, so the user can pick another row, choose another e-mail
// type or search again.
void TEM_CheckAddress_Form::OKClick()
{
    const bool users = PageControl->currentWidget() == TabUser;
    IBQuery* source = users ? T_UR00001 : T_AD00001;
    if (!source->Active() || source->IsEmpty() || source->CurrentRow() < 0) {
        ShowMessage(TranslateText(QStringLiteral("Nichts ausgewählt.")));
        return;
    }
    const QString text = users ? UserRecipientText(source, source->CurrentRow())
                               : AddressRecipientText(source, source->CurrentRow(), InsertType());
    if (text.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Keine E-Mail Adresse eingetragen.")));
        return;
    }
    // Stored before the dialog closes, since ResolveAddressName reads it as soon as the dialog has
    // ended.
    CheckedAddress = text;
    ModalOK();
}

// The result is read before the inherited done() and put back after it. "Überspringen" closes
// through accept(), so without this the inherited handling of that code could replace the Skip set
// by the button.
void TEM_CheckAddress_Form::done(int r)
{
    StoreWindow(false);
    // "Überspringen" keeps its result; every other close but "OK" cancels.
    const int result = LastDialogResult;
    TDialogForm::done(r);
    LastDialogResult = result;
}
