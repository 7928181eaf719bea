// The settings window, driven as a user drives it: every bound control
// reaches its setting and the settings file when the window closes with OK
// and shows the stored value again; "Abbrechen" changes nothing; the style
// and colours act at once; the address template, the placeholders and the
// registry resets; the three file lists; the pages shown by the user's
// rights and the telephony; and the window as the program opens it.
#include "data/support/DataTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"
#include "support/WaveFiles.h"

#include "core/CoreGlobals.h"
#include "core/app/OtherApplications.h"
#include "core/app/Start.h"
#include "core/app/Global_Variables.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Global_Input.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "data/DataRegistration.h"
#include "data/setup/FM_Setup.h"
#include "data/setup/FM_SetupValues.h"
#include "data/tenant/DB_MANDAT.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>

#include <variant>

using namespace KcData;

namespace {

// A setting global of one of the three kinds.
struct GlobalRef {
    // Holds the address of the global and not its value, so the same reference can be read before
    // the window opens, while it is open and after it has closed. The three pointer types let one
    // data column serve switches, numbers and texts.
    std::variant<bool*, int*, QString*> Setting;
    QVariant Value() const
    {
        // The QVariant takes the type of the global. The expected value in a data row therefore
        // has to be of that type too: 2880 for an int setting, but QString("50") for the
        // attachment size, which is kept as text.
        return std::visit([](auto* g) { return QVariant::fromValue(*g); }, Setting);
    }
};

// The type of the global picks the alternative of the variant, so a global that is not a bool, an
// int or a QString does not compile.
template <class T> GlobalRef G(T& global) { return {&global}; }

// The text of a value in the settings file.
QString Stored(const QString& section, const QString& name)
{
    // Opens the registry anew on each call, so the answer comes from the stored settings and not
    // from the globals. A missing value gives an empty string, just as a stored empty text does.
    auto reg = OpenRegistry();
    return reg->value(RegistryGroup(section) + QLatin1Char('/') + name).toString();
}

QByteArray StoreBytes()
{
    QFile f(RegistryFileName());
    // A missing file counts as empty content, so the comparison before and after also works when
    // no settings file exists yet.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of the telephony control.
struct TestTelephony : TelephonyStandIn {
    QList<TTAPILine> TAPILines() override { return Lines; }
    QList<TTAPILine> Lines;
};

// The mail store's check.
struct TestMailStore : MailStandIn {
    bool ValidateMails(const QString& unread) override
    {
        // Keeps the flag of each call in order, so a test can check both how often the check ran
        // and with which choice. The answer is success in each case.
        Unread << unread;
        return true;
    }
    QStringList Unread;
};

// The window as the main window opens it; it frees itself when it closes.
QPointer<TFM_Setup_Form> OpenSetup()
{
    // The form gets no owner here. Callers hold it in a QPointer, which turns null when the form
    // frees itself, and that is how WaitUntilFreed notices the end.
    auto* form = new TFM_Setup_Form;
    form->show();
    form->activateWindow();
    // The helpers type keys and look for the focus widget, which needs an active window. This only
    // warns because QVERIFY returns without a value and so cannot be used in a function that
    // returns one.
    if (!QTest::qWaitForWindowActive(form))
        qWarning("The settings window did not become active.");
    return form;
}

void WaitUntilFreed(const QPointer<TFM_Setup_Form>& form)
{
    // A form released with deleteLater is freed only when its deferred-delete event is delivered.
    // Sending those events here frees a form that is already closed; the wait after it covers one
    // that closes a little later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!form);
}

// Clicks the tab of the page that holds the widget.
void ShowPageOf(TFM_Setup_Form* form, QWidget* widget)
{
    // Starts at the widget itself and climbs through the parents until the tab widget knows one of
    // them as a page. A widget that lies on no page ends with null and fails the check after the
    // loop.
    QWidget* page = widget;
    while (page && form->PageControl->indexOf(page) < 0)
        page = page->parentWidget();
    QVERIFY(page);
    QTabBar* bar = form->PageControl->tabBar();
    const int index = form->PageControl->indexOf(page);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    // Confirms that the click changed the page. Without it a click on a hidden tab would go
    // unnoticed and the later steps would work on a control that is not visible.
    QCOMPARE(form->PageControl->currentWidget(), page);
}

// Opens the list and goes with the arrow keys to the entry, then Enter.
void ChooseItem(QComboBox* combo, const QString& caption)
{
    // Searches for the full caption. A caption that is not in the list gives -1 and stops here,
    // before the popup is opened.
    const int row = combo->findText(caption);
    QVERIFY2(row >= 0, qPrintable(caption));
    combo->setFocus();
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    QTRY_VERIFY(list->isVisible());
    // Counts the key presses from the entry that is current in the popup: from row 2 to row 5 it
    // takes three times Down, from row 5 to row 2 three times Up. Without a current entry Home
    // first goes to row 0.
    int at = list->currentIndex().isValid() ? list->currentIndex().row() : -1;
    if (at < 0) {
        QTest::keyClick(list, Qt::Key_Home);
        at = 0;
    }
    for (; at < row; ++at)
        QTest::keyClick(list, Qt::Key_Down);
    for (; at > row; --at)
        QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    // The popup has to be gone before the next step, because while it is open it takes the mouse
    // and key events meant for the window.
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(combo->currentText(), caption);
}

void Retype(QWidget* edit, const QString& text)
{
    // Selecting the old text and pressing Backspace empties the field even when the new text is
    // empty, as in the sound test without a file. Typing key by key keeps the control's own input
    // checks in play, which setting the text would pass by.
    edit->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit))
        spin->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Does to the control what the user does: a check box is clicked, an entry
// chosen from a list, a text typed.
void Operate(TFM_Setup_Form* form, const QString& name, const QString& input)
{
    auto* widget = form->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    ShowPageOf(form, widget);
    // A check box reacts to clicks on its mark and its label, so the click goes near the left
    // edge, where the mark is, and not to the middle of a box that may be wider than its text. A
    // combo box that is not editable has its entry chosen, an editable one is typed into through
    // its line edit, and the other controls are typed into directly.
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && !combo->isEditable())
        ChooseItem(combo, input);
    else if (combo)
        Retype(combo->lineEdit(), input);
    else
        Retype(widget, input);
}

// What a control shows.
QString Shown(TFM_Setup_Form* form, const QString& name)
{
    // For a combo box this is the caption and not the stored value: the address type shows
    // "Privat" while its setting is 2. The last case expects a line edit, so the name must belong
    // to one of the four kinds handled here.
    QWidget* widget = form->findChild<QWidget*>(name);
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        return box->isChecked() ? "on" : "off";
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    if (auto* spin = qobject_cast<QSpinBox*>(widget))
        return QString::number(spin->value());
    return qobject_cast<QLineEdit*>(widget)->text();
}

// A cell of a grid view by dataset row and field.
QModelIndex Cell(TGridTableView* view, int row, const QString& field)
{
    // The column is the place of the field's column among the view's columns, which need not be
    // the field's index in the dataset.
    return view->model()->index(row, view->Columns().indexOf(view->ColumnByFieldName(field)));
}

// Types the text into a cell and leaves it with Enter.
void TypeIntoCell(TGridTableView* view, int row, const QString& field, const QString& text)
{
    const QModelIndex index = Cell(view, row, field);
    view->setFocus();
    view->setCurrentIndex(index);
    QTest::keyClick(view, Qt::Key_F2);
    // The editor is taken from the focus after F2. If no editor opened, the focus is still on the
    // view, and the check stops the text from being typed into the grid. An old text in the editor
    // is selected first, so typing replaces it.
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != view);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The cell takes the text once the editor has closed.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view));
}

// Clicks a button at the right edge of a cell's editor.
void ClickCellButton(TGridTableView* view, int row, const QString& field, int button)
{
    view->setFocus();
    view->setCurrentIndex(Cell(view, row, field));
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    // The buttons of the editor are found by number, "EditButton0" being the first. In the file
    // lists button 0 chooses a file and button 1 empties the entry.
    auto* action = editor->findChild<QAction*>(QStringLiteral("EditButton%1").arg(button));
    QVERIFY(action);
    QAbstractButton* tool = nullptr;
    // The action belongs to the line edit as well as to the small button that shows it, so the
    // loop picks the object that is a button. Clicking that one tests the way a user takes, which
    // triggering the action would not.
    for (QObject* target : action->associatedObjects())
        if (auto* b = qobject_cast<QAbstractButton*>(target))
            tool = b;
    QVERIFY(tool);
    QTest::mouseClick(tool, Qt::LeftButton);
}

