#pragma once
// The dialog "Adressen aus Textdatei importieren": file, separator,
// character set and options, the file column of each address field, the
// defaults of empty key fields, and the log of the last import.
#include "platform/forms/Forms.h"

#include <QList>
#include <QMap>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace Exchange {
struct TImportAddressSettings;
}

class TEX_ImportAddress_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TEX_ImportAddress_Form(QWidget* parent = nullptr);
    ~TEX_ImportAddress_Form() override;

    QTabWidget* PageControl = nullptr;
    QWidget* TabParam = nullptr;
    QWidget* TabDefault = nullptr;
    QWidget* TabLog = nullptr;
    QLineEdit* EditFile = nullptr;
    QPushButton* ButtonFile = nullptr;
    QComboBox* EditSeparator = nullptr;
    QComboBox* EditEncoding = nullptr;
    QCheckBox* CheckNoHeader = nullptr;
    QCheckBox* CheckTrim = nullptr;
    QCheckBox* CheckLog = nullptr;
    QCheckBox* CheckAddRef = nullptr;
    QTableWidget* Grid1 = nullptr; // the fields and their file columns
    QMap<QString, QComboBox*> DefaultCodes; // by field name
    QLineEdit* EditSTADAT = nullptr;
    QPlainTextEdit* MemoLog = nullptr;
    QPushButton* ButtonImport = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    QMenu* PopupExtras = nullptr;

    // "Importieren": stores the settings, imports the file, shows the counts.
    void ButtonImportClick();
    void SaveParam(const QString& iFileName);
    void LoadParam(const QString& iFileName);
    // The column choices with the file's first line as their captions.
    void RenewColumnCaptions();

    Exchange::TImportAddressSettings Settings() const;
    void ShowSettings(const Exchange::TImportAddressSettings& iSettings);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PrintClick();
    QComboBox* ColumnBox(int row) const;
    bool m_closed = false;
};
