// The small pickers "Bewertung", "Farbe" and "Datum", driven as a user
// drives them: what each hands back in its global after "OK" (button,
// Enter, F8, a double click on a rating), that "Abbrechen" and Escape leave
// the global as it was, the caption given by the caller, a rating outside
// the scale, a colour outside the list and the colour picker for further
// colours, a date typed wrongly and the button "Heute".
#include "support/TestMain.h"

#include "core/util/LayoutColors.h"
#include "platform/forms/Forms.h"
#include "toolkit/edit/Global_Color.h"
#include "toolkit/edit/Global_Date.h"
#include "toolkit/edit/Global_Star.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace {

// Selects the dialog OpenPicker builds. As a data column it lets endings and captions put the same
// checks to all three pickers.
enum class Picker { Star, Color, Date };

// Runs the dialog modally; the step drives it from inside.
template <class Form> void Run(Form* dialog, const std::function<void(Form*)>& step)
{
    // The timer is queued before exec and fires once the dialog's own event loop runs, so the step
    // meets an open dialog. The step has to end the dialog, otherwise exec does not return.
    QTimer::singleShot(0, dialog, [dialog, step] {
        dialog->activateWindow();
        step(dialog);
    });
    dialog->exec();
    // The caller frees the dialog it ran.
    delete dialog;
}

// Ends a dialog as the user does: "ok", "enter", "f8", "cancel", "escape".
void End(TValueDialog* d, QWidget* focus, const QString& ending)
{
    // The buttons are clicked directly; the key endings go to the focused control, so the dialog
    // has to react to a key pressed inside one of its children. A word not tested for here is sent
    // as Escape.
    if (ending == "ok")
        QTest::mouseClick(d->BitBtnOK, Qt::LeftButton);
    else if (ending == "cancel")
        QTest::mouseClick(d->BitBtnCancel, Qt::LeftButton);
    else
        QTest::keyClick(focus, ending == "enter" ? Qt::Key_Return : ending == "f8" ? Qt::Key_F8 : Qt::Key_Escape);
}

const QDate Loaded(2024, 2, 29);
const QDate Before(2000, 1, 1);
constexpr TColor Unlisted = 0x123456;

// Opens the picker with a preset value and the caption, lets the step act
// and returns nothing; the globals tell the result.
void OpenPicker(Picker picker, const QString& caption, const std::function<void(TValueDialog*)>& step)
{
    // In each case the global is set and loaded before the run. Run frees the dialog through its
    // own copy of the pointer, so the check after it shows that the global was cleared as well and
    // does not dangle.
    switch (picker) {
    case Picker::Star:
        Global_Star_Form = new TGlobal_Star_Form();
        // The preset 4 belongs with CheckStar[4] in ValueControl and with the 4 expected in
        // endings; the three have to change together.
        Global_Star_Form->LoadStar(caption, 4);
        // The form type is written out because the step takes the base class TValueDialog; deduced
        // from the arguments, the template parameter would get no single type.
        Run<TGlobal_Star_Form>(Global_Star_Form, step);
        QVERIFY(!Global_Star_Form);
        break;
    case Picker::Color:
        Global_Color_Form = new TGlobal_Color_Form();
        Global_Color_Form->LoadColor(caption, clRed);
        Run<TGlobal_Color_Form>(Global_Color_Form, step);
        QVERIFY(!Global_Color_Form);
        break;
    case Picker::Date:
        Global_Date_Form = new TGlobal_Date_Form();
        Global_Date_Form->LoadDate(caption, Loaded);
        Run<TGlobal_Date_Form>(Global_Date_Form, step);
        QVERIFY(!Global_Date_Form);
        break;
    }
}

// The control of the picker that has the focus while the user chooses.
QWidget* ValueControl(TValueDialog* d)
{
    if (auto* star = qobject_cast<TGlobal_Star_Form*>(d))
        return star->CheckStar[4];
    if (auto* color = qobject_cast<TGlobal_Color_Form*>(d))
        return color->EditColor;
    // At this point the dialog must be the date picker. A further picker needs its own branch
    // above this line.
    return static_cast<TGlobal_Date_Form*>(d)->EditDate;
}

} // namespace

