#pragma once
// The window-style service: one instance for the whole run, holding the
// shared pictures, cell styles and the edit repository, and the helpers that
// windows share. Each concern lives in a unit of its own, which the service's
// methods call:
//   LayoutColors    colours, the layout colours, colour arithmetic
//   LayoutStyles    the style numbers: base colour, palette, style sheet,
//                   the colours of a skin
//   FormStyle       the style applied to a window and its parts
//   FormBounds      where a restored window goes
//   FormSizes       window and dock sizes kept in the settings
//   DisplayFormats  how numbers are shown
//   GridRules       grid mode and check captions of views
//   GridHelpers     the same applied to views, header hints
//   WindowHelpers   tab pages, window state, offsets of further instances
//   FieldEnabling   enabling and disabling fields and bars
//   ComboBoxLists   image and colour combo boxes
//   ColorNames      colour captions and the colour list
//   ImageLists      the pictures of the shared image lists
#include "core/layout/DisplayFormats.h"
#include "core/layout/LayoutStyles.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QDockWidget;
class QFont;
class QMetaObject;
class QPainter;
class QTabWidget;
class TDataSet;
class TField;
class TGridColumn;

// A named cell style of the style repository; clNone leaves a colour as it is.
struct TCellStyle {
    TColor Color = clNone;     // background
    TColor TextColor = clNone; // font colour
    bool Bold = false;
    bool Italic = false;
    bool StrikeOut = false;
    // Tahoma 8 point with the style's attributes.
    QFont Font() const;
};

// A value and its description for the image combo boxes of the edit
// repository and the grids.
struct TImageComboItem {
    QVariant Value;
    QString Description;
    int ImageIndex = -1;
};

