/*
 * Holds three small dialogs that add a field, change a description or add an item to a choice
 * field, working on the definitions of the kind set in ActiveAttribute. Shared helpers build the
 * text boxes and buttons and handle the keys. Each OK handler checks the input first; a refusal is
 * reported and leaves the dialog open, a success ends in ModalOK. The adding dialogs write through
 * the Attributes functions and then re-read the table with RefreshOn. The changing dialog edits
 * the current row of the data source given to LoadFields, which has to be called before it is
 * shown.
 */
#include "addresses/attributes/Global_AttributeField.h"

#include "addresses/attributes/AttributeFields.h"
#include "addresses/attributes/DB_InterbaseAttribute.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Global_Input.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The limit also holds for pasted and preset text: of 60 characters the first 50 remain. The
// handlers therefore check for empty text but not for length.
QLineEdit* MakeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(50);
    InstallCheckSQLKey(edit);
    return edit;
}

// "Abbrechen" is connected here, whereas OK comes back unconnected and the caller has to attach
// its handler. The dialog owns both buttons; cancel may be null if the caller does not need that
// button.
QPushButton* AddButtons(QDialog* dialog, QVBoxLayout* layout, QPushButton** cancel = nullptr)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("BitBtnOK"));
    auto* no = new QPushButton(QStringLiteral("Abbrechen"), dialog);
    no->setObjectName(QStringLiteral("BitBtnCancel"));
    row->addWidget(ok);
    row->addWidget(no);
    layout->addLayout(row);
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    if (cancel)
        *cancel = no;
    return ok;
}

// The dialog's name and caption and its text boxes "Bezeichnung" and (when
// asked for) "Gruppe"; the layout for what follows.
QVBoxLayout* TextBoxes(QDialog* dialog, const char* name, const char* caption, QLineEdit** fldtxt, QLineEdit** fldgrp)
{
    dialog->setObjectName(QLatin1String(name));
    // The captions are UTF-8 because they can hold umlauts, as in "Ändern"; the object names are
    // plain ASCII.
    dialog->setWindowTitle(QString::fromUtf8(caption));
    auto* layout = new QVBoxLayout(dialog);
    auto* form = new QFormLayout;
    *fldtxt = MakeEdit(dialog, "EditFLDTXT");
    form->addRow(QStringLiteral("Bezeichnung"), *fldtxt);
    // A null fldgrp leaves the row "Gruppe" out, as the item dialog wants it.
    if (fldgrp) {
        *fldgrp = MakeEdit(dialog, "EditFLDGRP");
        form->addRow(QStringLiteral("Gruppe"), *fldgrp);
    }
    layout->addLayout(form);
    return layout;
}

// Called last in each constructor, when the widgets and their German texts exist.
void Finish(QDialog* dialog)
{
    TGlobal_Layout_Form::SetFormStyle(dialog);
    TranslateForm(dialog);
}

// Re-reads the definitions and puts them on the row iIDENTI.
void RefreshOn(int iIDENTI)
{
    IBTable* fields = ActiveAttribute.TabFields;
    // The new row was written past this table, so an open one has to be re-read to show it. A
    // closed table is left closed.
    if (!fields || !fields->Active())
        return;
    Global_DBFunctions_Form->DBRefreshTable(fields);
    fields->Locate(QStringLiteral("IDENTI"), iIDENTI);
}

// Enter and F8 move the focus to OK and press it.
bool PressOK(QPushButton* ok, QKeyEvent* event)
{
    const int key = event->key();
    // False tells the caller to pass the key on. For a handled key the caller must not do so, or
    // QDialog would react to Enter a second time with its default button.
    if (key != Qt::Key_F8 && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The text box loses the focus first, as it would on a mouse click.
    ok->setFocus();
    ok->click();
    return true;
}

} // namespace

// --- new field

