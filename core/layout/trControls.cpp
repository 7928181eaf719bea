/*
 * Paints and runs a side panel of links that folds into a narrow strip, its header, and a thin
 * separator line. The panel collects its groups and links as HTML in m_html and hands the whole
 * text to an inner text browser after each change; the browser asks back for the link pictures
 * through "idx:" addresses. A click on a link leaves the panel as a signal with the anchor's text,
 * and a click on the header folds or unfolds the panel. Folding records which children were shown,
 * so that unfolding can restore them.
 */
#include "core/layout/trControls.h"

#include "core/language/Global_Language.h"
#include "core/layout/Icons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QTextBrowser>
#include <QUrl>

namespace {

// A vertical line one pixel wide along the left edge.
void PaintLeftLine(QPainter& painter, const QWidget* widget, TColor color)
{
    painter.setPen(QPen(ColorToQColor(color), 1));
    painter.drawLine(0, 0, 0, widget->height());
}

// The picture of a link by the action its anchor names ("DateNew", "Print",
// "ToDoDelete" ...): the action first, then the kind of record.
QPixmap AnchorPicture(const QString& anchor)
{
    static const struct {
        const char* Part;
        const char* Icon;
    } pictures[] = {{"Print", "document-multiple"}, {"Export", "document-export"}, {"EditFields", "configure"},
                    {"ShowRecord", "document-properties"}, {"Find", "view-list-details"}, {"New", "text-x-generic"},
                    {"Insert", "text-x-generic"}, {"Edit", "settings-configure"}, {"Delete", "document-close"},
                    {"Update", "view-refresh"}, {"Exit", "application-exit"}, {"Filter", "view-list-tree"},
                    {"Expand", "view-list-tree"}, {"Report", "view-statistics"}, {"Accept", "view-task"},
                    {"User", "system-users"}, {"GoTo", "view-calendar-day"}, {"ToDo", "view-task"},
                    {"Date", "view-calendar"}, {"Folder", "folder"}, {"Mail", "mail-message"},
                    {"SendReceive", "mail-send"}, {"VCard", "x-office-address-book"}, {"Copy", "document-multiple"},
                    {"Campaign", "view-conversation-balloon"}, {"Right", "object-locked"}};
    for (const auto& p : pictures)
        if (anchor.contains(QLatin1String(p.Part)))
            return ProgramIcon(QLatin1String(p.Icon)).pixmap(16, 16);
    return ProgramIcon(QStringLiteral("text-x-generic")).pixmap(16, 16);
}

// The link view: resolves the pictures "idx:n" from the panel's images, else
// by the link's anchor ("idx:n?anchor").
class TFunctionLinks : public QTextBrowser {
public:
    explicit TFunctionLinks(QWidget* parent) : QTextBrowser(parent) {}
    QList<QPixmap> Images;

    QVariant loadResource(int type, const QUrl& name) override
    {
        // In "idx:3?Find" the path is "3" and the query is "Find". The index counts only if it is
        // a number within Images; otherwise the query picks the picture.
        if (type == QTextDocument::ImageResource && name.scheme() == QLatin1String("idx")) {
            bool ok = false;
            const int index = name.path().toInt(&ok);
            if (ok && index >= 0 && index < Images.size())
                return Images.at(index);
            // A window without its own pictures: the program's picture of
            // the link's action.
            return name.hasQuery() ? QVariant(AnchorPicture(name.query())) : QVariant();
        }
        return QTextBrowser::loadResource(type, name);
    }
};

} // namespace

// ------------------------------------------------------------ TtrHeaderPanel

TtrHeaderPanel::TtrHeaderPanel(QWidget* parent) : QWidget(parent), m_caption(QStringLiteral("Funktionen"))
{
    setCursor(Qt::PointingHandCursor);
}

void TtrHeaderPanel::SetOpened(bool on)
{
    m_opened = on;
    update();
}

void TtrHeaderPanel::SetHeaderCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void TtrHeaderPanel::SetHeaderColor(TColor color)
{
    m_headerColor = color;
    update();
}

void TtrHeaderPanel::SetLineColor(TColor color)
{
    m_lineColor = color;
    update();
}

void TtrHeaderPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor headerColor = ColorToQColor(m_headerColor);
    painter.fillRect(rect(), headerColor);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);

    if (m_opened) {
        painter.drawText(QRect(4, 2, width() - 4, height() - 2), Qt::AlignLeft | Qt::AlignTop, m_caption);
    } else {
        // Turned by 270 degrees, running down the strip from (width, 20).
        painter.save();
        // After the shift and the turn, x runs down the strip and y runs from the right edge to
        // the left. The text box therefore takes its length from the widget's height, less the 20
        // pixels kept for the sign, and its height from the widget's width.
        painter.translate(width(), 20);
        painter.rotate(90);
        painter.drawText(QRect(0, 0, qMax(height() - 20, 0), width()), Qt::AlignLeft | Qt::AlignTop, m_caption);
        painter.restore();
    }

    // The sign in the box (width - 12, 5) .. (width - 4, 13).
    const int left = width() - 12, top = 5, right = width() - 4, bottom = 13;
    if (m_opened) {
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(left, top, right, bottom);
        painter.drawLine(left, bottom, right, top);
    } else {
        // Three triangles, each one pixel smaller on every side, lie inside one another and form
        // an arrow that points left, the direction in which the panel unfolds.
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(headerColor);
        for (int i = 0; i < 3; ++i)
            painter.drawPolygon(QPolygon({QPoint(right - 2 - i, 5 + i), QPoint(left + 2 + i, 9),
                                          QPoint(right - 2 - i, 13 - i)}));
    }
    // Painted last, so that neither the fill nor the caption covers it.
    PaintLeftLine(painter, this, m_lineColor);
}

void TtrHeaderPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Counts only when the button is released over the header; dragging off before letting go
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

// ---------------------------------------------------------- TtrFunctionPanel

TtrFunctionPanel::TtrFunctionPanel(QWidget* parent) : QWidget(parent)
{
    m_header = new TtrHeaderPanel(this);
    m_header->setObjectName(QStringLiteral("HeaderPanel"));
    connect(m_header, &TtrHeaderPanel::Click, this, &TtrFunctionPanel::Toggle);

    auto* links = new TFunctionLinks(this);
    links->setObjectName(QStringLiteral("AdvFunctionPanel"));
    links->setFrameShape(QFrame::NoFrame);
    // The browser must not follow links itself: an anchor such as "Find" names an action, not a
    // page, and loading it would replace the list of links.
    links->setOpenLinks(false);
    links->setOpenExternalLinks(false);
    connect(links, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { emit AnchorClick(url.toString()); });
    m_links = links;

    setFixedWidth(m_openedWidth);
    UpdateLinks();
    Arrange();
}

// Does nothing when the state is unchanged; a second folding would otherwise record all children
// as hidden, and unfolding could not bring them back.
void TtrFunctionPanel::SetOpened(bool on)
{
    if (on == m_opened)
        return;
    if (on) {
        // Takes up a header height that was set while the panel was folded.
        m_stripHeight = m_headerHeight;
        setFixedWidth(m_openedWidth);
        // The saved pointers may outlive their widgets, so each is looked up among the present
        // children before it is used.
        for (const TObjectVisible& saved : std::as_const(m_saved))
            if (saved.TheObject != m_header && children().contains(saved.TheObject))
                saved.TheObject->setVisible(saved.Visible);
    } else {
        setFixedWidth(CollapsedWidth);
        m_header->raise();
        m_saved.clear();
        // Asks isHidden and not isVisible: before the panel's window is shown, isVisible is false
        // for every child, and all of them would be saved as hidden. Child windows are left out,
        // as they do not take up room in the panel.
        for (QObject* child : children())
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
                m_saved.append({w, !w->isHidden()});
        for (const TObjectVisible& saved : std::as_const(m_saved))
            if (saved.TheObject != m_header)
                saved.TheObject->hide();
    }
    // The width was changed above while m_opened still had its old value, so a resize in between
    // may have arranged the children for the old state. Arrange must run again after the switch.
    m_opened = on;
    Arrange();
    m_header->SetOpened(on);
    update();
}

void TtrFunctionPanel::SetOpenedWidth(int width)
{
    m_openedWidth = width;
    setFixedWidth(width);
    Arrange();
    update();
}

void TtrFunctionPanel::TranslateOwnTexts() { SetHeaderCaption(TranslateText(HeaderCaption())); }

void TtrFunctionPanel::SetHeaderCaption(const QString& caption)
{
    m_header->SetHeaderCaption(caption);
    update();
}

void TtrFunctionPanel::SetHeaderHeight(int height)
{
    m_headerHeight = height;
    // While folded, the header fills the whole strip, so the height is only kept for the next
    // unfolding.
    if (m_opened) {
        m_stripHeight = height;
        Arrange();
    }
    update();
}

void TtrFunctionPanel::SetHeaderColor(TColor color)
{
    m_header->SetHeaderColor(color);
    update();
}

void TtrFunctionPanel::SetLineColor(TColor color)
{
    m_lineColor = color;
    m_header->SetLineColor(color);
    update();
}

void TtrFunctionPanel::SetColor(TColor color)
{
    m_color = color;
    UpdateLinks();
    update();
}

