/*
 * Turns a grid selection into a list of file names with their folders and applies one change to
 * the matching rows of the store's index dxMemFile. A menu action runs from the focused-row check
 * through a question to a setter, and the setters end in ForEachMailRow, which finds rows by
 * EMAFIL, so the grid may show another table than the index. The folder value -1 marks an IMAP
 * mail, and LocalMails drops such mails before a local change. Marks stay in the index until a
 * later save, whereas a drop between local folders saves at once. The dialogs answer through the
 * globals LastDialogResult, SelectedColor and SelectedStar, which must be read before another
 * dialog runs.
 */
#include "mail/window/EM_MailActions.h"
#include "platform/state/GlobalsReset.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/Services.h"
#include "core/util/FileHelpers.h"
#include "mail/run/UN_MailIMAP.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/window/EM_MailArchive.h"
#include "platform/forms/Forms.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"
#include "toolkit/edit/Global_Color.h"
#include "toolkit/edit/Global_Star.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>

#include <functional>

namespace {

const QString EMAFIL = QStringLiteral("EMAFIL");
const QString EMAFOL = QStringLiteral("EMAFOL");
const QString EMAUNR = QStringLiteral("EMAUNR");

// A function and not a constant like the field names: the text is translated at each call, so
// TranslateText does not run during static initialisation.
const QString ConfirmTitle() { return TranslateText(QStringLiteral("Bestätigung")); }

// Gives null for a missing view, a missing data source and a closed dataset alike, so callers have
// one pointer to test before they read rows.
TDataSet* ViewDataSet(TGridTableView* iView)
{
    if (!iView || !iView->DataSource())
        return nullptr;
    TDataSet* ds = iView->DataSource()->DataSet();
    return ds && ds->Active() ? ds : nullptr;
}

// Reads by row number and leaves the dataset's current row where it is.
TMailList MailOfRow(const TDataSet* iDataSet, int iRow)
{
    TMailList mail;
    mail.EMAFIL = iDataSet->RowValue(iRow, iDataSet->FieldByName(EMAFIL)->Index()).toString();
    const QVariant folder = iDataSet->RowValue(iRow, iDataSet->FieldByName(EMAFOL)->Index());
    // A null folder must become -1 explicitly: toInt on a null value gives 0, which IsLocalMail
    // would take for a local folder.
    mail.EMAFOL = folder.isNull() ? -1 : folder.toInt();
    return mail;
}

// The rows of a dataset by message file name, for many look-ups in one pass
// (editing and posting a row does not move it).
QHash<QString, int> RowsByFile(TDataSet* iDataSet)
{
    QHash<QString, int> rows;
    // Fetching comes before RecordCount, so that the map also covers rows not loaded yet.
    iDataSet->FetchAll();
    const int field = iDataSet->FieldByName(EMAFIL)->Index();
    rows.reserve(iDataSet->RecordCount());
    // Should a file name occur twice, insert replaces the earlier entry and the last row is the
    // one found.
    for (int r = 0; r < iDataSet->RecordCount(); ++r)
        rows.insert(iDataSet->RowValue(r, field).toString(), r);
    return rows;
}

// The current row of a dataset kept while a block moves it.
class TKeepCurrentRow {
public:
    // Remembers a row number, not a key. It is the right row again only if the block neither
    // removes nor reorders rows.
    explicit TKeepCurrentRow(TDataSet* iDataSet) : m_dataSet(iDataSet), m_row(iDataSet->CurrentRow()) {}
    ~TKeepCurrentRow()
    {
        // An empty dataset may have had no current row, and a shorter one may no longer have this
        // row; then nothing is restored.
        if (m_row >= 0 && m_row < m_dataSet->RecordCount())
            m_dataSet->SetCurrentRow(m_row);
    }
    // A copy would restore the row a second time, at the end of its own life.
    TKeepCurrentRow(const TKeepCurrentRow&) = delete;
    TKeepCurrentRow& operator=(const TKeepCurrentRow&) = delete;

private:
    TDataSet* m_dataSet;
    int m_row;
};

// Runs iChange on the row of each mail found in the dataset (as current row,
// in one pass over the dataset, controls off); the current row stays.
// Returns how many times iChange said it changed the row.
int ForEachMailRow(TDataSet* iDataSet, const TMailListArray& iMailList,
                   const std::function<bool(const TMailList&)>& iChange)
{
    if (!iDataSet || !iDataSet->Active())
        return 0;
    // Done before the first move of the current row, so that a pending edit is settled on the row
    // it belongs to.
    iDataSet->CheckBrowseMode();
    const TControlsOff off(iDataSet);
    // Declared after the controls are switched off and therefore destroyed first: the old row is
    // back before the controls wake up. In the other order they would show the jump.
    const TKeepCurrentRow keep(iDataSet);
    const QHash<QString, int> rows = RowsByFile(iDataSet);
    int changed = 0;
    for (const TMailList& mail : iMailList) {
        // A mail without a row is passed over, and one listed twice is handled twice. With three
        // mails, one missing here and one for which iChange returns false, the result is 1.
        const auto it = rows.constFind(mail.EMAFIL);
        if (it == rows.constEnd())
            continue;
        iDataSet->SetCurrentRow(*it);
        if (iChange(mail))
            ++changed;
    }
    return changed;
}

// Sets field values in the rows of the mails in one dataset.
int SetRowValues(TDataSet* iDataSet, const TMailListArray& iMailList, const QList<QPair<QString, QVariant>>& iValues)
{
    // The callback returns true for every row it is given, so the result is the number of rows
    // found, even where the values were the same before. All values of a row go into one Edit and
    // Post.
    return ForEachMailRow(iDataSet, iMailList, [&](const TMailList&) {
        iDataSet->Edit();
        for (const auto& value : iValues)
            iDataSet->FieldByName(value.first)->SetValue(value.second);
        iDataSet->Post();
        return true;
    });
}

// The index and, when it is another table, the grid's table.
int SetMailValues(const TMailListArray& iMailList, TDataSet* iGridTable,
                  const QList<QPair<QString, QVariant>>& iValues)
{
    // Only the count from the index is returned; the one from the grid's table is dropped. When
    // the grid shows the index itself, the comparison keeps the rows from being written twice.
    TDataSet* index = UN_MailLocal_Form->dxMemFile;
    if (iGridTable && iGridTable != index)
        SetRowValues(iGridTable, iMailList, iValues);
    return SetRowValues(index, iMailList, iValues);
}

bool IsLocalMail(const TMailList& iMail) { return iMail.EMAFOL != -1; }

// Whether the view has a focused local mail; "Bei IMAP nicht möglich." for
// a focused IMAP mail.
bool FocusedMailIsLocal(TGridTableView* iView)
{
    const TDataSet* ds = ViewDataSet(iView);
    if (!ds || iView->FocusedDataSetRow() < 0)
        return false;
    if (!IsLocalMail(MailOfRow(ds, iView->FocusedDataSetRow()))) {
        ShowMessage(TranslateText(QStringLiteral("Bei IMAP nicht möglich.")));
        return false;
    }
    return true;
}

// Needs an active dataset and a focused row. ChangeSelectedMails has both checked by
// FocusedMailIsLocal before its question calls this. A null field gives 0.
int FocusedValue(TGridTableView* iView, const QString& iField)
{
    const TDataSet* ds = ViewDataSet(iView);
    return ds->RowValue(iView->FocusedDataSetRow(), ds->FieldByName(iField)->Index()).toInt();
}

// The menu actions check only the focused mail, so a selection may still mix local and IMAP mails.
// The IMAP ones are left out here without a message, and the order of the rest is kept.
TMailListArray LocalMails(const TMailListArray& iMailList)
{
    TMailListArray local;
    for (const TMailList& mail : iMailList)
        if (IsLocalMail(mail))
            local.push_back(mail);
    return local;
}

} // namespace

