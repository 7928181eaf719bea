/*
 * Shows the program's settings on tabbed pages and, on closing, either takes them over and writes
 * them to the registry or puts back what had acted at once. The constructor builds the pages from
 * the tables SetupPages() and SetupControls(), then FormCreate() loads the globals into the
 * widgets. Style, colours and name layout change their globals while the window is open; the bound
 * controls wait for TakeOverValues(). Both buttons just close the window, and FormCloseQuery()
 * does the work, steered by m_cancelled. m_active keeps the change handlers quiet while the code
 * itself fills the widgets.
 */
#include "data/setup/FM_Setup.h"

#include "core/app/OtherApplications.h"
#include "core/app/Start.h"
#include "core/language/Translation.h"
#include "core/layout/ColorField.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/services/MailService.h"
#include "core/services/RightsService.h"
#include "core/services/SchedulerService.h"
#include "core/services/StyleService.h"
#include "core/services/TelephonyService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/FileHelpers.h"
#include "core/util/Global_Input.h"
#include "core/util/Globals.h"
#include "data/setup/FM_SetupValues.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Sound.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Setup;

namespace {

// The texts of a yes/no value in the "Visible" field of the name table; ValidateMails() takes the
// same pair as its argument.
const QString Yes = QStringLiteral("T");
const QString No = QStringLiteral("F");
// Width of the field list on the clipboard page as long as the registry holds none.
constexpr int GridClipDesignWidth = 220;

// Both the reading in FormCreate() and the writing in FormCloseQuery() go through this section
// name, so it depends on the object name set first in the constructor.
QString WindowSection(const QWidget* form) { return QStringLiteral("Forms\\") + form->objectName(); }

QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    // The captions contain umlauts and are read as UTF-8; the object names are plain Latin-1.
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QCheckBox* CheckBox(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLabel* Label(QWidget* parent, const QString& name, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

// A frame titled with the translated caption (the translation walk leaves
// plain frames alone).
QGroupBox* Group(QWidget* parent, const QString& caption)
{
    auto* group = new QGroupBox(TranslateText(caption), parent);
    return group;
}

// An edit that takes a file or folder through the button at its right edge.
QLineEdit* BrowseEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The action becomes a child of the edit, which is how BuildValueRows() finds it again by its
    // object name to connect the matching dialog.
    QAction* browse = edit->addAction(edit->style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("ButtonBrowse"));
    return edit;
}

// The open dialog of the file lists and sound files: in the folder of the
// file entered, that file preset. Empty when nothing was chosen.
QString ChooseFile(QWidget* parent, TFileList list, const QString& current)
{
    QFileDialog dialog(parent, TGlobal_Layout_Form::OpenDialogTitle());
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(FileListFilter(list));
    dialog.setDefaultSuffix(FileListExtension(list));
    const QFileInfo file(current.trimmed());
    // A file entered in a folder that no longer exists still presets its name, but the dialog then
    // opens in its own default folder. With an empty entry neither folder nor name is preset.
    if (!current.trimmed().isEmpty()) {
        if (file.absoluteDir().exists())
            dialog.setDirectory(file.absolutePath());
        dialog.selectFile(file.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Qt returns paths with forward slashes; the settings get them in the platform's own form, on
    // Windows C:\Sounds\a.wav rather than C:/Sounds/a.wav.
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

// The rows of a file list's table, one text per row of the field.
QStringList ColumnTexts(TMemTable* table, const QString& field)
{
    // The table is brought out of edit state before its rows are read, because the texts come
    // straight from the stored rows. Text 0 belongs to the row numbered 1, and an empty table
    // gives an empty list.
    table->CheckBrowseMode();
    const int f = table->FieldByName(field)->Index();
    QStringList texts;
    for (int row = 0; row < table->RecordCount(); ++row)
        texts << table->RowValue(row, f).toString();
    return texts;
}

// The hourglass for the length of a block.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
    // does it even when the block is left by an exception, and copying is forbidden because a copy
    // would restore a second time.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

TForm* CreateSetupForm() { return new TFM_Setup_Form; }

TFM_Setup_Form::TFM_Setup_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FM_Setup_Form"));
    SetCaption(QStringLiteral("Einstellungen"));
    SetMaximized(false);

    LabelHeader = Label(this, QStringLiteral("LabelHeader"), QString());
    QFont headerFont = LabelHeader->font();
    headerFont.setBold(true);
    // The heading is half as large again as the inherited font: 10 points become 15.
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.5);
    LabelHeader->setFont(headerFont);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The pages must exist before FormCreate() runs at the end of the constructor, since that
    // method looks up the widgets by name and uses the members set while building.
    BuildPages();

    BitBtnOK = Button(this, "BitBtnOK", "OK");
    BitBtnCancel = Button(this, "BitBtnCancel", "Abbrechen");
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TFM_Setup_Form::BitBtnOKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, Guarded(this, &TFM_Setup_Form::BitBtnCancelClick));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelHeader);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
    resize(820, 600);

    // Comes last because it styles, fills and translates finished widgets, the buttons included.
    FormCreate();
}

TFM_Setup_Form::~TFM_Setup_Form() = default;

// Searches by object name, at any depth below the tab control, and gives null for an unknown name.
// The callers use the result untested, so the names they pass have to stay in SetupPages().
QWidget* TFM_Setup_Form::Page(const QString& name) const { return PageControl->findChild<QWidget*>(name); }

// --- building the pages --------------------------------------------------------------

void TFM_Setup_Form::BuildPages()
{
    // The order of the table is the order of the tabs. The page gets its layout and its tab before
    // the builder is called, because the builders add to page->layout() and Page() finds only
    // pages already in the tab control. A page whose name is not tested below is filled purely
    // from the table of bound controls.
    for (const TSetupPage& p : SetupPages()) {
        auto* page = new QWidget(PageControl);
        page->setObjectName(p.Name);
        auto* layout = new QVBoxLayout(page);
        PageControl->addTab(page, p.Caption);
        if (p.Name == QLatin1String("TabAddress"))
            BuildAddressPage(page);
        else if (p.Name == QLatin1String("TabMail"))
            BuildMailPage(page);
        else if (p.Name == QLatin1String("TabMailAttachment"))
            BuildFileGrid(page, QStringLiteral("GridMailAttachmentView"), dxMemMailAttachment, TFileList::MailAttachments);
        else if (p.Name == QLatin1String("TabMailValidate")) {
            CheckMailValidateUnread = CheckBox(page, "CheckMailValidateUnread", "Neue Mails als ungelesen setzen");
            // This box is bound to no setting: it starts ticked each time the window is made and
            // is read when the button below is clicked.
            CheckMailValidateUnread->setChecked(true);
            ButtonMailValidate = Button(page, "ButtonMailValidate", "Lokale E-Mails überprüfen und reorganisieren");
            connect(ButtonMailValidate, &QPushButton::clicked, this,
                    Guarded(this, &TFM_Setup_Form::ButtonMailValidateClick));
            layout->addWidget(CheckMailValidateUnread);
            layout->addWidget(ButtonMailValidate, 0, Qt::AlignLeft);
        } else if (p.Name == QLatin1String("TabLayout"))
            BuildLayoutPage(page);
        else if (p.Name == QLatin1String("TabClipboard"))
            BuildClipboardPage(page);
        else if (p.Name == QLatin1String("TabOffice")) {
            // The table pointer is passed by reference; BuildFileGrid() creates the table and sets
            // the member through it.
            BuildFileGrid(page, QStringLiteral("GridOfficeView"), dxMemOffice, TFileList::OfficeTemplates);
            ButtonOfficeFields = Button(page, "ButtonOfficeFields", "Parameter in Office");
            connect(ButtonOfficeFields, &QPushButton::clicked, this,
                    Guarded(this, &TFM_Setup_Form::ButtonOfficeFieldsClick));
            layout->addWidget(ButtonOfficeFields, 0, Qt::AlignLeft);
        } else if (p.Name == QLatin1String("TabApplication"))
            BuildFileGrid(page, QStringLiteral("GridApplicationView"), dxMemApplication, TFileList::Applications);
        else if (p.Name == QLatin1String("TabRegistry"))
            BuildRegistryPage(page);
        else
            layout->addWidget(BuildValueRows(p.Name));
        if (p.Name == QLatin1String("TabTAPI")) {
            // The device list goes to the telephone's frame, after the check boxes.
            auto* form = qobject_cast<QFormLayout*>(Page(p.Name)->findChild<QGroupBox*>()->layout());
            // TakeOverValues() uses this list without a test for null. The page must therefore
            // always be built, and FormCreate() merely hides it where telephony is not available.
            EditTAPIDevice = new QComboBox(page);
            EditTAPIDevice->setObjectName(QStringLiteral("EditTAPIDevice"));
            form->insertRow(2, Label(page, QStringLiteral("LabelTAPIDevice"), QStringLiteral("Gerät")), EditTAPIDevice);
        }
        // The lists and the template fill their page; the rest keeps to the top.
        static const QStringList filled = {QStringLiteral("TabMailAttachment"), QStringLiteral("TabOffice"),
                                           QStringLiteral("TabApplication"), QStringLiteral("TabClipboard")};
        // A stretch at the end pushes the controls up; on the pages listed it would compete with
        // the grid or the template for the free height.
        if (!filled.contains(p.Name))
            layout->addStretch(1);
    }
}

// The bound controls of a page, frame by frame.
QWidget* TFM_Setup_Form::BuildValueRows(const QString& page)
{
    // The holder has no parent yet; the caller has to add it to a page's layout, which then takes
    // it over.
    auto* holder = new QWidget;
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    QFormLayout* form = nullptr;
    QGridLayout* checks = nullptr; // the many check boxes of "Arbeitsblätter", in two columns
    QString group;
    QWidget* parent = holder;
    for (const TSetupControl& c : SetupControls()) {
        if (c.Page != page)
            continue;
        // A frame holds neighbouring controls of the same group, so the order of the table
        // matters: groups A, A, B, A give three frames, the last titled A again. The test for a
        // missing form gives the first control a frame even if its group is empty and thus equal
        // to the initial value of group.
        if (!form || c.Group != group) {
            group = c.Group;
            parent = holder;
            if (!group.isEmpty()) {
                QGroupBox* box = Group(holder, group);
                outer->addWidget(box);
                parent = box;
            } else {
                parent = new QWidget(holder);
                outer->addWidget(parent);
            }
            form = new QFormLayout(parent);
            // The check box grid belongs to the form just left; without the reset the boxes of the
            // new frame would land in the old one.
            checks = nullptr;
        }
        switch (c.Kind) {
        case TControlKind::Check: {
            auto* box = new QCheckBox(c.Caption, parent);
            box->setObjectName(c.Name);
            // The name prefix alone decides whether a box goes into the shared grid or gets a form
            // row of its own.
            if (c.Name.startsWith(QLatin1String("CheckAutoUpdate"))) {
                if (!checks) {
                    checks = new QGridLayout;
                    form->addRow(checks);
                }
                const int n = checks->count();
                // Fills column by column with 11 boxes each: box n = 0 goes to row 0, column 0, n
                // = 10 to row 10, column 0, and n = 11 to row 0, column 1. A 23rd box (n = 22)
                // would open a third column.
                checks->addWidget(box, n % 11, n / 11);
            } else {
                form->addRow(box);
            }
            break;
        }
        case TControlKind::Choice:
        case TControlKind::Text: {
            auto* combo = new QComboBox(parent);
            combo->setObjectName(c.Name);
            // A Text control accepts free input and is read by its text; a Choice is limited to
            // its list and read by the value attached to the item.
            combo->setEditable(c.Kind == TControlKind::Text);
            // Enter in an editable box would otherwise add the typed text to the list.
            combo->setInsertPolicy(QComboBox::NoInsert);
            for (const TChoice& choice : c.Choices)
                combo->addItem(choice.Caption, choice.Value);
            form->addRow(Label(parent, QStringLiteral("Label") + c.Name, c.Caption), combo);
            break;
        }
        case TControlKind::Spin: {
            auto* spin = new QSpinBox(parent);
            spin->setObjectName(c.Name);
            // QSpinBox limits what it is given to this range: a setting of 600 is shown as 500,
            // and that is what OK then stores.
            spin->setRange(0, 500);
            auto* row = new QHBoxLayout;
            row->addWidget(spin);
            row->addWidget(Label(parent, QStringLiteral("Label") + c.Name + QStringLiteral("Suffix"), c.Suffix));
            row->addStretch(1);
            form->addRow(Label(parent, QStringLiteral("Label") + c.Name, c.Caption), row);
            break;
        }
        case TControlKind::File:
        case TControlKind::Folder: {
            QLineEdit* edit = BrowseEdit(parent, c.Name);
            QAction* browse = edit->findChild<QAction*>(QStringLiteral("ButtonBrowse"));
            auto* row = new QHBoxLayout;
            row->addWidget(edit, 1);
            if (c.Kind == TControlKind::File) {
                // A File control is always a sound file here, with the filter to match. Cancelling
                // the dialog gives an empty text and leaves the entry alone.
                connect(browse, &QAction::triggered, this, Guarded([this, edit] {
                    const QString chosen = ChooseFile(this, TFileList::Sound, edit->text());
                    if (!chosen.isEmpty())
                        edit->setText(chosen);
                }));
                QPushButton* play = Button(parent, "", "Abspielen");
                // Button() takes its name as a char pointer, while the table holds a QString, so
                // the name is set afterwards.
                play->setObjectName(c.Button);
                // The edit is captured so that one handler serves every play button, testing the
                // text shown now and not the stored setting.
                connect(play, &QPushButton::clicked, this, Guarded([this, edit] { ButtonSoundTestClick(edit); }));
                row->addWidget(play);
            } else {
                connect(browse, &QAction::triggered, this, Guarded([edit] {
                    // SelectFolder() works on a copy, which starts with the current entry; the
                    // edit changes only when the call reports a choice.
                    QString folder = edit->text();
                    if (SelectFolder(TranslateText(QStringLiteral("Server Verzeichnis")) + QLatin1Char(':'), folder))
                        edit->setText(folder);
                }));
            }
            form->addRow(Label(parent, QStringLiteral("Label") + c.Name, c.Caption), row);
            break;
        }
        }
    }
    return holder;
}

void TFM_Setup_Form::BuildAddressPage(QWidget* page)
{
    // The grid works on a table in memory that mirrors NameLayouts: FillNameLayoutGrid() writes
    // the rows, and each post by the user goes back through dxMemNameLayoutAfterPost().
    dxMemNameLayout = new TMemTable(this);
    dxMemNameLayout->setObjectName(QStringLiteral("dxMemNameLayout"));
    // Name and Position are not shown but have to be in the row: the name finds the matching entry
    // of NameLayouts again, the position carries its order.
    dxMemNameLayout->AddField(QStringLiteral("Name"), TFieldType::ftString, 10)->Visible = false;
    dxMemNameLayout->AddField(QStringLiteral("Position"), TFieldType::ftInteger)->Visible = false;
    dxMemNameLayout->AddField(QStringLiteral("Caption"), TFieldType::ftString, 50)->DisplayLabel =
        QStringLiteral("Namensteil");
    dxMemNameLayout->AddField(QStringLiteral("Visible"), TFieldType::ftString, 1)->DisplayLabel =
        QStringLiteral("Sichtbar");
    dxMemNameLayout->AddField(QStringLiteral("Prefix"), TFieldType::ftString, 20)->DisplayLabel =
        QStringLiteral("Präfix");
    dxMemNameLayout->AddField(QStringLiteral("Suffix"), TFieldType::ftString, 20)->DisplayLabel =
        QStringLiteral("Suffix");
    dxMemNameLayout->KeyFields = QStringList{QStringLiteral("Name")};
    // FillNameLayoutGrid() posts each row it fills in; with m_active off these posts are not
    // copied back. The same holds before the window is ready and once it is closing.
    dxMemNameLayout->AfterPost = [this](TDataSet*) {
        if (m_active)
            dxMemNameLayoutAfterPost();
    };
    dxMemNameLayoutSource = new TDataSource(dxMemNameLayout, this);

    GridAddressView = new TGridTableView(page);
    GridAddressView->setObjectName(QStringLiteral("GridAddressView"));
    GridAddressView->SetDataSource(dxMemNameLayoutSource);
    GridAddressView->BeginUpdate();
    GridAddressView->CreateColumn(QStringLiteral("GridAddressViewCaption"), QStringLiteral("Caption"))->Editing = false;
    GridAddressView->CreateColumn(QStringLiteral("GridAddressViewVisible"), QStringLiteral("Visible"))->Kind =
        TGridColumnKind::CheckBox;
    for (const char* field : {"Prefix", "Suffix"}) {
        TGridColumn* column =
            GridAddressView->CreateColumn(QStringLiteral("GridAddressView") + QLatin1String(field), QLatin1String(field));
        column->Kind = TGridColumnKind::ComboBox;
        for (const char* proposal : {",", "-", "(", ")"})
            column->Items.append({QString::fromLatin1(proposal), QString::fromLatin1(proposal)});
    }
    GridAddressView->EndUpdate();
    GridAddressView->SetColumnAutoWidth(true);
    GridAddressView->setMinimumHeight(150);
    // Posts as soon as a cell's value changes instead of when the row is left, so that NameLayouts
    // and the sample below the grid follow each click at once.
    connect(GridAddressView, &TGridTableView::EditValueChanged, this, Guarded([this] {
        if (dxMemNameLayout->Editing())
            dxMemNameLayout->Post();
    }));

    BitBtnNameLayoutUp = Button(page, "BitBtnNameLayoutUp", "Nach oben");
    BitBtnNameLayoutUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    BitBtnNameLayoutDown = Button(page, "BitBtnNameLayoutDown", "Nach unten");
    BitBtnNameLayoutDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    connect(BitBtnNameLayoutUp, &QPushButton::clicked, this, Guarded(this, &TFM_Setup_Form::BitBtnNameLayoutUpClick));
    connect(BitBtnNameLayoutDown, &QPushButton::clicked, this,
            Guarded(this, &TFM_Setup_Form::BitBtnNameLayoutDownClick));
    // Stays empty here; ShowNameLayoutSample() fills it with a made-up name in the current layout,
    // which is why the translation leaves it out.
    LabelNameLayout = Label(page, QStringLiteral("LabelNameLayout"), QString());

    auto* moves = new QVBoxLayout;
    moves->addWidget(BitBtnNameLayoutUp);
    moves->addWidget(BitBtnNameLayoutDown);
    moves->addStretch(1);
    auto* grid = new QHBoxLayout;
    grid->addWidget(GridAddressView, 1);
    grid->addLayout(moves);
    auto* names = new QGroupBox(page);
    auto* namesLayout = new QVBoxLayout(names);
    namesLayout->addLayout(grid);
    namesLayout->addWidget(LabelNameLayout);
    page->layout()->addWidget(names);
    page->layout()->addWidget(BuildValueRows(page->objectName()));
}

void TFM_Setup_Form::BuildMailPage(QWidget* page)
{
    page->layout()->addWidget(BuildValueRows(page->objectName()));
    const QString quote = QStringLiteral("\"");
    auto* hint = Label(page, QStringLiteral("LabelMailHint"), QStringLiteral("Hinweis:"));
    auto* line1 = Label(page, QStringLiteral("LabelMailHint1"),
                        QStringLiteral("Die E-Mail Konten, -Verzeichnisse und -Signaturen werden vom SYSDBA Benutzer "
                                       "(Standardbenutzer in der"));
    // The sentence is put together from pieces translated one by one, so each piece, with its
    // blanks, is a text of its own for the translation; rewording one here needs the matching
    // entry there.
    auto* line2 = Label(page, QStringLiteral("LabelMailHint2"),
                        TranslateText(QStringLiteral("Einzelplatz-Version) im Arbeitsblatt ")) + quote
                            + TranslateText(QStringLiteral("System/Benutzer")) + quote
                            + TranslateText(QStringLiteral(", mit der Funktion ")) + quote
                            + TranslateText(QStringLiteral("Ändern")) + quote
                            + TranslateText(QStringLiteral(" verwaltet.")));
    for (QLabel* l : {hint, line1, line2})
        page->layout()->addWidget(l);
}

void TFM_Setup_Form::BuildLayoutPage(QWidget* page)
{
    // Has to come first: the next statement looks for EditMaxRecords, which this call creates from
    // the control table.
    page->layout()->addWidget(BuildValueRows(page->objectName()));
    // Only the list chooses a record limit: typing changes nothing.
    page->findChild<QComboBox*>(QStringLiteral("EditMaxRecords"))->installEventFilter(this);

    auto* look = new QGroupBox(page);
    auto* form = new QFormLayout(look);
    EditStyle = new QComboBox(look);
    EditStyle->setObjectName(QStringLiteral("EditStyle"));
    EditStyle->setMaxVisibleItems(30);
    for (int style : SetupStyleOrder())
        EditStyle->addItem(LayoutStyleCaption(style), style);
    // The style number travels as item data, because the list follows SetupStyleOrder() and its
    // index says nothing about the style. Connecting after the loop spares the handler the
    // selection that the first addItem() makes.
    connect(EditStyle, &QComboBox::currentIndexChanged, this,
            Guarded(this, &TFM_Setup_Form::EditStylePropertiesEditValueChanged));
    form->addRow(Label(look, QStringLiteral("LabelStyle"), QStringLiteral("Stil")), EditStyle);
    CheckUseOwnColor = CheckBox(look, "CheckUseOwnColor", "Eigene Farben verwenden");
    connect(CheckUseOwnColor, &QCheckBox::toggled, this,
            Guarded(this, &TFM_Setup_Form::CheckUseOwnColorPropertiesChange));
    form->addRow(CheckUseOwnColor);
    // Each entry pairs the address of a member with its caption, so the loop can create the field
    // and store it in the right member.
    const std::pair<QLabel**, const char*> colors[] = {
        {&EditColorDark, "Dunkel"}, {&EditColorMed, "Mittel"}, {&EditColorLight, "Hell"}};
    for (const auto& [member, caption] : colors) {
        // The name follows from the member, for example "EditColorDark", with the label beside it
        // named "LabelEditColorDark".
        const QString name = QStringLiteral("EditColor") + QLatin1String(member == &EditColorDark ? "Dark"
                                                                           : member == &EditColorMed ? "Med"
                                                                                                     : "Light");
        auto* field = new TColorField(look);
        field->setObjectName(name);
        connect(field, &TColorField::Clicked, this, Guarded([this, field] { EditColorClick(field); }));
        *member = field;
        form->addRow(Label(look, QStringLiteral("Label") + name, QString::fromUtf8(caption)), *member);
    }
    page->layout()->addWidget(look);
}

void TFM_Setup_Form::BuildClipboardPage(QWidget* page)
{
    QGroupBox* format = Group(page, QStringLiteral("Adressformatierung"));
    auto* layout = new QVBoxLayout(format);
    SplitterClipboard = new QSplitter(Qt::Horizontal, format);
    SplitterClipboard->setObjectName(QStringLiteral("SplitterClipboard"));
    GridClipView = new QListWidget(SplitterClipboard);
    GridClipView->setObjectName(QStringLiteral("GridClipView"));
    GridClipView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridClipView->setDragEnabled(true);
    // The list is a source for drags only. What happens to a drop is decided in eventFilter(), and
    // a double click takes the same way as the insert button.
    GridClipView->setDragDropMode(QAbstractItemView::DragOnly);
    connect(GridClipView, &QListWidget::itemDoubleClicked, this,
            Guarded(this, &TFM_Setup_Form::ButtonClipboardInsertClick));
    MemoClipboard = new QPlainTextEdit(SplitterClipboard);
    MemoClipboard->setObjectName(QStringLiteral("MemoClipboard"));
    // The filter sits on the viewport, because that is the widget of a text edit that receives the
    // drag and drop events.
    MemoClipboard->viewport()->installEventFilter(this);
    // When the window grows, the list keeps its width and the template takes the additional space.
    SplitterClipboard->setStretchFactor(0, 0);
    SplitterClipboard->setStretchFactor(1, 1);
    // Qt sends this signal when the handle is moved, not for setSizes(). The member therefore
    // keeps the width read from the registry until the user drags, and FormCloseQuery() need not
    // ask a window already hidden.
    connect(SplitterClipboard, &QSplitter::splitterMoved, this,
            [this] { m_clipWidth = SplitterClipboard->sizes().value(0, m_clipWidth); });
    layout->addWidget(SplitterClipboard, 1);

    ButtonClipboardInsert = Button(format, "ButtonClipboardInsert", "Einfügen");
    ButtonClipboardDelete = Button(format, "ButtonClipboardDelete", "Löschen");
    connect(ButtonClipboardInsert, &QPushButton::clicked, this,
            Guarded(this, &TFM_Setup_Form::ButtonClipboardInsertClick));
    connect(ButtonClipboardDelete, &QPushButton::clicked, this,
            Guarded(this, &TFM_Setup_Form::ButtonClipboardDeleteClick));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonClipboardInsert);
    buttons->addWidget(ButtonClipboardDelete);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(BuildValueRows(page->objectName()));
    page->layout()->addWidget(format);
    qobject_cast<QVBoxLayout*>(page->layout())->setStretchFactor(format, 1);
}

