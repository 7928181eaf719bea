/*
 * Edits the two hour rates of the current T_UR00001 row in a modal dialog whose editors are bound
 * to the table, so the row itself carries the typed values. ShowSTSINTDialog creates, runs and
 * deletes the form, and expects the row to be in edit state already. OK pushes pending text into
 * the row and has it posted before the dialog closes; a row still in edit state when done() runs
 * is cancelled there.
 */
#include "addresses/masterdata/ST_STSINT.h"
#include "platform/forms/Guard.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/binding/DBBinding.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

// Set by ShowSTSINTDialog while its dialog lives; the destructor puts it back to null.
TST_STSINT_Form* ST_STSINT_Form = nullptr;

namespace {

IBTable* Users() { return DB_Interbase_Form->T_UR00001; }

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default unless told otherwise, and Qt would then click one on
    // Enter; here FormKeyDown decides what Enter does.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QWidget* buddy)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

bool IsEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

} // namespace

TST_STSINT_Form::TST_STSINT_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("ST_STSINT_Form"));
    setWindowTitle(QStringLiteral("Stundensatz"));
    EditSYSUSR = MakeEdit(this, "EditSYSUSR");
    EditSTSINT = MakeEdit(this, "EditSTSINT");
    EditSTSEXT = MakeEdit(this, "EditSTSEXT");
    LabelSYSUSR = MakeLabel(this, "LabelSYSUSR", QStringLiteral("Mitarbeiter"), EditSYSUSR);
    LabelSTSINT = MakeLabel(this, "LabelSTSINT", QStringLiteral("Stundensatz intern"), EditSTSINT);
    LabelSTSEXT = MakeLabel(this, "LabelSTSEXT", QStringLiteral("Stundensatz extern"), EditSTSEXT);
    for (QLineEdit* rate : {EditSTSINT, EditSTSEXT})
        rate->setAlignment(Qt::AlignRight);
    BitBtnOK = MakeButton(this, "BitBtnOK", QStringLiteral("OK"));
    BitBtnCancel = MakeButton(this, "BitBtnCancel", QStringLiteral("Abbrechen"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(LabelSYSUSR, 0, 0);
    grid->addWidget(EditSYSUSR, 0, 1);
    grid->addWidget(LabelSTSINT, 1, 0);
    grid->addWidget(EditSTSINT, 1, 1);
    grid->addWidget(LabelSTSEXT, 2, 0);
    grid->addWidget(EditSTSEXT, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    // The rates first; the account after the buttons.
    setTabOrder(EditSTSINT, EditSTSEXT);
    // Each call places its second widget right after its first, so the chain is built from front
    // to back.
    setTabOrder(EditSTSEXT, BitBtnOK);
    setTabOrder(BitBtnOK, BitBtnCancel);
    setTabOrder(BitBtnCancel, EditSYSUSR);
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TST_STSINT_Form::BitBtnOKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, Guarded(this, &TST_STSINT_Form::BitBtnCancelClick));

    FormCreate();
    // Measured last: FormCreate applies the form style and the translation, and both can change
    // the room that labels and buttons need.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

TST_STSINT_Form::~TST_STSINT_Form()
{
    // Compared first, so that freeing some other instance leaves the global pointer alone.
    if (ST_STSINT_Form == this)
        ST_STSINT_Form = nullptr;
}

void TST_STSINT_Form::FormCreate()
{
    TDataSource* source = DB_Interbase_Form->DataSourceOf(QStringLiteral("T_UR00001"));
    // Values reach the row when an edit is left; the row is posted by OK.
    for (const auto& [edit, field] : {std::pair{EditSYSUSR, "SYSUSR"}, std::pair{EditSTSINT, "STSINT"},
                                      std::pair{EditSTSEXT, "STSEXT"}})
        TDBBinding::Bind(edit, source, QString::fromLatin1(field))->PostChangeMessage = false;
    // The account is shown, never changed.
    TDBBinding::Of(EditSYSUSR)->ReadOnly = true;
    EditSYSUSR->setEnabled(false);
    EditSTSINT->setFocus();
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
}

void TST_STSINT_Form::BitBtnOKClick()
{
    // A value still being typed counts (a value that is no number is
    // refused here, and the dialog stays open).
    for (QLineEdit* edit : {EditSTSINT, EditSTSEXT})
        emit edit->editingFinished();
    // A row the database refuses is reported; it stays as typed.
    if (!Global_DBFunctions_Form->DBCheckTableState(Users()))
        return;
    // The row is posted by now, so done() finds nothing left to cancel.
    ModalOK();
}

void TST_STSINT_Form::BitBtnCancelClick() { reject(); }

void TST_STSINT_Form::done(int result)
{
    IBTable* users = Users();
    // This sits in done() because reject() ends here too, so Abbrechen and Escape share it. A rate
    // typed over from 50 to 60 is 50 again after Cancel(); without the call the row would stay in
    // edit state after the dialog is gone.
    if (users->Editing())
        users->Cancel();
    TDialogForm::done(result);
}

void TST_STSINT_Form::FormKeyDown(QKeyEvent* event)
{
    if (IsEnter(event) || event->key() == Qt::Key_F8) {
        // Moving the focus makes the edit being left write its value to the row before the click.
        BitBtnOK->setFocus();
        BitBtnOK->click();
    } else if (event->key() == Qt::Key_Escape) {
        BitBtnCancel->click();
    } else {
        // Key events arrive accepted; without ignore() keyPressEvent would take the key as handled
        // and not pass it to the base class.
        event->ignore();
        return;
    }
    event->accept();
}

void TST_STSINT_Form::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event);
    if (!event->isAccepted())
        TDialogForm::keyPressEvent(event);
}

void ShowSTSINTDialog()
{
    auto* form = new TST_STSINT_Form(QApplication::activeWindow());
    ST_STSINT_Form = form;
    form->exec();
    delete form;
}
