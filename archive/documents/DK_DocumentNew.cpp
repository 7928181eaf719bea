/*
 * Lets the user pick what a new document starts from and hands over to the window that creates it.
 * The caller constructs the form, passes the references through LoadREFNUM and runs it modally;
 * the constructor fills the grid and restores the last choice. ButtonOKClick reads the focused row
 * and sends APPNUM 1 to the document editor, other rows to the office window, with the references
 * unchanged. The close event stores the choice and the window size for the next time.
 */
#include "archive/documents/DK_DocumentNew.h"

#include "archive/documents/DK_DocumentEdit.h"
#include "archive/documents/DK_DocumentOffice.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Caption.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/registry/Registry.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTreeWidget>
#include <QVBoxLayout>

TDK_DocumentNew_Form* DK_DocumentNew_Form = nullptr;

namespace {
// The constructor reads size, row and kind from this registry section and StoreSettings writes
// them there, so both must use the same one.
const QString ChooserSection = QStringLiteral("Forms\\DK_DocumentNew_Form");
// Each row carries its choice in these data roles, so ButtonOKClick needs no second list beside
// the grid.
constexpr int RoleAPPNUM = Qt::UserRole;
constexpr int RoleAPPTYP = Qt::UserRole + 1;
constexpr int RoleAPPPAT = Qt::UserRole + 2;
} // namespace

// Template numbers follow the slot in OfficeTemplates, not the place in the grid: with slots 0 and
// 1 blank and slot 2 set, the third row gets 1002. A stored number therefore keeps meaning the
// same slot when others are filled or emptied.
QList<kc::archive::TDocumentChoice> kc::archive::FillDocumentChoices()
{
    QList<TDocumentChoice> rows;
    rows.append({1, QStringLiteral("Standard"), QString(), TranslateText(QStringLiteral("Standard"))});
    rows.append({100, QStringLiteral("MS_Word"), QString(), TranslateText(QStringLiteral("Neue Word Datei"))});
    for (size_t i = 0; i < OfficeTemplates.size(); ++i)
        if (!OfficeTemplates[i].trimmed().isEmpty())
            rows.append({1000 + int(i), QStringLiteral("MS_Word"), OfficeTemplates[i], OfficeTemplates[i]});
    return rows;
}