// QTest fills the table from the slot ending in _data and then runs the test of the same name once
// per row. The results arrive in globals that outlive a row.
class TestPickers : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void endings_data();
    void endings();
    void captions_data();
    void captions();
    void starChoices_data();
    void starChoices();
    void colorChoices_data();
    void colorChoices();
    void dateChoices_data();
    void dateChoices();
};

void TestPickers::endings_data()
{
    QTest::addColumn<Picker>("picker");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("confirmed");
    const QList<std::pair<const char*, Picker>> pickers = {
        {"rating", Picker::Star}, {"colour", Picker::Color}, {"date", Picker::Date}};
    // Five endings for each of three pickers give 15 rows, named for example "rating: F8". The
    // first three endings confirm.
    for (const auto& [name, picker] : pickers) {
        QTest::addRow("%s: OK", name) << picker << "ok" << true;
        QTest::addRow("%s: Enter", name) << picker << "enter" << true;
        QTest::addRow("%s: F8", name) << picker << "f8" << true;
        QTest::addRow("%s: Abbrechen", name) << picker << "cancel" << false;
        QTest::addRow("%s: Escape", name) << picker << "escape" << false;
    }
}

void TestPickers::endings()
{
    QFETCH(Picker, picker);
    QFETCH(QString, ending);
    QFETCH(bool, confirmed);
    // These start values differ from what OpenPicker loads (1 against 4, black against red, 2000
    // against 2024), so an accepted value cannot be mistaken for the old one.
    SelectedStar = 1;
    SelectedColor = clBlack;
    SelectedDate = Before;
    OpenPicker(picker, QString(), [&](TValueDialog* d) {
        // While the dialog is open the result already reads Cancelled, whatever the row before
        // left in it.
        QCOMPARE(LastDialogResult, int(DialogResult::Cancelled));
        QWidget* focus = ValueControl(d);
        focus->setFocus();
        End(d, focus, ending);
    });
    QCOMPARE(LastDialogResult, confirmed ? int(DialogResult::OK) : int(DialogResult::Cancelled));
    // Only the picker's own global changes, and only on "OK".
    QCOMPARE(SelectedStar, confirmed && picker == Picker::Star ? 4 : 1);
    // For "colour: F8" this expects clRed, while the rating stays 1 and the date stays Before.
    QCOMPARE(SelectedColor, confirmed && picker == Picker::Color ? clRed : clBlack);
    QCOMPARE(SelectedDate, confirmed && picker == Picker::Date ? Loaded : Before);
}

void TestPickers::captions_data()
{
    QTest::addColumn<Picker>("picker");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::newRow("rating, own caption") << Picker::Star << "" << "Bewertung";
    QTest::newRow("rating, caller's caption") << Picker::Star << "Bewertung der E-Mail" << "Bewertung der E-Mail";
    QTest::newRow("colour, own caption") << Picker::Color << "" << "Farbe";
    QTest::newRow("colour, caller's caption") << Picker::Color << "Farbe der E-Mail" << "Farbe der E-Mail";
    QTest::newRow("date, own caption") << Picker::Date << "" << "Datum";
    QTest::newRow("date, caller's caption") << Picker::Date << "Buchungstag" << "Buchungstag";
}

void TestPickers::captions()
{
    QFETCH(Picker, picker);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    // Kept outside the step because the dialog is already freed when OpenPicker returns.
    QString seen;
    OpenPicker(picker, caption, [&](TValueDialog* d) {
        seen = d->windowTitle();
        d->BitBtnCancel->click();
    });
    QCOMPARE(seen, shown);
}

