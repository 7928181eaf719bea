/*
 * Answers which text the components show for a library text. A lookup by context and source text
 * tries the texts set by the application first, then the German list. Both stand in one store,
 * which LibraryText reads directly and TLibraryTranslator reads when Qt asks for a translation;
 * only the translator goes on to Qt's own German catalogue for texts outside the list.
 * InstallLibraryTexts needs an application object, while setting and reading texts works without
 * one. The reset drops the set texts, so the German ones show again.
 */
#include "platform/state/LibraryTexts.h"
#include "platform/state/GlobalsReset.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The list, by area, in the order the start-up runs it.
constexpr TLibraryText List[] = {
    // --- standard buttons of dialogs and message boxes
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Save", "&Speichern"},
    {"QPlatformTheme", "Save All", "Alle speichern"},
    {"QPlatformTheme", "Open", "Ö&ffnen"},
    {"QPlatformTheme", "&Yes", "&Ja"},
    {"QPlatformTheme", "Yes to &All", "Ja, &alle"},
    {"QPlatformTheme", "&No", "&Nein"},
    {"QPlatformTheme", "N&o to All", "N&ein, keine"},
    {"QPlatformTheme", "Abort", "Abbrechen"},
    {"QPlatformTheme", "Retry", "Wiederholen"},
    {"QPlatformTheme", "Ignore", "Ignorieren"},
    {"QPlatformTheme", "Close", "Schliessen"},
    {"QPlatformTheme", "Cancel", "Abbrechen"},
    {"QPlatformTheme", "Discard", "Verwerfen"},
    {"QPlatformTheme", "Help", "Hilfe"},
    {"QPlatformTheme", "Apply", "Übernehmen"},
    {"QPlatformTheme", "Reset", "Zurücksetzen"},
    {"QPlatformTheme", "Restore Defaults", "Standardwerte"},
    {"QMessageBox", "Show Details...", "Details anzeigen..."},
    {"QMessageBox", "Hide Details...", "Details ausblenden..."},
    {"QInputDialog", "Enter a value:", "Wert eingeben:"},

    // --- context menu of the text editors
    {"QLineEdit", "&Undo", "Rückgängig"},
    {"QLineEdit", "&Redo", "Widerrufen"},
    {"QLineEdit", "Cu&t", "Ausschneiden"},
    {"QLineEdit", "&Copy", "Kopieren"},
    {"QLineEdit", "&Paste", "Einfügen"},
    {"QLineEdit", "Delete", "Löschen"},
    {"QLineEdit", "Select All", "Alles auswählen"},
    {"QWidgetTextControl", "&Undo", "Rückgängig"},
    {"QWidgetTextControl", "&Redo", "Widerrufen"},
    {"QWidgetTextControl", "Cu&t", "Ausschneiden"},
    {"QWidgetTextControl", "&Copy", "Kopieren"},
    {"QWidgetTextControl", "Copy &Link Location", "Link-Adresse kopieren"},
    {"QWidgetTextControl", "&Paste", "Einfügen"},
    {"QWidgetTextControl", "Delete", "Löschen"},
    {"QWidgetTextControl", "Select All", "Alles auswählen"},
    {"QAbstractSpinBox", "&Select All", "Alles auswählen"},
    {"QAbstractSpinBox", "&Step up", "Erhöhen"},
    {"QAbstractSpinBox", "Step &down", "Verringern"},

    // --- data grid: header menu and grouping box
    {"TGridTableView", "Group By This Column", "Nach dieser Spalte gruppieren"},
    {"TGridTableView", "Remove Grouping", "Gruppierung aufheben"},
    {"TGridTableView", "Show Group By Box", "Gruppierungsfeld anzeigen"},
    {"TGridTableView", "Expand All Groups", "Alle Gruppen aufklappen"},
    {"TGridTableView", "Collapse All Groups", "Alle Gruppen zuklappen"},
    {"TGridTableView", "Best Fit", "Optimale Spaltenbreite"},
    {"TGridTableView", "Hide Column", "Spalte ausblenden"},
    {"TGridHeaderView", "Right-click a column header to group by that column",
     "Zum Gruppieren eine Spaltenüberschrift mit der rechten Maustaste anklicken"},

    // --- editor messages and field values
    {"TDateTyping", "Information", "Hinweis"},
    {"TDateTyping", "'%1' is not a valid date.", "'%1' ist kein gültiges Datum."},
    {"TField", "True", "Wahr"},
    {"TField", "False", "Falsch"},

    // --- colour picker
    {"QColorDialog", "Select Color", "Farbe auswählen"},
    {"QColorDialog", "&Basic colors", "&Grundfarben"},
    {"QColorDialog", "&Custom colors", "&Eigene Farben"},
    {"QColorDialog", "&Add to Custom Colors", "Zu eigenen Farben &hinzufügen"},
    {"QColorDialog", "&Pick Screen Color", "Farbe vom &Bildschirm"},
    {"QColorDialog", "Hu&e:", "&Farbton:"},
    {"QColorDialog", "&Sat:", "&Sättigung:"},
    {"QColorDialog", "&Val:", "&Helligkeit:"},
    {"QColorDialog", "&Red:", "&Rot:"},
    {"QColorDialog", "&Green:", "&Grün:"},
    {"QColorDialog", "Bl&ue:", "Bla&u:"},
    {"QColorDialog", "A&lpha channel:", "&Deckkraft:"},
    {"QColorDialog", "&HTML:", "&HTML:"},

    // --- file dialog
    {"QFileDialog", "Look in:", "Suchen in:"},
    {"QFileDialog", "File &name:", "Datei&name:"},
    {"QFileDialog", "Files of type:", "Dateityp:"},
    {"QFileDialog", "Directory:", "Ordner:"},
    {"QFileDialog", "Open", "Öffnen"},
    {"QFileDialog", "Save As", "Speichern unter"},
    {"QFileDialog", "&Open", "Ö&ffnen"},
    {"QFileDialog", "&Save", "&Speichern"},
    {"QFileDialog", "&Choose", "&Auswählen"},
    {"QFileDialog", "Back", "Zurück"},
    {"QFileDialog", "Forward", "Vorwärts"},
    {"QFileDialog", "Parent Directory", "Übergeordneter Ordner"},
    {"QFileDialog", "Create New Folder", "Neuer Ordner"},
    {"QFileDialog", "List View", "Liste"},
    {"QFileDialog", "Detail View", "Details"},
    {"QFileDialog", "New Folder", "Neuer Ordner"},
    {"QFileDialog", "&New Folder", "&Neuer Ordner"},
    {"QFileDialog", "&Rename", "&Umbenennen"},
    {"QFileDialog", "&Delete", "&Löschen"},
    {"QFileDialog", "Show &hidden files", "&Versteckte Dateien anzeigen"},
    {"QFileDialog", "All Files (*)", "Alle Dateien (*)"},
    {"QFileDialog", "Recent Places", "Zuletzt besucht"},
    {"QFileSystemModel", "Name", "Name"},
    {"QFileSystemModel", "Size", "Grösse"},
    {"QFileSystemModel", "Type", "Typ"},
    {"QFileSystemModel", "Date Modified", "Geändert am"},
    {"QFileSystemModel", "Computer", "Computer"},

    // --- printing: the preview window
    {"QPrintPreviewDialog", "Print Preview", "Druckvorschau"},
    {"QPrintPreviewDialog", "Print", "Drucken"},
    {"QPrintPreviewDialog", "Page setup", "Seite einrichten"},
    {"QPrintPreviewDialog", "Page Setup", "Seite einrichten"},
    {"QPrintPreviewDialog", "Export to PDF", "Als PDF exportieren"},
    {"QPrintPreviewDialog", "First page", "Erste Seite"},
    {"QPrintPreviewDialog", "Previous page", "Vorherige Seite"},
    {"QPrintPreviewDialog", "Next page", "Nächste Seite"},
    {"QPrintPreviewDialog", "Last page", "Letzte Seite"},
    {"QPrintPreviewDialog", "Fit width", "Seitenbreite"},
    {"QPrintPreviewDialog", "Fit page", "Ganze Seite"},
    {"QPrintPreviewDialog", "Zoom in", "Vergrössern"},
    {"QPrintPreviewDialog", "Zoom out", "Verkleinern"},
    {"QPrintPreviewDialog", "Portrait", "Hochformat"},
    {"QPrintPreviewDialog", "Landscape", "Querformat"},
    {"QPrintPreviewDialog", "Show single page", "Einzelne Seite"},
    {"QPrintPreviewDialog", "Show facing pages", "Zwei Seiten"},
    {"QPrintPreviewDialog", "Show overview of all pages", "Alle Seiten"},
};

