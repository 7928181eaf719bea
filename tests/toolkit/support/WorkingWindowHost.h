#pragma once
// The main window as it opens a subsystem's working windows by their keys,
// with the program's own registrations of the toolkit (the filter items and
// their modules) and of the subsystem, and settings of their own;
// everything is undone when it goes.
#include "core/app/Start.h"
#include "core/app/WorkingWindows.h"
#include "core/services/FilterService.h"
#include "core/services/Services.h"
#include "core/util/Globals.h"
#include "data/rights/DB_UserRights.h"
#include "data/services/DB_InterbaseLocal.h"
#include "platform/forms/Forms.h"
#include "platform/registry/Registry.h"
#include "toolkit/ToolkitRegistration.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QSettings>
#include <QStringList>
#include <QtTest>
#include <functional>
#include <memory>

namespace KcTest {

class WorkingWindowHost {
public:
    // iRegister registers the subsystem whose windows iKeys are (their
    // registrations are taken back at the end).
    WorkingWindowHost(const std::function<void()>& iRegister, const QStringList& iKeys) : m_keys(iKeys)
    {
        RegistryRoot = QStringLiteral("Software\\kelmar_cm");
        RegistryFilterRoot = RegistryRoot + QStringLiteral("\\Filter");
        OpenRegistry()->clear();
        SetVisibilityFilters({});
        m_start = std::make_unique<TStart_Form>();
        Start_Form = m_start.get();
        m_start->InstallMessageHook();
        m_start->resize(1000, 700);
        RegisterToolkitSubsystem();
        Services::Filters().CreateFilterItems();
        Global_FilterRegistry_Form = new TGlobal_FilterRegistry_Form();
        Global_Filter_Form = new TGlobal_Filter_Form();
        DB_InterbaseLocal_Form = new TDB_InterbaseLocal_Form();
        iRegister();
    }
    ~WorkingWindowHost()
    {
        if (TForm* form = m_start->GetChildForm()) {
            form->close();
            QTRY_VERIFY(!m_start->GetChildForm());
        }
        for (const QString& key : m_keys)
            RegisterWorkingWindow(key, nullptr);
        m_start.reset();
        Start_Form = nullptr;
        delete DB_InterbaseLocal_Form;
        DB_InterbaseLocal_Form = nullptr;
        delete Global_Filter_Form;
        Global_Filter_Form = nullptr;
        delete Global_FilterRegistry_Form;
        Global_FilterRegistry_Form = nullptr;
    }
    WorkingWindowHost(const WorkingWindowHost&) = delete;
    WorkingWindowHost& operator=(const WorkingWindowHost&) = delete;

    TStart_Form* Start() const { return m_start.get(); }
    // The working window of the key, opened as the navigation opens it.
    template <class Form> Form* Open(const QString& key)
    {
        m_start->OpenNavBarItem(key);
        return qobject_cast<Form*>(m_start->GetChildForm());
    }

private:
    std::unique_ptr<TStart_Form> m_start;
    QStringList m_keys;
};

} // namespace KcTest
