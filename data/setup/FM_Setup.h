#pragma once
// The settings window "Einstellungen": a working window of the main window
// with sixteen pages of the user's settings (SetupControls and the window's
// own parts: the name layout, the style and colours, the telephone device,
// the address template, the three file lists and the registry resets).
//
// The name layout, the style and the colours act at once. Every other value
// is taken over when the window closes with "OK" (also F8, or when the main
// window closes it to open another window or to end the program): then the
// settings file is written at once, so that a crash later in the run loses
// none of them. "Abbrechen" (also Escape) takes nothing over, puts back the
// name layout, style and colours as they were when the window opened and
// writes nothing; the registry resets, which act when they are pressed,
// stay done.
#include "platform/forms/Forms.h"

#include <QList>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class TDataSource;
class TGridTableView;
class TMemTable;
namespace Setup {
struct TImmediateValues;
enum class TFileList;
}

class TFM_Setup_Form : public TForm {
    Q_OBJECT
public:
    explicit TFM_Setup_Form(QWidget* parent = nullptr);
    ~TFM_Setup_Form() override;

    QLabel* LabelHeader = nullptr;
    QTabWidget* PageControl = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // "Adressen"
    TMemTable* dxMemNameLayout = nullptr;
    TDataSource* dxMemNameLayoutSource = nullptr;
    TGridTableView* GridAddressView = nullptr;
    QPushButton* BitBtnNameLayoutUp = nullptr;
    QPushButton* BitBtnNameLayoutDown = nullptr;
    QLabel* LabelNameLayout = nullptr;
    // "E-Mail reorganisieren"
    QCheckBox* CheckMailValidateUnread = nullptr;
    QPushButton* ButtonMailValidate = nullptr;
    // "Darstellung"
    QComboBox* EditStyle = nullptr;
    QCheckBox* CheckUseOwnColor = nullptr;
    QLabel* EditColorDark = nullptr;
    QLabel* EditColorMed = nullptr;
    QLabel* EditColorLight = nullptr;
    // "Zwischenablage"
    QSplitter* SplitterClipboard = nullptr;
    QListWidget* GridClipView = nullptr;
    QPlainTextEdit* MemoClipboard = nullptr;
    QPushButton* ButtonClipboardInsert = nullptr;
    QPushButton* ButtonClipboardDelete = nullptr;
    // "TAPI"
    QComboBox* EditTAPIDevice = nullptr;
    // The three file lists.
    TMemTable* dxMemMailAttachment = nullptr;
    TGridTableView* GridMailAttachmentView = nullptr;
    TMemTable* dxMemOffice = nullptr;
    TGridTableView* GridOfficeView = nullptr;
    QPushButton* ButtonOfficeFields = nullptr;
    TMemTable* dxMemApplication = nullptr;
    TGridTableView* GridApplicationView = nullptr;
    // "Zurücksetzen (Registry)"
    QCheckBox* CheckRegistryForm = nullptr;
    QCheckBox* CheckRegistryFilter = nullptr;
    QCheckBox* CheckRegistryMenu = nullptr;
    QCheckBox* CheckRegistryScheduler = nullptr;
    QCheckBox* CheckRegistryGrid = nullptr;
    QCheckBox* CheckRegistryChart = nullptr;
    QCheckBox* CheckRegistryNavBar = nullptr;
    QCheckBox* CheckRegistryInputHelp = nullptr;
    QPushButton* ButtonRegistrySelection = nullptr;
    QPushButton* ButtonRegistryAll = nullptr;

    // The page of the object name ("TabOffice").
    QWidget* Page(const QString& name) const;

    void FormCreate();
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;
    // Escape: "Abbrechen"; F8: "OK". Not while a list is open or a cell is
    // being edited (there Escape ends the edit).
    void FormKeyDown(QKeyEvent* event) override;
    void BitBtnOKClick();
    void BitBtnCancelClick();

    // --- name layout, style and colours (act at once)
    void BitBtnNameLayoutUpClick();
    void BitBtnNameLayoutDownClick();
    // Takes the grid's rows into NameLayouts and shows the sample.
    void dxMemNameLayoutAfterPost();
    void ShowNameLayoutSample();
    void EditStylePropertiesEditValueChanged();
    void CheckUseOwnColorPropertiesChange();
    void EditColorClick(QLabel* label);
    // Takes the own-colour switch and colours over and recomputes the layout
    // colours; with iRestyle the open windows take them at once.
    void ApplyLayoutColors(bool iRestyle);

    // --- the other pages
    void ButtonClipboardInsertClick();
    void ButtonClipboardDeleteClick();
    void ButtonOfficeFieldsClick();
    void ButtonMailValidateClick();
    void ButtonRegistrySelectionClick();
    void ButtonRegistryAllClick();
    // "Abspielen" of a sound file edit.
    void ButtonSoundTestClick(QLineEdit* edit);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPages();
    QWidget* BuildValueRows(const QString& page);
    void BuildAddressPage(QWidget* page);
    void BuildMailPage(QWidget* page);
    void BuildLayoutPage(QWidget* page);
    void BuildClipboardPage(QWidget* page);
    void BuildRegistryPage(QWidget* page);
    TGridTableView* BuildFileGrid(QWidget* page, const QString& name, TMemTable*& table, Setup::TFileList list);
    void FillNameLayoutGrid(const QString& current);
    void FillTAPIDevices();
    void FillFileGrids();
    void LoadValues();
    void TakeOverValues();
    void FileButtonClick(TMemTable* table, Setup::TFileList list, int button);
    bool EditorOpen() const;
    QList<QLabel*> ColorLabels() const;

    std::unique_ptr<Setup::TImmediateValues> m_opened;
    // The values act (the window is open and filled).
    bool m_active = false;
    bool m_cancelled = false;
    bool m_closed = false;
    // The width of the placeholder list (the splitter's first part).
    int m_clipWidth = 0;
};

// The window's factory for the main window (key "FM_Setup").
TForm* CreateSetupForm();
