/*
 * Turns the stored layout of an attribute card into widgets and back, and lists the attribute
 * values of one address or contact as text. LoadObjects reads the layout rows, has CreateObject
 * build a TAttributeObject for each known type and dresses it with ApplyRow; SaveObjects goes the
 * other way through ToRow and WriteLayoutRows. Text, date and combo objects are bound by
 * TDBBinding, while radio and check objects carry their value with WriteValue and UpdateFromField,
 * where m_updating keeps the two from triggering each other. In the designer the objects stay
 * without data. The reference kind should be made active before items or values are read.
 */
#include "addresses/attributes/Global_Attribute.h"

#include "addresses/attributes/AttributeFields.h"
#include "addresses/attributes/DB_InterbaseAttribute.h"
#include "core/language/Global_LanguageList.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/forms/Guard.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/state/GlobalsReset.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/binding/DBBinding.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QRadioButton>
#include <QVBoxLayout>

TGlobal_Attribute_Form* Global_Attribute_Form = nullptr;
// Holds the result of the last GetAttributeInfo call; each call starts by clearing it.
QList<TAttributeInfo> AttributeOverview;

namespace {

// The option button of a stored value ("-1" for none), or null.
QAbstractButton* OptionOf(const QButtonGroup* buttons, const QString& value)
{
    for (QAbstractButton* b : buttons->buttons())
        if (b->property("Value").toString() == value)
            return b;
    return nullptr;
}

// The position of a name must equal the number of its ObjectType value, because both converters
// cast between index and type. The names are also what FLDTYP stores, so a renamed entry would
// make existing layout rows unknown, and LoadObjects skips those.
const char* const TypeNames[] = {"Label", "Line", "Pict", "Text", "Date", "Radio", "Combo", "Check"};

// The stored form of a layout flag; ReadLayoutRows takes "T" as on and anything else, null
// included, as off.
QString Flag(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }

IBTransaction* MainTransaction() { return MainConnector.Transaction; }

} // namespace

// A number outside the table gives an empty name.
QString ObjectTypeName(ObjectType iType)
{
    const int i = int(iType);
    return i >= 0 && i < 8 ? QString::fromLatin1(TypeNames[i]) : QString();
}

// The name is trimmed before the comparison, but upper and lower case count. On failure oType
// keeps its old value, and it may be null when the caller just wants to know whether the name is
// valid.
bool ObjectTypeFromName(const QString& iName, ObjectType* oType)
{
    for (int i = 0; i < 8; ++i)
        if (iName.trimmed() == QLatin1String(TypeNames[i])) {
            if (oType)
                *oType = ObjectType(i);
            return true;
        }
    return false;
}

// Text, date, radio, combo and check objects show a value column; the three excluded types are
// decoration and are never bound to a field.
bool IsDataObjectType(ObjectType iType)
{
    return iType != ObjectType::otLabel && iType != ObjectType::otLine && iType != ObjectType::otPict;
}

namespace Attributes {

// Layout rows hold colours as the integer form of TColor; this and NumberOfColor are the two
// directions of that conversion.
QColor ColorOfNumber(int iNumber) { return ColorToQColor(TColor(iNumber)); }

int NumberOfColor(const QColor& iColor) { return int(ColorFromQColor(iColor)); }

// Rows come back in the order of OBJORD, the order in which WriteLayoutRows numbered them. The
// values are taken by position, so a change to the select list must be matched in the indexes
// below.
QList<TLayoutRow> ReadLayoutRows(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iFORNUM)
{
    QList<TLayoutRow> rows;
    for (const QVariantList& v : IBSQL::SelectRows(
             iTransaction,
             QStringLiteral("select FLDTYP, FLDNAM, CAPTIO, OBJTOP, OBJLFT, OBJHEI, OBJWID, OBJCOL, FNTNAM, FNTSIZ, "
                            "FNTBLD, FNTUNL, FNTCOL, PICNUM from T_AT00004 "
                            "where MANDAT = :M and REFTYP = :R and FORNUM = :F order by OBJORD"),
             {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("R"), iREFTYP}, {QStringLiteral("F"), iFORNUM}})) {
        // A null integer counts as 0, a null text as empty.
        TLayoutRow r;
        // Type and field name are trimmed because they are compared with names later; caption and
        // font name are kept as stored.
        r.FLDTYP = v.at(0).toString().trimmed();
        r.FLDNAM = v.at(1).toString().trimmed();
        r.CAPTIO = v.at(2).toString();
        r.OBJTOP = v.at(3).toInt();
        r.OBJLFT = v.at(4).toInt();
        r.OBJHEI = v.at(5).toInt();
        r.OBJWID = v.at(6).toInt();
        r.OBJCOL = v.at(7).toInt();
        r.FNTNAM = v.at(8).toString();
        r.FNTSIZ = v.at(9).toInt();
        r.FNTBLD = v.at(10).toString() == QLatin1String("T");
        r.FNTUNL = v.at(11).toString() == QLatin1String("T");
        r.FNTCOL = v.at(12).toInt();
        r.PICNUM = v.at(13).toInt();
        rows.append(r);
    }
    return rows;
}

