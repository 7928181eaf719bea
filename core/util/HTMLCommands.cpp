/*
 * Fills the font and size boxes of a toolbar and carries out formatting commands on an HTML
 * browser control. The boxes are built by one common helper, and HTMLListChange passes a picked
 * entry on as a command. Inserting an address and choosing a text colour first ask the user in a
 * modal dialog and leave the document alone on cancel. HTMLCommand alone turns a refused command
 * into an exception; the other functions ignore the result of ExecCommand.
 */
#include "core/util/HTMLCommands.h"

#include "core/util/Global_Input.h"
#include "platform/browser/HTMLBrowser.h"
#include "platform/state/Translate.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QLineEdit>
#include <QPointer>
#include <QToolBar>

#include <stdexcept>

const QStringList& HTMLFontNames()
{
    // Each entry is one whole list of fallback fonts, commas included, and goes to the browser as
    // a single value. The list is built on the first call and shared by reference afterwards.
    static const QStringList names{QStringLiteral("Arial, Helvetica, sans-serif"),
                                   QStringLiteral("Times New Roman, Times, serif"),
                                   QStringLiteral("Courier New, Courier, mono"),
                                   QStringLiteral("Georgia, Times New Roman, Times, serif"),
                                   QStringLiteral("Verdana, Arial, Helvetica, sans-serif"),
                                   QStringLiteral("Geneva, Arial, Helvetica, sans-serif")};
    return names;
}

// Spelled exactly like the third entry of HTMLFontNames; keep the two alike, since the box shows
// this text without looking it up in the list.
QString HTMLDefaultFontName() { return QStringLiteral("Courier New, Courier, mono"); }

