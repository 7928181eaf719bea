// The scheduler view: the arithmetic as plain functions (events side by side,
// moved and resized times, the days of each view), and the view itself over a
// memory storage: columns per resource or merged, moving and resizing by
// mouse with the vetoes, keys, in-place creation, the layout control and
// printing onto a page.
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "platform/grid/Global_ViewLayout.h"
#include "platform/scheduler/DateNavigator.h"
#include "platform/scheduler/Recurrence.h"
#include "platform/scheduler/SchedulerDialogs.h"
#include "platform/scheduler/SchedulerGeometry.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/scheduler/SchedulerView.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

// Makes the enum known to QVariant, which addColumn and QFETCH in the viewDays test need. It has
// to stand outside the unnamed namespace and before the first use as a column type.
Q_DECLARE_METATYPE(TSchedulerViewMode)

namespace {
// Reads the text as local time. A text that does not match the pattern exactly gives an invalid
// QDateTime, so the tables must keep to the full "2026-03-02 10:00" form.
QDateTime At(const char* text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm")); }

// A day view of Monday 2 March 2026 over a storage of its own, built anew in each test that needs
// a view. The storage is declared before the view, so it is destroyed after it and the view's
// pointer to it stays valid to the end.
struct ViewFixture {
    TSchedulerStorage storage;
    TSchedulerView view;
    ViewFixture()
    {
        // The order of adding matters: Anna is index 0 and Bert index 1 in the lists
        // ShownResources is checked against.
        storage.AddResource(QStringLiteral("ANNA"), QStringLiteral("Anna"));
        storage.AddResource(QStringLiteral("BERT"), QStringLiteral("Bert"));
        storage.AddResource(QStringLiteral("CARL"), QStringLiteral("Carl"), false); // not visible
        view.SetStorage(&storage);
        view.resize(900, 700);
        view.GoToDate(QDate(2026, 3, 2), TSchedulerViewMode::vmDay); // a Monday
        view.show();
        // The scroll position counts steps of the time scale, so at 30 minutes 08:00 is step 8 *
        // 60 / 30 = 16. This brings the morning events into the viewport, where the mouse can
        // reach them. A scroll bar clamps its value to its range, so this comes after sizing and
        // showing.
        view.verticalScrollBar()->setValue(8 * 60 / view.TimeScale());
    }
    // Creates an event, fills it completely and posts it once. The tests keep the returned pointer
    // to ask for its rectangle and to read its times after a drag. Finish is exclusive: a
    // whole-day event on 3 March alone finishes on 4 March at 00:00.
    TSchedulerEventPtr Add(const char* caption, const char* start, const char* finish, const QString& resource,
                           bool allDay = false)
    {
        auto e = storage.CreateEvent();
        e->Caption = QString::fromUtf8(caption);
        e->Start = At(start);
        e->Finish = At(finish);
        e->ResourceID = resource;
        e->SetAllDay(allDay);
        storage.PostEvent(e);
        return e;
    }
};
} // namespace

// Qt Test runs the private slots in the order declared and calls a test once per row of the slot
// with the same name plus _data. A renamed test must take its _data slot along, or its QFETCH
// finds no columns.
class TestSchedulerView : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void sideBySide_data();
    void sideBySide();
    void movedAndResizedTimes_data();
    void movedAndResizedTimes();
    void viewDays_data();
    void viewDays();
    void monthCell_data();
    void monthCell();
    void monthBarPieces_data();
    void monthBarPieces();
    void stackInLanes_data();
    void stackInLanes();
    void timelineHourStep_data();
    void timelineHourStep();
    void monthBarsGroupingAndWeekend();
    void yearBars();
    void columnsPerResourceOrMerged();
    void dragMovesAndResizesUnlessVetoed();
    void keysAndInplaceCreation();
    void layoutControlAndPrinting();
    void dateNavigatorAndGoTo();
};

void TestSchedulerView::sideBySide_data()
{
    QTest::addColumn<QList<int>>("intervals"); // start, finish pairs
    QTest::addColumn<QString>("expected"); // column/columns per interval
    // Intervals are half-open: one ending at 10 and one starting at 10 do not overlap, so both get
    // the full width.
    QTest::newRow("apart") << QList<int>{0, 10, 10, 20} << "0/1 0/1";
    QTest::newRow("overlapping pair") << QList<int>{0, 10, 5, 15} << "0/2 1/2";
    // The third starts at 10, just when the first ends, so it goes back to column 0. It still
    // counts 2 columns, because the second (5 to 15) links all three into one group.
    QTest::newRow("third reuses a column") << QList<int>{0, 10, 5, 15, 10, 20} << "0/2 1/2 0/2";
    // The first three overlap between 5 and 10 and need three columns. The one at 40 starts after
    // the last of them ended at 30, so a new group begins with one column.
    QTest::newRow("three at once, then alone") << QList<int>{0, 30, 0, 10, 5, 20, 40, 50} << "0/3 1/3 2/3 0/1";
    // Two events without length at the same moment would not overlap by half-open arithmetic, yet
    // they must not cover each other, so they are placed as if they did.
    QTest::newRow("no length counts") << QList<int>{5, 5, 5, 5} << "0/2 1/2";
}

