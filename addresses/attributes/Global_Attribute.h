#pragma once
// The attribute runtime: turns the stored objects of a card (the card layout
// format, one T_AT00004 row per object) into controls, either inputs bound to
// the value row of a record (the value editing dialog) or movable objects of
// the card designer; writes the designer's objects back; fills the choice
// inputs with the items of their field; shows library pictures; and supplies
// the attribute overview of one record. Everything works on the active
// attribute set (DB_InterbaseAttribute.h), which the caller switched before.
#include "core/util/LayoutColors.h"

#include <QFrame>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class QColor;
class IBTransaction;
class TAttributeObject;
class TDataSource;

// The eight object kinds, in this order; FLDTYP of a layout row.
enum class ObjectType { otLabel, otLine, otPict, otText, otDate, otRadio, otCombo, otCheck };

// "Label", "Line", "Pict", "Text", "Date", "Radio", "Combo", "Check".
QString ObjectTypeName(ObjectType iType);
// The kind of a FLDTYP text; false for none of the eight.
bool ObjectTypeFromName(const QString& iName, ObjectType* oType);
// Whether the kind edits a value column (text, date, option group,
// drop-down list, check list).
bool IsDataObjectType(ObjectType iType);

namespace Attributes {

// Colour numbers as stored: red in the lowest byte, then green, then blue,
// top byte 0; a system colour has the top byte 255 and its index in the
// lowest byte.
// (TColor of core/util/LayoutColors.h as a signed number.)
constexpr int clBlack = int(::clBlack);
constexpr int clBtnFace = int(::clBtnFace); // -16777201
constexpr int clWindow = int(::clWindow);
constexpr int clWindowText = int(::clWindowText);
QColor ColorOfNumber(int iNumber);
int NumberOfColor(const QColor& iColor);

// The designer's grid: the value divided by 10 toward zero, times 10.
inline int SnapToGrid(int iValue) { return iValue / 10 * 10; }

// One T_AT00004 row. A column a kind does not write is null in the table;
// on reading a null integer counts as 0 and a null text as empty.
struct TLayoutRow {
    QString FLDTYP;
    QString FLDNAM;
    QString CAPTIO;
    int OBJTOP = 0, OBJLFT = 0, OBJHEI = 0, OBJWID = 0;
    int OBJCOL = 0;
    QString FNTNAM;
    int FNTSIZ = 0;
    bool FNTBLD = false;
    bool FNTUNL = false;
    int FNTCOL = 0;
    int PICNUM = -1;
    bool operator==(const TLayoutRow&) const = default;
};

// The rows of one card in stored order (index I_AT00004A, then insertion).
QList<TLayoutRow> ReadLayoutRows(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iFORNUM);
// Replaces the rows of one card; each row gets only the columns of its kind
// (the others stay null). Commits.
void WriteLayoutRows(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iFORNUM,
                     const QList<TLayoutRow>& iRows);

// A choice item of a field: IDENTI and FLDTXT.
struct TChoiceItem {
    int IDENTI = 0;
    QString FLDTXT;
};
// The items of a choice field (column iFLDNAM of the kind), by IDENTI.
QList<TChoiceItem> ReadChoiceItems(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP,
                                   const QString& iFLDNAM);
// The most items a check list shows (a states string has 100 characters).
constexpr int MaxCheckItems = 100;
// The items a multiple choice states string chooses ("101" over 7, 9, 12:
// 7 and 12); a string shorter than the list leaves the rest unchosen.
QList<TChoiceItem> ChosenItems(const QString& iStates, const QList<TChoiceItem>& iItems);
// The states string of the chosen item numbers over the items (at most
// MaxCheckItems characters).
QString StatesOf(const QList<int>& iChosen, const QList<TChoiceItem>& iItems);

// The overview text of a stored value of a field type: numbers with the
// locale's decimal separator and no grouping, dates as "dd.MM.yyyy", a
// single choice by its item's text ("-1" and unknown numbers empty), a
// multiple choice by the texts of its chosen items joined by "; ".
QString OverviewValue(const QString& iFLDTYP, const QVariant& iValue, const QList<TChoiceItem>& iItems);

} // namespace Attributes

// The card designer as the runtime sees it: its object list (iObjects, in
// creation order, the order in which they are saved). An object made for a
// designer hands its mouse events to it: the designer is installed as the
// object's event filter and receives press, move, release and double click.
class TAttributeDesigner {
public:
    virtual ~TAttributeDesigner() = default;
    virtual QList<TAttributeObject*>& DesignerObjects() = 0;
    // The designer as an event filter for its objects.
    virtual QObject* DesignerEventFilter() = 0;
};

// One object of a card. Its geometry is the widget's geometry on the card;
// the other properties are those of the layout format. Inputs bound to a
// value data source write every change into the current value row at once.
class TAttributeObject : public QFrame {
    Q_OBJECT
public:
    TAttributeObject(ObjectType iType, bool iForDesigner, QWidget* iParent);
    ~TAttributeObject() override;

    ObjectType Type() const { return m_type; }
    bool ForDesigner() const { return m_forDesigner; }
    // The inner control (label, line, picture, line edit, date edit, option
    // group, combo box, check list).
    QWidget* Control() const { return m_control; }

