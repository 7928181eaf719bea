#pragma once
// What the settings window shows and takes over, without the window: the
// controls bound to the settings globals, the lists they offer, the name
// layout moves and sample, the placeholders of the address template and of
// the document templates, the registry resets, the values that act at once
// (kept for "Abbrechen") and the writing of the settings file.
#include "core/settings/Global_Settings.h"
#include "core/util/LayoutColors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <variant>

class QSettings;

namespace Setup {

// One entry of a list: the value kept in the setting and its caption
// (German; the window translates it).
struct TChoice {
    QVariant Value;
    QString Caption;
};

// How a control edits its setting.
enum class TControlKind {
    Check,  // a check box: on/off
    Choice, // a list to choose from; the value of the chosen entry
    Text,   // free text with a list of proposals
    Spin,   // a whole number
    File,   // a file name, with a button that chooses a file
    Folder  // a folder, with a button that chooses a folder
};

// One control of the settings window bound to one setting.
struct TSetupControl {
    QString Page;    // object name of the page ("TabMail")
    QString Group;   // caption of the frame around it; empty: none
    QString Name;    // object name of the control ("EditMailWordWrap")
    QString Caption; // the check box's caption, else the label's
    TControlKind Kind;
    std::variant<bool*, int*, QString*> Setting;
    QList<TChoice> Choices; // Choice and Text
    QString Suffix;         // a text behind the control
    QString Button;         // File: the object name of its "Abspielen" button
};

// Every bound control, page by page in the window's order; within a page in
// the order of its rows.
const QList<TSetupControl>& SetupControls();
// The control of the object name, or null.
const TSetupControl* FindSetupControl(const QString& name);
// The setting's value (bool, int or QString) and setting it.
QVariant SettingValue(const TSetupControl& control);
void SetSettingValue(const TSetupControl& control, const QVariant& value);

// The page object names and captions in the window's order.
struct TSetupPage {
    QString Name;
    QString Caption;
};
const QList<TSetupPage>& SetupPages();

// The word wrap of text mails as it is kept: 0 or less is 0 (none), 1 to 19
// become 20, above 500 becomes 500.
int NormalizeWordWrap(int value);

// The style numbers in the order of the list "Stil".
const QList<int>& SetupStyleOrder();

// --- name layout

// Moves the layout of the name part (its "Name") one place up or down: the
// layout that holds the place it goes to takes its place. Nothing at the
// first place up or the last down; false then and for an unknown name.
bool MoveNameLayout(std::array<TNameLayout, 5>& layouts, const QString& name, bool up);
// The sample line: "Beispiel: " and the person name of a sample address by
// NameLayouts.
QString NameLayoutSample();
// The translated caption of a name part ("VORNAM" -> "Vorname").
QString NameLayoutCaption(const QString& name);

// --- address template and document templates

// The rows of the placeholder list of "Zwischenablage": "<<" + translated
// name + ">>", the three name rows with their composition behind.
QStringList ClipboardFieldRows();
// The placeholder a row stands for: the row cut after its first ">>".
QString ClipboardPlaceholder(const QString& row);
// The template as the memo shows it (lines ended by a line feed) from the
// stored setting, and the setting from the memo's text: its lines are kept
// ended by CR LF, in the stored form of ClipFormatFromText.
QString ClipTemplateToMemo(const QString& iSetting);
QString ClipTemplateFromMemo(const QString& iMemoText);
// The message of "Parameter in Office": "<<Betreff>>" and the rows of the
// placeholder list from "Anrede" to "Zuordnungsnummer", lines joined by CR LF.
QString OfficeFieldsText();

// --- file dialogs

// A Qt name filter from the parts of a filter: each (translated caption,
// patterns separated by ";") as "caption (patterns)".
QString FileFilter(const QList<std::pair<QString, QString>>& parts);
// The filters of the three file lists and of the sound files, and their
// default extensions.
enum class TFileList { MailAttachments, OfficeTemplates, Applications, Sound };
QString FileListFilter(TFileList list);
QString FileListExtension(TFileList list);

// --- registry resets ("Zurücksetzen (Registry)")

// What "Auswahl zurücksetzen" erases; each flag one check box.
struct TRegistryReset {
    bool Forms = false;     // "Fenster": "Forms"
    bool Filter = false;    // "Filter": "Filter"
    bool Menu = false;      // "Menüs": "BarManager"
    bool Scheduler = false; // "Kalender": "Scheduler"
    bool Grid = false;      // "Tabellen": "Grids", "TreeList"
    bool Chart = false;     // "Grafiken": "Charts", "OrgCharts"
    bool NavBar = false;    // "Auswahlleiste": "NavBars", and SaveNavBarLayout off
    bool InputHelp = false; // "Autom. Vervollständigung": the input histories
};
// Erases the ticked sections, in the order above.
void ResetRegistrySelection(const TRegistryReset& reset);
// Erases everything below RegistryRoot, switches SaveNavBarLayout off and
// resets the input histories.
void ResetRegistryAll();
// Deletes "Mail" "LastAddress" and "Date" "LastLocation" and empties the mail
// address and location histories.
void ResetInputHistory();
// Erases RegistryRoot + "\" + the name with everything below it.
void EraseRegistrySection(const QString& name);

// --- taking the values over

// The values that act while the window is open: the name layouts, the style
// and the colours. Taken when the window opens; "Abbrechen" puts them back.
struct TImmediateValues {
    std::array<TNameLayout, 5> NameLayouts;
    int Style = 1;
    bool UseOwnColor = false;
    TColor Dark = 0, MedDark = 0, Med = 0, Light = 0;
    static TImmediateValues Current();
    void Restore() const;
    bool operator==(const TImmediateValues&) const = default;
};

// Writes every setting the window edits into the settings file: the
// settings globals (WriteUserSettings), the other programs and the record
// limit of the main connection.
void WriteSetupSettings(QSettings& reg);

} // namespace Setup
