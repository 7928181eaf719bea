#pragma once
// What the record windows of an address or a reference share beyond the
// list windows' tools (toolkit/list/ListWindowTools.h): the keys of the
// selected rows, deleting appointments and to-dos under the calendar's
// creator rule, and the columns of their views.
#include "toolkit/list/ListWindowTools.h"

#include <QList>
#include <QString>

class QVariant;
class TDataSet;
class TGrid;
class TGridColumn;
class TGridTableView;
class TtrFunctionPanel;

// The key values of the view's selected rows, else of its focused row (the
// dataset's current row when the view has none); the dataset keeps its
// current row.
QList<int> SelectedKeys(TGridTableView* iView, TDataSet* iDataSet, const QString& iKeyField);
// Appointments (or with iToDos to-dos) deleted after the question that names
// every participant, under the creator rule of the calendar; the rows of
// other creators are left and counted in a message. False when not asked
// for or not confirmed.
bool AskAndDeleteDatesOrToDos(bool iToDos, const QList<int>& iNumbers);
// A read-only column of the view named iViewName + field, its caption
// translated later with the window; texts, names and times get the room
// they need, the other columns the default width; the 'T'/'F' flags show
// as check boxes.
TGridColumn* AddHistoryColumn(TGridTableView* iView, const QString& iViewName, const char* iField,
                              const char* iCaption, bool iShown);
// The code columns of the history tabs by their texts and pictures: the
// kind of a document (DOKTYP: "Datei", "Dateiverweis", "Webseite", "Notiz")
// and of offers and invoices the type (FAKTYP: "Angebot", "Rechnung"), the
// kind (FAKART: "Verkauf", "Einkauf", with the kind pictures) and the status
// (FAKSTA: "Offen", "Bezahlt", ..., with the status pictures); the view's
// other columns are left as they are.
void SetHistoryCodeColumns(TGridTableView* iView);
// The number formats of the amounts, hours and shares that the history
// tabs show (the net and gross amounts of offers and invoices
// "#,###,##0.00"; a project's probability "#,###,##0.## %", projection
// "#,###,##0", hours "#,###,##0.00 Std" and deviation "#,###,##0.0 %"),
// for the fields the dataset has; its other fields are left as they are.
// The fields come with every opening of a tab's query: it is applied after
// each.
void SetHistoryFormats(TDataSet* iDataSet);

// The function panel of a history window: "System" (with the export right),
// "Ansicht" with "Leere Reiter ein-/ausblenden", "Bearbeiten", "Optionen"
// ("Gesamtübersicht" with iOverallList, "In Sammelmappe einfügen" with the
// archive module) and "Fenster".
void AddHistoryLinks(TtrFunctionPanel* iPanel, bool iOverallList);

// The state of one tab of a history window.
struct THistoryTabState {
    QString Pattern; // "Kontakte (%sx)", untranslated
    int Count = 0;
    QString Error;   // why the tab did not load; empty when it did
    bool Allowed = true;
};
// The tabs' captions with their counts (" !" after a failing one, its error
// as the tool tip) and which are shown: those allowed that have rows or an
// error, or all allowed ones with iEmptyTabs. A hidden active tab gives way
// to the first shown one (the first tab when none is).
void UpdateHistoryTabs(TGrid* iGrid, const QList<TGridTableView*>& iViews, const QList<THistoryTabState>& iTabs,
                       bool iEmptyTabs);
// The key of the dataset's current row; null when it is closed or empty.
QVariant HistoryFocusedKey(const TDataSet* iDataSet, const QString& iKeyField);
// The dataset back on the row of the key (its first row when the key is
// gone); nothing for a closed dataset or a null key.
void ReturnToHistoryKey(TDataSet* iDataSet, const QString& iKeyField, const QVariant& iKey);