void TFM_Setup_Form::BuildRegistryPage(QWidget* page)
{
    QGroupBox* reset = Group(page, QStringLiteral("Lokale Einstellungen zurücksetzen (Registry)"));
    auto* layout = new QVBoxLayout(reset);
    // These boxes select what the reset clears. They are not settings: nothing loads them, and
    // they are read on the click on "Auswahl zurücksetzen".
    CheckRegistryForm = CheckBox(reset, "CheckRegistryForm", "Fenster");
    CheckRegistryFilter = CheckBox(reset, "CheckRegistryFilter", "Filter");
    CheckRegistryMenu = CheckBox(reset, "CheckRegistryMenu", "Menüs");
    CheckRegistryScheduler = CheckBox(reset, "CheckRegistryScheduler", "Kalender");
    CheckRegistryGrid = CheckBox(reset, "CheckRegistryGrid", "Tabellen");
    CheckRegistryChart = CheckBox(reset, "CheckRegistryChart", "Grafiken");
    CheckRegistryNavBar = CheckBox(reset, "CheckRegistryNavBar", "Auswahlleiste *");
    CheckRegistryInputHelp = CheckBox(reset, "CheckRegistryInputHelp", "Autom. Vervollständigung");
    for (QCheckBox* box : {CheckRegistryForm, CheckRegistryFilter, CheckRegistryMenu, CheckRegistryScheduler,
                           CheckRegistryGrid, CheckRegistryChart, CheckRegistryNavBar, CheckRegistryInputHelp})
        layout->addWidget(box);
    ButtonRegistrySelection = Button(reset, "ButtonRegistrySelection", "Auswahl zurücksetzen");
    ButtonRegistryAll = Button(reset, "ButtonRegistryAll", "Alles zurücksetzen");
    connect(ButtonRegistrySelection, &QPushButton::clicked, this,
            Guarded(this, &TFM_Setup_Form::ButtonRegistrySelectionClick));
    connect(ButtonRegistryAll, &QPushButton::clicked, this, Guarded(this, &TFM_Setup_Form::ButtonRegistryAllClick));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonRegistrySelection);
    buttons->addWidget(ButtonRegistryAll);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(Label(reset, QStringLiteral("LabelRegistryHint"), QStringLiteral("Hinweis:")));
    layout->addWidget(Label(reset, QStringLiteral("LabelRegistryHint1"),
                            QStringLiteral("Die Auswahlleisten werden erst beim nächsten Start zurückgesetzt.")));
    page->layout()->addWidget(reset);
}

