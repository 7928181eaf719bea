#pragma once
// The agenda "Aktuell": the working window that gathers what needs the
// logged-in user's attention within a number of days (appointments, open
// to-dos, unread mails, open operations and activities of his projects),
// grouped by kind and ordered by date, and opens each row in its editor.
#include "organizer/agenda/AC_Actual.h"
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class TCustomGridView;
class TDataSet;
class TDataSource;
class TFilterItem;
class TGridBandedTableView;
class TMemTable;

class TAC_ActualList_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TAC_ActualList_Form(QWidget* parent = nullptr);
    ~TAC_ActualList_Form() override;

    // The items of the filter panel: "Typ" and "Zeitraum/Anzahl Tage".
    static QList<TFilterItem*> PanelItems();

    // Reloads the rows of one kind ("TER", "AUF", "EMA", "PRJ_VOR",
    // "PRJ_TAE") or of all ("ALL"); the focused row stays focused while it
    // is still listed.
    void UpdateReport(const QString& iType);

    // "Ändern": the focused row in its editor, then its kind reloaded.
    void EditClick();
    // "Löschen": the focused mail to the folder "Gelöscht".
    void DeleteClick();
    // "Senden/Empfangen": the mail run with its window, then the mails.
    void SendReceiveClick();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;
    // Another window changed rows of the kind: the agenda reloads it once
    // the event loop is free (several changes, one load).
    void ScheduleUpdate(const QString& iKind);

    // The rows listed, in the order loaded.
    const QList<TAgendaRow>& Rows() const { return m_rows; }
    // The focused row (REFTYP empty when none).
    TAgendaRow FocusedRow() const;
    // Focuses the row of the kind and number (mails: message file name).
    bool FocusRow(const QString& iREFTYP, const QString& iKey);

    TGridBandedTableView* Grid1View = nullptr;
    TMemTable* dxMemActual = nullptr;
    TDataSource* DataSourceActual = nullptr;
    // The clock of the loads (tests set it).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { UpdateReport(QStringLiteral("ALL")); }
    // "Suchen" with a row, in the subject and the line below it.
    bool MayFind() const override { return FocusedIndex() >= 0; }
    QStringList FindFields() const override;
    QString FindDefault() const override;

private:
    void BuildColumns();
    void ShowRows();
    bool KindChosen(const QString& iKind) const;
    QList<TAgendaRow> LoadKind(const QString& iKind, const QDateTime& iNow, const QDateTime& iLimit) const;
    int FocusedIndex() const;

    QList<TAgendaRow> m_rows;
    QStringList m_pending;
};

// The agenda while it is the working window; null otherwise.
TAC_ActualList_Form* OpenAgenda();
