/*
 * Shows, for the recipients of a serial mail, whether an address lookup finds no, one or several
 * matches, and which values the placeholders would get. LoadSerial cuts the three recipient texts
 * into rows of a memory table and hands over to CheckRows, which writes the result back into the
 * same rows and sums up the totals. The table fields, the grid columns, the captions and the
 * values filled in are all tied together by the order of one column list, so a change there has to
 * be followed in CheckRows.
 */
#include "mail/composer/EM_MailCheckSerial.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "mail/store/EM_AddressLookup.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/MemTable.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {
// Becomes the object name, under which the grid layout is both restored and stored; with another
// name a layout stored before would not be found again.
const QString SerialCheckName = QStringLiteral("EM_MailCheckSerial_Form");

// One column of the table and the grid. The caption is UTF-8 text in German and goes through the
// translation at the end of the constructor; Size is the length given to the string field.
struct TSerialColumn {
    const char* Field;
    const char* Caption;
    int Size;
};
// The address and the check, then the placeholders' values.
const TSerialColumn SerialColumns[] = {
    {"EMAADR", "Adresse", 300},          {"EMAPRU", "Prüfung", 100},         {"ANRTXT", "Anrede", 30},
    {"ANF_01", "Anredeformel 1", 210},   {"ANF_02", "Anredeformel 2", 210},  {"ANF_03", "Anredeformel 3", 210},
    {"ANF_04", "Anredeformel 4", 210},   {"FIRNAM", "Firma", 110},           {"VORNAM", "Vorname", 60},
    {"NACNAM", "Nachname", 60},          {"NAMTIT", "Titel", 30},            {"NAM_01", "Name 1", 200},
    {"NAM_02", "Name 2", 200},           {"NAM_03", "Name 3", 200}};
// The leading entries that are no placeholders, EMAADR and EMAPRU. The value for column i
// therefore stands at i - 2: ANRTXT at index 2 takes value 0, NAM_03 at index 13 takes value 11.
constexpr int FixedColumns = 2;
} // namespace

