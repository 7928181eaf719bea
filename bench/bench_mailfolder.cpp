// The mail window over a local folder of 50 000 mails (index rows), each
// figure beside a bare Qt window doing the same work in the same run: a tree
// view of the same size over a lean item model, showing the same columns of
// the same index rows as texts, newest first (each value read from the
// index and put into text as the view asks for it). Timed the user's way, from
// the command in the real window to its mail list painted (the preview of
// the focused mail included), and the bare window from the same work to
// its list painted:
//   open          the window made and shown (it opens on the inbox, as last
//                 left); the bare window made and shown with the inbox's
//                 rows taken from the mail index
//   folder click  a click on the inbox in the folder tree, coming from the
//                 empty outbox; the bare table's rows taken anew
//   group by age  "Aktivieren" of the grouping's menu clicked; the bare
//                 table's rows put under their age groups
//   find          Return in the find field after a word (five fields
//                 searched), once a word many mails hold, once one a few
//                 hold; the bare table shows the index rows that hold the
//                 word in one of the five fields (case ignored)
// The two take turns, a run of every figure of the window, then one of the
// bare window; the first run of each (cold: the first window of the
// process) is printed on its own, the figures are the runs after it (warm
// beside warm): medians, least times and their ratios, with the machine's
// load.
//
// Build and run:
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON -DBUILD_TESTING=OFF
//   ninja -C build-rel bench_mailfolder
//   build-rel/bench/bench_mailfolder [mails] [runs]   (default 50000 5; offscreen)
//
// Release, 50 000 mails, 3 runs in turn, load 12 on 8 shared cores: the
// window's medians beside the bare view's: open 209 / 53 ms (3.9x), a click
// on the folder 222 / 44 ms (5.0x), group by age 168 / 80 ms (2.1x), find a
// common word (6 250 hits) 114 / 88 ms (1.3x), a rare word (50 hits)
// 70 / 68 ms (1.0x).
#include "BenchSupport.h"

#include "core/util/Globals.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/window/EM_MailList.h"
#include "mail/window/EM_MailListData.h"
#include "platform/browser/HTMLBrowser.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/MemTable.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

const char* const Words[] = {"Angebot", "Rechnung", "Termin", "Projekt", "Lieferung", "Anfrage", "Bestellung",
                             "Protokoll", "Einladung", "Vertrag", "Mahnung", "Bericht"};
const char* const Names[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker"};
// The five fields the find searches.
const char* const FindFields[] = {"EMASUB", "EMAREC", "EMAFRO", "EMACC", "EMABCC"};

void Fill(TUN_MailLocal_Form& store, int mails)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < mails; ++i) {
        TMailIndexRow row;
        row.EMAFIL = QStringLiteral("mail%1.eml").arg(i, 6, 10, QLatin1Char('0'));
        row.EMAFOL = MailFolderNo::Inbox;
        row.EMAUNR = i % 7 == 0 ? QStringLiteral("T") : QStringLiteral("F");
        const QString name = QString::fromUtf8(Names[i % 8]);
        row.EMASUB = QStringLiteral("%1 %2 Nr. %3").arg(QString::fromUtf8(Words[i % 12])).arg(name).arg(i);
        // One mail in a thousand names the rare word.
        if (i % 1000 == 500)
            row.EMASUB += QStringLiteral(" Zwirbeldinger");
        row.EMAFRO = QStringLiteral("%1 <%2@beispiel.de>").arg(name, name.toLower());
        row.EMAREC = QStringLiteral("Vertrieb <vertrieb@firma.de>, Einkauf <einkauf@firma.de>");
        row.EMACC = i % 3 == 0 ? QStringLiteral("chef@firma.de") : QString();
        row.EMADAT = now.addSecs(-qint64(i) * 600);
        row.EMASIZ = 4 + i % 200;
        row.EMAATT = i % 9 == 0 ? 1 : 0;
        store.AppendMailIndexRow(row);
        {
            QFile f(TUN_MailLocal_Form::MailFilePath(row.EMAFIL));
            f.open(QIODevice::WriteOnly);
            f.write("From: a@x.de\r\nTo: b@x.de\r\nSubject: " + row.EMASUB.toUtf8()
                    + "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHallo\r\n");
        }
    }
}

// The paints of one widget at a time, counted.
class TPaints : public QObject {
public:
    void Watch(QWidget* iWidget)
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
        m_widget = iWidget;
        m_widget->installEventFilter(this);
    }
    int Count() const { return m_count; }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    int m_count = 0;
};

