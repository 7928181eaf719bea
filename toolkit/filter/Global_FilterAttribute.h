#pragma once
// The value dialogs of the attribute and marker items: a grid with one row
// per field (attribute field or marker column), its caption and a value
// cell; an attribute row also has an operator cell. The operators come from
// fixed lists per field type; a selection field or a marker column is edited
// with a check group of its entries. Every changed cell is posted at once.
// Windows that keep such an item without a panel open the dialog directly:
// create it into its global instance, LoadGrid, exec, test LastDialogResult.
#include "toolkit/filter/Global_FilterDialog.h"

#include <QPair>
#include <QStringList>

class QAction;
class QMenu;
class QModelIndex;
class QPushButton;
class QTableView;
class TAttributeFilter;
class TDataSetModel;
class TDataSource;
class TMemTable;

// The entries of one check group: their captions, which of them may be
// ticked, and how the ticks are written (positions or bits).
struct TFilterCheckGroupEntries {
    QStringList Captions;
    QList<bool> Enabled;
    bool Bits = false; // the value is the integer of the ticked bits
};

// What the attribute and the marker dialog share.
class TGlobal_FilterFieldGrid_Form : public TGlobal_FilterValue_Form {
    Q_OBJECT
public:
    enum class TCellKind { None, Operator, Number, Date, Group };

    TMemTable* dxMemData;
    TDataSource* dxDataSource;
    QTableView* Grid1;
    TDataSetModel* Grid1View;
    QAction* PopupEditFields; // "Ansicht anpassen"

    // Empties every value; the dialog counts as changed.
    void ButtonNoSelectionClick();
    void PopupFindClick();
    void PopupPrintClick();

    // For the grid's editors: what a cell edits, the operators (shown text,
    // stored value) of a row and the check group of a row (null for none).
    virtual TCellKind CellKind(const QModelIndex& index) const = 0;
    virtual QList<QPair<QString, QString>> Operators(int row) const;
    const TFilterCheckGroupEntries* GroupOf(int row) const;
    // The text a check group shows for a value.
    static QString GroupText(const TFilterCheckGroupEntries& group, const QString& value);
    // The ticked positions of a value, and the value of ticked positions.
    static QList<int> GroupTicks(const TFilterCheckGroupEntries& group, const QString& value);
    static QString GroupValue(const TFilterCheckGroupEntries& group, const QList<int>& ticks);

protected:
    TGlobal_FilterFieldGrid_Form(const QString& name, QWidget* parent);
    // After the subclass added the fields to dxMemData: the grid shows the
    // shown fields (the caption field first); the group field holds the
    // number of the row's check group plus one (0: none).
    void BuildGrid(const QStringList& shownFields, const QStringList& hiddenFields, const QString& captionField,
                   const QString& valueField, const QString& groupField);
    // Rows are added in this order; the first becomes current afterwards.
    void BeginRows();
    void EndRows();
    // The index of a new check group, to be written into the row's group field.
    int AddGroup(const TFilterCheckGroupEntries& group);
    // Applies captions, translation and widths after loading.
    void FinishGrid();
    bool DialogKey(int key) override;

private:
    QString m_captionField, m_valueField, m_groupField;
    QList<TFilterCheckGroupEntries> m_groups;
};

class TGlobal_FilterAttribute_Form : public TGlobal_FilterFieldGrid_Form {
    Q_OBJECT
public:
    explicit TGlobal_FilterAttribute_Form(QWidget* parent = nullptr);
    ~TGlobal_FilterAttribute_Form() override;

    // Fields FLDNAM, FLDTYP, FLDTXT ("Feld"), FLDGRP ("Gruppe"), FLDOPR
    // ("Funktion"), FLDPRO (the row's check group), FLDVAL ("Wert").
    void LoadGrid(TAttributeFilter* iAttributeFilter);

    TCellKind CellKind(const QModelIndex& index) const override;
    QList<QPair<QString, QString>> Operators(int row) const override;

protected:
    void TakeOver() override;

private:
    QString TypeOf(int row) const;
    TAttributeFilter* iActiveAttributeFilter = nullptr;
};

extern TGlobal_FilterAttribute_Form* Global_FilterAttribute_Form;