QString MemTableValue(TMemTable* table, int row, const QString& field)
{
    return table->RowValue(row, table->FieldByName(field)->Index()).toString();
}

// Presses the key on the window that has the focus.
void Key(TFM_Setup_Form* form, Qt::Key key)
{
    // keyClick needs a widget, so the form stands in when nothing has the focus.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : form, key);
}

} // namespace

// Lets GlobalRef be stored in a QVariant, which the "setting" column and QFETCH need. The macro
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(GlobalRef)

class TestSetup : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controlsReachSettingsAndFile_data();
    void controlsReachSettingsAndFile();
    void closingTakesOverOrChangesNothing_data();
    void closingTakesOverOrChangesNothing();
    void wordWrapIsKeptInBounds_data();
    void wordWrapIsKeptInBounds();
    void recordLimitOnlyFromTheList();
    void nameLayoutActsAtOnce_data();
    void nameLayoutActsAtOnce();
    void styleAndColoursActAtOnce();
    void clipboardTemplate_data();
    void clipboardTemplate();
    void clipboardCommands_data();
    void clipboardCommands();
    void templateFields();
    void registryResets_data();
    void registryResets();
    void fileLists_data();
    void fileLists();
    void soundTestNeedsAFile_data();
    void soundTestNeedsAFile();
    void mailStoreCheck_data();
    void mailStoreCheck();
    void pagesByRightsAndTelephony_data();
    void pagesByRightsAndTelephony();
    void programOpensTheWindow();

private:
    // Owned by the test. Tests that need a main window create it and also point the global
    // Start_Form at it; cleanup frees it and clears both pointers together.
    TStart_Form* m_main = nullptr;
};

void TestSetup::init()
{
    TestBase::init();
    // Without the file of the previous test each one starts from the default settings. The section
    // name is set as well, because the record limit is looked for under "Database\\Interbase".
    QFile::remove(RegistryFileName());
    MainConnector.RegistrySection = QStringLiteral("Database\\Interbase");
}

void TestSetup::cleanup()
{
    // Finds windows that are still open, either because a check failed halfway or because the test
    // ends with a second window on the screen. They are collected first and deleted afterwards; a
    // QPointer turns null if deleting one form also frees another.
    QList<QPointer<TFM_Setup_Form>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TFM_Setup_Form*>(w))
            open << form;
    qDeleteAll(open);
    // A settings window inside the main window is not a top-level widget, so the loop above does
    // not find it. It goes together with its parent here.
    delete m_main;
    m_main = nullptr;
    Start_Form = nullptr;
    // Override cursors form a stack, so one restore would not be enough after several were set.
    // Emptying it keeps a wait cursor from showing up in the checks of the next test.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// --- every bound control --------------------------------------------------------

void TestSetup::controlsReachSettingsAndFile_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("input");
    QTest::addColumn<GlobalRef>("setting");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");

    // The name of the control is also the name of the data row, so each control can have one row
    // only and a failure names it directly.
    const auto row = [](const char* control, const QString& input, GlobalRef setting, const QVariant& value,
                        const char* section, const char* name, const QString& stored) {
        QTest::newRow(control) << QString(control) << input << setting << value << QString(section) << QString(name)
                               << stored;
    };
    // Check boxes are clicked once: each shows the opposite of its default.
    const auto check = [&row](const char* control, GlobalRef setting, bool value, const char* section,
                              const char* name) {
        // The value given is the one after the click, and the file holds it as "1" or "0".
        // CheckToDoALLDAY therefore expects false and "0", its box being ticked at the start.
        row(control, {}, setting, value, section, name, value ? "1" : "0");
    };

    // The combo boxes of this group keep a number for the chosen entry, not its caption: "Privat"
    // gives 2 for the address type and "Privat Mobil" gives 9 for the first phone.
    row("EditAddressType", "Privat", G(SettingAddressType), 2, "Address", "Type", "2");
    row("EditAddressFon1", "Privat Mobil", G(SettingAddressFon1), 9, "Address", "Fon1", "9");
    row("EditAddressFon2", "Geschäftlich", G(SettingAddressFon2), 1, "Address", "Fon2", "1");
    row("EditAddressFon3", "Privat Fax", G(SettingAddressFon3), 8, "Address", "Fon3", "8");
    row("EditAddressFon4", "Geschäftlich Mobil (2)", G(SettingAddressFon4), 5, "Address", "Fon4", "5");
    row("EditAddressMail1", "Privat (2)", G(SettingAddressMail1), 4, "Address", "Mail1", "4");

    check("CheckDatePRIVAT", G(SettingDatePRIVAT), true, "Date", "PRIVAT");
    check("CheckDateALLDAY", G(SettingDateALLDAY), true, "Date", "ALLDAY");
    check("CheckDateREMACT", G(SettingDateREMACT), true, "Date", "REMACT");
    check("CheckDateUPDOPE", G(SettingDateUPDOPE), true, "Date", "UPDOPE");
    check("CheckToDoPRIVAT", G(SettingToDoPRIVAT), true, "ToDo", "PRIVAT");
    check("CheckToDoISHIDD", G(SettingToDoISHIDD), true, "ToDo", "ISHIDD");
    check("CheckToDoALLDAY", G(SettingToDoALLDAY), false, "ToDo", "ALLDAY");
    check("CheckToDoREMACT", G(SettingToDoREMACT), true, "ToDo", "REMACT");

    check("CheckReminderActive", G(SettingReminderActive), false, "Reminder", "Active");
    // The two reminder times use different units. "2 Tage" is kept in minutes, 2 * 24 * 60 = 2880,
    // while "10 Sekunden" in the next row is kept in seconds as 10.
    row("EditReminderMinutes", "2 Tage", G(SettingReminderMinutes), 2880, "Reminder", "Minutes", "2880");
    row("EditReminderInterval", "10 Sekunden", G(SettingReminderInterval), 10, "Reminder", "Interval", "10");
    row("EditReminderSoundFile", "/klang/erinnerung.wav", G(SettingReminderSoundFile),
        QString("/klang/erinnerung.wav"), "Reminder", "SoundFile", "/klang/erinnerung.wav");

    check("CheckMailUseInternal", G(SettingMailUseInternal), false, "Mail", "UseInternal");
    check("CheckMailDeleteAfterLoad", G(SettingMailDeleteAfterLoad), false, "Mail", "DeleteAfterLoad");
    check("CheckMailIgnoreConfirm", G(SettingMailIgnoreConfirm), true, "Mail", "IgnoreConfirm");
    check("CheckMailAskDocument", G(SettingMailAskDocument), true, "Mail", "AskDocument");
    row("EditMailWordWrap", "120", G(SettingMailWordWrap), 120, "Mail", "WordWrap", "120");
    // The unit belongs to the caption only: "50 MB" is kept as the text "50".
    row("EditAttachmentSize", "50 MB", G(SettingMailAttachmentSize), QString("50"), "Mail", "AttachmentSize", "50");
    row("EditMailFormat", "HTML", G(SettingMailDefaultFormat), QString("HTML"), "Mail", "DefaultFormat", "HTML");
    row("EditMailHTMLFont", "Tahoma, sans-serif", G(SettingMailHTMLFont), QString("Tahoma, sans-serif"), "Mail",
        "HTMLFont", "Tahoma, sans-serif");
    row("EditMailHTMLSize", "5", G(SettingMailHTMLSize), QString("5"), "Mail", "HTMLSize", "5");
    check("CheckMailAlarmActive", G(SettingMailAlarmActive), false, "Mail", "AlarmActive");
    // Kept in seconds: 30 * 60 = 1800.
    row("EditMailAlarmInterval", "30 Minuten", G(SettingMailInterval), 1800, "Mail", "Interval", "1800");
    row("EditMailAlarmSoundFile", "/klang/post.wav", G(SettingMailSoundFile), QString("/klang/post.wav"), "Mail",
        "SoundFile", "/klang/post.wav");

    // This limit lives in the connector and not among the settings globals, and it has a section
    // of its own. That is why the test resets the connector separately before it reads the file
    // back.
    row("EditMaxRecords", "500", G(MainConnector.MaxRecords), 500, "Database\\Interbase", "MaxRecords", "500");

    // Each key serves twice, as the end of the control's name and as the name of the value in the
    // file: "FI_PayList" belongs to CheckAutoUpdateFI_PayList and to "FI_PayList" under
    // "Forms\\AutoUpdate".
    const std::pair<const char*, bool*> updates[] = {
        {"AD_AddressList", &SettingAutoUpdateAD_AddressList},
        {"AD_ContactList", &SettingAutoUpdateAD_ContactList},
        {"TD_ToDoList", &SettingAutoUpdateTD_ToDoList},
        {"MA_CampaignList", &SettingAutoUpdateMA_CampaignList},
        {"MA_CampaignTree", &SettingAutoUpdateMA_CampaignTree},
        {"IN_InternetList", &SettingAutoUpdateIN_InternetList},
        {"PJ_ProjectList", &SettingAutoUpdatePJ_ProjectList},
        {"PJ_ProjectUser", &SettingAutoUpdatePJ_ProjectUser},
        {"PJ_UserUtilization", &SettingAutoUpdatePJ_UserUtilization},
        {"PJ_ProjectOpen", &SettingAutoUpdatePJ_ProjectOpen},
        {"AR_ProductList", &SettingAutoUpdateAR_ProductList},
        {"FI_SeasonList", &SettingAutoUpdateFI_SeasonList},
        {"FI_TurnoverList", &SettingAutoUpdateFI_TurnoverList},
        {"FI_PayList", &SettingAutoUpdateFI_PayList},
        {"FI_CostTree", &SettingAutoUpdateFI_CostTree},
        {"FK_InvoiceList", &SettingAutoUpdateFK_InvoiceList},
        {"DK_DocumentList", &SettingAutoUpdateDK_DocumentList},
        {"KA_CalculationList", &SettingAutoUpdateKA_CalculationList},
        {"TX_TextList", &SettingAutoUpdateTX_TextList},
        {"FL_FolderList", &SettingAutoUpdateFL_FolderList},
        {"AN_Analyses", &SettingAutoUpdateAN_Analyses},
        {"Selection", &SettingAutoUpdateSelection},
    };
    // The joined name is a temporary that lives until the call ends. That is long enough, because
    // the row helper copies it into the test data.
    for (const auto& [key, setting] : updates)
        check(("CheckAutoUpdate" + QByteArray(key)).constData(), {setting}, false, "Forms\\AutoUpdate", key);
    // The caption "Kalender" stands for "CL_DateList" as the start page but for "DateList" on a
    // function key further down. The two lists share captions, not values.
    row("EditStartWith", "Kalender", G(SettingStartWith), QString("CL_DateList"), "Forms\\Start_Form", "StartWith",
        "CL_DateList");
    check("CheckStartWithMail", G(SettingStartWithMail), true, "Forms\\Start_Form", "StartWithMail");

    row("EditF1", "Notizen", G(SettingKeyF1), QString("MemoList"), "Forms\\Start_Form", "KeyF1", "MemoList");
    // "Ohne" is kept as the text "<None>", so a key without a function differs from a key with no
    // stored value, which reads as an empty text.
    row("EditF2", "Ohne", G(SettingKeyF2), QString("<None>"), "Forms\\Start_Form", "KeyF2", "<None>");
    row("EditF3", "Aufgaben", G(SettingKeyF3), QString("ToDoList"), "Forms\\Start_Form", "KeyF3", "ToDoList");
    row("EditF4", "Öffnen", G(SettingKeyF4), QString("Open"), "Forms\\Start_Form", "KeyF4", "Open");
    row("EditShiftF1", "E-Mail", G(SettingKeyShiftF1), QString("MailList"), "Forms\\Start_Form", "KeyShiftF1",
        "MailList");
    row("EditShiftF2", "Kalender", G(SettingKeyShiftF2), QString("DateList"), "Forms\\Start_Form", "KeyShiftF2",
        "DateList");
    row("EditShiftF3", "Adressen", G(SettingKeyShiftF3), QString("AddressList"), "Forms\\Start_Form", "KeyShiftF3",
        "AddressList");
    row("EditShiftF4", "Aktuell", G(SettingKeyShiftF4), QString("ActualList"), "Forms\\Start_Form", "KeyShiftF4",
        "ActualList");

    check("CheckClipDeleteEmpty", G(SettingAddressClipDeleteEmpty), false, "Address", "ClipDeleteEmpty");

    check("CheckTAPIActive", G(SettingTAPIActive), true, "TAPI", "Active");
    check("CheckTAPIAutoAnswer", G(SettingTAPIAutoAnswer), true, "TAPI", "AutoAnswer");
    check("CheckTAPILineNumber", G(SettingTAPILineNumber), true, "TAPI", "LineNumber");
    row("EditTAPIInternalCount", "5", G(SettingTAPIInternalCount), 5, "TAPI", "InternalCount", "5");
    row("EditTAPISoundFile", "/klang/telefon.wav", G(SettingTAPISoundFile), QString("/klang/telefon.wav"), "TAPI",
        "SoundFile", "/klang/telefon.wav");
    // What is kept is the ID of the line and not its place in the list: "Leitung 2" is the second
    // entry offered, but its ID is 7.
    row("EditTAPIDevice", "Leitung 2", G(SettingTAPIDeviceID), 7, "TAPI", "DeviceID", "7");

    row("EditServerFolder", "/srv/daten", G(SettingServerFolder), QString("/srv/daten"), "Server", "Folder",
        "/srv/daten");
}

