#pragma once
// "Neues E-Mail Dokument": a mail (a local message file or a message of an
// IMAP mailbox) stored as a new document of kind "FIL" whose file is the
// message file (".EML"), titled with the subject, dated with the mail's
// date, the sender as first keyword, and referring to the address that sent
// or received it (searched by the sender, then the first To, CC and BCC
// address), or to an address, project or campaign the user chooses. The
// document and its file are committed while LoadMail runs; the dialog edits
// the committed row (a record editor, Global_RecordEdit.h). Closing checks
// that a reference of kind address, project or campaign names one.
#include "toolkit/edit/Global_RecordEdit.h"

#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QToolButton;
class TDocumentRecord;

class TDK_DocumentMail_Form : public TRecordEdit_Form {
    Q_OBJECT
public:
    explicit TDK_DocumentMail_Form(QWidget* parent = nullptr);
    ~TDK_DocumentMail_Form() override;

    // A local message file (full path); iCheckFrom: search by the sender first.
    bool LoadMail(const QString& iEMAFIL, bool iVERTRA, bool iCheckFrom);
    // A message of an IMAP mailbox (by its UID), searched by the sender first.
    bool LoadMail(int iEMANUM, const QString& iEMAPAT, const QString& iEMAFIL, bool iVERTRA);
    // iType "Local" or another text for IMAP. False when no document was
    // made (the documents table is read-only for the user).
    bool LoadMail(const QString& iType, int iEMANUM, const QString& iEMAPAT, const QString& iEMAFIL, bool iVERTRA,
                  bool iCheckFrom);

    QLineEdit* EditDOKTXT = nullptr;
    QDateEdit* EditDOKDAT = nullptr;
    QComboBox* EditPRIORI = nullptr;
    QComboBox* EditBEWERT = nullptr;
    QCheckBox* EditVERTRA = nullptr;
    QLineEdit* EditKEY[4] = {};
    QComboBox* EditREFTYP = nullptr;
    QLineEdit* EditREFNUM = nullptr;
    QToolButton* ButtonREFNUM = nullptr;
    QLineEdit* EditFILSIZ = nullptr;
    QLineEdit* EditKOMSIZ = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QMenu* PopupExtras = nullptr;

    // The choice behind the reference box's button, replaceable for tests:
    // the address picker (the chosen address, -1 none) and the selection of
    // a project or campaign (iKind "PRJ" or "KAM"; -1 none).
    std::function<int(int iADRNUM)> ChooseAddress;
    std::function<int(const QString& iKind, int iPreset)> ChooseRecord;

    int ReferenceADRNUM() const { return iADRNUM; }

    // The user picked a reference type ("ALL", "ADR", "PRJ", "KAM").
    void ReferenceTypeChanged();
    // The reference box's button.
    void ReferenceButtonClick();

protected:
    bool CanCloseRecord() override;
    void HandOverEditors() override;

private:
    // Sets the reference to the address, project or campaign and shows its
    // text; false (nothing changed) when the tenant has no such record.
    bool ShowReference(const QString& iREFTYP, int iNumber);
    void SetReference(const QString& iREFTYP, const QVariant& iREFNUM);
    QString ReferenceType() const;
    std::unique_ptr<TDocumentRecord> m_record;
    int iADRNUM = -1;
    int iPRJNUM = -1;
    int iKAMNUM = -1;
};
