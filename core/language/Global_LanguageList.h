#pragma once
// The translation file, the language choice and the translated standard
// texts. LoadLanguage builds the translation table once at start-up from
// ProductName + "_Language.txt" in the program folder: tab-separated lines,
// the German text in column 0 and one column per language. When the first
// line names the languages (fields holding "[LANGUAGE]"), the user picks one
// in a small choice window at every start; the window remembers the last
// choice in "Forms\Global_LanguageList_Form" "LastLanguage".
#include "platform/forms/DialogBase.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QPushButton;
class QTableView;
class TDataSetModel;
class TMemTable;
class QSortFilterProxyModel;

// The column of the chosen language; 1 each time the file is read, changed
// only by the choice window. 0 (the German column) loads no entry.
extern int LanguageColumn;

// The translated standard texts, set once by LoadLanguage (German until
// then). TextNone, TextCompany and TextEmpty stand between "<" and ">".
extern QString TextNone, TextCompany, TextEmpty, TextGeneral, TextContact, TextMarketingCampaign, TextCampaign,
    TextAddress1Private, TextAddress1Business, TextAddress2Private, TextAddress2Business, TextProjectBracket,
    TextProject, TextOperation, TextActivity, TextOffer, TextInvoice, TextBilling, TextPurchase, TextSale,
    TextNumber, TextAmount, TextMarketing, TextNeutral, TextPositive, TextNegative, TextNumeric, TextText, TextDate,
    TextSingleChoice, TextMultipleChoice, TextChoice, TextFile, TextAddress, TextWebPage, TextProduct, TextAnd,
    TextOr, TextPrivate, TextYes, TextNo;

// The translation table, LanguageLoaded, the standard texts and the texts
// of the component library (TranslateLibraryTexts, whose "@" keys are then
// removed from the table). With
// iAllowChoice the file's first line is its header and, when it names
// languages, the choice window is shown; without, every line is an entry.
void LoadLanguage(bool iAllowChoice);
// The reading step of LoadLanguage: fills LanguageTable from the file (the
// table stays empty without one, and when the file cannot be read, which is
// reported in the standard error message).
void LoadLanguageFile(bool iAllowChoice);
// Sorts LanguageTable between two indexes (both included) by Text.
void SortLanguageTable(int iLow, int iHigh);
// Drops the entries whose Text begins with "@" (the component library's
// replacement texts); the others keep their order.
void RemoveLibraryEntries();
// Sets the standard texts from the translation table.
void SetStandardTexts();

// The language choice: one row per language of the file's header, in name
// order. Enter, F8, the OK button, a double click on a row and the close box
// all take the current row; there is no cancel.
class TGlobal_LanguageList_Form : public TDialogBase {
    Q_OBJECT
public:
    explicit TGlobal_LanguageList_Form(QWidget* parent = nullptr);
    ~TGlobal_LanguageList_Form() override;

    // Offers one header field when it holds "[LANGUAGE]" (any case); the
    // row's caption is the field without it.
    void AddLanguage(int iIndex, const QString& iCaption);
    // Makes the language chosen last current (without regard to case), else
    // the one added first, and shows the rows.
    void FinishLanguage();
    // The caption of the current row.
    QString CurrentCaption() const;

    TMemTable* dxMemLanguage = nullptr;
    TDataSetModel* LanguageModel = nullptr;
    QSortFilterProxyModel* Grid1LanguageView = nullptr;
    QTableView* Grid1 = nullptr;
    QPushButton* BitBtnOK = nullptr;
    // The name read from "LastLanguage".
    QString iLastLanguage;

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // On closing: LanguageColumn and "LastLanguage" from the current row.
    void TakeChoice();
    bool m_taken = false;
};

extern TGlobal_LanguageList_Form* Global_LanguageList_Form;