const QStringList& HTMLFontSizes()
{
    static const QStringList sizes{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                   QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")};
    return sizes;
}

QString HTMLDefaultFontSize() { return QStringLiteral("2"); }

namespace {
QComboBox* AddHTMLList(QToolBar* iBar, const QString& iName, const QString& iCaption, const QStringList& iItems,
                       const QString& iFirst)
{
    auto* list = new QComboBox(iBar);
    list->setObjectName(iName);
    list->setToolTip(iCaption);
    list->setEditable(true);
    // A text typed by the user and confirmed with Enter is not added to the fixed entries.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(iItems);
    // Changes only the shown text, not the current index, so the box can show a default that is
    // not its current entry.
    list->setEditText(iFirst);
    iBar->addWidget(list);
    return list;
}
} // namespace

QComboBox* AddHTMLFontList(QToolBar* iBar, const QString& iName)
{
    QComboBox* list = AddHTMLList(iBar, iName, QStringLiteral("Zeichensatz"), HTMLFontNames(), HTMLDefaultFontName());
    list->setMinimumContentsLength(22);
    return list;
}

QComboBox* AddHTMLSizeList(QToolBar* iBar, const QString& iName)
{
    return AddHTMLList(iBar, iName, QStringLiteral("Grösse"), HTMLFontSizes(), HTMLDefaultFontSize());
}

void HTMLCommand(THTMLBrowser* iBrowser, const QString& iCommand, bool iShowUI)
{
    // The sentence is translated with its "%s" still in place, so that one translation serves all
    // commands. The exception carries UTF-8 text, and callers have to catch it before it leaves a
    // Qt event handler.
    if (!iBrowser->ExecCommand(iCommand, iShowUI, QString()))
        throw std::runtime_error(PlatformTr(QStringLiteral("Der Befehl \"%s\" ist hier nicht möglich."))
                                     .replace(QStringLiteral("%s"), iCommand)
                                     .toStdString());
}

void HTMLInsertAddress(THTMLBrowser* iBrowser, QWidget* iParent, const QString& iCommand)
{
    // Any command other than "InsertImage" is handled as a link.
    const bool image = iCommand == QLatin1String("InsertImage");
    const QString caption = PlatformTr(image ? QStringLiteral("Bild einfügen") : QStringLiteral("Link einfügen"));
    QDialog dialog(iParent);
    dialog.setObjectName(image ? QStringLiteral("HTMLInsertImage") : QStringLiteral("HTMLInsertLink"));
    dialog.setWindowTitle(caption);
    auto* grid = new QGridLayout(&dialog);
    grid->addWidget(new QLabel(PlatformTr(QStringLiteral("Adresse")), &dialog), 0, 0);
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("EditAddress"));
    edit->setMinimumWidth(360);
    edit->setText(image ? QString() : QStringLiteral("https://"));
    grid->addWidget(edit, 0, 1);
    if (image) {
        // A picture may also be a file of this computer.
        auto* browse = new QPushButton(PlatformTr(QStringLiteral("Datei...")), &dialog);
        browse->setObjectName(QStringLiteral("ButtonFile"));
        grid->addWidget(browse, 0, 2);
        // The lambda refers to a dialog on the stack. That holds because the dialog is also the
        // connection's context object, so the connection ends with it.
        QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, edit, caption] {
            const QString file = QFileDialog::getOpenFileName(
                &dialog, caption, QString(),
                PlatformTr(QStringLiteral("Bilder")) + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp);;")
                    + PlatformTr(QStringLiteral("Alle Dateien")) + QStringLiteral(" (*)"));
            if (!file.isEmpty())
                edit->setText(QUrl::fromLocalFile(file).toString());
        });
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(PlatformTr(QStringLiteral("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(PlatformTr(QStringLiteral("Abbrechen")));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The button row spans the whole grid: three columns with the file button, two without.
    grid->addWidget(buttons, 1, 0, 1, image ? 3 : 2);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString address = edit->text().trimmed();
    // The untouched preset counts as no input, so that OK alone does not insert a link leading
    // nowhere.
    if (address.isEmpty() || address == QLatin1String("https://"))
        return;
    // A path typed by hand names a file as well.
    if (QFileInfo(address).isAbsolute() && QFileInfo::exists(address))
        address = QUrl::fromLocalFile(address).toString();
    // Must come after the conversion to a file address and before the command, so that the browser
    // is told of the very address that is then inserted. Links skip this step.
    if (image)
        iBrowser->AllowAddress(QUrl(address));
    iBrowser->ExecCommand(iCommand, true, address);
}

void HTMLForeColor(THTMLBrowser* iBrowser, QWidget* iParent)
{
    // exec runs an event loop in which the dialog's owner can be destroyed. The QPointer notices
    // this, and the test after exec keeps a deleted dialog from being read.
    QPointer<QColorDialog> dialog = Global_Input_Form ? Global_Input_Form->ColorDialog() : nullptr;
    if (!dialog) {
        // One of its own per window, so that it keeps the last choice.
        dialog = iParent->findChild<QColorDialog*>(QStringLiteral("HTMLColorDialog"), Qt::FindDirectChildrenOnly);
        if (!dialog) {
            dialog = new QColorDialog(iParent);
            dialog->setObjectName(QStringLiteral("HTMLColorDialog"));
        }
    }
    if (dialog->exec() != QDialog::Accepted || !dialog)
        return;
    const QColor c = dialog->selectedColor();
    // Two hex digits for each colour part, padded with a zero: red 255, green 128, blue 0 gives
    // "#FF8000". Transparency is not passed on.
    const QString value = QStringLiteral("#%1%2%3")
                              .arg(c.red(), 2, 16, QLatin1Char('0'))
                              .arg(c.green(), 2, 16, QLatin1Char('0'))
                              .arg(c.blue(), 2, 16, QLatin1Char('0'))
                              .toUpper();
    iBrowser->ExecCommand(QStringLiteral("ForeColor"), true, value);
}

void HTMLListChange(THTMLBrowser* iBrowser, QComboBox* iList, int iIndex, const QString& iCommand)
{
    // Index changes while the window is still hidden, such as those from filling the box, must not
    // format the document; a negative index means that no entry is selected.
    if (!iList->window()->isVisible() || iIndex < 0)
        return;
    const QString text = iList->itemText(iIndex);
    if (text.startsWith(QLatin1Char(' ')) && text.endsWith(QLatin1Char(' ')))
        return;
    iBrowser->ExecCommand(iCommand, true, text);
    // The blanks go around the shown text only: picking "3" sends "3" and shows " 3 ". The entry
    // itself stays plain, so it can be picked again and is not stopped by the test above.
    iList->setEditText(QLatin1Char(' ') + text + QLatin1Char(' '));
}
