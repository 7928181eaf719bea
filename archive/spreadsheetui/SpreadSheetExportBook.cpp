/*
 * Adapts the workbook control to the export service: saving and loading are handed on to it, while
 * its errors, load reports and file kinds are turned into translated exceptions, a question in
 * words and Qt strings.
 */
#include "archive/spreadsheetui/SpreadSheetExportBook.h"

#include "archive/spreadsheet/SpreadSheetBook.h"
#include "archive/spreadsheet/WorkbookFile.h"
#include "core/language/Global_Language.h"

#include <stdexcept>

namespace Archive {

QString WorkbookFileReason(const Sheet::TWorkbookFileError& e)
{
    QVariantList args;
    for (const QString& a : e.Args())
        args << a;
    return TranslateFormat(e.Format(), args);
}

void WithTranslatedReason(const std::function<void()>& fn)
{
    try {
        // Any other exception type passes through unchanged.
        fn();
    } catch (const Sheet::TWorkbookFileError& e) {
        // toStdString encodes as UTF-8, so what() has to be read back as UTF-8 or umlauts break.
        throw std::runtime_error(WorkbookFileReason(e).toStdString());
    }
}

QString ValueOnlyNotice(const Sheet::TLoadReport& report)
{
    // The count is formatted as text first, hence %s: 1234 becomes "1.234" under a German default
    // locale.
    return TranslateFormat(QStringLiteral("Die Formeln von %s Zelle(n) können nicht übernommen werden (zuerst %s); "
                                          "diese Zellen behalten nur ihren Wert."),
                           {QLocale().toString(report.ValueOnlyCells), report.FirstValueOnlyCell});
}

} // namespace Archive

void TSpreadSheetExportBook::SaveToFile(const QString& fileName)
{
    Archive::WithTranslatedReason([&] { Book->SaveToFile(fileName); });
}

bool TSpreadSheetExportBook::LoadFromFile(const QString& fileName, const TConfirm& confirm)
{
    bool loaded = false;
    Archive::WithTranslatedReason([&] {
        // An unset confirm is handed on as an unset TLoadConfirm, since a lambda around it would
        // count as set and then call an empty target. The lambda refers to confirm by reference
        // and must not outlive this call.
        loaded = Book->LoadFromFile(fileName, confirm ? Sheet::TLoadConfirm([&](const Sheet::TLoadReport& r) {
                                                   return confirm(Archive::ValueOnlyNotice(r));
                                               })
                                                      : Sheet::TLoadConfirm());
    });
    return loaded;
}

QList<TExportBook::TFileKind> TSpreadSheetExportBook::ImportKinds() const
{
    QList<TFileKind> kinds;
    for (const Sheet::TWorkbookFileKind& k : Sheet::WorkbookFileKinds())
        kinds << TFileKind{QString::fromUtf8(k.Label), QString::fromUtf8(k.Pattern)};
    return kinds;
}