void TestSetup::controlsReachSettingsAndFile()
{
    QFETCH(QString, control);
    QFETCH(QString, input);
    QFETCH(GlobalRef, setting);
    QFETCH(QVariant, value);
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(QString, stored);

    // Has to be set before the window opens, since without telephony the page with the TAPI
    // controls is hidden and its tab cannot be clicked.
    TAPIAvailable = true;
    // The second number is the line's ID. Lines whose last number contains 8 are offered, so
    // "Leitung 1" and "Leitung 2" can be chosen and "Nur Fax" with 1 cannot.
    KcTest::InstallService<TestTelephony>().Lines = {
        {"Leitung 1", 3, 8}, {"Nur Fax", 4, 1}, {"Leitung 2", 7, 8 | 1}};
    const QVariant before = setting.Value();
    // Guards the data row itself: if the default already had the expected value, the checks below
    // would pass without the control doing anything.
    QVERIFY(before != value);

    QPointer<TFM_Setup_Form> form = OpenSetup();
    Operate(form, control, input);
    // Read now because the form no longer exists after closing; the second window is compared with
    // this text at the end.
    const QString shown = Shown(form, control);
    QCOMPARE(setting.Value(), before); // taken over when the window closes
    form->BitBtnOK->click();
    WaitUntilFreed(form);
    QCOMPARE(setting.Value(), value);
    QCOMPARE(Stored(section, name), stored);

    // Read back at the next start, the window shows it again.
    kc::core::ResetSettingsGlobals();
    kc::core::ResetIBConnectorGlobals();
    // The connector was just reset, so its section is named again before loading, as in init. With
    // the globals back at their defaults, a value found afterwards can only have come from the
    // settings file.
    MainConnector.RegistrySection = QStringLiteral("Database\\Interbase");
    LoadSettings();
    QCOMPARE(setting.Value(), value);
    form = OpenSetup();
    QCOMPARE(Shown(form, control), shown);
}

// --- OK and "Abbrechen" -----------------------------------------------------------

void TestSetup::closingTakesOverOrChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("takenOver");
    QTest::newRow("OK") << "OK" << true;
    QTest::newRow("F8") << "F8" << true;
    // Closing the window without a button counts as OK. Only "Abbrechen" and Escape discard the
    // input.
    QTest::newRow("main window closes it") << "close" << true;
    QTest::newRow("Abbrechen") << "Abbrechen" << false;
    QTest::newRow("Escape") << "Escape" << false;
}