TGlobal_AttributeFieldAdd_Form::TGlobal_AttributeFieldAdd_Form(QWidget* parent) : TDialogForm(parent)
{
    QVBoxLayout* layout = TextBoxes(this, "Global_AttributeFieldAdd_Form", "Neues Feld", &EditFLDTXT, &EditFLDGRP);
    auto* types = new QGroupBox(QStringLiteral("Typ"), this);
    auto* typeLayout = new QVBoxLayout(types);
    // Radio buttons with the same parent exclude each other, so they need no button group as long
    // as they are created on the same box.
    const auto option = [&](const char* name, const char* caption) {
        auto* b = new QRadioButton(QString::fromUtf8(caption), types);
        b->setObjectName(QLatin1String(name));
        typeLayout->addWidget(b);
        return b;
    };
    CheckDecimal = option("CheckDecimal", "Zahl");
    CheckSelectSingle = option("CheckSelectSingle", "Auswahl (einfach)");
    CheckSelectMulti = option("CheckSelectMulti", "Auswahl (mehrfach)");
    CheckText = option("CheckText", "Text");
    CheckDate = option("CheckDate", "Datum");
    // With one button preset, a click can only move the choice, so a type is set from the start.
    CheckDecimal->setChecked(true);
    layout->addWidget(types);
    QPushButton* cancel = nullptr;
    BitBtnOK = AddButtons(this, layout, &cancel);
    BitBtnOK->setDefault(true);
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded([this] { AddAttributeField(); }));
    SetQuitOK([this] { BitBtnOK->click(); });
    Finish(this);
}

// The results are stored type names; the value dialog's query on T_AT00002 compares FLDTYP with
// the same spellings, so a change here has to be made there too. "Decimal" is the fallback and
// needs no test of its own.
QString TGlobal_AttributeFieldAdd_Form::ChosenType() const
{
    if (CheckSelectSingle->isChecked())
        return QStringLiteral("SelSingle");
    if (CheckSelectMulti->isChecked())
        return QStringLiteral("SelMulti");
    if (CheckText->isChecked())
        return QStringLiteral("Text");
    if (CheckDate->isChecked())
        return QStringLiteral("Date");
    return QStringLiteral("Decimal");
}

void TGlobal_AttributeFieldAdd_Form::AddAttributeField()
{
    // Blanks alone count as empty, since the text is stored trimmed.
    if (EditFLDTXT->text().trimmed().isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Bezeichnung darf nicht leer sein.")));
        EditFLDTXT->setFocus();
        return;
    }
    // Receives the IDENTI of the new definition, on which RefreshOn then places the table.
    int identi = 0;
    const QString column =
        Attributes::AddAttributeField(MainConnector.Transaction, CurrentMANDAT, ActiveAttribute.RefType, ChosenType(),
                                      EditFLDTXT->text().trimmed(), EditFLDGRP->text().trimmed(), &identi);
    // An empty column name means that no column was free for the chosen type. The dialog stays
    // open, so the user can pick another type or cancel.
    if (column.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Kein Feld für diesen Typ mehr frei.")));
        return;
    }
    RefreshOn(identi);
    ModalOK();
}

void TGlobal_AttributeFieldAdd_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        reject();
        return;
    }
    if (!PressOK(BitBtnOK, event))
        TDialogForm::keyPressEvent(event);
}

// --- changing a description

TGlobal_AttributeFieldEdit_Form::TGlobal_AttributeFieldEdit_Form(QWidget* parent) : TDialogForm(parent)
{
    // The inner call runs first: it creates the dialog's layout with the text boxes, and the
    // buttons are then added below them.
    BitBtnOK = AddButtons(this, TextBoxes(this, "Global_AttributeFieldEdit_Form", "Ändern", &EditFLDTXT, &EditFLDGRP));
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded([this] { BitBtnOKClick(); }));
    SetQuitOK([this] { BitBtnOK->click(); });
    Finish(this);
}

// Without an active, filled data set the boxes stay empty. The source is remembered either way and
// asked again on OK, and the row current at that moment is the one changed, so the data set must
// not move while the dialog is open.
void TGlobal_AttributeFieldEdit_Form::LoadFields(TDataSource* iDataSource)
{
    m_source = iDataSource;
    TDataSet* ds = iDataSource ? iDataSource->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    EditFLDTXT->setText(ds->FieldByName(QStringLiteral("FLDTXT"))->AsString());
    EditFLDGRP->setText(ds->FieldByName(QStringLiteral("FLDGRP"))->AsString());
}