void TestPickers::starChoices_data()
{
    QTest::addColumn<int>("loaded");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("shown"); // the radio button checked when the dialog opens
    QTest::addColumn<int>("result");
    QTest::newRow("no star, OK") << 0 << "ok" << 0 << 0;
    QTest::newRow("click on three stars, Enter") << 1 << "click 3" << 1 << 3;
    QTest::newRow("double click on five stars") << 2 << "dclick-image 5" << 2 << 5;
    QTest::newRow("double click on the radio of two") << 4 << "dclick-radio 2" << 4 << 2;
    QTest::newRow("space on the radio of one") << 3 << "space 1" << 3 << 1;
    // The scale runs from 0 to 5. A rating of 7 is not cut to 5 but shown as 0, and OK then hands
    // back 0.
    QTest::newRow("above the scale starts at no star") << 7 << "ok" << 0 << 0;
    QTest::newRow("below the scale, then a click on two stars") << -1 << "click 2" << 0 << 2;
}

void TestPickers::starChoices()
{
    QFETCH(int, loaded);
    QFETCH(QString, action);
    QFETCH(int, shown);
    QFETCH(int, result);
    // No row expects -5, so a dialog that confirms without writing the global fails the comparison
    // at the end.
    SelectedStar = -5;
    Global_Star_Form = new TGlobal_Star_Form();
    Global_Star_Form->LoadStar(loaded);
    Run<TGlobal_Star_Form>(Global_Star_Form, [&](TGlobal_Star_Form* d) {
        // The index of a radio button is its rating, 0 meaning no star. Going through all six also
        // proves that no second button is checked.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(d->CheckStar[i]->isChecked(), i == shown);
        const QStringList words = action.split(' ');
        // "click 3" gives n = 3; for "ok" there is no second word and n is 0, which that branch
        // does not use.
        const int n = words.value(1).toInt();
        if (words[0] == "ok") {
            QTest::mouseClick(d->BitBtnOK, Qt::LeftButton);
        } else if (words[0] == "click") {
            QTest::mouseClick(d->ImageStar[n], Qt::LeftButton);
            QVERIFY(d->CheckStar[n]->isChecked());
            QTest::keyClick(d->ImageStar[n], Qt::Key_Return);
        } else if (words[0] == "space") {
            d->CheckStar[n]->setFocus();
            QTest::keyClick(d->CheckStar[n], Qt::Key_Space);
            QTest::keyClick(d->CheckStar[n], Qt::Key_F8);
        } else {
            QWidget* target = words[0] == "dclick-image" ? static_cast<QWidget*>(d->ImageStar[n]) : d->CheckStar[n];
            // As with a real mouse, a single click precedes the double click. No key or button
            // follows, so the double click itself has to close the dialog.
            QTest::mouseClick(target, Qt::LeftButton);
            QTest::mouseDClick(target, Qt::LeftButton);
        }
    });
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    QCOMPARE(SelectedStar, result);
}

void TestPickers::colorChoices_data()
{
    QTest::addColumn<quint32>("loaded");
    QTest::addColumn<QString>("action");
    QTest::addColumn<quint32>("result");
    QTest::newRow("a listed colour") << quint32(clBlue) << "" << quint32(clBlue);
    QTest::newRow("a colour outside the list joins it") << quint32(Unlisted) << "" << quint32(Unlisted);
    QTest::newRow("Home chooses Standard, which is white") << quint32(clRed) << "home" << quint32(clWhite);
    QTest::newRow("the next colour of the list") << quint32(clBlack) << "down" << quint32(clGray);
    // The value is written blue, green, red: 0x40, 0x50 and 0x60 are the parts of the QColor(0x60,
    // 0x50, 0x40) that the step sets in the colour picker.
    QTest::newRow("a further colour from the colour picker") << quint32(clRed) << "picker" << quint32(0x405060);
    QTest::newRow("the colour picker cancelled") << quint32(clRed) << "picker-cancel" << quint32(clRed);
}