    // The value column the input is bound to ("SE_003"); data kinds only.
    QString Field() const { return m_field; }
    // Rebinds the input to another column of its data source (empty: none).
    void SetField(const QString& iField);
    TDataSource* DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource* iDataSource);

    // A label's text, an option group's caption.
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& iCaption);
    // Background colour number; for a line its colour.
    int Color() const { return m_color; }
    void SetColor(int iColor);
    QString FontName() const { return m_fontName; }
    int FontSize() const { return m_fontSize; } // 0: the default size
    int FontColor() const { return m_fontColor; }
    bool FontBold() const { return m_fontBold; }
    bool FontUnderline() const { return m_fontUnderline; }
    void SetFontName(const QString& iName);
    void SetFontSize(int iSize);
    void SetFontColor(int iColor);
    void SetFontBold(bool iOn);
    void SetFontUnderline(bool iOn);
    // A picture's library number; -1 when none.
    int PicNum() const { return m_picNum; }
    void SetPicNum(int iPicNum) { m_picNum = iPicNum; }
    // Shows JPEG data stretched to the box; empty data clears the picture.
    void SetPicture(const QByteArray& iJpeg);
    bool HasPicture() const;

    // Choice entries: option group and drop-down list "<Ohne>" (value "-1")
    // and one per item; check list one per item (at most MaxCheckItems).
    void SetItems(const QList<Attributes::TChoiceItem>& iItems);
    QStringList ItemCaptions() const;
    // The value the input shows (as stored in its column) and setting it as
    // the user would, written into the row.
    QString Value() const;
    void SetValueByUser(const QString& iValue);

    // The layout row of the object and applying one (all but FLDTYP).
    Attributes::TLayoutRow ToRow() const;
    void ApplyRow(const Attributes::TLayoutRow& iRow);

    // Shows the current value row's value again.
    void UpdateFromField();

private:
    void ApplyFont();
    void ApplyColors();
    void WriteValue(const QVariant& iValue);
    ObjectType m_type;
    bool m_forDesigner;
    QWidget* m_control = nullptr;
    QString m_field;
    TDataSource* m_dataSource = nullptr;
    QString m_caption;
    int m_color = Attributes::clWindow;
    QString m_fontName;
    int m_fontSize = 0;
    int m_fontColor = Attributes::clWindowText;
    bool m_fontBold = false;
    bool m_fontUnderline = false;
    int m_picNum = -1;
    QList<Attributes::TChoiceItem> m_items;
    bool m_updating = false;
    QMetaObject::Connection m_sourceConnections[3];
};

// One entry of the attribute overview.
struct TAttributeInfo {
    QString FieldName; // the column
    QString FieldType; // FLDTYP
    QString Caption;   // FLDTXT
    QString Value;     // the displayable value
};
extern QList<TAttributeInfo> AttributeOverview;

class TGlobal_Attribute_Form : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_Attribute_Form(QObject* parent = nullptr);
    ~TGlobal_Attribute_Form() override;

    // The reference kind of the card last loaded; SaveObjects writes it.
    QString iActiveREFTYP;

    // Builds the objects of the card (iREFTYP, iFORNUM) of the current tenant
    // in iParent. Designer mode is on exactly when iOwner is a
    // TAttributeDesigner: objects snap to the grid, land in its object list
    // and hand it their mouse events; then iDataSource is null. Otherwise the
    // inputs edit the current row of iDataSource (the active value table).
    void LoadObjects(const QString& iREFTYP, int iFORNUM, QObject* iOwner, QWidget* iParent,
                     TDataSource* iDataSource);
    // A new object at (iX, iY) (snapped in designer mode); null for a value
    // outside the enumeration.
    TAttributeObject* CreateObject(ObjectType iObjectType, QObject* iOwner, QWidget* iParent, int iX, int iY,
                                   int iWidth, int iHeight, bool iForDesigner, TDataSource* iDataSource,
                                   const QString& iField);
    // (Re)fills an option group, drop-down list or check list with the items
    // of its bound field.
    void LoadItems(TAttributeObject* iObject);
    // Replaces the stored objects of the card current in TabForms of the
    // active set with iObjects, in list order; closes the layout table.
    void SaveObjects(const QList<TAttributeObject*>& iObjects);
    // Shows the library picture of the object's number (empty when none).
    void LoadImage(TAttributeObject* iImage);
    // Reloads every picture object of the list showing iPICNUM.
    void ReloadImage(int iPICNUM, const QList<TAttributeObject*>& iObjects);
    // Empties every picture object whose picture is no longer in the library.
    void CheckImage(const QList<TAttributeObject*>& iObjects);
    // Fills AttributeOverview for the record iREFNUM of the active kind,
    // ordered by description; with iDeleteEmpty without empty values.
    void GetAttributeInfo(int iREFNUM, bool iDeleteEmpty);
};

extern TGlobal_Attribute_Form* Global_Attribute_Form;

class TDataSet;
// The attribute overview of an editor: switches to the kind, asks
// GetAttributeInfo without empty values and fills the table's "Caption" and
// "Value" (a memory table) with its entries.
void ShowAttributeOverview(TDataSet* iTable, bool iContacts, int iREFNUM);
