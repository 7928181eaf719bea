/*
 * Lets the user tick the flags of each marker column and writes the result back into the marker
 * item. LoadGrid reads the columns through the registry form's query, turns each into a check
 * group and fills the memory table; TakeOver later rebuilds the item's values from that table. The
 * two share iActiveMarkerFilter, so LoadGrid has to run before the dialog can be confirmed.
 */
#include "toolkit/filter/Global_FilterMarker.h"

#include "core/language/Global_Language.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QModelIndex>
#include <algorithm>

TGlobal_FilterMarker_Form* Global_FilterMarker_Form = nullptr;

TGlobal_FilterMarker_Form::TGlobal_FilterMarker_Form(QWidget* parent)
    : TGlobal_FilterFieldGrid_Form(QStringLiteral("Global_FilterMarker_Form"), parent)
{
    // The fields have to exist before BuildGrid refers to them by name. MARPRO keeps the number
    // AddGroup returns, which ties a row to its flags.
    dxMemData->AddField(QStringLiteral("MARFLD"), TFieldType::ftString, 10);
    dxMemData->AddField(QStringLiteral("MARCAP"), TFieldType::ftString, 50)->DisplayLabel = QStringLiteral("Feld");
    dxMemData->AddField(QStringLiteral("MARPRO"), TFieldType::ftInteger);
    dxMemData->AddField(QStringLiteral("MARVAL"), TFieldType::ftString, 20)->DisplayLabel = QStringLiteral("Wert");
    BuildGrid({QStringLiteral("MARCAP"), QStringLiteral("MARVAL")}, {QStringLiteral("MARFLD"), QStringLiteral("MARPRO")},
              QStringLiteral("MARCAP"), QStringLiteral("MARVAL"), QStringLiteral("MARPRO"));
}

TGlobal_FilterMarker_Form::~TGlobal_FilterMarker_Form()
{
    // Cleared only if it still names this instance, so destroying another dialog leaves it alone.
    if (Global_FilterMarker_Form == this)
        Global_FilterMarker_Form = nullptr;
}

TGlobal_FilterFieldGrid_Form::TCellKind TGlobal_FilterMarker_Form::CellKind(const QModelIndex& index) const
{
    return Grid1View->FieldAt(index.column())->FieldName == QLatin1String("MARVAL") ? TCellKind::Group
                                                                                    : TCellKind::None;
}

void TGlobal_FilterMarker_Form::LoadGrid(TMarkerFilter* iMarkerFilter)
{
    TMarkerFilter* f = iMarkerFilter;
    iActiveMarkerFilter = f;
    setWindowTitle(TranslateFormat(QStringLiteral("Auswahl: %s"), {f->Caption}));

    struct Row {
        QString field, caption;
        TFilterCheckGroupEntries flags;
    };
    QList<Row> rows;
    Global_FilterRegistry_Form->LoadMarkerFields(f);
    IBQuery* q = Global_FilterRegistry_Form->IBQuery_;
    for (q->First(); !q->Eof(); q->Next()) {
        Row r{q->FieldByName(QStringLiteral("MARFLD"))->AsString(), q->FieldByName(QStringLiteral("MARCAP"))->AsString(),
              {}};
        r.flags.Bits = true;
        QStringList captions;
        // The number is padded to two digits, giving MAR_01 to MAR_31.
        for (int k = 1; k <= 31; ++k)
            captions << q->FieldByName(QStringLiteral("MAR_%1").arg(k, 2, 10, QLatin1Char('0')))->AsString().trimmed();
        // Only empty captions at the end are dropped. One in the middle stays as a disabled "--",
        // so the later flags keep their positions: "A", "", "C" gives three entries with the
        // second disabled.
        while (!captions.isEmpty() && captions.last().isEmpty())
            captions.removeLast();
        for (const QString& caption : std::as_const(captions)) {
            r.flags.Captions << (caption.isEmpty() ? QStringLiteral("--") : caption);
            r.flags.Enabled << !caption.isEmpty();
        }
        rows.append(r);
    }
    q->Close();
    // Rows with equal field names keep the order of the query.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.field < b.field; });

    BeginRows();
    for (const Row& r : std::as_const(rows)) {
        QString value;
        // If a field occurs twice in Values, the last entry wins; without an entry the value stays
        // empty.
        for (const TMarkerFilterValues& v : std::as_const(f->Values))
            if (v.Field == r.field)
                value = v.Value;
        dxMemData->Append();
        dxMemData->FieldByName(QStringLiteral("MARFLD"))->SetValue(r.field);
        dxMemData->FieldByName(QStringLiteral("MARCAP"))->SetValue(r.caption);
        dxMemData->FieldByName(QStringLiteral("MARPRO"))->SetValue(AddGroup(r.flags));
        dxMemData->FieldByName(QStringLiteral("MARVAL"))->SetValue(value);
        dxMemData->Post();
    }
    EndRows();
}

void TGlobal_FilterMarker_Form::TakeOver()
{
    TMarkerFilter* f = iActiveMarkerFilter;
    // The list is rebuilt from the rows alone, so a value whose field has no row is dropped, as is
    // an empty one or "0".
    f->Values.clear();
    const int current = dxMemData->CurrentRow();
    dxMemData->DisableControls();
    for (dxMemData->First(); !dxMemData->Eof(); dxMemData->Next()) {
        const QString value = dxMemData->FieldByName(QStringLiteral("MARVAL"))->AsString();
        if (!value.isEmpty() && value != QLatin1String("0"))
            f->Values.append({dxMemData->FieldByName(QStringLiteral("MARFLD"))->AsString(), value});
    }
    // The loop moved the cursor; a negative number means there was no current row to return to.
    if (current >= 0)
        dxMemData->SetCurrentRow(current);
    dxMemData->EnableControls();
    Global_FilterRegistry_Form->SaveMarkerFilterToRegistry(f);
}