void TGlobal_AttributeFieldEdit_Form::BitBtnOKClick()
{
    TDataSet* ds = m_source ? m_source->DataSet() : nullptr;
    // Without a row to change, OK does nothing and the dialog stays open.
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const QString label = TranslateText(QStringLiteral("Bezeichnung"));
    const QString text = EditFLDTXT->text().trimmed();
    if (text.isEmpty()) {
        ShowMessage(TranslateFormatValue(QStringLiteral("%s darf nicht leer sein."), label));
        EditFLDTXT->setFocus();
        return;
    }
    // Both values come from the current row and tell the duplicate check which definition is being
    // described and under which parent.
    const int identi = ds->FieldByName(QStringLiteral("IDENTI"))->AsInteger();
    const int parent = ds->FieldByName(QStringLiteral("PARENT"))->AsInteger();
    if (Attributes::DescriptionTaken(MainConnector.Transaction, CurrentMANDAT, ActiveAttribute.RefType, identi, parent,
                                     text)) {
        ShowMessage(TranslateFormatValue(QStringLiteral("%s bereits vorhanden."), label));
        EditFLDTXT->setFocus();
        return;
    }
    // Edit comes only after the checks, so a refused description leaves the data set out of edit
    // state with nothing to cancel.
    ds->Edit();
    ds->FieldByName(QStringLiteral("FLDTXT"))->SetValue(text);
    ds->FieldByName(QStringLiteral("FLDGRP"))->SetValue(EditFLDGRP->text().trimmed());
    ds->Post();
    // Only an InterBase data set has a transaction to commit here; for another kind the change
    // ends with Post. The commit covers the whole transaction, including other changes pending in
    // it.
    if (auto* table = qobject_cast<IBCustomDataSet*>(ds))
        table->ActiveTransaction()->CommitRetaining();
    ModalOK();
}

void TGlobal_AttributeFieldEdit_Form::keyPressEvent(QKeyEvent* event)
{
    if (!PressOK(BitBtnOK, event))
        TDialogForm::keyPressEvent(event);
}

// --- new item

TGlobal_AttributeFieldAddItem_Form::TGlobal_AttributeFieldAddItem_Form(QWidget* parent) : TDialogForm(parent)
{
    BitBtnOK = AddButtons(this, TextBoxes(this, "Global_AttributeFieldAddItem_Form", "Neues Element", &EditFLDTXT, nullptr));
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded([this] { AddAttributeItem(); }));
    SetQuitOK([this] { BitBtnOK->click(); });
    Finish(this);
}

// Only stores what AddAttributeItem needs later; iPARENT names the choice field that gets the new
// item, so this has to be called before OK can be pressed.
void TGlobal_AttributeFieldAddItem_Form::LoadFieldItem(TDataSource* iDataSource, const QString& iFLDNAM, int iPARENT)
{
    m_source = iDataSource;
    m_fldnam = iFLDNAM;
    m_parent = iPARENT;
}

void TGlobal_AttributeFieldAddItem_Form::AddAttributeItem()
{
    const QString text = EditFLDTXT->text().trimmed();
    if (text.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Bezeichnung darf nicht leer sein.")));
        EditFLDTXT->setFocus();
        return;
    }
    // The limit check and the insert share one transaction, so the check sees the items as the
    // insert will find them.
    IBTransaction* tr = MainConnector.Transaction;
    // Checked before anything is written: a full field gets the message with the limit from
    // MaxMultipleChoiceItems and stays unchanged.
    if (!Attributes::ItemFits(tr, CurrentMANDAT, ActiveAttribute.RefType, m_parent)) {
        ShowMessage(TranslateFormatValue(QStringLiteral("Ein Feld mit mehrfacher Auswahl hat höchstens %s Elemente."),
                                         Attributes::MaxMultipleChoiceItems));
        return;
    }
    // The returned IDENTI belongs to the new item and puts the refreshed table on it.
    const int identi = Attributes::AddAttributeItem(tr, CurrentMANDAT, ActiveAttribute.RefType, m_fldnam, m_parent, text);
    RefreshOn(identi);
    ModalOK();
}

void TGlobal_AttributeFieldAddItem_Form::keyPressEvent(QKeyEvent* event)
{
    if (!PressOK(BitBtnOK, event))
        TDialogForm::keyPressEvent(event);
}