// The time in microseconds from the command to the end of the next paint
// of the widget the command hands back (watched from then on), the events
// run as the program's loop runs them (a minute at most).
qint64 ToPaint(TPaints& paints, const std::function<QWidget*()>& command)
{
    QElapsedTimer clock;
    clock.start();
    const int before = paints.Count();
    paints.Watch(command());
    QTimer wake; // processEvents returns when nothing happens: woken now and then
    wake.start(5);
    while (paints.Count() == before && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return clock.nsecsElapsed() / 1000;
}

// The bare window's model: the index rows it shows, newest first, as they
// stand or under their age groups, each value read from the index and put
// into text when a view asks for it (as a lean Qt model does).
class TBareModel : public QAbstractItemModel {
public:
    TBareModel(TMemTable* iIndex, const QList<int>& iColumns, const QStringList& iCaptions)
        : m_index(iIndex), m_columns(iColumns), m_captions(iCaptions),
          m_date(iIndex->FieldByName(QStringLiteral("EMADAT"))->Index())
    {
    }
    // The rows (index rows) in their order; grouped: under their age groups.
    void SetRows(const std::vector<int>& iRows, bool iGrouped)
    {
        beginResetModel();
        m_grouped = iGrouped;
        m_groups.clear();
        if (!iGrouped) {
            m_groups.push_back({QString(), iRows});
        } else {
            const QDate today = QDate::currentDate();
            std::map<QString, std::vector<int>> groups;
            for (const int r : iRows)
                groups[MailAgeGroup(m_index->RowValue(r, m_date).toDateTime(), today)].push_back(r);
            for (auto& [group, rows] : groups)
                m_groups.push_back({MailAgeDisplayText(group), std::move(rows)});
        }
        endResetModel();
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        // The internal id: 0 a row at the top, g + 1 a row of group g.
        return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : quintptr(0));
    }
    QModelIndex parent(const QModelIndex& child) const override
    {
        return child.internalId() == 0 ? QModelIndex() : createIndex(int(child.internalId() - 1), 0, quintptr(0));
    }
    int rowCount(const QModelIndex& parent) const override
    {
        if (!parent.isValid())
            return m_grouped ? int(m_groups.size()) : (m_groups.empty() ? 0 : int(m_groups[0].Rows.size()));
        if (m_grouped && parent.internalId() == 0 && parent.column() == 0)
            return int(m_groups[size_t(parent.row())].Rows.size());
        return 0;
    }
    int columnCount(const QModelIndex&) const override { return int(m_columns.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (m_grouped && index.internalId() == 0)
            return index.column() == 0 ? QVariant(m_groups[size_t(index.row())].Caption) : QVariant();
        const std::vector<int>& rows = m_groups[m_grouped ? size_t(index.internalId() - 1) : 0].Rows;
        const int field = m_columns[index.column()];
        const QVariant v = m_index->RowValue(rows[size_t(index.row())], field);
        return field == m_date ? QLocale().toString(v.toDateTime(), QLocale::ShortFormat) : v.toString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(m_captions.value(section)) : QVariant();
    }

private:
    struct TGroup {
        QString Caption;
        std::vector<int> Rows;
    };
    TMemTable* m_index;
    QList<int> m_columns;
    QStringList m_captions;
    int m_date;
    bool m_grouped = false;
    std::vector<TGroup> m_groups;
};

// The bare window: a tree view of the mail window's size over the bare
// model, with the mail list's columns that the index holds.
class TBareMailList {
public:
    TBareMailList(TMemTable* iIndex, const QStringList& iFields, const QSize& iSize) : m_index(iIndex)
    {
        QList<int> columns;
        QStringList captions;
        for (const QString& f : iFields)
            if (iIndex->FindField(f)) {
                captions << f;
                columns << iIndex->FieldByName(f)->Index();
            }
        m_model = std::make_unique<TBareModel>(iIndex, columns, captions);
        m_date = iIndex->FieldByName(QStringLiteral("EMADAT"))->Index();
        m_folder = iIndex->FieldByName(QStringLiteral("EMAFOL"))->Index();
        for (const char* f : FindFields)
            m_find << iIndex->FieldByName(QLatin1String(f))->Index();
        m_window.resize(iSize);
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new QTreeView(&m_window);
        m_view->setUniformRowHeights(true);
        m_view->setModel(m_model.get());
        layout->addWidget(m_view);
    }
    QWidget* Window() { return &m_window; }
    QWidget* Viewport() { return m_view->viewport(); }
    int Rows() const { return m_rows; }

    // The rows of the folder, newest first.
    void ShowFolder(int iFolder, bool iGrouped = false)
    {
        Show(Select([&](int r) { return m_index->RowValue(r, m_folder).toInt() == iFolder; }), iGrouped);
    }
    // The rows holding the word in one of the five fields, newest first.
    void ShowFound(const QString& iWord)
    {
        Show(Select([&](int r) {
                 return std::any_of(m_find.begin(), m_find.end(), [&](int field) {
                     return m_index->RowValue(r, field).toString().contains(iWord, Qt::CaseInsensitive);
                 });
             }),
             false);
    }
    void Clear() { Show({}, false); }

private:
    std::vector<int> Select(const std::function<bool(int)>& iWanted) const
    {
        std::vector<std::pair<qint64, int>> dated;
        for (int r = 0; r < m_index->RecordCount(); ++r)
            if (iWanted(r))
                dated.emplace_back(m_index->RowValue(r, m_date).toDateTime().toMSecsSinceEpoch(), r);
        std::sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<int> rows;
        rows.reserve(dated.size());
        for (const auto& d : dated)
            rows.push_back(d.second);
        return rows;
    }
    void Show(const std::vector<int>& iRows, bool iGrouped)
    {
        m_model->SetRows(iRows, iGrouped);
        m_rows = int(iRows.size());
        if (iGrouped)
            m_view->expandAll();
        m_view->setRootIsDecorated(iGrouped);
        if (m_model->rowCount(QModelIndex()) > 0)
            m_view->setCurrentIndex(m_model->index(0, 0, QModelIndex()));
    }

    TMemTable* m_index;
    std::unique_ptr<TBareModel> m_model;
    QWidget m_window;
    QTreeView* m_view = nullptr;
    QList<int> m_find;
    int m_date = -1, m_folder = -1, m_rows = 0;
};

enum TStep { Open, Click, Group, FindMany, FindFew, StepCount };
const char* const StepNames[] = {"open the window on the folder", "a click on the folder in the tree",
                                 "group by age (the menu item)", "find in five fields, a common word",
                                 "find in five fields, a rare word"};
const char* const Common = "müller";
const char* const Rare = "zwirbel";

// Where the folder stands in the tree, to be clicked.
QPoint FolderPoint(TEM_MailList_Form* iWindow, int iIDENTI)
{
    TMemTable* folders = iWindow->iMemFolder;
    TTreeList* tree = iWindow->TreeListFolder;
    const int identi = folders->FieldByName(QStringLiteral("IDENTI"))->Index();
    for (int r = 0; r < folders->RecordCount(); ++r)
        if (folders->RowValue(r, identi).toInt() == iIDENTI) {
            const QModelIndex index = tree->TreeModel()->IndexOfDataSetRow(r);
            tree->scrollTo(index);
            return tree->visualRect(index).center();
        }
    return {};
}

// One run of every figure through the mail window, in microseconds; the
// rows listed after each step into rows.
std::vector<qint64> WindowRun(TPaints& paints, std::vector<int>& rows)
{
    std::vector<qint64> times(StepCount);
    TEM_MailList_Form* window = nullptr;
    const auto listed = [&] { return window->dxMemMail->RecordCount(); };
    times[Open] = ToPaint(paints, [&] {
        window = new TEM_MailList_Form;
        window->resize(1400, 900);
        window->show();
        return window->GridMailView->viewport();
    });
    rows[Open] = listed();

    QTest::mouseClick(window->TreeListFolder->viewport(), Qt::LeftButton, {},
                      FolderPoint(window, MailFolderNo::Outbox));
    QApplication::processEvents();
    const bool outbox = listed() == 0; // the click landed: the empty outbox listed
    const QPoint inbox = FolderPoint(window, MailFolderNo::Inbox);
    times[Click] = ToPaint(paints, [&] {
        QTest::mouseClick(window->TreeListFolder->viewport(), Qt::LeftButton, {}, inbox);
        return window->GridMailView->viewport();
    });
    rows[Click] = outbox ? listed() : -1;

    times[Group] = ToPaint(paints, [&] {
        window->findChild<QAction*>(QStringLiteral("PopupGroupOn"))->trigger();
        return window->GridMailView->viewport();
    });
    rows[Group] = listed();
    window->findChild<QAction*>(QStringLiteral("PopupGroupOff"))->trigger();

    window->ToggleFindPanel();
    for (QCheckBox* box : {window->CheckFindEMASUB, window->CheckFindEMAREC, window->CheckFindEMAFRO,
                           window->CheckFindEMACC, window->CheckFindEMABCC})
        box->setChecked(true);
    window->CheckFindEMAFOL->setChecked(false);
    for (const TStep step : {FindMany, FindFew}) {
        window->EditFind->clear();
        for (const QChar c : QString::fromUtf8(step == FindMany ? Common : Rare)) // typed, umlauts too
            QTest::sendKeyEvent(QTest::Click, window->EditFind, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QApplication::processEvents();
        times[step] = ToPaint(paints, [&] {
            QTest::keyClick(window->EditFind, Qt::Key_Return);
            return window->GridMailView->viewport();
        });
        rows[step] = listed();
    }
    window->ToggleFindPanel();
    window->close();
    delete window;
    QApplication::processEvents();
    return times;
}

// The same run through the bare window.
std::vector<qint64> BareRun(TPaints& paints, TMemTable* index, const QStringList& fields, std::vector<int>& rows)
{
    std::vector<qint64> times(StepCount);
    std::unique_ptr<TBareMailList> bare;
    times[Open] = ToPaint(paints, [&] {
        bare = std::make_unique<TBareMailList>(index, fields, QSize(1400, 900));
        bare->ShowFolder(MailFolderNo::Inbox);
        bare->Window()->show();
        return bare->Viewport();
    });
    rows[Open] = bare->Rows();
    bare->Clear();
    QApplication::processEvents();
    times[Click] = ToPaint(paints, [&] {
        bare->ShowFolder(MailFolderNo::Inbox);
        return bare->Viewport();
    });
    rows[Click] = bare->Rows();
    times[Group] = ToPaint(paints, [&] {
        bare->ShowFolder(MailFolderNo::Inbox, true);
        return bare->Viewport();
    });
    rows[Group] = bare->Rows();
    for (const TStep step : {FindMany, FindFew}) {
        times[step] = ToPaint(paints, [&] {
            bare->ShowFound(QString::fromUtf8(step == FindMany ? Common : Rare));
            return bare->Viewport();
        });
        rows[step] = bare->Rows();
    }
    bare.reset();
    QApplication::processEvents();
    return times;
}

QString Ms(qint64 micro) { return QString::number(double(micro) / 1000.0, 'f', 1); }

} // namespace

int main(int argc, char** argv)
{
    // The preview's HTML view shares its drawing context with the window, as
    // in the program: asked for before the application object exists.
    PrepareHTMLBrowserContext();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true); // the window's settings into the test folders
    QApplication app(argc, argv);
    const int mails = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 50000;
    const int runs = std::max(1, argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 5);
    QTextStream out(stdout);
    QTemporaryDir dir;
    MailFolder = dir.path();
    CreateMailFolders(MailFolder);
    TUN_MailLocal_Form store;
    UN_MailLocal_Form = &store;
    store.SaveMailDatabase();
    store.LoadMailDatabase();
    QElapsedTimer fill;
    fill.start();
    Fill(store, mails);
    out << mails << " index rows made in " << fill.elapsed() << " ms\n";

    // The columns the mail list shows.
    QStringList fields;
    {
        TEM_MailList_Form window;
        for (const TGridColumn* c : window.GridMailView->Columns())
            if (c->Visible)
                fields << c->FieldName;
    }

    TPaints paints;
    std::vector<int> windowRows(StepCount), bareRows(StepCount);
    std::vector<qint64> firstWindow, firstBare;
    std::vector<TInTurn> figures(StepCount);
    for (int run = 0; run <= runs; ++run) {
        const std::vector<qint64> w = WindowRun(paints, windowRows);
        const std::vector<qint64> b = BareRun(paints, store.dxMemFile, fields, bareRows);
        if (run == 0) {
            firstWindow = w;
            firstBare = b;
            continue;
        }
        for (int s = 0; s < StepCount; ++s) {
            figures[size_t(s)].Program << w[size_t(s)];
            figures[size_t(s)].Reference << b[size_t(s)];
        }
    }
    out << "the mail window beside a bare Qt tree view of the same rows, from the command to the list painted "
        << "(load " << BenchLoad() << "); first runs (cold), then " << runs << " runs in turn (warm):\n";
    bool same = true;
    for (int s = 0; s < StepCount; ++s) {
        figures[size_t(s)].Micro = true;
        out << "  " << StepNames[s] << ", " << windowRows[size_t(s)] << " mails listed (bare " << bareRows[size_t(s)]
            << "): first " << Ms(firstWindow[size_t(s)]) << " / " << Ms(firstBare[size_t(s)]) << " ms; "
            << RatioText(figures[size_t(s)]) << "\n";
        same = same && windowRows[size_t(s)] == bareRows[size_t(s)];
    }
    if (!same)
        out << "THE WINDOW AND THE BARE VIEW LISTED OTHER ROWS\n";
    UN_MailLocal_Form = nullptr;
    return same ? 0 : 1;
}
