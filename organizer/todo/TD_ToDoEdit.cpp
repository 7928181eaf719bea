/*
 * Edits one to-do in a modal window, from its row in T_TD00001 to the fields and back. LoadAUFNUM
 * opens the row, or creates and commits a new one at once, then fills the window and locks what
 * the user may not change. While the window is up, the assignee, "Erledigt" and the number of a
 * linked appointment are written immediately; the other edit fields wait for SaveToDo, which
 * CloseToDo calls. Callers go through ShowToDoEditor, and the outcome travels in the global
 * LastDialogResult.
 */
#include "organizer/todo/TD_ToDoEdit.h"
#include "platform/forms/SaveQuestion.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/masterdata/ST_CodeTable.h"
#include "addresses/references/CL_AddAddress.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/RightsService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Unconfirmed.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/calendar/CL_Date.h"
#include "organizer/calendar/CL_DateEdit.h"
#include "organizer/references/ReferencePanel.h"
#include "organizer/references/ReferenceTexts.h"
#include "organizer/todo/TD_ToDo.h"
#include "organizer/todo/UN_ToDo.h"
#include "platform/forms/DateTyping.h"
#include "platform/forms/DecimalSpinBox.h"
#include "platform/forms/Guard.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "toolkit/edit/EditorTyping.h"
#include "toolkit/edit/Global_Color.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/richtext/Global_RichEdit.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString FormSection = QStringLiteral("TD_ToDoEdit_Form");
const QDate EmptyDate(1900, 1, 1);

// The priorities, highest first: text and value.
const std::pair<const char*, int> Priorities[] = {
    {"Sehr wichtig", 2}, {"Wichtig", 1}, {"Normal", 0}, {"Nicht so wichtig", -1}, {"Unwichtig", -2}};

QString Flag(bool iOn) { return iOn ? QStringLiteral("T") : QStringLiteral("F"); }

// The traffic light's circle: green, red, yellow, grey by image index.
QPixmap TrafficLightPixmap(int iImage)
{
    static const QColor colours[] = {QColor(0, 176, 80), QColor(220, 0, 0), QColor(255, 200, 0), QColor(160, 160, 160)};
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(colours[qBound(0, iImage, 3)]);
    painter.drawEllipse(1, 1, 12, 12);
    return pixmap;
}

} // namespace

// Turns the date and time fields into the value for ERLDAT: null for a date in 1900 or earlier,
// midnight for an all-day to-do, otherwise the time cut to the minute, so 14:30:45 becomes
// 14:30:00.
QVariant ToDoDueDate(const QDate& iDate, const QTime& iTime, bool iALLDAY)
{
    if (!iDate.isValid() || iDate.year() <= 1900)
        return QVariant();
    if (iALLDAY)
        return QDateTime(iDate, QTime(0, 0));
    return QDateTime(iDate, QTime(iTime.hour(), iTime.minute()));
}

// Returns the message that blocks a second appointment for the same to-do, or an empty text when
// one may be made. A TERNUM whose appointment no longer exists, or is not of the kind 'AUF',
// counts as none. The user is stored in angle brackets, so "<USER1>" is shown as USER1.
QString ToDoDateExistsText(int iMANDAT, const QVariant& iTERNUM)
{
    if (iTERNUM.isNull())
        return QString();
    const QList<QVariantList> rows = IBSQL::SelectRows(
        MainConnector.Transaction,
        QStringLiteral("select SYSUSR from T_CL00001 where MANDAT = :M and TERNUM = :T and SPZTER = 'AUF'"),
        {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("T"), iTERNUM}});
    if (rows.isEmpty())
        return QString();
    QString users = rows.first().value(0).toString();
    users.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    return TranslateFormat(QStringLiteral("Bereits als Termin für \"%s\" angelegt."), {users});
}

// Only names and configures the table here; OpenToDo gives it the connection and the filter and
// opens it. Filtered is on from the start, so the filter set there takes effect.
TTD_ToDoEdit_Form::TTD_ToDoEdit_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(FormSection);
    T_TD00001 = new IBTable(this);
    T_TD00001->setObjectName(QStringLiteral("T_TD00001"));
    T_TD00001->TableName = QStringLiteral("T_TD00001");
    T_TD00001->IndexName = QStringLiteral("I_TD00001A");
    T_TD00001->Filtered = true;
    BuildWindow();
    InstallEnterGoesOn(this);
}

TTD_ToDoEdit_Form::~TTD_ToDoEdit_Form() = default;