void TestPickers::colorChoices()
{
    QFETCH(quint32, loaded);
    QFETCH(QString, action);
    QFETCH(quint32, result);
    Global_Color_Form = new TGlobal_Color_Form();
    QComboBox* edit = Global_Color_Form->EditColor;
    // The program's colour list, as colour boxes; the first stands for
    // "Standard" and is white.
    QCOMPARE(edit->maxVisibleItems(), 20);
    QCOMPARE(edit->itemData(0).toUInt(), uint(clWhite));
    QCOMPARE(edit->itemData(0, Qt::ToolTipRole).toString(), QString("Standard"));
    QVERIFY(edit->itemText(0).isEmpty());
    // Without this check the row for the unlisted colour could pass though nothing was added to
    // the list. After LoadColor the entry has to exist and be the current one.
    QCOMPARE(edit->findData(uint(Unlisted)), -1);
    Global_Color_Form->LoadColor(TColor(loaded));
    QCOMPARE(edit->currentData().toUInt(), uint(loaded));
    Run<TGlobal_Color_Form>(Global_Color_Form, [&](TGlobal_Color_Form* d) {
        d->EditColor->setFocus();
        if (action == "home" || action == "down") {
            QTest::keyClick(d->EditColor, action == "home" ? Qt::Key_Home : Qt::Key_Down);
        } else if (action.startsWith("picker")) {
            // The click on the button does not return while the colour picker is open, so the
            // timer that answers it has to be queued before the click.
            QTimer::singleShot(0, [action] {
                auto* picker = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
                QVERIFY(picker);
                QCOMPARE(picker->currentColor(), QColor(Qt::red));
                picker->setCurrentColor(QColor(0x60, 0x50, 0x40));
                action == "picker" ? picker->accept() : picker->reject();
            });
            QTest::mouseClick(d->EditColorDialog, Qt::LeftButton);
        }
        // Closing the colour picker, either way, leaves the colour dialog open, so Return confirms
        // here for all actions, including the empty one.
        QTest::keyClick(d->EditColor, Qt::Key_Return);
    });
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    QCOMPARE(SelectedColor, TColor(result));
}

void TestPickers::dateChoices_data()
{
    QTest::addColumn<QDate>("loaded");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QDate>("result");
    const QDate today = QDate::currentDate();
    QTest::newRow("the date shown") << Loaded << "" << Loaded;
    QTest::newRow("no date shows today") << QDate() << "" << today;
    QTest::newRow("a date typed, then Enter") << Loaded << "type" << QDate(2023, 12, 24);
    QTest::newRow("a date typed, then a click on OK") << Loaded << "type-click" << QDate(2023, 12, 24);
    QTest::newRow("a date typed wrongly becomes today") << Loaded << "wrong" << today;
    QTest::newRow("a date typed wrongly, then a click on OK") << Loaded << "wrong-click" << today;
    QTest::newRow("Heute") << Loaded << "today" << today;
    QTest::newRow("a date typed, then Heute") << Loaded << "type-today" << today;
}

void TestPickers::dateChoices()
{
    QFETCH(QDate, loaded);
    QFETCH(QString, action);
    QFETCH(QDate, result);
    Global_Date_Form = new TGlobal_Date_Form();
    Global_Date_Form->LoadDate(loaded);
    Run<TGlobal_Date_Form>(Global_Date_Form, [&](TGlobal_Date_Form* d) {
        QDateEdit* edit = d->EditDate;
        edit->setFocus();
        // The wrong text has month 13. The prefix decides what is typed and the suffix how it goes
        // on: "type-today" types 24.12.2023, clicks "Heute" and ends with Return, so today wins
        // over the typed date.
        if (action.startsWith("type") || action.startsWith("wrong"))
            QTest::keyClicks(edit, action.startsWith("wrong") ? "31.13.2023" : "24.12.2023");
        if (action.endsWith("today"))
            QTest::mouseClick(d->EditDateToday, Qt::LeftButton);
        // "type-click" and "wrong-click" skip Return, so the typed text has to be evaluated on the
        // way to OK too.
        if (action.endsWith("click"))
            QTest::mouseClick(d->BitBtnOK, Qt::LeftButton);
        else
            QTest::keyClick(edit, Qt::Key_Return);
    });
    QCOMPARE(LastDialogResult, int(DialogResult::OK));
    QCOMPARE(SelectedDate, result);
}

KC_TEST_MAIN(TestPickers)
#include "tst_pickers.moc"