TMailFolderInfo CurrentMailFolderInfo()
{
    TMailFolderInfo info;
    // Without a store form, an open folder table or a row, the default info is returned. Its
    // EMANUM of 0 is also the value of the local store, so a caller cannot tell the two apart by
    // that field.
    TDataSet* folders = UN_MailLocal_Form ? UN_MailLocal_Form->dxMemFolder : nullptr;
    if (!folders || !folders->Active() || folders->IsEmpty())
        return info;
    info.EMANUM = folders->FieldByName(QStringLiteral("EMANUM"))->AsInteger();
    info.IDENTI = folders->FieldByName(QStringLiteral("IDENTI"))->AsInteger();
    info.PARENT = folders->FieldByName(QStringLiteral("PARENT"))->AsInteger();
    info.FOLPAT = folders->FieldByName(QStringLiteral("FOLPAT"))->AsString();
    return info;
}

TMailFolderInfo MailFolderInfo(int iIDENTI)
{
    TDataSet* folders = UN_MailLocal_Form ? UN_MailLocal_Form->dxMemFolder : nullptr;
    if (!folders || !folders->Active())
        return {};
    // Searches with RowValue instead of moving through the table, because the table's current row
    // is what CurrentMailFolderInfo reports. The first row with the number wins.
    const int field = folders->FieldByName(QStringLiteral("IDENTI"))->Index();
    for (int r = 0; r < folders->RecordCount(); ++r)
        if (folders->RowValue(r, field).toInt() == iIDENTI) {
            TMailFolderInfo info;
            info.IDENTI = iIDENTI;
            info.EMANUM = folders->RowValue(r, folders->FieldByName(QStringLiteral("EMANUM"))->Index()).toInt();
            info.PARENT = folders->RowValue(r, folders->FieldByName(QStringLiteral("PARENT"))->Index()).toInt();
            info.FOLPAT = folders->RowValue(r, folders->FieldByName(QStringLiteral("FOLPAT"))->Index()).toString();
            return info;
        }
    return {};
}