// Replaces the whole layout of a card: the old rows go first, then each given row is inserted and
// committed. An empty list therefore leaves the card without objects.
void WriteLayoutRows(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iFORNUM,
                     const QList<TLayoutRow>& iRows)
{
    IBSQL::Exec(iTransaction, QStringLiteral("delete from T_AT00004 where MANDAT = :M and REFTYP = :R and FORNUM = :F"),
                {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("R"), iREFTYP}, {QStringLiteral("F"), iFORNUM}});
    iTransaction->CommitRetaining();
    int order = 0;
    for (const TLayoutRow& r : iRows) {
        // A row of unknown type is dropped before it takes a number, so OBJORD runs without gaps:
        // label, unknown, text are stored as 1 and 2 with the middle row left out.
        ObjectType type;
        if (!ObjectTypeFromName(r.FLDTYP, &type))
            continue;
        QVariantMap v{{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("REFTYP"), iREFTYP},
                      {QStringLiteral("FORNUM"), iFORNUM}, {QStringLiteral("FLDTYP"), r.FLDTYP},
                      {QStringLiteral("OBJTOP"), r.OBJTOP}, {QStringLiteral("OBJLFT"), r.OBJLFT},
                      {QStringLiteral("OBJHEI"), r.OBJHEI}, {QStringLiteral("OBJWID"), r.OBJWID},
                      {QStringLiteral("OBJORD"), ++order}};
        // The colour and font columns shared by all types that show text. Columns not put into the
        // map are left out of the insert statement.
        const auto font = [&] {
            v.insert(QStringLiteral("OBJCOL"), r.OBJCOL);
            v.insert(QStringLiteral("FNTNAM"), r.FNTNAM);
            v.insert(QStringLiteral("FNTSIZ"), r.FNTSIZ);
            v.insert(QStringLiteral("FNTCOL"), r.FNTCOL);
            v.insert(QStringLiteral("FNTBLD"), Flag(r.FNTBLD));
            v.insert(QStringLiteral("FNTUNL"), Flag(r.FNTUNL));
        };
        switch (type) {
        case ObjectType::otLabel:
            v.insert(QStringLiteral("CAPTIO"), r.CAPTIO);
            font();
            break;
        case ObjectType::otLine:
            v.insert(QStringLiteral("OBJCOL"), r.OBJCOL);
            break;
        case ObjectType::otPict:
            v.insert(QStringLiteral("PICNUM"), r.PICNUM);
            break;
        // A radio group needs its title as well as everything a data object stores, so it falls
        // through to the common branch.
        case ObjectType::otRadio:
            v.insert(QStringLiteral("CAPTIO"), r.CAPTIO);
            [[fallthrough]];
        default:
            v.insert(QStringLiteral("FLDNAM"), r.FLDNAM);
            font();
            break;
        }
        // Column names and parameter names come from the same key list, which keeps the two halves
        // of the insert in step: OBJTOP is paired with :OBJTOP.
        const QStringList columns = v.keys();
        QStringList params;
        for (const QString& c : columns)
            params.append(QLatin1Char(':') + c);
        IBSQL::Exec(iTransaction,
                    QStringLiteral("insert into T_AT00004 (%1) values (%2)")
                        .arg(columns.join(QLatin1String(", ")), params.join(QLatin1String(", "))),
                    v);
        iTransaction->CommitRetaining();
    }
}

// Items are found by the column name, which they share with their field. The order by IDENTI
// matters: the position in this list is the position of the item's character in a states string,
// so another order would assign stored choices to the wrong items.
QList<TChoiceItem> ReadChoiceItems(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP,
                                   const QString& iFLDNAM)
{
    QList<TChoiceItem> items;
    for (const QVariantList& r :
         IBSQL::SelectRows(iTransaction,
                           QStringLiteral("select IDENTI, FLDTXT from T_AT00002 where MANDAT = :M and REFTYP = :R "
                                          "and FLDNAM = :N and FLDTYP = 'Item' order by IDENTI"),
                           {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("R"), iREFTYP}, {QStringLiteral("N"), iFLDNAM}}))
        items.append({r.at(0).toInt(), r.at(1).toString()});
    return items;
}

// Pairs items and characters by position and stops at the shortest of item list, states string and
// MaxCheckItems. With items A, B, C, D the states "0101" give B and D; a string of two characters
// leaves C and D unchosen.
QList<TChoiceItem> ChosenItems(const QString& iStates, const QList<TChoiceItem>& iItems)
{
    QList<TChoiceItem> chosen;
    for (int i = 0; i < iItems.size() && i < iStates.size() && i < MaxCheckItems; ++i)
        if (iStates.at(i) == QLatin1Char('1'))
            chosen.append(iItems.at(i));
    return chosen;
}

// The reverse of ChosenItems: one character per item up to MaxCheckItems. Items 3, 5 and 9 with 5
// chosen give "010"; a chosen number that is not among the items has no effect.
QString StatesOf(const QList<int>& iChosen, const QList<TChoiceItem>& iItems)
{
    QString states;
    for (int i = 0; i < iItems.size() && i < MaxCheckItems; ++i)
        states.append(iChosen.contains(iItems.at(i).IDENTI) ? QLatin1Char('1') : QLatin1Char('0'));
    return states;
}

} // namespace Attributes

using namespace Attributes;

// --- the objects