// Serves three pages: attachments and Office templates have one "File" column, the applications
// have caption, command and parameter. The new table is handed back through the reference, the
// view through the member chosen at the end.
TGridTableView* TFM_Setup_Form::BuildFileGrid(QWidget* page, const QString& name, TMemTable*& table, TFileList list)
{
    const bool applications = list == TFileList::Applications;
    table = new TMemTable(this);
    // Derives the table's name from the view's: "GridOfficeView" loses its last 4 characters and
    // becomes "GridOffice", then "dxMemOffice". A view name must therefore end in "View".
    table->setObjectName(name.chopped(4).replace(QStringLiteral("Grid"), QStringLiteral("dxMem")));
    table->AddField(QStringLiteral("Number"), TFieldType::ftInteger)->DisplayLabel = QStringLiteral("Nummer");
    if (applications) {
        table->AddField(QStringLiteral("Caption"), TFieldType::ftString, 255)->DisplayLabel =
            QStringLiteral("Bezeichnung");
        table->AddField(QStringLiteral("Command"), TFieldType::ftString, 255)->DisplayLabel = QStringLiteral("Befehl");
        table->AddField(QStringLiteral("Parameter"), TFieldType::ftString, 255)->DisplayLabel =
            QStringLiteral("Parameter");
    } else {
        table->AddField(QStringLiteral("File"), TFieldType::ftString, 255)->DisplayLabel = QStringLiteral("Datei");
    }
    table->KeyFields = QStringList{QStringLiteral("Number")};
    auto* source = new TDataSource(table, this);

    auto* view = new TGridTableView(page);
    view->setObjectName(name);
    view->SetDataSource(source);
    view->BeginUpdate();
    TGridColumn* number = view->CreateColumn(name + QStringLiteral("Number"), QStringLiteral("Number"));
    // The number is the row's place in the settings array plus one, so the user must not change
    // it.
    number->Editing = false;
    number->Width = 60;
    const QStringList texts = applications
                                  ? QStringList{QStringLiteral("Caption"), QStringLiteral("Command"),
                                                QStringLiteral("Parameter")}
                                  : QStringList{QStringLiteral("File")};
    for (const QString& field : texts) {
        TGridColumn* column = view->CreateColumn(name + field, field);
        column->Width = applications ? 230 : 650;
        // The buttons sit in the last text column. For applications that is "Parameter", although
        // the file chosen goes to "Command", as FileButtonClick() decides.
        if (field == texts.last()) {
            column->Kind = TGridColumnKind::ButtonEdit;
            // The order counts: FileButtonClick() takes button 0 as choosing a file and any other
            // as clearing.
            column->Buttons = {{TranslateText(QStringLiteral("Datei wählen")), int(QStyle::SP_DirOpenIcon)},
                               {TranslateText(QStringLiteral("Leeren")), int(QStyle::SP_DialogDiscardButton)}};
            // The callback runs long after this method has returned, so it keeps the table pointer
            // itself rather than relying on the reference parameter.
            TMemTable* t = table;
            column->OnButtonClick = [this, t, list](int button) { FileButtonClick(t, list, button); };
        }
    }
    view->EndUpdate();
    // Posts each changed cell at once, as on the address page, so a typed value does not wait
    // until the row is left.
    connect(view, &TGridTableView::EditValueChanged, this, Guarded([t = table] {
        if (t->Editing())
            t->Post();
    }));
    page->layout()->addWidget(view);
    qobject_cast<QVBoxLayout*>(page->layout())->setStretchFactor(view, 1);
    if (list == TFileList::MailAttachments)
        GridMailAttachmentView = view;
    else if (list == TFileList::OfficeTemplates)
        GridOfficeView = view;
    else
        GridApplicationView = view;
    return view;
}