// The separator keeps pairs apart that would otherwise run together: "AB" with "C" and "A" with
// "BC" would both give "ABC". Keys compare byte for byte, ampersands included, so "Open" and
// "&Open" of QFileDialog are two entries.
QByteArray Key(const char* iContext, const char* iText) { return QByteArray(iContext) + '\x04' + iText; }

// The German text of each listed library text, and the texts set since.
struct TStore {
    // Filled once by the constructor and not changed afterwards; it also decides which texts count
    // as listed.
    QHash<QByteArray, QString> German;
    // Holds only keys that German has too, because SetLibraryText checks that before it inserts.
    // The texts stand as they were given, with any ampersands.
    QHash<QByteArray, QString> Shown;

    TStore()
    {
        // insert replaces an earlier value of the same key, which is what lets the later of two
        // equal pairs win. "Ö&ffnen" is stored as "Öffnen"; the array itself keeps its ampersands.
        for (const TLibraryText& t : List)
            German.insert(Key(t.Context, t.Text), QString::fromUtf8(t.German).remove(QLatin1Char('&')));
    }
};

TStore& Store()
{
    // Built at the first call, so a caller that runs during static initialisation still finds the
    // German texts filled in.
    static TStore store;
    return store;
}

// The shown text of a listed library text; false for any other text.
bool FindLibraryText(const QByteArray& iKey, QString& oShown)
{
    TStore& store = Store();
    // The presence of an entry counts, not its content: an empty text that was set is still found
    // here and hides the German one.
    if (const auto set = store.Shown.constFind(iKey); set != store.Shown.constEnd()) {
        oShown = set.value();
        return true;
    }
    const auto german = store.German.constFind(iKey);
    // oShown is left untouched in this case, so callers must look at the result before they use
    // it.
    if (german == store.German.constEnd())
        return false;
    oShown = german.value();
    return true;
}

