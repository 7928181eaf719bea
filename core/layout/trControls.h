#pragma once
// The program's own panel and line controls: the collapsible side panel of
// action links that list windows carry at their right edge (TtrFunctionPanel),
// its header strip (TtrHeaderPanel) and the thin separator line of dialogs
// and attribute cards (TtrLine).
//
// Colours are TColor values of the window style (core/util/LayoutColors.h),
// turned into Qt colours only when painting.
#include "core/layout/Global_Layout.h"
#include "platform/forms/TranslatedControl.h"

#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QWidget>

class QTextBrowser;

// The header strip of a function panel: paints the caption and an open
// (cross) or closed (triangles) sign and reports clicks.
class TtrHeaderPanel : public QWidget {
    Q_OBJECT
public:
    explicit TtrHeaderPanel(QWidget* parent = nullptr);

    bool Opened() const { return m_opened; }
    void SetOpened(bool on);
    QString HeaderCaption() const { return m_caption; }
    void SetHeaderCaption(const QString& caption);
    TColor HeaderColor() const { return m_headerColor; }
    void SetHeaderColor(TColor color);
    TColor LineColor() const { return m_lineColor; }
    void SetLineColor(TColor color);

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_opened = true;
    QString m_caption;
    TColor m_headerColor = clHighlight;
    TColor m_lineColor = clHighlight;
};

// The collapsible side panel: a header strip with the caption "Funktionen"
// over the window's links. A click on the header collapses the panel to a
// strip 18 wide (every other child hidden) and opens it again (the children
// get back the visibility they had).
//
// The links are one HTML text of groups and links (AddGroup, AddLink); a
// link's picture "idx:n" is picture n of Images; every click on a link
// reports the link's anchor through AnchorClick, which the window connects
// to its one handler AdvFunctionPanelAnchorClick.
class TtrFunctionPanel : public QWidget, public TTranslatedControl {
    Q_OBJECT
public:
    // The header caption; the links below are walked as usual.
    void TranslateOwnTexts() override;
    static constexpr int CollapsedWidth = 18;

    explicit TtrFunctionPanel(QWidget* parent = nullptr);

    bool Opened() const { return m_opened; }
    void SetOpened(bool on);
    int OpenedWidth() const { return m_openedWidth; }
    // Sets the panel's width at once, also while collapsed.
    void SetOpenedWidth(int width);
    QString HeaderCaption() const { return m_header->HeaderCaption(); }
    void SetHeaderCaption(const QString& caption);
    int HeaderHeight() const { return m_headerHeight; }
    // Takes effect at once while open, otherwise at the next opening.
    void SetHeaderHeight(int height);
    TColor HeaderColor() const { return m_header->HeaderColor(); }
    void SetHeaderColor(TColor color);
    TColor LineColor() const { return m_lineColor; }
    void SetLineColor(TColor color);
    // The panel's background (the windows set ColorLight).
    TColor Color() const { return m_color; }
    void SetColor(TColor color);

    TtrHeaderPanel* HeaderPanel() const { return m_header; }
    // The view of the links, named "AdvFunctionPanel".
    QTextBrowser* Links() const { return m_links; }

    // Pictures of the links ("idx:n" is Images[n]).
    void SetImages(const QList<QPixmap>& images);
    // Appends a group heading, then links below it; captions are translated.
    void AddGroup(const QString& caption);
    void AddLink(int imageIndex, const QString& anchor, const QString& caption);
    // One link of a window's panel: its group, picture, anchor and caption;
    // a link not shown is left out (its group's heading stays).
    struct TLink {
        const char* Group;
        int ImageIndex;
        const char* Anchor;
        const char* Caption;
        bool Shown = true;
    };
    // Appends the links in order, a group heading wherever the group
    // changes.
    void AddLinks(const QList<TLink>& links);
    // The groups "System" (pictures 0 and 1: "Print", "Export"; the group
    // empty without withPrint) and "Ansicht" (pictures 2 to 4: "EditFields",
    // "ShowRecord", "Find") that the list windows begin with.
    void AddListViewLinks(bool withPrint = true);
    // Removes every group and link.
    void ClearLinks();
    // The HTML text of the groups and links (the last link without "<BR>").
    QString Html() const;

    // Switches between open and collapsed (the header's click).
    void Toggle() { SetOpened(!m_opened); }

signals:
    void AnchorClick(const QString& anchor);
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct TObjectVisible {
        QWidget* TheObject;
        bool Visible;
    };
    void Arrange();
    void UpdateLinks();

    TtrHeaderPanel* m_header;
    QTextBrowser* m_links;
    bool m_opened = true;
    int m_openedWidth = 185;
    int m_headerHeight = 18;
    // The header strip's height while open (HeaderHeight as of the last opening).
    int m_stripHeight = 18;
    TColor m_lineColor = clHighlight;
    TColor m_color = clInactiveCaptionText;
    QList<TObjectVisible> m_saved;
    QString m_html;
};

// A thin line along the top edge; the label's caption is never drawn.
class TtrLine : public QLabel, public TTranslatedControl {
    Q_OBJECT
public:
    // A line has no text to translate.
    void TranslateOwnTexts() override {}
    explicit TtrLine(QWidget* parent = nullptr);

    TColor LineColor() const { return m_lineColor; }
    void SetLineColor(TColor color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor m_lineColor = clBlack;
};