void TtrFunctionPanel::SetImages(const QList<QPixmap>& images)
{
    // The cast relies on the constructor, which sets m_links to a TFunctionLinks.
    static_cast<TFunctionLinks*>(m_links)->Images = images;
    UpdateLinks();
}

void TtrFunctionPanel::AddGroup(const QString& caption)
{
    m_html += QStringLiteral("<BR><B> ") + TranslateText(caption) + QStringLiteral("</B><HR><BR>");
    UpdateLinks();
}

void TtrFunctionPanel::AddListViewLinks(bool withPrint)
{
    AddGroup(QStringLiteral("System"));
    if (withPrint) {
        AddLink(0, QStringLiteral("Print"), QStringLiteral("Drucken"));
        AddLink(1, QStringLiteral("Export"), QStringLiteral("Exportieren"));
    }
    AddGroup(QStringLiteral("Ansicht"));
    AddLink(2, QStringLiteral("EditFields"), QStringLiteral("Anpassen"));
    AddLink(3, QStringLiteral("ShowRecord"), QStringLiteral("Datensatz zeigen"));
    AddLink(4, QStringLiteral("Find"), QStringLiteral("Suchen"));
}

void TtrFunctionPanel::AddLink(int imageIndex, const QString& anchor, const QString& caption)
{
    // The anchor goes in twice, as the link's target and as the query that picks a replacement
    // picture: 4, "Find" and "Suchen" give the address "idx:4?Find" and a link to "Find". The
    // caption is appended after the places are filled, so a percent sign in it is left alone.
    m_html += QStringLiteral(" <IMG src=\"idx:%1?%2\"> <A href=\"%2\">").arg(imageIndex).arg(anchor)
        + TranslateText(caption) + QStringLiteral("</A><BR>");
    UpdateLinks();
}

void TtrFunctionPanel::AddLinks(const QList<TLink>& links)
{
    const char* group = nullptr;
    for (const TLink& link : links) {
        // A heading is written whenever the group differs from that of the link before, shown or
        // not. Links of one group must therefore stand together: the groups A, A, B, A give three
        // headings. A group whose links are all hidden still gets its heading.
        if (!group || qstrcmp(group, link.Group) != 0)
            AddGroup(QString::fromUtf8(link.Group));
        group = link.Group;
        if (link.Shown)
            AddLink(link.ImageIndex, QString::fromUtf8(link.Anchor), QString::fromUtf8(link.Caption));
    }
}

void TtrFunctionPanel::ClearLinks()
{
    m_html.clear();
    UpdateLinks();
}

QString TtrFunctionPanel::Html() const
{
    // Drops the four characters of the final "<BR>" after a link, which would leave an empty line
    // at the end. m_html itself keeps the break, so the next link added still starts on its own
    // line.
    static const QString lastBreak = QStringLiteral("</A><BR>");
    return m_html.endsWith(lastBreak) ? m_html.chopped(4) : m_html;
}

void TtrFunctionPanel::UpdateLinks()
{
    QPalette palette = m_links->palette();
    palette.setColor(QPalette::Base, ColorToQColor(m_color));
    m_links->setPalette(palette);
    // Set anew so that changed pictures are loaded again.
    m_links->setHtml(Html());
}

void TtrFunctionPanel::Arrange()
{
    if (m_opened) {
        m_header->setGeometry(0, 0, width(), m_stripHeight);
        // Starts at x 1 to leave the panel's left line uncovered. A panel of 150 by 400 with a
        // strip of 20 gives the links 149 by 380; qMax keeps the size from going negative in a
        // very small panel.
        m_links->setGeometry(1, m_stripHeight, qMax(width() - 1, 0), qMax(height() - m_stripHeight, 0));
    } else {
        // The links need no place here, since SetOpened has hidden them.
        m_header->setGeometry(width() - CollapsedWidth, 0, CollapsedWidth, height());
    }
}

void TtrFunctionPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorToQColor(m_color));
    PaintLeftLine(painter, this, m_lineColor);
}

void TtrFunctionPanel::resizeEvent(QResizeEvent*) { Arrange(); }

void TtrFunctionPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

// ------------------------------------------------------------------- TtrLine

TtrLine::TtrLine(QWidget* parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TtrLine::SetLineColor(TColor color)
{
    m_lineColor = color;
    update();
}

// The height of 9 holds the line at the top and the space below it. The width of 0 sets no
// minimum; the expanding size policy lets a layout stretch the line.
QSize TtrLine::sizeHint() const { return QSize(0, 9); }

QSize TtrLine::minimumSizeHint() const { return QSize(0, 9); }

// QLabel's own painting is not called, so a text or picture set on the label does not appear.
void TtrLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(ColorToQColor(m_lineColor));
    painter.drawLine(0, 0, width(), 0);
}
