/*
 * Edits one entry of an organisation chart, the current row of the chart table handed in: person,
 * department, position and colour. Department and position are bound to the row and open for
 * editing only while no person is assigned; choosing and clearing a person both go through
 * SetPerson, which posts the row at once. The colour box is not bound, so ShowColor reads the row
 * and a handler writes the choice back. On closing, done() posts what is still being edited and
 * commits, whatever the dialog's result.
 */
#include "addresses/orgchart/AD_OrgChart.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "data/connection/DB_Interbase.h"
#include "platform/forms/Guard.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/binding/DBBinding.h"
#include "toolkit/edit/Global_Color.h"
#include "toolkit/edit/Global_Select.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An unset ADRNUM and the stored marker -1 both mean an entry without a person; 0 would count as a
// person.
bool NoPerson(const QVariant& v) { return !v.isValid() || v.isNull() || v.toInt() == -1; }

} // namespace

TAD_OrgChart_Form::TAD_OrgChart_Form(QWidget* parent, IBTable* iChart, IBTable* iPersons)
    : TDialogForm(parent), m_chart(iChart), m_persons(iPersons)
{
    setObjectName(QStringLiteral("AD_OrgChart_Form"));
    setWindowTitle(QStringLiteral("Mitarbeiter"));
    resize(320, 184);
    m_chartSource = new TDataSource(m_chart, this);
    m_personSource = new TDataSource(m_persons, this);

    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    auto* personRow = new QHBoxLayout;
    EditPERSON = new QLineEdit(this);
    EditPERSON->setObjectName(QStringLiteral("EditPERSON"));
    EditPERSON->setReadOnly(true);
    // The read-only edit takes no typed text but still receives key presses; the filter turns F6
    // into choosing a person, and Delete and F7 into clearing.
    EditPERSON->installEventFilter(this);
    ButtonPERSON = new QToolButton(this);
    ButtonPERSON->setObjectName(QStringLiteral("ButtonPERSON"));
    ButtonPERSON->setText(QStringLiteral("..."));
    personRow->addWidget(EditPERSON, 1);
    personRow->addWidget(ButtonPERSON);
    form->addRow(QStringLiteral("Mitarbeiter"), personRow);
    EditABTEIL = new QComboBox(this);
    EditABTEIL->setObjectName(QStringLiteral("EditABTEIL"));
    form->addRow(QStringLiteral("Abteilung"), EditABTEIL);
    EditPOSITI = new QComboBox(this);
    EditPOSITI->setObjectName(QStringLiteral("EditPOSITI"));
    form->addRow(QStringLiteral("Position"), EditPOSITI);
    EditCOLORS = new QComboBox(this);
    EditCOLORS->setObjectName(QStringLiteral("EditCOLORS"));
    form->addRow(QStringLiteral("Farbe"), EditCOLORS);
    outer->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    buttons->addWidget(ButtonOK);
    outer->addLayout(buttons);

    for (const auto& [editor, field, table, text] :
         {std::tuple<QComboBox*, const char*, const char*, const char*>{EditABTEIL, "ABTEIL", "T_ST00108", "ABTTXT"},
          {EditPOSITI, "POSITI", "T_ST00109", "POSTXT"}}) {
        TDBBinding* binding = TDBBinding::Bind(editor, m_chartSource, QLatin1String(field));
        // The field has the same name on both sides: ABTEIL of the chart row is looked up as
        // ABTEIL in T_ST00108 and shown by its ABTTXT. Without the main data module there is no
        // list to attach.
        if (TDataSource* list = DB_Interbase_Form ? DB_Interbase_Form->DataSourceOf(QLatin1String(table)) : nullptr)
            binding->SetLookup(list, QLatin1String(field), QLatin1String(text));
        binding->UpdateEditor();
    }
    TGlobal_Layout_Form::SetFormStyle(this);
    SetColorBoxComboBox(EditCOLORS, QVariant());
    ShowColor();
    TranslateForm(this);
    EditPERSON->setText(m_chart->FieldByName(QStringLiteral("LOOK_NameLayout"))->AsString());
    UpdateEnabling();

    connect(ButtonPERSON, &QToolButton::clicked, this, Guarded(this, &TAD_OrgChart_Form::ChoosePerson));
    // Qt sends activated for a choice by the user, not for setCurrentIndex, so ShowColor does not
    // put the row into edit state. A row already being edited or inserted keeps its state.
    connect(EditCOLORS, &QComboBox::activated, this, Guarded([this](int index) {
        if (m_chart->State() == TDataSetState::dsBrowse)
            m_chart->Edit();
        m_chart->FieldByName(QStringLiteral("COLORS"))->SetValue(EditCOLORS->itemData(index));
    }));
    connect(ButtonOK, &QPushButton::clicked, this, Guarded([this] { ModalOK(); }));
}