void TestSchedulerView::sideBySide()
{
    QFETCH(QList<int>, intervals);
    QFETCH(QString, expected);
    std::vector<std::pair<qint64, qint64>> spans;
    // Takes the flat list two numbers at a time, so each row needs an even count.
    for (int i = 0; i < intervals.size(); i += 2)
        spans.emplace_back(intervals[i], intervals[i + 1]);
    QStringList out;
    // The slots come back in the order of the intervals given, which lets the expected text list
    // them by position.
    for (const TEventSlot& s : LayoutSideBySide(spans))
        out << QStringLiteral("%1/%2").arg(s.Column).arg(s.Columns);
    QCOMPARE(out.join(QLatin1Char(' ')), expected);
}

void TestSchedulerView::movedAndResizedTimes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("wholeDays");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("finish");
    // The event is 2026-03-02 10:00 to 11:30, grabbed at 10:30; scale 30 minutes.
    QTest::newRow("move down an hour") << "move" << "2026-03-02 11:40" << false << "2026-03-02 11:00" << "2026-03-02 12:30";
    // The grab offset counts across days too: the pointer at 08:00 was half an hour into the
    // event, so the start is 07:30.
    QTest::newRow("move to another day") << "move" << "2026-03-04 08:00" << false << "2026-03-04 07:30" << "2026-03-04 09:00";
    // With whole days the target's time of day is ignored. The event goes on by the three days
    // between 2 and 5 March and keeps 10:00, although the target says 00:00.
    QTest::newRow("move whole days keeps the time") << "move" << "2026-03-05 00:00" << true << "2026-03-05 10:00"
                                                    << "2026-03-05 11:30";
    // Where summer time begins on 29 March, the four weeks are an hour short in elapsed time. The
    // shift therefore has to be made on the date and clock time; adding elapsed seconds would end
    // at 11:00 instead of 10:00. In a time zone without that change the row passes either way.
    QTest::newRow("move over a daylight-saving change") << "move" << "2026-03-30 10:30" << false << "2026-03-30 10:00"
                                                        << "2026-03-30 11:30";
    QTest::newRow("finish later") << "finish" << "2026-03-02 13:10" << false << "2026-03-02 10:00" << "2026-03-02 13:00";
    // The target lies before the start. The finish is held at start plus one step, 10:00 + 30
    // minutes, so the event never turns round or loses its length.
    QTest::newRow("finish not before one step") << "finish" << "2026-03-02 08:00" << false << "2026-03-02 10:00"
                                                << "2026-03-02 10:30";
    // 08:20 goes to 08:30, the nearest step, not down to 08:00.
    QTest::newRow("start earlier") << "start" << "2026-03-02 08:20" << false << "2026-03-02 08:30" << "2026-03-02 11:30";
    // The mirror case: the start may go no later than one step before the finish, 11:30 - 30
    // minutes = 11:00.
    QTest::newRow("start not after one step") << "start" << "2026-03-02 12:00" << false << "2026-03-02 11:00"
                                              << "2026-03-02 11:30";
    // The date of the finish follows the target while its time stays 11:30. Taking 00:00 from the
    // target would cut the last day off.
    QTest::newRow("finish by whole days") << "finish" << "2026-03-04 00:00" << true << "2026-03-02 10:00"
                                          << "2026-03-04 11:30";
}

void TestSchedulerView::movedAndResizedTimes()
{
    QFETCH(QString, action);
    QFETCH(QString, to);
    QFETCH(bool, wholeDays);
    QFETCH(QString, start);
    QFETCH(QString, finish);
    const TEventTimes event{At("2026-03-02 10:00"), At("2026-03-02 11:30")};
    const QDateTime target = At(to.toLatin1());
    TEventTimes t;
    // A move needs the point where the event was grabbed, here half an hour after its start, to
    // keep it under the pointer. A resize needs the target alone. Any action text other than
    // "move" and "start" is taken as "finish".
    if (action == QLatin1String("move"))
        t = MovedTimes(event, At("2026-03-02 10:30"), target, 30, wholeDays);
    else
        t = ResizedTimes(event, action == QLatin1String("start") ? TResizeEdge::reStart : TResizeEdge::reFinish, target,
                         30, wholeDays);
    QCOMPARE(t.Start, At(start.toLatin1()));
    QCOMPARE(t.Finish, At(finish.toLatin1()));
}

