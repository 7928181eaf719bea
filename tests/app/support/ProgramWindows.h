#pragma once
// What the tests of the program's windows share: the program over a
// database of its own, the editors of every kind of record, and what a
// window shows of its grid or main control.
#include "addresses/support/AddressTestSupport.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "addresses/attributes/DB_InterbaseAttribute.h"
#include "addresses/contacts/KT_ContactEdit.h"
#include "archive/calculations/KA_CalculationEdit.h"
#include "archive/collections/FL_FolderTool.h"
#include "archive/documents/DK_DocumentEdit.h"
#include "archive/texts/TX_TextEdit.h"
#include "app/Subsystems.h"
#include "core/app/WorkingWindows.h"
#include "core/util/IBConnector.h"
#include "data/connection/DB_Interbase.h"
#include "marketing/campaigns/MA_CampaignTool.h"
#include "organizer/calendar/CL_DateEdit.h"
#include "organizer/todo/TD_ToDoEdit.h"
#include "projects/list/PJ_ProjectEdit.h"
#include "platform/ib/IBQuery.h"
#include "sales/invoices/FK_InvoiceEdit.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QString>
#include <QTableView>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <memory>
#include <span>

namespace KcTest {

// The data modules that the program makes at its start and whose data
// sources and queries the windows use (the rights of the modules, the master
// data windows, the attribute cards), on the test's main connection, while
// the object lives.
class ProgramDataModules {
public:
    ProgramDataModules()
    {
        DB_Interbase_Form = new TDB_Interbase_Form();
        DB_Interbase_Form->SetConnection(MainConnector.Database, MainConnector.Transaction);
        // The tenant's code tables, open as the program opens them with the
        // tenant.
        DB_Interbase_Form->OpenTables();
        DB_InterbaseAttribute_Form = new TDB_InterbaseAttribute_Form();
    }
    ~ProgramDataModules()
    {
        delete DB_InterbaseAttribute_Form;
        DB_InterbaseAttribute_Form = nullptr;
        delete DB_Interbase_Form;
        DB_Interbase_Form = nullptr;
    }
    ProgramDataModules(const ProgramDataModules&) = delete;
    ProgramDataModules& operator=(const ProgramDataModules&) = delete;
};

// Records of tenant 1 that the editors of RecordEditors open (address 1
// must be there): project 1 and offer 5 of address 1, document 20 (a note
// of address 1), calculation 21, text 22, appointment 23, to-do 24 (both
// SYSDBA's) and contact 25 of address 1.
inline const char* const EditorRecordRows[] = {
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ADRNUM) values (1, 1, 'Umbau', 1)",
    "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ADRNUM, PRJNUM) "
    "values (1, 5, 'ANG', 'VER', 'ANG_OFF', current_date, 1, -1)",
    "insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, DOKTXT, REFTYP, REFNUM) values (1, 20, 'INF', 'Notiz', 'ADR', 1)",
    "insert into T_KA00001 (MANDAT, KALNUM) values (1, 21)",
    "insert into T_TX00001 (MANDAT, TEXNUM) values (1, 22)",
    "insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, ACCUSR, TERUSR, SYSDAT, TERSTR, TEREND, CAPTIO, PRIVAT, TERTYP, "
    "REFTYP, REFNUM, STATUS, OPTINS) values (1, 23, '<SYSDBA>', '<SYSDBA>', 'SYSDBA', current_timestamp, "
    "timestamp '2026-05-04 09:00', timestamp '2026-05-04 10:00', 'Abnahme', 'F', 0, 'ALL', -1, 0, 0)",
    "insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, ACCEPT, SYSDAT, ISHIDD, ISERLE, ERLDAT, VORWAR, PRIVAT, "
    "ALLDAY, REMACT, REMMIN, REFTYP, REFNUM, BEWERT) values (1, 24, 'Aufgabe', 'SYSDBA', 'T', current_timestamp, "
    "'F', 'F', current_timestamp, 0, 'F', 'F', 'F', 0, 'ALL', -1, 0)",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 25, 'ALL', -1, 1, '2026-03-01')",
};

// The program over a database of its own (tenant 1 with the rows given and
// EditorRecordRows), its data modules, and its main window with every
// subsystem registered as the program registers them, every module's
// windows allowed and settings that remember nothing yet.
class ProgramWindows {
public:
    explicit ProgramWindows(std::span<const char* const> iRows) : m_db(std::make_unique<AddressDb>())
    {
        Start(m_db->Transaction(), iRows);
    }
    // The same over a copy of the template on the Firebird server, as a
    // workplace of several reaches it (ServerDatabase::Available()).
    ProgramWindows(const ServerDatabase& iServer, std::span<const char* const> iRows)
        : m_serverDb(iServer.Connect()), m_serverTr(std::make_unique<IBTransaction>())
    {
        m_serverTr->SetDefaultDatabase(m_serverDb.get());
        m_serverTr->StartTransaction();
        BindMainConnection(m_serverDb.get(), m_serverTr.get(), QStringLiteral("SYSDBA"));
        Start(m_serverTr.get(), iRows);
    }
    ~ProgramWindows()
    {
        // The tool windows that the program's roads opened go with it.
        delete MA_CampaignTool_Form;
        delete FL_FolderTool_Form;
        m_host.reset();
        m_modules.reset();
        if (m_serverDb)
            UnbindMainConnection();
    }
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // The database of its own (not over the server).
    AddressDb& Db() const { return *m_db; }
    WorkingWindowHost& Host() const { return *m_host; }

private:
    void Start(IBTransaction* iTransaction, std::span<const char* const> iRows)
    {
        for (std::span<const char* const> rows : {iRows, std::span<const char* const>(EditorRecordRows)})
            for (const char* row : rows)
                IBSQL::Exec(iTransaction, QString::fromUtf8(row));
        iTransaction->Commit();
        iTransaction->StartTransaction();
        m_modules = std::make_unique<ProgramDataModules>();
        UserMODTIM = UserMODATR = UserMODKAM = UserMODINT = UserMODPRJ = UserMODART = UserMODFIN = UserMODFAK =
            UserMODARC = UserMODANA = UserMODUSR = UserMODSTS = true;
        QStringList keys;
        for (const TWorkingWindow& w : WorkingWindowTable())
            keys << w.Key;
        m_host = std::make_unique<WorkingWindowHost>(RegisterSubsystems, keys);
    }

