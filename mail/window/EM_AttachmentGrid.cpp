/*
 * Builds the attachment list, fills it from a mail and carries out the actions on it.
 * AppendAttachmentRow stores the part number in ATTIND, and RunAttachmentAction reads it back from
 * the current row, so the sort order of the grid has no influence on which part is opened or
 * saved. The actions themselves run in the shared UN_MailLocal_Form.
 */
#include "mail/window/EM_AttachmentGrid.h"

#include "core/language/Global_Language.h"
#include "core/util/FileHelpers.h"
#include "mail/store/MailFiles.h"
#include "mail/store/MailMessage.h"
#include "mail/store/UN_MailLocal.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridSupport.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"

// The struct returned holds plain pointers and deletes nothing: table and data source are created
// with iOwner, the grid with iParent, and the view is attached to the grid by AddLevel.
TAttachmentGrid MakeAttachmentGrid(QWidget* iOwner, QWidget* iParent)
{
    TAttachmentGrid g;
    g.Table = new TMemTable(iOwner);
    g.Table->setObjectName(QStringLiteral("dxMemAttachment"));
    g.Table->AddField(QStringLiteral("ATTIND"), TFieldType::ftInteger)->DisplayLabel = QStringLiteral("Datei");
    g.Table->AddField(QStringLiteral("ATTNAM"), TFieldType::ftString, 100)->DisplayLabel = QStringLiteral("Dateiname");
    g.Table->Open();
    g.Source = new TDataSource(g.Table, iOwner);
    g.Grid = new TGrid(iParent);
    g.Grid->setObjectName(QStringLiteral("GridAttachment"));
    g.View = new TGridTableView;
    g.View->setObjectName(QStringLiteral("GridAttachmentView"));
    // The part number is the key because two attachments of one mail can have the same name.
    g.View->KeyFieldNames = QStringLiteral("ATTIND");
    g.View->SetEditing(false);
    g.View->SetDataSource(g.Source);
    g.Grid->AddLevel(g.View, QStringLiteral("Tabelle"));
    g.View->BeginUpdate();
    TGridColumn* name = g.View->CreateColumn(QStringLiteral("GridAttachmentViewATTNAM"), QStringLiteral("ATTNAM"));
    name->Editing = false;
    name->SortOrder = TGridSortOrder::Ascending;
    name->SortIndex = 0;
    name->Width = 300;
    g.View->CreateColumn(QStringLiteral("GridAttachmentViewATTIND"), QStringLiteral("ATTIND"))->Visible = false;
    g.View->EndUpdate();
    return g;
}

TGridColumn* AddAttachmentButtons(TGridTableView* iView, int iDefault, std::function<void(int)> iClick)
{
    iView->BeginUpdate();
    TGridColumn* buttons = iView->CreateColumn(iView->objectName() + QStringLiteral("Buttons"));
    buttons->Kind = TGridColumnKind::Buttons;
    buttons->Editing = false;
    buttons->Grouping = false;
    buttons->Caption = QStringLiteral(" ");
    for (const QString& caption : {QStringLiteral("Öffnen"), QStringLiteral("Speichern")}) {
        TGridEditButton button;
        button.Caption = TranslateText(caption);
        // The size before appending is the number of the button being made: with iDefault 1 the
        // first pass compares 0 and the second 1, so "Speichern" becomes the default.
        button.Default = buttons->Buttons.size() == iDefault;
        buttons->Buttons << button;
    }
    // Measured only now, because the width depends on the buttons and their translated captions.
    buttons->Width = TGridCellDelegate::ButtonsWidth(*buttons, iView->fontMetrics());
    buttons->OnButtonClick = std::move(iClick);
    iView->EndUpdate();
    return buttons;
}

void AppendAttachmentRow(TDataSet* iTable, const TMailMessage& iMessage, int iIndex)
{
    QString name = DecodeMailHeader(iMessage.PartFileName(iIndex));
    // Upper case makes the test independent of the sender's spelling: "message/rfc822" matches as
    // "MESSAGE/RFC822". Other parts without a name get a row with an empty name.
    if (name.isEmpty() && iMessage.PartMimeType(iIndex).toUpper().startsWith(QLatin1String("MESSAGE/")))
        name = ValidFileName(TranslateText(QStringLiteral("E-Mail")) + QStringLiteral(".eml"));
    iTable->Append();
    iTable->FieldByName(QStringLiteral("ATTIND"))->SetValue(iIndex);
    iTable->FieldByName(QStringLiteral("ATTNAM"))->SetValue(name);
    iTable->Post();
}

// iMessage must be the mail the rows were made from, since the part number has a meaning only
// there. An action number other than 0 and 1 saves all attachments.
void RunAttachmentAction(int iAction, const TMailMessage* iMessage, TDataSet* iTable, QObject* iGridView)
{
    if (!iMessage || !UN_MailLocal_Form || iTable->IsEmpty())
        return;
    const int index = iTable->FieldByName(QStringLiteral("ATTIND"))->AsInteger();
    const QString name = iTable->FieldByName(QStringLiteral("ATTNAM"))->AsString();
    if (iAction == 0)
        UN_MailLocal_Form->OpenAttachment(*iMessage, iGridView, index, name);
    else if (iAction == 1)
        UN_MailLocal_Form->SaveAttachmentDialog(*iMessage, index, name);
    else
        UN_MailLocal_Form->SaveAllAttachments(*iMessage, iTable);
}