void TestSchedulerView::viewDays_data()
{
    QTest::addColumn<TSchedulerViewMode>("mode");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("days"); // first - last (count)
    QTest::addColumn<QString>("next");
    QTest::newRow("day") << TSchedulerViewMode::vmDay << "2026-03-04" << "2026-03-04 - 2026-03-04 (1)" << "2026-03-05";
    QTest::newRow("working week") << TSchedulerViewMode::vmWorkWeek << "2026-03-04" << "2026-03-02 - 2026-03-06 (5)"
                                  << "2026-03-11";
    // 8 March is a Sunday. Weeks begin on Monday here, so it is the last day of its week, not the
    // first of the next.
    QTest::newRow("week") << TSchedulerViewMode::vmWeek << "2026-03-08" << "2026-03-02 - 2026-03-08 (7)" << "2026-03-15";
    // 1 March is a Sunday, so the grid begins on Monday 23 February and runs six full weeks, 42
    // days, to 5 April. The step goes to the first of the next month rather than to 15 April, so a
    // day missing in a shorter month cannot arise.
    QTest::newRow("month in whole weeks") << TSchedulerViewMode::vmMonth << "2026-03-15" << "2026-02-23 - 2026-04-05 (42)"
                                          << "2026-04-01";
    QTest::newRow("year") << TSchedulerViewMode::vmYear << "2026-03-15" << "2026-01-01 - 2026-12-31 (365)" << "2027-01-01";
}

void TestSchedulerView::viewDays()
{
    QFETCH(TSchedulerViewMode, mode);
    QFETCH(QString, date);
    QFETCH(QString, days);
    QFETCH(QString, next);
    const QDate d = QDate::fromString(date, Qt::ISODate);
    // The seven flags are the working days from Monday to Sunday. They decide the working week:
    // five are set, hence 2 to 6 March.
    const std::vector<QDate> list = ViewDays(mode, d, 1, {true, true, true, true, true, false, false});
    QCOMPARE(QStringLiteral("%1 - %2 (%3)")
                 .arg(list.front().toString(Qt::ISODate), list.back().toString(Qt::ISODate))
                 .arg(list.size()),
             days);
    QCOMPARE(StepViewDate(mode, d, 1, 1).toString(Qt::ISODate), next);
}

void TestSchedulerView::monthCell_data()
{
    QTest::addColumn<int>("day");     // from the first Monday
    QTest::addColumn<int>("slot");    // of 2 resources
    QTest::addColumn<bool>("byDate");
    QTest::addColumn<bool>("compress");
    QTest::addColumn<QString>("cell"); // row column/columns half
    // By resource each one has a block of seven columns, so day 2 of the second is 1 * 7 + 2 = 9
    // of 14.
    QTest::newRow("by resource, second block") << 2 << 1 << false << false << "0 9/14 0";
    // By date each day has one column per resource, so the same cell is 2 * 2 + 1 = 5 of 14.
    QTest::newRow("by date, inside the day") << 2 << 1 << true << false << "0 5/14 0";
    QTest::newRow("second week Sunday") << 13 << 0 << false << false << "1 6/14 0";
    // Compressing leaves six columns a week, 12 for two resources. Saturday and Sunday share
    // column 5, and the last number tells them apart: 0 is a whole cell, 1 the upper half, 2 the
    // lower.
    QTest::newRow("Saturday compressed: upper half") << 5 << 0 << false << true << "0 5/12 1";
    QTest::newRow("Sunday compressed: lower half") << 6 << 0 << false << true << "0 5/12 2";
    // Both rules together: the shared weekend is day column 5, so the second resource gets 5 * 2 +
    // 1 = 11 of 12.
    QTest::newRow("Sunday compressed by date") << 6 << 1 << true << true << "0 11/12 2";
    QTest::newRow("second resource's Monday compressed") << 0 << 1 << false << true << "0 6/12 0";
}

void TestSchedulerView::monthCell()
{
    QFETCH(int, day);
    QFETCH(int, slot);
    QFETCH(bool, byDate);
    QFETCH(bool, compress);
    QFETCH(QString, cell);
    const TMonthCell c = MonthCell(day, slot, 2, byDate, compress);
    QCOMPARE(QStringLiteral("%1 %2/%3 %4").arg(c.Row).arg(c.Column).arg(c.Columns).arg(c.Half), cell);
}

void TestSchedulerView::monthBarPieces_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("byDate");
    QTest::addColumn<bool>("compress");
    QTest::addColumn<QString>("pieces");
    QTest::newRow("one run") << 1 << 6 << false << false << "1-6";
    // A bar can run on only through cells that lie next to each other at full height. Thursday and
    // Friday stay one piece; Saturday and Sunday are stacked halves and get one each.
    QTest::newRow("weekend compressed apart") << 3 << 6 << false << true << "3-4 5-5 6-6";
    QTest::newRow("weekdays only, compressed") << 0 << 4 << false << true << "0-4";
    // By date the other resources' columns lie between one day and the next, so a bar cannot join
    // two days even without compressing.
    QTest::newRow("by date every day") << 2 << 4 << true << false << "2-2 3-3 4-4";
}

void TestSchedulerView::monthBarPieces()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, byDate);
    QFETCH(bool, compress);
    QFETCH(QString, pieces);
    QStringList out;
    for (const auto& [a, b] : MonthBarPieces(first, last, byDate, compress))
        out << QStringLiteral("%1-%2").arg(a).arg(b);
    QCOMPARE(out.join(QLatin1Char(' ')), pieces);
}