TAttributeObject::TAttributeObject(ObjectType iType, bool iForDesigner, QWidget* iParent)
    : QFrame(iParent), m_type(iType), m_forDesigner(iForDesigner)
{
    // The frame holds a single control that fills it without margins, so position and size of the
    // frame are those of the visible object, and ToRow can store them directly.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    switch (iType) {
    case ObjectType::otLabel: {
        auto* label = new QLabel(QStringLiteral("Text"), this);
        // The start text is also kept in m_caption, since ToRow stores that member and not the
        // text of the label.
        m_caption = QStringLiteral("Text");
        m_color = Attributes::clBtnFace;
        m_control = label;
        break;
    }
    case ObjectType::otLine: {
        auto* line = new TtrLine(this);
        m_color = Attributes::clBlack;
        m_control = line;
        break;
    }
    case ObjectType::otPict: {
        auto* picture = new QLabel(this);
        picture->setScaledContents(true);
        picture->setContextMenuPolicy(Qt::NoContextMenu);
        picture->setFrameShape(QFrame::Box);
        m_control = picture;
        break;
    }
    case ObjectType::otText:
        m_control = new QLineEdit(this);
        break;
    case ObjectType::otDate: {
        auto* date = new QDateEdit(this);
        date->setCalendarPopup(true);
        m_control = date;
        break;
    }
    case ObjectType::otRadio: {
        auto* group = new QGroupBox(this);
        auto* buttons = new QVBoxLayout(group);
        buttons->setContentsMargins(4, 2, 4, 2);
        buttons->setSpacing(0);
        auto* exclusive = new QButtonGroup(group);
        // SetItems, Value, SetValueByUser and UpdateFromField look the button group up by this
        // name, so it has to stay the same in all of them.
        exclusive->setObjectName(QStringLiteral("Buttons"));
        // The signal comes from a click, by the user or through click(), and not from setChecked,
        // so showing a stored value does not write it back.
        connect(exclusive, &QButtonGroup::buttonClicked, this, Guarded([this](QAbstractButton*) {
            if (!m_updating)
                WriteValue(Value());
        }));
        m_control = group;
        break;
    }
    case ObjectType::otCombo: {
        auto* combo = new QComboBox(this);
        combo->setEditable(false);
        m_control = combo;
        break;
    }
    case ObjectType::otCheck: {
        auto* list = new QListWidget(this);
        list->setSortingEnabled(false);
        // Unlike a button click, itemChanged is also sent when code changes a check mark. Without
        // the m_updating test, filling the list or showing a stored value would write to the
        // dataset.
        connect(list, &QListWidget::itemChanged, this, Guarded([this](QListWidgetItem*) {
            if (!m_updating)
                WriteValue(Value());
        }));
        m_control = list;
        break;
    }
    }
    layout->addWidget(m_control);
    m_control->setObjectName(QStringLiteral("Control"));
    if (m_forDesigner) {
        // The designer gets every mouse event of the object.
        m_control->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Keyboard focus is refused as well, so that keys do not go to a control that is just
        // being arranged.
        m_control->setFocusPolicy(Qt::NoFocus);
    }
    // Both work on m_control and depend on the type, so they come after the control has been
    // created.
    ApplyColors();
    ApplyFont();
}

TAttributeObject::~TAttributeObject() = default;

// Binds the current field again on the new source. In CreateObject the field is still empty at
// this point, and the binding is made by the SetField call that follows.
void TAttributeObject::SetDataSource(TDataSource* iDataSource)
{
    m_dataSource = iDataSource;
    SetField(m_field);
}

// The field name is remembered even when nothing is bound, because the designer stores it through
// ToRow and LoadItems reads it.
void TAttributeObject::SetField(const QString& iField)
{
    m_field = iField;
    // Connections of an earlier binding are cut first; otherwise a second call would update the
    // control twice for each change and keep following the old dataset.
    for (auto& c : m_sourceConnections)
        disconnect(c);
    if (!IsDataObjectType(m_type) || m_forDesigner)
        return;
    const bool simple = m_type == ObjectType::otText || m_type == ObjectType::otDate || m_type == ObjectType::otCombo;
    // An existing binding is removed even if no new one follows, so an empty field or a missing
    // source leaves the control unbound.
    if (simple) {
        if (TDBBinding* old = TDBBinding::Of(m_control))
            delete old;
        if (m_dataSource && !m_field.isEmpty()) {
            TDBBinding* binding = TDBBinding::Bind(m_control, m_dataSource, m_field);
            // The dialog stores the row on OK, not at every change.
            binding->PostChangeMessage = false;
        }
        return;
    }
    TDataSet* ds = m_dataSource ? m_dataSource->DataSet() : nullptr;
    if (!ds)
        return;
    // Radio and check objects follow the dataset themselves: on a change of the current row, on a
    // reset of the data, and on a change of their own column. The name comparison ignores case.
    m_sourceConnections[0] = connect(ds, &TDataSet::currentChanged, this, [this] { UpdateFromField(); });
    m_sourceConnections[1] = connect(ds, &TDataSet::dataReset, this, [this] { UpdateFromField(); });
    m_sourceConnections[2] = connect(ds, &TDataSet::fieldChanged, this, [this](TField* f) {
        if (f && f->FieldName.compare(m_field, Qt::CaseInsensitive) == 0)
            UpdateFromField();
    });
    // The connections report later changes, so the present value is fetched once here.
    UpdateFromField();
}

// The caption is visible on labels and radio groups; for other types it is just remembered. A
// label is resized to its text, so the size from its layout row lasts until ApplyRow sets the
// caption.
void TAttributeObject::SetCaption(const QString& iCaption)
{
    m_caption = iCaption;
    if (auto* label = qobject_cast<QLabel*>(m_control); label && m_type == ObjectType::otLabel) {
        label->setText(iCaption);
        adjustSize();
    } else if (auto* group = qobject_cast<QGroupBox*>(m_control))
        group->setTitle(iCaption);
}

// For a line this is the colour of the line itself, for editors the background; a label remembers
// it without showing it.
void TAttributeObject::SetColor(int iColor)
{
    m_color = iColor;
    ApplyColors();
}

void TAttributeObject::SetFontName(const QString& iName)
{
    m_fontName = iName;
    ApplyFont();
}

void TAttributeObject::SetFontSize(int iSize)
{
    m_fontSize = iSize;
    ApplyFont();
}