void TestSetup::closingTakesOverOrChangesNothing()
{
    QFETCH(QString, how);
    QFETCH(bool, takenOver);
    // The style acts on the main window too, and closing the form puts the main window's header
    // text back, so this test needs a real one.
    m_main = new TStart_Form;
    Start_Form = m_main;
    m_main->SetStandardHeader();
    // The state before is noted ahead of opening the window. The layouts are copied, because the
    // window changes the global list while it is open.
    const QByteArray fileBefore = StoreBytes();
    const auto layoutsBefore = NameLayouts;
    const TColor headerBefore = ColorMedDark;

    QPointer<TFM_Setup_Form> form = OpenSetup();
    // Two kinds of input are mixed on purpose. The first three stay in the controls until the
    // window closes, while the style and the name layout change the globals right away and have to
    // be taken back by "Abbrechen".
    Operate(form, "CheckDatePRIVAT", {});
    Operate(form, "EditReminderMinutes", "1 Stunde");
    Operate(form, "EditServerFolder", "/srv/neu");
    Operate(form, "EditStyle", "Blau"); // acts at once
    ShowPageOf(form, form->GridAddressView);
    // The buttons move the current row, so it is placed on the first name first. Moving up takes
    // VORNAM from position 2 to 1 and pushes NACNAM from 1 to 2, the numbers expected in the file
    // below.
    form->dxMemNameLayout->Locate("Name", "VORNAM");
    form->BitBtnNameLayoutUp->click(); // acts at once
    QCOMPARE(SettingLayoutStyle, 7);
    QVERIFY(NameLayouts != layoutsBefore);
    QVERIFY(!SettingDatePRIVAT);
    // While the window is open the main window's header shows its caption.
    m_main->LabelHeader->setText("Einstellungen");

    if (how == "OK")
        form->BitBtnOK->click();
    else if (how == "Abbrechen")
        form->BitBtnCancel->click();
    else if (how == "close")
        form->close();
    else
        Key(form, how == "F8" ? Qt::Key_F8 : Qt::Key_Escape);
    WaitUntilFreed(form);

    QCOMPARE(m_main->LabelHeader->text(), ProductName);
    QCOMPARE(SettingDatePRIVAT, takenOver);
    // "1 Stunde" is 60 minutes; 15 is the value before the change.
    QCOMPARE(SettingReminderMinutes, takenOver ? 60 : 15);
    QCOMPARE(SettingServerFolder, takenOver ? QString("/srv/neu") : QString());
    QCOMPARE(SettingLayoutStyle, takenOver ? 7 : 1);
    QCOMPARE(NameLayouts == layoutsBefore, !takenOver);
    if (takenOver) {
        // Written at once, without waiting for the end of the program.
        QCOMPARE(Stored("Date", "PRIVAT"), QString("1"));
        QCOMPARE(Stored("Reminder", "Minutes"), QString("60"));
        QCOMPARE(Stored("Server", "Folder"), QString("/srv/neu"));
        QCOMPARE(Stored("Layout", "Style"), QString("7"));
        QCOMPARE(Stored("Layout\\Address\\VORNAM", "Position"), QString("1"));
        QCOMPARE(Stored("Layout\\Address\\NACNAM", "Position"), QString("2"));
        // The page shown last is the one with the name layout, and its index is 0.
        QCOMPARE(Stored("Forms\\FM_Setup_Form", "ActiveTab"), QString("0"));
    } else {
        // Compared byte by byte, so "Abbrechen" may not write even the number of the last page.
        QCOMPARE(StoreBytes(), fileBefore);
        // The style the window showed is gone from the main window again.
        QCOMPARE(ColorMedDark, headerBefore);
        QCOMPARE(m_main->LabelHeader->palette().color(QPalette::Window), ColorToQColor(headerBefore));
    }
}

void TestSetup::wordWrapIsKeptInBounds_data()
{
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("kept");
    // 0 and values below it mean no wrapping and end as 0. Small widths are lifted to 20, so 7 and
    // 19 both become 20, while 20 and 500 stay as they are and 600 is cut to 500.
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("below 0") << -1 << 0;
    QTest::newRow("7 is too narrow") << 7 << 20;
    QTest::newRow("19") << 19 << 20;
    QTest::newRow("20") << 20 << 20;
    QTest::newRow("500") << 500 << 500;
    QTest::newRow("600") << 600 << 500;
}

void TestSetup::wordWrapIsKeptInBounds()
{
    QFETCH(int, typed);
    QFETCH(int, kept);
    // The function is checked on its own first, which is the only way to cover -1 and 600. The
    // other values then go through the window as well, to show that closing it applies the same
    // bounds to the setting and the file.
    QCOMPARE(Setup::NormalizeWordWrap(typed), kept);
    if (typed < 0 || typed > 500)
        return; // the spin edit takes 0 to 500 only
    QPointer<TFM_Setup_Form> form = OpenSetup();
    Operate(form, "EditMailWordWrap", QString::number(typed));
    form->BitBtnOK->click();
    WaitUntilFreed(form);
    QCOMPARE(SettingMailWordWrap, kept);
    QCOMPARE(Stored("Mail", "WordWrap"), QString::number(kept));
}

void TestSetup::recordLimitOnlyFromTheList()
{
    QPointer<TFM_Setup_Form> form = OpenSetup();
    auto* limit = form->findChild<QComboBox*>("EditMaxRecords");
    ShowPageOf(form, limit);
    limit->setFocus();
    QCOMPARE(limit->currentText(), QString("10000"));
    // The digit must not end up in the text or choose another entry. Going down and up again leads
    // back to the starting value, so OK keeps 10000.
    QTest::keyClicks(limit, "5");
    QTest::keyClick(limit, Qt::Key_Down);
    QTest::keyClick(limit, Qt::Key_Up);
    QCOMPARE(limit->currentText(), QString("10000"));
    form->BitBtnOK->click();
    WaitUntilFreed(form);
    QCOMPARE(MainConnector.MaxRecords, 10000);
}

// --- name layout --------------------------------------------------------------------

void TestSetup::nameLayoutActsAtOnce_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("order"); // the parts by position after it
    QTest::addColumn<QString>("sample");
    const QString standard = "ANREDE NACNAM VORNAM NAMTIT FIRNAM";
    // At either end of the list the move does nothing: the order does not wrap around, and the
    // sample stays as it was.
    QTest::newRow("up at the top") << "ANREDE" << "up" << standard << "Beispiel: Mustermann, Max";
    QTest::newRow("down at the bottom") << "FIRNAM" << "down" << standard << "Beispiel: Mustermann, Max";
    // The comma belongs to the order with the last name in front. With VORNAM at position 1 and
    // NACNAM at 2 the sample reads "Max Mustermann". Moving the last name down, in the next row,
    // reaches the same result from the other side.
    QTest::newRow("first name above last name")
        << "VORNAM" << "up" << "ANREDE VORNAM NACNAM NAMTIT FIRNAM" << "Beispiel: Max Mustermann";
    QTest::newRow("last name down") << "NACNAM" << "down" << "ANREDE VORNAM NACNAM NAMTIT FIRNAM"
                                    << "Beispiel: Max Mustermann";
    // The title stands behind the first name in the standard order, so showing it adds "Dr." at
    // the end of the sample.
    QTest::newRow("title shown") << "NAMTIT" << "visible" << standard << "Beispiel: Mustermann, Max Dr.";
    // The prefix goes directly in front of its own part, after the separator: "Mustermann, " is
    // followed by "(" and "Max".
    QTest::newRow("prefix typed") << "VORNAM" << "prefix" << standard << "Beispiel: Mustermann, (Max";
    QTest::newRow("no part shown") << "" << "hide all" << standard << "Beispiel: ";
}

