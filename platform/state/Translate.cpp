#include "platform/state/Translate.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
TranslateHook g_hook = nullptr;

// Qt's own texts in German: the standard buttons through the program's
// translation table (asked for in these two contexts), every other text of
// Qt's dialogs (file, print, preview, colour, font) from Qt's German
// catalogue. One translator, so that the catalogue never hides the table.
class StandardButtonTranslator : public QTranslator {
public:
    explicit StandardButtonTranslator(QObject* parent) : QTranslator(parent)
    {
        if (!m_qtGerman.load(QStringLiteral("qt_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            qWarning("Qt's German translations (qt_de.qm) are missing: Qt's dialogs stay English.");
    }
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, "QPlatformTheme") == 0 || qstrcmp(context, "QMessageBox") == 0) {
            const QString button = StandardButtonText(QString::fromUtf8(sourceText));
            if (!button.isEmpty())
                return button;
        }
        return m_qtGerman.translate(context, sourceText, disambiguation, n);
    }

private:
    QTranslator m_qtGerman;
};
}

void SetPlatformTranslateHook(TranslateHook hook) { g_hook = hook; }

QString PlatformTr(const QString& text) { return g_hook ? g_hook(text) : text; }

QString StandardButtonText(const QString& iQtText)
{
    static const QHash<QString, QString> german = {
        {QStringLiteral("OK"), QStringLiteral("OK")},
        {QStringLiteral("&OK"), QStringLiteral("&OK")},
        {QStringLiteral("&Save"), QStringLiteral("&Speichern")},
        {QStringLiteral("Save All"), QStringLiteral("Alle speichern")},
        {QStringLiteral("&Open"), QStringLiteral("Ö&ffnen")},
        {QStringLiteral("&Yes"), QStringLiteral("&Ja")},
        {QStringLiteral("Yes to &All"), QStringLiteral("Ja, &alle")},
        {QStringLiteral("&No"), QStringLiteral("&Nein")},
        {QStringLiteral("N&o to All"), QStringLiteral("N&ein, keine")},
        {QStringLiteral("Abort"), QStringLiteral("Abbrechen")},
        {QStringLiteral("Retry"), QStringLiteral("Wiederholen")},
        {QStringLiteral("Ignore"), QStringLiteral("Ignorieren")},
        {QStringLiteral("Close"), QStringLiteral("Schliessen")},
        {QStringLiteral("Cancel"), QStringLiteral("Abbrechen")},
        {QStringLiteral("Discard"), QStringLiteral("Verwerfen")},
        {QStringLiteral("Help"), QStringLiteral("Hilfe")},
        {QStringLiteral("Apply"), QStringLiteral("Übernehmen")},
        {QStringLiteral("Reset"), QStringLiteral("Zurücksetzen")},
        {QStringLiteral("Restore Defaults"), QStringLiteral("Standardwerte")},
        {QStringLiteral("Show Details..."), QStringLiteral("Details anzeigen...")},
        {QStringLiteral("Hide Details..."), QStringLiteral("Details ausblenden...")},
    };
    const auto it = german.constFind(iQtText);
    return it == german.constEnd() ? QString() : PlatformTr(it.value());
}

void InstallStandardButtonTexts()
{
    static StandardButtonTranslator* translator = nullptr;
    if (translator || !QCoreApplication::instance())
        return;
    translator = new StandardButtonTranslator(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator);
}
