/*
 * Builds the shared resources that windows draw on and hands nearly every other request to the
 * free functions of namespace Layout. The constructor publishes the instance, loads the picture
 * lists and fills the cell styles; the destructor withdraws the instance. PositionState and
 * LoadItemStatusColumn need a living service, since one reads the repository's texts and the other
 * lends a picture list to a column. The static methods keep no state here, and of these only
 * LoadRatingColumn looks at the global instance, which may be absent. Apart from the service,
 * static objects at the end register a reset of the layout colours during program start.
 */
#include "core/layout/Global_Layout.h"
#include "core/CoreGlobals.h"

#include "core/language/Translation.h"
#include "core/layout/ColorNames.h"
#include "core/layout/ComboBoxLists.h"
#include "core/layout/FieldEnabling.h"
#include "core/layout/FormSizes.h"
#include "core/layout/FormStyle.h"
#include "core/layout/GridHelpers.h"
#include "core/layout/GridRules.h"
#include "core/layout/ImageLists.h"
#include "core/layout/WindowHelpers.h"
#include "platform/grid/GridColumn.h"

#include <QFont>

// Null until a service is constructed and again after that service is destroyed, so static code
// that wants its resources has to test it first, as LoadRatingColumn does.
TGlobal_Layout_Form* Global_Layout_Form = nullptr;

namespace {

// The edit repository: the texts of its image combo item type.
class TLayoutRepository : public QObject, public TEditItemTexts {
public:
    explicit TLayoutRepository(QObject* parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("EditRepository"));
    }
    // The order is fixed: PositionState pairs these texts by index with its values and pictures,
    // so a text moved here would describe another state.
    QStringList Items = {QStringLiteral("Offen"), QStringLiteral("Versendet"), QStringLiteral("Storno"),
                         QStringLiteral("Retour")};
    QStringList ItemTexts() const override { return Items; }
    // Replaces the whole list. The new texts must keep the order and number of the old ones,
    // because PositionState reads them by position.
    void SetItemTexts(const QStringList& texts) override { Items = texts; }
};

} // namespace

// Carries the three font attributes only. A QFont has no colours, so whoever paints with the style
// must apply Color and TextColor separately.
QFont TCellStyle::Font() const
{
    QFont font(QStringLiteral("Tahoma"), 8);
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setStrikeOut(StrikeOut);
    return font;
}

// --- the service ----------------------------------------------------------------

TGlobal_Layout_Form::TGlobal_Layout_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Global_Layout_Form"));
    // The instance constructed last becomes the global one; an earlier instance is neither deleted
    // nor told.
    Global_Layout_Form = this;
    // The service is the parent, so the repository is deleted with it and needs no line in the
    // destructor.
    m_editRepository = new TLayoutRepository(this);

    ImageListChecked = Layout::CheckPictures();
    // Built from ImageListChecked, which must therefore be loaded before. The order is turned
    // round: the ticked box, 1 there, becomes 0 for done, and the empty box becomes 1 for open.
    // With value(), a missing picture gives a null pixmap instead of an index out of range.
    ImageListItemStatus = {ImageListChecked.value(1), ImageListChecked.value(0)};
    ImageListType = Layout::TypePictures();
    ImageListWay = Layout::WayPictures();
    ImageListStars = Layout::StarPictures();
    ImageListMenuButton = Layout::MenuButtonPictures();
    ImageListMail = Layout::MailPictures();
    ImageListMailDelete = Layout::MailDeletePictures();
    ImageListMailEdit = Layout::MailEditPictures();
    ImageListPriority = Layout::PriorityPictures();
    ImageListInvoice1 = Layout::InvoiceKindPictures();
    ImageListInvoice2 = Layout::InvoiceStatusPictures();
    ImageListTree = Layout::TreePictures();

    // Each style sets only what differs from the defaults of TCellStyle; an untouched colour stays
    // clNone and so leaves the cell's own colour alone.
    StyleBold.Bold = true;
    // The braces fill the members in declaration order: background, text colour, bold. Italic and
    // StrikeOut keep their default false. Reordering the members of TCellStyle would silently
    // change the styles written this way.
    StyleCardCaption = {clInactiveCaptionText, clNone, true};
    StyleCardBorder.Color = clBtnShadow;
    StyleBtnFace.Color = clBtnFace;
    StyleGridViewDetail.Color = 0xCCFFFF;
    StyleStrikeOut.StrikeOut = true;
    StyleBtnFaceBold = {clBtnFace, clNone, true};
    StyleWhite.Color = clWhite;
    StyleBoldStrikeOut.Bold = StyleBoldStrikeOut.StrikeOut = true;
    StyleGreen.TextColor = clGreen;
    StyleRed.TextColor = clRed;
    StyleItalic.Italic = true;
    StyleGanttWeekend.Color = 0xE8FBFF;
    StyleBoldBlue = {clNone, clBlue, true};
    StyleGray.TextColor = clGray;
    StyleSilver.Color = clSilver;
    StyleSkyBlue.Color = clSkyBlue;
    StyleMaroon.TextColor = clMaroon;
    StyleOlive.TextColor = clOlive;
    StyleBlue.TextColor = clBlue;
    StyleBoldLightBlue = {clNone, 0xFF8080, true};
}