void TAttributeObject::SetFontColor(int iColor)
{
    m_fontColor = iColor;
    ApplyColors();
}

void TAttributeObject::SetFontBold(bool iOn)
{
    m_fontBold = iOn;
    ApplyFont();
}

void TAttributeObject::SetFontUnderline(bool iOn)
{
    m_fontUnderline = iOn;
    ApplyFont();
}

// Builds the font anew from the members each time, so the setters can be called in any order.
void TAttributeObject::ApplyFont()
{
    if (m_type == ObjectType::otLine || m_type == ObjectType::otPict)
        return;
    QFont font = QWidget::font();
    // An empty or unknown name keeps the default family.
    if (!m_fontName.trimmed().isEmpty())
        font.setFamilies({m_fontName.trimmed(), QFont().family()});
    else
        font.setFamily(QFont().family());
    // A size of 0 or less, as a null FNTSIZ is read, means the default size of the application.
    font.setPointSize(m_fontSize > 0 ? m_fontSize : QFont().pointSize());
    font.setBold(m_fontBold);
    font.setUnderline(m_fontUnderline);
    m_control->setFont(font);
    if (m_type == ObjectType::otLabel)
        adjustSize();
}

// For a line just the line colour counts, and a picture has no colours. For the others the font
// colour goes into three palette roles, because label, editor and button-like controls draw their
// text with different ones.
void TAttributeObject::ApplyColors()
{
    if (auto* line = qobject_cast<TtrLine*>(m_control)) {
        line->SetLineColor(TColor(m_color));
        return;
    }
    if (m_type == ObjectType::otPict)
        return;
    QPalette p = m_control->palette();
    const QColor back = ColorOfNumber(m_color);
    const QColor text = ColorOfNumber(m_fontColor);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    if (m_type != ObjectType::otLabel) { // a label is transparent
        p.setColor(QPalette::Base, back);
        p.setColor(QPalette::Window, back);
        p.setColor(QPalette::Button, back);
        // Automatic background filling is turned on for the radio group alone and off for the
        // other data controls.
        m_control->setAutoFillBackground(m_type == ObjectType::otRadio);
    }
    m_control->setPalette(p);
}

// The picture format is detected from the data itself, whatever the parameter name says. Empty
// data or data that cannot be decoded clears the picture, so no earlier image stays visible.
void TAttributeObject::SetPicture(const QByteArray& iJpeg)
{
    auto* label = qobject_cast<QLabel*>(m_control);
    if (!label || m_type != ObjectType::otPict)
        return;
    QPixmap picture;
    if (!iJpeg.isEmpty() && picture.loadFromData(iJpeg))
        label->setPixmap(picture);
    else
        label->clear();
}

// True when an image is really shown; a picture number whose data could not be loaded does not
// count.
bool TAttributeObject::HasPicture() const
{
    auto* label = qobject_cast<QLabel*>(m_control);
    return label && m_type == ObjectType::otPict && !label->pixmap().isNull();
}

// Replaces the choices of a combo, radio or check object and then shows the stored value again.
// The controls report changes while they are being filled, so m_updating is set to keep those from
// being written to the row.
void TAttributeObject::SetItems(const QList<TChoiceItem>& iItems)
{
    m_updating = true;
    m_items = iItems;
    if (auto* combo = qobject_cast<QComboBox*>(m_control)) {
        combo->clear();
        // Combo and radio start with an entry for no choice whose value is "-1". A check list has
        // none, as no mark at all already says so.
        combo->addItem(TextNone, QStringLiteral("-1"));
        for (const TChoiceItem& item : iItems)
            combo->addItem(item.FLDTXT, QString::number(item.IDENTI));
    } else if (auto* group = qobject_cast<QGroupBox*>(m_control)) {
        auto* buttons = group->findChild<QButtonGroup*>(QStringLiteral("Buttons"));
        // The loop runs over the copy that buttons() returns, so removing and deleting buttons
        // inside it is allowed.
        for (QAbstractButton* b : buttons->buttons()) {
            buttons->removeButton(b);
            delete b;
        }
        // The value rides on the button (an id of -1 would be renumbered).
        const auto add = [&](const QString& caption, int value) {
            auto* b = new QRadioButton(caption, group);
            b->setProperty("Value", QString::number(value));
            if (m_forDesigner)
                b->setFocusPolicy(Qt::NoFocus);
            group->layout()->addWidget(b);
            buttons->addButton(b);
        };
        add(TextNone, -1);
        for (const TChoiceItem& item : iItems)
            add(item.FLDTXT, item.IDENTI);
    } else if (auto* list = qobject_cast<QListWidget*>(m_control)) {
        list->clear();
        // Items beyond MaxCheckItems are cut off here too, so the list shows exactly the items
        // that ChosenItems and StatesOf take into account.
        m_items = iItems.mid(0, MaxCheckItems);
        for (const TChoiceItem& item : std::as_const(m_items)) {
            auto* entry = new QListWidgetItem(item.FLDTXT, list);
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(Qt::Unchecked);
        }
    }
    // This has to come before the refresh below, because UpdateFromField returns at once while the
    // flag is set and the new choices would stay without the stored selection.
    m_updating = false;
    if (TDBBinding* binding = TDBBinding::Of(m_control))
        binding->UpdateEditor();
    else
        UpdateFromField();
}