void TestSchedulerView::stackInLanes_data()
{
    QTest::addColumn<QList<int>>("runs"); // first, last pairs
    QTest::addColumn<QString>("lanes");
    QTest::newRow("apart share a lane") << QList<int>{0, 1, 2, 3} << "0 0";
    // Both ends of a run are inclusive days. 2-5 meets 0-3 and goes to lane 1; 4-6 begins after
    // day 3, so lane 0 is free again.
    QTest::newRow("overlap goes below") << QList<int>{0, 3, 2, 5, 4, 6} << "0 1 0";
    // Each run takes the first lane free over all its days, also when it comes later in the list
    // than runs further right. 1-2 shares day 1 with 0-6 in lane 0 and with 0-1 in lane 1, so it
    // gets lane 2.
    QTest::newRow("a gap below is taken") << QList<int>{0, 6, 0, 1, 3, 4, 1, 2} << "0 1 1 2";
}

void TestSchedulerView::stackInLanes()
{
    QFETCH(QList<int>, runs);
    QFETCH(QString, lanes);
    std::vector<std::pair<int, int>> spans;
    for (int i = 0; i < runs.size(); i += 2)
        spans.emplace_back(runs[i], runs[i + 1]);
    QStringList out;
    for (int lane : StackInLanes(spans))
        out << QString::number(lane);
    QCOMPARE(out.join(QLatin1Char(' ')), lanes);
}

void TestSchedulerView::timelineHourStep_data()
{
    QTest::addColumn<double>("dayWidth");
    QTest::addColumn<int>("step");
    QTest::newRow("wide: every hour") << 960.0 << 1;
    // An hour is 200 / 24 = 8.3 pixels wide here. Three hours give 25 pixels, which is enough,
    // while two would give under 17.
    QTest::newRow("every third hour") << 200.0 << 3;
    QTest::newRow("twice a day") << 50.0 << 12;
    // Twelve hours would be 20 pixels, too few, where the row above with 25 still fits. A step of
    // 24 means no hour inside the day is marked.
    QTest::newRow("too narrow: none") << 40.0 << 24;
}

void TestSchedulerView::timelineHourStep()
{
    QFETCH(double, dayWidth);
    QFETCH(int, step);
    QCOMPARE(TimelineHourStep(dayWidth, 24), step);
}

void TestSchedulerView::monthBarsGroupingAndWeekend()
{
    ViewFixture f;
    auto holiday = f.Add("Urlaub", "2026-03-03 00:00", "2026-03-07 00:00", QStringLiteral("ANNA"), true);
    auto anna = f.Add("Anna", "2026-03-12 09:00", "2026-03-12 10:00", QStringLiteral("ANNA"));
    auto bert = f.Add("Bert", "2026-03-12 09:00", "2026-03-12 10:00", QStringLiteral("BERT"));
    auto saturday = f.Add("Samstag", "2026-03-14 09:00", "2026-03-14 10:00", QStringLiteral("ANNA"));
    auto sunday = f.Add("Sonntag", "2026-03-15 09:00", "2026-03-15 10:00", QStringLiteral("ANNA"));
    // A layout carries view mode, grouping and time scale together, so the current one is read and
    // a single field changed. It is set before GoToDate because it still holds the day mode.
    TSchedulerLayout layout = f.view.SchedulerLayout();
    layout.Compress = false;
    f.view.SetSchedulerLayout(layout);
    f.view.GoToDate(QDate(2026, 3, 2), TSchedulerViewMode::vmMonth);
    // A bar across its days (Tuesday to Friday) in one piece.
    const QRect bar = f.view.EventRect(holiday);
    // Corners are tested one pixel inside the bar. Its last day is 6 March, since the finish on 7
    // March at 00:00 is exclusive.
    QCOMPARE(f.view.HitTest(bar.topLeft() + QPoint(1, 1)).Start.date(), QDate(2026, 3, 3));
    QCOMPARE(f.view.HitTest(bar.topRight() + QPoint(-1, 1)).Start.date(), QDate(2026, 3, 6));
    QCOMPARE(f.view.HitTest(bar.center()).Event, holiday);
    // Side by side: each resource its block of the week; by date: both in the day's cell.
    const int dayWidth = f.view.viewport()->width() / 7;
    QVERIFY(f.view.EventRect(bert).left() - f.view.EventRect(anna).left() > 2 * dayWidth);
    f.view.SetGrouping(TSchedulerGrouping::sgDate);
    QVERIFY(f.view.EventRect(bert).left() > f.view.EventRect(anna).left());
    QVERIFY(f.view.EventRect(bert).left() - f.view.EventRect(anna).left() < dayWidth);
    QCOMPARE(f.view.HitTest(f.view.EventRect(bert).center()).Resource.toString(), QStringLiteral("BERT"));
    // The weekend apart, then in one column: Saturday above Sunday.
    QVERIFY(f.view.EventRect(sunday).left() > f.view.EventRect(saturday).left());
    // Read again, not reused: the copy from above still says day view and the old grouping, and
    // setting it would undo both changes.
    layout = f.view.SchedulerLayout();
    layout.Compress = true;
    f.view.SetSchedulerLayout(layout);
    QCOMPARE(f.view.EventRect(sunday).left(), f.view.EventRect(saturday).left());
    QVERIFY(f.view.EventRect(sunday).top() > f.view.EventRect(saturday).bottom());
    QCOMPARE(f.view.HitTest(f.view.EventRect(sunday).center()).Start.date(), QDate(2026, 3, 15));
}