TGlobal_Layout_Form::~TGlobal_Layout_Form()
{
    // Clears the pointer only if it still names this instance, so destroying an older service does
    // not withdraw a newer one.
    if (Global_Layout_Form == this)
        Global_Layout_Form = nullptr;
}

// Puts the list together anew on each call, so it shows the texts the repository holds at that
// moment. A list fetched before SetItemTexts keeps the old words and has to be fetched again.
QList<TImageComboItem> TGlobal_Layout_Form::PositionState() const
{
    // The static cast relies on the constructor having stored a TLayoutRepository; a different
    // object in m_editRepository would make it undefined behaviour.
    const QStringList texts = static_cast<TLayoutRepository*>(m_editRepository)->Items;
    static const char* const values[] = {"open", "post", "cancel", "back"};
    QList<TImageComboItem> items;
    // The index ties value, text and picture together: i = 1 gives "post", "Versendet" and picture
    // 1. If the repository holds fewer than four texts, value(i) yields an empty description and
    // the item is still added.
    for (int i = 0; i < 4; ++i)
        items.append({QString::fromLatin1(values[i]), texts.value(i), i});
    return items;
}

QString TGlobal_Layout_Form::SaveDialogTitle() { return TranslateText(QStringLiteral("Speichern")); }

QString TGlobal_Layout_Form::OpenDialogTitle() { return TranslateText(QStringLiteral("Öffnen")); }

// --- style ----------------------------------------------------------------------

void TGlobal_Layout_Form::SetFormStyle(QWidget* iForm) { Layout::SetFormStyle(iForm, {}); }

void TGlobal_Layout_Form::SetFormStyle(QObject* iObject, const QList<const QObject*>& iExcept)
{
    Layout::SetFormStyle(iObject, iExcept);
}

void TGlobal_Layout_Form::SetStyle(QObject* iObject) { Layout::SetStyle(iObject); }

// Styles just the listed objects, in list order. Objects below them are not visited; that is the
// work of SetFormStyle.
void TGlobal_Layout_Form::SetStyle(const QList<QObject*>& iObjects)
{
    for (QObject* o : iObjects)
        Layout::SetStyle(o);
}

void TGlobal_Layout_Form::SetMyColor() { Layout::SetMyColor(); }

// --- tab pages ------------------------------------------------------------------

void TGlobal_Layout_Form::SelectFirstVisibleTab(QTabWidget* iPageControl, QWidget* iDefaultPage)
{
    // The last argument is the search direction: false goes from the first page up, true from the
    // last page down.
    Layout::SelectVisibleTab(iPageControl, iDefaultPage, false);
}

void TGlobal_Layout_Form::SelectLastVisibleTab(QTabWidget* iPageControl, QWidget* iDefaultPage)
{
    Layout::SelectVisibleTab(iPageControl, iDefaultPage, true);
}

// --- number display ---------------------------------------------------------------

QString TGlobal_Layout_Form::GetDisplayFormat(DisplayFormat iDisplayFormat, const QString& iSuffix)
{
    return Layout::GetDisplayFormat(iDisplayFormat, iSuffix);
}