// For combo and radio the entry for no choice is included, so there is one caption more than there
// are items. Types without choices give an empty list.
QStringList TAttributeObject::ItemCaptions() const
{
    QStringList captions;
    if (auto* combo = qobject_cast<QComboBox*>(m_control)) {
        for (int i = 0; i < combo->count(); ++i)
            captions.append(combo->itemText(i));
    } else if (auto* group = qobject_cast<QGroupBox*>(m_control)) {
        for (QAbstractButton* b : group->findChild<QButtonGroup*>(QStringLiteral("Buttons"))->buttons())
            captions.append(b->text());
    } else if (auto* list = qobject_cast<QListWidget*>(m_control)) {
        for (int i = 0; i < list->count(); ++i)
            captions.append(list->item(i)->text());
    }
    return captions;
}

// The value in the form in which it is stored: plain text, a date as yyyy-MM-dd, the item number
// for combo and radio, and a states string such as "0101" for a check list. Labels, lines and
// pictures give an empty text.
QString TAttributeObject::Value() const
{
    if (auto* le = qobject_cast<QLineEdit*>(m_control))
        return le->text();
    // A date editor cannot be without a date, so its minimum date stands for an empty value.
    if (auto* de = qobject_cast<QDateEdit*>(m_control))
        return de->date() == de->minimumDate() ? QString() : de->date().toString(Qt::ISODate);
    if (auto* combo = qobject_cast<QComboBox*>(m_control))
        return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
    if (auto* group = qobject_cast<QGroupBox*>(m_control)) {
        auto* buttons = group->findChild<QButtonGroup*>(QStringLiteral("Buttons"));
        // Empty means that no option is marked, which differs from "-1", where the option for no
        // choice is marked.
        return buttons->checkedButton() ? buttons->checkedButton()->property("Value").toString() : QString();
    }
    if (auto* list = qobject_cast<QListWidget*>(m_control)) {
        QString states;
        for (int i = 0; i < list->count(); ++i)
            states.append(list->item(i)->checkState() == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0'));
        return states;
    }
    return QString();
}

// Enters a value as if the user had typed or clicked it, so that it takes the same way into the
// dataset. It expects the form that Value returns.
void TAttributeObject::SetValueByUser(const QString& iValue)
{
    if (auto* le = qobject_cast<QLineEdit*>(m_control)) {
        le->setText(iValue);
        // setText clears the modified mark and does not send editingFinished, so both are supplied
        // here.
        le->setModified(true);
        emit le->editingFinished();
    } else if (auto* de = qobject_cast<QDateEdit*>(m_control)) {
        de->setDate(iValue.isEmpty() ? de->minimumDate() : QDate::fromString(iValue, Qt::ISODate));
    } else if (auto* combo = qobject_cast<QComboBox*>(m_control)) {
        // A value that is not among the entries gives -1, which leaves the combo without a
        // selection. The activated signal is sent by hand, because setCurrentIndex does not send
        // it.
        const int i = combo->findData(iValue);
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    } else if (auto* group = qobject_cast<QGroupBox*>(m_control)) {
        // An unknown value changes nothing. For a known one, click() sends the signal that the
        // constructor connected to WriteValue.
        if (QAbstractButton* b = OptionOf(group->findChild<QButtonGroup*>(QStringLiteral("Buttons")), iValue))
            b->click();
    } else if (auto* list = qobject_cast<QListWidget*>(m_control)) {
        // All marks are set with writing held back, then the complete states string is written
        // once; otherwise each changed mark would write an intermediate string.
        m_updating = true;
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(i < iValue.size() && iValue.at(i) == QLatin1Char('1') ? Qt::Checked
                                                                                              : Qt::Unchecked);
        m_updating = false;
        WriteValue(Value());
    }
}

// Takes a value from a radio or check object into the current row without posting it. Nothing
// happens while the dataset is closed, the column is missing or the object is disabled, as
// LoadObjects leaves it when there is no row to change.
void TAttributeObject::WriteValue(const QVariant& iValue)
{
    TDataSet* ds = m_dataSource ? m_dataSource->DataSet() : nullptr;
    if (!ds || !ds->Active() || m_field.isEmpty() || !isEnabled())
        return;
    TField* f = ds->FindField(m_field);
    if (!f)
        return;
    // The first change puts the row into edit state; further changes join the same edit.
    if (!ds->Editing())
        ds->Edit();
    // Setting the field sends fieldChanged, which would call UpdateFromField and reset the control
    // in the middle of its own change.
    m_updating = true;
    // A radio group without a marked option stores null instead of an empty text. The option for
    // no choice is different: it stores "-1".
    f->SetValue(iValue.toString().isEmpty() && m_type == ObjectType::otRadio ? QVariant() : iValue);
    m_updating = false;
}

// Shows the value of the field in the control. A closed dataset, an empty field name or a missing
// column counts as an empty value, which takes away the earlier selection instead of leaving it
// from the previous row.
void TAttributeObject::UpdateFromField()
{
    if (m_updating)
        return;
    TDataSet* ds = m_dataSource ? m_dataSource->DataSet() : nullptr;
    TField* f = ds && ds->Active() && !m_field.isEmpty() ? ds->FindField(m_field) : nullptr;
    const QString value = f ? f->AsString().trimmed() : QString();
    m_updating = true;
    if (auto* group = qobject_cast<QGroupBox*>(m_control)) {
        auto* buttons = group->findChild<QButtonGroup*>(QStringLiteral("Buttons"));
        // A number whose item no longer exists finds no button and is shown like an empty value,
        // with nothing marked.
        QAbstractButton* b = value.isEmpty() ? nullptr : OptionOf(buttons, value);
        if (b)
            b->setChecked(true);
        else if (QAbstractButton* checked = buttons->checkedButton()) {
            // An exclusive group does not let its marked button be unmarked, so exclusivity is
            // lifted for that one step.
            buttons->setExclusive(false);
            checked->setChecked(false);
            buttons->setExclusive(true);
        }
    } else if (auto* list = qobject_cast<QListWidget*>(m_control)) {
        // Characters beyond the end of the string count as "0": with "01" and three entries just
        // the second is marked, as for an item added after the value was stored.
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(i < value.size() && value.at(i) == QLatin1Char('1') ? Qt::Checked
                                                                                            : Qt::Unchecked);
    } else if (TDBBinding* binding = TDBBinding::Of(m_control)) {
        binding->UpdateEditor();
    }
    m_updating = false;
}

// Collects the layout of the object as it is now, position and size included, for WriteLayoutRows.
// Members that a type does not use keep the defaults of TLayoutRow.
TLayoutRow TAttributeObject::ToRow() const
{
    TLayoutRow r;
    r.FLDTYP = ObjectTypeName(m_type);
    r.OBJTOP = y();
    r.OBJLFT = x();
    r.OBJHEI = height();
    r.OBJWID = width();
    r.OBJCOL = m_color;
    switch (m_type) {
    case ObjectType::otLine:
        return r;
    case ObjectType::otPict:
        r.OBJCOL = 0;
        r.PICNUM = m_picNum;
        return r;
    case ObjectType::otLabel:
    case ObjectType::otRadio:
        r.CAPTIO = m_caption;
        break;
    default:
        break;
    }
    // Radio, text, date, combo and check objects name their column; a label has none.
    if (m_type != ObjectType::otLabel)
        r.FLDNAM = m_field;
    r.FNTNAM = m_fontName;
    r.FNTSIZ = m_fontSize;
    r.FNTCOL = m_fontColor;
    r.FNTBLD = m_fontBold;
    r.FNTUNL = m_fontUnderline;
    return r;
}

// The counterpart of ToRow for everything but position and size, which CreateObject has already
// set. For a picture it just takes over the number; the image follows with LoadImage.
void TAttributeObject::ApplyRow(const TLayoutRow& iRow)
{
    switch (m_type) {
    case ObjectType::otLine:
        SetColor(iRow.OBJCOL);
        return;
    case ObjectType::otPict:
        m_picNum = iRow.PICNUM;
        return;
    case ObjectType::otLabel:
    case ObjectType::otRadio:
        SetCaption(iRow.CAPTIO);
        break;
    default:
        break;
    }
    // The members are set directly, so that colours and font are each applied once and not again
    // for each single property.
    m_color = iRow.OBJCOL;
    m_fontColor = iRow.FNTCOL;
    ApplyColors();
    m_fontName = iRow.FNTNAM;
    m_fontSize = iRow.FNTSIZ;
    m_fontBold = iRow.FNTBLD;
    m_fontUnderline = iRow.FNTUNL;
    ApplyFont();
}

// --- the runtime

TGlobal_Attribute_Form::TGlobal_Attribute_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Global_Attribute_Form"));
}

