#pragma once
// The register "Internet Seiten": the web pages of the open tenant with
// their group, server and rating, four filters ("Internet Seite aktiv",
// "Internet Gruppe", "Internet Server", "Bewertung"); the page editor, the
// page's hits ("Seiten Aufrufe") and the archive's windows open from here.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QString>
#include <QStringList>

class IBTable;
class QMenu;
class TDataSource;
class TGridBandedTableView;

class TIN_InternetList_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TIN_InternetList_Form(QWidget* parent = nullptr);
    ~TIN_InternetList_Form() override;

    TGridBandedTableView* Grid1View = nullptr;
    IBTable* T_IN00001 = nullptr;
    TDataSource* DataSourcePages = nullptr;
    QMenu* PopupExtras = nullptr;

    // Reads the list with the filter values as they are.
    void LoadInternetList();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;
    int CurrentINTNUM() const;
    QString CurrentINTTXT() const;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadInternetList(); }
    bool AutoUpdate() const override;
    QStringList ListKeyColumns() const override;
    QStringList FindFields() const override { return {QStringLiteral("INTTXT")}; }
    QString FindDefault() const override { return QStringLiteral("INTTXT"); }

private:
    void BuildView();
    void BuildExtras();
    bool HasCurrent() const;
    void NewPage();
    void EditPage();
};
