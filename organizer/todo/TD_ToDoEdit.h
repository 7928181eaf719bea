#pragma once
// The to-do editor "Aufgabe": creates and changes one to-do of T_TD00001
// with its assignee, its reference (the reference pages of the appointment
// editor), its external addresses (T_TD00002) and its note. A new to-do is
// inserted, numbered and committed as soon as the editor loads it; every
// close (OK, F8, the window's close) stores the row; "Abbrechen" (a new
// to-do only) asks "Aufgabe speichern?" and deletes the to-do on No.
#include "core/services/ToDoEditorService.h"
#include "platform/forms/Forms.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TTD_ToDoEdit_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TTD_ToDoEdit_Form(QWidget* parent = nullptr);
    ~TTD_ToDoEdit_Form() override;

    // The to-do iAUFNUM of the logged-in user (due today, no addresses,
    // reference 'ALL' / -1 when it does not exist).
    bool LoadAUFNUM(int iAUFNUM);
    // The to-do iAUFNUM when it exists in the tenant, else (callers pass
    // -1) a new one for iSYSUSR due iERLDAT with the reference; each address
    // of iADRNUM other than -1 joins its external addresses. False when the
    // window is not to be shown: no write right on the assignee of an
    // existing to-do (the user was told), no insert privilege for a new one
    // (silently).
    bool LoadAUFNUM(const QString& iSYSUSR, int iAUFNUM, const QDateTime& iERLDAT, const QList<int>& iADRNUM,
                    const QString& iREFTYP, int iREFNUM);

    int iState = 0;
    bool iChanged = false;
};

// The editor shown modally for the request (the caller's protocol in one);
// returns LastDialogResult.
int ShowToDoEditor(QWidget* iParent, const TToDoEditRequest& iRequest);