void TestSetup::nameLayoutActsAtOnce()
{
    QFETCH(QString, part);
    QFETCH(QString, action);
    QFETCH(QString, order);
    QFETCH(QString, sample);
    QPointer<TFM_Setup_Form> form = OpenSetup();
    TGridTableView* view = form->GridAddressView;
    TMemTable* rows = form->dxMemNameLayout;
    // Watches the model for the rest of the test and reports a failure if moving, editing or
    // hiding rows breaks the rules of a Qt item model.
    QAbstractItemModelTester tester(view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    ShowPageOf(form, view);
    QCOMPARE(form->LabelNameLayout->text(), QString("Beispiel: Mustermann, Max"));
    // Looks the row up by its internal name each time, since the row number of a part changes when
    // parts are moved. An unknown name gives -1.
    const auto rowOf = [rows](const QString& name) {
        for (int r = 0; r < rows->RecordCount(); ++r)
            if (MemTableValue(rows, r, "Name") == name)
                return r;
        return -1;
    };
    const auto toggleVisible = [view](int row) {
        view->setFocus();
        view->setCurrentIndex(Cell(view, row, "Visible"));
        QTest::keyClick(view, Qt::Key_Space);
    };
    if (action == "up" || action == "down") {
        view->setCurrentIndex(Cell(view, rowOf(part), "Caption"));
        (action == "up" ? form->BitBtnNameLayoutUp : form->BitBtnNameLayoutDown)->click();
        // The moved part stays the current row, so pressing the button again goes on moving the
        // same part.
        QCOMPARE(MemTableValue(rows, rows->CurrentRow(), "Name"), part);
    } else if (action == "visible") {
        toggleVisible(rowOf(part));
    } else if (action == "prefix") {
        TypeIntoCell(view, rowOf(part), "Prefix", "(");
    } else {
        // Space switches the mark over, so only rows that hold "T" are touched; toggling the
        // others would show parts that were hidden.
        for (int r = 0; r < rows->RecordCount(); ++r)
            if (MemTableValue(rows, r, "Visible") == "T")
                toggleVisible(r);
    }
    // At once, before the window closes.
    QCOMPARE(form->LabelNameLayout->text(), sample);
    // Puts each name into the slot of its position, 0 to 4. If two parts had the same position,
    // one slot would stay empty and the joined text would not match.
    QStringList byPosition(5);
    for (const TNameLayout& layout : NameLayouts)
        byPosition[layout.Position] = layout.Name;
    QCOMPARE(byPosition.join(' '), order);
    // The rows in the grid have to follow the same order as the positions in the global list; the
    // check above looked at the list alone.
    QStringList rowOrder;
    for (int r = 0; r < rows->RecordCount(); ++r)
        rowOrder << MemTableValue(rows, r, "Name");
    QCOMPARE(rowOrder.join(' '), order);
}

// --- style and colours ------------------------------------------------------------

void TestSetup::styleAndColoursActAtOnce()
{
    m_main = new TStart_Form;
    Start_Form = m_main;
    // Stands for an open mail composer. A change of style has to reach it as well, so the form is
    // entered in the service's list before the settings window opens.
    auto& mail = KcTest::InstallService<KcTest::TestMail>();
    TForm composer;
    mail.Composers = {&composer};
    TGlobal_Input_Form input;
    const TColor startMed = ColorMed;
    // Reads the colour from the palette and not from the screen, so the comparison does not depend
    // on how the widget is drawn.
    const auto windowColor = [](QWidget* w) { return ColorFromQColor(w->palette().color(QPalette::Window)); };

    QPointer<TFM_Setup_Form> form = OpenSetup();
    // A colour label with own colours off opens nothing.
    {
        // If the dialog did open, the driver would reject it, so the test would fail on the count
        // and not hang in a modal dialog.
        KcData::ModalDriver<QColorDialog> unexpected([](QColorDialog* d) { d->reject(); });
        ShowPageOf(form, form->EditColorDark);
        QTest::mouseClick(form->EditColorDark, Qt::LeftButton);
        QCOMPARE(unexpected.Count, 0);
    }

    // A skin: its colours, in the window, the main window and the composer.
    Operate(form, "EditStyle", "Blau");
    QCOMPARE(SettingLayoutStyle, 7);
    QVERIFY(ColorMed != startMed);
    QCOMPARE(windowColor(form), ColorMed);
    QCOMPARE(windowColor(&composer), ColorMed);
    QCOMPARE(windowColor(m_main->LabelHeader), ColorMedDark);
    QCOMPARE(windowColor(form->EditColorMed), ColorMed);

    // Own colours: the label's colour from the colour dialog, at once.
    QTest::mouseClick(form->CheckUseOwnColor, Qt::LeftButton, {}, QPoint(8, form->CheckUseOwnColor->height() / 2));
    QVERIFY(SettingLayoutUseOwnColor);
    const TColor own = Layout::Rgb(0x20, 0x40, 0x60);
    // The driver has to exist before the click, because the colour dialog is modal and waits for
    // an answer.
    KcData::ModalDriver<QColorDialog> pick([own](QColorDialog* d) {
        d->setCurrentColor(ColorToQColor(own));
        d->accept();
    });
    QTest::mouseClick(form->EditColorMed, Qt::LeftButton);
    QTRY_COMPARE(pick.Count, 1);
    QCOMPARE(ColorMed, own);
    // The chosen colour is used for both medium shades. That is why the main window's header,
    // which is painted with ColorMedDark, turns to the same colour.
    QCOMPARE(ColorMedDark, own);
    QCOMPARE(windowColor(m_main->LabelHeader), own);
    QCOMPARE(windowColor(form->EditColorMed), own);
    // Another style keeps the own colours.
    Operate(form, "EditStyle", "Sommer");
    // The style number changes to 22 although the colours do not: while own colours are switched
    // on they go before those of the style.
    QCOMPARE(SettingLayoutStyle, 22);
    QCOMPARE(ColorMed, own);

    // "Abbrechen" puts back what acted.
    form->BitBtnCancel->click();
    WaitUntilFreed(form);
    // All three changes are undone together: style 22 goes back to 1, own colours are off again,
    // and the medium colour is the one noted before the window opened.
    QCOMPARE(SettingLayoutStyle, 1);
    QVERIFY(!SettingLayoutUseOwnColor);
    QCOMPARE(ColorMed, startMed);
    QCOMPARE(windowColor(m_main->LabelHeader), ColorMedDark);
}

// --- address template ---------------------------------------------------------------

void TestSetup::clipboardTemplate_data()
{
    QTest::addColumn<QStringList>("lines"); // typed, Enter between them
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("block"); // the address block it gives
    // The template is kept as one line of text, with "#13#10" for each line break. Three typed
    // lines give two of them, and the address block turns them back into real line breaks.
    QTest::newRow("three lines") << QStringList{"<<Firma>>", "<<Name 2>>", "<<Ort>>"}
                                 << "<<Firma>>#13#10<<Name 2>>#13#10<<Ort>>"
                                 << "Muster GmbH\r\nMax Mustermann\r\nBerlin";
    // A typed "#13" would be read back as a line break, so its "#" is kept as "#35". "#13" becomes
    // "#3513" in the file and is "#13" again in the address block.
    QTest::newRow("typed #13 stays text") << QStringList{"Zeile #13 <<Ort>>"} << "Zeile #3513 <<Ort>>"
                                          << "Zeile #13 Berlin";
    // "#10" becomes "#3510" and "#35" becomes "#3535", so a typed "#35" is not taken for an
    // escaped sign. The "#13#10" after them is the Enter between the two lines.
    QTest::newRow("typed #10 and #35") << QStringList{"#10#35", "x"} << "#3510#3535#13#10x" << "#10#35\r\nx";
    // "#1" is no escape and stays. In "##13" only the second "#" stands before 13, so the first
    // one is kept and the result is "##3513".
    QTest::newRow("other # as it is") << QStringList{"Nr. #1 ##13"} << "Nr. #1 ##3513" << "Nr. #1 ##13";
    // An empty template does not give an empty block: the company, the name and the postcode with
    // the city are used in its place.
    QTest::newRow("empty") << QStringList{} << "" << "Muster GmbH\r\nMax Mustermann\r\n12345 Berlin";
}

void TestSetup::clipboardTemplate()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, stored);
    QFETCH(QString, block);
    // Starts with a template that differs from those typed, so the test also sees that the window
    // loads the stored text and that the empty case is a real change.
    SettingAddressClipFormat = "<<Ort>>";
    QPointer<TFM_Setup_Form> form = OpenSetup();
    QPlainTextEdit* memo = form->MemoClipboard;
    ShowPageOf(form, memo);
    QCOMPARE(memo->toPlainText(), QString("<<Ort>>"));
    memo->setFocus();
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_Delete);
    for (int i = 0; i < lines.size(); ++i) {
        // Enter is pressed between lines only, so a single line is kept without a break at its end
        // and an empty list types nothing.
        if (i > 0)
            QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, lines[i]);
    }
    form->BitBtnOK->click();
    WaitUntilFreed(form);
    QCOMPARE(SettingAddressClipFormat, stored);
    QCOMPARE(Stored("Address", "ClipFormat"), stored);

    TAddressData address;
    address.Company = "Muster GmbH";
    address.FirstName = "Max";
    address.LastName = "Mustermann";
    address.Postcode = "12345";
    address.City = "Berlin";
    // Builds a block from the stored form, which proves that the reader of the template undoes
    // what the window did when it saved it.
    QCOMPARE(BuildAddressBlock(SettingAddressClipFormat, true, address, nullptr), block);

    form = OpenSetup();
    // The window shows the text as it was typed. The escapes exist only in the setting and in the
    // file.
    QCOMPARE(form->MemoClipboard->toPlainText(), lines.join('\n'));
}

void TestSetup::clipboardCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("clipboard");
    // Only the placeholder is inserted; the explanation in brackets belongs to the list entry. The
    // placeholder goes to the clipboard as well as into the text.
    QTest::newRow("insert a name row") << "Einfügen" << "<<Name 2>> (Vorname + Nachname)" << "Anfang <<Name 2>>"
                                       << "<<Name 2>>";
    QTest::newRow("double click") << "double click" << "<<Ort>>" << "Anfang <<Ort>>" << "<<Ort>>";
    // Without a chosen row neither the text nor the clipboard changes, so "vorher" is still there
    // afterwards.
    QTest::newRow("insert without a row") << "Einfügen" << "" << "Anfang " << "vorher";
    QTest::newRow("delete, Yes") << "Löschen Ja" << "" << "" << "vorher";
    QTest::newRow("delete, No") << "Löschen Nein" << "" << "Anfang " << "vorher";
}

