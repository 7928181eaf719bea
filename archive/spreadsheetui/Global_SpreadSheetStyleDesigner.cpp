/*
 * Edits the format of cells in a tabbed dialog and applies to the selection just what the user
 * changed. LoadStyle spreads one cell style over the controls and keeps a copy, and ChosenStyle
 * reads the controls back on top of that copy. ExecSpreadSheetStyleDesigner loads the style of the
 * selection's top left cell, takes the styles before and after when OK is pressed, and lets
 * ApplyStyleChange carry the differences into the selected cells. Colours travel as palette
 * entries in the item data of the combo boxes, while border kinds and alignments travel as list
 * positions.
 */
#include "archive/spreadsheetui/Global_SpreadSheetStyleDesigner.h"

#include "archive/spreadsheet/SpreadSheetBook.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/ColorNames.h"
#include "core/layout/Global_Layout.h"
#include "platform/forms/DialogButtons.h"
#include "platform/forms/DialogKeys.h"
#include "platform/forms/Guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

TSpreadSheetStyleDesigner* SpreadSheetStyleDesigner = nullptr;

namespace {

// The number formats offered; a code of one's own can be typed.
struct TStyleNumberFormat {
    // Shown as the tooltip of the entry, while Code is the entry's text, since ChosenStyle reads
    // the number format from the text of the box.
    const char* Caption;
    const char* Code;
};
constexpr TStyleNumberFormat kStyleNumberFormats[] = {
    {"Standard", ""},          {"Zahl", "0"},           {"Zahl mit 2 Dezimalstellen", "0.00"},
    {"Tausenderpunkt", "#,##0.00"}, {"Prozent", "0%"}, {"Prozent mit 2 Dezimalstellen", "0.00%"},
    {"Wissenschaftlich", "0.00E+00"}, {"Datum", "DD.MM.YYYY"}, {"Uhrzeit", "hh:mm"},
    {"Uhrzeit mit Sekunden", "hh:mm:ss"}, {"Datum und Uhrzeit", "DD.MM.YYYY hh:mm"},
};

// The position in this list is the number stored as the border's style, 0 for "Keine" up to 6 for
// "Doppelt". Reordering it would change the meaning of existing styles.
const char* const kStyleBorderKinds[] = {"Keine", "Dünn", "Mittel", "Dick", "Gestrichelt", "Gepunktet", "Doppelt"};

QIcon StyleColorIcon(QRgb color)
{
    QPixmap pm(16, 12);
    pm.fill(QColor(color));
    // drawRect with a thin pen reaches one pixel beyond the rectangle's width and height, so it is
    // made one smaller to keep the right and bottom lines inside the 16 by 12 picture.
    QPainter p(&pm);
    p.setPen(Qt::darkGray);
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return QIcon(pm);
}

// A combo box of the palette's colours (item data: the entry), after the
// leading items given.
QComboBox* StylePaletteCombo(QWidget* parent, const char* name, const QStringList& leading)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    // Leading items carry kNoFill, the entry that stands for no colour.
    for (const QString& text : leading)
        combo->addItem(text, int(Sheet::TCellStyle::kNoFill));
    // With a leading item, list position and palette entry differ: entry 0 is then at position 1.
    // Code that uses these boxes must therefore go by the item data and not by the index.
    for (int i = 0; i < Sheet::kPaletteSize; ++i) {
        const QRgb rgb = Sheet::Palette()[i];
        combo->addItem(StyleColorIcon(rgb), Layout::GetColorCaption(ColorFromQColor(QColor(rgb)), false, true), i);
    }
    return combo;
}

void SelectStyleEntry(QComboBox* combo, int entry)
{
    // An entry that is not in the list gives -1, which leaves the box without a choice;
    // ChosenStyle then keeps the loaded colour.
    combo->setCurrentIndex(combo->findData(entry));
}

} // namespace

