/*
 * Supplies the address side of a groupware run. ExchangeAddress builds a TAddressKind for the
 * chosen attribute and gives it to RunGroupwareExchange, which works through its overrides; these
 * convert between contacts and address rows and reach the rows and pairs through the global
 * UN_Exchange_Form, which must exist by then. TAttributeRun reads and writes the categories when
 * they belong to an attribute column instead of the category code. Afterwards the run's counts are
 * copied into the form's fields and made into the result text.
 */
#include "sync/exchange/EX_OutlookAddress.h"

#include "core/language/Global_Language.h"
#include "core/layout/Global_Address.h"
#include "core/util/Global_Functions.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "sync/exchange/EX_AddressMapping.h"
#include "sync/exchange/EX_GroupwareRun.h"
#include "sync/exchange/UN_Exchange.h"
#include "sync/pim/PimStore.h"


using namespace Exchange;
using namespace Pim;

TEX_OutlookAddress_Form* EX_OutlookAddress_Form = nullptr;

namespace {

// The attribute options and the attribute row access of one run.
struct TAttributeRun {
    QString Column; // empty: categories go to KATEGO
    QList<TAttributeOption> Options;
    // True until Load has asked the database functions, so Write does nothing before that.
    bool ReadOnly = true;

    void Load(const QString& attribute)
    {
        // A column name cannot be an SQL parameter and is put into the statement text below, so
        // only a plain SQL name is accepted. Anything else leaves Column empty, which switches the
        // attribute off for the whole run.
        Column = IsPlainSqlName(attribute) ? attribute.toUpper() : QString();
        Options.clear();
        if (Column.isEmpty())
            return;
        for (const QVariantList& r : IBSQL::SelectRows(
                 MainConnector.Transaction,
                 QStringLiteral("select IDENTI, FLDTXT from T_AT00002 where MANDAT = :MANDAT and PARENT <> -1 "
                                "and FLDNAM = :FLDNAM order by IDENTI"),
                 {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("FLDNAM"), Column}}))
            Options << TAttributeOption{r[0].toInt(), r[1].toString()};
        ReadOnly = Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_AT00001"));
    }

    // Needs a non-empty Column, since the name becomes part of the statement; the callers ask
    // WithAttribute first. The same holds for Write.
    QVariant Read(int adrnum) const
    {
        return IBSQL::SelectValue(MainConnector.Transaction,
                                  QStringLiteral("select %1 from T_AT00001 where MANDAT = :MANDAT and ADRNUM = :ADRNUM")
                                      .arg(Column),
                                  {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("ADRNUM"), adrnum}});
    }

    void Write(int adrnum, const QString& categories) const
    {
        if (ReadOnly)
            return;
        // Blank categories are stored as null, not as an empty text, and Fill turns a null back
        // into empty categories.
        const QVariant value = categories.trimmed().isEmpty() ? QVariant() : QVariant(CategoriesToAttribute(categories, Options));
        const QVariantMap params{{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("ADRNUM"), adrnum},
                                 {QStringLiteral("VALUE"), value}};
        // An address need not have an attribute row yet: a count of 0 leads to the insert, 1 to
        // the update.
        const bool exists = IBSQL::SelectValue(MainConnector.Transaction,
                                               QStringLiteral("select count(*) from T_AT00001 where MANDAT = :MANDAT and ADRNUM = :ADRNUM"),
                                               {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("ADRNUM"), adrnum}})
                                .toInt()
            > 0;
        IBSQL::Exec(MainConnector.Transaction,
                    exists ? QStringLiteral("update T_AT00001 set %1 = :VALUE where MANDAT = :MANDAT and ADRNUM = :ADRNUM").arg(Column)
                           : QStringLiteral("insert into T_AT00001 (MANDAT, ADRNUM, %1) values (:MANDAT, :ADRNUM, :VALUE)").arg(Column),
                    params);
        // Commits on its own, apart from the address row, and keeps the transaction usable for the
        // rest of the run.
        MainConnector.Transaction->CommitRetaining();
    }
};

