#pragma once
// The settings store: an INI file below the user's config folder standing in
// for the registry below the program's registry root. Sections keep their
// registry names ("Forms\Start_Form") and become nested groups of the file
// ("Forms/Start_Form"); values keep the registry's kinds: booleans as the
// texts "0" and "1", integers as numbers, texts as texts, colours as the
// integer colour word $00BBGGRR (blue in the high byte).
//
// Every read and write goes through a block that OpenRegistry opens. A block
// is written when it is committed (CloseRegistry) or, at the latest, when it
// ends; either way the write is checked: the file is made the user's alone,
// and a write that did not reach the file is reported once, a commit by its
// exception, the end of a block in the standard error message.
#include <QString>

#include <cstdint>
#include <memory>

class QSettings;

// Where the store lives: the product name gives the folder and the file
// (<config>/<product>/<product>.ini), the registry root is the key that
// sections may begin with. The core gives its globals (read at every use);
// without them the application's name stands for both.
void SetRegistryPlace(const QString* iProductName, const QString* iRegistryRoot);

// The file of the settings store.
QString RegistryFileName();
// Opens the store for one block of reads or writes; its folder is made the
// user's alone first. A block that ends without CloseRegistry writes what it
// holds as it ends; a failure then is shown in the standard error message.
std::unique_ptr<QSettings> OpenRegistry();
// Commits a block: writes it to the file; throws std::runtime_error ("Die
// Einstellungen konnten nicht in %s geschrieben werden.") when the file
// cannot be written, and the block's end does not report it again.
void CloseRegistry(QSettings& reg);
// The group of the store for a registry section: a section below
// RegistryRoot ("Forms\Start_Form") or a full key that begins with
// RegistryRoot (RegistryFilterRoot + "\Table\ADRTYP") gives
// "Forms/Start_Form" or "Filter/Table/ADRTYP".
QString RegistryGroup(const QString& section);

// Values by section and name with the registry's kinds. A boolean reads as a
// number, any value other than 0 being true; an integer stored as text reads
// as its number; a missing or unreadable value gives the default.
bool ReadRegBool(QSettings& reg, const QString& section, const QString& name, bool def);
int ReadRegInteger(QSettings& reg, const QString& section, const QString& name, int def);
QString ReadRegString(QSettings& reg, const QString& section, const QString& name, const QString& def = QString());
// Colours are TColor values (core/layout/Global_Layout.h), stored as they are.
std::uint32_t ReadRegColor(QSettings& reg, const QString& section, const QString& name, std::uint32_t def);
void WriteRegBool(QSettings& reg, const QString& section, const QString& name, bool value);
void WriteRegInteger(QSettings& reg, const QString& section, const QString& name, int value);
void WriteRegString(QSettings& reg, const QString& section, const QString& name, const QString& value);
void WriteRegColor(QSettings& reg, const QString& section, const QString& name, std::uint32_t value);
bool RegValueExists(QSettings& reg, const QString& section, const QString& name);
// Removes one value of a section.
void DeleteRegValue(QSettings& reg, const QString& section, const QString& name);
// Removes the section with all its subsections.
void EraseRegSection(QSettings& reg, const QString& section);
