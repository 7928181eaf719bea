#pragma once
// The history of a record (a project, campaign, web page, product or
// offer/invoice) without a window: its seven tabs, which of them a kind of
// record and the user's modules show, the caption, and the select of each
// tab. Numbers enter the selects as numbers, the kind quoted; texts only
// through the filter item's own fragment and the rights conditions.
#include <QString>

// The tabs, in their order (the tab index).
enum class RecordHistoryTab { Contact, Date, ToDo, Document, Calculation, Text, Invoice };
constexpr int RecordHistoryTabCount = 7;

struct TRecordHistoryTabInfo {
    const char* Name;       // the view's name ("GridContactView")
    const char* Caption;    // "Kontakte"
    const char* Pattern;    // "Kontakte (%sx)"
    const char* Table;      // the table of the privilege test
    const char* Key;        // the key column ("KONNUM")
    const char* FolderKind; // the kind of a collection element ("KON")
    const char* DateField;  // the column that takes the date condition ("A.KONDAT")
};
const TRecordHistoryTabInfo& RecordHistoryTabInfo(RecordHistoryTab iTab);

// Whether the tab is shown for a record of kind iREFTYP with the user's
// module flags.
bool RecordHistoryTabShown(RecordHistoryTab iTab, const QString& iREFTYP, bool iMODARC, bool iMODFAK);
// The word the caption adds for the kind ("Projekt" for "PRJ"; untranslated),
// empty for "FAK" and unknown kinds.
QString RecordHistoryKindWord(const QString& iREFTYP);

// The conditions a select is built from.
struct TRecordHistoryConditions {
    QString QueryA;        // the date item's fragment for alias A ("A.HISDAT")
    QString DateRightsA;   // the appointments' access condition over alias A
    QString ToDoRightsA;   // the to-dos' access condition over alias A
    QString ConfidentialA; // the confidentiality over alias A
};
// The select of a tab for record iREFNUM of kind iREFTYP, one condition a
// line; empty when the tab reads nothing for that kind.
QString RecordHistorySelect(RecordHistoryTab iTab, int iMANDAT, const QString& iREFTYP, int iREFNUM,
                            const TRecordHistoryConditions& iConditions);
