// The grids inside the program's windows: the window translation reaches
// their levels, bands and summaries, and disabling a window's fields leaves
// them usable.
#include <QtTest>

#include "support/TestMain.h"

#include "platform/grid/support/GridTestSupport.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "platform/forms/Forms.h"
#include "platform/state/Translate.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridCardView.h"
#include "platform/grid/GridGroupModel.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>

using KcTest::PeopleTable;
using KcTest::Tester;

namespace {

const QString CountFormat = QStringLiteral("Anzahl: #,###,##0");

} // namespace

class TestGridWindow : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void windowTranslationReachesLevelsBandsAndSummaries();
    void disablingFieldsLeavesTheGridsAlone();
};

void TestGridWindow::windowTranslationReachesLevelsBandsAndSummaries()
{
    SetLanguageTable({{"Anzahl", "Count"}, {"Person", "Persona"}, {"Weitere", "More"}, {"Adressen", "Addresses"},
                      {"Karten", "Cards"}, {"Addresses", "Direcciones"}});
    // The grid's texts go through the platform's translation, as the
    // program installs it at start-up.
    InstallTranslation();
    auto people = PeopleTable();
    TDataSource source(people.get());
    TForm window;
    auto* grid = new TGrid(&window);
    auto* banded = new TGridBandedTableView;
    banded->setObjectName(QStringLiteral("Grid1View"));
    banded->SetDataSource(&source);
    banded->Bands = {TGridBand{QStringLiteral("Person")}, TGridBand{QStringLiteral("Weitere")}};
    banded->CreateAllColumns();
    banded->FooterSummaryItems = {{QStringLiteral("NAME"), TGridSummaryKind::Count, CountFormat},
                                  {QStringLiteral("ID"), TGridSummaryKind::Count, QStringLiteral("anzahl: 0")}};
    banded->GroupSummaryItems = {{QStringLiteral("ID"), TGridSummaryKind::Count, QStringLiteral("(Anzahl: 0, ANZAHL: 0)")}};
    banded->SummariesChanged();
    grid->AddLevel(banded, QStringLiteral("Adressen"));
    auto* cards = new TGridCardView;
    cards->SetDataSource(&source);
    grid->AddLevel(cards, QStringLiteral("Karten"));
    const Tester tester = KcTest::Watch(banded->ViewModel(), false);

    TranslateForm(&window);

    QCOMPARE(grid->LevelCaption(0), QString("Addresses"));
    QCOMPARE(grid->LevelCaption(1), QString("Cards"));
    auto* tabs = grid->findChild<QTabBar*>();
    QVERIFY(tabs);
    // Translated once: "Addresses" itself has an entry.
    QCOMPARE(QStringList({tabs->tabText(0), tabs->tabText(1)}), QStringList({"Addresses", "Cards"}));
    QCOMPARE(QStringList({banded->Bands[0].Caption, banded->Bands[1].Caption}), QStringList({"Persona", "More"}));
    QCOMPARE(banded->FooterSummaryItems[0].Format, QString("Count: #,###,##0"));
    QCOMPARE(banded->FooterText("NAME"), QString("Count: 6"));
    // Only a format that holds the word as written is changed, then in any case.
    QCOMPARE(banded->FooterSummaryItems[1].Format, QString("anzahl: 0"));
    QCOMPARE(banded->GroupSummaryItems[0].Format, QString("(Count: 0, Count: 0)"));
    ClearLanguageTable();
    SetPlatformTranslateHook(nullptr);
}

// A window's fields are disabled for reading only; its grids, the card
// view included, keep their state so that the records can still be browsed.
void TestGridWindow::disablingFieldsLeavesTheGridsAlone()
{
    auto table = PeopleTable();
    TDataSource source(table.get());
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* list = new QListWidget(&window);
    auto* tableView = new TGridTableView(&window);
    tableView->SetDataSource(&source);
    auto* page = new QWidget(&window);
    auto* cards = new TGridCardView(page);
    cards->SetDataSource(&source);
    cards->CreateAllColumns();

    TGlobal_Layout_Form::DisableAllFields(&window);
    QVERIFY(!edit->isEnabled());
    QVERIFY(!list->isEnabled());
    QVERIFY(tableView->isEnabled());
    QVERIFY(cards->isEnabled());
    TGlobal_Layout_Form::EnableAllFields(&window);
    QVERIFY(edit->isEnabled());
    QVERIFY(list->isEnabled());
    QVERIFY(cards->isEnabled());
}

KC_TEST_MAIN(TestGridWindow)
#include "tst_gridwindow.moc"
