/*
 * Builds tabbed option dialogs from labelled controls and ties a control to a read and a write
 * function. Each BindValue call leaves a loader in m_loaders and a signal connection; LoadBindings
 * runs the loaders in binding order, and the connection passes changed values on while Applying()
 * holds. Loading uses the ordinary setters, so it raises the same signals as user input. A derived
 * dialog adds its pages and rows first, then binds the controls they returned.
 */
#include "toolkit/edit/ViewOptionsDialog.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "platform/forms/Guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

TViewOptionsDialog::TViewOptionsDialog(const QString& name, const QString& caption, bool applyWhileHidden,
                                       QWidget* parent)
    : TDialogBase(parent), m_applyWhileHidden(applyWhileHidden)
{
    setObjectName(name);
    setWindowTitle(caption);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Every tab in sight: the dialog is at least as wide as the tab bar.
    PageControl->setUsesScrollButtons(false);
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    // As the default button it also answers Enter pressed in a control that does not use the key
    // itself.
    BitBtnOK->setDefault(true);
    connect(BitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    layout->addLayout(buttons);
}

QFormLayout* TViewOptionsDialog::AddPage(const char* name, const char* caption)
{
    auto* page = new QWidget(PageControl);
    page->setObjectName(QLatin1String(name));
    // Installing the layout on the page makes parentWidget() of the returned rows the page, which
    // the other Add functions use as the parent of their controls.
    auto* rows = new QFormLayout(page);
    PageControl->addTab(page, QString::fromUtf8(caption));
    return rows;
}

QFormLayout* TViewOptionsDialog::AddGroup(QFormLayout* rows, const char* name, const char* title, bool holdsChecks)
{
    const QString text = QString::fromUtf8(title);
    auto* group = new QGroupBox(holdsChecks ? text : TranslateText(text), rows->parentWidget());
    group->setObjectName(QLatin1String(name));
    rows->addRow(group);
    // The layout belongs to the frame, so rows added through it land inside the frame and not on
    // the page.
    return new QFormLayout(group);
}

QCheckBox* TViewOptionsDialog::AddCheck(QFormLayout* rows, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), rows->parentWidget());
    box->setObjectName(QLatin1String(name));
    rows->addRow(box);
    return box;
}

QSpinBox* TViewOptionsDialog::AddSpin(QFormLayout* rows, const char* name, const char* label, int min, int max)
{
    auto* spin = new QSpinBox(rows->parentWidget());
    spin->setObjectName(QLatin1String(name));
    // A loaded value outside the range is clamped: with 1 to 10, an option of 12 shows as 10, and
    // 10 is what the change signal carries.
    spin->setRange(min, max);
    rows->addRow(QString::fromUtf8(label), spin);
    return spin;
}

QComboBox* TViewOptionsDialog::AddCombo(QFormLayout* rows, const char* name, const char* label,
                                        const QList<ViewOptions::TOptionItem>& items)
{
    auto* combo = new QComboBox(rows->parentWidget());
    combo->setObjectName(QLatin1String(name));
    // The first item added becomes the current one; that signal writes nothing, because the list
    // is bound only after it has been returned.
    for (const ViewOptions::TOptionItem& item : items)
        combo->addItem(QString::fromUtf8(item.Text), item.Value);
    rows->addRow(QString::fromUtf8(label), combo);
    return combo;
}

QTimeEdit* TViewOptionsDialog::AddTime(QFormLayout* rows, const char* name, const char* label)
{
    auto* edit = new QTimeEdit(rows->parentWidget());
    edit->setObjectName(QLatin1String(name));
    // Whole hours; minutes the control holds stay until the hour changes.
    edit->setDisplayFormat(QStringLiteral("HH"));
    rows->addRow(QString::fromUtf8(label), edit);
    return edit;
}

// Call it after the last page and row have been added, since it works on the controls that exist
// at that moment.
void TViewOptionsDialog::FinishCreation()
{
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
    PageControl->setCurrentIndex(0);
}

// Asked at each signal and not at binding time, so one connection can stay quiet during loading
// and start writing once the dialog is shown.
bool TViewOptionsDialog::Applying() const { return m_applyWhileHidden || isVisible(); }

template <class W, class Signal, class V>
void TViewOptionsDialog::BindSignal(W* control, Signal changed, std::function<void()> load,
                                    std::function<void(V)> write)
{
    m_loaders << std::move(load);
    // The dialog is the connection's context object, so no write runs after the dialog is gone.
    connect(control, changed, this, Guarded([this, write](V value) {
                if (Applying())
                    write(value);
            }));
}

void TViewOptionsDialog::BindValue(QCheckBox* box, std::function<bool()> read, std::function<void(bool)> write)
{
    // setChecked emits toggled only when the state changes, so loading a state already shown
    // writes nothing even while applying. The other setters behave alike.
    BindSignal(box, &QCheckBox::toggled, [box, read] { box->setChecked(read()); }, std::move(write));
}

void TViewOptionsDialog::BindValue(QSpinBox* spin, std::function<int()> read, std::function<void(int)> write)
{
    BindSignal(spin, &QSpinBox::valueChanged, [spin, read] { spin->setValue(read()); }, std::move(write));
}

void TViewOptionsDialog::BindValue(QComboBox* combo, std::function<int()> read, std::function<void(int)> write)
{
    // The signal carries an index, while the option holds the item's value, so the write function
    // is wrapped to translate between them. The explicit std::function type is needed because V is
    // deduced from it, which a bare lambda does not allow.
    BindSignal(combo, &QComboBox::currentIndexChanged, [combo, read] { SetComboValue(combo, read()); },
               std::function<void(int)>([combo, write](int index) {
                   // The index is -1 when no item is current; there is no value to write then.
                   if (index >= 0)
                       write(combo->itemData(index).toInt());
               }));
}

void TViewOptionsDialog::BindValue(QTimeEdit* edit, std::function<QTime()> read, std::function<void(QTime)> write)
{
    BindSignal(edit, &QTimeEdit::timeChanged, [edit, read] { edit->setTime(read()); }, std::move(write));
}

void TViewOptionsDialog::BindValue(QAbstractSlider* slider, std::function<int()> read, std::function<void(int)> write)
{
    // With slider tracking on, Qt's default, the write runs at each step of a drag and not just at
    // release.
    BindSignal(slider, &QAbstractSlider::valueChanged, [slider, read] { slider->setValue(read()); }, std::move(write));
}

void TViewOptionsDialog::BindValue(QLineEdit* edit, std::function<QString()> read, std::function<void(QString)> write)
{
    // Each keystroke writes, so the write function also gets half-typed text.
    BindSignal(edit, &QLineEdit::textChanged, [edit, read] { edit->setText(read()); }, std::move(write));
}

void TViewOptionsDialog::LoadBindings()
{
    // When applying is already on, a loader that changes its control writes before the next loader
    // reads.
    for (const auto& load : m_loaders)
        load();
}

void TViewOptionsDialog::SetComboValue(QComboBox* combo, int value)
{
    const int index = combo->findData(value);
    // setCurrentIndex(-1) would clear the selection, so a value without an item stops here.
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void TViewOptionsDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        // Going through the button keeps F8 equal to a mouse click: a disabled button ignores
        // both.
        BitBtnOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