// --- opening ----------------------------------------------------------------------------

void TFM_Setup_Form::FormCreate()
{
    LabelHeader->setText(Caption());
    // The colour fields are handed over separately because their background is the value they
    // show; the list is copied to match the parameter's type.
    QList<const QObject*> colorLabels;
    for (QLabel* l : ColorLabels())
        colorLabels << l;
    TGlobal_Layout_Form::SetFormStyle(this, colorLabels);

    int activeTab = 0;
    int clipWidth = GridClipDesignWidth;
    {
        auto reg = OpenRegistry();
        activeTab = ReadRegInteger(*reg, WindowSection(this), QStringLiteral("ActiveTab"), 0);
        // Both values are read inside this block, so the registry object is released before the
        // widgets are filled.
        clipWidth = ReadRegInteger(*reg, WindowSection(this), QStringLiteral("GridClipWidth"), GridClipDesignWidth);
    }
    m_clipWidth = clipWidth;
    // The window has not been laid out yet, so the splitter may still be narrow: with a width of
    // 100 and a list of 220 the rest would be -120 and is raised to 100. At 800 the sizes are 220
    // and 580.
    SplitterClipboard->setSizes({clipWidth, qMax(100, SplitterClipboard->width() - clipWidth)});
    for (TGridTableView* view : {GridAddressView, GridApplicationView, GridOfficeView, GridMailAttachmentView})
        RestoreGridViewLayout(view, objectName());

    // The tab is hidden and not removed. The indexes of the other tabs stay the same, which the
    // stored "ActiveTab" relies on, and TakeOverValues() still finds the page's table.
    PageControl->setTabVisible(PageControl->indexOf(Page(QStringLiteral("TabOffice"))),
                               Services::Rights().UserMODARC());

    // "Adressen", "E-Mail", "TAPI", ... : the bound controls, then the window's own.
    LoadValues();
    FillNameLayoutGrid(QString());
    // A style that is not in the list gives index -1, an empty selection.
    EditStyle->setCurrentIndex(EditStyle->findData(SettingLayoutStyle));
    CheckUseOwnColor->setChecked(SettingLayoutUseOwnColor);
    SetLabelColor(EditColorDark, ColorDark);
    SetLabelColor(EditColorMed, ColorMed);
    SetLabelColor(EditColorLight, ColorLight);
    MemoClipboard->setPlainText(ClipTemplateToMemo(SettingAddressClipFormat));
    GridClipView->clear();
    GridClipView->addItems(ClipboardFieldRows());
    FillFileGrids();

    PageControl->setTabVisible(PageControl->indexOf(Page(QStringLiteral("TabTAPI"))), TAPIAvailable);
    // Without telephony the device list stays empty with index -1, and TakeOverValues() then
    // leaves the stored device as it is.
    if (TAPIAvailable)
        FillTAPIDevices();

    // Tested after the tabs were shown or hidden: the tab remembered may be hidden for this user
    // or on this computer, or lie outside the present range.
    if (activeTab >= 0 && activeTab < PageControl->count() && PageControl->isTabVisible(activeTab))
        PageControl->setCurrentIndex(activeTab);
    else
        TGlobal_Layout_Form::SelectFirstVisibleTab(PageControl);

    // The widgets left out show data, not captions: style names, the name sample, device names and
    // fonts. The walk comes after the filling, so it also reaches the texts set above.
    TranslateFormExcept(this, {EditStyle, LabelNameLayout, EditTAPIDevice,
                               findChild<QComboBox*>(QStringLiteral("EditMailHTMLFont"))});
    for (TGridTableView* view : {GridAddressView, GridApplicationView, GridOfficeView, GridMailAttachmentView})
        SetColumnCaptions(view);

    // The snapshot for "Abbrechen" must be taken before m_active is set, because from then on the
    // style and colour handlers change the globals directly.
    m_opened = std::make_unique<TImmediateValues>(TImmediateValues::Current());
    m_active = true;
}