void TAD_OrgChart_Form::ShowColor()
{
    const QVariant color = m_chart->FieldByName(QStringLiteral("COLORS"))->Value();
    // With a null colour the box keeps the selection that SetColorBoxComboBox left.
    if (!color.isNull())
        EditCOLORS->setCurrentIndex(ShowColorBox(EditCOLORS, TColor(color.toLongLong())));
}

void TAD_OrgChart_Form::UpdateEnabling()
{
    const bool free = NoPerson(m_chart->FieldByName(QStringLiteral("ADRNUM"))->Value());
    EditABTEIL->setEnabled(free);
    EditPOSITI->setEnabled(free);
    EditPERSON->setText(m_chart->FieldByName(QStringLiteral("LOOK_NameLayout"))->AsString());
    // SetPerson writes to the fields directly, so the bound boxes are told to show the row's
    // values again.
    for (QWidget* editor : {static_cast<QWidget*>(EditABTEIL), static_cast<QWidget*>(EditPOSITI)})
        if (TDBBinding* binding = TDBBinding::Of(editor))
            binding->UpdateEditor();
}

void TAD_OrgChart_Form::SetPerson(int iADRNUM, const QVariant& iABTEIL, const QVariant& iPOSITI)
{
    if (m_chart->State() == TDataSetState::dsBrowse)
        m_chart->Edit();
    m_chart->FieldByName(QStringLiteral("ADRNUM"))->SetValue(iADRNUM);
    // Clearing changes ADRNUM alone: with ABTEIL 3 in the row, SetPerson(-1, ...) leaves the 3
    // standing, and UpdateEnabling then opens the box for editing.
    if (iADRNUM != -1) {
        m_chart->FieldByName(QStringLiteral("ABTEIL"))->SetValue(iABTEIL);
        m_chart->FieldByName(QStringLiteral("POSITI"))->SetValue(iPOSITI);
    }
    m_chart->Post();
    UpdateEnabling();
}

void TAD_OrgChart_Form::ChoosePerson()
{
    const QVariant current = m_chart->FieldByName(QStringLiteral("ADRNUM"))->Value();
    QPointer<QDialog> none;
    RunDialog(Global_Select_Form, this, [&](TGlobal_Select_Form& select) {
        select.LoadGrid({}, &none, m_personSource, QStringLiteral("ADRNUM"),
                        NoPerson(current) ? QString() : current.toString(),
                        QStringLiteral("CALC_NameLayout"), EditPERSON->text(), QString(), QString(), false,
                        true, false);
    });
    if (LastDialogResult == DialogResult::OK && !SelectedValues.isEmpty()) {
        const int chosen = SelectedValues.first().toInt();
        // Locate also moves the person table to the chosen record, from which department and
        // position are read next; a number it does not find leaves the chart row unchanged.
        if (m_persons->Locate(QStringLiteral("ADRNUM"), chosen))
            SetPerson(chosen, m_persons->FieldByName(QStringLiteral("ABTEIL"))->Value(),
                      m_persons->FieldByName(QStringLiteral("POSITI"))->Value());
    } else if (LastDialogResult == DialogResult::NoSelection) {
        // NoSelection is an answer of its own and empties the entry; a choice broken off leaves
        // the entry as it was.
        ClearPerson();
    }
}

void TAD_OrgChart_Form::ClearPerson() { SetPerson(-1, QVariant(), QVariant()); }

bool TAD_OrgChart_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditPERSON && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F6) {
            // The connected slots are wrapped by Guarded, but a call from an event filter is not,
            // so it is guarded here. Returning true keeps the key from the edit.
            RunGuarded([this] { ChoosePerson(); });
            return true;
        }
        if (key == Qt::Key_Delete || key == Qt::Key_F7) {
            RunGuarded([this] { ClearPerson(); });
            return true;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}

void TAD_OrgChart_Form::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F8:
        ModalOK();
        break;
    default:
        TDialogForm::keyPressEvent(event);
    }
}

void TAD_OrgChart_Form::done(int result)
{
    // Posting and committing are done once, even if done() is entered again.
    if (!m_closed) {
        m_closed = true;
        RunGuarded([this] {
            // The post has to come before the commit, or the last changes would be left out of it.
            // CommitRetaining keeps the transaction open for further work on the tables.
            if (m_chart->Editing())
                m_chart->Post();
            if (MainConnector.Transaction)
                MainConnector.Transaction->CommitRetaining();
        });
    }
    TDialogForm::done(result);
}