int TGlobal_Layout_Form::GetDisplayFormatFactor(DisplayFormat iDisplayFormat)
{
    return Layout::GetDisplayFormatFactor(iDisplayFormat);
}

QVariant TGlobal_Layout_Form::DisplayFormatValue(const QVariant& iValue, DisplayFormat iDisplayFormat)
{
    return Layout::DisplayFormatValue(iValue, iDisplayFormat);
}

QVariant TGlobal_Layout_Form::DisplayFormatText(const QVariant& iValue, DisplayFormat iDisplayFormat)
{
    return Layout::DisplayFormatText(iValue, iDisplayFormat);
}

void TGlobal_Layout_Form::DisplayFormatField(TField* iField, DisplayFormat iDisplayFormat, const QString& iSuffix)
{
    Layout::DisplayFormatField(iField, iDisplayFormat, iSuffix);
}

void TGlobal_Layout_Form::DisplayFormatTable(TDataSet* iDataSet, DisplayFormat iDisplayFormat, const QStringList& iFields)
{
    Layout::DisplayFormatTable(iDataSet, iDisplayFormat, iFields);
}

// --- grids ----------------------------------------------------------------------

int TGlobal_Layout_Form::GridModeBufferCount(int recordCount, int maxRecords)
{
    return Layout::GridModeBufferCount(recordCount, maxRecords);
}

// A TCustomGridView receives the record limit and settles the mode itself. For another item view
// over a dataset the rows are counted with a limit of MaxRecords + 1, enough to tell whether there
// are too many: with MaxRecords 500 the limit passed is 501. The resulting buffer also becomes the
// dataset's window size. Other objects are left alone.
void TGlobal_Layout_Form::SetGridMode(QObject* iObject) { Layout::SetGridMode(iObject); }

void TGlobal_Layout_Form::SetGridMode(const QList<QObject*>& iViews)
{
    for (QObject* view : iViews)
        Layout::SetGridMode(view);
}

// Copies TextYes and TextNo into the column delegates' properties, so after these texts change the
// call has to be repeated for the view to follow.
void TGlobal_Layout_Form::SetColumnCaption(QObject* Sender) { Layout::SetColumnCaption(Sender); }

// X and Y are in the tree's own coordinates and are mapped to its header. A point outside a
// visible header clears the tree's tooltip, while a sender that is not a tree view, or has no
// model, keeps the one it has.
void TGlobal_Layout_Form::GridHintColumn(QObject* Sender, int X, int Y) { Layout::GridHintColumn(Sender, X, Y); }

// --- windows ---------------------------------------------------------------------

void TGlobal_Layout_Form::MaximizedKey(QWidget* iForm) { Layout::MaximizedKey(iForm); }

int TGlobal_Layout_Form::SetFormOffset(const QMetaObject& iClass) { return Layout::SetFormOffset(iClass); }

QString TGlobal_Layout_Form::CalcOutput(const QString& iNumber, const QString& iText)
{
    if (!iNumber.isEmpty() && !iText.isEmpty())
        return iText + QStringLiteral(" (") + iNumber + QLatin1Char(')');
    // At most one of the two is filled here, so the filled one is returned without brackets; if
    // both are empty, the empty number is the result.
    return iText.isEmpty() ? iNumber : iText;
}

// --- window sizes ------------------------------------------------------------------

bool TGlobal_Layout_Form::ReadFormSize(QWidget* iForm, bool iCenterForm)
{
    // The section comes from the window itself, and the final false leaves iCheckVisible off.
    return Layout::ReadFormSize(iForm, Layout::FormSection(iForm), iCenterForm, false);
}

// Pass the section as a QString. A plain string literal converts to bool more readily than to
// QString, so the call would pick the overload with iCheckVisible and the section would be lost.
bool TGlobal_Layout_Form::ReadFormSize(QWidget* iForm, const QString& iSection, bool iCenterForm)
{
    return Layout::ReadFormSize(iForm, iSection, iCenterForm, false);
}

bool TGlobal_Layout_Form::ReadFormSize(QWidget* iForm, bool iCenterForm, bool iCheckVisible)
{
    return Layout::ReadFormSize(iForm, Layout::FormSection(iForm), iCenterForm, iCheckVisible);
}