void TestSetup::clipboardCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, row);
    QFETCH(QString, memo);
    QFETCH(QString, clipboard);
    QApplication::clipboard()->setText("vorher");
    SettingAddressClipFormat = "Anfang ";
    QPointer<TFM_Setup_Form> form = OpenSetup();
    ShowPageOf(form, form->MemoClipboard);
    QListWidget* list = form->GridClipView;
    QCOMPARE(list->count(), 33);
    // The placeholder goes in at the cursor, so the cursor is moved behind "Anfang " to get the
    // expected order.
    form->MemoClipboard->moveCursor(QTextCursor::End);
    if (!row.isEmpty()) {
        const QList<QListWidgetItem*> found = list->findItems(row, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        list->setCurrentItem(found.first());
    } else {
        // Clears the current row explicitly, so the case does not depend on which row the list
        // selects when it opens.
        list->setCurrentItem(nullptr);
    }
    if (command == "Einfügen") {
        QTest::mouseClick(form->ButtonClipboardInsert, Qt::LeftButton);
    } else if (command == "double click") {
        // The rectangle of an item lies outside the visible part when the list is not scrolled to
        // it, and the clicks would then miss it.
        list->scrollToItem(list->currentItem());
        const QRect cell = list->visualItemRect(list->currentItem());
        // A real double click starts with a single click, so both are sent. The text must still
        // hold the placeholder only once afterwards.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        // The answer is set up before the click because the question is modal. Its title and text
        // are checked for both answers; only "Ja" empties the text.
        KcTest::BoxAnswerer answers({command.endsWith("Ja") ? QMessageBox::Yes : QMessageBox::No});
        QTest::mouseClick(form->ButtonClipboardDelete, Qt::LeftButton);
        QCOMPARE(answers.Titles, QStringList{"Bestätigung"});
        QCOMPARE(answers.Texts, QStringList{"Wirklich löschen?"});
    }
    QCOMPARE(form->MemoClipboard->toPlainText(), memo);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
}

void TestSetup::templateFields()
{
    Services::Install(std::make_unique<KcTest::TestRights>());
    // The cast holds because the test's own rights object was installed in the line before. The
    // right has to be set before the window opens, as it decides whether the office page can be
    // reached.
    static_cast<KcTest::TestRights&>(Services::Rights()).MODARC = true;
    QPointer<TFM_Setup_Form> form = OpenSetup();
    ShowPageOf(form, form->ButtonOfficeFields);
    KcTest::BoxAnswerer answers;
    QTest::mouseClick(form->ButtonOfficeFields, Qt::LeftButton);
    // Checked before the first text is used, since with no message box the list would be empty.
    QCOMPARE(answers.Texts.size(), 1);
    // The message lists one field per line. Splitting it lets the test compare whole entries,
    // including the explanation in brackets behind the name fields.
    const QStringList lines = answers.Texts.first().split("\r\n");
    QCOMPARE(lines.size(), 32);
    QCOMPARE(lines.first(), QString("<<Betreff>>"));
    QCOMPARE(lines[1], QString("<<Anrede>>"));
    QVERIFY(lines.contains("<<Name 1>> (Titel + Vorname + Nachname)"));
    QVERIFY(lines.contains("<<Name 3>> (Titel + Nachname)"));
    QCOMPARE(lines.last(), QString("<<Zuordnungsnummer>>"));
    QVERIFY(!lines.contains("<<Datum>>"));
}

// --- registry resets -------------------------------------------------------------------

void TestSetup::registryResets_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("ticked");
    // An entry without a backslash stands for a whole section, one with a backslash for a single
    // value in a section: "Mail\\LastAddress" may go while "Mail\\Interval" has to stay.
    QTest::addColumn<QStringList>("erased"); // of the sections filled before
    QTest::newRow("nothing ticked") << "ButtonRegistrySelection" << QStringList{} << QStringList{};
    QTest::newRow("Fenster") << "ButtonRegistrySelection" << QStringList{"CheckRegistryForm"}
                             << QStringList{"Forms"};
    // One box can cover two sections: the grids go together with "TreeList", and the charts
    // together with "OrgCharts".
    QTest::newRow("Tabellen and Grafiken")
        << "ButtonRegistrySelection" << QStringList{"CheckRegistryGrid", "CheckRegistryChart"}
        << QStringList{"Grids", "TreeList", "Charts", "OrgCharts"};
    QTest::newRow("Auswahlleiste") << "ButtonRegistrySelection" << QStringList{"CheckRegistryNavBar"}
                                   << QStringList{"NavBars"};
    QTest::newRow("Autom. Vervollständigung") << "ButtonRegistrySelection" << QStringList{"CheckRegistryInputHelp"}
                                              << QStringList{"Mail\\LastAddress", "Date\\LastLocation"};
    QTest::newRow("every box") << "ButtonRegistrySelection"
                               << QStringList{"CheckRegistryForm",   "CheckRegistryFilter",   "CheckRegistryMenu",
                                              "CheckRegistryScheduler", "CheckRegistryGrid", "CheckRegistryChart",
                                              "CheckRegistryNavBar", "CheckRegistryInputHelp"}
                               << QStringList{"Forms",  "Filter",   "BarManager",       "Scheduler",
                                              "Grids",  "TreeList", "Charts",           "OrgCharts",
                                              "NavBars", "Mail\\LastAddress", "Date\\LastLocation"};
    // Resets without any box being ticked and goes further than all the boxes together:
    // "Address\\Type" and "Mail\\Interval" are settings that no box erases.
    QTest::newRow("Alles zurücksetzen") << "ButtonRegistryAll" << QStringList{}
                                        << QStringList{"Forms",   "Filter",   "BarManager",        "Scheduler",
                                                       "Grids",   "TreeList", "Charts",            "OrgCharts",
                                                       "NavBars", "Mail\\LastAddress", "Date\\LastLocation",
                                                       "Address\\Type", "Mail\\Interval"};
}

void TestSetup::registryResets()
{
    QFETCH(QString, button);
    QFETCH(QStringList, ticked);
    QFETCH(QStringList, erased);
    const QStringList filled = {"Forms",   "Filter",           "BarManager",         "Scheduler",    "Grids",
                                "TreeList", "Charts",          "OrgCharts",          "NavBars",      "Mail\\LastAddress",
                                "Date\\LastLocation", "Address\\Type", "Mail\\Interval"};
    const auto present = [](const QString& key) {
        auto reg = OpenRegistry();
        const QString group = RegistryGroup(key.section('\\', 0, 0));
        // For "Forms" the name is empty and the group itself is looked for. For
        // "Mail\\LastAddress" the group comes from "Mail" and the value "LastAddress" is looked
        // for in it.
        const QString name = key.section('\\', 1);
        return name.isEmpty() ? reg->childGroups().contains(group) : reg->contains(group + '/' + name);
    };
    {
        auto reg = OpenRegistry();
        // A section exists only while something is in it, so "Forms" gets a value "Wert" in a
        // subsection "Teil". Keys with a backslash are written as the value they name.
        for (const QString& key : filled)
            WriteRegString(*reg, key.contains('\\') ? key.section('\\', 0, 0) : key + "\\Teil",
                           key.contains('\\') ? key.section('\\', 1) : "Wert", "x");
        CloseRegistry(*reg);
    }
    // Makes sure that each key was really written; otherwise an entry that never existed would
    // later count as erased.
    for (const QString& key : filled)
        QVERIFY2(present(key), qPrintable(key));
    // The resets also have to act on what the program holds in memory, so the globals that belong
    // to the erased entries get values that differ from those after a reset.
    SaveNavBarLayout = true;
    MailAddressHistory = {"a@b.de"};
    LocationHistory = {"Berlin"};
    NameLayouts[2].Position = 0; // first name first
    // Exchanges the first and the third part, so the first name comes before the last name and the
    // sample reads "Max Mustermann" until the layout is reset.
    NameLayouts[0].Position = 2;
    SettingStartWithMail = false;
    SettingAutoUpdateFI_PayList = false;

    QPointer<TFM_Setup_Form> form = OpenSetup();
    ShowPageOf(form, form->ButtonRegistryAll);
    for (const QString& name : ticked)
        QTest::mouseClick(form->findChild<QCheckBox*>(name), Qt::LeftButton, {}, QPoint(8, 8));
    {
        KcTest::BoxAnswerer answers;
        QTest::mouseClick(form->findChild<QPushButton*>(button), Qt::LeftButton);
        // The box says "Fertig" even when nothing was ticked, and no question is asked before the
        // reset.
        QCOMPARE(answers.Texts, QStringList{"Fertig"});
    }
    // Both directions in one check: a key in the erased list must be gone, and one outside it must
    // still be there, so a reset that takes too much fails as well.
    for (const QString& key : filled)
        QVERIFY2(present(key) != erased.contains(key), qPrintable(key));
    const bool navBars = erased.contains("NavBars");
    QCOMPARE(SaveNavBarLayout, !navBars);
    const bool histories = erased.contains("Mail\\LastAddress");
    QCOMPARE(MailAddressHistory.isEmpty(), histories);
    QCOMPARE(LocationHistory.isEmpty(), histories);

    // Ticking all the boxes still leaves the settings and the name layout alone; only the button
    // for everything puts them back.
    const bool all = button == "ButtonRegistryAll";
    QCOMPARE(NameLayouts == StandardNameLayouts(), all);
    QCOMPARE(form->LabelNameLayout->text(),
             all ? QString("Beispiel: Mustermann, Max") : QString("Beispiel: Max Mustermann"));
    // The open window has to show the reset value. If the box kept its old state, closing with OK
    // would write that state back over the reset.
    QCOMPARE(form->findChild<QCheckBox*>("CheckStartWithMail")->isChecked(), all);
    form->BitBtnOK->click();
    WaitUntilFreed(form);
    QCOMPARE(SettingStartWithMail, all);
    QCOMPARE(SettingAutoUpdateFI_PayList, all);
    // The settings themselves are written again.
    QCOMPARE(Stored("Forms\\Start_Form", "StartWithMail"), all ? QString("1") : QString("0"));
}

