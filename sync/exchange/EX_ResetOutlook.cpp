/*
 * Empties chosen folders of the groupware store after a confirmation. The dialog collects the
 * folders from its check boxes, reads the stored settings, names that store in the question and
 * opens a connection from the same settings. EmptyGroupwareFolders then deletes item by item and
 * needs a store that is already connected. The synchronisation information in the database is not
 * touched, which is why the closing message points the user to it.
 */
#include "sync/exchange/EX_ResetOutlook.h"

#include "core/app/Global_Bar.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "platform/forms/Guard.h"
#include "sync/exchange/EX_GroupwareStore.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Pim;

TEX_ResetOutlook_Form* EX_ResetOutlook_Form = nullptr;

// Returns the number of items deleted over all the folders. An exception from the store ends the
// loop at once; what was deleted before stays deleted.
int Exchange::EmptyGroupwareFolders(IPimStore& ioStore, const QList<TPimFolder>& iFolders)
{
    int deleted = 0;
    for (const TPimFolder folder : iFolders) {
        ioStore.OpenFolder(folder);
        const QString caption = folder == TPimFolder::Contacts ? QStringLiteral("Groupware, Adressen")
                                : folder == TPimFolder::Calendar ? QStringLiteral("Groupware, Termine")
                                                                 : QStringLiteral("Groupware, Aufgaben");
        // Counted once before the loop; the progress bar and the loop both rest on this number.
        const int count = ioStore.Count(folder);
        // An empty folder would give the bar a maximum of 0, so it gets at least 1; the loop below
        // then does not run.
        TProgressBarScope bar(qMax(1, count), false, TranslateText(caption));
        // Items are numbered from 1 and deleted from the end, so a deletion does not shift those
        // still to come. With three items the order is 3, 2, 1; going upwards, deleting item 1
        // would make the old item 2 the new item 1, and it would be skipped.
        for (int i = count; i >= 1; --i) {
            bar.NextStep();
            ioStore.Delete(ioStore.Item(folder, i));
            ++deleted;
        }
    }
    return deleted;
}

TEX_ResetOutlook_Form::TEX_ResetOutlook_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("EX_ResetOutlook_Form"));
    setWindowTitle(QStringLiteral("Groupware löschen"));
    auto* main = new QVBoxLayout(this);
    auto* objects = new QGroupBox(QStringLiteral("Objekte"), this);
    auto* ol = new QVBoxLayout(objects);
    // Builds one check box in the group and returns it for its member. The boxes start unchecked,
    // so nothing is deleted without a choice. The object name is set separately from the visible
    // text, which may be translated.
    const auto check = [objects, ol](const char* name, const char* text) {
        auto* box = new QCheckBox(QString::fromUtf8(text), objects);
        box->setObjectName(QString::fromLatin1(name));
        ol->addWidget(box);
        return box;
    };
    // The store the tool empties: the one the settings name.
    LabelStore = new QLabel(this);
    LabelStore->setObjectName(QStringLiteral("LabelStore"));
    LabelStore->setWordWrap(true);
    main->addWidget(LabelStore);
    CheckAddress = check("CheckAddress", "Adressen");
    CheckDate = check("CheckDate", "Termine");
    CheckTask = check("CheckTask", "Aufgaben");
    main->addWidget(objects);
    auto* buttons = new QHBoxLayout;
    ButtonSelectAll = new QPushButton(QStringLiteral("Alles auswählen"), this);
    ButtonSelectAll->setObjectName(QStringLiteral("ButtonSelectAll"));
    ButtonDelete = new QPushButton(QStringLiteral("Löschen"), this);
    ButtonDelete->setObjectName(QStringLiteral("ButtonDelete"));
    BitBtnCancel = new QPushButton(QStringLiteral("Schliessen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    buttons->addWidget(ButtonSelectAll);
    buttons->addStretch(1);
    buttons->addWidget(ButtonDelete);
    buttons->addWidget(BitBtnCancel);
    main->addLayout(buttons);
    connect(ButtonSelectAll, &QPushButton::clicked, this, [this] {
        for (QCheckBox* b : {CheckAddress, CheckDate, CheckTask})
            b->setChecked(true);
    });
    connect(ButtonDelete, &QPushButton::clicked, this, Guarded(this, &TEX_ResetOutlook_Form::ButtonDeleteClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    TGlobal_Layout_Form::SetFormStyle(this);
    // Runs after all captions are set, so that it reaches every control.
    TranslateForm(this);
    // The store's name is no text of the translation table.
    LabelStore->setText(TranslateFormatValue(QStringLiteral("Groupware: %s"),
                                             Exchange::GroupwareStoreName(Exchange::StoredGroupwareSettings())));
    // Comes last, because the size hint depends on the style, the translated texts and the store's
    // name.
    setFixedSize(sizeHint());
}

// Nothing is connected or deleted until a folder is chosen and the question is answered with yes.
void TEX_ResetOutlook_Form::ButtonDeleteClick()
{
    QList<TPimFolder> folders;
    if (CheckAddress->isChecked())
        folders << TPimFolder::Contacts;
    if (CheckDate->isChecked())
        folders << TPimFolder::Calendar;
    if (CheckTask->isChecked())
        folders << TPimFolder::Tasks;
    if (folders.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Nichts ausgewählt.")));
        return;
    }
    // The store named in the question is the one emptied.
    const Exchange::TGroupwareSettings settings = Exchange::StoredGroupwareSettings();
    // The settings are read anew here, as they may have changed since the dialog was opened; the
    // label is brought up to date for the same reason.
    const QString name = Exchange::GroupwareStoreName(settings);
    LabelStore->setText(TranslateFormatValue(QStringLiteral("Groupware: %s"), name));
    if (!AskYesNo(TranslateFormatValue(QStringLiteral("Warnung: Die Informationen in der Groupware (%s) werden gelöscht."),
                                       name),
                  TranslateText(QStringLiteral("Bestätigung"))))
        return;
    // Declared outside the try block because the store is still needed after connecting.
    std::unique_ptr<IPimStore> store;
    try {
        store = Exchange::MakeGroupwareStore(settings);
        store->Connect();
    } catch (const EPimError& e) {
        // Ends the handler before any folder is opened, so a failed connection deletes nothing.
        ShowMessage(TranslateText(QStringLiteral("Bei der Verbindung zur Groupware ist ein Fehler aufgetreten."))
                    + QStringLiteral("\n") + e.Message());
        return;
    }
    {
        // The inner block ends the wait cursor before the closing message appears.
        TWaitCursor wait;
        Exchange::EmptyGroupwareFolders(*store, folders);
        store->Disconnect();
    }
    ShowMessage(TranslateText(QStringLiteral("Fertig")) + QStringLiteral("\n\n")
                + TranslateText(QStringLiteral("Hinweis: Setzen Sie ggf. die Synchronisationsinformationen zurück.")));
}

void TEX_ResetOutlook_Form::keyPressEvent(QKeyEvent* event)
{
    // F8 closes the dialog like the close button and is not passed on; other keys keep their usual
    // handling in the base class.
    if (event->key() == Qt::Key_F8) {
        reject();
        return;
    }
    TDialogForm::keyPressEvent(event);
}