TMailListArray CollectSelectedMails(TGridTableView* iView, bool iAll)
{
    TMailListArray mails;
    TDataSet* ds = ViewDataSet(iView);
    if (!ds)
        return mails;
    QList<int> rows;
    if (iAll) {
        // Every mail of the grid, also those in collapsed groups.
        iView->selectAll();
        // The list is built from the dataset's rows and not from the selection just made;
        // selectAll only makes the grid show what is concerned.
        ds->FetchAll();
        for (int r = 0; r < ds->RecordCount(); ++r)
            rows << r;
    } else {
        rows = iView->SelectedDataSetRows();
        if (rows.isEmpty() && iView->FocusedDataSetRow() >= 0)
            rows << iView->FocusedDataSetRow();
    }
    mails.reserve(size_t(rows.size()));
    for (int row : rows)
        mails.push_back(MailOfRow(ds, row));
    return mails;
}

// --- delete ------------------------------------------------------------------

bool DeleteMailsAsks(int iCurrentFolder, bool iFindMode, bool iAll)
{
    return iCurrentFolder == MailFolderNo::Deleted || iFindMode || iAll;
}

bool ConfirmDeleteMails(int iCurrentFolder, bool iFindMode, bool iAll)
{
    // The left side is already true when no question is needed, so the dialog does not open.
    // Deleting a selection from an ordinary folder goes on unasked, while the same with iAll waits
    // for a Yes.
    return !DeleteMailsAsks(iCurrentFolder, iFindMode, iAll)
           || AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), ConfirmTitle());
}

int DeleteLocalMails(const TMailListArray& iMailList, int iCurrentFolder, bool iFindMode, QStringList& oFolderList)
{
    oFolderList.clear();
    QStringList files;
    for (const TMailList& mail : iMailList) {
        if (!IsLocalMail(mail))
            continue;
        // The folders are taken from the caller's list, which still holds where each mail was
        // before DeleteMails moves it.
        TUN_MailLocal_Form::AddFolderToList(oFolderList, mail.EMAFOL);
        files << mail.EMAFIL;
    }
    const int deleted = UN_MailLocal_Form->DeleteMails(files);
    TUN_MailLocal_Form::AddFolderToList(oFolderList, MailFolderNo::Deleted);
    // Deleted for good: the index must not name the removed files any longer.
    if (!iFindMode && iCurrentFolder == MailFolderNo::Deleted)
        UN_MailLocal_Form->SaveMailDatabase();
    // Runs after DeleteMails, so that the count sees the rows in their new folders.
    UN_MailLocal_Form->UpdateFolderUnread(oFolderList);
    return deleted;
}

