#pragma once
// The card designer "Karten Designer": a modal window in which the user lays
// out one attribute card. A surface of the card's size holds labels, lines,
// pictures and the five kinds of inputs; they are placed with the tools of
// the object toolbar, moved and resized with the mouse, selected singly, by
// Shift-click or by a rubber band, moved by one pixel with Ctrl and an arrow
// key, and bound to fields in the object properties dialog (a double click).
// The floating library panel "Bibliothek" manages the tenant's pictures.
// "Speichern" writes the card row and replaces the card's objects.
//
// Calling protocol: the caller switches the attribute set, puts the card
// table on the card, creates the window, calls LoadCard and shows it
// modally. F8 closes; after a change the window asks "Änderungen
// speichern?" first.
#include "addresses/attributes/Global_Attribute.h"
#include "platform/forms/Forms.h"

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QToolBar;
class TDesignSurface;
class TGridTableView;

class TGlobal_AttributeCardEdit_Form : public TDialogForm, public TAttributeDesigner {
    Q_OBJECT
public:
    explicit TGlobal_AttributeCardEdit_Form(QWidget* parent = nullptr);
    ~TGlobal_AttributeCardEdit_Form() override;

    // Loads the current row of the card table of the active attribute set.
    void LoadCard();

    // --- TAttributeDesigner
    QList<TAttributeObject*>& DesignerObjects() override { return iObjects; }
    QObject* DesignerEventFilter() override;

    // All objects of the card in creation order (the order they are saved).
    QList<TAttributeObject*> iObjects;
    // The selected objects, in the order they were selected.
    QList<TAttributeObject*> SelectedObjects() const;
    bool iRecordChanged = false;
    QString iFORTXT;
    bool iISACTI = true;
    // Moving, resizing and the rubber band follow the 10-pixel grid.
    bool iGRACTI = true;
    // The surface colour as a colour number.
    int iFORCOL = Attributes::clBtnFace;
    void SetGridAlignment(bool iOn);
    void SetCardColor(int iColor);

    QMenuBar* MainMenu;
    QToolBar* ToolBarObjects;
    QScrollArea* ScrollBox;
    // The card: its size is the card's size, its area the drawing surface.
    TDesignSurface* PanelCard;
    QStatusBar* StatusBar;
    QList<QLabel*> StatusPanels;
    QDockWidget* DockPanelLibrary;
    QTabWidget* PageLibrary;
    TGridTableView* GridPict;
    QPushButton* BitBtnPictExtras;

    // Menu "System", "Bearbeiten", "Ansicht".
    QAction* ActionSave;
    QAction* ActionProperties;
    QAction* ActionClose;
    QAction* ActionDelete;
    QAction* ActionSelectAll;
    QAction* ActionGrid;
    QAction* ActionLibrary;
    // The object toolbar: "Auswahl" and one placing tool per object kind.
    QAction* ToolSelect;
    QAction* ToolFor(ObjectType iType) const;
    // The library menu: "Neu", "Ändern", "Löschen", "Ansicht anpassen".
    QMenu* PopupPict;
    QAction* ActionPictNew;
    QAction* ActionPictEdit;
    QAction* ActionPictDelete;
    QAction* ActionPictColumns;

    // The menu actions.
    void SaveCard();
    void EditProperties();
    void DeleteSelected();
    void SelectAll();
    // A double click on an object: the picture chooser or the object
    // properties dialog.
    void EditObject(TAttributeObject* iObject);
    // The library actions.
    void NewPicture();
    void EditPicture();
    void DeletePictures();

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* PlaceObject(const QPoint& iPoint);
    void ShowStatus(QWidget* iObject);
    void Change() { iRecordChanged = true; }
    void SyncObjects();
    void BuildMenus();
    void BuildToolBar();
    void BuildLibrary();
    QList<QAction*> m_tools;
    QActionGroup* m_toolGroup = nullptr;
    QString m_lnLeft, m_lnTop, m_lnWidth, m_lnHeight;
    bool m_closing = false;
};