// Builds the widgets, menu and connections once, without any to-do's values. The signals are live
// from then on, so filling the fields later fires them; m_loading and isVisible() keep that from
// counting as user input.
void TTD_ToDoEdit_Form::BuildWindow()
{
    setWindowTitle(QStringLiteral("Aufgabe"));
    auto* main = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    main->addLayout(grid);
    const auto label = [this, grid](const char* name, const char* text, int row, int column) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QLatin1String(name));
        grid->addWidget(l, row, column);
        return l;
    };
    const auto place = [this, grid](auto* widget, const char* name, int row, int column, int span = 1) {
        widget->setObjectName(QLatin1String(name));
        grid->addWidget(widget, row, column, 1, span);
        return widget;
    };
    label("LabelAUFTXT", "Text", 0, 0);
    EditAUFTXT = place(new QLineEdit(this), "EditAUFTXT", 0, 1, 5);
    EditAUFTXT->setMaxLength(100);
    label("LabelAUFTHE", "Thema", 1, 0);
    EditAUFTHE = place(new QComboBox(this), "EditAUFTHE", 1, 1, 3);
    EditAUFTHE->setMaxVisibleItems(20);
    label("LabelAUFDAT", "Erstellt am", 1, 4);
    EditAUFDAT = place(new QLineEdit(this), "EditAUFDAT", 1, 5);
    EditAUFDAT->setReadOnly(true);
    EditAUFDAT->setMinimumWidth(EditAUFDAT->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 16);
    label("LabelERLDAT", "Fällig am", 2, 0);
    EditERLDAT = place(new QDateEdit(this), "EditERLDAT", 2, 1);
    EditERLDAT->setCalendarPopup(true);
    EditERLDAT->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The minimum date and the special text belong together: Qt shows the special text exactly
    // when the field holds its minimum. With another minimum, a to-do without a due date would
    // show 01.01.1900.
    EditERLDAT->setMinimumDate(EmptyDate);
    EditERLDAT->setSpecialValueText(QStringLiteral(" "));
    label("LabelERLTIM", "Uhr", 2, 2);
    EditERLTIM = place(new QTimeEdit(this), "EditERLTIM", 2, 3);
    EditERLTIM->setDisplayFormat(QStringLiteral("HH:mm"));
    CheckALLDAY = place(new QCheckBox(QStringLiteral("Ganztägig"), this), "CheckALLDAY", 2, 4, 2);
    label("LabelVORWAR", "Vorwarnung in Tagen", 3, 0);
    EditVORWAR = place(new QSpinBox(this), "EditVORWAR", 3, 1);
    EditVORWAR->setRange(0, 9999);
    label("LabelCALC_VERTAG", "Verbleibende Tage", 3, 2);
    EditCALC_VERTAG = place(new QLineEdit(this), "EditCALC_VERTAG", 3, 3);
    EditCALC_VERTAG->setReadOnly(true);
    PaintBoxVERTAG = place(new QLabel(this), "PaintBoxVERTAG", 3, 4);
    PaintBoxVERTAG->setFrameShape(QFrame::Box);
    PaintBoxVERTAG->setFixedSize(18, 18);
    PaintBoxVERTAG->setAlignment(Qt::AlignCenter);
    label("LabelPRIORI", "Priorität", 4, 0);
    EditPRIORI = place(new QComboBox(this), "EditPRIORI", 4, 1);
    label("LabelERLPZT", "Erledigt in %", 4, 2);
    // The percentage keeps its decimals (a to-do taken over at 12,5 % stays
    // so); 0 to 100, which the database holds.
    EditERLPZT = place(new TDecimalSpinBox(this), "EditERLPZT", 4, 3);
    EditERLPZT->SetRange(0, 100);
    EditERLPZT->SetSingleStep(10);
    CheckISERLE = place(new QCheckBox(QStringLiteral("Erledigt"), this), "CheckISERLE", 4, 4, 2);
    label("LabelCOLORS", "Farbe", 5, 0);
    EditCOLORS = place(new QComboBox(this), "EditCOLORS", 5, 1);
    label("LabelBEWERT", "Bewertung", 5, 2);
    EditBEWERT = place(new QComboBox(this), "EditBEWERT", 5, 3);
    CheckPRIVAT = place(new QCheckBox(QStringLiteral("Privat"), this), "CheckPRIVAT", 5, 4, 2);
    CheckREMACT = place(new QCheckBox(QStringLiteral("Erinnerung aktiv"), this), "CheckREMACT", 6, 0, 2);
    label("LabelREMMIN", "Erinnerung", 6, 2);
    EditREMMIN = place(new QComboBox(this), "EditREMMIN", 6, 3);
    CheckISHIDD = place(new QCheckBox(QStringLiteral("Erst zeigen wenn fällig (im Kalender)"), this), "CheckISHIDD",
                        7, 0, 6);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    main->addWidget(PageControl, 1);
    auto* tabNotice = new QWidget(PageControl);
    tabNotice->setObjectName(QStringLiteral("TabNotice"));
    auto* noticeLayout = new QVBoxLayout(tabNotice);
    EditNOTTXT = new TDBRichEdit(tabNotice);
    EditNOTTXT->setObjectName(QStringLiteral("EditNOTTXT"));
    noticeLayout->addWidget(CreateRichEditToolBar(EditNOTTXT, tabNotice));
    noticeLayout->addWidget(EditNOTTXT);
    PageControl->addTab(tabNotice, QStringLiteral("Notiz"));
    auto* tabUser = new QWidget(PageControl);
    tabUser->setObjectName(QStringLiteral("TabUser"));
    auto* userLayout = new QVBoxLayout(tabUser);
    ListBoxUser = new QListWidget(tabUser);
    ListBoxUser->setObjectName(QStringLiteral("ListBoxUser"));
    // Sorting makes the rows differ from the order in which the users were added, which is why
    // each item carries its own index into iDESUSR.
    ListBoxUser->setSortingEnabled(true);
    userLayout->addWidget(ListBoxUser);
    PageControl->addTab(tabUser, QStringLiteral("Aufgabe für"));
    auto* tabAddress = new QWidget(PageControl);
    tabAddress->setObjectName(QStringLiteral("TabAddress"));
    new QVBoxLayout(tabAddress);
    PageControl->addTab(tabAddress, QStringLiteral("Externe Teilnehmer"));

    auto* buttons = new QHBoxLayout;
    main->addLayout(buttons);
    buttons->addStretch(1);
    const auto button = [this, buttons](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        // Keeps Enter in a field from clicking one of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    ButtonDate = button("ButtonDate", "Als Termin anlegen");
    BitBtnExtras = button("BitBtnExtras", "Extras");
    BitBtnOK = button("BitBtnOK", "OK");
    BitBtnCancel = button("BitBtnCancel", "Abbrechen");

    FillReminderBox(EditREMMIN);
    const QList<QPixmap>* priorities = Global_Layout_Form ? &Global_Layout_Form->ImageListPriority : nullptr;
    // Counts along with Priorities, so the images must lie in the same order, highest priority
    // first. Without the layout form or with too few images the entries get no icon.
    int image = 0;
    for (const auto& [text, value] : Priorities) {
        EditPRIORI->addItem(priorities && image < priorities->size() ? QIcon(priorities->at(image)) : QIcon(),
                            QString::fromUtf8(text), value);
        ++image;
    }
    const QList<QPixmap>* stars = Global_Layout_Form ? &Global_Layout_Form->ImageListStars : nullptr;
    // The entry for n stars sits at index n, which lets ShowValues and SaveToDo use the index
    // itself as BEWERT. Without star images a text takes their place, such as "***" for 3.
    for (int i = 0; i <= 5; ++i)
        EditBEWERT->addItem(stars && i < stars->size() ? QIcon(stars->at(i)) : QIcon(),
                            stars ? QString() : QString(i, QLatin1Char('*')), i);
    SetColorBoxComboBox(EditCOLORS, DateColorWhite);

    // The panel works on the same table object as this window and calls back for what it cannot
    // know: the dialog that adds addresses for the current assignee, and the subject and text of
    // the mail. The text is built when asked for, so it holds what the fields show at that moment.
    TReferencePanelSetup setup;
    setup.Record = T_TD00001;
    setup.AddressTable = QStringLiteral("T_TD00002");
    setup.KeyColumn = QStringLiteral("AUFNUM");
    setup.InsertAddresses = [this](int iAUFNUM) {
        TCL_AddAddress_Form dialog(this);
        dialog.LoadAddressToDo(iAUFNUM, Assignee());
        dialog.exec();
    };
    setup.MailSubject = [] { return TranslateText(QStringLiteral("Aufgabenbestätigung")); };
    setup.MailText = [this] { return NotificationMailText(); };
    References = new TReferencePanel(this, PageControl, tabAddress, setup);
    References->ActionAddressMail->setText(QStringLiteral("Ext. Teilnehmer benachrichtigen"));
    // Keeps the address numbers of the last load, so that a new appointment or to-do started from
    // the menu takes over the same participants.
    connect(References, &TReferencePanel::AddressesLoaded, this,
            [this] { iExtADRNUM = References->AddressNumbers(); });

    PopupExtras = new QMenu(this);
    const auto item = [this](const char* name, const char* text) {
        QAction* a = PopupExtras->addAction(QString::fromUtf8(text));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    PopupPrint = item("PopupPrint", "Drucken");
    PopupAccept = item("PopupAccept", "Aufgabe akzeptieren");
    PopupNewDate = item("PopupNewDate", "Neuer Termin");
    PopupNewToDo = item("PopupNewToDo", "Neue Aufgabe");
    PopupNewAddress = item("PopupNewAddress", "Neue Adresse");
    PopupTopic = item("PopupTopic", "Thema einfügen");
    PopupAddToFolder = item("PopupAddToFolder", "Aufgabe in Sammelmappe einfügen");
    PopupReference = item("PopupReference", "Bezug ändern");
    connect(PopupAddToFolder, &QAction::triggered, this, Guarded([this] {
        if (T_TD00001->Active() && !T_TD00001->IsEmpty())
            AddRecordToFolder(this, QStringLiteral("AUF"), T_TD00001->FieldByName(QStringLiteral("AUFNUM"))->AsInteger());
    }));
    PopupAddToFolder->setEnabled(Services::Rights().UserMODARC());
    connect(PopupPrint, &QAction::triggered, this, Guarded([this] { PrintClick(); }));
    connect(PopupAccept, &QAction::triggered, this, Guarded([this] { AcceptClick(); }));
    connect(PopupNewDate, &QAction::triggered, this, Guarded([this] { NewDateClick(); }));
    connect(PopupNewToDo, &QAction::triggered, this, Guarded([this] { NewToDoClick(); }));
    connect(PopupTopic, &QAction::triggered, this, Guarded([this] { TopicClick(); }));
    connect(PopupReference, &QAction::triggered, this, Guarded([this] {
        if (MayWrite())
            References->ChangeReference();
    }));
    // The address window lives in its own block and is gone before the list is loaded again, so a
    // changed address shows at once. The global result is then reset, because the nested window's
    // outcome must not pass for this editor's.
    connect(PopupNewAddress, &QAction::triggered, this, Guarded([this] {
        {
            TAD_AddressEdit_Form address(this);
            if (address.LoadADRNUM(-1, -1, true))
                address.exec();
        }
        References->LoadAddresses();
        LastDialogResult = DialogResult::Cancelled;
    }));
    connect(BitBtnExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    connect(ButtonDate, &QPushButton::clicked, this, Guarded([this] { DateClick(); }));
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded([this] { OKClick(); }));
    connect(BitBtnCancel, &QPushButton::clicked, this, Guarded([this] { CancelClick(); }));
    connect(CheckREMACT, &QCheckBox::toggled, EditREMMIN, &QWidget::setEnabled);
    // The time field is open only for a to-do that is not all-day and that the user may fully
    // change; ShowRemainingDays applies the same rule.
    connect(CheckALLDAY, &QCheckBox::toggled, this, [this](bool on) { EditERLTIM->setEnabled(!on && !iReadOnly && !iDoneOnly); });
    // Uses clicked, not toggled: clicked comes from the user alone, while toggled also fires when
    // ShowValues sets the box, which would write to the database during loading.
    connect(CheckISERLE, &QCheckBox::clicked, this, Guarded([this] { DoneClicked(); }));
    // Filling the list changes items too; without the m_loading test the loading itself would
    // store an assignee.
    connect(ListBoxUser, &QListWidget::itemChanged, this, Guarded([this](QListWidgetItem* iItem) {
        if (!m_loading)
            AssigneeTicked(iItem->data(Qt::UserRole).toInt());
    }));
    connect(EditERLDAT, &QDateEdit::dateChanged, this, [this] { ShowRemainingDays(); });
    connect(EditERLTIM, &QTimeEdit::timeChanged, this, [this] { ShowRemainingDays(); });
    connect(CheckALLDAY, &QCheckBox::toggled, this, [this] { ShowRemainingDays(); });

    // Every edit while the window is shown counts as a change.
    const auto track = [this](auto* sender, auto signal) { connect(sender, signal, this, [this] { Changed(); }); };
    track(EditAUFTXT, &QLineEdit::textChanged);
    track(EditAUFTHE, qOverload<int>(&QComboBox::currentIndexChanged));
    track(EditCOLORS, qOverload<int>(&QComboBox::currentIndexChanged));
    track(EditBEWERT, qOverload<int>(&QComboBox::currentIndexChanged));
    track(EditPRIORI, qOverload<int>(&QComboBox::currentIndexChanged));
    track(EditREMMIN, qOverload<int>(&QComboBox::currentIndexChanged));
    track(EditERLPZT, &TDecimalSpinBox::TextChanged);
    track(EditVORWAR, qOverload<int>(&QSpinBox::valueChanged));
    track(EditERLDAT, &QDateEdit::dateChanged);
    track(EditERLTIM, &QTimeEdit::timeChanged);
    track(CheckISERLE, &QCheckBox::toggled);
    track(CheckPRIVAT, &QCheckBox::toggled);
    track(CheckISHIDD, &QCheckBox::toggled);
    track(CheckALLDAY, &QCheckBox::toggled);
    track(CheckREMACT, &QCheckBox::toggled);
    track(EditNOTTXT, &QTextEdit::textChanged);
    track(ListBoxUser, &QListWidget::itemChanged);

    // The reference pages' values stay as the database gives them.
    TranslateFormExcept(this, References->ValueLabels());
    for (QAction* a : PopupExtras->actions())
        a->setText(TranslateText(a->text()));
    // The labels keep their whole (translated) texts: the window is never
    // smaller than its layout needs.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(552, 554)));
    resize(QSize(544, 592).expandedTo(minimumSize()));
    TGlobal_Layout_Form::ReadFormSize(this, QStringLiteral("Forms\\") + FormSection, true);
    // Each further editor window one caption height lower and further right.
    const int offset = TGlobal_Layout_Form::SetFormOffset(staticMetaObject);
    move(pos() + QPoint(offset, offset));
}

// Sets the flag that decides about ACCEPT and the notification mail. Both tests are needed: the
// window is still hidden during its first load, and m_loading covers filling the lists while it is
// shown.
void TTD_ToDoEdit_Form::Changed()
{
    if (isVisible() && !m_loading)
        iChanged = true;
}

// Opens a to-do by number alone. The remaining arguments matter only if no such row is found: then
// a new to-do is created for the logged-in user, due today at midnight and without a reference.
bool TTD_ToDoEdit_Form::LoadAUFNUM(int iAUFNUM)
{
    return LoadAUFNUM(MainConnector.User, iAUFNUM, QDateTime(QDate::currentDate(), QTime(0, 0)), {},
                      DateReference::None, -1);
}

// Returns false when the window must not be shown: the user may not open this to-do, or a new one
// could not be created. An address number of -1 in the list means none and is skipped. The
// read-only lock comes last, because the steps before it enable fields again.
bool TTD_ToDoEdit_Form::LoadAUFNUM(const QString& iSYSUSR, int iAUFNUM, const QDateTime& iERLDAT,
                                   const QList<int>& iADRNUM, const QString& iREFTYP, int iREFNUM)
{
    m_loading = true;
    // Clears m_loading on each way out, including the early returns and exceptions; left set, it
    // would keep later edits from being noticed.
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    // A1, A2.
    OpenToDo(iAUFNUM);
    // Whether the filter found a row decides between changing and creating, so a number that does
    // not exist leads to a new to-do.
    if (HasRow()) {
        if (!PrepareExistingToDo())
            return false;
    } else if (!CreateNewToDo(iSYSUSR.isEmpty() ? MainConnector.User : iSYSUSR, iERLDAT, iREFTYP, iREFNUM)) {
        return false;
    }
    // Both branches leave the table open on the to-do's row, so a new to-do is shown from the
    // database just as an existing one is.
    ShowValues();
    // A3.
    if (!iReadOnly)
        for (int adrnum : iADRNUM)
            if (adrnum != -1)
                AddAddress(adrnum);
    References->LoadAddresses();
    // A4.
    FillAssignees();
    References->LoadReference();
    // A5.
    if (iReadOnly || iDoneOnly)
        SetReadOnlyMode();
    return true;
}

// Limits the table to one number of the current tenant, so it holds this to-do or nothing. The
// table is closed first because its connection and filter are replaced. iReadOnly is read after
// opening and governs the later writes.
void TTD_ToDoEdit_Form::OpenToDo(int iAUFNUM)
{
    T_TD00001->Close();
    T_TD00001->Database = MainConnector.Database;
    T_TD00001->Transaction = MainConnector.Transaction;
    T_TD00001->Filter = MANDATFilter + QStringLiteral(" and AUFNUM = ") + QString::number(iAUFNUM);
    Global_DBFunctions_Form->IBOpenTable(T_TD00001);
    iReadOnly = T_TD00001->ReadOnly;
}

bool TTD_ToDoEdit_Form::HasRow() const { return T_TD00001->Active() && !T_TD00001->IsEmpty(); }

// Gives a null value when there is no row, so callers may convert without asking: toString() is
// then empty and toInt() is 0.
QVariant TTD_ToDoEdit_Form::Field(const char* iColumn) const
{
    return HasRow() ? T_TD00001->FieldByName(QLatin1String(iColumn))->Value() : QVariant();
}

QString TTD_ToDoEdit_Form::Assignee() const { return Field("SYSUSR").toString(); }

// Stores a new to-do before the user has typed anything, so that addresses and references can
// already be attached to its number. Returns false when the user may not write or the row cannot
// be read back.
bool TTD_ToDoEdit_Form::CreateNewToDo(const QString& iSYSUSR, const QDateTime& iERLDAT, const QString& iREFTYP,
                                      int iREFNUM)
{
    // N1. Creating is writing: refused with the standard message.
    if (!Global_DBFunctions_Form->IBCheckWrite(T_TD00001, true)) {
        T_TD00001->Close();
        return false;
    }
    // N2.
    setWindowTitle(TranslateText(QStringLiteral("Neue Aufgabe")));
    PopupAccept->setVisible(false);
    iState = 0;
    // A new to-do counts as changed even if the user presses OK straight away; otherwise no mail
    // would go to another user it was created for.
    iChanged = true;
    // N3, N4.
    const int aufnum = NextToDoNumber(MainConnector.Transaction, CurrentMANDAT);
    T_TD00001->Append();
    // REMACT is stored as 'F' even if the setting wants reminders: the reminder pass looks for 'T'
    // and would otherwise announce a to-do that is still being typed. ACCEPT starts as 'T' only
    // for a to-do the user creates for himself.
    const QList<std::pair<const char*, QVariant>> values = {
        {"MANDAT", CurrentMANDAT},
        {"AUFNUM", aufnum},
        {"SYSUSR", iSYSUSR},
        {"AUFTXT", TranslateText(QStringLiteral("Neue Aufgabe"))},
        {"SYSDAT", QDateTime::currentDateTime()},
        {"ISHIDD", Flag(SettingToDoISHIDD)},
        {"ISERLE", Flag(false)},
        {"ERLDAT", iERLDAT.isValid() ? QVariant(iERLDAT) : QVariant()},
        {"ERLPZT", 0},
        {"PRIORI", 0},
        {"BEWERT", 0},
        {"PRIVAT", Flag(SettingToDoPRIVAT)},
        {"ALLDAY", Flag(SettingToDoALLDAY)},
        {"REMMIN", SettingReminderMinutes},
        {"REMACT", Flag(false)},
        {"ACCEPT", Flag(iSYSUSR == MainConnector.User)},
        {"REFTYP", iREFTYP.isEmpty() ? DateReference::None : iREFTYP},
        {"REFNUM", iREFNUM}};
    for (const auto& [column, value] : values)
        T_TD00001->FieldByName(QLatin1String(column))->SetValue(value);
    // N5. From here on the to-do is in the database, unconfirmed until the
    // editor ends.
    T_TD00001->Post();
    // Marked in the same transaction as the posted row, before the commit, so that one commit
    // covers both. CloseToDo removes the mark through m_newAUFNUM.
    MarkUnconfirmed(MainConnector.Transaction, QStringLiteral("T_TD00001"), QStringLiteral("AUFNUM"), CurrentMANDAT,
                    aufnum);
    MainConnector.Transaction->CommitRetaining();
    m_newAUFNUM = aufnum;
    // Opened again because the filter still asks for the number originally requested, which is not
    // the new one. This also fetches columns that were not set above.
    OpenToDo(aufnum);
    // Only the check box follows the setting; the column gets its 'T' when SaveToDo runs.
    CheckREMACT->setChecked(SettingToDoREMACT);
    BitBtnCancel->show();
    return HasRow();
}

// Checks the user's rights on a stored to-do and sets up the window accordingly. CheckREMACT is
// set here and not in ShowValues, because a new to-do takes it from the settings instead of the
// row. "Abbrechen" is hidden for a stored to-do; reject() relies on that.
bool TTD_ToDoEdit_Form::PrepareExistingToDo()
{
    const TToDoFacts facts{Field("CREUSR").toString(), Field("SYSUSR").toString(),
                           Field("ACCEPT").toString() == QLatin1String("T"),
                           Field("ISERLE").toString() == QLatin1String("T")};
    // B1.
    const bool writeRight = HasUserWriteRight(facts.SYSUSR, true);
    const TToDoAccess access = ToDoAccess(ReadDateRights(MainConnector.Transaction, CurrentMANDAT),
                                          MainConnector.User, writeRight, iReadOnly, UserACCEPT, facts);
    // Closing the table makes HasRow() false, so nothing later can write to a to-do the user may
    // not open.
    if (!access.Open) {
        T_TD00001->Close();
        return false;
    }
    // B2.
    setWindowTitle(TranslateText(QStringLiteral("Aufgabe ändern")));
    iState = 1;
    // B4.
    PopupAccept->setVisible(access.AcceptVisible);
    PopupAccept->setEnabled(access.Accept);
    // B5.
    if (!facts.CREUSR.isEmpty() && facts.CREUSR != MainConnector.User)
        setWindowTitle(windowTitle() + QStringLiteral(" - ")
                       + TranslateFormat(QStringLiteral("Angelegt von %s"), {facts.CREUSR}));
    // Set only when the table itself can be written but this user may not change the other fields:
    // "Erledigt" then stays usable. With a read-only table iReadOnly governs instead.
    iDoneOnly = !iReadOnly && !access.Change;
    // B6.
    CheckREMACT->setChecked(Field("REMACT").toString() == QLatin1String("T"));
    // B7.
    BitBtnCancel->hide();
    return true;
}

// Copies the row into the fields. The topics must be filled first, or the stored one could not be
// found among them. CheckREMACT must already be set, since it decides here whether the reminder
// time can be chosen.
void TTD_ToDoEdit_Form::ShowValues()
{
    FillTopics();
    EditAUFTXT->setText(Field("AUFTXT").toString());
    const QDate created = Field("AUFDAT").toDate();
    EditAUFDAT->setText(DateFieldText(created));
    const int topic = EditAUFTHE->findData(Field("AUFTHE"));
    // Index 0 is the empty entry, taken for a to-do without a topic and for a topic that is no
    // longer in the list.
    EditAUFTHE->setCurrentIndex(Field("AUFTHE").isNull() || topic < 0 ? 0 : topic);
    const QVariant colour = Field("COLORS");
    // Null and white are the same to the user: null is shown as white, and SaveToDo stores white
    // as null.
    ShowColorBox(EditCOLORS, colour.isNull() ? TColor(DateColorWhite) : TColor(colour.toInt()));
    EditBEWERT->setCurrentIndex(qBound(0, Field("BEWERT").toInt(), 5));
    // Brings a stored value outside the list to its nearest end: 5 is shown as 2, "Sehr wichtig",
    // and -7 as -2, "Unwichtig".
    EditPRIORI->setCurrentIndex(qMax(0, EditPRIORI->findData(qBound(-2, Field("PRIORI").toInt(), 2))));
    EditERLPZT->SetValue(Field("ERLPZT"));
    EditVORWAR->setValue(Field("VORWAR").toInt());
    CheckISERLE->setChecked(Field("ISERLE").toString() == QLatin1String("T"));
    CheckPRIVAT->setChecked(Field("PRIVAT").toString() == QLatin1String("T"));
    CheckISHIDD->setChecked(Field("ISHIDD").toString() == QLatin1String("T"));
    // Compared with 'F', unlike the other flags, so a null ALLDAY counts as all-day.
    CheckALLDAY->setChecked(Field("ALLDAY").toString() != QLatin1String("F"));
    ShowReminderMinutes(EditREMMIN, Field("REMMIN"));
    EditREMMIN->setEnabled(CheckREMACT->isChecked());
    // B3.
    const QDateTime due = Field("ERLDAT").toDateTime();
    EditERLDAT->setDate(due.isValid() ? due.date() : EmptyDate);
    EditERLTIM->setTime(due.isValid() ? due.time() : QTime(0, 0));
    EditERLTIM->setEnabled(!CheckALLDAY->isChecked());
    EditNOTTXT->SetRtf(Field("NOTTXT").toString());
    ShowRemainingDays();
}

void TTD_ToDoEdit_Form::FillTopics()
{
    // Clearing and refilling would fire currentIndexChanged, and in a shown window that would
    // count as an edit. The refill leaves the empty entry selected, so the caller has to select
    // the topic again.
    const QSignalBlocker block(EditAUFTHE);
    EditAUFTHE->clear();
    // Its data is null, which SaveToDo stores as "no topic".
    EditAUFTHE->addItem(QString(), QVariant());
    for (const QVariantList& row :
         IBSQL::SelectRows(MainConnector.Transaction,
                           QStringLiteral("select AUFTHE, AUTTXT from T_ST00400 where MANDAT = :M order by AUTTXT"),
                           {{QStringLiteral("M"), CurrentMANDAT}}))
        EditAUFTHE->addItem(row.value(1).toString(), row.value(0));
}

void TTD_ToDoEdit_Form::FillAssignees()
{
    // E1.
    const QSignalBlocker block(ListBoxUser);
    // Remembered rather than simply cleared at the end: LoadAUFNUM calls this while it is itself
    // loading, and the flag must stay set for its remaining steps.
    const bool loading = m_loading;
    m_loading = true;
    ListBoxUser->clear();
    iDESUSR.clear();
    const QList<TDateUserRight> rights = ReadDateRights(MainConnector.Transaction, CurrentMANDAT);
    // E2, E3: the participant list of an appointment with the assignee as
    // its one participant.
    const QString assignee = Assignee();
    // A to-do has a single assignee, so he is passed as the whole participant list, and as the
    // accepted list only when ACCEPT is 'T'.
    const TDateFacts facts{Field("CREUSR").toString(), ParticipantToken(assignee),
                           Field("ACCEPT").toString() == QLatin1String("T") ? ParticipantToken(assignee) : QString(),
                           false};
    const bool notes = ConnectionMode == QLatin1String("MultiUser") && iState == 1;
    const bool open = !iReadOnly && !iDoneOnly;
    for (const TDateParticipant& p : DateParticipantList(rights, ReadDateUsers(MainConnector.Transaction), facts, notes)) {
        auto* item = new QListWidgetItem(p.Text);
        // The size of iDESUSR before the append is the index this user is about to get.
        // AssigneeTicked receives it and finds the user whatever row the sorting gave him.
        item->setData(Qt::UserRole, int(iDESUSR.size()));
        iDESUSR << p.User;
        // Without ItemIsEnabled the tick stays visible but cannot be changed.
        item->setFlags(p.Enabled && open ? (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable)
                                         : Qt::ItemIsUserCheckable);
        item->setCheckState(p.Checked ? Qt::Checked : Qt::Unchecked);
        ListBoxUser->addItem(item);
    }
    // E4.
    ListBoxUser->sortItems();
    m_loading = loading;
}

// With A ticked, ticking B clears A and stores B at once. Clearing B's own tick calls this with B
// again: the tick returns, and nothing is stored because B is already the assignee. An index
// outside iDESUSR gives an empty user and is ignored.
void TTD_ToDoEdit_Form::AssigneeTicked(int iIndex)
{
    const QString user = iDESUSR.value(iIndex);
    if (user.isEmpty() || !HasRow())
        return;
    // Exactly one assignee: the ticked one (a tick taken away comes back).
    {
        // Each setCheckState would otherwise fire itemChanged and call this method again from
        // within its own loop.
        const QSignalBlocker block(ListBoxUser);
        for (int i = 0; i < ListBoxUser->count(); ++i) {
            QListWidgetItem* item = ListBoxUser->item(i);
            item->setCheckState(item->data(Qt::UserRole).toInt() == iIndex ? Qt::Checked : Qt::Unchecked);
        }
    }
    if (user != Assignee())
        PostValue("SYSUSR", user);
}

// Stores a single column and commits at once; what is typed in the other fields stays unsaved.
// Needs an open row, so callers test HasRow() or MayWrite() first.
void TTD_ToDoEdit_Form::PostValue(const char* iColumn, const QVariant& iValue)
{
    T_TD00001->Edit();
    T_TD00001->FieldByName(QLatin1String(iColumn))->SetValue(iValue);
    T_TD00001->Post();
    MainConnector.Transaction->CommitRetaining();
}

// Locks the window for a read-only table or a to-do whose "Erledigt" alone may be changed. It has
// to run after ShowValues and FillAssignees, since ShowValues enables some of these fields from
// the to-do's values.
void TTD_ToDoEdit_Form::SetReadOnlyMode()
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             EditAUFTXT, EditAUFTHE, EditCOLORS, EditBEWERT, EditPRIORI, EditERLPZT, EditERLDAT, EditERLTIM,
             EditREMMIN, EditVORWAR, CheckPRIVAT, CheckISHIDD, CheckALLDAY, CheckREMACT, ListBoxUser})
        w->setEnabled(false);
    CheckISERLE->setEnabled(!iReadOnly);
    // Read-only instead of disabled, so that a long notice can still be scrolled and copied.
    EditNOTTXT->setReadOnly(true);
    References->SetReadOnly(true);
    References->BarAddress->setEnabled(false);
    // Covers the formatting bar of the notice too, which could otherwise change the text through
    // its buttons.
    for (QToolBar* bar : PageControl->findChildren<QToolBar*>())
        bar->setEnabled(false);
    PopupAddToFolder->setEnabled(false);
    PopupReference->setEnabled(false);
    PopupTopic->setEnabled(false);
}