// The addresses as a kind of the groupware run: a contact into an address
// (the mapped columns, the categories into the category code or the chosen
// attribute), an address into a contact.
class TAddressKind : public TGroupwareKind {
public:
    explicit TAddressKind(const QString& attribute)
    {
        Folder = TPimFolder::Contacts;
        ItemKind = TPimItemKind::Contact;
        Plural = QStringLiteral("Adressen");
        Texts = {QStringLiteral("Groupware, Adressen"), QStringLiteral("Datenbank, Adressen"),
                 QStringLiteral("Es gibt Adressen in der Groupware, die nicht in %s vorhanden sind."),
                 QStringLiteral("Fehler beim Zugriff auf Groupware Adressen"),
                 QStringLiteral("Diese Adressen in der Groupware sind vielleicht Kopien von Adressen, die %s schon mit "
                                "einem anderen Ordner oder Server abgleicht (etwa von vdirsyncer kopiert). Bitte nur "
                                "übernehmen, was keine Kopie ist. Solange nicht alle übernommen sind, werden die mit "
                                "dem anderen Ordner oder Server abgeglichenen Adressen nicht hierher übertragen, damit "
                                "nichts doppelt entsteht.")};
        // The second text column is empty with length 0, so OrphanValues has to return exactly two
        // values: the name and the check.
        Orphans = {QStringLiteral("ADRNAM"), QStringLiteral("Name"), 500, QString(), QString(), 0,
                   QStringLiteral("PRIVAT"), QStringLiteral("Privat"), QStringLiteral("ADRSEL")};
        // Options and codes are read once here and serve the whole run, so the database must be
        // connected before a TAddressKind is made.
        m_Attribute.Load(attribute);
        m_Codes.Load(MainConnector.Transaction, CurrentMANDAT);
    }

    void Open(const QString& iSYNTYP) override { UN_Exchange_Form->OpenAddress(iSYNTYP); }

    QVariantList OrphanValues(const TPimItem& iItem) const override
    {
        const TPimContact& c = iItem.Contact();
        // The cut to 500 matches the length given for the name column in Orphans; the check column
        // takes "T" or "F".
        return {CalcPersonName(c.Title, c.CompanyName, c.FirstName, c.LastName, QString()).left(500),
                iItem.Sensitivity == SensitivityPrivate ? QStringLiteral("T") : QStringLiteral("F")};
    }

    QString Title(const TPimItem& iItem) const override
    {
        const TPimContact& c = iItem.Contact();
        return QStringLiteral("„%1“").arg(CalcPersonName(c.Title, c.CompanyName, c.FirstName, c.LastName, QString()));
    }

    // The contact into an existing address; database errors end the run.
    bool Load(const TPimItem& iItem, int iLocal, const QDateTime& iStamp) override
    {
        TUN_Exchange_Form* state = UN_Exchange_Form;
        const TPimContact& c = iItem.Contact();
        // The fourth argument is true when the address has PARNUM -1; LoadNew passes true for
        // every new address.
        state->PostAddress(ContactToAddress(c, iItem.Sensitivity, iStamp, state->Local.value(iLocal).PARNUM == -1,
                                            WithAttribute(), m_Codes),
                           iLocal);
        if (WithAttribute())
            m_Attribute.Write(iLocal, c.Categories);
        return true;
    }

    // A new address from the contact, committed together with its pair: an
    // address without its pair would come in again as a duplicate.
    bool LoadNew(const TPimItem& iItem, const TSyncRow& iPair, const QDateTime& iStamp) override
    {
        TUN_Exchange_Form* state = UN_Exchange_Form;
        const TPimContact& c = iItem.Contact();
        const QVariantMap values = ContactToAddress(c, iItem.Sensitivity, iStamp, true, WithAttribute(), m_Codes);
        state->Flush();
        // Stays -1 if PostAddress throws, because the number is assigned only when it returns.
        int number = -1;
        try {
            // The -1 stands for a new address. The false holds back what Load leaves at its
            // default, so that the address is not committed ahead of its pair.
            number = state->PostAddress(values, -1, false);
            state->InsertRow(number, iPair);
        } catch (...) {
            // The database change is undone first, then the entry in Local is dropped, so that
            // memory does not list an address the database lacks. The exception goes on and ends
            // the run.
            state->Undo();
            state->Local.remove(number);
            throw;
        }
        // Has to follow InsertRow: Write commits by itself, and before the pair exists that could
        // make the address permanent without it. If Write fails, address and pair stay.
        if (WithAttribute())
            m_Attribute.Write(number, c.Categories);
        return true;
    }