// --- file lists ------------------------------------------------------------------------

void TestSetup::fileLists_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("values"); // the row's slot after it, field by field
    QTest::newRow("attachment typed") << "GridMailAttachmentView" << 2 << "type" << "MailAttachment"
                                      << QStringList{"/ablage/agb.pdf"};
    // Row 99 is the last of the 100 slots, so this also covers the upper end; its value is called
    // "File_100". The text "<chosen>" is replaced by the path of the temporary file when the
    // values are compared.
    QTest::newRow("attachment chosen") << "GridMailAttachmentView" << 99 << "choose" << "MailAttachment"
                                       << QStringList{"<chosen>"};
    QTest::newRow("attachment emptied") << "GridMailAttachmentView" << 0 << "empty" << "MailAttachment"
                                        << QStringList{""};
    QTest::newRow("template chosen") << "GridOfficeView" << 0 << "choose" << "OfficeTemplate"
                                     << QStringList{"<chosen>"};
    QTest::newRow("program typed") << "GridApplicationView" << 1 << "type" << "OtherApplication"
                                   << QStringList{"alt", "/usr/bin/alt", "/ablage/agb.pdf"};
    // The chosen file replaces the command only; the caption and the parameter "-x" stay.
    QTest::newRow("program chosen") << "GridApplicationView" << 1 << "choose" << "OtherApplication"
                                    << QStringList{"alt", "<chosen>", "-x"};
    // Emptying a program clears all three fields of its row, not just the cell with the button.
    QTest::newRow("program emptied") << "GridApplicationView" << 1 << "empty" << "OtherApplication"
                                     << QStringList{"", "", ""};
}

