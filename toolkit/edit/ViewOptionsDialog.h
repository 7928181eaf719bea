#pragma once
// The frame of the view option dialogs (organisation chart, chart,
// scheduler, Gantt view): tabs of option controls and "OK". Each works on
// the caller's control directly: a changed control reaches the control's
// options at once, so there is nothing to cancel; "OK", F8 and Escape only
// close the dialog. They leave LastDialogResult alone. Created with the
// window style and translated; run with exec() on the stack through each
// dialog's opener, they never free themselves.
//
// A bound control shows one option of the caller's control when the dialog
// is loaded and writes its changed value back (reading the control's
// options, changing the one, giving them back). Dialogs made with
// applyWhileHidden off write nothing until they are shown, so that filling
// them changes nothing.
#include "toolkit/edit/ViewOptions.h"

#include "platform/forms/DialogBase.h"

#include <QDialog>
#include <QTime>
#include <functional>

class QAbstractSlider;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;

// How a dialog reaches the options of its control: read them, give them back.
template <class Layout> struct TLayoutAccess {
    std::function<Layout()> Get;
    std::function<void(const Layout&)> Set;

    // Through the control that the dialog's field points to when it is
    // used; without one the defaults are read and nothing is written.
    template <class Control>
    static TLayoutAccess Of(Control* const* control, Layout (Control::*get)() const,
                            void (Control::*set)(const Layout&))
    {
        return {[control, get] { return *control ? ((*control)->*get)() : Layout(); },
                [control, set](const Layout& layout) {
                    if (*control)
                        ((*control)->*set)(layout);
                }};
    }

    template <class T> std::function<T()> Read(T Layout::*member) const
    {
        return [get = Get, member] { return get().*member; };
    }
    template <class T> std::function<void(T)> Write(T Layout::*member) const
    {
        return [get = Get, set = Set, member](T value) {
            Layout layout = get();
            layout.*member = value;
            set(layout);
        };
    }
};

class TViewOptionsDialog : public TDialogBase {
    Q_OBJECT
public:
    QTabWidget* PageControl;
    QPushButton* BitBtnOK;

protected:
    TViewOptionsDialog(const QString& name, const QString& caption, bool applyWhileHidden, QWidget* parent);

    // A tab with its rows of labelled controls.
    QFormLayout* AddPage(const char* name, const char* caption);
    // A frame of rows on a page. The translation walk translates the titles
    // of frames with check boxes; the others are translated here.
    QFormLayout* AddGroup(QFormLayout* rows, const char* name, const char* title, bool holdsChecks);
    QCheckBox* AddCheck(QFormLayout* rows, const char* name, const char* caption);
    QSpinBox* AddSpin(QFormLayout* rows, const char* name, const char* label, int min, int max);
    // A list of the items; each item keeps its value.
    QComboBox* AddCombo(QFormLayout* rows, const char* name, const char* label,
                        const QList<ViewOptions::TOptionItem>& items);
    // A time in hours.
    QTimeEdit* AddTime(QFormLayout* rows, const char* name, const char* label);

    // Style and translation, then the first tab.
    void FinishCreation();
    // Whether a changed control reaches the caller's control now.
    bool Applying() const;

    void BindValue(QCheckBox* box, std::function<bool()> read, std::function<void(bool)> write);
    void BindValue(QSpinBox* spin, std::function<int()> read, std::function<void(int)> write);
    // The item with the value; a value that no item has leaves the list as it is.
    void BindValue(QComboBox* combo, std::function<int()> read, std::function<void(int)> write);
    void BindValue(QTimeEdit* edit, std::function<QTime()> read, std::function<void(QTime)> write);
    void BindValue(QAbstractSlider* slider, std::function<int()> read, std::function<void(int)> write);
    void BindValue(QLineEdit* edit, std::function<QString()> read, std::function<void(QString)> write);
    // What else LoadBindings fills, in its turn.
    void AddLoader(std::function<void()> load) { m_loaders << std::move(load); }
    // The control bound to one option of the layout.
    template <class W, class Layout, class T>
    void Bind(W* control, const TLayoutAccess<Layout>& access, T Layout::*member)
    {
        BindValue(control, access.Read(member), access.Write(member));
    }
    // Every bound control shows its option.
    void LoadBindings();
    // The item of the list that stands for the value (unchanged when none).
    static void SetComboValue(QComboBox* combo, int value);

    void keyPressEvent(QKeyEvent* event) override;

private:
    // The loader in LoadBindings' list; the control's signal writes its
    // value while applying.
    template <class W, class Signal, class V>
    void BindSignal(W* control, Signal changed, std::function<void()> load, std::function<void(V)> write);

    bool m_applyWhileHidden;
    QList<std::function<void()>> m_loaders;
};