// Adds an address to the to-do unless it is already there, so a number that occurs twice in the
// caller's list gives one row. The row also carries the assignee. Each insert is committed on its
// own.
void TTD_ToDoEdit_Form::AddAddress(int iADRNUM)
{
    if (!HasRow())
        return;
    const QVariantMap params{{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("A"), Field("AUFNUM")},
                             {QStringLiteral("R"), iADRNUM}};
    if (IBSQL::SelectValue(MainConnector.Transaction,
                           QStringLiteral("select count(*) from T_TD00002 where MANDAT = :M and AUFNUM = :A "
                                          "and ADRNUM = :R"),
                           params)
            .toInt()
        > 0)
        return;
    QVariantMap insert = params;
    insert.insert(QStringLiteral("U"), Assignee());
    IBSQL::Exec(MainConnector.Transaction,
                QStringLiteral("insert into T_TD00002 (MANDAT, AUFNUM, ADRNUM, SYSUSR) values (:M, :A, :R, :U)"), insert);
    MainConnector.Transaction->CommitRetaining();
}

QVariant TTD_ToDoEdit_Form::DueDate() const
{
    return ToDoDueDate(EditERLDAT->date(), EditERLTIM->time(), CheckALLDAY->isChecked());
}

// Works from the fields, not the stored row, so it follows the user's typing. Due in 2 days with a
// warning of 3 days shows 2 and yellow; with a warning of 2 days it is still green. Without a due
// date, or when done, the count is blank and the light green.
void TTD_ToDoEdit_Form::ShowRemainingDays()
{
    EditERLTIM->setEnabled(!CheckALLDAY->isChecked() && !iReadOnly && !iDoneOnly);
    const std::optional<int> days =
        RemainingDays(DueDate().toDateTime(), CheckISERLE->isChecked(), QDate::currentDate());
    EditCALC_VERTAG->setText(days ? QLocale().toString(*days) : QString());
    const QChar light = ToDoTrafficLight(days, EditVORWAR->value());
    PaintBoxVERTAG->setPixmap(TrafficLightPixmap(ToDoTrafficLightImage(light)));
    PaintBoxVERTAG->setToolTip(QString(light));
}

