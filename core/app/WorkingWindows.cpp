/*
 * Maps the key of a working window to its fixed description and to the factory that builds it. The
 * descriptions form a constant table; the factories arrive at run time through
 * RegisterWorkingWindow() and are kept apart from it. CreateWorkingWindow() needs the table entry
 * first, then tries the factory and falls back to a placeholder form. The table therefore decides
 * which keys can be opened, and registration decides only what opens.
 */
#include "core/app/WorkingWindows.h"

#include "core/util/Globals.h"
#include "core/app/Start.h"
#include "core/language/Translation.h"
#include "platform/forms/Forms.h"

#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// A static inside the function is built on the first call, so a registration made while other
// globals are still being initialised finds a usable map.
QHash<QString, WorkingWindowFactory>& Factories()
{
    static QHash<QString, WorkingWindowFactory> factories;
    return factories;
}

// Stands in for a working window whose subsystem is not registered (the
// core run without its subsystems).
class TPlaceholder_Form : public TForm {
public:
    explicit TPlaceholder_Form(const TWorkingWindow& entry)
    {
        // For FL_FolderList the name becomes FL_FolderList_Form, the same rule that
        // CreateWorkingWindow() applies to a registered form without a name.
        setObjectName(entry.FormName());
        SetCaption(TranslateText(entry.Caption));
        SetMaximized(true);
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("LabelNotAvailable"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        // Only the sentence is looked up as a format; the caption goes in as its value, already
        // translated above. Untranslated, the entry Sammelmappen gives: Das Fenster "Sammelmappen"
        // ist noch nicht verfügbar.
        label->setText(TranslateFormatValue(QStringLiteral("Das Fenster \"%s\" ist noch nicht verfügbar."), Caption()));
        layout->addWidget(label);
    }

    // The form holds no input that could be lost, so closing is always allowed. The header belongs
    // to the main window and has to be reset there, if that window exists.
    void FormCloseQuery(bool& canClose) override
    {
        canClose = true;
        if (Start_Form)
            Start_Form->SetStandardHeader();
    }

    // F8 closes it, as it closes every working window.
    void FormKeyDown(QKeyEvent* event) override
    {
        // Shift is not excluded, so Shift+F8 closes too, while Ctrl+F8 and Alt+F8 pass by.
        // Accepting the event marks the key as stopped.
        if (event->key() == Qt::Key_F8 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            event->accept();
            Release();
        }
    }
};

// The braces fill the struct in the order of its fields, so a new field must go behind Caption or
// be added here.
TWorkingWindow W(const char* key, const char* className, const char* caption)
{
    return {QString::fromUtf8(key), QString::fromUtf8(className), QString::fromUtf8(caption)};
}
}