TGlobal_Attribute_Form::~TGlobal_Attribute_Form()
{
    if (Global_Attribute_Form == this)
        Global_Attribute_Form = nullptr;
}

// Builds the objects of a card inside iParent. An owner that is a TAttributeDesigner selects
// design mode: positions snap to the grid, no data is bound and the objects are entered in the
// designer's list. With any other owner, or none, the objects edit the current row of iDataSource.
void TGlobal_Attribute_Form::LoadObjects(const QString& iREFTYP, int iFORNUM, QObject* iOwner, QWidget* iParent,
                                         TDataSource* iDataSource)
{
    // Remembered for later calls: SaveObjects writes under this kind, and LoadItems uses it while
    // no attribute set is active.
    iActiveREFTYP = iREFTYP;
    auto* designer = dynamic_cast<TAttributeDesigner*>(iOwner);
    if (designer)
        designer->DesignerObjects().clear();
    TDataSet* values = iDataSource ? iDataSource->DataSet() : nullptr;
    // A row being inserted counts as current even if the table is still empty.
    const bool rowCurrent =
        values && values->Active() && (values->State() == TDataSetState::dsInsert || !values->IsEmpty());
    const bool writable = values && values->CanModify();
    for (const TLayoutRow& row : ReadLayoutRows(MainTransaction(), CurrentMANDAT, iREFTYP, iFORNUM)) {
        ObjectType type;
        if (!ObjectTypeFromName(row.FLDTYP, &type))
            continue;
        TAttributeObject* object = CreateObject(type, iOwner, iParent, row.OBJLFT, row.OBJTOP, row.OBJWID, row.OBJHEI,
                                                designer != nullptr, iDataSource, row.FLDNAM);
        // This must come before LoadImage, which reads the picture number that ApplyRow sets.
        object->ApplyRow(row);
        if (type == ObjectType::otPict)
            LoadImage(object);
        // An object without a field, without a current row or on a source that cannot be modified
        // is shown disabled, and WriteValue refuses to write for it.
        if (!designer && IsDataObjectType(type))
            object->setEnabled(writable && rowCurrent && !row.FLDNAM.isEmpty());
        if (designer)
            designer->DesignerObjects().append(object);
    }
    // Pictures lie behind the other objects.
    for (TAttributeObject* o : iParent->findChildren<TAttributeObject*>(QString(), Qt::FindDirectChildrenOnly))
        if (o->Type() == ObjectType::otPict)
            o->lower();
}

