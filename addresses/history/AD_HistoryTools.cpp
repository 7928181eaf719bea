/*
 * Turns what a history or reference grid shows into keys, deletions, columns and tabs for the
 * windows that own it. The functions keep no state of their own: they work on the view, dataset or
 * grid passed in, and deleting also uses the main connector's transaction and user and the current
 * tenant. Around a reload a window reads the focused key first, reopens its query, sets the number
 * formats again and then returns to the key. Column setup belongs before that, as the code columns
 * are looked up among the columns already created.
 */
#include "addresses/history/AD_HistoryTools.h"

#include "addresses/history/AD_History.h"
#include "addresses/references/RF_ReferenceQueries.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/rights/CreatorRights.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"

#include <QSet>
#include <utility>

// Reads the keys by moving the dataset's cursor from row to row, so code that reacts to scrolling
// sees those moves. A closed or empty dataset gives an empty list.
QList<int> SelectedKeys(TGridTableView* iView, TDataSet* iDataSet, const QString& iKeyField)
{
    QList<int> keys;
    if (!iDataSet->Active() || iDataSet->IsEmpty())
        return keys;
    QList<int> rows = iView->SelectedDataSetRows();
    // Without a selection one row stands in: the focused one if its index is 0 or more, else the
    // dataset's current row.
    if (rows.isEmpty())
        rows << (iView->FocusedDataSetRow() >= 0 ? iView->FocusedDataSetRow() : iDataSet->CurrentRow());
    const int recNo = iDataSet->RecNo();
    for (int row : rows) {
        if (row < 0)
            continue;
        // Grid rows count from 0 and record numbers from 1, so row 0 is read at record 1 and row 4
        // at record 5.
        iDataSet->SetRecNo(row + 1);
        const int key = iDataSet->FieldByName(iKeyField)->AsInteger();
        // A key that occurs in several rows is taken once, at its first place, so that a later
        // deletion does not meet it twice.
        if (!keys.contains(key))
            keys << key;
    }
    // A record number of 0 or less names no row to go back to, so the cursor then stays where the
    // loop left it.
    if (recNo > 0)
        iDataSet->SetRecNo(recNo);
    return keys;
}

bool AskAndDeleteDatesOrToDos(bool iToDos, const QList<int>& iNumbers)
{
    // Nothing selected counts as not asked: no question appears and the caller has nothing to
    // reload.
    if (iNumbers.isEmpty())
        return false;
    const QString question = iToDos
        ? TranslateText(QStringLiteral("Wirklich löschen? Die Aufgaben werden für alle Teilnehmer gelöscht."))
        : TranslateText(QStringLiteral("Wirklich löschen? Die Termine werden für alle Teilnehmer gelöscht."));
    if (!AskYesNo(question, TranslateText(QStringLiteral("Bestätigung"))))
        return false;
    IBTransaction* tr = MainConnector.Transaction;
    // The rights are read after the confirmation, so the creator rule works with their state at
    // the time of deleting and not when the window opened.
    const QList<int> skipped = DeleteDatesOrToDos(tr, CurrentMANDAT, iToDos, iNumbers, MainConnector.User,
                                                  ReadDateRights(tr, CurrentMANDAT));
    if (!skipped.isEmpty())
        ShowMessage(TranslateFormat(
            QStringLiteral("%s Datensätze wurden von Benutzern angelegt, für die Sie keine Schreibrechte haben."),
            {int(skipped.size())}));
    // True means confirmed, not that rows are gone: it is also returned when every number was
    // skipped.
    return true;
}

