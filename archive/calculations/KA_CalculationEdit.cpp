/*
 * Connects the spreadsheet editor to the archive body window, so that a stored workbook can be
 * shown, edited and turned back into bytes. The window creates its own editor, makes it the global
 * one and puts the former one back when it is destroyed, so calculation windows can nest as long
 * as they close in reverse order. The overrides for reading, storing, locking and leaving the body
 * work on that editor, and ShowCalculationEditor runs the window modally.
 */
#include "archive/calculations/KA_CalculationEdit.h"

#include "archive/spreadsheet/SpreadSheetBook.h"
#include "archive/spreadsheet/WorkbookFile.h"
#include "archive/spreadsheetui/Global_SpreadSheetEdit.h"
#include "archive/spreadsheetui/SpreadSheetExportBook.h"
#include "core/language/Translation.h"
#include "platform/forms/ModalEnd.h"

#include <QLayout>
#include <QUndoStack>

#include <stdexcept>

namespace {

const TArchiveBodyTexts CalculationTexts = {
    "KA_CalculationEdit_Form",
    {QStringLiteral("Neue Kalkulation"), QStringLiteral("Kalkulation ändern"), QStringLiteral("Kalkulation speichern?")},
    "Kalkulation",
    "Aktuelle Kalkulation überschreiben?",
    "Kalkulation",
    "Die gespeicherte Kalkulation kann nicht gelesen werden (%s). Sie wird schreibgeschützt gezeigt und bleibt, wie sie "
    "gespeichert ist.",
    "Die Kalkulation kann nicht gespeichert werden: %s",
};

} // namespace

TKA_CalculationEdit_Form::TKA_CalculationEdit_Form(QWidget* parent)
    : TArchiveBodyEdit_Form(Archive::CalculationKind, CalculationTexts, parent)
{
    TabCalculation = TabBody;
    TabCalculation->setObjectName(QStringLiteral("TabCalculation"));
    // The spreadsheet editor fills the first tab while the window lives.
    m_previousEditor = Global_SpreadSheetEdit_Form;
    Global_SpreadSheetEdit_Form = new TGlobal_SpreadSheetEdit_Form(TabCalculation);
    m_editor = Global_SpreadSheetEdit_Form;
    TabCalculation->layout()->addWidget(Global_SpreadSheetEdit_Form);
    Global_SpreadSheetEdit_Form->show();
    LastDialogResult = DialogResult::OK;
}

TKA_CalculationEdit_Form::~TKA_CalculationEdit_Form()
{
    // The editor is deleted here and not left to the destruction of the child widgets, because its
    // settings must be saved and its closing step run first. The pointer is null if the editor was
    // destroyed earlier.
    if (m_editor) {
        m_editor->SaveRegistry();
        m_editor->FormClose();
        delete m_editor;
    }
    // Outside the condition, so that the global does not go on naming an editor that is gone.
    Global_SpreadSheetEdit_Form = m_previousEditor;
}

bool TKA_CalculationEdit_Form::LoadKALNUM(int iKALNUM) { return LoadKALNUM(iKALNUM, QStringLiteral("ALL"), -1); }

bool TKA_CalculationEdit_Form::LoadKALNUM(int iKALNUM, const QString& iREFTYP, int iREFNUM)
{
    return LoadRecord(iKALNUM, iREFTYP, iREFNUM);
}

void TKA_CalculationEdit_Form::LoadBody(const QVariant& iBody)
{
    TcxSpreadSheetBook* book = m_editor->SpreadSheetBook;
    const QByteArray data = iBody.toByteArray();
    // Returning before BeginUpdate leaves no update open; the workbook in the editor stays as it
    // is.
    if (data.isEmpty())
        return;
    book->BeginUpdate();
    try {
        // A workbook that does not load leaves the one shown as it was.
        book->LoadFromStream(data);
    } catch (const Sheet::TWorkbookFileError& e) {
        // The throw skips the EndUpdate below, so the update is closed here first.
        book->EndUpdate();
        throw std::runtime_error(Archive::WorkbookFileReason(e).toStdString());
    }
    // Otherwise undo could reach back to edits of the workbook shown before.
    book->Book()->UndoStack()->clear();
    book->SetProtected(true);
    book->EndUpdate();
}

QVariant TKA_CalculationEdit_Form::SaveBody()
{
    QByteArray stream;
    Archive::WithTranslatedReason([&] { stream = m_editor->SpreadSheetBook->SaveToStream(); });
    return stream;
}

void TKA_CalculationEdit_Form::SetBodyReadOnly() { m_editor->SetReadOnly(); }

void TKA_CalculationEdit_Form::LeaveBodyEditing()
{
    if (!m_editor->iIsEditing)
        return;
    // The cell being edited is left without taking the edit; at a quit,
    // where nobody can finish it, the text typed is taken (unless the
    // engine refuses it).
    if (ModalWindowsEnding() && m_editor->SetEditMode(false, true, false))
        return;
    // Reached on a normal close, and at a quit when the call above returned false.
    m_editor->SetEditMode(false, false, false);
}

void TKA_CalculationEdit_Form::BodyLoaded()
{
    TcxSpreadSheetBook* book = m_editor->SpreadSheetBook;
    book->SetAutoRecalc(true);
    // The stored values of the formulas give way to their results now.
    book->Book()->Recalculate();
    // Cleared again after the recalculation, so that undo starts with the user's first edit.
    book->Book()->UndoStack()->clear();
    book->UpdateControl();
    m_editor->InitParams();
}

int ShowCalculationEditor(QWidget* iParent, int iKALNUM, const QString& iREFTYP, int iREFNUM)
{
    TKA_CalculationEdit_Form editor(iParent);
    if (!editor.LoadKALNUM(iKALNUM, iREFTYP, iREFNUM))
        return DialogResult::Cancelled;
    editor.exec();
    return editor.Result();
}