void TestSetup::fileLists()
{
    QFETCH(QString, grid);
    QFETCH(int, row);
    QFETCH(QString, action);
    QFETCH(QString, section);
    QFETCH(QStringList, values);
    m_main = new TStart_Form;
    Start_Form = m_main;
    Services::Install(std::make_unique<KcTest::TestRights>());
    static_cast<KcTest::TestRights&>(Services::Rights()).MODARC = true;
    // The spaces around the path are there for the last check of the test, which expects them to
    // be trimmed although this row is not edited.
    MailStandardAttachments[0] = "  /ablage/alt.pdf ";
    OtherApplications[1] = {"alt", "/usr/bin/alt", "-x"};
    // Brings the menu in line with the filled slot before the window opens, so emptying that slot
    // later has something to hide.
    UpdateOtherApplicationMenu();
    QTemporaryDir dir;
    const QString chosen = QDir::toNativeSeparators(dir.filePath("vorlage.dotx"));
    {
        // The file has to exist, because the dialog is asked to select it.
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    QPointer<TFM_Setup_Form> form = OpenSetup();
    auto* view = form->findChild<TGridTableView*>(grid);
    QAbstractItemModelTester tester(view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    ShowPageOf(form, view);
    const bool applications = grid == "GridApplicationView";
    QCOMPARE(view->model()->rowCount(), applications ? 50 : 100);
    // In the program list the buttons sit in the parameter cell although choosing a file changes
    // the command. In the two other lists the file is the only field.
    const QString lastField = applications ? "Parameter" : "File";
    if (action == "type") {
        TypeIntoCell(view, row, lastField, "/ablage/agb.pdf");
    } else if (action == "choose") {
        KcData::ModalDriver<QFileDialog> driver([chosen](QFileDialog* d) {
            d->selectFile(chosen);
            // accept is protected in QFileDialog but public in QDialog, so the call goes through
            // the base class.
            static_cast<QDialog*>(d)->accept();
        });
        ClickCellButton(view, row, lastField, 0);
        QTRY_COMPARE(driver.Count, 1);
    } else {
        ClickCellButton(view, row, lastField, 1);
    }
    form->BitBtnOK->click();
    WaitUntilFreed(form);

    QStringList fields = applications ? QStringList{"Caption", "Command", "Parameter"} : QStringList{"File"};
    for (int i = 0; i < fields.size(); ++i) {
        const QString expected = values[i] == "<chosen>" ? chosen : values[i];
        // The names in the file count from 1 and the rows from 0: row 1 of the programs is kept as
        // "Caption_2", "Command_2" and "Parameter_2".
        const QString key = fields[i] == "File" ? QString("File_%1").arg(row + 1)
                                                : QString("%1_%2").arg(fields[i]).arg(row + 1);
        QCOMPARE(Stored(section, key), expected);
        if (section == "MailAttachment")
            QCOMPARE(MailStandardAttachments[row], expected);
        else if (section == "OfficeTemplate")
            QCOMPARE(OfficeTemplates[row], expected);
    }
    if (applications) {
        QCOMPARE(OtherApplications[1].Caption, values[0]);
        // The menu of other programs shows only while a row holds a command.
        QCOMPARE(m_main->MenuOtherApplication->menuAction()->isVisible(), !OtherApplications[1].Command.isEmpty());
    }
    // The rows shown are trimmed; untouched rows keep their text.
    if (section != "MailAttachment" || row != 0)
        QCOMPARE(MailStandardAttachments[0], QString("/ablage/alt.pdf"));
}

// --- sound files -------------------------------------------------------------------

void TestSetup::soundTestNeedsAFile_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("messages");
    // Three sound fields with three cases each give nine rows. The empty field and the missing
    // file have different messages, and a file that can be played gives none.
    for (const auto& [edit, button] : {std::pair{"EditReminderSoundFile", "ButtonReminderTest"},
                                       std::pair{"EditMailAlarmSoundFile", "ButtonMailAlarmTest"},
                                       std::pair{"EditTAPISoundFile", "ButtonTAPITest"}}) {
        QTest::addRow("%s empty", button) << edit << button << "" << QStringList{"Keine Datei eingetragen."};
        QTest::addRow("%s missing", button) << edit << button << "/klang/fehlt.wav"
                                            << QStringList{"Datei nicht gefunden."};
        // "<wave>" is replaced by the path of a real file in the test, since the temporary folder
        // does not exist yet when the rows are built.
        QTest::addRow("%s played", button) << edit << button << "<wave>" << QStringList{};
    }
}

void TestSetup::soundTestNeedsAFile()
{
    QFETCH(QString, edit);
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(QStringList, messages);
    // The telephony page is hidden without this, and its sound field is one of the three.
    TAPIAvailable = true;
    QTemporaryDir dir;
    if (file == "<wave>") {
        // A silent recording lets the test go through the playing itself without making a noise.
        // The folder is declared before the window, so the file is there while the button is
        // tested.
        file = dir.filePath("stille.wav");
        QVERIFY(KcTest::WriteSilentWave(file));
    }
    QPointer<TFM_Setup_Form> form = OpenSetup();
    Operate(form, edit, file);
    KcTest::BoxAnswerer answers;
    QTest::mouseClick(form->findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(answers.Texts, messages);
    // Testing the sound must leave the path in the field as it was, whatever the message said.
    QCOMPARE(form->findChild<QLineEdit*>(edit)->text(), file);
}

// --- mail store ------------------------------------------------------------------------

void TestSetup::mailStoreCheck_data()
{
    QTest::addColumn<bool>("unread");
    QTest::newRow("new mails unread") << true;
    QTest::newRow("new mails read") << false;
}

void TestSetup::mailStoreCheck()
{
    QFETCH(bool, unread);
    {
        // Without the mail subsystem's store the check is a fault of the
        // program: said as such, nothing runs and the cursor comes back.
        QPointer<TFM_Setup_Form> form = OpenSetup();
        ShowPageOf(form, form->ButtonMailValidate);
        KcTest::BoxAnswerer answers;
        QTest::mouseClick(form->ButtonMailValidate, Qt::LeftButton);
        QCOMPARE(answers.Texts, QStringList{"Interner Fehler: der Dienst Mail ist nicht eingerichtet."});
        // A wait cursor set for the check has to be taken back on this path too, or the program
        // would go on showing it after the message.
        QVERIFY(!QApplication::overrideCursor());
        form->BitBtnCancel->click();
        WaitUntilFreed(form);
    }
    // Installed only after the first window is done, because the part before it needs the store to
    // be absent.
    auto& store = KcTest::InstallService<TestMailStore>();
    QPointer<TFM_Setup_Form> form = OpenSetup();
    ShowPageOf(form, form->ButtonMailValidate);
    // The box is ticked when the window opens, so only the case with read mails has to click it.
    QVERIFY(form->CheckMailValidateUnread->isChecked());
    if (!unread)
        QTest::mouseClick(form->CheckMailValidateUnread, Qt::LeftButton, {}, QPoint(8, 8));
    KcTest::BoxAnswerer answers;
    QTest::mouseClick(form->ButtonMailValidate, Qt::LeftButton);
    // The choice reaches the store as "T" or "F". Comparing the whole list also shows that the
    // check ran exactly once.
    QCOMPARE(store.Unread, QStringList{unread ? "T" : "F"});
    QCOMPARE(answers.Texts, QStringList{"Fertig"});
    QVERIFY(!QApplication::overrideCursor());
}

// --- pages ------------------------------------------------------------------------------

void TestSetup::pagesByRightsAndTelephony_data()
{
    QTest::addColumn<bool>("archive");
    QTest::addColumn<bool>("telephony");
    QTest::addColumn<int>("storedTab");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("savedDevice");
    QTest::addColumn<int>("device"); // the device ID kept after OK
    // Page 11 is "TabOffice" and page 12 is "TabTAPI". If the stored page is hidden, or none is
    // stored, the window opens on "TabAddress".
    QTest::newRow("everything") << true << true << 11 << "TabOffice" << 7 << 7;
    QTest::newRow("no archive module") << false << true << 11 << "TabAddress" << 7 << 7;
    QTest::newRow("no telephony") << true << false << 12 << "TabAddress" << 7 << 7;
    QTest::newRow("device gone") << true << true << 12 << "TabTAPI" << 9 << 3;
    QTest::newRow("no stored page") << true << true << -1 << "TabAddress" << -1 << 3;
}

void TestSetup::pagesByRightsAndTelephony()
{
    QFETCH(bool, archive);
    QFETCH(bool, telephony);
    QFETCH(int, storedTab);
    QFETCH(QString, shown);
    QFETCH(int, savedDevice);
    QFETCH(int, device);
    // The rights, the telephony and the stored page are all prepared before the window opens,
    // since it picks its pages while opening.
    Services::Install(std::make_unique<KcTest::TestRights>());
    static_cast<KcTest::TestRights&>(Services::Rights()).MODARC = archive;
    TAPIAvailable = telephony;
    // The last number 9 contains 8 as well as 1, so "Leitung 2" is offered like "Leitung 1". "Nur
    // Fax" has only 1 and is left out, which makes two entries.
    KcTest::InstallService<TestTelephony>().Lines = {{"Leitung 1", 3, 8}, {"Nur Fax", 4, 1}, {"Leitung 2", 7, 9}};
    SettingTAPIDeviceID = savedDevice;
    // -1 writes nothing, which leaves the window without a stored page as at its first use.
    if (storedTab >= 0) {
        auto reg = OpenRegistry();
        WriteRegInteger(*reg, "Forms\\FM_Setup_Form", "ActiveTab", storedTab);
        CloseRegistry(*reg);
    }
    QPointer<TFM_Setup_Form> form = OpenSetup();
    QTabWidget* pages = form->PageControl;
    // Hidden pages still count, so the index of a page is the same with any rights and a stored
    // number keeps its meaning.
    QCOMPARE(pages->count(), 16);
    QCOMPARE(pages->isTabVisible(pages->indexOf(form->Page("TabOffice"))), archive);
    QCOMPARE(pages->isTabVisible(pages->indexOf(form->Page("TabTAPI"))), telephony);
    QCOMPARE(pages->currentWidget()->objectName(), shown);
    if (telephony) {
        // Lines that can dial are listed.
        QCOMPARE(form->EditTAPIDevice->count(), 2);
        QCOMPARE(form->EditTAPIDevice->itemText(0), QString("Leitung 1"));
    }
    // Noted before closing, because the pages are freed together with the window.
    const int shownIndex = pages->currentIndex();
    form->BitBtnOK->click();
    WaitUntilFreed(form);
    QCOMPARE(SettingTAPIDeviceID, telephony ? device : savedDevice);
    QCOMPARE(Stored("Forms\\FM_Setup_Form", "ActiveTab"), QString::number(shownIndex));
}

// --- as the program opens it -----------------------------------------------------------

// The program's own registration: the menu entry "Einstellungen" of the main
// window after the start-up over the single-user database opens the window
// in the working-window panel; closing it through the main window takes
// its values over.
void TestSetup::programOpensTheWindow()
{
    RegisterDataSubsystem();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/kelmar_cm/Data";
    QDir().mkpath(data);
    // QFile::copy does not overwrite an existing file, so a database left by an earlier run has to
    // be removed first.
    QFile::remove(data + "/kelmar_cm.FB");
    QVERIFY(QFile::copy(KcTest::TemplateDatabase(), data + "/kelmar_cm.FB"));
    // The copy takes over the permissions of the template. If that is read-only, the program could
    // not write to its database without this.
    QFile::setPermissions(data + "/kelmar_cm.FB", QFile::ReadOwner | QFile::WriteOwner);
    m_main = new TStart_Form;
    Start_Form = m_main;
    // The start-up asks for the tenant in a modal dialog inside FormCreate, so the driver that
    // presses OK has to be ready before that call.
    ModalDriver<TDB_MANDAT_Form> tenant([](TDB_MANDAT_Form* dialog) { dialog->BitBtnOK->click(); });
    m_main->FormCreate(m_main);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(tenant.Count, 1);
    QCOMPARE(CurrentMANDAT, 1);

    m_main->ExtrasSetup->trigger();
    // The form belongs to the main window here, so it is fetched from there and not created by
    // OpenSetup. The cast gives null if some other window opened.
    auto* form = qobject_cast<TFM_Setup_Form*>(m_main->GetChildForm());
    QVERIFY(form);
    QCOMPARE(form->parentWidget(), m_main->PanelData);
    QVERIFY(!form->Maximized());
    QCOMPARE(form->LabelHeader->text(), QString("Einstellungen"));
    // The rights come from the program's own registration this time and not from the test double,
    // so the page is compared with what they say and not with a fixed value.
    QCOMPARE(form->PageControl->isTabVisible(form->PageControl->indexOf(form->Page("TabOffice"))),
             Services::Rights().UserMODARC());

    // The raw pointer dangles once the window has been closed; the QPointer turns null and can
    // still be asked.
    QPointer<TFM_Setup_Form> open(form);
    Operate(form, "EditF1", "Notizen");
    m_main->FileClose->trigger();
    QTRY_VERIFY(!open);
    QVERIFY(!m_main->GetChildForm());
    QCOMPARE(SettingKeyF1, QString("MemoList"));
    QCOMPARE(Stored("Forms\\Start_Form", "KeyF1"), QString("MemoList"));
}

KC_TEST_MAIN(TestSetup)
#include "tst_setup.moc"
