/*
 * Shows and edits one record's row of the attribute value table, with a tab for each active card.
 * EditAttributeValues first selects the kind of record, which sets the table and key field in
 * ActiveAttribute; EditAttribute then narrows that table to the record, puts it into edit or
 * insert state and builds the tabs. OK posts and commits the row before closing. Closing in
 * another way reaches done with the table still in edit state, and done cancels the changes there.
 */
#include "addresses/attributes/Global_AttributeEdit.h"

#include "addresses/attributes/AttributeFields.h"
#include "addresses/attributes/DB_InterbaseAttribute.h"
#include "addresses/attributes/Global_Attribute.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

TGlobal_AttributeEdit_Form* Global_AttributeEdit_Form = nullptr;

TGlobal_AttributeEdit_Form::TGlobal_AttributeEdit_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("Global_AttributeEdit_Form"));
    setWindowTitle(QStringLiteral("Attribute"));
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(520, 400);
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    layout->addLayout(buttons);
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded([this] { BitBtnOKClick(); }));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // At a quit what the user typed is stored as OK stores it.
    SetQuitOK([this] { BitBtnOK->click(); });
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    TranslateForm(this);
    Global_AttributeEdit_Form = this;
}

TGlobal_AttributeEdit_Form::~TGlobal_AttributeEdit_Form()
{
    // A dialog created later may have taken over the pointer; it must not be cleared then.
    if (Global_AttributeEdit_Form == this)
        Global_AttributeEdit_Form = nullptr;
}

void TGlobal_AttributeEdit_Form::EditAttribute(int iKeyValue)
{
    IBTable* values = ActiveAttribute.TabData;
    if (!values)
        return;
    // The table is shared through ActiveAttribute and may still be open for another record, so it
    // is closed before its connection and filter change.
    values->Close();
    values->Database = MainConnector.Database;
    values->Transaction = MainConnector.Transaction;
    values->Filtered = false;
    // For key 17 the filter is the tenant condition followed by " and ", the key field and " =
    // 17", which leaves the row of this record or nothing.
    values->Filter = MANDATFilter + QStringLiteral(" and ") + ActiveAttribute.KeyField + QStringLiteral(" = ") +
                     QString::number(iKeyValue);
    values->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(values);
    // A value a field refuses is said with the field's description.
    for (const QVariantList& row :
         IBSQL::SelectRows(MainConnector.Transaction,
                           QStringLiteral("select FLDNAM, FLDTXT from T_AT00002 where MANDAT = :M and REFTYP = :R "
                                          "and PARENT = -1 and FLDTYP in ('Decimal','Text','Date','SelSingle','SelMulti')"),
                           {{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("R"), ActiveAttribute.RefType}}))
        if (TField* f = values->FindField(row.value(0).toString().trimmed()))
            f->DisplayLabel = row.value(1).toString();
    // An existing row goes into edit state; a missing one is inserted with tenant and key already
    // filled in. A read-only table gets neither, so OK finds nothing to post.
    if (!values->IsEmpty()) {
        if (!values->ReadOnly)
            values->Edit();
    } else if (!values->ReadOnly) {
        values->Insert();
        values->FieldByName(QStringLiteral("MANDAT"))->SetValue(CurrentMANDAT);
        values->FieldByName(ActiveAttribute.KeyField)->SetValue(iKeyValue);
    }
    for (const Attributes::TCard& card : Attributes::ReadActiveCards(MainConnector.Transaction, CurrentMANDAT,
                                                                     ActiveAttribute.RefType)) {
        auto* box = new QScrollArea;
        box->setObjectName(QStringLiteral("ScrollBox%1").arg(card.FORNUM));
        box->setFrameShape(QFrame::NoFrame);
        // The surface keeps the size computed below; a resizable widget would be fitted to the box
        // instead.
        box->setWidgetResizable(false);
        auto* surface = new QWidget;
        surface->setObjectName(QStringLiteral("Card%1").arg(card.FORNUM));
        surface->setAutoFillBackground(true);
        QPalette p = surface->palette();
        p.setColor(QPalette::Window, Attributes::ColorOfNumber(card.FORCOL));
        surface->setPalette(p);
        // The box gets the same colour, so the area beyond a small surface does not stand out.
        box->setPalette(p);
        box->setAutoFillBackground(true);
        // The objects have to lie on the surface before its extent is measured.
        Global_Attribute_Form->LoadObjects(ActiveAttribute.RefType, card.FORNUM, this, surface, ActiveAttribute.SrcData);
        // The surface reaches the objects lying furthest out; the box scrolls to them.
        QRect extent;
        // Only direct children count, because the geometry of deeper widgets is relative to their
        // own parents.
        for (QWidget* w : surface->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            extent |= w->geometry();
        // QRect::right() is x + width - 1, hence the + 1: an input at x 300 with width 100 has
        // right 399 and needs a surface 400 wide. Without objects right is -1 and the size becomes
        // 0.
        surface->resize(qMax(extent.right() + 1, 0), qMax(extent.bottom() + 1, 0));
        box->setWidget(surface);
        PageControl->addTab(box, card.FORTXT);
    }
    if (PageControl->count() > 0)
        PageControl->setCurrentIndex(0);
}

void TGlobal_AttributeEdit_Form::BitBtnOKClick()
{
    LastDialogResult = DialogResult::OK;
    IBTable* values = ActiveAttribute.TabData;
    if (values && values->Editing()) {
        // A text still being typed counts.
        if (QWidget* focus = focusWidget())
            focus->clearFocus();
        // Has to come before accept(), which ends in done(), where a table still in edit state is
        // cancelled. If posting throws, accept() is not reached and the dialog stays open.
        values->Post();
        // Commits the row but keeps the transaction context, so data sets working on it can go on.
        if (IBTransaction* tr = values->ActiveTransaction())
            tr->CommitRetaining();
    }
    accept();
}

void TGlobal_AttributeEdit_Form::done(int result)
{
    // Keeps a second call from cancelling and saving the form size again.
    if (!m_closed) {
        m_closed = true;
        hide();
        // After OK the row is already posted, so there is nothing left to cancel.
        if (IBTable* values = ActiveAttribute.TabData; values && values->Editing())
            values->Cancel();
        TGlobal_Layout_Form::WriteFormSize(this, false);
    }
    TDialogForm::done(result);
}

void TGlobal_AttributeEdit_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        BitBtnOK->click();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

bool EditAttributeValues(QWidget* iParent, bool iContacts, int iKeyValue)
{
    if (iContacts)
        SetAttributeContextContact();
    else
        SetAttributeContextAddress();
    // Checked after the switch above, because TabData belongs to the kind just selected.
    if (!Global_Attribute_Form || ActiveAttribute.TabData == nullptr)
        return false;
    TGlobal_AttributeEdit_Form form(iParent);
    form.EditAttribute(iKeyValue);
    form.exec();
    return LastDialogResult == DialogResult::OK;
}
