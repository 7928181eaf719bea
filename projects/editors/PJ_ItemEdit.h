#pragma once
// What the operation and the activity editor share: one item of T_PJ00003
// opened by its number (nothing opens for an unknown one), edited directly
// on the stored row without a cancel, each change posted and committed as
// it is made; the responsible user's picker, the notes with their tool bar,
// the rows of plan, actual, deviation and percent bar, the read-only state
// and the page kept in "ActiveTab".
#include "core/util/Money.h"
#include "toolkit/edit/Global_RecordEdit.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class QLineEdit;
class QTabWidget;
class QToolButton;
class TDBRichEdit;
struct TMeasureRow;

class TPJ_ItemEdit_Form : public TRecordEdit_Form {
    Q_OBJECT
public:
    ~TPJ_ItemEdit_Form() override;

    QTabWidget* PageControl = nullptr;
    QLineEdit* EditSYSUSR = nullptr;
    QToolButton* ButtonSYSUSR = nullptr;
    TDBRichEdit* EditMemo = nullptr;
    QList<TMeasureRow> Measures;

protected:
    // The window named iName with the caption iTitle ("Vorgang").
    TPJ_ItemEdit_Form(const QString& iName, const char* iTitle, QWidget* parent);

    // Opens item iPITNUM of the tenant; the caption becomes the title,
    // ": " and iCaption when one is given. False when there is no such item.
    bool OpenItem(int iPITNUM, const QString& iCaption);
    // The column posted; committed unless iCommit is false; then the values
    // shown again.
    void PostValue(const char* iColumn, const QVariant& iValue, bool iCommit = true);
    // Re-reads the item's row from the database and shows it.
    void ReloadItem();
    // The responsible user's picker: "Keine Auswahl" clears the user.
    void ChooseUser();
    // The user's field with its button, for a form row.
    QWidget* MakeUserField(QWidget* iParent);
    // The number typed into a value field ("12,5") to the decimals it shows,
    // or, told once with a message naming the field (iLabel), nothing.
    static std::optional<Money> TypedNumber(QLineEdit* iEdit, const char* iLabel, int iDecimals);
    // The notes' page: the tool bar "Notizen" over the rich text.
    QWidget* MakeNotesPage(QWidget* iParent);
    // The measures' values and bars from the stored row (hours with one
    // decimal and "Std", costs without decimals).
    void ShowMeasures();
    // The OK button at the bottom right below the pages.
    void FinishLayout();
    // The editors in the areas disabled (a read-only item).
    void DisableEditors(const QList<QWidget*>& iAreas);
    bool IsReadOnly() const;

    // The values of the row shown in the editors.
    virtual void ShowValues() = 0;
    // The page "ActiveTab" of the window's section: read, written.
    int ReadActiveTab() const;
    void WriteActiveTab() const;

    void HandOverEditors() override;
    // The editors whose values go with the next post, beside the notes.
    virtual void HandOverOwn() {}
    // The window closed: the page and the layouts kept.
    virtual void ItemClosed() {}
    void closeEvent(QCloseEvent* event) override;

    bool m_loading = false;
    QString m_title;
};