void TestSchedulerView::yearBars()
{
    ViewFixture f;
    auto trip = f.Add("Reise", "2026-03-10 00:00", "2026-03-13 00:00", QStringLiteral("ANNA"), true);
    f.view.GoToDate(QDate(2026, 3, 2), TSchedulerViewMode::vmYear);
    // A bar over the three days, under their numbers.
    const QRect bar = f.view.EventRect(trip);
    // An event without a place has an empty rectangle, whose corners would make the hit tests
    // below meaningless.
    QVERIFY(!bar.isEmpty());
    QCOMPARE(f.view.HitTest(bar.topLeft() + QPoint(1, 0)).Start.date(), QDate(2026, 3, 10));
    // 13 March at 00:00 is the exclusive finish, so the bar ends on the 12th.
    QCOMPARE(f.view.HitTest(bar.topRight() + QPoint(-1, 0)).Start.date(), QDate(2026, 3, 12));
}

void TestSchedulerView::columnsPerResourceOrMerged()
{
    ViewFixture f;
    auto anna = f.Add("Anna 1", "2026-03-02 09:00", "2026-03-02 10:00", QStringLiteral("ANNA"));
    auto anna2 = f.Add("Anna 2", "2026-03-02 09:30", "2026-03-02 10:30", QStringLiteral("ANNA"));
    auto bert = f.Add("Bert", "2026-03-02 09:00", "2026-03-02 10:00", QStringLiteral("BERT"));
    // Posted for the resource that is not visible: it must be absent while grouped and appear once
    // merged.
    auto carl = f.Add("Carl", "2026-03-02 09:00", "2026-03-02 10:00", QStringLiteral("CARL"));
    auto holiday = f.Add("Feiertag", "2026-03-02 00:00", "2026-03-03 00:00", QStringLiteral("ANNA"), true);
    QCOMPARE(f.view.ShownResources(), QList<int>({0, 1}));
    // Grouped: Anna's two overlapping events share her column, Bert's is in his.
    const QRect a1 = f.view.EventRect(anna), a2 = f.view.EventRect(anna2), b = f.view.EventRect(bert);
    QVERIFY(!a1.isEmpty() && !a2.isEmpty() && !b.isEmpty());
    QVERIFY(a1.right() < a2.left());
    QVERIFY(a2.right() < b.left());
    QVERIFY(f.view.EventRect(carl).isEmpty()); // an invisible resource has no column
    QVERIFY(f.view.EventRect(holiday).bottom() < a1.top()); // the all-day band
    TSchedulerView::THit hit = f.view.HitTest(b.center());
    QCOMPARE(hit.Event, bert);
    QCOMPARE(hit.Resource.toString(), QStringLiteral("BERT"));
    QCOMPARE(hit.Start.date(), QDate(2026, 3, 2));
    // 25 pixels below an event that ends at 10:00 is past the 10:00 row and inside the next. A hit
    // on an empty cell gives the start of that cell, hence 10:30. This depends on the row height
    // and on the view's own time scale, as the fixture sets neither.
    hit = f.view.HitTest(QPoint(b.center().x(), b.bottom() + 25));
    QVERIFY(!hit.Event);
    QCOMPARE(hit.Start, At("2026-03-02 10:30"));

    // Merged: one column for all; the overlapping events go side by side.
    f.view.SetGrouping(TSchedulerGrouping::sgNone);
    QVERIFY(f.view.IsMerged());
    // An empty list means that there are no resource columns, not that nothing is shown. The
    // events of invisible resources appear too, and a hit can name no resource.
    QVERIFY(f.view.ShownResources().isEmpty());
    QVERIFY(!f.view.EventRect(carl).isEmpty());
    QVERIFY(f.view.HitTest(f.view.EventRect(bert).center()).Resource.isNull());
    // Paging: one resource per page.
    f.view.SetGrouping(TSchedulerGrouping::sgResource);
    f.view.SetResourcesPerPage(1);
    QCOMPARE(f.view.ShownResources(), QList<int>({0}));
    // With paging the horizontal scroll bar chooses the first resource shown, so value 1 brings up
    // Bert.
    f.view.horizontalScrollBar()->setValue(1);
    QCOMPARE(f.view.ShownResources(), QList<int>({1}));
    // Every view lays out the events it shows.
    for (TSchedulerViewMode mode : {TSchedulerViewMode::vmWorkWeek, TSchedulerViewMode::vmWeek,
                                    TSchedulerViewMode::vmMonth, TSchedulerViewMode::vmTimeGrid}) {
        f.view.SetViewMode(mode);
        QVERIFY2(!f.view.EventRect(bert).isEmpty(), qPrintable(QString::number(int(mode))));
    }
    f.view.SetViewMode(TSchedulerViewMode::vmYear);
    QCOMPARE(f.view.VisibleDays().size(), size_t(365));
}

