#pragma once
// The calculation window ("Ändern"): a calculation of T_KA00001 with its
// workbook (T_KA00002.KALFIL, an .xlsx stream) in the spreadsheet editor on
// the tab "Kalkulation" and the record on "Info" (ArchiveBodyEdit.h). The
// editor lives in Global_SpreadSheetEdit_Form while the window is open.
// Reopened, a workbook shows its formulas recalculated.
#include "archive/calculations/ArchiveBodyEdit.h"

#include <QPointer>

class TGlobal_SpreadSheetEdit_Form;

class TKA_CalculationEdit_Form : public TArchiveBodyEdit_Form {
    Q_OBJECT
public:
    explicit TKA_CalculationEdit_Form(QWidget* parent = nullptr);
    ~TKA_CalculationEdit_Form() override;

    // Opens calculation iKALNUM; when the tenant has none (callers pass
    // -1), a new one with the reference ("ALL" and -1 for none). False when
    // nothing was opened (a new calculation on a read-only table).
    bool LoadKALNUM(int iKALNUM);
    bool LoadKALNUM(int iKALNUM, const QString& iREFTYP, int iREFNUM);

    QWidget* TabCalculation = nullptr;

protected:
    void LoadBody(const QVariant& iBody) override;
    QVariant SaveBody() override;
    void SetBodyReadOnly() override;
    void LeaveBodyEditing() override;
    void BodyLoaded() override;

private:
    QPointer<TGlobal_SpreadSheetEdit_Form> m_editor;
    // The editor of a calculation window below this one, again global when
    // this one closes.
    QPointer<TGlobal_SpreadSheetEdit_Form> m_previousEditor;
};

// The calculation window on iKALNUM (-1: a new one with the reference),
// modal; its result (0: the calculation exists afterwards).
int ShowCalculationEditor(QWidget* iParent, int iKALNUM, const QString& iREFTYP, int iREFNUM);
