#pragma once
// What the three master-data analyses share: a grouping radio group of five
// columns below the pages, one grouped query whose rows are the values of
// the chosen field (KEYVAL) with their caption (KEYTXT from the choice's
// lookup, CALC_KEYTXT by the window's caption rule), a pie of one aggregate
// labelled with the captions and percentages, and the grid of the captions
// and aggregates, largest first.
#include "marketing/analyses/AN_Analysis.h"
#include "marketing/analyses/AN_MasterDataQueries.h"

class TAN_MasterDataForm : public TAN_AnalysisForm {
    Q_OBJECT
public:
    // An aggregate column: its field, display label, format and whether
    // the grid shows it at first.
    struct TAggregate {
        const char* Field;
        const char* Label;
        const char* Format;
        const char* FooterFormat;
        bool Visible;
    };
    using TSelect = QString (*)(const QString& iValue, int iMANDAT);

    IBQuery* Query = nullptr;
    TAN_RadioGroup* RadioGroup = nullptr;

    void UpdateReport() override;
    // The choice the rows were grouped by last.
    const TAN_GroupChoice& ActiveChoice() const { return *m_choice; }

protected:
    TAN_MasterDataForm(const QString& iKey, const char* iCaption, TAN_MasterDataKind iKind,
                       const QList<TAN_GroupChoice>& iChoices, TSelect iSelect, const QString& iQueryName,
                       const QList<TAggregate>& iAggregates, const QString& iRadioName, const QString& iRadioSetting,
                       QWidget* parent);
    // The aggregate the pie shows; the first by default.
    virtual QString PieField() const;
    // The pie drawn again from the rows held (no query).
    void FillChart();
    QString FindField() const override { return QStringLiteral("CALC_KEYTXT"); }

private:
    void CalcFields(TDataSet* iDataSet);

    TAN_MasterDataKind m_kind;
    const QList<TAN_GroupChoice>& m_choices;
    const TAN_GroupChoice* m_choice;
    TSelect m_select;
    QString m_firstAggregate;
};