void TestSchedulerView::dragMovesAndResizesUnlessVetoed()
{
    ViewFixture f;
    // Set explicitly because the drag distances below are worked out for steps of 30 minutes.
    f.view.SetTimeScale(30);
    auto fixed = f.Add("Feiertag", "2026-03-02 12:00", "2026-03-02 13:00", QStringLiteral("ANNA"));
    auto movable = f.Add("Termin", "2026-03-02 09:00", "2026-03-02 10:00", QStringLiteral("ANNA"));
    TRecurrenceInfo daily;
    daily.Start = At("2026-03-02 15:00");
    daily.Kind = TRecurrenceKind::rkDaily;
    auto series = f.Add("Serie", "2026-03-02 15:00", "2026-03-02 15:30", QStringLiteral("ANNA"));
    // Add has posted it as a plain event, so after it is made a daily pattern it is posted a
    // second time for the storage to take up the series.
    series->EventType = TEventType::etPattern;
    series->RecurrenceInfo = EncodeRecurrenceInfo(daily);
    f.storage.PostEvent(series);
    QStringList asked;
    // Logs before deciding, so refused attempts show up in the list as well. The target is the
    // resource the event would go to.
    f.view.OnBeforeMove = [&](const TSchedulerEventPtr& e, const QVariant& target) {
        asked << QStringLiteral("move %1 %2").arg(e->Caption, target.toString());
        return e->Caption != QLatin1String("Feiertag");
    };
    f.view.OnBeforeResize = [&](const TSchedulerEventPtr& e) {
        asked << QStringLiteral("resize %1").arg(e->Caption);
        return e->Caption != QLatin1String("Feiertag");
    };
    int changed = 0;
    f.view.OnEventChanged = [&](const TSchedulerEventPtr&) { ++changed; };
    // Mouse events go to the viewport, which is what a scroll area listens to. The short move of 8
    // pixels comes first so that a drag is under way before the pointer jumps to its goal.
    const auto drag = [&](const QPoint& from, const QPoint& to) {
        QTest::mousePress(f.view.viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(f.view.viewport(), from + QPoint(0, 8));
        QTest::mouseMove(f.view.viewport(), to);
        QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, to);
    };
    // The event lasts an hour, which is two rows, so half its height is one row. The extra pixel
    // makes up for rounding and borders; snapping to the step swallows it.
    const int row = f.view.EventRect(movable).height() / 2 + 1; // one step of 30 minutes

    // The vetoed event stays; the other moves an hour down by mouse.
    QRect r = f.view.EventRect(fixed);
    drag(r.center(), r.center() + QPoint(0, 2 * row));
    QCOMPARE(fixed->Start, At("2026-03-02 12:00"));
    r = f.view.EventRect(movable);
    drag(r.center(), r.center() + QPoint(0, 2 * row));
    QCOMPARE(movable->Start, At("2026-03-02 10:00"));
    QCOMPARE(movable->Finish, At("2026-03-02 11:00"));
    QCOMPARE(f.view.SelectedEvent(), movable);

    // Its finish edge pulled half an hour down.
    r = f.view.EventRect(movable);
    // Pressing just inside the lower edge takes hold of the finish; pressing in the centre, as
    // above, moves the whole event.
    drag(QPoint(r.center().x(), r.bottom() - 1), QPoint(r.center().x(), r.bottom() + row));
    QCOMPARE(movable->Finish, At("2026-03-02 11:30"));
    QCOMPARE(movable->Start, At("2026-03-02 10:00"));
    r = f.view.EventRect(fixed);
    drag(QPoint(r.center().x(), r.bottom() - 1), QPoint(r.center().x(), r.bottom() + row));
    QCOMPARE(fixed->Finish, At("2026-03-02 13:00"));
    // One question per drag, although each drag sends two mouse moves.
    QCOMPARE(asked, QStringList({"move Feiertag ANNA", "move Termin ANNA", "resize Termin", "resize Feiertag"}));
    // The accepted move and the accepted resize. Refused drags report no change.
    QCOMPARE(changed, 2);

    // An occurrence moved becomes an exception of its series.
    auto occurrence = f.storage.GetEvents(At("2026-03-02 15:00"), At("2026-03-02 16:00")).front();
    // Giving the event's own start as the grab point makes the target the new start.
    QVERIFY(f.view.MoveEvent(occurrence, occurrence->Start, At("2026-03-02 17:00")));
    QCOMPARE(f.storage.Exceptions(series->ID).size(), size_t(1));
    QCOMPARE(f.storage.Exceptions(series->ID).front()->Start, At("2026-03-02 17:00"));
    // Into another user's column: only when moving between resources is on
    // (otherwise the time changes and the resources stay).
    QVERIFY(f.view.MoveEvent(movable, movable->Start, At("2026-03-02 08:00"), QStringLiteral("BERT")));
    QCOMPARE(movable->ResourceIDs(), QStringList({"ANNA"}));
    f.view.AllowMoveBetweenResources = true;
    // Same start as grab point and target, so nothing but the resource changes.
    QVERIFY(f.view.MoveEvent(movable, movable->Start, movable->Start, QStringLiteral("BERT")));
    QCOMPARE(movable->ResourceIDs(), QStringList({"BERT"}));
    QCOMPARE(movable->Start, At("2026-03-02 08:00"));
    QCOMPARE(asked.last(), QStringLiteral("move Termin BERT"));
    // Read-only views move nothing and ask nothing.
    f.view.ReadOnly = true;
    asked.clear();
    // The refusal comes before the handler is asked; the cleared list proves it.
    QVERIFY(!f.view.MoveEvent(movable, movable->Start, At("2026-03-02 14:00")));
    QVERIFY(asked.isEmpty());
}

