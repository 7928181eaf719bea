/*
 * Runs the project status statement and turns its rows into chart points. UpdateReport opens the
 * query and fills the charts, while a tab change only calls FillCharts, which reads the open query
 * again without running the statement.
 */
#include "marketing/analyses/AN_ProjectState.h"

#include "core/util/Tenant.h"
#include "platform/ib/IBQuery.h"

#include <QTabBar>

TAN_ProjectState_Form::TAN_ProjectState_Form(QWidget* parent)
    : TAN_StateForm(QStringLiteral("AN_ProjectState"), "Projekt Status", {"Anzahl", "Potential"}, parent)
{
    T_PJ00001 = AddQuery(QStringLiteral("T_PJ00001"));
    FinishAnalysisWindow(AnalysisLinks(false, false), ProjectStateFilterItems());
}

TAN_ProjectState_Form::~TAN_ProjectState_Form() = default;

void TAN_ProjectState_Form::UpdateReport()
{
    OpenAnalysisQuery(T_PJ00001, ProjectStateSQL(CurrentMANDAT).join(QLatin1Char('\n')));
    FillCharts();
}

void TAN_ProjectState_Form::FillCharts()
{
    if (!T_PJ00001->Active())
        return;
    // Keyed by the trimmed status, because ProjectStatePoints looks the rows up by bare codes such
    // as "RUN"; a key with padding would not be found and its bar would show 0.
    QHash<QString, TProjectStateRow> rows;
    const int status = T_PJ00001->FieldByName(QStringLiteral("STATUS"))->Index();
    const int count = T_PJ00001->FieldByName(QStringLiteral("PRJCNT"))->Index();
    const int potential = T_PJ00001->FieldByName(QStringLiteral("PLN_GESEXT"))->Index();
    for (int row = 0; row < T_PJ00001->RecordCount(); ++row)
        rows.insert(T_PJ00001->RowValue(row, status).toString().trimmed(),
                    {T_PJ00001->RowValue(row, count).toInt(),
                     Money::FromValue(T_PJ00001->RowValue(row, potential))});
    // Index 1 is the second caption given to the base constructor, "Potential".
    const bool byPotential = TabControl->currentIndex() == 1;
    ShowPoints(ProjectStatePoints(rows, byPotential), ProjectStateTitles(byPotential));
}
