#pragma once
// The frame of the analysis windows: working windows that count or sum the
// records of one area with a grouped select they build themselves, narrowed
// by a filter panel, and show the result as a chart on the first page
// ("Verteilung" or "Verlauf") and as a read-only grid on the page "Werte".
//
// How a member window uses it:
//
//   class TAN_Xyz_Form : public TAN_AnalysisForm {
//   public:
//       explicit TAN_Xyz_Form(QWidget* parent = nullptr)
//           : TAN_AnalysisForm(QStringLiteral("AN_Xyz"), "Xyz Verteilung", parent)
//       {
//           BuildAnalysisLayout("Verteilung");      // filter panel, pages, Grid1, Chart1
//           T_XY00001 = AddQuery("T_XY00001");      // main query (the first one added)
//           ... calculated fields, Grid1View = AddGridView(T_XY00001, "KEYVAL"), columns ...
//           RadioGroup = AddRadioGroup("RadioGroup", "RadioIndex", {{"Anrede", "ANREDE"}, ...}, 5, true);
//           FinishAnalysisWindow(AnalysisLinks(true, true), {FilterANREDE_1, ...});
//       }
//       // The grouped select for the settings, callable without a window
//       // (tests, benchmarks): static QString ReportSQL(const QString& iValue, int iMANDAT);
//   protected:
//       void UpdateReport() override
//       {
//           OpenAnalysisQuery(T_XY00001, ReportSQL(RadioGroup->Value(), CurrentMANDAT));
//           FillPie(Chart1, ReadChartPoints(T_XY00001, "CALC_KEYTXT", "KEYCNT"));
//           Chart1->SetTitle(...);
//       }
//   };
//
// The frame does the rest: the function panel and its links (Print and
// Export of the active page, EditFields, Report, ShowRecord, Find, Update,
// Exit), the keys (F8, F9, F10, F12), the saved reports, the automatic
// update (off: a filter or grouping change closes the queries and empties
// the chart titles until "Aktualisieren" or F12), the stored settings
// ("ActivePage", "FilterVisible", "FilterHeight", the radio indexes, window
// size, grid and chart layouts) and the print layout. A radio group that
// groups reloads (through AutoUpdateReport) only while the window is
// visible, so restoring its index at creation loads nothing; a radio group
// that only switches the values of the chart runs its switch and no query.
//
// Nothing is read into the program but the grouped rows: every count and
// sum is the database's.
#include "core/layout/trControls.h"
#include "core/util/Money.h"
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QGroupBox>
#include <QList>
#include <QString>
#include <QVariant>
#include <QStringList>

#include <functional>
#include <initializer_list>

class IBQuery;
class QButtonGroup;
class QTabWidget;
class QVBoxLayout;
class TCampaignChart;
class TFilterItem;
class TGridColumn;
class TGridTableView;

// A share of a total, rounded half to even at 4 decimals (0.3333 for a
// third); 0 when the total is 0.
Money AnalysisShare(Money iPart, Money iTotal);

// The lines of an analysis select: each literal one line; the tenant
// condition is its literal followed by the tenant number as digits; a
// filter fragment (an item's QueryA, QueryB, ...) one line, empty ones left
// out.
class TAnalysisSQL {
public:
    TAnalysisSQL& Add(const QString& iLine);
    TAnalysisSQL& Add(std::initializer_list<const char*> iLines);
    TAnalysisSQL& AddTenant(const QString& iLiteral, int iMANDAT);
    // The fragment of each item for the alias ('A', 'B', 'C'; 0 for the
    // unqualified Query), in order; items not made are left out.
    TAnalysisSQL& AddFilters(std::initializer_list<const TFilterItem*> iItems, char iAlias);
    TAnalysisSQL& AddFilters(const QList<const TFilterItem*>& iItems, char iAlias);
    const QStringList& Lines() const { return m_lines; }
    QString Text() const { return m_lines.join(QLatin1Char('\n')); }

private:
    QStringList m_lines;
};

// The fragment of an item for an alias (0: unqualified); empty for no item.
QString FilterFragment(const TFilterItem* iItem, char iAlias);

// A radio group of items with a caption and a value each, in columns.
class TAN_RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    struct TItem {
        const char* Caption;
        const char* Value;
    };
    TAN_RadioGroup(const QString& iName, const QList<TItem>& iItems, int iColumns, QWidget* parent = nullptr);

    int Count() const { return int(m_values.size()); }
    // -1 when none is chosen.
    int ItemIndex() const;
    // Out of range: none chosen. Emits Changed when the choice changes.
    void SetItemIndex(int iIndex);
    // The value of the chosen item; empty when none is chosen.
    QString Value() const;
    QString ValueAt(int iIndex) const { return m_values.value(iIndex); }
    // The (translated) caption of the chosen item.
    QString ItemCaption() const;

signals:
    void Changed(int iIndex);

private:
    QButtonGroup* m_buttons;
    QStringList m_values;
};

// A point of a chart: its caption and value (for the drawing), and the value
// as read (an amount exactly, for the texts written at it).
struct TChartPoint {
    QString Label;
    double Value = 0;
    QVariant Exact;
};