// The test before each write started from the menu or a button. The second argument makes a
// refusal visible to the user, so callers simply return.
bool TTD_ToDoEdit_Form::MayWrite()
{
    if (!HasRow())
        return false;
    return Global_DBFunctions_Form->IBCheckWrite(T_TD00001, true);
}

void TTD_ToDoEdit_Form::DoneClicked()
{
    ShowRemainingDays();
    if (!MayWrite()) {
        // Puts the box back to the stored state. The blocker keeps this correction from firing
        // toggled, which would count as a change.
        const QSignalBlocker block(CheckISERLE);
        CheckISERLE->setChecked(Field("ISERLE").toString() == QLatin1String("T"));
        return;
    }
    // "Erledigt" is stored at once.
    PostValue("ISERLE", Flag(CheckISERLE->isChecked()));
}

// Writes the fields into the row in one post and commits it. Does nothing for a read-only table or
// without a row, which CancelClick relies on after it has deleted a new to-do. On an error the row
// leaves the edit state unchanged, while the fields keep what was typed.
void TTD_ToDoEdit_Form::SaveToDo()
{
    if (iReadOnly || !HasRow())
        return;
    try {
        T_TD00001->Edit();
        const auto set = [this](const char* column, const QVariant& value) {
            T_TD00001->FieldByName(QLatin1String(column))->SetValue(value);
        };
        // G1.
        set("REMACT", Flag(CheckREMACT->isChecked()));
        set("ISERLE", Flag(CheckISERLE->isChecked()));
        // A user who may only set "Erledigt" must not overwrite the creator's values, so the rest
        // is skipped for him. ERLPZT takes the typed text only if something was typed; otherwise
        // the stored value goes back with its decimals.
        if (!iDoneOnly) {
            set("AUFTXT", EditAUFTXT->text());
            set("AUFTHE", EditAUFTHE->currentData());
            const QVariant colour = EditCOLORS->currentData();
            set("COLORS", colour.isNull() || colour.toInt() == DateColorWhite ? QVariant() : colour);
            set("BEWERT", EditBEWERT->currentIndex());
            set("PRIORI", EditPRIORI->currentData());
            set("ERLPZT", EditERLPZT->Typed() ? QVariant(EditERLPZT->text()) : Field("ERLPZT"));
            set("VORWAR", EditVORWAR->value());
            set("ERLDAT", DueDate());
            set("PRIVAT", Flag(CheckPRIVAT->isChecked()));
            set("ISHIDD", Flag(CheckISHIDD->isChecked()));
            set("ALLDAY", Flag(CheckALLDAY->isChecked()));
            set("REMMIN", EditREMMIN->currentData());
            set("NOTTXT", EditNOTTXT->Rtf());
        }
        // An acceptance from the menu counts like a stored one, but only when nothing was changed.
        // After a change the rule decides anew: true if the assignee is the logged-in user or the
        // to-do is done, otherwise false, so the assignee has to accept again.
        const bool accepted = m_accepted || Field("ACCEPT").toString() == QLatin1String("T");
        set("ACCEPT", Flag(AcceptanceAfterToDoSave(iChanged, accepted, Assignee(), CheckISERLE->isChecked(),
                                                   MainConnector.User)));
        T_TD00001->Post();
        MainConnector.Transaction->CommitRetaining();
    } catch (...) {
        // Without the cancel the row would stay in the edit state and the next attempt would start
        // from half-set values. The error then goes on to CloseToDo, which decides whether the
        // window stays.
        if (T_TD00001->Editing())
            T_TD00001->Cancel();
        throw;
    }
}