const QList<TWorkingWindow>& WorkingWindowTable()
{
    // Captions stay in German here and are translated when a form is made; translating them in
    // this table would freeze the language of its first use.
    static const QList<TWorkingWindow> table = {
        W("AD_MasterData", "TAD_MasterData_Form", "Adressen Stammdaten"),
        W("TD_MasterData", "TTD_MasterData_Form", "Aufgaben Stammdaten"),
        W("AC_ActualList", "TAC_ActualList_Form", "Aktuell"),
        W("AD_AddressList", "TAD_AddressList_Form", "Adressen"),
        W("CL_DateList", "TCL_DateList_Form", "Kalender"),
        W("TD_ToDoList", "TTD_ToDoList_Form", "Aufgaben"),
        W("EM_MailList", "TEM_MailList_Form", "E-Mail"),
        W("ME_MemoList", "TME_MemoList_Form", "Notizen"),
        W("KT_ContactList", "TKT_ContactList_Form", "Kontaktübersicht"),
        W("UR_MasterData", "TUR_MasterData_Form", "Stundensätze"),
        W("TI_TimeEdit", "TTI_TimeEdit_Form", "Zeiterfassung"),
        W("TI_TimeList", "TTI_TimeList_Form", "Mitarbeiter Zeiten"),
        W("TI_TimeFix", "TTI_TimeFix_Form", "Fixierung"),
        W("AT_MasterData", "TAT_MasterData_Form", "Attribute Stammdaten"),
        W("AT_Cards", "TAT_Cards_Form", "Karten"),
        W("MA_MasterData", "TMA_MasterData_Form", "Marketing Stammdaten"),
        W("MA_StructureData", "TMA_StructureData_Form", "Strukturdaten"),
        W("MA_BudgetTree", "TMA_BudgetTree_Form", "Budgetplanung"),
        W("MA_CampaignList", "TMA_CampaignList_Form", "Kampagnen"),
        W("MA_CampaignTree", "TMA_CampaignTree_Form", "Kampagnen Struktur"),
        W("IN_MasterData", "TIN_MasterData_Form", "Internet Stammdaten"),
        W("IN_InternetList", "TIN_InternetList_Form", "Internet Seiten"),
        W("PJ_MasterData", "TPJ_MasterData_Form", "Projekte Stammdaten"),
        W("PJ_ProjectList", "TPJ_ProjectList_Form", "Projekte"),
        W("PJ_ProjectUser", "TPJ_ProjectUser_Form", "Mitarbeiter Projektzeiten"),
        W("PJ_UserUtilization", "TPJ_UserUtilization_Form", "Mitarbeiter Auslastung"),
        W("PJ_ProjectOpen", "TPJ_ProjectOpen_Form", "Offene Elemente"),
        W("AR_MasterData", "TAR_MasterData_Form", "Artikel Stammdaten"),
        W("AR_ProductList", "TAR_ProductList_Form", "Artikel"),
        W("FI_MasterData", "TFI_MasterData_Form", "Finanzen Stammdaten"),
        W("FI_SeasonList", "TFI_SeasonList_Form", "Saisonverteilung"),
        W("FI_TurnoverList", "TFI_TurnoverList_Form", "Umsatzplanung"),
        W("FI_PayList", "TFI_PayList_Form", "Personalplanung"),
        W("FI_CostTree", "TFI_CostTree_Form", "Kostenplanung"),
        W("FI_Result", "TFI_Result_Form", "Ergebnis"),
        W("FI_Assistant", "TFI_Assistant_Form", "Assistenten"),
        W("FK_InvoiceList", "TFK_InvoiceList_Form", "Angebote und Rechnungen"),
        W("FL_MasterData", "TFL_MasterData_Form", "Archiv Stammdaten"),
        W("DK_DocumentList", "TDK_DocumentList_Form", "Dokumente"),
        W("KA_CalculationList", "TKA_CalculationList_Form", "Kalkulationen"),
        W("TX_TextList", "TTX_TextList_Form", "Texte"),
        W("FL_FolderList", "TFL_FolderList_Form", "Sammelmappen"),
        W("AN_AddressMasterData", "TAN_AddressMasterData_Form", "Adressen Verteilung"),
        W("AN_AddressABC", "TAN_AddressABC_Form", "Adressen Umsatz-ABC"),
        W("AN_ContactState", "TAN_ContactState_Form", "Kontakte"),
        W("AN_ContactMonth", "TAN_ContactMonth_Form", "Kontakt pro Monat"),
        W("AN_ContactMasterData", "TAN_ContactMasterData_Form", "Kontakt Verteilung"),
        W("AN_Internet", "TAN_Internet_Form", "Internet"),
        W("AN_ProjectState", "TAN_ProjectState_Form", "Projekt Status"),
        W("AN_ProjectGraph", "TAN_ProjectGraph_Form", "Projekt Gesamtübersicht"),
        W("AN_InvoiceMonth", "TAN_InvoiceMonth_Form", "Angebote und Rechnungen pro Monat"),
        W("AN_InvoiceMasterData", "TAN_InvoiceMasterData_Form", "Rechnungen Verteilung"),
        W("FM_Setup", "TFM_Setup_Form", "Einstellungen"),
        W("Global_IBExportImport", "TGlobal_IBExportImport_Form", "Datenbank Export/Import"),
        W("SY_Reorganize", "TSY_Reorganize_Form", "Reorganisieren"),
        W("EX_Exchange", "TEX_Exchange_Form", "Synchronisieren"),
        W("Global_User", "TGlobal_User_Form", "Benutzer"),
    };
    return table;
}

const TWorkingWindow* FindWorkingWindow(const QString& key)
{
    // The result points into the static table, which does not change after it is built, so callers
    // may keep the pointer.
    for (const TWorkingWindow& w : WorkingWindowTable())
        if (w.Key == key)
            return &w;
    return nullptr;
}

void RegisterWorkingWindow(const QString& key, WorkingWindowFactory factory)
{
    // A second registration of a key replaces the first. The key is not checked against the table.
    Factories().insert(key, std::move(factory));
}

// value() gives an empty function for a missing key, which converts to false; a registered empty
// function counts as missing too.
bool HasWorkingWindow(const QString& key) { return bool(Factories().value(key)); }

TForm* CreateWorkingWindow(const QString& key)
{
    const TWorkingWindow* entry = FindWorkingWindow(key);
    if (!entry)
        return nullptr;
    if (const auto factory = Factories().value(key)) {
        // A factory's null is returned as it is; the placeholder appears only when there is no
        // factory. A name the form set itself is kept.
        TForm* form = factory();
        if (form && form->objectName().isEmpty())
            form->setObjectName(entry->FormName());
        return form;
    }
    return new TPlaceholder_Form(*entry);
}