TEM_MailCheckSerial_Form::TEM_MailCheckSerial_Form(QWidget* parent) : TForm(parent, Qt::Window)
{
    // Opened with new and shown beside the composer: freed when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(SerialCheckName);
    SetCaption(QStringLiteral("Empfänger Adressen prüfen"));
    setMinimumSize(400, 300);
    resize(800, 450);

    dxMemMail = new TMemTable(this);
    dxMemMail->setObjectName(QStringLiteral("dxMemMail"));
    dxMemMail->AddField(QStringLiteral("EMANUM"), TFieldType::ftInteger);
    for (const TSerialColumn& c : SerialColumns)
        dxMemMail->AddField(QLatin1String(c.Field), TFieldType::ftString, c.Size)->DisplayLabel =
            QString::fromUtf8(c.Caption);
    dxMemMail->Open();

    auto* main = new QVBoxLayout(this);
    Grid = new TGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    GridView = new TGridTableView;
    GridView->setObjectName(QStringLiteral("GridView"));
    GridView->KeyFieldNames = QStringLiteral("EMANUM");
    GridView->SetEditing(false);
    GridView->SetGroupByBox(false);
    GridView->SetDataSource(new TDataSource(dxMemMail, this));
    GridView->BeginUpdate();
    for (const TSerialColumn& c : SerialColumns) {
        TGridColumn* column = GridView->CreateColumn(QStringLiteral("GridView") + QLatin1String(c.Field),
                                                     QLatin1String(c.Field));
        column->Editing = false;
    }
    // The running number is the view's key field but says nothing to the user, so its column
    // exists hidden.
    GridView->CreateColumn(QStringLiteral("GridViewEMANUM"), QStringLiteral("EMANUM"))->Visible = false;
    TGridColumn* address = GridView->ColumnByFieldName(QStringLiteral("EMAADR"));
    address->SortOrder = TGridSortOrder::Ascending;
    address->SortIndex = 0;
    GridView->EndUpdate();
    GridView->FooterSummaryItems = {{QStringLiteral("EMAADR"), TGridSummaryKind::Count, QStringLiteral("Anzahl: #,###,##0")}};
    GridView->SummariesChanged();
    Grid->AddLevel(GridView, QStringLiteral("Tabelle"));
    main->addWidget(Grid, 1);

    auto* bottom = new QHBoxLayout;
    LabelTotals = new QLabel(this);
    LabelTotals->setObjectName(QStringLiteral("LabelTotals"));
    bottom->addWidget(LabelTotals, 1);
    BitBtnCancel = new QPushButton(QStringLiteral("Schliessen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    bottom->addWidget(BitBtnCancel);
    main->addLayout(bottom);
    connect(BitBtnCancel, &QPushButton::clicked, this, &QWidget::close);

    LastDialogResult = DialogResult::Cancelled;
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    // Comes after the columns are created, since a stored layout can only be applied to columns
    // that exist.
    RestoreGridViewLayout(GridView, objectName());
    TranslateForm(this);
    // The captions translated; each value column shows the placeholder it feeds.
    for (int i = 0; i < int(std::size(SerialColumns)); ++i) {
        // Index 1 keeps its plain caption "Prüfung", while index 2 shows "<<Anrede>>", the caption
        // translated first and then put in brackets.
        const QString caption = TranslateText(QString::fromUtf8(SerialColumns[i].Caption));
        dxMemMail->FieldByName(QLatin1String(SerialColumns[i].Field))->DisplayLabel =
            i < FixedColumns ? caption : QStringLiteral("<<") + caption + QStringLiteral(">>");
    }
    SetColumnCaptions(GridView);
    dxMemMail->EmptyTable();
}

// Expects the empty table the constructor leaves: rows are appended and the numbering starts at 1
// with the call. It runs on across the three texts, so "A;B" in To and "C" in CC give the rows 1,
// 2 and 3.
void TEM_MailCheckSerial_Form::LoadSerial(const QString& iTo, const QString& iCC, const QString& iBCC)
{
    int number = 0;
    for (QString text : {iTo, iCC, iBCC}) {
        text.replace(QLatin1Char(';'), QLatin1Char(','));
        // Splitting a blank text would still yield one blank entry, and an unused CC or BCC would
        // then count as a recipient not found.
        if (text.trimmed().isEmpty())
            continue;
        for (const QString& entry : text.split(QLatin1Char(','))) {
            dxMemMail->Append();
            dxMemMail->FieldByName(QStringLiteral("EMANUM"))->SetValue(++number);
            dxMemMail->FieldByName(QStringLiteral("EMAADR"))->SetValue(entry.trimmed());
            dxMemMail->Post();
        }
    }
    CheckRows();
}

// Does one lookup per row and sorts the row into exactly one of three counters, so the three
// totals add up to the number of rows.
void TEM_MailCheckSerial_Form::CheckRows()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Gives the normal cursor back on leaving the method, also when a lookup or a Post throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const int current = dxMemMail->CurrentRow();
    int found = 0;
    int missing = 0;
    int ambiguous = 0;
    const auto set = [this](const char* field, const QString& value) {
        dxMemMail->FieldByName(QLatin1String(field))->SetValue(value);
    };
    for (int row = 0; row < dxMemMail->RecordCount(); ++row) {
        dxMemMail->SetCurrentRow(row);
        const TAddressByMail a = GetADRNUMfromEMAADR(dxMemMail->FieldByName(QStringLiteral("EMAADR"))->AsString());
        dxMemMail->Edit();
        // Only a single match fills the placeholder columns; with none or several they stay blank,
        // as there is no one address to take the values from.
        if (a.ADRCNT == 0) {
            set("EMAPRU", TranslateText(QStringLiteral("Nicht gefunden")));
            ++missing;
        } else if (a.ADRCNT > 1) {
            set("EMAPRU", QStringLiteral("%1 (Nr. %2)").arg(TranslateText(QStringLiteral("Nicht eindeutig")), a.ADRARR));
            ++ambiguous;
        } else {
            set("EMAPRU", TranslateText(QStringLiteral("Gefunden")));
            // The order has to be that of SerialColumns from ANRTXT on, for the loop below assigns
            // by position. A new placeholder column needs its value at the same place here,
            // otherwise at() runs past the end of the list.
            const QStringList values = {a.ANRTXT, a.ANF_01, a.ANF_02, a.ANF_03, a.ANF_04, a.FIRNAM,
                                        a.VORNAM, a.NACNAM, a.NAMTIT, a.NAM_01, a.NAM_02, a.NAM_03};
            for (int i = FixedColumns; i < int(std::size(SerialColumns)); ++i)
                set(SerialColumns[i].Field, values.at(i - FixedColumns));
            ++found;
        }
        dxMemMail->Post();
    }
    // The loop moved the table's current row; this puts it back, unless there was none.
    if (current >= 0 && current < dxMemMail->RecordCount())
        dxMemMail->SetCurrentRow(current);
    m_totals = TranslateText(QStringLiteral("Gefunden")) + QStringLiteral(": ") + QString::number(found)
               + QStringLiteral("\r\n") + TranslateText(QStringLiteral("Nicht gefunden")) + QStringLiteral(": ")
               + QString::number(missing) + QStringLiteral("\r\n") + TranslateText(QStringLiteral("Nicht eindeutig"))
               + QStringLiteral(": ") + QString::number(ambiguous);
    LabelTotals->setText(m_totals);
}

void TEM_MailCheckSerial_Form::FormClose()
{
    TGlobal_Layout_Form::WriteFormSize(this, false);
    StoreGridViewLayout(GridView, objectName());
}

void TEM_MailCheckSerial_Form::FormKeyDown(QKeyEvent* event)
{
    // Any other key is marked as ignored, which is how keyPressEvent learns that it was not
    // handled.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F8)
        close();
    else
        event->ignore();
}

void TEM_MailCheckSerial_Form::keyPressEvent(QKeyEvent* event)
{
    // A key event arrives accepted, so it is still accepted afterwards when FormKeyDown has used
    // it, and only ignored keys go on to the base class.
    FormKeyDown(event);
    if (!event->isAccepted())
        TForm::keyPressEvent(event);
}
