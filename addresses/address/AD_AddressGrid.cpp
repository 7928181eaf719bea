/*
 * Gives address datasets and grids their calculated texts, captions, colours and cell painting,
 * and copies addresses. AddAddressCalcFields creates the calculated fields and installs
 * TAddressCalcFields, which looks up its source and target fields once per opening and then fills
 * the targets for the row at hand. AddressCalcFieldColumns names the columns these calculations
 * read, so that AddressViewColumns can request what a view needs; a change to one has to be
 * matched in the other. The column captions come from one label table. The global AddressClipboard
 * gets its start value back through the reset registered at the end.
 */
#include "addresses/address/AD_AddressGrid.h"
#include "addresses/AddressesGlobals.h"

#include "addresses/address/AD_Address.h"
#include "addresses/address/AD_AddressQueries.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/ib/IBError.h"
#include "platform/ib/binding/ViewRows.h"
#include "platform/ib/IBQuery.h"
#include "core/language/Translation.h"
#include "platform/ib/DataSet.h"
#include "toolkit/edit/Global_CustomDraw.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridRecords.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/GridCardView.h"
#include "toolkit/list/ListColumns.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <memory>

namespace {

void AddCalc(TDataSet* iDataSet, const char* iName, int iSize, const char* iLabel)
{
    // A field that is already there stays as it is, label included, so adding the same fields
    // twice does no harm.
    if (iDataSet->FindField(QString::fromLatin1(iName)))
        return;
    TField* f = iDataSet->AddCalculatedField(QString::fromLatin1(iName), TFieldType::ftString, iSize);
    if (iLabel)
        f->DisplayLabel = QString::fromUtf8(iLabel);
}

QString Text(const TDataSet* iDataSet, const QString& iField)
{
    // A missing field reads as empty text, so datasets with fewer columns can use the same code.
    const TField* f = iDataSet->FindField(iField);
    return f ? f->AsString() : QString();
}

QColor StyleColor(TColor iColor)
{
    // An invalid QColor stands for "no colour set", which clNone means in a cell style.
    return iColor == clNone ? QColor() : ColorToQColor(iColor);
}

} // namespace

QString AddressText(const TDataSet* iDataSet, int n, int iMode)
{
    // n is 1 or 2 and is appended to a fixed "0", so 2 turns "ADA_" into "ADA_02".
    const QString k = QString::number(n);
    auto col = [&](const char* prefix) { return Text(iDataSet, QString::fromLatin1(prefix) + QStringLiteral("0") + k); };
    return CalcAddressText(col("ADA_"), col("ADB_"), col("PLZ_"), col("ORT_"), col("REG_"), col("LNT_"), iMode);
}

void AddAddressCalcFields(TDataSet* iDataSet, int iFields)
{
    // iFields is a set of flags tested one by one: acName | acGEBTAG creates CALC_Name and
    // CALC_GEBTAG and nothing else. An address flag creates the one-line and the multi-line field
    // together.
    if (iFields & acName)
        AddCalc(iDataSet, "CALC_Name", 200, "Name");
    if (iFields & acNameLayout)
        AddCalc(iDataSet, "CALC_NameLayout", 250, "Name");
    if (iFields & acAddress1) {
        AddCalc(iDataSet, "CALC_Address1Horz", 300, "Adresse Ges.");
        AddCalc(iDataSet, "CALC_Address1Vert", 300, "Adresse Ges.");
    }
    if (iFields & acAddress2) {
        AddCalc(iDataSet, "CALC_Address2Horz", 300, "Adresse Privat");
        AddCalc(iDataSet, "CALC_Address2Vert", 300, "Adresse Privat");
    }
    if (iFields & acGEBTAG)
        AddCalc(iDataSet, "CALC_GEBTAG", 10, "Geburtstag Monat/Tag");
    // Each dataset gets its own object, because the object keeps pointers to that dataset's
    // fields. The assignment replaces a handler set earlier.
    iDataSet->OnCalcFields = TAddressCalcFields();
}