bool TGlobal_Layout_Form::ReadFormSize(QWidget* iForm, const QString& iSection, bool iCenterForm, bool iCheckVisible)
{
    return Layout::ReadFormSize(iForm, iSection, iCenterForm, iCheckVisible);
}

// Uses the same FormSection as the short ReadFormSize forms, so a stored size is found again only
// while the window yields the same section, which means its object name must be set before either
// call and stay unchanged.
void TGlobal_Layout_Form::WriteFormSize(QWidget* iForm, bool iFunctionPanel)
{
    Layout::WriteFormSize(iForm, Layout::FormSection(iForm), iFunctionPanel);
}

void TGlobal_Layout_Form::WriteFormSize(QWidget* iForm, const QString& iSection, bool iFunctionPanel)
{
    Layout::WriteFormSize(iForm, iSection, iFunctionPanel);
}

void TGlobal_Layout_Form::ReadDockSize(QDockWidget* iFloatDockSite, QTabWidget* iPageControl)
{
    Layout::ReadDockSize(iFloatDockSite, iPageControl);
}

void TGlobal_Layout_Form::WriteDockSize(QDockWidget* iFloatDockSite, QTabWidget* iPageControl)
{
    Layout::WriteDockSize(iFloatDockSite, iPageControl);
}

// --- enabling and disabling ---------------------------------------------------------

void TGlobal_Layout_Form::DisableFields(QWidget* iWinControl, const QList<const QObject*>& iExcept)
{
    Layout::SetFieldsEnabled(iWinControl, iExcept, false);
}

void TGlobal_Layout_Form::EnableFields(QWidget* iWinControl, const QList<const QObject*>& iExcept)
{
    Layout::SetFieldsEnabled(iWinControl, iExcept, true);
}

void TGlobal_Layout_Form::DisableAllFields(QWidget* iForm, const QList<const QObject*>& iExcept)
{
    Layout::SetAllFieldsEnabled(iForm, iExcept, false);
}

void TGlobal_Layout_Form::EnableAllFields(QWidget* iForm, const QList<const QObject*>& iExcept)
{
    Layout::SetAllFieldsEnabled(iForm, iExcept, true);
}

void TGlobal_Layout_Form::DisableBar(QWidget* iBar) { Layout::SetBarEnabled(iBar, false); }

void TGlobal_Layout_Form::EnableBar(QWidget* iBar) { Layout::SetBarEnabled(iBar, true); }

void TGlobal_Layout_Form::DisableBarManager(QWidget* iBar) { Layout::SetBarManagerEnabled(iBar, false); }

void TGlobal_Layout_Form::EnableBarManager(QWidget* iBar) { Layout::SetBarManagerEnabled(iBar, true); }

// --- image combo boxes ---------------------------------------------------------------

void TGlobal_Layout_Form::LoadGridImageComboBox(QComboBox* iImageCombo, TDataSet* iDataSet, const QString& iFieldValue,
                                                const QString& iFieldDescription)
{
    // The short form of the full loader: no pictures, no picture index field, no null entry texts,
    // and -1 as the null entry's picture index, the value TImageComboItem also starts with.
    Layout::LoadGridImageComboBox(iImageCombo, {}, iDataSet, iFieldValue, iFieldDescription, QString(), QString(),
                                  QString(), -1);
}

void TGlobal_Layout_Form::LoadGridImageComboBox(QComboBox* iImageCombo, const QList<QPixmap>& iImageList,
                                                TDataSet* iDataSet, const QString& iFieldValue,
                                                const QString& iFieldDescription, const QString& iFieldImageIndex,
                                                const QString& iNullValue, const QString& iNullDescription,
                                                int iNullImageIndex)
{
    Layout::LoadGridImageComboBox(iImageCombo, iImageList, iDataSet, iFieldValue, iFieldDescription,
                                  iFieldImageIndex, iNullValue, iNullDescription, iNullImageIndex);
}

void TGlobal_Layout_Form::LoadGridImageComboBox(QComboBox* iImageCombo, const QList<QPixmap>& iImageList,
                                                const QString& iDescription)
{
    Layout::LoadGridImageComboBox(iImageCombo, iImageList, iDescription);
}