TGridColumn* AddHistoryColumn(TGridTableView* iView, const QString& iViewName, const char* iField,
                              const char* iCaption, bool iShown)
{
    // The width depends on the field name alone, so a field has the same width in each view that
    // shows it. The first set that holds the name decides; a name in none of them keeps the width
    // the new column came with.
    static const QSet<QString> wide = {"CALC_Name", "CAPTIO", "AUFTXT", "DOKTXT", "KALTXT", "TEXTXT", "EMASUB",
                                       "EMAFRO", "EMAREC", "REFTXT", "REFNAM", "PRJTXT", "FOLTXT", "ERGTHE"};
    static const QSet<QString> times = {"TERSTR", "TEREND", "EMADAT", "REFDAT"};
    static const QSet<QString> ratings = {"BEWERT", "REFBEW", "EMABEW"};
    static const QSet<QString> flags = {"ISERLE", "ISVORL", "ISACTI", "PRIVAT", "CALC_HASREC", "CALC_ALLDAY", "EMAUNR"};
    const QString field = QLatin1String(iField);
    // The column's name joins both parts: "Grid1TERNUMView" and "CAPTIO" give
    // "Grid1TERNUMViewCAPTIO", which keeps columns of the same field apart between views.
    TGridColumn* c = iView->CreateColumn(iViewName + field, field);
    c->Caption = QString::fromUtf8(iCaption);
    c->Visible = iShown;
    c->Editing = false;
    if (wide.contains(field))
        c->Width = 200;
    else if (times.contains(field))
        c->Width = 130;
    else if (ratings.contains(field))
        c->Width = 160;
    if (flags.contains(field))
        c->Kind = TGridColumnKind::CheckBox;
    return c;
}

void SetHistoryFormats(TDataSet* iDataSet)
{
    static const std::pair<const char*, const char*> formats[] = {
        {"FAKNET", "#,###,##0.00"},       {"FAKBRT", "#,###,##0.00"},           {"ERFWAH", "#,###,##0.## %"},
        {"UMSHOC", "#,###,##0"},          {"PLN_ZEISTD", "#,###,##0.00 Std"}, {"IST_ZEISTD", "#,###,##0.00 Std"},
        {"ABW_ZEISTD", "#,###,##0.00 Std"}, {"PZT_ZEISTD_BarGraphNeg", "#,###,##0.0 %"}};
    // One table serves all tabs: fields that the current query does not return are passed over, so
    // no tab needs a list of its own.
    for (const auto& [field, format] : formats)
        if (TField* f = iDataSet->FindField(QLatin1String(field)))
            f->DisplayFormat = QLatin1String(format);
}

void SetHistoryCodeColumns(TGridTableView* iView)
{
    // Does nothing for a view without the column, so one call fits different tabs. The items are
    // cleared first, which keeps a second call from doubling them, and each text is translated on
    // a copy.
    const auto combo = [iView](const char* iField, const QList<TGridImageItem>& iItems, const QList<QPixmap>* iImages) {
        TGridColumn* c = iView->ColumnByFieldName(QLatin1String(iField));
        if (!c)
            return;
        c->Kind = TGridColumnKind::ImageComboBox;
        c->Items.clear();
        for (TGridImageItem item : iItems) {
            item.Description = TranslateText(item.Description);
            c->Items.append(item);
        }
        c->Images = iImages;
    };
    // Without the layout form the columns still get their texts, only no pictures. The picture
    // lists are passed as pointers into that form, so it has to outlive the views.
    const TGlobal_Layout_Form* layout = Global_Layout_Form;
    combo("DOKTYP",
          {{QStringLiteral("FIL"), QStringLiteral("Datei"), 0},
           {QStringLiteral("LNK"), QStringLiteral("Dateiverweis"), 1},
           {QStringLiteral("WEB"), QStringLiteral("Webseite"), 2},
           {QStringLiteral("INF"), QStringLiteral("Notiz"), 3}},
          layout ? &layout->ImageListDocument : nullptr);
    combo("FAKTYP", {{QStringLiteral("ANG"), QStringLiteral("Angebot"), -1}, {QStringLiteral("REC"), QStringLiteral("Rechnung"), -1}},
          nullptr);
    combo("FAKART", {{QStringLiteral("VER"), QStringLiteral("Verkauf"), 0}, {QStringLiteral("EIN"), QStringLiteral("Einkauf"), 1}},
          layout ? &layout->ImageListInvoice1 : nullptr);
    // The status words of the invoice picker; an open invoice with the
    // invoice list's picture.
    QList<TGridImageItem> states;
    for (const TInvoiceStatus& status : InvoiceStatuses())
        states.append({status.Code, status.Text, status.Code == QLatin1String("REC_OFF") ? 1 : status.Picture});
    combo("FAKSTA", states, layout ? &layout->ImageListInvoice2 : nullptr);
}