void TFM_Setup_Form::LoadValues()
{
    for (const TSetupControl& c : SetupControls()) {
        // The widget is found by the name in the table, and the casts below trust that
        // BuildValueRows() made it for the same kind. A control whose page is missing in
        // SetupPages() would give null here.
        QWidget* w = findChild<QWidget*>(c.Name);
        const QVariant value = SettingValue(c);
        switch (c.Kind) {
        case TControlKind::Check: static_cast<QCheckBox*>(w)->setChecked(value.toBool()); break;
        case TControlKind::Choice: {
            auto* combo = static_cast<QComboBox*>(w);
            // A value the list does not hold gives -1 and shows nothing; TakeOverValues() skips
            // such a box.
            combo->setCurrentIndex(combo->findData(value));
            break;
        }
        case TControlKind::Text: static_cast<QComboBox*>(w)->setCurrentText(value.toString()); break;
        case TControlKind::Spin: static_cast<QSpinBox*>(w)->setValue(value.toInt()); break;
        case TControlKind::File:
        case TControlKind::Folder: static_cast<QLineEdit*>(w)->setText(value.toString()); break;
        }
    }
}

void TFM_Setup_Form::FillNameLayoutGrid(const QString& current)
{
    // The old state is put back at the end instead of true, since the method also runs from
    // FormCreate(), where the handlers must stay quiet.
    const bool active = m_active;
    m_active = false; // the rows are NameLayouts already
    TMemTable* t = dxMemNameLayout;
    if (!t->Active())
        t->Open();
    t->DisableControls();
    t->EmptyTable();
    // A copy is sorted, so the entries of NameLayouts keep their places in the array and just
    // their Position tells the order. The stable sort leaves entries with equal positions in array
    // order.
    std::array<TNameLayout, 5> sorted = NameLayouts;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TNameLayout& a, const TNameLayout& b) { return a.Position < b.Position; });
    for (const TNameLayout& layout : sorted) {
        t->Append();
        t->FieldByName(QStringLiteral("Name"))->SetAsString(layout.Name);
        t->FieldByName(QStringLiteral("Position"))->SetAsInteger(layout.Position);
        t->FieldByName(QStringLiteral("Caption"))->SetAsString(NameLayoutCaption(layout.Name));
        t->FieldByName(QStringLiteral("Visible"))->SetAsString(layout.Visible ? Yes : No);
        t->FieldByName(QStringLiteral("Prefix"))->SetAsString(layout.Prefix);
        t->FieldByName(QStringLiteral("Suffix"))->SetAsString(layout.Suffix);
        t->Post();
    }
    t->EnableControls();
    // Brings the selection back to the row just moved; with no name given, or one not found, the
    // first row is selected.
    if (current.isEmpty() || !t->Locate(QStringLiteral("Name"), current))
        t->First();
    m_active = active;
    // Called directly, because the posts above were not passed on and have not refreshed the
    // sample.
    ShowNameLayoutSample();
}