// Qt's texts: the library texts first, then Qt's German catalogue. One
// translator, so that the catalogue never hides a library text.
class TLibraryTranslator : public QTranslator {
public:
    // A missing catalogue only gives a warning. The listed texts work without it, and for the
    // others the empty catalogue finds nothing, so Qt falls back to the source text.
    explicit TLibraryTranslator(QObject* parent) : QTranslator(parent)
    {
        if (!m_qtGerman.load(QStringLiteral("qt_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            qWarning("Qt's German translations (qt_de.qm) are missing: Qt's dialogs stay English.");
    }
    // This object loads no messages into itself, as the catalogue sits in m_qtGerman, so the base
    // class would call it empty. Qt announces a language change on installing only for a
    // translator that is not empty.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        QString shown;
        // A listed text ignores the disambiguation and the number n: it has one wording per
        // context and source text. A null context or source text skips the list, since no key can
        // be built from it.
        if (context && sourceText && FindLibraryText(Key(context, sourceText), shown))
            return shown;
        return m_qtGerman.translate(context, sourceText, disambiguation, n);
    }

private:
    QTranslator m_qtGerman;
};

} // namespace

// The span points at the constant array, so it stays valid while the program runs. It gives the
// German texts with their ampersands, unlike LibraryText.
std::span<const TLibraryText> LibraryTexts() { return List; }

// iText must be the library's own text exactly as listed, such as "&Yes" and not "Yes"; otherwise
// the call has no effect. Nothing is announced, so a text that a component has already fetched
// does not change through this call.
void SetLibraryText(const char* iContext, const char* iText, const QString& iShown)
{
    const QByteArray key = Key(iContext, iText);
    if (Store().German.contains(key))
        Store().Shown.insert(key, iShown);
}

// Reads the store without the translator, so it also works before InstallLibraryTexts. "TField"
// with "True" gives "Wahr" until another text is set. For an unlisted text Qt's catalogue is not
// asked; the source text comes back.
QString LibraryText(const char* iContext, const char* iText)
{
    QString shown;
    return FindLibraryText(Key(iContext, iText), shown) ? shown : QString::fromUtf8(iText);
}

void InstallLibraryTexts()
{
    static TLibraryTranslator* translator = nullptr;
    // Without an application object the pointer stays null, so a later call can still install the
    // translator.
    if (translator || !QCoreApplication::instance())
        return;
    // The application is the parent and deletes the translator at its end. Qt asks the translator
    // installed last first, so one installed after this can answer before the library texts.
    translator = new TLibraryTranslator(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator);
}

// Clearing the set texts is enough, because the German ones never change. The translator stays
// installed and reads the store at each request, so it needs no reset.
void kc::platform::ResetLibraryTextsGlobals() { Store().Shown.clear(); }

namespace {
// The constant exists only so that the call runs during static initialisation. The name must be
// "platform" exactly, since ResetPlatformGlobals selects its resets by that string.
const bool LibraryTextsResetAdded = kc::platform::AddGlobalsReset("platform", &kc::platform::ResetLibraryTextsGlobals);
}