void TestSchedulerView::keysAndInplaceCreation()
{
    ViewFixture f;
    auto e = f.Add("Termin", "2026-03-02 09:00", "2026-03-02 10:00", QStringLiteral("BERT"));
    QStringList calls;
    // The handlers just record the call. The event is therefore still there after the Delete key,
    // and Return and the double click can open it.
    f.view.OnDeleteEvent = [&](const TSchedulerEventPtr& ev) { calls << QStringLiteral("delete ") + ev->Caption; };
    f.view.OnOpenEvent = [&](const TSchedulerEventPtr& ev) { calls << QStringLiteral("open ") + ev->Caption; };
    f.view.OnNewEvent = [&](const QDateTime& s, const QDateTime& t, const QVariant& r) {
        calls << QStringLiteral("new %1-%2 %3").arg(s.toString(QStringLiteral("HH:mm")), t.toString(QStringLiteral("HH:mm")), r.toString());
    };
    f.view.OnInplaceCreate = [&](const QDateTime& s, const QDateTime& t, const QVariant& r, const QString& text) {
        calls << QStringLiteral("create %1-%2 %3 %4")
                     .arg(s.toString(QStringLiteral("HH:mm")), t.toString(QStringLiteral("HH:mm")), r.toString(), text);
    };
    f.view.SelectEvent(e);
    QTest::keyClick(&f.view, Qt::Key_Delete);
    QTest::keyClick(&f.view, Qt::Key_Return);
    QTest::mouseDClick(f.view.viewport(), Qt::LeftButton, {}, f.view.EventRect(e).center());
    // Cells: 11:00 in Bert's column, extended a step down with Shift+Down.
    f.view.ClearEventSelection();
    f.view.SetSelection(At("2026-03-02 11:00"), At("2026-03-02 11:30"), QStringLiteral("BERT"));
    QTest::keyClick(&f.view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(f.view.SelFinish(), At("2026-03-02 12:00"));
    QTest::keyClick(&f.view, Qt::Key_Return);
    // Typing without in-place creation does nothing; with it an editor opens.
    QTest::keyClicks(&f.view, QStringLiteral("x"));
    QVERIFY(!f.view.viewport()->findChild<QLineEdit*>());
    f.view.AllowInplaceCreate = true;
    // The key that opens the editor is also its first character: "a" and the "nruf" typed next
    // give the "anruf" expected below.
    QTest::keyClick(&f.view, Qt::Key_A);
    auto* editor = f.view.viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("nruf"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The arrows move the cells; past the day the view follows.
    QTest::keyClick(&f.view, Qt::Key_Right);
    QCOMPARE(f.view.SelStart(), At("2026-03-03 11:00"));
    QCOMPARE(f.view.Date(), QDate(2026, 3, 3));
    // The exact list also shows that typing "x" and moving the cells called no handler. "open"
    // stands twice, for Return and for the double click.
    QCOMPARE(calls, QStringList({"delete Termin", "open Termin", "open Termin", "new 11:00-12:00 BERT",
                                 "create 11:00-12:00 BERT anruf"}));
}

void TestSchedulerView::layoutControlAndPrinting()
{
    ViewFixture f;
    f.Add("Termin", "2026-03-02 09:00", "2026-03-02 10:00", QStringLiteral("ANNA"));
    TSchedulerLayout layout;
    // As the checks below show, mode 3 is the month view and grouping 1 the merged one.
    layout.ViewMode = 3;
    layout.GroupingKind = 1;
    layout.TimeScale = 15;
    layout.WorkStart = QTime(7, 30);
    layout.WorkEnd = QTime(16, 0);
    layout.AlwaysShowEventTime = true;
    QSignalSpy viewChanged(&f.view, &TSchedulerView::viewChanged);
    f.view.SetSchedulerLayout(layout);
    // Several settings change at once, but listeners hear of it a single time.
    QCOMPARE(viewChanged.count(), 1);
    QCOMPARE(f.view.ViewMode(), TSchedulerViewMode::vmMonth);
    QVERIFY(f.view.IsMerged());
    QCOMPARE(f.view.TimeScale(), 15);
    QCOMPARE(f.view.WorkStart(), QTime(7, 30));
    const TSchedulerLayout back = f.view.SchedulerLayout();
    QCOMPARE(back.ViewMode, 3);
    QCOMPARE(back.GroupingKind, 1);
    QCOMPARE(back.WorkEnd, QTime(16, 0));
    QVERIFY(back.AlwaysShowEventTime);
    // Stored and restored through the layout store.
    StoreSchedulerLayout(&f.view, QStringLiteral("TestWindow"));
    // Back to the defaults first. Otherwise the checks after restoring would pass even if nothing
    // had been stored.
    f.view.SetSchedulerLayout(TSchedulerLayout());
    QCOMPARE(f.view.ViewMode(), TSchedulerViewMode::vmDay);
    RestoreSchedulerLayout(&f.view, QStringLiteral("TestWindow"));
    QCOMPARE(f.view.ViewMode(), TSchedulerViewMode::vmMonth);
    QCOMPARE(f.view.TimeScale(), 15);

    // A page of each view draws onto an image.
    for (TSchedulerViewMode mode : {TSchedulerViewMode::vmDay, TSchedulerViewMode::vmWeek, TSchedulerViewMode::vmMonth,
                                    TSchedulerViewMode::vmYear, TSchedulerViewMode::vmTimeGrid}) {
        QImage page(800, 1100, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        // Mode and dates are given for the page, apart from what the view shows on screen. The 20
        // pixels left on each side are the margin the next check looks into.
        f.view.RenderPage(&p, page.rect().adjusted(20, 20, -20, -20), mode, QDate(2026, 3, 2), QDate(2026, 3, 8));
        // Painting must be finished before the pixels are read.
        p.end();
        QVERIFY(page.pixel(10, 10) == qRgb(255, 255, 255)); // nothing outside the page
        int nonWhite = 0;
        // Samples every seventh pixel in both directions, about 16,500 in all. More than 100 that
        // are not white shows that something was drawn, without depending on fonts or exact
        // positions.
        for (int y = 20; y < 1080; y += 7)
            for (int x = 20; x < 780; x += 7)
                nonWhite += page.pixel(x, y) != qRgb(255, 255, 255);
        QVERIFY2(nonWhite > 100, qPrintable(QString::number(int(mode))));
    }
}

void TestSchedulerView::dateNavigatorAndGoTo()
{
    ViewFixture f;
    f.Add("Termin", "2026-03-05 09:00", "2026-03-05 10:00", QStringLiteral("ANNA"));
    f.Add("Urlaub", "2026-03-10 00:00", "2026-03-12 00:00", QStringLiteral("BERT"), true);
    TDateNavigator navigator;
    navigator.SetView(&f.view);
    // The navigator is never shown, so it needs its size set by hand before days can be found by
    // position.
    navigator.resize(navigator.sizeHint());
    QCOMPARE(navigator.FirstMonth(), QDate(2026, 3, 1));
    QVERIFY(navigator.IsBold(QDate(2026, 3, 5)));
    QVERIFY(navigator.IsBold(QDate(2026, 3, 11)));
    // The exclusive finish again: a whole-day event up to the 12th at 00:00 marks the 10th and
    // 11th.
    QVERIFY(!navigator.IsBold(QDate(2026, 3, 12)));
    // Clicking a day moves the view there.
    QPoint at;
    // Finds the first pixel of the 18th, row by row, and goes two pixels into the cell. The break
    // leaves the inner loop; the outer one stops because the point is no longer null. If the day
    // were not found, the click would go to the widget's centre.
    for (int y = 0; y < navigator.height() && at.isNull(); ++y)
        for (int x = 0; x < navigator.width(); ++x)
            if (navigator.DayAt(QPoint(x, y)) == QDate(2026, 3, 18)) {
                at = QPoint(x + 2, y + 2);
                break;
            }
    QTest::mouseClick(&navigator, Qt::LeftButton, {}, at);
    QCOMPARE(f.view.Date(), QDate(2026, 3, 18));
    // "Gehe zu Datum": preset with the selected day; OK shows the date in the mode chosen.
    QDate preset;
    // Registered before the call, because the dialog blocks until it is closed; the function runs
    // while it is open.
    KcTest::OnNextModal([&](QWidget* w) {
        auto* date = w->findChild<QDateEdit*>(QStringLiteral("EditDate"));
        preset = date->date();
        date->setDate(QDate(2026, 7, 9));
        w->findChild<QComboBox*>(QStringLiteral("ComboViewMode"))->setCurrentIndex(3);
        static_cast<QDialog*>(w)->accept();
    });
    QVERIFY(GoToDateDialog(&f.view));
    QCOMPARE(preset, QDate(2026, 3, 18));
    QCOMPARE(f.view.ViewMode(), TSchedulerViewMode::vmMonth);
    // 1 July 2026 is a Wednesday, so the month grid begins on Monday 29 June.
    QCOMPARE(f.view.FirstVisibleDay(), QDate(2026, 6, 29));
    // The navigator follows the first day visible, which is in June, not the chosen day in July.
    QCOMPARE(navigator.FirstMonth(), QDate(2026, 6, 1));
}

// The moc output is included after this because the class with Q_OBJECT is defined in a source
// file, not in a header.
KC_TEST_MAIN(TestSchedulerView)
#include "tst_schedulerview.moc"