void TFM_Setup_Form::FillTAPIDevices()
{
    EditTAPIDevice->clear();
    for (const TTAPILine& line : Services::Telephony().TAPILines())
        if (line.Capabilities & 8)
            EditTAPIDevice->addItem(line.Name, line.DeviceID);
    const int saved = EditTAPIDevice->findData(SettingTAPIDeviceID);
    // If the stored device is gone, the first one is selected, and OK then stores it. With no
    // device at all the index is -1, and the stored number remains.
    EditTAPIDevice->setCurrentIndex(saved >= 0 ? saved : (EditTAPIDevice->count() > 0 ? 0 : -1));
}

void TFM_Setup_Form::FillFileGrids()
{
    // Rows are numbered from 1, the arrays from 0: row 1 calls setRow(0) and row 100 calls
    // setRow(99). Number and texts are set between Append() and Post(), so each row is stored
    // complete.
    const auto fill = [](TMemTable* t, int rows, const std::function<void(int)>& setRow) {
        if (!t->Active())
            t->Open();
        // The views are detached while the rows are replaced, so they do not follow every single
        // step; EnableControls() must follow on the same path.
        t->DisableControls();
        t->EmptyTable();
        for (int n = 1; n <= rows; ++n) {
            t->Append();
            t->FieldByName(QStringLiteral("Number"))->SetAsInteger(n);
            setRow(n - 1);
            t->Post();
        }
        t->EnableControls();
        t->First();
    };
    const auto file = [](TMemTable* t, const std::array<QString, 100>& files) {
        // Holds a reference to the array, not a copy. That works because the arrays passed below
        // are the global settings, which outlive the call.
        return [t, &files](int i) { t->FieldByName(QStringLiteral("File"))->SetAsString(files[size_t(i)].trimmed()); };
    };
    fill(dxMemMailAttachment, 100, file(dxMemMailAttachment, MailStandardAttachments));
    fill(dxMemOffice, 100, file(dxMemOffice, OfficeTemplates));
    // The number of rows follows from the array here, while the two file lists have a fixed 100.
    fill(dxMemApplication, int(OtherApplications.size()), [t = dxMemApplication](int i) {
        const TOtherApplication& app = OtherApplications[size_t(i)];
        t->FieldByName(QStringLiteral("Caption"))->SetAsString(app.Caption.trimmed());
        t->FieldByName(QStringLiteral("Command"))->SetAsString(app.Command.trimmed());
        t->FieldByName(QStringLiteral("Parameter"))->SetAsString(app.Parameter.trimmed());
    });
}

// --- closing ------------------------------------------------------------------------------

void TFM_Setup_Form::BitBtnOKClick() { close(); }

void TFM_Setup_Form::BitBtnCancelClick()
{
    // Has to be set before close(), which leads to FormCloseQuery(). A close that does not come
    // through this button, such as the close box, leaves the flag off and therefore counts as OK.
    m_cancelled = true;
    close();
}

void TFM_Setup_Form::FormKeyDown(QKeyEvent* event)
{
    // While a cell editor or a popup is open, Escape and F8 are left to it; otherwise leaving a
    // cell with Escape would discard the whole window. The keys click the buttons, so they take
    // the same path as the mouse.
    if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_F8) && !EditorOpen()) {
        (event->key() == Qt::Key_Escape ? BitBtnCancel : BitBtnOK)->click();
        event->accept();
        return;
    }
    event->ignore();
}

void TFM_Setup_Form::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event);
    // Keys that FormKeyDown() ignored go on to the base.
    if (!event->isAccepted())
        TForm::keyPressEvent(event);
}

bool TFM_Setup_Form::EditorOpen() const
{
    // An open list of a combo box is such a popup.
    if (QApplication::activePopupWidget())
        return true;
    // A cell editor lies on the viewport of its view.
    for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
        QWidget* viewport = w->parentWidget();
        auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
        // Matches only if the widget's parent is really the view's viewport. The walk starts at
        // the focus and goes up, so the inner line edit of a combo box in a cell is recognised
        // too. A grid that merely has the focus itself does not count as an open editor.
        if (view && view->viewport() == viewport)
            return true;
    }
    return false;
}

void TFM_Setup_Form::FormCloseQuery(bool& canClose)
{
    // Closing is never refused; the method uses the query as the moment to save or undo.
    canClose = true;
    if (m_closed)
        return;
    // Set before any work, so a repeated query neither saves nor restores a second time.
    m_closed = true;
    // From here on, changes to the widgets and posts no longer reach the handlers that act at
    // once.
    m_active = false;
    hide();
    if (m_cancelled) {
        // Nothing is taken over or written; what acted at once goes back.
        RunGuarded([this] {
            // Compares with the snapshot from FormCreate(), so the main window is styled anew only
            // if something really changed.
            if (m_opened && !(*m_opened == TImmediateValues::Current())) {
                m_opened->Restore();
                if (Start_Form)
                    Start_Form->ApplyLayoutStyle();
            }
        });
    } else {
        // The values have to be in the globals before the next step, because WriteSetupSettings()
        // gets just the registry and no widgets.
        RunGuarded([this] { TakeOverValues(); });
        // Written at once: the values survive a crash later in the run.
        RunGuarded([this] {
            auto reg = OpenRegistry();
            WriteSetupSettings(*reg);
            // The open tab and the list width are stored on this path only; after "Abbrechen" the
            // registry keeps the former ones.
            WriteRegInteger(*reg, WindowSection(this), QStringLiteral("ActiveTab"), PageControl->currentIndex());
            WriteRegInteger(*reg, WindowSection(this), QStringLiteral("GridClipWidth"), m_clipWidth);
            CloseRegistry(*reg);
        });
        // Not while the program ends: its timers are stopped for good.
        RunGuarded([] {
            if (QuitRequested)
                return;
            // These four run after TakeOverValues(), so the menu, telephony, reminders and mail
            // alarm start again with the new settings.
            UpdateOtherApplicationMenu();
            Services::Telephony().InitTAPI();
            Services::Scheduler().InitReminder();
            Services::Mail().InitMailAlarm();
        });
    }
    if (Start_Form)
        Start_Form->SetStandardHeader();
}

