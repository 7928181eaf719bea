#include "addresses/address/AD_AddressSearch.h"
#include "platform/forms/Guard.h"

#include "core/util/Global_Input.h"
#include "platform/ib/SqlText.h"
#include "platform/richtext/RichText.h"

#include <QLineEdit>

#include <QMenu>
#include <QStringList>

namespace {

// " or (COLUMN containing 'text')"
QString Containing(const QString& iColumn, const QString& iQuoted)
{
    return QStringLiteral(" or (") + iColumn + QStringLiteral(" containing ") + iQuoted + QStringLiteral(")");
}

// The same for a column of rich text: the word also as the RTF writer
// stores letters beyond ASCII (Ä as \'c4).
QString ContainingRichText(const QString& iColumn, const QString& iText)
{
    QString group;
    for (const QString& form : RtfSearchForms(iText)) {
        // An escaped form too long for one literal is left out; the text as
        // typed is always looked for.
        if (form != iText && QString(form).replace(QLatin1Char('\''), QStringLiteral("''")).size() > IBMaxLiteralChars)
            continue;
        group += Containing(iColumn, IBQuotedStr(form));
    }
    return group;
}

QString NameLike(const QString& iColumn, const QString& iPattern)
{
    return QStringLiteral("(upper(") + iColumn + QStringLiteral(") like upper(") + iPattern + QStringLiteral(")) ");
}

} // namespace

static_assert(AddressSearchMaxChars + 2 == IBMaxLiteralChars, "the search text and its two % signs fill one literal");

QString EmptyNameFilter()
{
    return QStringLiteral(" /* NameFilter */");
}

QString AddressSearchGroup(const QString& iText, const TAddressSearchOptions& iOptions)
{
    const QString pattern = IBQuotedStr(QLatin1Char('%') + iText + QLatin1Char('%'));
    const QString quoted = IBQuotedStr(iText);
    QString group = QStringLiteral(" and (  ") + NameLike(QStringLiteral("VORNAM"), pattern)
                    + QStringLiteral("     or ") + NameLike(QStringLiteral("NACNAM"), pattern)
                    + QStringLiteral("     or ") + NameLike(QStringLiteral("FIRNAM"), pattern);
    if (iOptions.STELLE)
        group += Containing(QStringLiteral("STELLE"), quoted);
    if (iOptions.NOTICE)
        group += ContainingRichText(QStringLiteral("NOTICE"), iText);
    if (iOptions.TAPNUM)
        group += Containing(QStringLiteral("TAPNUM"), quoted);
    if (iOptions.ORTTXT)
        group += Containing(QStringLiteral("ORT_01"), quoted) + Containing(QStringLiteral("ORT_02"), quoted);
    if (iOptions.PLZNUM)
        group += Containing(QStringLiteral("PLZ_01"), quoted) + Containing(QStringLiteral("PLZ_02"), quoted);
    if (iOptions.ADRNUM)
        group += QStringLiteral(" or (cast(ADRNUM as varchar(20)) = ") + quoted + QStringLiteral(")");
    return group + QStringLiteral(")");
}

QString AddressSearchFilterWords(const QString& iText, const TAddressSearchOptions& iOptions)
{
    const QString text = iText.trimmed().replace(QLatin1Char(';'), QLatin1Char(','));
    if (text.isEmpty())
        return EmptyNameFilter();
    QString filter;
    for (const QString& item : text.split(QLatin1Char(',')))
        filter += AddressSearchGroup(item.trimmed(), iOptions);
    return filter;
}

QString AddressSearchFilterWhole(const QString& iText, const TAddressSearchOptions& iOptions)
{
    return iText.isEmpty() ? EmptyNameFilter() : AddressSearchGroup(iText, iOptions);
}

void PrepareAddressSearchEdit(QLineEdit* iEdit)
{
    InstallCheckSQLKey(iEdit);
    iEdit->setMaxLength(AddressSearchMaxChars);
}

namespace {

struct TSearchOptionItem {
    const char* Name;
    const char* Caption;
    bool TAddressSearchOptions::*Flag;
    bool LineAfter;
};

const TSearchOptionItem SearchOptionItems[] = {
    {"PopupSTELLE", "Stellenbezeichnung in Suche einbeziehen", &TAddressSearchOptions::STELLE, false},
    {"PopupNOTICE", "Standardnotiz in Suche einbeziehen", &TAddressSearchOptions::NOTICE, false},
    {"PopupTAPNUM", "Telefonnr. in Suche einbeziehen (ohne Leer- und Sonderzeichen)", &TAddressSearchOptions::TAPNUM,
     true},
    {"PopupORTTXT", "Orte in Suche einbeziehen", &TAddressSearchOptions::ORTTXT, false},
    {"PopupPLZNUM", "Postleitzahlen in Suche einbeziehen", &TAddressSearchOptions::PLZNUM, true},
    {"PopupADRNUM", "Adress Nr. in Suche einbeziehen", &TAddressSearchOptions::ADRNUM, false},
};

} // namespace

QMenu* CreateAddressSearchPopup(QWidget* iParent, TAddressSearchOptions* ioOptions)
{
    auto* popup = new QMenu(iParent);
    popup->setObjectName(QStringLiteral("PopupFilter"));
    for (const TSearchOptionItem& item : SearchOptionItems) {
        QAction* action = popup->addAction(QString::fromUtf8(item.Caption));
        action->setObjectName(QString::fromLatin1(item.Name));
        action->setCheckable(true);
        action->setChecked(ioOptions->*item.Flag);
        const auto flag = item.Flag;
        QObject::connect(action, &QAction::toggled, popup, Guarded([ioOptions, flag](bool on) { ioOptions->*flag = on; }));
        if (item.LineAfter)
            popup->addSeparator();
    }
    return popup;
}

void ShowAddressSearchOptions(QMenu* iPopup, const TAddressSearchOptions& iOptions)
{
    for (const TSearchOptionItem& item : SearchOptionItems)
        if (auto* action = iPopup->findChild<QAction*>(QString::fromLatin1(item.Name)))
            action->setChecked(iOptions.*item.Flag);
}
