#pragma once
// "Übersetztungsdateien vergleichen": compares the source-text columns of two
// translation files and lists, on one page each, the keys that file 1 lacks
// and those that file 2 lacks. The two file names and the page shown are kept
// in "Forms\Global_LanguageFile_Form" ("File1", "File2", "ActiveTab").
//
// A file that is not there ends the comparison with its notice ("Datei '"
// + name + "' nicht gefunden.", file 1 first, each missing file in turn);
// the pages keep what they showed. So does a file that is there but cannot be
// read, which is reported in the standard error message.
#include "core/language/LanguageToolForm.h"

class QFileDialog;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

class TGlobal_LanguageFile_Form : public TLanguageToolForm {
    Q_OBJECT
public:
    explicit TGlobal_LanguageFile_Form(QWidget* parent = nullptr);
    ~TGlobal_LanguageFile_Form() override;

    QLabel* LabelFile1;
    QLineEdit* EditFile1;
    QToolButton* EditFile1Button; // the ellipsis button
    QLabel* LabelFile2;
    QLineEdit* EditFile2;
    QToolButton* EditFile2Button;
    QTabWidget* PageControl;
    QWidget* TabFile1;
    QWidget* TabFile2;
    QPlainTextEdit* MemoFile1; // keys of file 2 not in file 1
    QPlainTextEdit* MemoFile2; // keys of file 1 not in file 2
    QPushButton* ButtonCheck;
    QPushButton* ButtonCopy;
    QFileDialog* OpenDialog;

    void ButtonCheckClick();
    void ButtonCopyClick();
    void EditFile1PropertiesButtonClick();
    void EditFile2PropertiesButtonClick();

protected:
    void FormClose() override;

private:
    void ChooseFile(QLineEdit* iEdit);
};

extern TGlobal_LanguageFile_Form* Global_LanguageFile_Form;
