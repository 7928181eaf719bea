#include "core/util/HTMLCommands.h"

#include "core/util/Global_Input.h"
#include "platform/browser/HTMLBrowser.h"
#include "platform/state/Translate.h"

#include <QColorDialog>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QToolBar>

#include <stdexcept>

const QStringList& HTMLFontNames()
{
    static const QStringList names{QStringLiteral("Arial, Helvetica, sans-serif"),
                                   QStringLiteral("Times New Roman, Times, serif"),
                                   QStringLiteral("Courier New, Courier, mono"),
                                   QStringLiteral("Georgia, Times New Roman, Times, serif"),
                                   QStringLiteral("Verdana, Arial, Helvetica, sans-serif"),
                                   QStringLiteral("Geneva, Arial, Helvetica, sans-serif")};
    return names;
}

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
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(iItems);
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
    if (!iBrowser->ExecCommand(iCommand, iShowUI, QString()))
        throw std::runtime_error(PlatformTr(QStringLiteral("Der Befehl \"%s\" ist hier nicht möglich."))
                                     .replace(QStringLiteral("%s"), iCommand)
                                     .toStdString());
}

void HTMLInsertAddress(THTMLBrowser* iBrowser, QWidget* iParent, const QString& iCommand)
{
    const bool image = iCommand == QLatin1String("InsertImage");
    bool ok = false;
    const QString address = QInputDialog::getText(
        iParent, PlatformTr(image ? QStringLiteral("Bild einfügen") : QStringLiteral("Link einfügen")),
        PlatformTr(QStringLiteral("Adresse")), QLineEdit::Normal,
        image ? QStringLiteral("file://") : QStringLiteral("https://"), &ok);
    if (!ok || address.trimmed().isEmpty())
        return;
    if (image)
        iBrowser->AllowAddress(QUrl(address.trimmed()));
    iBrowser->ExecCommand(iCommand, true, address.trimmed());
}

void HTMLForeColor(THTMLBrowser* iBrowser, QWidget* iParent)
{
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
    const QString value = QStringLiteral("#%1%2%3")
                              .arg(c.red(), 2, 16, QLatin1Char('0'))
                              .arg(c.green(), 2, 16, QLatin1Char('0'))
                              .arg(c.blue(), 2, 16, QLatin1Char('0'))
                              .toUpper();
    iBrowser->ExecCommand(QStringLiteral("ForeColor"), true, value);
}

void HTMLListChange(THTMLBrowser* iBrowser, QComboBox* iList, int iIndex, const QString& iCommand)
{
    if (!iList->window()->isVisible() || iIndex < 0)
        return;
    const QString text = iList->itemText(iIndex);
    if (text.startsWith(QLatin1Char(' ')) && text.endsWith(QLatin1Char(' ')))
        return;
    iBrowser->ExecCommand(iCommand, true, text);
    iList->setEditText(QLatin1Char(' ') + text + QLatin1Char(' '));
}