TDK_DocumentNew_Form::TDK_DocumentNew_Form(QWidget* parent) : TDialogBase(parent)
{
    DK_DocumentNew_Form = this;
    setObjectName(QStringLiteral("DK_DocumentNew_Form"));
    setWindowTitle(QStringLiteral("Neues Dokument"));
    LastDialogResult = 0;

    auto* layout = new QVBoxLayout(this);
    auto* typeLabel = new QLabel(QStringLiteral("Typ"), this);
    QFont bold = typeLabel->font();
    bold.setBold(true);
    typeLabel->setFont(bold);
    layout->addWidget(typeLabel);
    auto* radios = new QHBoxLayout;
    RadioFIL = new QRadioButton(QStringLiteral("Datei"), this);
    RadioFIL->setObjectName(QStringLiteral("RadioFIL"));
    RadioLNK = new QRadioButton(QStringLiteral("Dateiverweis"), this);
    RadioLNK->setObjectName(QStringLiteral("RadioLNK"));
    RadioFIL->setChecked(true);
    radios->addWidget(RadioFIL);
    radios->addWidget(RadioLNK);
    radios->addStretch();
    layout->addLayout(radios);

    GridChoices = new QTreeWidget(this);
    GridChoices->setObjectName(QStringLiteral("GridChoices"));
    GridChoices->setRootIsDecorated(false);
    GridChoices->setColumnCount(1);
    GridChoices->setHeaderLabels({QStringLiteral("Typ")});
    GridChoices->header()->setStretchLastSection(true);
    layout->addWidget(GridChoices, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    connect(ButtonOK, &QPushButton::clicked, this, Guarded(this, &TDK_DocumentNew_Form::ButtonOKClick));
    connect(ButtonCancel, &QPushButton::clicked, this, &QWidget::close);
    // Going through the button gives a double click the same guarded handler as OK.
    connect(GridChoices, &QTreeWidget::itemDoubleClicked, this, [this] { ButtonOK->click(); });

    TGlobal_Layout_Form::SetFormStyle(this);
    // A size that shows the rows and a template's path, unless one is stored.
    resize(480, 320);
    TGlobal_Layout_Form::ReadFormSize(this, ChooserSection, true);
    int appnum = 1;
    {
        auto reg = OpenRegistry();
        appnum = ReadRegInteger(*reg, ChooserSection, QStringLiteral("APPNUM"), 1);
        const QString kind = ReadRegString(*reg, ChooserSection, QStringLiteral("DOKTYP"), QStringLiteral("FIL"));
        (kind == QLatin1String("LNK") ? RadioLNK : RadioFIL)->setChecked(true);
    }
    TranslateForm(this);
    // The rows come translated; the template paths stay as they are.
    GridChoices->setHeaderLabels({TranslateText(QStringLiteral("Typ"))});
    // Keep this after TranslateForm: the captions are already translated, and template paths are
    // not text to translate.
    for (const kc::archive::TDocumentChoice& choice : kc::archive::FillDocumentChoices()) {
        auto* item = new QTreeWidgetItem(GridChoices, {choice.APPCAP});
        item->setData(0, RoleAPPNUM, choice.APPNUM);
        item->setData(0, RoleAPPTYP, choice.APPTYP);
        item->setData(0, RoleAPPPAT, choice.APPPAT);
    }
    // The first row is the fallback when the stored number matches no row, for instance because
    // its template slot has been emptied.
    if (GridChoices->topLevelItemCount() > 0)
        GridChoices->setCurrentItem(GridChoices->topLevelItem(0));
    for (int i = 0; i < GridChoices->topLevelItemCount(); ++i)
        if (GridChoices->topLevelItem(i)->data(0, RoleAPPNUM).toInt() == appnum)
            GridChoices->setCurrentItem(GridChoices->topLevelItem(i));
}

TDK_DocumentNew_Form::~TDK_DocumentNew_Form()
{
    // A newer chooser may have taken the pointer over, so only the form it still names clears it.
    if (DK_DocumentNew_Form == this)
        DK_DocumentNew_Form = nullptr;
}

// Call before exec; without it the document gets the default references "ALL" and -1.
void TDK_DocumentNew_Form::LoadREFNUM(const QString& iREFTYP, int iREFNUM, const QString& iRTY_02, int iRNU_02)
{
    iActiveREFTYP = iREFTYP;
    iActiveREFNUM = iREFNUM;
    iActiveRTY_02 = iRTY_02;
    iActiveRNU_02 = iRNU_02;
}

int TDK_DocumentNew_Form::FocusedAPPNUM() const
{
    const QTreeWidgetItem* item = GridChoices->currentItem();
    return item ? item->data(0, RoleAPPNUM).toInt() : 0;
}

void TDK_DocumentNew_Form::ButtonOKClick()
{
    const QTreeWidgetItem* item = GridChoices->currentItem();
    if (!item)
        return;
    if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_DK00001"), true))
        return;
    LastDialogResult = 1;
    const QString kind = RadioFIL->isChecked() ? QStringLiteral("FIL") : QStringLiteral("LNK");
    const int appnum = item->data(0, RoleAPPNUM).toInt();
    const QString apptyp = item->data(0, RoleAPPTYP).toString();
    const QString apppat = item->data(0, RoleAPPPAT).toString();
    // The standard record starts without a file, so path and title go in empty.
    if (appnum == 1) {
        OpenNewDocumentEditor(this, kind, iActiveREFTYP, iActiveREFNUM, iActiveRTY_02, iActiveRNU_02, QString(),
                              QString());
    } else {
        QString subject;
        // A subject is asked for only when a template is used for an address; a new Word file
        // (empty APPPAT) or another reference kind goes on with an empty one.
        if (apptyp == QLatin1String("MS_Word") && !apppat.isEmpty() && iActiveREFTYP == QLatin1String("ADR")) {
            RunDialog(Global_Caption_Form, this, [&](TGlobal_Caption_Form& form) {
                form.LoadCaption(TranslateText(QStringLiteral("Office Vorlagen")),
                                 TranslateText(QStringLiteral("Betreff")), QString(), false);
            });
            // The caption dialog reports through the same LastDialogResult. Cancelling it resets
            // the value and returns to the open chooser, so the user can pick another row.
            if (LastDialogResult != DialogResult::OK) {
                LastDialogResult = 0;
                return;
            }
            subject = EnteredCaption;
            // Puts back the chooser's own result, which the caption dialog overwrote.
            LastDialogResult = 1;
        }
        TDK_DocumentOffice_Form office(this);
        office.LoadOffice(kind, iActiveREFTYP, iActiveREFNUM, iActiveRTY_02, iActiveRNU_02, apptyp, apppat, subject);
        office.exec();
    }
    // Reached once the editor or office window has ended, since both run modally.
    close();
}

void TDK_DocumentNew_Form::StoreSettings()
{
    if (m_stored)
        return;
    m_stored = true;
    {
        auto reg = OpenRegistry();
        WriteRegInteger(*reg, ChooserSection, QStringLiteral("APPNUM"), FocusedAPPNUM());
        WriteRegString(*reg, ChooserSection, QStringLiteral("DOKTYP"),
                       RadioFIL->isChecked() ? QStringLiteral("FIL") : QStringLiteral("LNK"));
    }
    TGlobal_Layout_Form::WriteFormSize(this, ChooserSection, false);
}

void TDK_DocumentNew_Form::closeEvent(QCloseEvent* event)
{
    // OK, Cancel, Escape and F8 lead here through close(), so the choice is kept even when no
    // document was made.
    RunGuarded([this] { StoreSettings(); });
    QDialog::closeEvent(event);
}

void TDK_DocumentNew_Form::keyPressEvent(QKeyEvent* event)
{
    // Handled here rather than by QDialog, where Escape means reject; close() leads through
    // closeEvent.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F8) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ShowNewDocumentChooser(QWidget* iParent, const QString& iREFTYP, int iREFNUM, const QString& iRTY_02,
                            int iRNU_02)
{
    // The form lives on the stack, so its destructor clears DK_DocumentNew_Form before the caller
    // goes on.
    TDK_DocumentNew_Form chooser(iParent);
    chooser.LoadREFNUM(iREFTYP, iREFNUM, iRTY_02, iRNU_02);
    chooser.exec();
}

void OpenNewDocumentEditor(QWidget* iParent, const QString& iDOKTYP, const QString& iREFTYP, int iREFNUM,
                           const QString& iRTY_02, int iRNU_02, const QString& iAPPPAT, const QString& iDOKTXT)
{
    TDK_DocumentEdit_Form editor(iParent);
    // The editor is shown only when loading succeeds.
    if (editor.LoadDOKNUM(iDOKTYP, -1, iREFTYP, iREFNUM, iRTY_02, iRNU_02, iAPPPAT, iDOKTXT))
        editor.exec();
}
