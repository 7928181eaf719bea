#pragma once
// The long-lived service modules: created once at start-up, in a fixed
// order, each into its instance (the class name without the leading "T").
// A subsystem registers the factory of each module it implements; the core's
// own modules need no registration; a module whose subsystem is not linked is
// a plain stand-in object of that name.
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

using ServiceModuleFactory = std::function<QObject*()>;

// The 37 class names in creation order.
const QStringList& ServiceModuleClassNames();
void RegisterServiceModule(const QString& className, ServiceModuleFactory factory);
// Creates all modules in order (each creation is noted in StartupLog);
// modules of an earlier call are freed first.
void CreateServiceModules();
// The module of an instance name ("Global_Layout_Form"), or null.
QObject* ServiceModule(const QString& instanceName);
// Frees every module, the last created first.
void FreeServiceModules();

// The shared components translated once at start-up, as far as they exist:
// "PopupFilter" of Global_Filter_Form, "EditRepository" of
// Global_Layout_Form and "Popup" of Global_NavBar_Form: the module's child of
// that object name, else its property of that name.
QList<QObject*> SharedPopupComponents();