    std::unique_ptr<AddressDb> m_db;
    std::unique_ptr<IBDatabase> m_serverDb;
    std::unique_ptr<IBTransaction> m_serverTr;
    std::unique_ptr<ProgramDataModules> m_modules;
    std::unique_ptr<WorkingWindowHost> m_host;
};

// The editor of a kind of record, on a record of EditorRecordRows: the
// record's kind and number as a collection holds them, the object name of
// its "In Sammelmappe einfügen", and how it opens (null when it did not load
// its record).
struct TRecordEditor {
    const char* Name;
    const char* REFTYP;
    int REFNUM;
    const char* AddToFolder;
    std::function<std::unique_ptr<QWidget>()> Open;
};

template <class Editor, class Load> std::unique_ptr<QWidget> LoadedEditor(Load iLoad)
{
    auto editor = std::make_unique<Editor>();
    if (!iLoad(*editor))
        return nullptr;
    return editor;
}

inline const QList<TRecordEditor>& RecordEditors()
{
    static const QList<TRecordEditor> editors{
        {"project", "PRJ", 1, "PopupAddToFolder",
         [] { return LoadedEditor<TPJ_ProjectEdit_Form>([](auto& e) { return e.LoadPRJNUM(1); }); }},
        {"offer", "FAK", 5, "PopupAddToFolder",
         [] {
             return LoadedEditor<TFK_InvoiceEdit_Form>(
                 [](auto& e) { return e.LoadFAKNUM(5, QStringLiteral("ANG"), false); });
         }},
        // The document's lies in its own "Extras" menu.
        {"document", "DOK", 20, "PopupExtrasFolder",
         [] { return LoadedEditor<TDK_DocumentEdit_Form>([](auto& e) { return e.LoadDOKNUM(20); }); }},
        {"calculation", "KAL", 21, "PopupAddToFolder",
         [] { return LoadedEditor<TKA_CalculationEdit_Form>([](auto& e) { return e.LoadKALNUM(21); }); }},
        {"text", "TEX", 22, "PopupAddToFolder",
         [] { return LoadedEditor<TTX_TextEdit_Form>([](auto& e) { return e.LoadTEXNUM(22); }); }},
        {"appointment", "TER", 23, "PopupAddToFolder",
         [] { return LoadedEditor<TCL_DateEdit_Form>([](auto& e) { return e.LoadTERNUM(23); }); }},
        {"to-do", "AUF", 24, "PopupAddToFolder",
         [] { return LoadedEditor<TTD_ToDoEdit_Form>([](auto& e) { return e.LoadAUFNUM(24); }); }},
        {"contact", "KON", 25, "PopupAddToFolder",
         [] { return LoadedEditor<TKT_ContactEdit_Form>([](auto& e) { return e.LoadKONNUM(25, 1, false); }); }},
    };
    return editors;
}

// Empty when the window shows its main control (its largest scrolling
// control: a grid, a tree, an editor, a calendar) at a size one can work
// with, and a column of it when it is a grid; else what it shows. A window
// without a scrolling control is as large as its layout asks.
inline QString MainControlFault(QWidget* iWindow)
{
    QAbstractScrollArea* main = nullptr;
    for (auto* area : iWindow->findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisibleTo(iWindow) || area->window() != iWindow->window())
            continue;
        if (!main || area->width() * area->height() > main->width() * main->height())
            main = area;
    }
    if (!main)
        return {};
    const QString name = QString::fromLatin1(main->metaObject()->className());
    if (main->viewport()->width() < 200 || main->viewport()->height() < 80)
        return QStringLiteral("window %1x%2, its %3 %4x%5")
            .arg(iWindow->width())
            .arg(iWindow->height())
            .arg(name)
            .arg(main->viewport()->width())
            .arg(main->viewport()->height());
    QHeaderView* head = nullptr;
    if (auto* table = qobject_cast<QTableView*>(main))
        head = table->horizontalHeader();
    else if (auto* tree = qobject_cast<QTreeView*>(main))
        head = tree->header();
    if (head && head->count() > head->hiddenSectionCount()) {
        // A column shows when it starts inside the viewport.
        for (int i = 0; i < head->count(); ++i)
            if (!head->isSectionHidden(i) && head->sectionViewportPosition(i) >= 0 &&
                head->sectionViewportPosition(i) < main->viewport()->width())
                return {};
        return QStringLiteral("window %1x%2, no column of its %3 visible")
            .arg(iWindow->width())
            .arg(iWindow->height())
            .arg(name);
    }
    return {};
}

} // namespace KcTest