// Returns null for a type outside the known range. The order inside matters: source and field are
// set before the items are loaded, because LoadItems looks them up by the field name.
TAttributeObject* TGlobal_Attribute_Form::CreateObject(ObjectType iObjectType, QObject* iOwner, QWidget* iParent,
                                                       int iX, int iY, int iWidth, int iHeight, bool iForDesigner,
                                                       TDataSource* iDataSource, const QString& iField)
{
    if (int(iObjectType) < 0 || int(iObjectType) > int(ObjectType::otCheck))
        return nullptr;
    auto* object = new TAttributeObject(iObjectType, iForDesigner, iParent);
    // The new object already belongs to iParent here and is counted, so the first one in an empty
    // parent is called Object1.
    object->setObjectName(QStringLiteral("Object%1").arg(iParent->children().size()));
    // In the designer the position is moved to the grid; width and height are taken as given in
    // both modes.
    const int x = iForDesigner ? SnapToGrid(iX) : iX;
    const int y = iForDesigner ? SnapToGrid(iY) : iY;
    object->setGeometry(x, y, iWidth, iHeight);
    TGlobal_Layout_Form::SetStyle(object);
    object->SetDataSource(iForDesigner ? nullptr : iDataSource);
    object->SetField(iField);
    // A combo shows no choices in the designer, so its items are read just for the dialog; radio
    // and check objects display theirs in both cases.
    if (iObjectType == ObjectType::otRadio || iObjectType == ObjectType::otCheck ||
        (iObjectType == ObjectType::otCombo && !iForDesigner))
        LoadItems(object);
    if (iObjectType == ObjectType::otPict)
        object->lower();
    // The control lets mouse events through to the frame, where this filter hands them to the
    // designer.
    if (iForDesigner && iOwner)
        if (auto* designer = dynamic_cast<TAttributeDesigner*>(iOwner))
            object->installEventFilter(designer->DesignerEventFilter());
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    object->show();
    return object;
}

// The active attribute set decides the kind, and the one from the last LoadObjects is the
// fallback. Without a field the item list is empty, and a radio group then offers just the option
// for no choice.
void TGlobal_Attribute_Form::LoadItems(TAttributeObject* iObject)
{
    if (!iObject)
        return;
    const QString kind = ActiveAttribute.RefType.isEmpty() ? iActiveREFTYP : ActiveAttribute.RefType;
    iObject->SetItems(iObject->Field().isEmpty() ? QList<TChoiceItem>()
                                                 : ReadChoiceItems(MainTransaction(), CurrentMANDAT, kind, iObject->Field()));
}

// Stores the objects as the layout of the card on which the card table stands, so that table must
// be on the edited card. The order of the list becomes OBJORD and with it the order of the next
// loading.
void TGlobal_Attribute_Form::SaveObjects(const QList<TAttributeObject*>& iObjects)
{
    IBTable* forms = ActiveAttribute.TabForms;
    if (!forms || !forms->Active() || forms->IsEmpty())
        return;
    const int fornum = forms->FieldByName(QStringLiteral("FORNUM"))->AsInteger();
    QList<TLayoutRow> rows;
    for (const TAttributeObject* o : iObjects)
        rows.append(o->ToRow());
    WriteLayoutRows(MainTransaction(), CurrentMANDAT, iActiveREFTYP, fornum, rows);
    // The rows were changed by separate statements, so the layout table is closed and does not go
    // on showing the old ones.
    if (ActiveAttribute.TabLayout)
        ActiveAttribute.TabLayout->Close();
}

// A negative picture number means no picture and needs no query. A number without a stored picture
// gives no data either, and in both cases SetPicture clears the image.
void TGlobal_Attribute_Form::LoadImage(TAttributeObject* iImage)
{
    if (!iImage)
        return;
    const QVariant data = iImage->PicNum() < 0
                              ? QVariant()
                              : IBSQL::SelectValue(MainTransaction(),
                                                   QStringLiteral("select PICTUR from T_AT00010 where MANDAT = :M "
                                                                  "and PICNUM = :P"),
                                                   {{QStringLiteral("M"), CurrentMANDAT},
                                                    {QStringLiteral("P"), iImage->PicNum()}});
    iImage->SetPicture(data.toByteArray());
}

// Refreshes the objects that show the given picture; those with other numbers keep their loaded
// image.
void TGlobal_Attribute_Form::ReloadImage(int iPICNUM, const QList<TAttributeObject*>& iObjects)
{
    for (TAttributeObject* o : iObjects)
        if (o->Type() == ObjectType::otPict && o->PicNum() == iPICNUM)
            LoadImage(o);
}

// Sets picture objects whose library entry is gone to -1 and clears them. Numbers of 0 and below
// are passed over, as they name no entry. The layout rows stay as they are until SaveObjects
// writes them.
void TGlobal_Attribute_Form::CheckImage(const QList<TAttributeObject*>& iObjects)
{
    for (TAttributeObject* o : iObjects) {
        if (o->Type() != ObjectType::otPict || o->PicNum() <= 0)
            continue;
        const bool exists = IBSQL::SelectValue(MainTransaction(),
                                               QStringLiteral("select count(*) from T_AT00010 where MANDAT = :M and "
                                                              "PICNUM = :P"),
                                               {{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("P"), o->PicNum()}})
                                .toInt() > 0;
        if (!exists) {
            o->SetPicNum(-1);
            o->SetPicture(QByteArray());
        }
    }
}

