/*
 * Counts contacts by the column that belongs to the current tab and passes the groups as points to
 * the base window for display. UpdateReport sets iKEYFLD, runs the grouped select and calls
 * FillCharts, which adds captions from code tables the data modules already hold. A change of tab
 * takes the same path. iKEYFLD ties the steps together: it has to name the column the open rows
 * were grouped by.
 */
#include "marketing/analyses/AN_ContactState.h"

#include "core/language/Global_Language.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Interbase.h"
#include "data/services/DB_InterbaseLocal.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/IBQuery.h"

#include <QTabBar>

namespace {

// The texts of the grouping's code table (and the result types) as the
// data modules hold them.
TContactStateTexts ContactGroupTexts(const QString& iColumn)
{
    TContactStateTexts texts;
    TDataSet* table = nullptr;
    QString text;
    if (iColumn == QLatin1String("ERGEBN") && DB_Interbase_Form) {
        table = DB_Interbase_Form->T_ST00200;
        text = QStringLiteral("CALC_ERGTXT");
    } else if (iColumn == QLatin1String("ERGWEG") && DB_Interbase_Form) {
        table = DB_Interbase_Form->T_ST00201;
        text = QStringLiteral("ERWTXT");
    } else if (iColumn == QLatin1String("ERGTHE") && DB_Interbase_Form) {
        table = DB_Interbase_Form->T_ST00202;
        text = QStringLiteral("ERTTXT");
    } else if (iColumn == QLatin1String("REFTYP") && DB_InterbaseLocal_Form) {
        table = DB_InterbaseLocal_Form->T_REFTYP;
        text = QStringLiteral("REFTXT");
    }
    // A column without a code table here, a module not created or a closed table all give empty
    // texts, and the points are then built without them.
    if (!table || !table->Active())
        return texts;
    const TField* key = table->FieldByName(iColumn);
    const TField* caption = table->FieldByName(text);
    // Only the results table is asked for a type; for the other columns ResultTypes stays empty.
    const TField* type = iColumn == QLatin1String("ERGEBN") ? table->FindField(QStringLiteral("ERGTYP")) : nullptr;
    // The shared table goes back to the row it was on.
    const int position = table->RecNo();
    // Keeps controls bound to the shared table from following the walk. Nothing may return before
    // EnableControls below.
    table->DisableControls();
    for (table->First(); !table->Eof(); table->Next()) {
        // Trimmed, so a key padded with blanks is stored under its bare value.
        const QString value = key->AsString().trimmed();
        texts.Texts.insert(value, caption->AsString());
        if (type)
            texts.ResultTypes.insert(value, type->Value());
    }
    if (position > 0)
        table->SetRecNo(position);
    table->EnableControls();
    return texts;
}

} // namespace

TAN_ContactState_Form::TAN_ContactState_Form(QWidget* parent)
    : TAN_StateForm(QStringLiteral("AN_ContactState"), "Kontakte",
                    {"Ergebnisse", "Ergebnistypen", "Ergebniswege", "Themen", "Bezug"}, parent)
{
    T_KT00001 = AddQuery(QStringLiteral("T_KT00001"));
    FinishAnalysisWindow(AnalysisLinks(false, false), ContactStateFilterItems());
}

TAN_ContactState_Form::~TAN_ContactState_Form() = default;

void TAN_ContactState_Form::UpdateReport()
{
    // Set before the select and before FillCharts, which picks the code table by it.
    iKEYFLD = ContactStateColumn(TabControl->currentIndex());
    OpenAnalysisQuery(T_KT00001, ContactStateSQL(CurrentMANDAT, iKEYFLD).join(QLatin1Char('\n')));
    FillCharts();
}

void TAN_ContactState_Form::FillCharts()
{
    // With the query closed the charts keep what they show.
    if (!T_KT00001->Active())
        return;
    const TContactStateTexts texts = ContactGroupTexts(iKEYFLD);
    const int key = T_KT00001->FieldByName(QStringLiteral("KEYFLD"))->Index();
    const int count = T_KT00001->FieldByName(QStringLiteral("KONCNT"))->Index();
    QList<TStatePoint> points;
    for (int row = 0; row < T_KT00001->RecordCount(); ++row)
        points << ContactStatePoint(iKEYFLD, T_KT00001->RowValue(row, key), T_KT00001->RowValue(row, count).toInt(),
                                    texts);
    const QString tab = TabControl->tabText(TabControl->currentIndex());
    // The tab name goes in after the translation, so a translated text can place it anywhere.
    // Untranslated, the tab "Themen" gives "Anzahl Themen" and "Prozent Themen".
    ShowPoints(points, {TranslateText(QStringLiteral("Anzahl %s")).replace(QStringLiteral("%s"), tab),
                        TranslateText(QStringLiteral("Prozent %s")).replace(QStringLiteral("%s"), tab)});
}