// The window-style service; one instance, Global_Layout_Form, lives for the
// whole run. The methods that need none of its resources are static, so that
// the core can call them before the service exists.
class TGlobal_Layout_Form : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_Layout_Form(QObject* parent = nullptr);
    ~TGlobal_Layout_Form() override;

    // --- shared resources
    // Pictures of 16 x 16 unless said. The lists whose windows have not come
    // yet stay empty until they do.
    QList<QPixmap> ImageListChecked;    // 0 an empty box, 1 a ticked box
    QList<QPixmap> ImageListItemStatus; // 0 done (a ticked box), 1 open (an empty box)
    QList<QPixmap> ImageListType;       // 0 open, 1 sent, 2 cancelled, 3 returned
    QList<QPixmap> ImageListWay;
    QList<QPixmap> ImageListPriority;
    QList<QPixmap> ImageListDocument;
    QList<QPixmap> ImageListInvoice1;
    QList<QPixmap> ImageListInvoice2;
    QList<QPixmap> ImageListStars;      // 57 x 12: 0 to 5 rating stars
    QList<QPixmap> ImageListMail;
    QList<QPixmap> ImageListMailDelete;
    QList<QPixmap> ImageListMailEdit;
    QList<QPixmap> ImageListDesigner;   // 7 x 7
    QList<QPixmap> ImageListTree;       // 0 a folder (a grouping node), 1 a sheet (an end node)
    QList<QPixmap> ImageListMenuButton; // 22 x 7: the drop-down arrow of menu buttons
    QList<QPixmap> ImageListObject;
    QList<QPixmap> ImageListProjectForm;

    // The style repository.
    TCellStyle StyleBold, StyleCardCaption, StyleCardBorder, StyleBtnFace, StyleGridViewDetail, StyleStrikeOut,
        StyleBtnFaceBold, StyleWhite, StyleBoldStrikeOut, StyleGreen, StyleRed, StyleItalic, StyleGanttWeekend,
        StyleBoldBlue, StyleGray, StyleSilver, StyleSkyBlue, StyleMaroon, StyleOlive, StyleBlue, StyleBoldLightBlue;

    // The edit repository's image combo item type over ImageListType: "open"
    // "Offen", "post" "Versendet", "cancel" "Storno", "back" "Retour"; the
    // object "EditRepository" holds its texts for the translation walk.
    QList<TImageComboItem> PositionState() const;
    QObject* EditRepository() const { return m_editRepository; }

    // The titles of the shared file dialogs ("Speichern" asks before
    // overwriting; "Öffnen"), translated when asked for.
    static QString SaveDialogTitle();
    static QString OpenDialogTitle();

    // --- style
    // SetFormStyle with nothing left out.
    static void SetFormStyle(QWidget* iForm);
    // SetStyle for the object, then for every object below it (not those of
    // other windows inside it, which style themselves) except the listed ones.
    static void SetFormStyle(QObject* iObject, const QList<const QObject*>& iExcept);
    // The style for one object by its class.
    static void SetStyle(QObject* iObject);
    static void SetStyle(const QList<QObject*>& iObjects);
    // The layout colours from the style, unless the user's own colours are on.
    static void SetMyColor();

    // --- tab pages
    // The first page whose tab is visible, else iDefaultPage, else page 0.
    static void SelectFirstVisibleTab(QTabWidget* iPageControl, QWidget* iDefaultPage = nullptr);
    // The same searching from the last page down.
    static void SelectLastVisibleTab(QTabWidget* iPageControl, QWidget* iDefaultPage = nullptr);

    // --- number display
    static QString GetDisplayFormat(DisplayFormat iDisplayFormat, const QString& iSuffix = QString());
    static int GetDisplayFormatFactor(DisplayFormat iDisplayFormat);
    // Null stays null; the thousand kinds divide by 1000.
    static QVariant DisplayFormatValue(const QVariant& iValue, DisplayFormat iDisplayFormat);
    // Null stays null; otherwise the text in the kind's format with the
    // locale's separators.
    static QVariant DisplayFormatText(const QVariant& iValue, DisplayFormat iDisplayFormat);
    static void DisplayFormatField(TField* iField, DisplayFormat iDisplayFormat, const QString& iSuffix = QString());
    // Every integer, float or BCD field whose name contains one of the texts.
    static void DisplayFormatTable(TDataSet* iDataSet, DisplayFormat iDisplayFormat, const QStringList& iFields);

    // --- grids
    // The record buffer of grid mode for a dataset of recordCount rows: 0 (off)
    // unless it has more than maxRecords rows and maxRecords is not 0.
    static int GridModeBufferCount(int recordCount, int maxRecords);
    // For a view over a dataset: fetches every row and sets the view's
    // properties "GridMode" and "GridModeBufferCount" by MainConnector.MaxRecords.
    static void SetGridMode(QObject* iObject);
    static void SetGridMode(const QList<QObject*>& iViews);
    // Column captions of a view over a dataset are its fields' display
    // labels; a column delegate with the properties "ValueChecked"/
    // "DisplayChecked" (and "ValueUnchecked"/"DisplayUnchecked") gets TextYes
    // and TextNo for "T"/"F" or true/false.
    static void SetColumnCaption(QObject* Sender);
    // A tree list's hint is the caption of the column header under the
    // mouse; elsewhere no hint.
    static void GridHintColumn(QObject* Sender, int X, int Y);

    // --- windows
    // Maximized windows become normal, others maximized.
    static void MaximizedKey(QWidget* iForm);
    // (open windows of the class - 1) x the caption height; 0 for fewer than 2.
    static int SetFormOffset(const QMetaObject& iClass);
    // "Meier (12)", "Meier", "12" or empty.
    static QString CalcOutput(const QString& iNumber, const QString& iText);

    // --- window sizes: "Forms\" + the window's object name unless a section
    // is given. The result is the stored "FunctionPanel" flag (default true).
    static bool ReadFormSize(QWidget* iForm, bool iCenterForm);
    static bool ReadFormSize(QWidget* iForm, const QString& iSection, bool iCenterForm);
    static bool ReadFormSize(QWidget* iForm, bool iCenterForm, bool iCheckVisible);
    static bool ReadFormSize(QWidget* iForm, const QString& iSection, bool iCenterForm, bool iCheckVisible);
    static void WriteFormSize(QWidget* iForm, bool iFunctionPanel);
    static void WriteFormSize(QWidget* iForm, const QString& iSection, bool iFunctionPanel);
    // A floating dock site in "DockSite\" + its object name: "Visible", the
    // floating "Top", "Left", "Height", "Width" and, with a page control,
    // "ActivePage".
    static void ReadDockSize(QDockWidget* iFloatDockSite, QTabWidget* iPageControl);
    static void WriteDockSize(QDockWidget* iFloatDockSite, QTabWidget* iPageControl);

    // --- enabling and disabling
    // The edit controls lying directly in the container, less the listed ones.
    static void DisableFields(QWidget* iWinControl, const QList<const QObject*>& iExcept = {});
    static void EnableFields(QWidget* iWinControl, const QList<const QObject*>& iExcept = {});
    // The same for the form and every container below it.
    static void DisableAllFields(QWidget* iForm, const QList<const QObject*>& iExcept = {});
    static void EnableAllFields(QWidget* iForm, const QList<const QObject*>& iExcept = {});
    // Every item of a bar (and, when enabling, of its sub-menus); nothing for null.
    static void DisableBar(QWidget* iBar);
    static void EnableBar(QWidget* iBar);
    // Every item of every bar and menu of a window; nothing for null.
    static void DisableBarManager(QWidget* iBar);
    static void EnableBarManager(QWidget* iBar);

    // --- image combo boxes (the item data is the value)
    static void LoadGridImageComboBox(QComboBox* iImageCombo, TDataSet* iDataSet, const QString& iFieldValue,
                                      const QString& iFieldDescription);
    static void LoadGridImageComboBox(QComboBox* iImageCombo, const QList<QPixmap>& iImageList, TDataSet* iDataSet,
                                      const QString& iFieldValue, const QString& iFieldDescription,
                                      const QString& iFieldImageIndex, const QString& iNullValue,
                                      const QString& iNullDescription, int iNullImageIndex);
    // One item per picture, values 0, 1, 2 ...; descriptions iDescription + " " + n.
    static void LoadGridImageComboBox(QComboBox* iImageCombo, const QList<QPixmap>& iImageList,
                                      const QString& iDescription);
    // The four state signs "+", "-", "*", "?" with the cell painter's circles,
    // descriptions hidden (kept as the items' hints).
    static void LoadGridImageComboBoxCircleGraph(QComboBox* iImageCombo, const QList<QPixmap>& iCircles);
    // The status column of a project's operations and activities: "VORGAN_"
    // or "TAETIG_" followed by the done flag, the activities' words indented.
    void LoadItemStatusColumn(TGridColumn* iColumn) const;
    // A rating column: 0 to 5 stars (ImageListStars of the layout, when
    // there is one), shown as the stars alone; each item is described as
    // "Bewertung" and its number for printouts, exports, the record viewer
    // and screen readers. Nothing for null.
    static void LoadRatingColumn(TGridColumn* iColumn);

    // --- colours
    static TColor ColorDarker(TColor iColor, int iValue);
    static TColor ColorBrighter(TColor iColor, int iValue);
    // The named custom colours, then the 216 colours of the six-step cube;
    // the item data is the TColor.
    static void SetColorComboBox(QComboBox* iColorComboBox);
    static QString GetColorCaption(TColor iColor);
    static QString GetColorCaption(TColor iColor, bool iDoDec, bool iDoHex);
    static void DrawBorderShadow(QPainter* iCanvas, TColor iColor, int iWidth, int iHeight, int iLines);

private:
    QObject* m_editRepository = nullptr;
};

extern TGlobal_Layout_Form* Global_Layout_Form;
