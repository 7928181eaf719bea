#pragma once
// The base of the calculation and text windows: a record editor
// (Global_RecordEdit.h) of an archive record whose body (a workbook, a rich
// text) lives in a second table and is edited in an embedded window on the
// first tab; the second tab "Info" holds the record's title, date,
// priority, rating, template and confidential flags, keywords and
// reference. "Extras" offers "Aus Vorlage laden" (another record flagged as
// template gives its keywords and body; title, date, flags and reference
// stay) and "In Sammelmappe einfügen".
//
// The body is stored when the window closes, replacing the stored one in
// one statement. A body that cannot be read is never written back: the
// window says why and shows it read-only. A body that cannot be stored keeps
// the window open with what was typed, and says why.
#include "archive/calculations/ArchiveBody.h"
#include "toolkit/edit/Global_RecordEdit.h"

#include <QString>
#include <QVariant>
#include <functional>

class IBTable;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;

// What differs between the calculation and the text window.
struct TArchiveBodyTexts {
    const char* Name;             // the window's name, "KA_CalculationEdit_Form"
    TRecordEditTexts Record;      // "Neue Kalkulation", "Kalkulation ändern", "Kalkulation speichern?"
    const char* BodyTab;          // "Kalkulation"
    const char* TemplateQuestion; // "Aktuelle Kalkulation überschreiben?"
    const char* TemplateCaption;  // the template list's title column: "Kalkulation"
    const char* Unreadable;       // the message of a body that cannot be read (one %s: the reason)
    const char* Unstorable;       // the message of a body that cannot be stored (one %s: the reason)
};

class TArchiveBodyEdit_Form : public TRecordEdit_Form {
    Q_OBJECT
public:
    TArchiveBodyEdit_Form(const Archive::TBodyKind& iKind, const TArchiveBodyTexts& iTexts, QWidget* parent = nullptr);
    ~TArchiveBodyEdit_Form() override;

    QTabWidget* PageControl = nullptr;
    QWidget* TabBody = nullptr;
    QWidget* TabInfo = nullptr;
    QLineEdit* EditTitle = nullptr;
    QDateEdit* EditDate = nullptr;
    QToolButton* ButtonToday = nullptr;
    QComboBox* EditPRIORI = nullptr;
    QComboBox* EditBEWERT = nullptr;
    QCheckBox* EditISVORL = nullptr;
    QCheckBox* EditVERTRA = nullptr;
    QLineEdit* EditKEY[4] = {};
    QLabel* LabelReference = nullptr;
    QLineEdit* EditReference = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* PopupImport = nullptr;
    QAction* PopupAddToFolder = nullptr;
    // The template tables ("…VORL"), read-only.
    IBTable* TemplateTable = nullptr;
    IBTable* TemplateBodyTable = nullptr;

    // The template chosen from the open template table: its number, -1 when
    // none. The selection dialog "Auswahl"; replaceable for tests.
    std::function<int(QWidget* iParent, IBTable* iTemplates)> ChooseTemplate;

    // "Aus Vorlage laden".
    void ImportClick();
    // Whether the stored body could not be read (the body is read-only).
    bool BodyUnreadable() const { return m_unreadable; }

protected:
    // Opens record iNumber, or a new one with the reference; loads its body.
    // False when nothing was opened (a new record on a read-only table).
    bool LoadRecord(int iNumber, const QString& iREFTYP, int iREFNUM);

    // The body: shown from a stored value (throws when it cannot be read;
    // an empty value is an empty body), given for storing, made read-only.
    virtual void LoadBody(const QVariant& iBody) = 0;
    virtual QVariant SaveBody() = 0;
    virtual void SetBodyReadOnly() = 0;
    // Before the body is taken for storing (e.g. the cell being edited).
    virtual void LeaveBodyEditing() {}
    // After a load: the body's own start (e.g. the recalculation).
    virtual void BodyLoaded() {}

    void HandOverEditors() override;
    bool CanCloseRecord() override;

    const Archive::TBodyKind& Kind() const { return m_kind; }

private:
    void ShowReference();
    void ShowUnreadable(const QString& iReason);
    // The body of template iNumber into the window; false when it could
    // not be read (the window's body unchanged, the user told why).
    bool LoadTemplateBody(int iNumber);
    const Archive::TBodyKind& m_kind;
    TArchiveBodyTexts m_texts;
    bool m_unreadable = false;
    bool m_bodyReadOnly = false;
};