    void Fill(TPimItem& ioItem, int iLocal) override
    {
        const QVariantMap a = UN_Exchange_Form->ReadAddress(iLocal);
        // The flag tells the conversion whether the categories belong to the attribute; if so,
        // they are filled in below from the attribute table.
        AddressToContact(a, ioItem.Contact(), ioItem.Sensitivity, WithAttribute());
        if (WithAttribute()) {
            const QVariant value = m_Attribute.Read(iLocal);
            // A null attribute empties the contact's categories, so clearing the attribute here
            // also clears them in the store.
            ioItem.Contact().Categories = value.isNull() ? QString() : AttributeToCategories(value.toString(), m_Attribute.Options);
        }
    }

    QString SaveFailedText(int iLocal) const override
    {
        // The address is read again because only its number is passed in; the name shows the user
        // which record could not be saved.
        const QVariantMap a = UN_Exchange_Form->ReadAddress(iLocal);
        return TranslateText(QStringLiteral("Fehler beim Speichern in Groupware.")) + QStringLiteral("\n\n")
               + CalcPersonName(a.value(QStringLiteral("ANRTXT")).toString(), a.value(QStringLiteral("FIRNAM")).toString(),
                                a.value(QStringLiteral("VORNAM")).toString(), a.value(QStringLiteral("NACNAM")).toString(),
                                a.value(QStringLiteral("NAMTIT")).toString());
    }

    int Review() override { return UN_Exchange_Form->DeleteAddress(TranslateText(QStringLiteral("in der Groupware"))); }

private:
    // The one switch between the two places for categories. Load, LoadNew and Fill all ask it, so
    // reading and writing stay on the same side during a run.
    bool WithAttribute() const { return !m_Attribute.Column.isEmpty(); }
    TAttributeRun m_Attribute;
    TAddressCodes m_Codes;
};

} // namespace

TEX_OutlookAddress_Form::TEX_OutlookAddress_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("EX_OutlookAddress_Form"));
}

TEX_OutlookAddress_Form::~TEX_OutlookAddress_Form()
{
    // The global is cleared only if it points to this object; destroying another instance leaves
    // it alone.
    if (EX_OutlookAddress_Form == this)
        EX_OutlookAddress_Form = nullptr;
}

QString AddressCountText(int iDirection, int iDBAdd, int iDBModify, int iDBDelete, int iOLAdd, int iOLModify,
                         int iOLDelete)
{
    // Fields without a parameter keep their defaults, so the text reports no unreadable items and
    // no failure.
    TRunCounts counts;
    counts.DBAdd = iDBAdd, counts.DBModify = iDBModify, counts.DBDelete = iDBDelete;
    counts.OLAdd = iOLAdd, counts.OLModify = iOLModify, counts.OLDelete = iOLDelete;
    return ExchangeCountText(QStringLiteral("Adressen"), iDirection, counts);
}

QString TEX_OutlookAddress_Form::ExchangeAddress(IPimStore& ioStore, int iDirection, bool iNoPrivate,
                                                 const QString& iAttribute)
{
    TAddressKind kind(iAttribute);
    TRunCounts counts;
    const bool ran = RunGroupwareExchange(ioStore, kind, iDirection, iNoPrivate, counts);
    // Copied even when the run returned false, so the fields never show the numbers of an earlier
    // run.
    iCountDBAdd = counts.DBAdd, iCountDBModify = counts.DBModify, iCountDBDelete = counts.DBDelete;
    iCountOLAdd = counts.OLAdd, iCountOLModify = counts.OLModify, iCountOLDelete = counts.OLDelete;
    iAccessErrors = counts.AccessErrors;
    Counts = counts;
    // An empty text means the store could not be reached. A folder that could not be read still
    // counts as a run, and its text gives the failure.
    return ran ? ExchangeCountText(kind.Plural, iDirection, counts) : QString();
}