// The rows of an open dataset as chart points, in the dataset's order
// (fetches its rows: an analysis holds only its grouped rows).
QList<TChartPoint> ReadChartPoints(TDataSet* iDataSet, const QString& iLabelField, const QString& iValueField);
// A slice's label: its caption and its share of iTotal in percent with
// iDecimals places, escaped for the chart's rich text ("<Ohne>" stays a word).
QString PieSliceLabel(const QString& iCaption, double iValue, double iTotal, int iDecimals);
// A flat pie without legend, its slices labelled with caption and percentage.
void FillPie(TCampaignChart* iChart, const QList<TChartPoint>& iPoints);
// A bar series: its name (shown in a legend), values per category, colour
// (invalid: the chart's palette), the exact values (as read) the texts on
// the bars are written from (none: from Values), and the number format of
// those texts (empty: "#,##0"; amounts "#,##0.00").
struct TChartBars {
    QString Name;
    QList<double> Values;
    QColor Color;
    QVariantList Exact;
    QString Format;
};
// Bars per category with their values written on them (in the series'
// format and the users' locale, the exact value rounded once: "#,##0"
// writes "2.978.608"); the
// legend shown as iLegend says (at the bottom). The categories are
// labelled only as densely as their captions fit side by side (every one,
// else every 2nd, 3rd, 4th, 6th, 12th, ...), and the values written only
// while a category is as wide as the widest of them; a change of the
// chart's width fits both again.
void FillBars(TCampaignChart* iChart, const QStringList& iCategories, const QList<TChartBars>& iSeries, bool iLegend);
// Empties the chart: no series, no title.
void ClearChart(TCampaignChart* iChart);

class TAN_AnalysisForm : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    ~TAN_AnalysisForm() override;

    QTabWidget* PageControl = nullptr;
    QWidget* TabGraph = nullptr;
    QWidget* TabData = nullptr;
    QWidget* PanelBottom = nullptr;
    TCampaignChart* Chart1 = nullptr;
    TGridTableView* Grid1View = nullptr;

    // The window's queries; the first is the one the grid shows.
    const QList<IBQuery*>& Queries() const { return m_queries; }
    // With the automatic update on, UpdateReport; otherwise the queries
    // closed and the chart titles empty until "Aktualisieren" or F12.
    void AutoUpdateReport();
    // The queries read again with the current settings and filter values,
    // the charts filled.
    virtual void UpdateReport() = 0;

    // The links of the members with a grid: "System" ("Drucken",
    // "Exportieren", with the export right), "Ansicht" ("Anpassen",
    // "Bericht", with iShowRecord "Datensatz zeigen", with iFind "Suchen"),
    // "Fenster" ("Aktualisieren" while the automatic update is off,
    // "Schliessen"); pictures numbered in that order from 0.
    static QList<TtrFunctionPanel::TLink> AnalysisLinks(bool iShowRecord, bool iFind);

    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;
    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    // iKey: the unit name ("AN_AddressMasterData"); the window's name is
    // iKey + "_Form". iCaption untranslated.
    TAN_AnalysisForm(const QString& iKey, const char* iCaption, QWidget* parent);

    // --- building, in this order
    // The filter panel (default height iFilterHeight), the page control
    // with TabGraph (iGraphCaption, holding Chart1) and TabData ("Werte",
    // holding Grid1), the function panel at the right.
    void BuildAnalysisLayout(const char* iGraphCaption, int iFilterHeight = 90);
    // A read-only query on the main connection named iName, its data
    // source iName + "_Data"; the first one is the grid's.
    IBQuery* AddQuery(const QString& iName);
    // The grid's table view on the query ("Grid1View", level "Tabelle"):
    // no editing, grouping or group box; row indicator and footer; keyed by
    // iKeyField.
    TGridTableView* AddGridView(IBQuery* iQuery, const QString& iKeyField);
    // A read-only column of the view for a field.
    TGridColumn* AddColumn(const QString& iField, bool iVisible = true);
    // A widget in the row "PanelBottom" below the pages (radio groups),
    // left to right in the order added.
    void AddBelowPages(QWidget* iWidget, int iStretch = 0);
    // A further chart (windows with two), kept like Chart1.
    TCampaignChart* AddChart(const QString& iName, QWidget* iParent);
    // A radio group whose chosen index is kept as iSetting ("RadioIndex").
    // With iGrouping its change runs AutoUpdateReport while the window is
    // visible; otherwise it runs iSwitch (no query). Placed by the member.
    TAN_RadioGroup* AddRadioGroup(const QString& iName, const QString& iSetting, const QList<TAN_RadioGroup::TItem>& iItems,
                                  int iColumns, bool iGrouping, const std::function<void()>& iSwitch = {});
    // The links, the filter panel with its items (in panel order), size,
    // settings, layouts, translation, print layout, and AutoUpdateReport.
    void FinishAnalysisWindow(const QList<TtrFunctionPanel::TLink>& iLinks, const QList<TFilterItem*>& iItems);

    // --- running
    // Closes the query, sets its text and opens it; the grid keeps the row
    // it was on (by its key) where that row is still there.
    void OpenAnalysisQuery(IBQuery* iQuery, const QString& iSQL);
    // The queries closed and the chart titles emptied; a member with more
    // to empty adds it.
    virtual void CloseReport();
    // The field "Suchen" searches (the caption column); empty: all fields.
    virtual QString FindField() const { return {}; }

    // --- the list window base
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { UpdateReport(); }
    bool AutoUpdate() const override;
    void CloseList() override { CloseReport(); }
    void ReportLoaded() override;
    QStringList FindFields() const override;
    QString FindDefault() const override { return FindField(); }
    QString PrintTitle() const override;
    void ReadListSettings() override;
    void WriteListSettings() override;

private:
    struct TRadio {
        TAN_RadioGroup* Group;
        QString Setting;
    };
    bool ChartPageActive() const;
    TCampaignChart* ActiveChart() const;

    QList<IBQuery*> m_queries;
    QList<TCampaignChart*> m_charts;
    QList<TRadio> m_radios;
    QVBoxLayout* m_column = nullptr;
    int m_filterHeight = 90;
    bool m_creating = true;
};
