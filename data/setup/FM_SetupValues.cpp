/*
 * Describes a settings window as data. SetupControls builds one list of control descriptions, each
 * with a pointer to the global it edits, and SettingValue and SetSettingValue read and write
 * through that pointer, so there is no second copy of the settings. Pages and controls are tied
 * together by the page's object name. The other functions prepare texts and lists for the window,
 * reorder name layouts, erase registry sections and keep a snapshot of values that act at once.
 * Changed globals reach the settings file only when WriteSetupSettings is called, so the controls'
 * values have to be taken over first.
 */
#include "data/setup/FM_SetupValues.h"

#include "core/app/FM_FunctionKey.h"
#include "core/app/OtherApplications.h"
#include "core/language/Global_Language.h"
#include "core/layout/Global_Address.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "platform/registry/Registry.h"

#include <QSettings>

namespace Setup {

namespace {

// The caption is read as UTF-8 because the literals hold umlauts. The type of the value passed in
// is the type the QVariant keeps, so an int setting gets C(5, ...) and a text setting gets
// C(QStringLiteral("5"), ...).
TChoice C(const QVariant& value, const char* caption) { return {value, QString::fromUtf8(caption)}; }

// Choices whose caption is the value itself.
QList<TChoice> Plain(const QStringList& values)
{
    // The same string serves as value and caption, so what the user sees is exactly what is
    // stored. That fits settings such as the mail format, where "HTML" is both.
    QList<TChoice> choices;
    for (const QString& v : values)
        choices.append({v, v});
    return choices;
}

// One numbering shared by the four phone presets. The number is what the setting keeps, so a
// caption can move within the list but must keep its number. The e-mail preset counts differently:
// 3 is "Geschäftlich Fax" here and "Privat" there.
QList<TChoice> PhoneKinds()
{
    return {C(1, "Geschäftlich"),      C(2, "Geschäftlich (2)"), C(3, "Geschäftlich Fax"), C(4, "Geschäftlich Mobil"),
            C(5, "Geschäftlich Mobil (2)"), C(6, "Privat"),       C(7, "Privat (2)"),       C(8, "Privat Fax"),
            C(9, "Privat Mobil"),      C(10, "Privat Mobil (2)")};
}

// The values of a function key, as the key handler reads them.
QList<TChoice> FunctionKeyChoices()
{
    // The action's Value is what gets stored for a key. StartWindowChoices stores the navigation
    // key instead, so the values of the two lists are not interchangeable.
    QList<TChoice> choices;
    for (const TFunctionKeyAction& action : FunctionKeyActions())
        choices.append({action.Value, action.Caption});
    return choices;
}

// The windows to open at start: those of the function keys, by their
// navigation key, without the "Öffnen" dialog.
QList<TChoice> StartWindowChoices()
{
    QList<TChoice> choices;
    for (const TFunctionKeyAction& action : FunctionKeyActions()) {
        // Actions without a navigation key open no window from the bar and are left out. "<None>"
        // has to be let through by name, because otherwise the list would offer no way to open
        // nothing.
        if (action.NavBarItem.isEmpty() && action.Value != QLatin1String("<None>"))
            continue;
        // Only "<None>" gets here with an empty navigation key, and it then stores its own Value.
        // Every other entry stores its NavBarItem.
        choices.append({action.NavBarItem.isEmpty() ? action.Value : action.NavBarItem, action.Caption});
    }
    return choices;
}

// Object names are plain ASCII and read as Latin-1, while group and caption can hold umlauts and
// are read as UTF-8. The three trailing empty members are Choices, Suffix and Button, so the
// braces must follow the member order of TSetupControl.
TSetupControl Check(const char* page, const char* group, const char* name, const char* caption, bool* setting)
{
    return {QString::fromLatin1(page), QString::fromUtf8(group), QString::fromLatin1(name), QString::fromUtf8(caption),
            TControlKind::Check, setting, {}, {}, {}};
}

// T is deduced from the setting, so one helper serves int and QString globals. A pointer type the
// Setting variant cannot hold, such as double*, fails to compile. The choices should carry values
// of type T, since that is what SetSettingValue asks the QVariant for.
template <class T>
TSetupControl Choice(const char* page, const char* group, const char* name, const char* caption, T* setting,
                     QList<TChoice> choices)
{
    return {QString::fromLatin1(page), QString::fromUtf8(group), QString::fromLatin1(name), QString::fromUtf8(caption),
            TControlKind::Choice, setting, std::move(choices), {}, {}};
}

// Takes QString* only, because the user may type something that is not among the proposals, and
// that text is stored as it is.
TSetupControl Text(const char* page, const char* group, const char* name, const char* caption, QString* setting,
                   QList<TChoice> proposals)
{
    return {QString::fromLatin1(page), QString::fromUtf8(group), QString::fromLatin1(name), QString::fromUtf8(caption),
            TControlKind::Text, setting, std::move(proposals), {}, {}};
}

// The caption is the same "Ton" for each sound row, so the parameter that varies is the object
// name of the button that belongs to it.
TSetupControl Sound(const char* page, const char* group, const char* name, const char* button, QString* setting)
{
    return {QString::fromLatin1(page), QString::fromUtf8(group), QString::fromLatin1(name), QStringLiteral("Ton"),
            TControlKind::File, setting, {}, {}, QString::fromLatin1(button)};
}

// Runs once, on the first call of SetupControls. The descriptions keep addresses of globals, so
// later changes to a setting are seen, but the choice lists are fixed at that moment, including
// those built from FunctionKeyActions. The order of the rows here is the order in which the window
// gets them.
QList<TSetupControl> MakeControls()
{
    // An empty group means no frame around the row.
    const char* none = "";
    QList<TSetupControl> c;

    // "Adressen": the presets of new addresses (the name layout grid is the window's).
    c << Choice("TabAddress", none, "EditAddressType", "Adresse", &SettingAddressType,
                {C(1, "Geschäftlich"), C(2, "Privat")})
      << Choice("TabAddress", none, "EditAddressFon1", "Telefon 1", &SettingAddressFon1, PhoneKinds())
      << Choice("TabAddress", none, "EditAddressFon2", "Telefon 2", &SettingAddressFon2, PhoneKinds())
      << Choice("TabAddress", none, "EditAddressFon3", "Telefon 3", &SettingAddressFon3, PhoneKinds())
      << Choice("TabAddress", none, "EditAddressFon4", "Telefon 4", &SettingAddressFon4, PhoneKinds())
      << Choice("TabAddress", none, "EditAddressMail1", "E-Mail", &SettingAddressMail1,
                {C(1, "Geschäftlich"), C(2, "Geschäftlich (2)"), C(3, "Privat"), C(4, "Privat (2)")});

    const char* dates = "Vorgaben für neue Termine";
    c << Check("TabDate", dates, "CheckDatePRIVAT", "Privat", &SettingDatePRIVAT)
      << Check("TabDate", dates, "CheckDateALLDAY", "Ganztägig", &SettingDateALLDAY)
      << Check("TabDate", dates, "CheckDateREMACT", "Erinnerung aktiv", &SettingDateREMACT)
      << Check("TabDate", "Kalender", "CheckDateUPDOPE", "Beim Öffnen aktualisieren", &SettingDateUPDOPE);

    const char* todos = "Vorgaben für neue Aufgaben";
    c << Check("TabToDo", todos, "CheckToDoPRIVAT", "Privat", &SettingToDoPRIVAT)
      << Check("TabToDo", todos, "CheckToDoISHIDD", "Erst zeigen wenn fällig", &SettingToDoISHIDD)
      << Check("TabToDo", todos, "CheckToDoALLDAY", "Ganztägig", &SettingToDoALLDAY)
      << Check("TabToDo", todos, "CheckToDoREMACT", "Erinnerung aktiv", &SettingToDoREMACT);

    const char* reminder = "Erinnerung für Termine und Aufgaben";
    // The two lists use different units. The presets are minutes, so 1440 is "1 Tag" (24 * 60),
    // while the polling interval is in seconds, so 600 is "10 Minuten". A new entry must follow
    // the unit of its own list.
    c << Check("TabReminder", reminder, "CheckReminderActive", "Aktiv", &SettingReminderActive)
      << Choice("TabReminder", reminder, "EditReminderMinutes", "Vorgaben", &SettingReminderMinutes,
                {C(5, "5 Minuten"), C(10, "10 Minuten"), C(15, "15 Minuten"), C(30, "30 Minuten"), C(60, "1 Stunde"),
                 C(120, "2 Stunden"), C(180, "3 Stunden"), C(240, "4 Stunden"), C(300, "5 Stunden"),
                 C(360, "6 Stunden"), C(720, "12 Stunden"), C(1440, "1 Tag"), C(2880, "2 Tage"), C(5760, "4 Tage")})
      << Choice("TabReminder", reminder, "EditReminderInterval", "Abfrage Intervall", &SettingReminderInterval,
                {C(10, "10 Sekunden"), C(30, "30 Sekunden"), C(60, "1 Minute"), C(120, "2 Minuten"),
                 C(300, "5 Minuten"), C(600, "10 Minuten")})
      << Sound("TabReminder", reminder, "EditReminderSoundFile", "ButtonReminderTest", &SettingReminderSoundFile);

    c << Check("TabMail", none, "CheckMailUseInternal", "Interne E-Mail Verwaltung nutzen", &SettingMailUseInternal)
      << Check("TabMail", none, "CheckMailDeleteAfterLoad", "Nach Empfang löschen", &SettingMailDeleteAfterLoad)
      << Check("TabMail", none, "CheckMailIgnoreConfirm", "Empfangsbestätigung ignorieren", &SettingMailIgnoreConfirm)
      << Check("TabMail", none, "CheckMailAskDocument", "Beim Senden, Dokument prüfen", &SettingMailAskDocument);
    // Written out member by member because the helpers leave Suffix empty and none of them makes a
    // Spin control. The limits of NormalizeWordWrap are not part of the description, and
    // SetSettingValue stores the number as it is given.
    TSetupControl wrap{QStringLiteral("TabMail"), {}, QStringLiteral("EditMailWordWrap"),
                       QStringLiteral("Text E-Mails umbrechen"), TControlKind::Spin, &SettingMailWordWrap, {},
                       QStringLiteral("Zeichen (0 = ohne)"), {}};
    // The attachment sizes are strings, unlike the numeric lists around them, so the value to
    // compare with is "5" and not 5.
    c << wrap
      << Choice("TabMail", none, "EditAttachmentSize", "Max. Anlagengrösse", &SettingMailAttachmentSize,
                {C(QStringLiteral("0"), "Ohne"), C(QStringLiteral("5"), "5 MB"), C(QStringLiteral("10"), "10 MB"),
                 C(QStringLiteral("20"), "20 MB"), C(QStringLiteral("50"), "50 MB"),
                 C(QStringLiteral("100"), "100 MB")})
      << Choice("TabMail", none, "EditMailFormat", "Standard Format", &SettingMailDefaultFormat,
                Plain({QStringLiteral("Text"), QStringLiteral("HTML")}))
      << Text("TabMail", none, "EditMailHTMLFont", "Standard HTML-Zeichensatz", &SettingMailHTMLFont,
              Plain({QStringLiteral("Arial, Helvetica, sans-serif"), QStringLiteral("Times New Roman, Times, serif"),
                     QStringLiteral("Courier New, Courier, mono"),
                     QStringLiteral("Georgia, Times New Roman, Times, serif"),
                     QStringLiteral("Verdana, Arial, Helvetica, sans-serif"),
                     QStringLiteral("Geneva, Arial, Helvetica, sans-serif")}))
      << Text("TabMail", none, "EditMailHTMLSize", "Standard HTML-Schriftgrösse", &SettingMailHTMLSize,
              Plain({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                     QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")}));
    const char* alarm = "Automatisch abfragen";
    // This interval is in seconds, like the reminder's: 1200 is "20 Minuten".
    c << Check("TabMail", alarm, "CheckMailAlarmActive", "Aktiv", &SettingMailAlarmActive)
      << Choice("TabMail", alarm, "EditMailAlarmInterval", "Abfrage Intervall", &SettingMailInterval,
                {C(60, "1 Minute"), C(120, "2 Minuten"), C(300, "5 Minuten"), C(600, "10 Minuten"),
                 C(1200, "20 Minuten"), C(1800, "30 Minuten")})
      << Sound("TabMail", alarm, "EditMailAlarmSoundFile", "ButtonMailAlarmTest", &SettingMailSoundFile);

    // "Darstellung": the record limit (style and colours are the window's).
    c << Choice("TabLayout", none, "EditMaxRecords", "Tabellensegmentierung", &MainConnector.MaxRecords,
                {C(100, "100"), C(200, "200"), C(500, "500"), C(1000, "1000"), C(2000, "2000"), C(5000, "5000"),
                 C(10000, "10000"), C(50000, "50000"), C(100000, "100000"), C(500000, "500000")});

    const char* update = "Automatisch aktualisieren";
    // Captions and settings in window order. The array keys below runs parallel to this one, so an
    // entry added, removed or moved here needs the same change at the same position there.
    const std::pair<const char*, bool*> switches[] = {
        {"Adressen", &SettingAutoUpdateAD_AddressList},
        {"Kontaktübersicht", &SettingAutoUpdateAD_ContactList},
        {"Aufgaben", &SettingAutoUpdateTD_ToDoList},
        {"Kampagnen", &SettingAutoUpdateMA_CampaignList},
        {"Kampagnen Struktur", &SettingAutoUpdateMA_CampaignTree},
        {"Internet Seiten", &SettingAutoUpdateIN_InternetList},
        {"Projekte", &SettingAutoUpdatePJ_ProjectList},
        {"Mitarbeiter Projektzeiten", &SettingAutoUpdatePJ_ProjectUser},
        {"Mitarbeiter Auslastung", &SettingAutoUpdatePJ_UserUtilization},
        {"Projekte offene Elemente", &SettingAutoUpdatePJ_ProjectOpen},
        {"Artikel", &SettingAutoUpdateAR_ProductList},
        {"Saisonverteilung", &SettingAutoUpdateFI_SeasonList},
        {"Umsatzplanung", &SettingAutoUpdateFI_TurnoverList},
        {"Personalkostenplanung", &SettingAutoUpdateFI_PayList},
        {"Kostenplanung", &SettingAutoUpdateFI_CostTree},
        {"Angebote/Rechnungen", &SettingAutoUpdateFK_InvoiceList},
        {"Dokumente", &SettingAutoUpdateDK_DocumentList},
        {"Kalkulationen", &SettingAutoUpdateKA_CalculationList},
        {"Texte", &SettingAutoUpdateTX_TextList},
        {"Sammelmappen", &SettingAutoUpdateFL_FolderList},
        {"Analysen", &SettingAutoUpdateAN_Analyses},
        {"Andere Auswahllisten", &SettingAutoUpdateSelection},
    };
    // The check boxes are named after their window key, as the settings are.
    const char* keys[] = {"AD_AddressList", "AD_ContactList", "TD_ToDoList",     "MA_CampaignList", "MA_CampaignTree",
                          "IN_InternetList", "PJ_ProjectList", "PJ_ProjectUser", "PJ_UserUtilization",
                          "PJ_ProjectOpen", "AR_ProductList", "FI_SeasonList",   "FI_TurnoverList", "FI_PayList",
                          "FI_CostTree",    "FK_InvoiceList", "DK_DocumentList", "KA_CalculationList",
                          "TX_TextList",    "FL_FolderList",  "AN_Analyses",     "Selection"};
    // The bound comes from switches alone, so keys must have at least as many entries, or the loop
    // would read past its end. With i = 2 the row is "Aufgaben", bound to
    // SettingAutoUpdateTD_ToDoList and named "CheckAutoUpdateTD_ToDoList".
    for (size_t i = 0; i < std::size(switches); ++i) {
        // The name stays empty at first because Check takes a literal and this name is put
        // together at run time. It must be set before the box is appended, since the list keeps a
        // copy.
        TSetupControl box = Check("TabWorksheet", update, "", switches[i].first, switches[i].second);
        box.Name = QStringLiteral("CheckAutoUpdate") + QLatin1String(keys[i]);
        c << box;
    }
    const char* start = "Beim Starten";
    // The start window is stored by its navigation key, or as "<None>".
    c << Choice("TabWorksheet", start, "EditStartWith", "Arbeitsblatt öffnen", &SettingStartWith, StartWindowChoices())
      << Check("TabWorksheet", start, "CheckStartWithMail", "E-Mails abrufen", &SettingStartWithMail);

    const char* keysGroup = "Funktionstastenbelegung";
    // All eight keys offer the same actions, and nothing here stops two keys from having the same
    // one.
    c << Choice("TabFunctionKey", keysGroup, "EditF1", "Taste F1", &SettingKeyF1, FunctionKeyChoices())
      << Choice("TabFunctionKey", keysGroup, "EditF2", "Taste F2", &SettingKeyF2, FunctionKeyChoices())
      << Choice("TabFunctionKey", keysGroup, "EditF3", "Taste F3", &SettingKeyF3, FunctionKeyChoices())
      << Choice("TabFunctionKey", keysGroup, "EditF4", "Taste F4", &SettingKeyF4, FunctionKeyChoices())
      << Choice("TabFunctionKey", keysGroup, "EditShiftF1", "Taste Umschaltung-F1", &SettingKeyShiftF1,
                FunctionKeyChoices())
      << Choice("TabFunctionKey", keysGroup, "EditShiftF2", "Taste Umschaltung-F2", &SettingKeyShiftF2,
                FunctionKeyChoices())
      << Choice("TabFunctionKey", keysGroup, "EditShiftF3", "Taste Umschaltung-F3", &SettingKeyShiftF3,
                FunctionKeyChoices())
      << Choice("TabFunctionKey", keysGroup, "EditShiftF4", "Taste Umschaltung-F4", &SettingKeyShiftF4,
                FunctionKeyChoices());

    // "Zwischenablage": the template itself is the window's.
    c << Check("TabClipboard", none, "CheckClipDeleteEmpty",
               "Leerzeilen löschen (geschützte Zeilen bleiben erhalten)", &SettingAddressClipDeleteEmpty);

    // "TAPI": the device list is the window's.
    const char* tapi = "TAPI Telefon";
    // Gives eleven entries: 0 with the caption "Ohne", then 1 to 10 with the number itself as
    // caption.
    QList<TChoice> counts{C(0, "Ohne")};
    for (int n = 1; n <= 10; ++n)
        counts.append({n, QString::number(n)});
    c << Check("TabTAPI", tapi, "CheckTAPIActive", "Aktiv", &SettingTAPIActive)
      << Check("TabTAPI", tapi, "CheckTAPIAutoAnswer", "Anrufe annehmen", &SettingTAPIAutoAnswer)
      << Check("TabTAPI", tapi, "CheckTAPILineNumber", "Leitungsnr. am Ende der Tel. Nr.", &SettingTAPILineNumber)
      << Choice("TabTAPI", tapi, "EditTAPIInternalCount", "Max. Zeichen für interne Tel. Nr.",
                &SettingTAPIInternalCount, counts)
      << Sound("TabTAPI", tapi, "EditTAPISoundFile", "ButtonTAPITest", &SettingTAPISoundFile);

    // Built by hand because no helper makes a Folder control. The "<<Server>>" in the caption is
    // literal text and does not pass through Placeholder.
    TSetupControl folder{QStringLiteral("TabFileSystem"), QStringLiteral("Server"), QStringLiteral("EditServerFolder"),
                         QStringLiteral("Verzeichnis, <<Server>>"), TControlKind::Folder, &SettingServerFolder, {},
                         {}, {}};
    c << folder;
    return c;
}

// Only the name is translated, the brackets are added afterwards. The text between them therefore
// depends on the current language, and ClipboardPlaceholder relies on the closing ">>".
QString Placeholder(const QString& name) { return QStringLiteral("<<") + TranslateText(name) + QStringLiteral(">>"); }

// The placeholder rows from "Anrede" to "Zuordnungsnummer", the name rows
// with their composition.
QStringList AddressFieldRows()
{
    // Each part is translated by itself and then joined, so with German texts "Name 2" gives
    // "<<Name 2>> (Vorname + Nachname)". The parts are taken by value because they are overwritten
    // with their translations.
    const auto composed = [](const char* name, QStringList parts) {
        for (QString& part : parts)
            part = TranslateText(part);
        return Placeholder(QString::fromLatin1(name)) + QStringLiteral(" (") + parts.join(QStringLiteral(" + "))
            + QLatin1Char(')');
    };
    QStringList rows;
    for (const QString& name : AddressPlaceholders()) {
        // The date is left out here because the two callers differ: ClipboardFieldRows adds it at
        // the end of its list, OfficeFieldsText does without it.
        if (name == QLatin1String("Datum"))
            continue;
        // The comparison uses the untranslated names, so it has to come before Placeholder
        // translates them. Names other than these three get a row without a composition.
        if (name == QLatin1String("Name 1"))
            rows << composed("Name 1", {QStringLiteral("Titel"), QStringLiteral("Vorname"), QStringLiteral("Nachname")});
        else if (name == QLatin1String("Name 2"))
            rows << composed("Name 2", {QStringLiteral("Vorname"), QStringLiteral("Nachname")});
        else if (name == QLatin1String("Name 3"))
            rows << composed("Name 3", {QStringLiteral("Titel"), QStringLiteral("Nachname")});
        else
            rows << Placeholder(name);
    }
    return rows;
}

} // namespace

// The list is built on first use and lives until the program ends, so references to it and
// pointers to its entries stay valid. It is const, yet the settings behind its pointers can be
// changed.
const QList<TSetupControl>& SetupControls()
{
    static const QList<TSetupControl> controls = MakeControls();
    return controls;
}

// Compares names exactly, upper and lower case included, and returns the first match. The pointer
// leads into the static list, so the caller must not delete it. Names have to be unique, because a
// second control of the same name could not be found.
const TSetupControl* FindSetupControl(const QString& name)
{
    for (const TSetupControl& c : SetupControls())
        if (c.Name == name)
            return &c;
    return nullptr;
}

// The visitor is instantiated for each pointer type of the variant, so the QVariant carries the
// setting's own type: bool, int or QString. It reads the global at the time of the call.
QVariant SettingValue(const TSetupControl& control)
{
    return std::visit([](auto* setting) { return QVariant::fromValue(*setting); }, control.Setting);
}

// Converts the QVariant to the type the setting has: the text "12" becomes 12 for an int setting.
// A value that cannot be converted gives the type's default, so false, 0 or an empty string
// overwrites the setting without any report. The control can be const because only the global it
// points to changes.
void SetSettingValue(const TSetupControl& control, const QVariant& value)
{
    std::visit(
        [&value](auto* setting) { *setting = value.value<std::remove_pointer_t<decltype(setting)>>(); },
        control.Setting);
}

// The names must match the Page of the controls exactly, since that is the only link between the
// two lists. Five pages have no bound control: "TabMailAttachment", "TabMailValidate",
// "TabOffice", "TabApplication" and "TabRegistry".
const QList<TSetupPage>& SetupPages()
{
    static const QList<TSetupPage> pages = {
        {QStringLiteral("TabAddress"), QStringLiteral("Adressen")},
        {QStringLiteral("TabDate"), QStringLiteral("Termine")},
        {QStringLiteral("TabToDo"), QStringLiteral("Aufgaben")},
        {QStringLiteral("TabReminder"), QStringLiteral("Erinnerung")},
        {QStringLiteral("TabMail"), QStringLiteral("E-Mail")},
        {QStringLiteral("TabMailAttachment"), QStringLiteral("E-Mail Anlagen")},
        {QStringLiteral("TabMailValidate"), QStringLiteral("E-Mail reorganisieren")},
        {QStringLiteral("TabLayout"), QStringLiteral("Darstellung")},
        {QStringLiteral("TabWorksheet"), QStringLiteral("Arbeitsblätter")},
        {QStringLiteral("TabFunctionKey"), QStringLiteral("Funktionstasten")},
        {QStringLiteral("TabClipboard"), QStringLiteral("Zwischenablage")},
        {QStringLiteral("TabOffice"), QStringLiteral("Office Vorlagen")},
        {QStringLiteral("TabTAPI"), QStringLiteral("TAPI")},
        {QStringLiteral("TabFileSystem"), QStringLiteral("Dateisystem")},
        {QStringLiteral("TabApplication"), QStringLiteral("Anwendungen")},
        {QStringLiteral("TabRegistry"), QStringLiteral("Zurücksetzen (Registry)")},
    };
    return pages;
}

int NormalizeWordWrap(int value)
{
    // Has to come before the test against 20, or 0, which means no wrapping, would be raised to
    // 20. So -3 gives 0, 7 gives 20, 80 stays 80 and 900 gives 500.
    if (value <= 0)
        return 0;
    if (value < 20)
        return 20;
    return qMin(value, 500);
}

// A row of the list is not a style number: row 2 holds style 16. Code that goes from a row to
// SettingLayoutStyle or back has to pass through this table. It holds each number from 0 to 29
// exactly once, and a new style must keep it so.
const QList<int>& SetupStyleOrder()
{
    static const QList<int> order = {0,  1,  16, 7,  15, 5,  26, 25, 13, 2,  23, 4,  17, 24, 29,
                                     10, 18, 19, 9,  11, 14, 28, 6,  20, 27, 8,  22, 21, 3,  12};
    return order;
}

// --- name layout

bool MoveNameLayout(std::array<TNameLayout, 5>& layouts, const QString& name, bool up)
{
    // The order is kept in Position, not in the array index. The entries stay where they are in
    // the array and only their Position changes.
    auto current = std::find_if(layouts.begin(), layouts.end(), [&](const TNameLayout& l) { return l.Name == name; });
    if (current == layouts.end())
        return false;
    const int p = current->Position;
    // Positions run from 0 to 4, one for each of the five layouts. At either end the function
    // returns before anything is changed.
    if (up ? p <= 0 : p >= 4)
        return false;
    const int target = up ? p - 1 : p + 1;
    // Swaps the two positions: moving the layout at 2 up gives the one at 1 position 2, and the
    // moved one gets 1. If the positions were 0 to 4 without repeats before, they still are. The
    // moved layout itself is skipped.
    for (TNameLayout& other : layouts)
        if (&other != &*current && other.Position == target) {
            other.Position = p;
            break;
        }
    current->Position = target;
    return true;
}

QString NameLayoutSample()
{
    // The two words are looked up separately, so a translation needs entries for "Muster" and
    // "GmbH", not for the whole company name.
    const QString company = TranslateText(QStringLiteral("Muster")) + QLatin1Char(' ') + TranslateText(QStringLiteral("GmbH"));
    return TranslateText(QStringLiteral("Beispiel")) + QStringLiteral(": ")
        + CalcPersonName(TranslateText(QStringLiteral("Herr")), company, TranslateText(QStringLiteral("Max")),
                         TranslateText(QStringLiteral("Mustermann")), TranslateText(QStringLiteral("Dr.")));
}

QString NameLayoutCaption(const QString& name)
{
    // The table is built once, but the translation is done on each call, so the caption follows
    // the current language. An unknown name falls back to itself and is passed to the translation
    // too.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("ANREDE"), QStringLiteral("Anrede")}, {QStringLiteral("FIRNAM"), QStringLiteral("Firma")},
        {QStringLiteral("VORNAM"), QStringLiteral("Vorname")}, {QStringLiteral("NACNAM"), QStringLiteral("Nachname")},
        {QStringLiteral("NAMTIT"), QStringLiteral("Titel")}};
    return TranslateText(captions.value(name, name));
}

// --- address template and document templates

QStringList ClipboardFieldRows()
{
    // "Datum" and "Geschützte Zeile" are appended here because AddressFieldRows is shared with the
    // Office message, which shows neither.
    return AddressFieldRows() << Placeholder(QStringLiteral("Datum"))
                              << Placeholder(QStringLiteral("Geschützte Zeile"));
}

QString ClipboardPlaceholder(const QString& row)
{
    // The + 2 keeps the closing brackets. In "<<Name 2>> (Vorname + Nachname)" the ">>" is found
    // at 8, so the first 10 characters remain, "<<Name 2>>". A row without ">>" comes back whole.
    const qsizetype end = row.indexOf(QStringLiteral(">>"));
    return end < 0 ? row : row.left(end + 2);
}

QString ClipTemplateToMemo(const QString& iSetting)
{
    QString text = ClipFormatToText(iSetting);
    // CR LF must be replaced before the single CR. The other way round, each CR LF would become
    // two line feeds and the memo would show an extra empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString ClipTemplateFromMemo(const QString& iMemoText)
{
    QString text = iMemoText;
    // All line ends are first brought to a single LF and only then widened to CR LF. Widening
    // directly would turn an existing CR LF into CR CR LF. Text with mixed line ends therefore
    // comes out uniform.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return ClipFormatFromText(text);
}

QString OfficeFieldsText()
{
    return (QStringList{Placeholder(QStringLiteral("Betreff"))} + AddressFieldRows()).join(QStringLiteral("\r\n"));
}

// --- file dialogs

QString FileFilter(const QList<std::pair<QString, QString>>& parts)
{
    QStringList filters;
    // The parts "Word" and "*.doc;*.docx" become "Word (*.doc *.docx)", since Qt separates
    // patterns by spaces. The filters themselves are joined by ";;", as Qt's file dialogs expect.
    for (const auto& [caption, patterns] : parts)
        filters << TranslateText(caption) + QStringLiteral(" (") + patterns.split(QLatin1Char(';')).join(QLatin1Char(' '))
                + QLatin1Char(')');
    return filters.join(QStringLiteral(";;"));
}

QString FileListFilter(TFileList list)
{
    // Left in German here because FileFilter translates the captions; translating it at this point
    // would do so twice.
    const QString all = QStringLiteral("Alle Dateien");
    // The order within each list matters: a Qt file dialog starts with the first filter unless
    // told otherwise. Attachments begin with all files, the other lists with their own type.
    switch (list) {
    case TFileList::MailAttachments:
        return FileFilter({{all, QStringLiteral("*.*")},
                           {QStringLiteral("PDF"), QStringLiteral("*.pdf")},
                           {QStringLiteral("RTF"), QStringLiteral("*.rtf")},
                           {QStringLiteral("Word"), QStringLiteral("*.doc;*.docx")},
                           {QStringLiteral("Excel"), QStringLiteral("*.xls;*.xlsx")},
                           {QStringLiteral("PowerPoint"), QStringLiteral("*.ppt;*.pptx")}});
    case TFileList::OfficeTemplates:
        return FileFilter({{QStringLiteral("Word"), QStringLiteral("*.doc;*.dot;*.docx;*.dotx;*.docm;*.dotm")},
                           {QStringLiteral("RTF"), QStringLiteral("*.rtf")},
                           {all, QStringLiteral("*.*")}});
    case TFileList::Applications:
        return FileFilter({{QStringLiteral("Anwendungen"), QStringLiteral("*.exe")}, {all, QStringLiteral("*.*")}});
    case TFileList::Sound:
        return FileFilter({{QStringLiteral("Ton"), QStringLiteral("*.wav")}, {all, QStringLiteral("*.*")}});
    }
    return {};
}

QString FileListExtension(TFileList list)
{
    // The extensions are given without a dot. Attachments can be of any type, so they have no
    // default and the result is empty.
    switch (list) {
    case TFileList::MailAttachments: return {};
    case TFileList::OfficeTemplates: return QStringLiteral("doc");
    case TFileList::Applications: return QStringLiteral("exe");
    case TFileList::Sound: return QStringLiteral("wav");
    }
    return {};
}

// --- registry resets

void EraseRegistrySection(const QString& name)
{
    // Opens and closes the registry for a single section. ResetRegistrySelection therefore does
    // this once per section, for example twice when Grid is ticked.
    auto reg = OpenRegistry();
    EraseRegSection(*reg, name);
    CloseRegistry(*reg);
}

void ResetInputHistory()
{
    auto reg = OpenRegistry();
    DeleteRegValue(*reg, QStringLiteral("Mail"), QStringLiteral("LastAddress"));
    DeleteRegValue(*reg, QStringLiteral("Date"), QStringLiteral("LastLocation"));
    CloseRegistry(*reg);
    // The lists in memory are emptied as well, because deleting the stored values alone would
    // leave the old entries in the running program.
    MailAddressHistory.clear();
    LocationHistory.clear();
}

void ResetRegistrySelection(const TRegistryReset& reset)
{
    // Pairs each flag with the sections it erases, so a new section only needs an entry here.
    // InputHelp is not in the table because it deletes single values and clears lists in memory
    // instead of erasing a section.
    const std::pair<bool, QStringList> steps[] = {
        {reset.Forms, {QStringLiteral("Forms")}},
        {reset.Filter, {QStringLiteral("Filter")}},
        {reset.Menu, {QStringLiteral("BarManager")}},
        {reset.Scheduler, {QStringLiteral("Scheduler")}},
        {reset.Grid, {QStringLiteral("Grids"), QStringLiteral("TreeList")}},
        {reset.Chart, {QStringLiteral("Charts"), QStringLiteral("OrgCharts")}},
        {reset.NavBar, {QStringLiteral("NavBars")}},
    };
    for (const auto& [ticked, sections] : steps)
        if (ticked)
            for (const QString& section : sections)
                EraseRegistrySection(section);
    // The flag is global and stays off after this call; no code here turns it on again.
    if (reset.NavBar)
        SaveNavBarLayout = false;
    if (reset.InputHelp)
        ResetInputHistory();
}

void ResetRegistryAll()
{
    {
        // The inner block ends the life of this registry object before ResetInputHistory opens its
        // own.
        auto reg = OpenRegistry();
        reg->clear();
        CloseRegistry(*reg);
    }
    SaveNavBarLayout = false;
    // The stored values are already gone after clear, but the call is still needed to empty the
    // two histories in memory.
    ResetInputHistory();
}

// --- taking the values over

TImmediateValues TImmediateValues::Current()
{
    // The values are listed in the member order of TImmediateValues, and two colours swapped here
    // would still compile. The "::" is needed because the member NameLayouts hides the global of
    // the same name. The array is copied, so later moves in the global do not touch the snapshot.
    return {::NameLayouts, SettingLayoutStyle, SettingLayoutUseOwnColor, ColorDark, ColorMedDark, ColorMed, ColorLight};
}

// Sets the globals only: it writes nothing to the settings file and triggers no redraw, so both
// remain with the caller. A value added to the struct must be added here and in Current, or
// "Abbrechen" would not bring it back.
void TImmediateValues::Restore() const
{
    ::NameLayouts = NameLayouts;
    SettingLayoutStyle = Style;
    SettingLayoutUseOwnColor = UseOwnColor;
    ColorDark = Dark;
    ColorMedDark = MedDark;
    ColorMed = Med;
    ColorLight = Light;
}

void WriteSetupSettings(QSettings& reg)
{
    WriteUserSettings(reg);
    WriteOtherApplications(reg);
    // The record limit belongs to the connection and not to the settings globals, so it has its
    // own write, although "EditMaxRecords" edits it like any other setting.
    WriteConnectionMaxRecords(reg, MainConnector);
}

} // namespace Setup