void TGlobal_Layout_Form::LoadGridImageComboBoxCircleGraph(QComboBox* iImageCombo, const QList<QPixmap>& iCircles)
{
    Layout::LoadGridImageComboBoxCircleGraph(iImageCombo, iCircles);
}

// The column receives the address of a picture list that belongs to this instance, so the service
// must outlive the column's use of it. That is also why this method is not static, unlike
// LoadRatingColumn.
void TGlobal_Layout_Form::LoadItemStatusColumn(TGridColumn* iColumn) const
{
    if (!iColumn)
        return;
    const QString done = TranslateText(QStringLiteral("Erledigt"));
    const QString open = TranslateText(QStringLiteral("Offen"));
    const QString indent(4, QLatin1Char(' '));
    iColumn->Kind = TGridColumnKind::ImageComboBox;
    // Assigning the whole list makes a repeated call harmless. The value joins the kind of row and
    // its done flag: "TAETIG_F" shows four blanks and the word for open beside picture 1, the
    // empty box. The words are translated now, so a change of language needs a new call.
    iColumn->Items = {{QStringLiteral("VORGAN_T"), done, 0},
                      {QStringLiteral("VORGAN_F"), open, 1},
                      {QStringLiteral("TAETIG_T"), indent + done, 0},
                      {QStringLiteral("TAETIG_F"), indent + open, 1}};
    iColumn->Images = &ImageListItemStatus;
}

void TGlobal_Layout_Form::LoadRatingColumn(TGridColumn* iColumn)
{
    if (!iColumn)
        return;
    iColumn->Kind = TGridColumnKind::ImageComboBox;
    // Without this a second call would append the six ratings again.
    iColumn->Items.clear();
    const QString word = TranslateText(QStringLiteral("Bewertung"));
    // Value and picture index are the same number, so n = 3 is described as the translated word
    // followed by 3 and shows picture 3 of ImageListStars.
    for (int n = 0; n <= 5; ++n)
        iColumn->Items.append({n, word + QLatin1Char(' ') + QString::number(n), n});
    // Being static, the method has no list of its own and takes that of the global service. A
    // column loaded before the service exists keeps null here until it is loaded again.
    iColumn->Images = Global_Layout_Form ? &Global_Layout_Form->ImageListStars : nullptr;
    iColumn->ShowDescriptions = false;
}

// --- colours -----------------------------------------------------------------------

TColor TGlobal_Layout_Form::ColorDarker(TColor iColor, int iValue) { return Layout::ColorDarker(iColor, iValue); }

TColor TGlobal_Layout_Form::ColorBrighter(TColor iColor, int iValue) { return Layout::ColorBrighter(iColor, iValue); }

void TGlobal_Layout_Form::SetColorComboBox(QComboBox* iColorComboBox) { Layout::SetColorComboBox(iColorComboBox); }

QString TGlobal_Layout_Form::GetColorCaption(TColor iColor) { return Layout::GetColorCaption(iColor, true, true); }

QString TGlobal_Layout_Form::GetColorCaption(TColor iColor, bool iDoDec, bool iDoHex)
{
    return Layout::GetColorCaption(iColor, iDoDec, iDoHex);
}

void TGlobal_Layout_Form::DrawBorderShadow(QPainter* iCanvas, TColor iColor, int iWidth, int iHeight, int iLines)
{
    Layout::DrawBorderShadow(iCanvas, iColor, iWidth, iHeight, iLines);
}

// --- start values ------------------------------------------------------------

namespace {
// Constructed with static storage, so it is handed the seven layout colours during program start.
// A further colour that should take part in the reset has to be added to this list.
const kc::platform::TStartValues LayoutStartValues(
    ColorDark, ColorMedDark, ColorMed, ColorLight, DefaultColorDark, DefaultColorMed, DefaultColorLight);
}

// Concerns the layout colours only; Global_Layout_Form and the pictures and styles of a living
// service stay as they are.
void kc::core::ResetLayoutGlobals() { LayoutStartValues.Restore(); }

namespace {
// The variable is there so that its initializer registers the reset without anyone calling it. It
// must stay below LayoutStartValues: within one source file such objects are initialized in order
// of definition, so the start values exist before the function that restores them is registered.
const bool LayoutResetAdded = kc::platform::AddGlobalsReset("core", &kc::core::ResetLayoutGlobals);
}