void AddHistoryLinks(TtrFunctionPanel* iPanel, bool iOverallList)
{
    QList<TtrFunctionPanel::TLink> links = {{"System", 0, "Print", "Drucken", UserRIGEXP},
                                            {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                            {"Ansicht", 2, "EditFields", "Anpassen"},
                                            {"Ansicht", 3, "Report", "Bericht"},
                                            {"Ansicht", 4, "ExpandCollapse", "Auf-/zuklappen"},
                                            {"Ansicht", 5, "Filter", "Filter ein-/ausblenden"},
                                            {"Ansicht", 6, "EmptyTabs", "Leere Reiter ein-/ausblenden"},
                                            {"Ansicht", 7, "ShowRecord", "Datensatz zeigen"},
                                            {"Ansicht", 8, "Find", "Suchen"},
                                            {"Bearbeiten", 9, "New", "Neu"},
                                            {"Bearbeiten", 10, "Edit", "Ändern"},
                                            {"Bearbeiten", 11, "Delete", "Löschen"}};
    // The running number closes the gap when the overall list is left out: with it the last three
    // links get 12, 13 and 14, without it the last two get 12 and 13.
    int image = 12;
    if (iOverallList)
        links.append({"Optionen", image++, "DateList", "Gesamtübersicht"});
    links.append({"Optionen", image++, "ItemToFolder", "In Sammelmappe einfügen", UserMODARC});
    links.append({"Fenster", image, "Exit", "Schliessen"});
    iPanel->AddLinks(links);
}

// The three lists go by the same index: entry i of iTabs describes view i and level i, so iViews
// needs at least as many entries as iTabs.
void UpdateHistoryTabs(TGrid* iGrid, const QList<TGridTableView*>& iViews, const QList<THistoryTabState>& iTabs,
                       bool iEmptyTabs)
{
    // Remembered before the loop, because showing and hiding levels can move the active one; the
    // end of the function puts it back if it is still visible.
    const int active = iGrid->ActiveLevel();
    for (int i = 0; i < iTabs.size(); ++i) {
        const THistoryTabState& tab = iTabs.at(i);
        QString caption = TranslateFormat(tab.Pattern, {tab.Count});
        if (!tab.Error.isEmpty())
            caption += QStringLiteral(" !");
        iGrid->SetLevelCaption(i, caption);
        iViews.at(i)->setToolTip(tab.Error);
        // An allowed tab with 0 rows and no error is hidden unless iEmptyTabs is set; with an
        // error it stays visible, so that the failure can be noticed.
        iGrid->SetLevelVisible(i, tab.Allowed && (iEmptyTabs || tab.Count > 0 || !tab.Error.isEmpty()));
    }
    if (!iGrid->LevelVisible(active)) {
        int first = 0;
        for (int i = 0; i < iTabs.size(); ++i)
            if (iGrid->LevelVisible(i)) {
                first = i;
                break;
            }
        iGrid->SetActiveLevel(first);
    } else if (iGrid->ActiveLevel() != active) {
        iGrid->SetActiveLevel(active);
    }
}

QVariant HistoryFocusedKey(const TDataSet* iDataSet, const QString& iKeyField)
{
    // The empty result is a null QVariant, which ReturnToHistoryKey takes as nothing to do, so the
    // two can be paired without a check between them.
    if (!iDataSet || !iDataSet->Active() || iDataSet->IsEmpty())
        return {};
    return iDataSet->FieldByName(iKeyField)->Value();
}

void ReturnToHistoryKey(TDataSet* iDataSet, const QString& iKeyField, const QVariant& iKey)
{
    if (!iDataSet->Active() || iKey.isNull())
        return;
    if (!iDataSet->Locate(iKeyField, iKey))
        iDataSet->First();
}
