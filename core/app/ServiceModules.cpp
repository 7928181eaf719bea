/*
 * Creates the service modules in a fixed order, finds them by instance name and frees them in
 * reverse. For each class name a registered factory is tried first, then the core's own classes,
 * then a plain object. The list of instances is shared by creation, lookup and freeing, so a
 * factory has to be registered before CreateServiceModules runs to have an effect on it.
 */
#include "core/app/ServiceModules.h"
#include "core/CoreGlobals.h"

#include "core/util/Global_Input.h"
#include "core/layout/Global_Layout.h"
#include "core/navigation/Global_NavBar.h"
#include "core/navigation/Global_NavigationData.h"
#include "core/util/Globals.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <vector>

namespace {
// The map lives inside a function so that it exists at its first use, even when a registration
// runs during static initialisation of another source file.
QHash<QString, ServiceModuleFactory>& Factories()
{
    static QHash<QString, ServiceModuleFactory> factories;
    return factories;
}

// The modules of the application core itself, made when no other factory is
// registered for their class; null for any other class.
QObject* CreateCoreModule(const QString& className)
{
    if (className == QLatin1String("TGlobal_Input_Form"))
        return new TGlobal_Input_Form;
    if (className == QLatin1String("TGlobal_Layout_Form"))
        return new TGlobal_Layout_Form;
    if (className == QLatin1String("TGlobal_NavBar_Form"))
        return new TGlobal_NavBar_Form;
    if (className == QLatin1String("TGlobal_NavigationData_Form"))
        return new TGlobal_NavigationData_Form;
    return nullptr;
}

struct Instance {
    QString Name;
    // Turns null when the module is deleted elsewhere, so the lookup then returns null and freeing
    // does not delete it twice.
    QPointer<QObject> Object;
};

std::vector<Instance>& Instances()
{
    static std::vector<Instance> instances;
    return instances;
}
}

const QStringList& ServiceModuleClassNames()
{
    static const QStringList names = {
        QStringLiteral("TGlobal_Attribute_Form"),
        QStringLiteral("TGlobal_CustomDraw_Form"),
        QStringLiteral("TGlobal_Export_Form"),
        QStringLiteral("TGlobal_Filter_Form"),
        QStringLiteral("TGlobal_FilterDatabase_Form"),
        QStringLiteral("TGlobal_FilterRegistry_Form"),
        QStringLiteral("TGlobal_DBFunctions_Form"),
        QStringLiteral("TGlobal_Input_Form"),
        QStringLiteral("TGlobal_Layout_Form"),
        QStringLiteral("TGlobal_NavBar_Form"),
        QStringLiteral("TGlobal_NavigationData_Form"),
        QStringLiteral("TGlobal_Print_Form"),
        QStringLiteral("TGlobal_RichEdit_Form"),
        QStringLiteral("TGlobal_SpreadSheet_Form"),
        QStringLiteral("TDB_Interbase_Form"),
        QStringLiteral("TDB_InterbaseCampaign_Form"),
        QStringLiteral("TDB_InterbaseFolder_Form"),
        QStringLiteral("TDB_InterbaseLocal_Form"),
        QStringLiteral("TDB_InterbaseAttribute_Form"),
        QStringLiteral("TDB_InterbaseServer_Form"),
        QStringLiteral("TDB_Events_Form"),
        QStringLiteral("TEX_OutlookAddress_Form"),
        QStringLiteral("TEX_OutlookDate_Form"),
        QStringLiteral("TEX_OutlookToDo_Form"),
        QStringLiteral("TEX_ServerAddress_Form"),
        QStringLiteral("TEX_ServerDate_Form"),
        QStringLiteral("TEX_ServerToDo_Form"),
        QStringLiteral("TEX_VCard_Form"),
        QStringLiteral("TUN_Date_Form"),
        QStringLiteral("TUN_Exchange_Form"),
        QStringLiteral("TUN_MailIMAP_Form"),
        QStringLiteral("TUN_MailLocal_Form"),
        QStringLiteral("TUN_Office_Form"),
        QStringLiteral("TUN_Project_Form"),
        QStringLiteral("TUN_Scheduler_Form"),
        QStringLiteral("TUN_ToDo_Form"),
        QStringLiteral("TUN_TAPI_Form"),
    };
    return names;
}

void RegisterServiceModule(const QString& className, ServiceModuleFactory factory)
{
    // A second registration for the same class name replaces the first; modules that already exist
    // are not touched.
    Factories().insert(className, std::move(factory));
}

void CreateServiceModules()
{
    FreeServiceModules();
    for (const QString& className : ServiceModuleClassNames()) {
        // Drops the leading "T": "TDB_Events_Form" becomes the instance name "DB_Events_Form".
        const QString name = className.mid(1);
        // value() gives an empty function for an unregistered class, which the next line tests
        // before calling it.
        const auto factory = Factories().value(className);
        QObject* module = factory ? factory() : CreateCoreModule(className);
        if (!module)
            module = new QObject;
        // A module that named itself keeps its object name; ServiceModule still finds it, as it
        // compares the name stored in the list.
        if (module->objectName().isEmpty())
            module->setObjectName(name);
        // Entered after its construction, so a module being made can look up the ones before it in
        // the order but not itself or later ones.
        Instances().push_back({name, module});
        StartupLog << className;
    }
}

QObject* ServiceModule(const QString& instanceName)
{
    for (const Instance& i : Instances())
        if (i.Name == instanceName)
            return i.Object;
    return nullptr;
}

void FreeServiceModules()
{
    auto& instances = Instances();
    while (!instances.empty()) {
        // The entry is removed after the delete, and modules made earlier are still alive at that
        // point, so a destructor can still reach them through ServiceModule.
        delete instances.back().Object.data();
        instances.pop_back();
    }
}

QList<QObject*> SharedPopupComponents()
{
    static const char* const shared[][2] = {
        {"Global_Filter_Form", "PopupFilter"},
        {"Global_Layout_Form", "EditRepository"},
        {"Global_NavBar_Form", "Popup"},
    };
    QList<QObject*> components;
    for (const auto& entry : shared)
        if (QObject* module = ServiceModule(QString::fromLatin1(entry[0]))) {
            // The child search goes through the whole object tree of the module; the property is
            // read when it finds nothing, and a missing property yields null, which is left out of
            // the result.
            QObject* component = module->findChild<QObject*>(QString::fromLatin1(entry[1]));
            if (!component)
                component = module->property(entry[1]).value<QObject*>();
            if (component)
                components.append(component);
        }
    return components;
}

// --- start values ------------------------------------------------------------

// No module lives before the start-up makes them; each module's destructor
// puts its global back to null. The factories the subsystems registered stay.
void kc::core::ResetServiceModulesGlobals() { FreeServiceModules(); }

namespace {
// The initialiser does the registration; the constant's value is not read here.
const bool ServiceModulesResetAdded =
    kc::platform::AddGlobalsReset("core", &kc::core::ResetServiceModulesGlobals, kc::platform::TResetKind::Objects);
}