// --- marks ---------------------------------------------------------------------

int SetLocalMailsUnread(const TMailListArray& iMailList)
{
    TDataSet* index = UN_MailLocal_Form->dxMemFile;
    // The field object is looked up once and read inside the callback, where it gives the value of
    // whichever row ForEachMailRow has made current.
    TField* unread = index->FieldByName(EMAUNR);
    return ForEachMailRow(index, LocalMails(iMailList), [&](const TMailList& mail) {
        // Only a row marked 'F' is changed, which keeps the folder's count right: a mail listed
        // twice is 'T' at its second turn and does not raise the count again.
        if (unread->AsString() != QLatin1String("F"))
            return false;
        index->Edit();
        unread->SetAsString(QStringLiteral("T"));
        index->Post();
        UN_MailLocal_Form->IncFolderUnread(mail.EMAFOL);
        return true;
    });
}

bool AskMailColor(int iEMACOL, int& oColor)
{
    RunDialog(Global_Color_Form, QApplication::activeWindow(), [&](TGlobal_Color_Form& form) {
        // An EMACOL of 0 means that no colour was set, so the dialog starts with red instead.
        form.LoadColor(iEMACOL == 0 ? clRed : TColor(iEMACOL));
    });
    // On any other result oColor keeps the caller's value.
    if (LastDialogResult != DialogResult::OK)
        return false;
    oColor = int(SelectedColor);
    return true;
}

bool AskMailRating(int iEMABEW, int& oStars)
{
    RunDialog(Global_Star_Form, QApplication::activeWindow(), [&](TGlobal_Star_Form& form) {
        form.LoadStar(iEMABEW);
    });
    if (LastDialogResult != DialogResult::OK)
        return false;
    oStars = SelectedStar;
    return true;
}

bool AskResetAnsweredForwarded()
{
    return AskYesNo(TranslateText(QStringLiteral("Wirklich zurücksetzen?")), ConfirmTitle());
}

int SetMailsColor(const TMailListArray& iMailList, int iColor, TDataSet* iGridTable)
{
    return SetMailValues(LocalMails(iMailList), iGridTable, {{QStringLiteral("EMACOL"), iColor}});
}

int SetMailsRating(const TMailListArray& iMailList, int iStars, TDataSet* iGridTable)
{
    return SetMailValues(LocalMails(iMailList), iGridTable, {{QStringLiteral("EMABEW"), iStars}});
}

int ResetMailsAnsweredForwarded(const TMailListArray& iMailList, TDataSet* iGridTable)
{
    // Both marks travel in one value list, so each row is edited and posted once.
    return SetMailValues(LocalMails(iMailList), iGridTable,
                         {{QStringLiteral("EMAANT"), QStringLiteral("F")}, {QStringLiteral("EMAWEI"), QStringLiteral("F")}});
}

namespace {

// A mark of the selected local mails: nothing without a focused local mail
// or when the question is not confirmed; then the mark is set.
template <class Ask, class Set>
bool ChangeSelectedMails(TGridTableView* iView, Ask iAsk, Set iSet)
{
    // The focus check must come before the question, since the colour and rating questions read
    // their preset from the focused row through FocusedValue.
    if (!FocusedMailIsLocal(iView) || !iAsk())
        return false;
    // The selection is collected after the dialog has closed. Only rows of the index count for the
    // result, so mails shown in the grid but absent from the index give false.
    return iSet(CollectSelectedMails(iView, false), ViewDataSet(iView)) > 0;
}

} // namespace

bool ChangeSelectedMailsColor(TGridTableView* iView)
{
    int color = 0;
    // The first lambda fills color and the second reads it. Capturing by reference works because
    // both run before this function returns.
    return ChangeSelectedMails(
        iView, [&] { return AskMailColor(FocusedValue(iView, QStringLiteral("EMACOL")), color); },
        [&](const TMailListArray& mails, TDataSet* grid) { return SetMailsColor(mails, color, grid); });
}

