#pragma once
// The version conversion of the database import. An export written by an
// older database version names tables and columns differently, holds columns
// that are gone and values that are coded otherwise; the import rules
// (ImportRules, data/connection/DB_Catalogue.h) rename or skip its tables,
// rename, drop, recode and duplicate its columns while the file is read, and
// after the import the checks of the rules that fired rework the data whose
// meaning changed (the calendar's participants, the multi-select attributes,
// the projects' planned values).
//
// A rule takes part for a file when the file's version number is at most the
// rule's Version; a file without a version line has number 0 and gets every
// rule. Active marks the rules that fired on the current column line, Index
// the position of the file's column they fired on, Done the rules that fired
// at least once in this import.
#include <QString>
class IBTransaction;
// Before an import: every rule gets Active false, Index -1, Done false.
void ResetImportRules();
// The table line: the target table of a file's table name for a file of
// version number `version`; empty when the block is not imported.
QString ApplyTableRules(const QString& fileTable, int version);
// The column line (header true) or a row (header false) of the target table,
// converted; TAB-separated in and out (empty entries count).
QString ApplyImportRules(const QString& table, const QString& line, bool header, int version);
// Whether a rule fired on the last column line (rows then need converting).
bool ImportRulesActive();
// After an import: runs, once each, the checks of the rules that fired, on the
// transaction (each change committed retaining). A check whose tables this
// database does not hold is skipped without a message.
void RunImportChecks(IBTransaction* tr);
// The checks one by one (run by RunImportChecks; public for the tests).
void CheckCalendarUsers(IBTransaction* tr);          // T_CL00001, cmScheduler1
void CheckMultiSelectAttributes(IBTransaction* tr);  // T_AT00001 "ADR", T_AT00020 "KON" against T_AT00002
void CheckProjectMembers(IBTransaction* tr);         // T_PJ00020, P_PJ00020B
// The 31-character text of a multi-select value: character i is "1" when bit i is set.
QString MultiSelectBits(qint64 value);