// Only remembers the acceptance; ACCEPT is written by SaveToDo when the window closes. The entry
// is disabled so that it cannot be chosen twice.
void TTD_ToDoEdit_Form::AcceptClick()
{
    if (!MayWrite())
        return;
    m_accepted = true;
    PopupAccept->setEnabled(false);
}

// Makes an appointment from the to-do and links the two through TERNUM. The checks come before the
// appointment editor opens, because an appointment stored without its number in the to-do would
// not be recognised here the next time.
void TTD_ToDoEdit_Form::DateClick()
{
    if (!HasRow())
        return;
    const QString exists = ToDoDateExistsText(CurrentMANDAT, Field("TERNUM"));
    if (!exists.isEmpty()) {
        ShowMessage(exists);
        return;
    }
    if (Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_CL00001"), true))
        return;
    // The appointment's number is stored in the to-do.
    if (!MayWrite())
        return;
    const QVariant due = DueDate();
    if (due.isNull()) {
        ShowMessage(TranslateText(QStringLiteral("Kein Fälligkeitsdatum eingetragen.")));
        return;
    }
    TDateEditRequest request;
    request.SYSUSR = Assignee();
    request.CAPTIO = EditAUFTXT->text();
    request.TERSTR = due.toDateTime();
    // The to-do has a due time but no duration, so the appointment gets half an hour: due 14:00
    // gives 14:00 to 14:30.
    request.TEREND = request.TERSTR.addSecs(30 * 60);
    request.PRIVAT = CheckPRIVAT->isChecked();
    request.ALLDAY = CheckALLDAY->isChecked();
    request.SPZTER = DateSpecial::ToDo;
    // Links only after OK; LastTERNUM is the global in which the appointment editor leaves the
    // number.
    if (ShowDateEditor(this, request) == DialogResult::OK)
        PostValue("TERNUM", LastTERNUM);
}

// Creates an independent appointment with the same assignee, reference and external participants.
// Unlike DateClick it stores nothing in the to-do, so it needs no right to write it.
void TTD_ToDoEdit_Form::NewDateClick()
{
    if (!HasRow())
        return;
    TDateEditRequest request;
    request.SYSUSR = Assignee();
    request.REFTYP = Field("REFTYP").toString();
    request.REFNUM = Field("REFNUM").toInt();
    request.ADRNUM = iExtADRNUM;
    request.TERSTR = request.TEREND = QDateTime::currentDateTime();
    request.PRIVAT = false;
    request.ALLDAY = SettingDateALLDAY;
    ShowDateEditor(this, request);
    References->LoadAddresses();
    // The nested editor leaves its own outcome in this global; it is reset so that it is not taken
    // for the outcome of this window.
    LastDialogResult = DialogResult::Cancelled;
}

// Opens a second editor on top of this one for a new to-do due today, with the same assignee,
// reference and participants. The text, topic and notice are not taken over.
void TTD_ToDoEdit_Form::NewToDoClick()
{
    if (!HasRow())
        return;
    TToDoEditRequest request;
    request.SYSUSR = Assignee();
    request.ERLDAT = QDateTime(QDate::currentDate(), QTime(0, 0));
    request.ADRNUM = iExtADRNUM;
    request.REFTYP = Field("REFTYP").toString();
    request.REFNUM = Field("REFNUM").toInt();
    ShowToDoEditor(this, request);
    References->LoadAddresses();
    LastDialogResult = DialogResult::Cancelled;
}

void TTD_ToDoEdit_Form::TopicClick()
{
    if (!MayWrite() || iDoneOnly)
        return;
    if (!NewCode(QStringLiteral("ST_AUFTHE"), this) || !DB_Interbase_Form)
        return;
    // The dialog leaves the table on the new topic, so its number is read from there. FillTopics
    // drops the selection, which is why the topic is looked up and selected afterwards; that
    // selection counts as a change and is stored on closing.
    const QVariant topic = DB_Interbase_Form->T_ST00400->FieldByName(QStringLiteral("AUFTHE"))->Value();
    FillTopics();
    const int index = EditAUFTHE->findData(topic);
    if (index >= 0)
        EditAUFTHE->setCurrentIndex(index);
}

// The heading lines for printing, taken from the fields, so unsaved input is printed too. The time
// is left out for an all-day to-do.
QStringList TTD_ToDoEdit_Form::SummaryLines() const
{
    const auto line = [](const char* caption, const QString& value) {
        return TranslateText(QString::fromUtf8(caption)) + QStringLiteral(": ") + value;
    };
    return {line("Text", EditAUFTXT->text()), line("Thema", EditAUFTHE->currentText()),
            line("Fällig am", CheckALLDAY->isChecked()
                                  ? EditERLDAT->text()
                                  : TranslateFormat(QStringLiteral("%s %s Uhr"), {EditERLDAT->text(), EditERLTIM->text()}))};
}

// The mail names only the day, even if a time is set, and leaves it empty without a due date. The
// notice follows as plain text, without its formatting.
QString TTD_ToDoEdit_Form::NotificationMailText() const
{
    const QVariant due = DueDate();
    const QString day = due.isNull() ? QString() : QLocale().toString(due.toDate(), QLocale::ShortFormat);
    const QStringList lines = {TranslateText(QStringLiteral("Text")) + QStringLiteral(": ") + EditAUFTXT->text(),
                               TranslateText(QStringLiteral("Thema")) + QStringLiteral(": ") + EditAUFTHE->currentText(),
                               TranslateText(QStringLiteral("Fällig am")) + QStringLiteral(": ") + day};
    return NotificationText(lines, EditNOTTXT->toPlainText());
}

void TTD_ToDoEdit_Form::PrintClick()
{
    if (!Global_Print_Form)
        return;
    // The link belongs to the global print form and is shared, so its component and title are set
    // anew before each print.
    TReportLink* link = Global_Print_Form->cpDBRichEdit;
    link->SetComponent(EditNOTTXT);
    link->PrinterPage.LeftTitle = SummaryLines();
    Global_Print_Form->ComponentPrinter->Print(true, link);
}

void TTD_ToDoEdit_Form::OKClick() { CloseToDo(); }

// Asks only for a new to-do, which is already in the database: staying returns to the window,
// discarding deletes the row, and saving goes on to CloseToDo like OK.
void TTD_ToDoEdit_Form::CancelClick()
{
    if (!iReadOnly && HasRow() && iState == 0) {
        const TSaveAnswer answer = AskSaveRecord(this, TranslateText(QStringLiteral("Aufgabe speichern?")));
        if (answer == TSaveAnswer::Stay)
            return;
        if (answer == TSaveAnswer::Discard) {
            // Read before the table is closed, since Field() gives null without an open row and
            // the delete would then find nothing.
            const QVariant aufnum = Field("AUFNUM");
            if (T_TD00001->Editing())
                T_TD00001->Cancel();
            // Closing the table makes HasRow() false, so the CloseToDo below stores nothing, sends
            // no mail and reports Cancelled.
            T_TD00001->Close();
            IBSQL::Exec(MainConnector.Transaction,
                        QStringLiteral("delete from T_TD00001 where MANDAT = :M and AUFNUM = :A"),
                        {{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("A"), aufnum}});
            MainConnector.Transaction->CommitRetaining();
        }
    }
    CloseToDo();
}

// The common way out for OK, "Abbrechen", Escape and the close box: stores, sends the mail, drops
// the unconfirmed mark and ends the dialog. Store keeps the window open by throwing when the
// database refuses a value, StoreUnlessRefused then leaves without storing, and StoreNothing does
// not try. Returns true once the window is closed.
bool TTD_ToDoEdit_Form::CloseToDo(TClosing iHow)
{
    // Ending the dialog can lead here again, for instance through the close event; the second call
    // must not store or send twice.
    if (m_closed)
        return true;
    // G1, G2.
    if (!iReadOnly) {
        bool stored = iHow != TClosing::StoreNothing;
        if (stored) {
            try {
                SaveToDo();
            } catch (const std::exception&) {
                // A value the database refuses: told (by the caller's
                // guard), and the window stays with what was typed; after
                // that Escape and the close box leave it.
                if (iHow == TClosing::Store) {
                    // From now on Escape and the close box may leave the window; otherwise the
                    // user would be caught in it with a value that cannot be stored.
                    m_refused = true;
                    throw;
                }
                stored = false;
            }
        }
        LastDialogResult = HasRow() ? DialogResult::OK : DialogResult::Cancelled;
        if (stored && SendsToDoMail(LastDialogResult == DialogResult::OK, UserINFSEN, iChanged, Assignee(),
                                    CheckISERLE->isChecked(), MainConnector.User)) {
            // Sending may open further windows that set the global result, so this editor's own is
            // put back afterwards.
            const int result = LastDialogResult;
            SendToDoMail(Field("AUFNUM").toInt());
            LastDialogResult = result;
        }
    }
    // Applies only to a to-do created in this window, whether it was kept or discarded. When
    // storing throws, this point is not reached and the mark stays as long as the window does.
    if (m_newAUFNUM >= 0)
        ForgetUnconfirmed(MainConnector.Transaction, QStringLiteral("T_TD00001"), CurrentMANDAT, m_newAUFNUM);
    m_closed = true;
    // G3.
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, QStringLiteral("Forms\\") + FormSection, true);
    const int result = LastDialogResult;
    // Calls QDialog's own done() and so passes by the overrides. The result is set once more
    // afterwards, in case something that ran while closing changed it.
    QDialog::done(result == DialogResult::OK ? QDialog::Accepted : QDialog::Rejected);
    LastDialogResult = result;
    return true;
}