void TFM_Setup_Form::FormClose()
{
    RunGuarded([this] {
        // Column layouts follow the same rule as the settings: "Abbrechen" leaves the stored ones
        // alone.
        if (!m_cancelled)
            for (TGridTableView* view : {GridAddressView, GridApplicationView, GridOfficeView, GridMailAttachmentView})
                StoreGridViewLayout(view, objectName());
    });
    // The tables are closed after the layouts were stored, while the views still had their data.
    for (TMemTable* t : {dxMemNameLayout, dxMemMailAttachment, dxMemOffice, dxMemApplication})
        t->Close();
    TForm::FormClose();
}

// The counterpart of LoadValues(): carries the widgets' values back into the globals without
// writing anything to the registry. FormCloseQuery() calls it once, after hiding the window.
void TFM_Setup_Form::TakeOverValues()
{
    for (const TSetupControl& c : SetupControls()) {
        QWidget* w = findChild<QWidget*>(c.Name);
        switch (c.Kind) {
        case TControlKind::Check: SetSettingValue(c, static_cast<QCheckBox*>(w)->isChecked()); break;
        case TControlKind::Choice: {
            // A value the list does not hold stays as it is.
            auto* combo = static_cast<QComboBox*>(w);
            if (combo->currentIndex() >= 0)
                SetSettingValue(c, combo->currentData());
            break;
        }
        case TControlKind::Text: SetSettingValue(c, static_cast<QComboBox*>(w)->currentText()); break;
        case TControlKind::Spin: SetSettingValue(c, static_cast<QSpinBox*>(w)->value()); break;
        case TControlKind::File:
        case TControlKind::Folder: SetSettingValue(c, static_cast<QLineEdit*>(w)->text()); break;
        }
    }
    // Runs after the loop, which may just have stored a freely typed text in this setting.
    SettingMailWordWrap = NormalizeWordWrap(SettingMailWordWrap);
    // An index of -1 means that no device was listed, and the stored one is kept.
    if (EditTAPIDevice->currentIndex() >= 0)
        SettingTAPIDeviceID = EditTAPIDevice->currentData().toInt();
    // Turns the memo's text back into the stored form; FormCreate() used ClipTemplateToMemo() for
    // the other direction.
    SettingAddressClipFormat = ClipTemplateFromMemo(MemoClipboard->toPlainText());
    // No restyling here: the window is closing, and the handlers have already applied a changed
    // style or colour.
    ApplyLayoutColors(false);
    dxMemNameLayout->CheckBrowseMode();

    const QStringList attachments = ColumnTexts(dxMemMailAttachment, QStringLiteral("File"));
    const QStringList templates = ColumnTexts(dxMemOffice, QStringLiteral("File"));
    // One index serves both arrays, which FillFileGrids() treats as 100 entries each. value()
    // gives an empty text for a missing row, so a short table clears the remaining entries.
    for (size_t i = 0; i < MailStandardAttachments.size(); ++i) {
        MailStandardAttachments[i] = attachments.value(qsizetype(i));
        OfficeTemplates[i] = templates.value(qsizetype(i));
    }
    // The three columns are read separately and joined again by row number below, so they have to
    // come from the table in the same row order.
    const QStringList captions = ColumnTexts(dxMemApplication, QStringLiteral("Caption"));
    const QStringList commands = ColumnTexts(dxMemApplication, QStringLiteral("Command"));
    const QStringList parameters = ColumnTexts(dxMemApplication, QStringLiteral("Parameter"));
    for (size_t i = 0; i < OtherApplications.size(); ++i)
        OtherApplications[i] = {captions.value(qsizetype(i)), commands.value(qsizetype(i)),
                                parameters.value(qsizetype(i))};
}

// --- name layout, style and colours ------------------------------------------------------

void TFM_Setup_Form::BitBtnNameLayoutUpClick()
{
    // A row still being edited is settled first, since the refill empties the table.
    dxMemNameLayout->CheckBrowseMode();
    const QString name = dxMemNameLayout->FieldByName(QStringLiteral("Name"))->AsString();
    // The move happens in NameLayouts, not in the grid. If nothing moved, the grid is left alone;
    // otherwise it is rebuilt in the new order and the moved name stays selected, ready for
    // another click.
    if (MoveNameLayout(NameLayouts, name, true))
        FillNameLayoutGrid(name);
}

void TFM_Setup_Form::BitBtnNameLayoutDownClick()
{
    // Same steps as for moving up; the last argument of MoveNameLayout() gives the direction.
    dxMemNameLayout->CheckBrowseMode();
    const QString name = dxMemNameLayout->FieldByName(QStringLiteral("Name"))->AsString();
    if (MoveNameLayout(NameLayouts, name, false))
        FillNameLayoutGrid(name);
}

// Copies all rows back, not just the one posted. They are matched by name because the rows are
// sorted by Position while NameLayouts keeps its own order; a row at index 0 may belong to entry
// 3.
void TFM_Setup_Form::dxMemNameLayoutAfterPost()
{
    TMemTable* t = dxMemNameLayout;
    const auto field = [t](const char* name) { return t->FieldByName(QLatin1String(name))->Index(); };
    for (int row = 0; row < t->RecordCount(); ++row)
        for (TNameLayout& layout : NameLayouts)
            if (layout.Name == t->RowValue(row, field("Name")).toString()) {
                layout.Position = t->RowValue(row, field("Position")).toInt();
                layout.Prefix = t->RowValue(row, field("Prefix")).toString();
                layout.Suffix = t->RowValue(row, field("Suffix")).toString();
                // Exactly "T" counts as visible; an empty value or another text hides the name
                // part.
                layout.Visible = t->RowValue(row, field("Visible")).toString() == Yes;
            }
    ShowNameLayoutSample();
}

void TFM_Setup_Form::ShowNameLayoutSample() { LabelNameLayout->setText(NameLayoutSample()); }

void TFM_Setup_Form::EditStylePropertiesEditValueChanged()
{
    // Ignores the selection made while the window is filled, and the empty selection of a style
    // not in the list.
    if (!m_active || EditStyle->currentIndex() < 0)
        return;
    // The global is set before ApplyLayoutColors(), which passes no style on and works from the
    // globals.
    SettingLayoutStyle = EditStyle->currentData().toInt();
    ApplyLayoutColors(true);
    // The colour rule may have fallen back to another style.
    const QSignalBlocker block(EditStyle);
    // Signals are blocked here, or this selection would call the method again.
    EditStyle->setCurrentIndex(EditStyle->findData(SettingLayoutStyle));
}

void TFM_Setup_Form::CheckUseOwnColorPropertiesChange()
{
    if (m_active)
        ApplyLayoutColors(true);
}

void TFM_Setup_Form::EditColorClick(QLabel* label)
{
    // The three colours can be changed only while own colours are switched on.
    if (!CheckUseOwnColor->isChecked() || !Global_Input_Form)
        return;
    QColor color = LabelColor(label);
    // The label itself holds the chosen colour; ApplyLayoutColors() below reads it back from there
    // into the globals.
    if (Global_Input_Form->ExecuteColorDialog(color))
        SetLabelColor(label, ColorFromQColor(color));
    ApplyLayoutColors(true);
}

