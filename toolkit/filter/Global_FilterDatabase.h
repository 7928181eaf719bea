#pragma once
// The filter part of a saved report: the stored values of a window's filter
// items copied between the user's settings (Global_FilterRegistry) and the
// table T_RP00006 (through its view V_RP00006), one row per item of a report
// (tenant, window key, report, item name). Saving copies settings to table, opening copies table to
// settings and reloads the item. Covered kinds: table, attribute, marker,
// date, date range, number and yes/no; text and address items are left
// alone.
//
// Every value reaches the table as a parameter; a value read back is only
// ever written into the settings and rebuilt by the item's loader, which
// quotes it, so a stored value cannot change what a list query does.
#include <QObject>
#include <QString>

class TFilterItem;

class TGlobal_FilterDatabase_Form : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_FilterDatabase_Form(QObject* parent = nullptr);
    ~TGlobal_FilterDatabase_Form() override;

    // The settings prefix of the item's kind ("Table\", ...), empty for a
    // kind that reports do not cover.
    static QString RegSection(const TFilterItem* iFilterItem);

    // Adds the item's row to the report and commits at once; nothing when
    // the user may not write T_RP00006.
    void SaveFilterToDatabase(const QString& iFORNAM, const QString& iREPORT, TFilterItem* iFilterItem);
    // The report's row of the item becomes its stored and current value; an
    // item without a row keeps its value.
    void LoadFilterFromDatabase(const QString& iFORNAM, const QString& iREPORT, TFilterItem* iFilterItem);

    // The insert of SaveFilterToDatabase without the commit and without the
    // privilege check, for a caller that writes a whole report in one step.
    void InsertFilterRow(const QString& iFORNAM, const QString& iREPORT, TFilterItem* iFilterItem);
};

extern TGlobal_FilterDatabase_Form* Global_FilterDatabase_Form;