TSpreadSheetStyleDesigner::TSpreadSheetStyleDesigner(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("SpreadSheetStyleDesigner"));
    setWindowTitle(QStringLiteral("Zellen formatieren"));
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setUsesScrollButtons(false); // the window is as wide as all its tabs
    layout->addWidget(PageControl, 1);
    // Adds a tab and returns its empty widget, on which the caller sets a layout. The controls are
    // created with the dialog as parent and move to the tab's widget when they are added to that
    // layout.
    auto page = [&](const char* name, const QString& caption) {
        auto* w = new QWidget(PageControl);
        w->setObjectName(QLatin1String(name));
        PageControl->addTab(w, caption);
        return w;
    };

    auto* numbers = new QFormLayout(page("TabNumber", QStringLiteral("Zahlen")));
    ComboNumberFormat = new QComboBox(this);
    ComboNumberFormat->setObjectName(QStringLiteral("ComboNumberFormat"));
    ComboNumberFormat->setEditable(true);
    // A typed code stays in the edit field and is not added to the list.
    ComboNumberFormat->setInsertPolicy(QComboBox::NoInsert);
    for (const TStyleNumberFormat& f : kStyleNumberFormats)
        ComboNumberFormat->addItem(QLatin1String(f.Code), QString::fromUtf8(f.Caption));
    // The first loop stored the caption as item data; this one translates it into the tooltip.
    for (int i = 0; i < ComboNumberFormat->count(); ++i)
        ComboNumberFormat->setItemData(i, TranslateText(ComboNumberFormat->itemData(i).toString()), Qt::ToolTipRole);
    numbers->addRow(QStringLiteral("Format"), ComboNumberFormat);

    auto* align = new QFormLayout(page("TabAlignment", QStringLiteral("Ausrichtung")));
    ComboHorzAlign = new QComboBox(this);
    ComboHorzAlign->setObjectName(QStringLiteral("ComboHorzAlign"));
    // The order matches the values of HorzAlign, 0 to 3, because LoadStyle and ChosenStyle use the
    // index directly.
    for (const char* text : {"Standard", "Links", "Zentriert", "Rechts"})
        ComboHorzAlign->addItem(TranslateText(QString::fromUtf8(text)));
    align->addRow(QStringLiteral("Horizontal"), ComboHorzAlign);

    auto* font = new QFormLayout(page("TabFont", QStringLiteral("Schrift")));
    ComboFontName = new QFontComboBox(this);
    ComboFontName->setObjectName(QStringLiteral("ComboFontName"));
    EditFontSize = new QDoubleSpinBox(this);
    EditFontSize->setObjectName(QStringLiteral("EditFontSize"));
    EditFontSize->setRange(1, 409);
    EditFontSize->setDecimals(1);
    CheckBold = new QCheckBox(QStringLiteral("Fett"), this);
    CheckBold->setObjectName(QStringLiteral("CheckBold"));
    CheckItalic = new QCheckBox(QStringLiteral("Kursiv"), this);
    CheckItalic->setObjectName(QStringLiteral("CheckItalic"));
    CheckUnderline = new QCheckBox(QStringLiteral("Unterstrichen"), this);
    CheckUnderline->setObjectName(QStringLiteral("CheckUnderline"));
    ComboFontColor = StylePaletteCombo(this, "ComboFontColor", {});
    font->addRow(QStringLiteral("Schriftart"), ComboFontName);
    font->addRow(QStringLiteral("Grösse"), EditFontSize);
    font->addRow(QString(), CheckBold);
    font->addRow(QString(), CheckItalic);
    font->addRow(QString(), CheckUnderline);
    font->addRow(QStringLiteral("Farbe"), ComboFontColor);

    auto* borders = new QGridLayout(page("TabBorder", QStringLiteral("Rahmen")));
    // Top, left, bottom, right is also the order of TCellStyle::Borders; e indexes the style's
    // borders and both arrays of combo boxes alike.
    const char* const edges[4] = {"Oben", "Links", "Unten", "Rechts"};
    const char* const edgeNames[4] = {"Top", "Left", "Bottom", "Right"};
    for (int e = 0; e < 4; ++e) {
        auto* label = new QLabel(QString::fromUtf8(edges[e]), this);
        label->setObjectName(QStringLiteral("LabelBorder") + QLatin1String(edgeNames[e]));
        ComboBorderStyle[e] = new QComboBox(this);
        ComboBorderStyle[e]->setObjectName(QStringLiteral("ComboBorderStyle") + QLatin1String(edgeNames[e]));
        for (const char* kind : kStyleBorderKinds)
            ComboBorderStyle[e]->addItem(TranslateText(QString::fromUtf8(kind)));
        ComboBorderColor[e] = StylePaletteCombo(this, "", {});
        ComboBorderColor[e]->setObjectName(QStringLiteral("ComboBorderColor") + QLatin1String(edgeNames[e]));
        borders->addWidget(label, e, 0);
        borders->addWidget(ComboBorderStyle[e], e, 1);
        borders->addWidget(ComboBorderColor[e], e, 2);
    }
    // The empty fifth row takes the spare height, so the four edges stay together at the top.
    borders->setRowStretch(4, 1);

    auto* fill = new QFormLayout(page("TabFill", QStringLiteral("Muster")));
    // The only palette box with a leading item, since a cell may have no fill, while the boxes for
    // font and borders offer just the palette.
    ComboFillColor = StylePaletteCombo(this, "ComboFillColor", {TranslateText(QStringLiteral("Keine Farbe"))});
    fill->addRow(QStringLiteral("Hintergrund"), ComboFillColor);

    auto* protection = new QVBoxLayout(page("TabProtection", QStringLiteral("Schutz")));
    CheckLocked = new QCheckBox(QStringLiteral("Gesperrt"), this);
    CheckLocked->setObjectName(QStringLiteral("CheckLocked"));
    CheckHidden = new QCheckBox(QStringLiteral("Formel ausblenden"), this);
    CheckHidden->setObjectName(QStringLiteral("CheckHidden"));
    protection->addWidget(CheckLocked);
    protection->addWidget(CheckHidden);
    protection->addStretch(1);

    BitBtnOK = MakeDialogButton(this, "BitBtnOK", QStringLiteral("OK"));
    BitBtnCancel = MakeDialogButton(this, "BitBtnCancel", QStringLiteral("Abbrechen"));
    AddButtonRow(layout, {BitBtnOK, BitBtnCancel});
    connect(BitBtnOK, &QPushButton::clicked, this, &TDialogForm::ModalOK);
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallDialogKeys(this, BitBtnOK, BitBtnCancel);

    // Gives the controls and m_loaded a defined state even before a caller loads a style. It
    // touches the controls of every tab, so it must come after all of them are created.
    LoadStyle(Sheet::TCellStyle());
    // The program's style, centred on the screen.
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
    // The size is settled after style and translation, which can both change it, and before the
    // centring, which uses it. On a free area of 1920 by 1040 at the origin, a window of 600 by
    // 400 goes to 660, 320.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TSpreadSheetStyleDesigner::~TSpreadSheetStyleDesigner()
{
    if (SpreadSheetStyleDesigner == this)
        SpreadSheetStyleDesigner = nullptr;
}