// Carries the colours in both directions: with own colours the labels go into the globals, then
// SetMyColor() runs, and at the end the globals go back to the labels. With iRestyle this window
// and the main window take on the new look in between.
void TFM_Setup_Form::ApplyLayoutColors(bool iRestyle)
{
    SettingLayoutUseOwnColor = CheckUseOwnColor->isChecked();
    // Without own colours the labels are not read, so old label colours cannot overwrite those of
    // the style.
    if (SettingLayoutUseOwnColor) {
        ColorDark = ColorFromQColor(LabelColor(EditColorDark));
        ColorMed = ColorFromQColor(LabelColor(EditColorMed));
        ColorLight = ColorFromQColor(LabelColor(EditColorLight));
        // There is no field for this fourth colour, so it follows the middle one.
        ColorMedDark = ColorMed;
    }
    Services::Style().SetMyColor();
    if (iRestyle) {
        QList<const QObject*> colorLabels;
        for (QLabel* l : ColorLabels())
            colorLabels << l;
        TGlobal_Layout_Form::SetFormStyle(this, colorLabels);
        if (Start_Form)
            Start_Form->ApplyLayoutStyle();
    }
    // After the window's new style, which would put back the labels' old
    // colours.
    SetLabelColor(EditColorDark, ColorDark);
    SetLabelColor(EditColorMed, ColorMed);
    SetLabelColor(EditColorLight, ColorLight);
}

QList<QLabel*> TFM_Setup_Form::ColorLabels() const { return {EditColorDark, EditColorMed, EditColorLight}; }

// --- the other pages -------------------------------------------------------------------------

void TFM_Setup_Form::ButtonClipboardInsertClick()
{
    QListWidgetItem* row = GridClipView->currentItem();
    // Nothing is selected, for instance right after opening; then clipboard and template stay
    // unchanged.
    if (!row)
        return;
    const QString placeholder = ClipboardPlaceholder(row->text());
    QApplication::clipboard()->setText(placeholder);
    // The text goes in at the cursor and replaces a selection. That holds for a drop as well,
    // which is not inserted at the mouse position.
    MemoClipboard->insertPlainText(placeholder);
    MemoClipboard->setFocus();
}

void TFM_Setup_Form::ButtonClipboardDeleteClick()
{
    if (!AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    // Clearing a QPlainTextEdit this way also drops its undo history, so after the question there
    // is no way back within the memo; "Abbrechen" still keeps the stored template.
    MemoClipboard->clear();
    MemoClipboard->setFocus();
}

void TFM_Setup_Form::ButtonOfficeFieldsClick() { ShowMessage(OfficeFieldsText()); }

void TFM_Setup_Form::ButtonMailValidateClick()
{
    // Declared outside the block, so that the hourglass is gone before the message appears.
    bool ran = false;
    {
        WaitCursor wait;
        ran = Services::Mail().ValidateMails(CheckMailValidateUnread->isChecked() ? Yes : No);
    }
    if (ran)
        ShowMessage(TranslateText(QStringLiteral("Fertig")));
}

void TFM_Setup_Form::ButtonRegistrySelectionClick()
{
    TRegistryReset reset;
    reset.Forms = CheckRegistryForm->isChecked();
    reset.Filter = CheckRegistryFilter->isChecked();
    reset.Menu = CheckRegistryMenu->isChecked();
    reset.Scheduler = CheckRegistryScheduler->isChecked();
    reset.Grid = CheckRegistryGrid->isChecked();
    reset.Chart = CheckRegistryChart->isChecked();
    reset.NavBar = CheckRegistryNavBar->isChecked();
    reset.InputHelp = CheckRegistryInputHelp->isChecked();
    // Works at once on the registry and does not wait for OK; "Abbrechen" does not bring the
    // entries back.
    ResetRegistrySelection(reset);
    ShowMessage(TranslateText(QStringLiteral("Fertig")));
}

void TFM_Setup_Form::ButtonRegistryAllClick()
{
    ResetRegistryAll();
    // The open window still shows the values from before the reset, and OK would store them again.
    // The boxes of this page are therefore ticked here, and the name layout is replaced and shown
    // anew below.
    for (QCheckBox* box : Page(QStringLiteral("TabWorksheet"))->findChildren<QCheckBox*>())
        box->setChecked(true);
    NameLayouts = StandardNameLayouts();
    FillNameLayoutGrid(QString());
    ShowMessage(TranslateText(QStringLiteral("Fertig")));
}

void TFM_Setup_Form::ButtonSoundTestClick(QLineEdit* edit)
{
    // Blanks around the path are dropped for the test only; the entry itself stays as typed.
    const QString file = edit->text().trimmed();
    if (file.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Keine Datei eingetragen.")));
        return;
    }
    if (!QFileInfo::exists(file)) {
        ShowMessage(TranslateText(QStringLiteral("Datei nicht gefunden.")));
        return;
    }
    PlayWaveFile(file);
}

void TFM_Setup_Form::FileButtonClick(TMemTable* table, TFileList list, int button)
{
    // An empty table, or one without a current row, has nothing to fill or clear.
    if (table->CurrentRow() < 0)
        return;
    const bool applications = list == TFileList::Applications;
    const QString fileField = applications ? QStringLiteral("Command") : QStringLiteral("File");
    if (button == 0) {
        // The file already entered in the row is the starting point of the dialog. Cancelling
        // returns before Edit(), so the row is not touched.
        const QString chosen = ChooseFile(this, list, table->FieldByName(fileField)->AsString());
        if (chosen.isEmpty())
            return;
        table->Edit();
        table->FieldByName(fileField)->SetAsString(chosen);
    } else {
        table->Edit();
        // Clearing an application empties caption, command and parameter together; in the file
        // lists there is just the one field.
        const QStringList cleared = applications ? QStringList{QStringLiteral("Caption"), QStringLiteral("Command"),
                                                               QStringLiteral("Parameter")}
                                                 : QStringList{fileField};
        for (const QString& field : cleared)
            table->FieldByName(field)->SetAsString(QString());
    }
    // Ends the edit begun in either branch, so the table does not stay in edit state until the row
    // is left.
    table->Post();
}

bool TFM_Setup_Form::eventFilter(QObject* watched, QEvent* event)
{
    // Receives the keys of the record limit box before the box does; returning true swallows them.
    if (watched->objectName() == QLatin1String("EditMaxRecords") && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool opensList = key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier);
        // Tab keeps the keyboard navigation working, Escape and F8 have to reach FormKeyDown(),
        // and F4 opens the list, as Alt+Down does.
        const bool passes = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
                            || key->key() == Qt::Key_Escape || (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12);
        // Examples: "5" and Down without Alt give true and are swallowed; Alt+Down and F8 give
        // false and go on to the box.
        return !opensList && !passes;
    }
    // The null test is for events of the record limit box that arrive before the clipboard page
    // has been built.
    if (MemoClipboard && watched == MemoClipboard->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Only rows of the field list may be dropped; text from other programs, or dragged
            // within the template itself, is refused.
            if (drag->source() == GridClipView)
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Handled here in either case, so the text edit does not apply its own rules for
            // drags.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->source() == GridClipView) {
                drop->acceptProposedAction();
                // The dropped data is not read: the row dragged is the list's current one, and the
                // insert method takes it from there. The call is guarded here because it comes
                // from an event and not through a guarded connection.
                RunGuarded([this] { ButtonClipboardInsertClick(); });
            } else {
                drop->ignore();
            }
            return true;
        }
        default: break;
        }
    }
    return TForm::eventFilter(watched, event);
}
