/*
 * Offers the planning assistants as buttons on one page and runs the chosen one as a modal dialog.
 * A click creates the dialog as a child of this window and hands it to RunAssistant, which shows
 * and frees it. "Rechnen" takes a longer way through CalcClick, which first reads the stored plan
 * list filters and presets the dialog with them. The window itself keeps no planning data; closing
 * it resets the header of the start window.
 */
#include "sales/planning/FI_Assistant.h"

#include "core/app/Start.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "platform/forms/Guard.h"
#include "sales/planning/FI_AssistantDialogs.h"
#include "sales/planning/FI_PlanAssistants.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFI_Assistant_Form::TFI_Assistant_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FI_Assistant_Form"));
    SetCaption(TranslateText(QStringLiteral("Assistenten")));
    SetMaximized(true);
    LabelHeader = MakeHeaderLabel(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto* page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("TabPlanning"));
    PageControl->addTab(page, QStringLiteral("Planung"));

    const auto button = [page](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), page);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(320);
        return b;
    };
    ButtonCalc = button("ButtonCalc", "Rechnen");
    ButtonDelete = button("ButtonDelete", "Löschen");
    ButtonClear = button("ButtonClear", "Zurücksetzen (Werte löschen)");
    ButtonCopyTree = button("ButtonCopyTree", "Kostenbaum kopieren");
    ButtonCopy = button("ButtonCopy", "Werte kopieren");
    ButtonMix = button("ButtonMix", "Werte mischen");
    ButtonInvoice = button("ButtonInvoice", "Verkaufsrechnungen auf Monat verdichten");
    auto* groups = new QVBoxLayout(page);
    // Stacks a bold heading and its buttons below what is already in the layout, so the order of
    // the calls is the order on the page.
    const auto group = [page, groups](const char* caption, const QList<QPushButton*>& buttons) {
        auto* label = new QLabel(QString::fromUtf8(caption), page);
        label->setStyleSheet(QStringLiteral("font-weight: bold"));
        groups->addWidget(label);
        for (QPushButton* b : buttons)
            groups->addWidget(b, 0, Qt::AlignLeft);
        groups->addSpacing(12);
    };
    group("Aktualisieren", {ButtonCalc});
    group("Bearbeiten", {ButtonDelete, ButtonClear});
    group("Anlegen", {ButtonCopyTree, ButtonCopy, ButtonMix, ButtonInvoice});
    groups->addStretch();

    BitBtnCancel = new QPushButton(QStringLiteral("Schliessen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    BitBtnCancel->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelHeader);
    layout->addWidget(PageControl, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BitBtnCancel);
    layout->addLayout(bottom);

    connect(ButtonCalc, &QPushButton::clicked, this, Guarded([this] { CalcClick(); }));
    connect(ButtonDelete, &QPushButton::clicked, this,
            Guarded([this] { RunAssistant(new TFI_AssistantDelete_Form(this)); }));
    connect(ButtonClear, &QPushButton::clicked, this,
            Guarded([this] { RunAssistant(new TFI_AssistantClear_Form(this)); }));
    connect(ButtonCopyTree, &QPushButton::clicked, this,
            Guarded([this] { RunAssistant(new TFI_AssistantCopyTree_Form(this)); }));
    connect(ButtonCopy, &QPushButton::clicked, this, Guarded([this] { RunAssistant(new TFI_AssistantCopy_Form(this)); }));
    connect(ButtonMix, &QPushButton::clicked, this, Guarded([this] { RunAssistant(new TFI_AssistantMix_Form(this)); }));
    connect(ButtonInvoice, &QPushButton::clicked, this,
            Guarded([this] { RunAssistant(new TFI_AssistantInvoice_Form(this)); }));
    connect(BitBtnCancel, &QPushButton::clicked, this, [this] { Release(); });

    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
    // Set after TranslateForm because the caption was already translated when it was assigned; the
    // label takes it over as it is.
    LabelHeader->setText(Caption());
}

TFI_Assistant_Form::~TFI_Assistant_Form() = default;

// Takes ownership of the dialog, so callers pass a fresh object and must not use it afterwards.
void TFI_Assistant_Form::RunAssistant(TFI_AssistantBase_Form* iAssistant)
{
    // Frees the dialog as soon as exec returns or throws. Without it the dialog, being a child of
    // this window, would stay in memory until the window goes, one more for each click.
    const std::unique_ptr<TFI_AssistantBase_Form> assistant(iAssistant);
    assistant->exec();
}

// Starts from -1 and an empty year, which LoadCalc takes as "no preset". Each filter is handled on
// its own, so a stored year is used even when no single state is stored.
void TFI_Assistant_Form::CalcClick()
{
    // The values last chosen in the plan lists' filters.
    int state = -1;
    QString year;
    if (Global_FilterRegistry_Form) {
        if (FilterZUSTAN_1) {
            // Loads the stored values into the shared filter object before it is read, so the
            // preset follows what was saved, not what the object happens to hold.
            Global_FilterRegistry_Form->LoadTableFilterFromRegistry(FilterZUSTAN_1);
            bool ok = false;
            const int code = Planning::SingleFilterValue(FilterZUSTAN_1).value_or(QString()).toInt(&ok);
            // A filter without a single value yields an empty string, which toInt rejects, so
            // state becomes -1; a stored "2" gives 2. Testing ok keeps a failed conversion, which
            // returns 0, from passing as code 0.
            state = ok ? code : -1;
        }
        if (FilterGSJAHR_2) {
            Global_FilterRegistry_Form->LoadTableFilterFromRegistry(FilterGSJAHR_2);
            year = Planning::SingleFilterValue(FilterGSJAHR_2).value_or(QString());
        }
    }
    auto* assistant = new TFI_AssistantCalc_Form(this);
    // LoadCalc searches this text for the three words, so all three plans are ticked.
    assistant->LoadCalc(state, year, QStringLiteral("Turnover/User/Cost"));
    RunAssistant(assistant);
}

// Hides the window before the start window's header is reset. The check covers the case that no
// start window exists.
void TFI_Assistant_Form::FormClose()
{
    hide();
    if (Start_Form)
        Start_Form->SetStandardHeader();
    TForm::FormClose();
}

// Escape and F8 close the window unless Ctrl or Alt is held; Shift does not prevent it. The return
// after Release keeps the key from reaching the base class as well.
void TFI_Assistant_Form::FormKeyDown(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_F8)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        event->accept();
        Release();
        return;
    }
    TForm::FormKeyDown(event);
}