bool ChangeSelectedMailsRating(TGridTableView* iView)
{
    int stars = 0;
    return ChangeSelectedMails(
        iView, [&] { return AskMailRating(FocusedValue(iView, QStringLiteral("EMABEW")), stars); },
        [&](const TMailListArray& mails, TDataSet* grid) { return SetMailsRating(mails, stars, grid); });
}

bool ResetSelectedMailsAnsweredForwarded(TGridTableView* iView)
{
    return ChangeSelectedMails(iView, [] { return AskResetAnsweredForwarded(); }, &ResetMailsAnsweredForwarded);
}

// --- files and documents ----------------------------------------------------

QString MailSaveFileName(const QString& iSubject)
{
    QString name;
    // Control and format characters, direction marks among them, are invisible in a name and are
    // dropped. The halves of a surrogate pair belong to another category and stay, so an emoji in
    // the subject survives.
    for (QChar c : ValidFileName(iSubject))
        if (!c.isNonCharacter() && c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            name += c;
    // A leading dot would hide the file (and ".." alone names no file).
    int dots = 0;
    // Blanks are skipped together with dots, since a dot may follow a blank. From " .. .Angebot "
    // five characters go, and trimming the end leaves "Angebot", hence "Angebot.eml".
    while (dots < name.size() && (name[dots] == QLatin1Char('.') || name[dots].isSpace()))
        ++dots;
    name = name.mid(dots).trimmed();
    // Also reached by a subject made only of dots, blanks or dropped characters.
    if (name.isEmpty())
        name = QStringLiteral("E-Mail");
    return name + QStringLiteral(".eml");
}

bool SaveLocalMailToFile(const QString& iEMAFIL, const QString& iTarget)
{
    const QString source = TUN_MailLocal_Form::MailFilePath(iEMAFIL);
    // The source is checked before the target is touched, so a missing message file leaves an
    // existing target as it was. isFile also rejects a folder.
    if (iEMAFIL.isEmpty() || iTarget.isEmpty() || !QFileInfo(source).isFile())
        return false;
    return CopyFileReplace(source, iTarget);
}

void SaveMailToFileDialog(const QString& iEMAFIL, const QString& iSubject)
{
    if (iEMAFIL.isEmpty())
        return;
    QFileDialog dialog(QApplication::activeWindow(), TGlobal_Layout_Form::SaveDialogTitle());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(TranslateText(QStringLiteral("E-Mail")) + QStringLiteral(" (*.eml)"));
    dialog.setDefaultSuffix(QStringLiteral("eml"));
    // The start folder is shared with the archive file dialogs, so each kind of dialog opens where
    // the other was last used.
    const QString start = ArchiveDialogFolder();
    if (!start.isEmpty())
        dialog.setDirectory(start);
    dialog.selectFile(MailSaveFileName(iSubject));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString target = dialog.selectedFiles().first();
    // Remembered as soon as a target is chosen, even if the copy then fails.
    RememberArchiveFolder(target);
    if (QFileInfo(TUN_MailLocal_Form::MailFilePath(iEMAFIL)).isFile() && !SaveLocalMailToFile(iEMAFIL, target))
        ShowMessage(TranslateFormatValue(QStringLiteral("Die Datei %s konnte nicht geschrieben werden."), target));
}

std::function<void(const TMailDocumentSource& iSource)> CreateMailDocument;

void StoreMailAsDocument(const TMailDocumentSource& iSource)
{
    if (iSource.EMAFIL.isEmpty())
        return;
    // Calling an empty std::function throws std::bad_function_call, which names no cause; the
    // unset hook is therefore reported by its name first.
    if (!CreateMailDocument)
        Services::NotInstalled("CreateMailDocument");
    CreateMailDocument(iSource);
}

// --- drag and drop onto the folder tree -------------------------------------

bool DropMailsOnFolder(const TMailListArray& iMailList, const TMailFolderInfo& iSource,
                       const TMailFolderInfo& iTarget, bool iFindMode, QStringList& oFolderList)
{
    oFolderList.clear();
    if (iFindMode && iTarget.EMANUM > 0) {
        ShowMessage(TranslateText(QStringLiteral("IMAP beim Suchen nicht möglich.")));
        return false;
    }
    // Filled before the refusals below, so the list can hold folders although the result is false.
    // Only the find mode refusal above leaves it empty.
    TUN_MailLocal_Form::AddFolderToList(oFolderList, iSource.IDENTI);
    TUN_MailLocal_Form::AddFolderToList(oFolderList, iTarget.IDENTI);
    if (iTarget.PARENT == -1) {
        ShowMessage(TranslateText(QStringLiteral("Auf der obersten Ebene können keine E-Mails abgelegt werden.")));
        return false;
    }
    // The mailboxes of IMAP accounts: the IMAP module asks move or copy and
    // moves. In find mode the hits are local mails, whatever the folder.
    if (!iFindMode && (iSource.EMANUM != 0 || iTarget.EMANUM != 0)) {
        if (!UN_MailIMAP_Form)
            return false;
        // At least one EMANUM is not 0 here. Source 0 and target 3 sends local mails to the
        // account, 3 and 0 fetches them, 3 and 3 moves within it, and 3 and 5 is refused.
        if (iSource.EMANUM == 0)
            UN_MailIMAP_Form->Move_Local_IMAP(iTarget.EMANUM, iTarget.FOLPAT, iMailList);
        else if (iTarget.EMANUM == 0)
            UN_MailIMAP_Form->Move_IMAP_Local(iTarget.IDENTI, iSource.EMANUM, iMailList, iSource.FOLPAT);
        else if (iSource.EMANUM == iTarget.EMANUM)
            UN_MailIMAP_Form->Move_IMAP_IMAP(iSource.EMANUM, iMailList, iSource.FOLPAT, iTarget.FOLPAT);
        else {
            ShowMessage(TranslateText(QStringLiteral("Kopieren zwischen zwei IMAP-Konten nicht möglich.")));
            return false;
        }
        return true;
    }
    const TWaitCursor wait;
    TDataSet* index = UN_MailLocal_Form->dxMemFile;
    TField* folder = index->FieldByName(EMAFOL);
    TField* archivedFrom = index->FieldByName(QStringLiteral("EMAARC"));
    const int moved = ForEachMailRow(index, LocalMails(iMailList), [&](const TMailList&) {
        // The former folder comes from the index row and not from the list, so it is the one the
        // store holds now.
        const int from = folder->AsInteger();
        TUN_MailLocal_Form::AddFolderToList(oFolderList, from);
        // A mail dropped onto its own folder stays as it is (in the archive
        // it keeps the folder it came from).
        if (from == iTarget.IDENTI)
            return false;
        index->Edit();
        // A mail from folder 12 gets EMAARC 12. Without the check above, a second drop onto the
        // archive would overwrite this with the archive's own number and lose the way back.
        if (iTarget.IDENTI == MailFolderNo::Archive)
            archivedFrom->SetValue(from);
        folder->SetValue(iTarget.IDENTI);
        index->Post();
        return true;
    });
    // With no mail moved, neither the counts nor the saved index need work, and false tells the
    // window not to reload.
    if (moved == 0)
        return false;
    UN_MailLocal_Form->UpdateFolderUnread(oFolderList);
    UN_MailLocal_Form->SaveMailDatabase();
    return true;
}

// --- start values ------------------------------------------------------------

namespace {
// Takes the start value when it is constructed. Globals of one source file are initialised in the
// order of their definition, so this must stand below CreateMailDocument.
const kc::platform::TStartValues MailActionsStartValues(CreateMailDocument);
void ResetMailActionsGlobals() { MailActionsStartValues.Restore(); }
// The variable exists so that its initialiser registers the reset at program start.
const bool MailActionsResetAdded = kc::platform::AddGlobalsReset("mail", &ResetMailActionsGlobals);
} // namespace