namespace {

struct TColumnLabel {
    const char* Field;
    const char* Label;
};

const QList<TColumnLabel>& AddressColumnLabels()
{
    // Found by field name, so the order has no effect. The labels contain umlauts and must be read
    // with fromUtf8, while the field names are plain Latin-1. The labels are untranslated;
    // BuildAddressSheet translates them itself.
    static const QList<TColumnLabel> labels{
        {"ADRNUM", "Adresse Nr."},
        {"HASPAR", "Mitarbeiter"},
        {"CREUSR", "Angelegt von"},
        {"SYSDAT", "Änderungsdatum"},
        {"PRIVAT", "Privat"},
        {"ANRTXT", "Anrede"},
        {"FIRNAM", "Firma"},
        {"VORNAM", "Vorname"},
        {"NACNAM", "Nachname"},
        {"NAMTIT", "Titel"},
        {"ADA_01", "Strasse/Postfach"},
        {"ADB_01", "Adresszusatz"},
        {"PLZ_01", "Postleitzahl"},
        {"ORT_01", "Ort"},
        {"REG_01", "Region"},
        {"LNT_01", "Land"},
        {"PRI_01", "Privatadresse"},
        {"ADA_02", "Strasse/Postfach (2)"},
        {"ADB_02", "Adresszusatz (2)"},
        {"PLZ_02", "Postleitzahl (2)"},
        {"ORT_02", "Ort (2)"},
        {"REG_02", "Region (2)"},
        {"LNT_02", "Land (2)"},
        {"PRI_02", "Privatadresse (2)"},
        {"HAUADR", "Hauptadresse"},
        {"TEL_01", "Geschäftlich Tel."},
        {"TEL_02", "Geschäftlich Tel. (2)"},
        {"TEL_03", "Geschäftlich Fax"},
        {"TEL_04", "Geschäftlich Mobil"},
        {"TEL_05", "Geschäftlich Mobil (2)"},
        {"TEL_06", "Privat Tel."},
        {"TEL_07", "Privat Tel. (2)"},
        {"TEL_08", "Privat Fax"},
        {"TEL_09", "Privat Mobil"},
        {"TEL_10", "Privat Mobil (2)"},
        {"EMA_01", "Geschäftlich E-Mail"},
        {"EMA_02", "Geschäftlich E-Mail (2)"},
        {"EMA_03", "Privat E-Mail"},
        {"EMA_04", "Privat E-Mail (2)"},
        {"WEB_01", "Geschäftlich Webseite"},
        {"WEB_02", "Privat Webseite"},
        {"STELLE", "Stellenbez."},
        {"ABTTXT", "Abteilung"},
        {"POSTXT", "Position"},
        {"GEBTAG", "Geburtstag"},
        {"FAMSTA", "Familienstand"},
        {"NAMPAR", "Name des Partners"},
        {"HOB_01", "Hobby"},
        {"KONDAT", "Letzter Kontakt"},
        {"ERGDAT", "Letzter Kontakt mit Ergebnis"},
        {"FILFOL", "Datei Verzeichnis"},
        {"NOTICE", "Notiz"},
        {"BEWERT", "Bewertung"},
        {"KUNNUM", "Kundennummer"},
        {"LIFNUM", "Lieferantennummer"},
        {"ZUONUM", "Zuordnungsnr."},
        {"STADAT", "Status ab"},
        {"GESTXT", "Geschäftsbereich"},
        {"KATTXT", "Kategorie"},
        {"KATCOL", "Farbe"},
        {"PICTUR", "Bild"},
        {"GEBTXT", "Verkaufsgebiet"},
        {"BETTXT", "Betreuer"},
        {"STATXT", "Status"},
        {"BRATXT", "Branche"},
        {"PRUTXT", "Adressprüfung"},
        {"KNZTXT", "Konzern"},
    };
    return labels;
}

} // namespace