// For a stored to-do with no refused value Escape does nothing, so changes are not dropped by a
// stray key.
void TTD_ToDoEdit_Form::reject()
{
    // Escape is "Abbrechen" where it is shown; otherwise, after a refused
    // value, it leaves the window without storing: the to-do as it was.
    if (!BitBtnCancel->isHidden())
        BitBtnCancel->click();
    else if (m_refused)
        RunGuarded([this] { CloseToDo(TClosing::StoreNothing); });
}

void TTD_ToDoEdit_Form::keyPressEvent(QKeyEvent* event)
{
    // F8 goes through the button, so it takes the same guarded path as a click on OK.
    if (event->key() == Qt::Key_F8) {
        BitBtnOK->click();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

void TTD_ToDoEdit_Form::closeEvent(QCloseEvent* event)
{
    // After a refused value the close box stores what the database takes
    // and leaves; before, it stores as "OK" does.
    bool closed = false;
    // RunGuarded reports an error instead of passing it on. The flag is then still false and the
    // event is ignored: a refused value gives a message on the first close, and the second close
    // leaves.
    RunGuarded([&] { closed = CloseToDo(m_refused ? TClosing::StoreUnlessRefused : TClosing::Store); });
    if (closed)
        event->accept();
    else
        event->ignore();
}

// Runs the editor and returns its result. Without a user the to-do is for the logged-in one, and
// without a valid due date it is due today at midnight; both matter only when a new to-do is
// created.
int ShowToDoEditor(QWidget* iParent, const TToDoEditRequest& iRequest)
{
    {
        // The inner block destroys the window before the result is read. The result comes from the
        // global and not from exec(), since CloseToDo leaves it there.
        TTD_ToDoEdit_Form form(iParent);
        if (!form.LoadAUFNUM(iRequest.SYSUSR.isEmpty() ? MainConnector.User : iRequest.SYSUSR, iRequest.AUFNUM,
                             iRequest.ERLDAT.isValid() ? iRequest.ERLDAT
                                                       : QDateTime(QDate::currentDate(), QTime(0, 0)),
                             iRequest.ADRNUM, iRequest.REFTYP, iRequest.REFNUM)) {
            LastDialogResult = DialogResult::Cancelled;
            return LastDialogResult;
        }
        form.exec();
    }
    return LastDialogResult;
}