void TSpreadSheetStyleDesigner::LoadStyle(const Sheet::TCellStyle& iStyle)
{
    // Kept as the base for ChosenStyle, so whatever the dialog has no control for passes through
    // unchanged.
    m_loaded = iStyle;
    // Matches the whole code with its case. A code that is not in the list goes into the edit
    // field as text, from where ChosenStyle reads it like a listed one.
    const int format = ComboNumberFormat->findText(iStyle.NumberFormat, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (format >= 0)
        ComboNumberFormat->setCurrentIndex(format);
    else
        ComboNumberFormat->setEditText(iStyle.NumberFormat);
    // A value above 3 has no entry here and shows as the last one, "Rechts".
    ComboHorzAlign->setCurrentIndex(std::min<int>(iStyle.HorzAlign, 3));
    ComboFontName->setCurrentFont(QFont(iStyle.FontName));
    // Puts the style's own font name back into the field, since setCurrentFont may have shown the
    // substitute of a font that is not installed.
    ComboFontName->setEditText(iStyle.FontName);
    EditFontSize->setValue(iStyle.FontSize);
    CheckBold->setChecked(iStyle.Bold);
    CheckItalic->setChecked(iStyle.Italic);
    CheckUnderline->setChecked(iStyle.Underline);
    SelectStyleEntry(ComboFontColor, iStyle.FontColor);
    for (int e = 0; e < 4; ++e) {
        // A style number beyond the list shows as its last kind, so the index is never out of
        // range.
        ComboBorderStyle[e]->setCurrentIndex(std::min<int>(iStyle.Borders[e].Style, ComboBorderStyle[e]->count() - 1));
        SelectStyleEntry(ComboBorderColor[e], iStyle.Borders[e].Color);
    }
    // A fill outside the palette is shown as "Keine Farbe", so this box, unlike those for font and
    // border colours, is not left without a choice by it.
    SelectStyleEntry(ComboFillColor, iStyle.FillColor < Sheet::kPaletteSize ? iStyle.FillColor : Sheet::TCellStyle::kNoFill);
    CheckLocked->setChecked(iStyle.Locked);
    CheckHidden->setChecked(iStyle.FormulaHidden);
}

Sheet::TCellStyle TSpreadSheetStyleDesigner::ChosenStyle() const
{
    Sheet::TCellStyle st = m_loaded;
    st.NumberFormat = ComboNumberFormat->currentText().trimmed();
    // The index is the stored value, as in LoadStyle, so the two must be changed together.
    st.HorzAlign = quint8(ComboHorzAlign->currentIndex());
    // The name typed or chosen; the box may show a substitute of a font that is
    // not installed, so the loaded name stays unless another was chosen.
    const QString family = ComboFontName->currentText().trimmed();
    // A field left empty keeps the loaded font name.
    if (!family.isEmpty())
        st.FontName = family;
    st.FontSize = EditFontSize->value();
    st.Bold = CheckBold->isChecked();
    st.Italic = CheckItalic->isChecked();
    st.Underline = CheckUnderline->isChecked();
    // A colour outside the palette (no entry chosen) stays as it was.
    if (ComboFontColor->currentIndex() >= 0)
        st.FontColor = quint8(ComboFontColor->currentData().toInt());
    for (int e = 0; e < 4; ++e) {
        st.Borders[e].Style = quint8(ComboBorderStyle[e]->currentIndex());
        if (ComboBorderColor[e]->currentIndex() >= 0)
            st.Borders[e].Color = quint8(ComboBorderColor[e]->currentData().toInt());
    }
    if (ComboFillColor->currentIndex() >= 0)
        st.FillColor = quint8(ComboFillColor->currentData().toInt());
    st.Locked = CheckLocked->isChecked();
    st.FormulaHidden = CheckHidden->isChecked();
    return st;
}

// Compares field by field and copies just the fields that differ between iBefore and iAfter. If
// bold was switched on and the size left at 10, an italic cell of size 14 becomes bold and stays
// italic at 14. A new field of the style that the dialog can edit needs a line here as well as in
// LoadStyle and ChosenStyle.
void kc::archive::ApplyStyleChange(Sheet::TCellStyle& ioCell, const Sheet::TCellStyle& iBefore,
                                   const Sheet::TCellStyle& iAfter)
{
    // Generic because the fields have different types; a field needs just == and assignment.
    auto take = [](auto& cell, const auto& before, const auto& after) {
        if (!(before == after))
            cell = after;
    };
    take(ioCell.NumberFormat, iBefore.NumberFormat, iAfter.NumberFormat);
    take(ioCell.HorzAlign, iBefore.HorzAlign, iAfter.HorzAlign);
    take(ioCell.FontName, iBefore.FontName, iAfter.FontName);
    take(ioCell.FontSize, iBefore.FontSize, iAfter.FontSize);
    take(ioCell.Bold, iBefore.Bold, iAfter.Bold);
    take(ioCell.Italic, iBefore.Italic, iAfter.Italic);
    take(ioCell.Underline, iBefore.Underline, iAfter.Underline);
    take(ioCell.FontColor, iBefore.FontColor, iAfter.FontColor);
    // A border counts as one field: changing just its colour also gives the cell the dialog's line
    // style for that edge.
    for (int e = 0; e < 4; ++e)
        take(ioCell.Borders[e], iBefore.Borders[e], iAfter.Borders[e]);
    take(ioCell.FillColor, iBefore.FillColor, iAfter.FillColor);
    take(ioCell.Locked, iBefore.Locked, iAfter.Locked);
    take(ioCell.FormulaHidden, iBefore.FormulaHidden, iAfter.FormulaHidden);
}

void kc::archive::ExecSpreadSheetStyleDesigner(TcxSpreadSheetBook* iBook)
{
    const auto s = iBook->Selection();
    // A negative left or top means that nothing is selected.
    if (s.Left < 0 || s.Top < 0)
        return;
    const int page = iBook->ActivePage();
    // Declared outside the dialog's block because they are needed after the dialog has closed.
    Sheet::TCellStyle before, after;
    {
        // LastDialogResult is shared by the dialogs, so it is put back afterwards and a caller
        // still finds the result it had before this call.
        const int saved = LastDialogResult;
        RunDialog(SpreadSheetStyleDesigner, QApplication::activeWindow(), [&](TSpreadSheetStyleDesigner& designer) {
            // The top left cell stands for the whole selection. Where the other cells differ from
            // it, they keep their own values for fields the user leaves alone.
            designer.LoadStyle(iBook->Book()->CellStyle(page, s.Top, s.Left));
            // Its result is taken when OK is pressed.
            QObject::connect(designer.BitBtnOK, &QPushButton::clicked, &designer, [&before, &after, &designer] {
                // This slot runs after ModalOK, which the constructor connected to the same click
                // earlier. The controls can still be read then, because the dialog's event loop
                // returns only once the click has been handled.
                before = designer.LoadedStyle();
                after = designer.ChosenStyle();
            });
        });
        const bool ok = LastDialogResult == DialogResult::OK;
        LastDialogResult = saved;
        // Leaving here on cancel or without a change avoids an empty step in the history.
        if (!ok || before == after)
            return;
    }
    iBook->BeginUpdate();
    iBook->StartComplexAction(QStringLiteral("FormatCells"));
    try {
        // The position of the cell is ignored; each style handed in is changed in place by the
        // same difference.
        iBook->Book()->ChangeStyles(page, iBook->SelectionRange(),
                                    [&](int, int, Sheet::TCellStyle& st) { ApplyStyleChange(st, before, after); });
    } catch (...) {
        // The complex action and the update have to be closed on an error too, or the workbook
        // would stay in the middle of both; the error then goes on to the caller.
        iBook->StopComplexAction();
        iBook->EndUpdate();
        throw;
    }
    iBook->StopComplexAction();
    iBook->EndUpdate();
    iBook->UpdateControl();
}