namespace Attributes {

// Turns a stored value into display text according to its field type. Null gives an empty text,
// which GetAttributeInfo can use to leave the field out.
QString OverviewValue(const QString& iFLDTYP, const QVariant& iValue, const QList<TChoiceItem>& iItems)
{
    if (!iValue.isValid() || iValue.isNull())
        return QString();
    if (iFLDTYP == QLatin1String("Decimal")) {
        QString text = QString::number(iValue.toDouble(), 'f', 2);
        // Trailing zeros go, then the point itself: 12.50 becomes 12.5 and 100.00 becomes 100. The
        // loop ends once the point is gone, so the zeros of 100 stay.
        while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
            text.chop(1);
        // The local decimal sign is put in last, because the loop above looks for a point.
        return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    }
    if (iFLDTYP == QLatin1String("Date"))
        return iValue.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QString text = iValue.toString().trimmed();
    // "-1" and the number of a deleted item match no entry and end in the empty text below, so no
    // choice looks the same as no value.
    if (iFLDTYP == QLatin1String("SelSingle")) {
        for (const TChoiceItem& item : iItems)
            if (QString::number(item.IDENTI) == text)
                return item.FLDTXT;
        return QString();
    }
    if (iFLDTYP == QLatin1String("SelMulti")) {
        QStringList texts;
        // With the items Red, Green and Blue, the states "101" give "Red; Blue".
        for (const TChoiceItem& item : ChosenItems(text, iItems))
            texts.append(item.FLDTXT);
        return texts.join(QLatin1String("; "));
    }
    return iValue.toString();
}

} // namespace Attributes

// Fills AttributeOverview for one address or contact of the active kind. The value row is read
// once with all its columns, then each field definition picks its column from it by name. Without
// an active kind the list stays empty.
void TGlobal_Attribute_Form::GetAttributeInfo(int iREFNUM, bool iDeleteEmpty)
{
    AttributeOverview.clear();
    const QString kind = ActiveAttribute.RefType;
    if (kind.isEmpty() || !MainTransaction())
        return;
    IBTransaction* tr = MainTransaction();
    IBSQL value(tr);
    // Table and key column depend on the kind and are put into the statement as text, since a
    // parameter can stand for a value but not for a name.
    value.SetSQL(QStringLiteral("select * from %1 A where A.MANDAT = :M and A.%2 = :K")
                     .arg(ValueTableOf(kind), KeyFieldOf(kind)));
    value.SetParam(QStringLiteral("M"), CurrentMANDAT);
    value.SetParam(QStringLiteral("K"), iREFNUM);
    value.ExecQuery();
    // Without a value row all values stay empty: the list then has just captions, or no entries at
    // all if iDeleteEmpty is set.
    const bool hasRow = value.Next();

    IBSQL fields(tr);
    // PARENT = -1 leaves out the choice items; the result is sorted by description and not by
    // column.
    fields.SetSQL(QStringLiteral("select distinct A.IDENTI, A.FLDNAM, A.FLDTYP, A.FLDTXT, A.FLDGRP from T_AT00002 A "
                                 "where A.MANDAT = :M and A.REFTYP = :R and A.PARENT = -1 "
                                 "and A.FLDTYP in ('Decimal','Text','Date','SelSingle','SelMulti') "
                                 "order by A.FLDTXT"));
    fields.SetParam(QStringLiteral("M"), CurrentMANDAT);
    fields.SetParam(QStringLiteral("R"), kind);
    fields.ExecQuery();
    while (fields.Next()) {
        TAttributeInfo info;
        info.FieldName = fields.Value(1).toString().trimmed();
        info.FieldType = fields.Value(2).toString().trimmed();
        info.Caption = fields.Value(3).toString();
        if (hasRow) {
            // A definition whose column the value table does not have is treated like a null
            // value.
            const int column = value.FieldIndex(info.FieldName);
            const QVariant v = column >= 0 ? value.Value(column) : QVariant();
            const bool choice = info.FieldType.startsWith(QLatin1String("Sel"));
            // The items are read just for choice fields that hold something, which saves a query
            // for each empty one.
            info.Value = OverviewValue(info.FieldType, v,
                                       choice && !v.toString().trimmed().isEmpty()
                                           ? ReadChoiceItems(tr, CurrentMANDAT, kind, info.FieldName)
                                           : QList<TChoiceItem>());
        }
        if (!iDeleteEmpty || !info.Value.isEmpty())
            AttributeOverview.append(info);
    }
    fields.Close();
    value.Close();
}

// Fills iTable, which needs the fields Caption and Value, with the non-empty attributes. A memory
// table is emptied first; in another dataset the rows are added to those it has.
void ShowAttributeOverview(TDataSet* iTable, bool iContacts, int iREFNUM)
{
    if (auto* memory = qobject_cast<TMemTable*>(iTable))
        memory->EmptyTable();
    // The switch has to come before GetAttributeInfo, which takes table and key column from the
    // active set. The set stays switched afterwards.
    if (iContacts)
        SetAttributeContextContact();
    else
        SetAttributeContextAddress();
    if (!Global_Attribute_Form)
        return;
    Global_Attribute_Form->GetAttributeInfo(iREFNUM, true);
    for (const TAttributeInfo& info : std::as_const(AttributeOverview)) {
        iTable->Append();
        iTable->FieldByName(QStringLiteral("Caption"))->SetValue(info.Caption);
        iTable->FieldByName(QStringLiteral("Value"))->SetValue(info.Value);
        iTable->Post();
    }
    // Appending leaves the table on its last row, so it is put back to the first.
    iTable->First();
}

// --- start values ------------------------------------------------------------

namespace {
void ResetAttributeOverview() { AttributeOverview.clear(); }
// Registered at program start through the initializer, under the same name as the reset of the
// active attribute set, so the overview of one run does not reach the next.
const bool AttributeResetAdded = kc::platform::AddGlobalsReset("addresses", &ResetAttributeOverview);
} // namespace