QString AddressColumnLabel(const QString& iColumn)
{
    // The comparison ignores case. A column without an entry gets its own name as caption, so a
    // printed row still says where its value comes from.
    for (const TColumnLabel& label : AddressColumnLabels())
        if (iColumn.compare(QLatin1String(label.Field), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(label.Label);
    return iColumn;
}

void SetAddressColumnCaptions(TGridColumnsHost* iView)
{
    // Columns without an entry keep the caption they have, unlike AddressColumnLabel, which falls
    // back to the column name.
    for (TGridColumn* c : iView->Columns())
        for (const TColumnLabel& label : AddressColumnLabels())
            if (c->FieldName.compare(QLatin1String(label.Field), Qt::CaseInsensitive) == 0)
                c->Caption = QString::fromUtf8(label.Label);
}

void SetAddressDisplayLabels(TDataSet* iDataSet)
{
    // Runs over the labels instead of the fields: labels whose field the dataset lacks are passed
    // over, and fields without a label stay unchanged.
    for (const TColumnLabel& label : AddressColumnLabels())
        if (TField* field = iDataSet->FindField(QLatin1String(label.Field)))
            field->DisplayLabel = QString::fromUtf8(label.Label);
}

void TAddressCalcFields::FindFields(TDataSet* iDataSet)
{
    m_dataSet = iDataSet;
    // Remembered together with the dataset, so that operator() notices a reopening, after which
    // the pointers found here may no longer be valid.
    m_generation = iDataSet->SourceGeneration();
    const auto find = [iDataSet](const QString& iName) { return iDataSet->FindField(iName); };
    const char* const name[] = {"ANRTXT", "FIRNAM", "VORNAM", "NACNAM", "NAMTIT"};
    for (int i = 0; i < 5; ++i)
        m_name[i] = find(QLatin1String(name[i]));
    // The order is that of the arguments of CalcAddressText, because AddressText passes the fields
    // on by index. m_address[1][2], for example, is PLZ_02.
    const char* const part[] = {"ADA_0", "ADB_0", "PLZ_0", "ORT_0", "REG_0", "LNT_0"};
    for (int n = 0; n < 2; ++n)
        for (int i = 0; i < 6; ++i)
            m_address[n][i] = find(QLatin1String(part[i]) + QString::number(n + 1));
    m_gebtag = find(QStringLiteral("GEBTAG"));
    m_calcName = find(QStringLiteral("CALC_Name"));
    m_calcNameLayout = find(QStringLiteral("CALC_NameLayout"));
    for (int n = 0; n < 2; ++n) {
        const QString k = QString::number(n + 1);
        // The second index equals the mode later given to AddressText: 0 for the one-line text, 1
        // for the text on several lines.
        m_calcAddress[n][0] = find(QStringLiteral("CALC_Address") + k + QStringLiteral("Horz"));
        m_calcAddress[n][1] = find(QStringLiteral("CALC_Address") + k + QStringLiteral("Vert"));
    }
    m_calcGebtag = find(QStringLiteral("CALC_GEBTAG"));
    // Emptied first, because this method runs again after each reopening. A name that isn't found
    // adds a null entry, so the positions stay in step with m_extraNames.
    m_extra.clear();
    for (const QString& extra : m_extraNames)
        m_extra << find(extra);
}

namespace {

QString Text(const TField* iField)
{
    return iField ? iField->AsString() : QString();
}

} // namespace

QString TAddressCalcFields::AddressText(int n, int iMode) const
{
    // n counts from 1 as in the column names, the array from 0; any n other than 1 or 2 would read
    // outside it.
    const TField* const* a = m_address[n - 1];
    return CalcAddressText(Text(a[0]), Text(a[1]), Text(a[2]), Text(a[3]), Text(a[4]), Text(a[5]), iMode);
}

// Fills the calculated fields of the current row. Each block depends on its target field having
// been found, so a dataset created with some of the flags computes just those texts.
void TAddressCalcFields::operator()(TDataSet* iDataSet)
{
    // Open, Refresh and Close each count up the generation, and the fields
    // change only while the dataset is closed.
    if (iDataSet != m_dataSet || iDataSet->SourceGeneration() != m_generation)
        FindFields(iDataSet);
    // The five name parts are read once for both name fields, and not at all when neither field
    // exists.
    if (m_calcName || m_calcNameLayout) {
        const QString anrtxt = Text(m_name[0]);
        const QString firnam = Text(m_name[1]);
        const QString vornam = Text(m_name[2]);
        const QString nacnam = Text(m_name[3]);
        const QString namtit = Text(m_name[4]);
        if (m_calcName)
            m_calcName->SetValue(CalcAddressName(anrtxt, firnam, vornam, nacnam, namtit));
        if (m_calcNameLayout)
            m_calcNameLayout->SetValue(CalcPersonName(anrtxt, firnam, vornam, nacnam, namtit));
    }
    for (int n = 0; n < 2; ++n)
        if (m_calcAddress[n][0]) {
            // The one-line field decides for the pair, since AddAddressCalcFields creates both or
            // none; the other is still checked before it is written.
            m_calcAddress[n][0]->SetValue(AddressText(n + 1, 0));
            if (m_calcAddress[n][1])
                m_calcAddress[n][1]->SetValue(AddressText(n + 1, 1));
        }
    // A missing or null birthday gives an empty text, so no month and day are worked out from a
    // date that isn't there.
    if (m_calcGebtag)
        m_calcGebtag->SetValue(m_gebtag && !m_gebtag->IsNull() ? CalcGEBTAG(m_gebtag->AsDate()) : QString());
}

QStringList AddressCalcFieldColumns(const QString& iCalcField)
{
    const QStringList name = {QStringLiteral("ANRTXT"), QStringLiteral("FIRNAM"), QStringLiteral("VORNAM"),
                              QStringLiteral("NACNAM"), QStringLiteral("NAMTIT")};
    const auto address = [](const char* n) {
        QStringList columns;
        for (const char* part : {"ADA_0", "ADB_0", "PLZ_0", "ORT_0", "REG_0", "LNT_0"})
            columns << QLatin1String(part) + QLatin1String(n);
        return columns;
    };
    // Upper-cased once, which is why the names below are written in capitals. An unknown name
    // returns an empty list, the sign for AddressViewColumns to ask the caller's own calculated
    // fields.
    const QString field = iCalcField.toUpper();
    if (field == QLatin1String("CALC_NAME") || field == QLatin1String("CALC_NAMELAYOUT"))
        return name;
    if (field == QLatin1String("CALC_ADDRESS1HORZ") || field == QLatin1String("CALC_ADDRESS1VERT"))
        return address("1");
    if (field == QLatin1String("CALC_ADDRESS2HORZ") || field == QLatin1String("CALC_ADDRESS2VERT"))
        return address("2");
    if (field == QLatin1String("CALC_GEBTAG"))
        return {QStringLiteral("GEBTAG")};
    return {};
}

QStringList AddressViewColumns(const TCustomGridView* iView, const QHash<QString, QStringList>& iOwnCalcFields)
{
    // The address fields come first: iOwnCalcFields is asked only for names
    // AddressCalcFieldColumns doesn't know, so a caller can't redefine CALC_Name here.
    QStringList columns = ViewReadColumns(iView, [&iOwnCalcFields](const QString& iField) {
        const QStringList sources = AddressCalcFieldColumns(iField);
        return sources.isEmpty() ? iOwnCalcFields.value(iField) : sources;
    });
    // The look of the rows (SetAddressGridPainting).
    if (iView->ViewKind() != TGridViewKind::Card)
        AddReadColumns(columns, {QStringLiteral("HASPAR")});
    // Needed on cards too, because the style handler colours the text by KATCOL in each kind of
    // view, whereas it reads HASPAR for the other kinds only. Without the column the rows would
    // lose that colour even though it is never shown as a cell.
    AddReadColumns(columns, {QStringLiteral("KATCOL")});
    return columns;
}

void ReadAddressColumns(IBTable* iTable, const QStringList& iColumns, const QList<TCustomGridView*>& iViews)
{
    ReadViewColumns(iTable, iColumns, iViews, SetAddressDisplayLabels);
}

void WhenAddressViewColumnsChange(TCustomGridView* iView, QObject* iContext, const std::function<void()>& iRead)
{
    WhenViewColumnsChange(iView, iContext, iRead);
}

QColor AddressTextColor(const QVariant& iKATCOL)
{
    // An invalid colour means that the caller leaves the text colour alone. Null, text that isn't
    // a number, 0 (black) and 0xFFFFFF (white) all end that way; 255 passes the test and is
    // converted.
    if (iKATCOL.isNull() || !iKATCOL.isValid())
        return {};
    bool ok = false;
    const qlonglong color = iKATCOL.toLongLong(&ok);
    if (!ok || color == 0 || color == 0xFFFFFF)
        return {};
    return ColorToQColor(TColor(color));
}

void SetAddressColumnPainting(TCustomGridView* iView, TGridColumn* iColumn)
{
    // On cards the column becomes a real check box column; elsewhere its kind stays and just the
    // cell painting changes. Both are closed to editing, as are the rating and the note.
    const bool card = iView->ViewKind() == TGridViewKind::Card;
    const QString field = iColumn->FieldName.toUpper();
    if (field == QLatin1String("PRIVAT") || field == QLatin1String("HASPAR")) {
        if (card) {
            // Plain check boxes on the cards.
            iColumn->Kind = TGridColumnKind::CheckBox;
        } else {
            iColumn->Painting = int(TCellPainting::CheckBox);
        }
        iColumn->Editing = false;
    } else if (field == QLatin1String("BEWERT") || field == QLatin1String("REFBEW")) {
        TGlobal_Layout_Form::LoadRatingColumn(iColumn);
        iColumn->Editing = false;
    } else if (field == QLatin1String("NOTICE")) {
        iColumn->Kind = TGridColumnKind::RichText;
        iColumn->Editing = false;
    }
}

void FillRatingComboBox(QComboBox* iBox)
{
    // The star images belong to the layout form, which may not exist or may have none loaded; the
    // box is then filled with text instead. The emptiness test also protects the call of first()
    // below.
    if (Global_Layout_Form && !Global_Layout_Form->ImageListStars.isEmpty()) {
        TGlobal_Layout_Form::LoadGridImageComboBox(iBox, Global_Layout_Form->ImageListStars, QString());
        iBox->setIconSize(Global_Layout_Form->ImageListStars.first().size());
    } else {
        // The item data is the number of stars and the text repeats the star sign: 3 gives three
        // signs with the value 3, while 0 gives an item without text.
        for (int stars = 0; stars <= 5; ++stars)
            iBox->addItem(QString(stars, QChar(0x2605)), stars);
    }
}

void SetAddressGridPainting(TCustomGridView* iView)
{
    // Groups the column changes, so the view can take them as one update.
    iView->BeginUpdate();
    for (TGridColumn* c : iView->Columns())
        SetAddressColumnPainting(iView, c);
    iView->EndUpdate();
    // Determined once and copied into the handler, so a view that changed its kind later would
    // need this function called again. The handler is stored in the view it points to.
    const bool table = iView->ViewKind() != TGridViewKind::Card;
    iView->OnGetContentStyle = [iView, table](int iRow, const TGridColumn*, TGridContentStyle& oStyle) {
        // Asked for on each call instead of being captured, so the handler follows a view that is
        // given another dataset. Without a dataset or a real row the style stays as it came in.
        TDataSet* ds = iView->ColumnDataSet();
        if (!ds || iRow < 0)
            return;
        if (table) {
            // Values are read for iRow, the row being painted, which need not be the dataset's
            // current one.
            const TField* haspar = ds->FindField(QStringLiteral("HASPAR"));
            if (haspar && ds->RowValue(iRow, haspar->Index()).toString() == QLatin1String("T") && Global_Layout_Form) {
                const TCellStyle& detail = Global_Layout_Form->StyleGridViewDetail;
                oStyle.Color = StyleColor(detail.Color);
                oStyle.TextColor = StyleColor(detail.TextColor);
                oStyle.Bold = detail.Bold;
            }
        }
        // Has to come after the HASPAR part, because the later colour wins: a row with HASPAR "T"
        // and KATCOL 255 keeps the detail background and bold type but takes its text colour from
        // KATCOL.
        if (const TField* katcol = ds->FindField(QStringLiteral("KATCOL"))) {
            const QColor color = AddressTextColor(ds->RowValue(iRow, katcol->Index()));
            if (color.isValid())
                oStyle.TextColor = color;
        }
    };
}

// Address numbers separated by commas, such as "12,15", held inside the program and not on the
// system clipboard.
QString AddressClipboard;

void CopyAddressNumbers(TCustomGridView* iView)
{
    QStringList numbers;
    // Duplicates are dropped and the first occurrence sets the order: the keys 12, 15, 12 give
    // "12,15". Without keys the list is empty and the former content is cleared.
    for (const QVariant& value : GridKeyValues(iView, QStringLiteral("ADRNUM")))
        if (const QString number = QString::number(value.toInt()); !numbers.contains(number))
            numbers << number;
    AddressClipboard = numbers.join(QLatin1Char(','));
}

void CopyDataSetAddressToClipboard(TDataSet* iDataSet)
{
    // Checked here as well as in the other overload, because ALY_01 is read from the current row
    // before that one is called.
    if (!iDataSet || !iDataSet->Active() || iDataSet->IsEmpty())
        return;
    // The row's own choice of postal address; a dataset without the column uses the first one.
    const TField* aly = iDataSet->FindField(QStringLiteral("ALY_01"));
    CopyDataSetAddressToClipboard(iDataSet, aly ? aly->AsInteger() : 1);
}

void CopyDataSetAddressToClipboard(TDataSet* iDataSet, int iALY_01)
{
    if (!iDataSet || !iDataSet->Active() || iDataSet->IsEmpty())
        return;
    auto text = [iDataSet](const char* field) { return Text(iDataSet, QString::fromLatin1(field)); };
    // A choice out of range counts as the first postal address.
    const QString n = QStringLiteral("0") + QString::number(AddressSlot(iALY_01, 2));
    // Of the copied texts only the postal ones follow the choice: with 2 the street comes from
    // ADA_02 and the country from LNT_02.
    auto postal = [&](const char* prefix) { return Text(iDataSet, QString::fromLatin1(prefix) + n); };
    TAddressData a;
    a.SalutationText = text("ANRTXT");
    a.Company = text("FIRNAM");
    a.FirstName = text("VORNAM");
    a.LastName = text("NACNAM");
    a.Title = text("NAMTIT");
    a.Street = postal("ADA_");
    a.Addition = postal("ADB_");
    a.Postcode = postal("PLZ_");
    a.City = postal("ORT_");
    a.Region = postal("REG_");
    a.Country = postal("LNT_");
    a.Position = text("STELLE");
    a.Department = text("ABTTXT");
    // Business and private numbers are both handed over whichever postal address was chosen, so
    // the clip format can use either.
    a.BusinessPhone = text("TEL_01");
    a.BusinessFax = text("TEL_03");
    a.BusinessMobile = text("TEL_04");
    a.PrivatePhone = text("TEL_06");
    a.PrivateFax = text("TEL_08");
    a.PrivateMobile = text("TEL_09");
    a.BusinessMail = text("EMA_01");
    a.PrivateMail = text("EMA_03");
    a.CustomerNumber = text("KUNNUM");
    a.SupplierNumber = text("LIFNUM");
    a.AssignmentNumber = text("ZUONUM");
    a.SalutationCode = text("ANREDE");
    // The table goes along with the salutation code set just before; it is null while
    // DB_Interbase_Form doesn't exist.
    CopyAddressToClipboard(SettingAddressClipFormat, SettingAddressClipDeleteEmpty, a,
                           DB_Interbase_Form ? DB_Interbase_Form->T_ST00100 : nullptr);
}

// Opens a table of its own on the one address, so the caller's datasets aren't touched. Filter and
// read-only mode are set before Open. For an unknown number the result is an open but empty table,
// not null, so callers have to test IsEmpty. The caller owns the table.
std::unique_ptr<IBTable> OpenAddressRow(int iADRNUM)
{
    auto address = std::make_unique<IBTable>();
    address->TableName = QStringLiteral("T_AD00001");
    address->Database = MainConnector.Database;
    address->Transaction = MainConnector.Transaction;
    address->Filter = AddressKeyFilter(iADRNUM);
    address->Filtered = true;
    address->ReadOnly = true;
    address->Open();
    return address;
}

void CopyAddressNumberToClipboard(int iADRNUM)
{
    // Held in a local variable, so the row stays open until the copy is done. An unknown number
    // leaves the clipboard as it was, because the copy function returns on an empty dataset.
    const std::unique_ptr<IBTable> address = OpenAddressRow(iADRNUM);
    CopyDataSetAddressToClipboard(address.get());
}

// --- start values ------------------------------------------------------------

namespace {
// Must stand below AddressClipboard: globals of one source file are initialised in the order of
// their definition, so the text already exists when it is handed over here. A new global that the
// reset should cover has to be listed too.
const kc::platform::TStartValues AddressGridStartValues(
    AddressClipboard);
}

void kc::addresses::ResetAddressGridGlobals() { AddressGridStartValues.Restore(); }

namespace {
// The constant exists for its initialiser, which registers the reset during static initialisation,
// without a call from elsewhere.
const bool AddressGridResetAdded = kc::platform::AddGlobalsReset("addresses", &kc::addresses::ResetAddressGridGlobals);
}
