/*
 * Shows versions, server state, connection and folders as rows of a caption and a value. The
 * constructor lays the rows out from top to bottom with two small helpers, which also collect the
 * labels in m_captions and m_values. FormCreate then fills the values from the globals and the
 * main connection, translates the captions and uses the two lists to shift the value column and
 * widen the window. It changes positions the constructor has set, so it runs after the layout and
 * before the window is centred.
 */
#include "core/app/FM_Info2.h"

#include "core/app/InfoControls.h"
#include "core/language/Translation.h"
#include "core/layout/DisplayFormats.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/WindowHelpers.h"
#include "core/layout/trControls.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/forms/Guard.h"
#include "platform/ib/IBDatabase.h"

#include <QPushButton>

TFM_Info2_Form* FM_Info2_Form = nullptr;

namespace {
constexpr int Margin = 12;
constexpr int CaptionX = 24;
// The least x of the value column; FormCreate moves the column to the right when a translated
// caption needs more room.
constexpr int ValueX = 170;
constexpr int RowHeight = 18;
// Stands in for a value that does not apply or cannot be asked for, such as the server's memory
// without a connection.
const QString NoValue = QStringLiteral("--");
}

// The integer division drops the remainder, so 1535 bytes count as 1 K and anything below 1024 as
// 0 K.
QString MemoryInKilobytes(qint64 bytes)
{
    return Layout::DisplayFormatText(bytes / 1024, dfNormal_0).toString() + QStringLiteral(" K");
}

TFM_Info2_Form::TFM_Info2_Form(QWidget* parent) : TInfoForm(parent)
{
    setObjectName(QStringLiteral("FM_Info2_Form"));
    setWindowTitle(QStringLiteral("Weitere Infos"));

    LabelApplication = InfoLabel(this, "LabelApplication", QString(), Margin, Margin, true);
    QFont big = LabelApplication->font();
    big.setPointSize(big.pointSize() + 2);
    LabelApplication->setFont(big);
    // The running top of the next line. Both helpers capture it by reference and advance it, so
    // the order of the calls below is the order on the screen. The first heading lands at 44 + 6 =
    // 50, its rows at 70, 88 and 106, and the next heading at 124 + 6 = 130.
    int y = Margin + 32;
    const auto section = [&](const char* name, const char* caption) {
        y += 6;
        m_captions << InfoLabel(this, name, QString::fromUtf8(caption), Margin, y, true);
        y += RowHeight + 2;
    };
    // Adds one caption and its empty value label and returns the value label for FormCreate to
    // fill. A row added this way is translated, aligned and excepted without further code, because
    // both labels are in the lists.
    const auto row = [&](const char* captionName, const char* caption, const char* valueName) {
        m_captions << InfoLabel(this, captionName, QString::fromUtf8(caption), CaptionX, y);
        QLabel* value = InfoLabel(this, valueName, QString(), ValueX, y);
        m_values << value;
        y += RowHeight;
        return value;
    };
    section("LabelVersion", "Version");
    ValueApplication = row("LabelApplicationVersion", "Anwendung", "ValueApplication");
    ValueDatabase = row("LabelDatabaseVersion", "Datenbank", "ValueDatabase");
    ValueQt = row("LabelQt", "Qt", "ValueQt");
    section("LabelFirebird", "Interbase/Firebird");
    ValueServerVersion = row("LabelServerVersion", "Datenbank", "ValueServerVersion");
    ValueMemory = row("LabelMemory", "Speicher", "ValueMemory");
    ValueUsers = row("LabelUsers", "Angemeldete Benutzer", "ValueUsers");
    section("LabelConnection", "Verbindung");
    ValueUser = row("LabelUser", "Benutzer", "ValueUser");
    ValueProtocol = row("LabelProtocol", "Protokoll", "ValueProtocol");
    ValueServer = row("LabelServer", "Server", "ValueServer");
    ValueDatabaseName = row("LabelDatabaseName", "Datenbank", "ValueDatabaseName");
    ValueMANDAT = row("LabelMANDAT", "Mandant", "ValueMANDAT");
    section("LabelMail", "E-Mail");
    ValueMailFolder = row("LabelMailFolder", "Lokales Verzeichnis", "ValueMailFolder");
    section("LabelFolders", "Verzeichnisse");
    ValueProgramFolder = row("LabelProgramFolder", "Programm", "ValueProgramFolder");
    ValueDataFolder = row("LabelDataFolder", "Daten", "ValueDataFolder");
    ValueTempFolder = row("LabelTempFolder", "Temporäre Dateien", "ValueTempFolder");

    constexpr int width = 400;
    y += 10;
    LineButton = new TtrLine(this);
    LineButton->setObjectName(QStringLiteral("LineButton"));
    LineButton->setGeometry(Margin, y, width - 2 * Margin, 2);
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnOK->setAutoDefault(false); // the keys are the window's own
    const QSize button = BitBtnOK->sizeHint().expandedTo(QSize(89, 25));
    BitBtnOK->setGeometry(width - Margin - button.width(), y + 10, button.width(), button.height());
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TFM_Info2_Form::BitBtnOKClick));
    // QRect::bottom() is the last pixel row inside the button, hence the + 1 before the margin.
    setFixedSize(width, BitBtnOK->geometry().bottom() + 1 + Margin);

    FormCreate();
    Layout::CentreOnScreen(this);
}

TFM_Info2_Form::~TFM_Info2_Form()
{
    // Only the instance the pointer refers to resets it.
    if (FM_Info2_Form == this)
        FM_Info2_Form = nullptr;
}

void TFM_Info2_Form::FormCreate()
{
    LabelApplication->setText(ProductName + QStringLiteral(" (") + ConnectionMode + QStringLiteral(")"));
    ValueApplication->setText(ProgramVersion);
    ValueDatabase->setText(MainConnector.DatabaseVersion);
    ValueQt->setText(QString::fromLatin1(qVersion()));
    // What the server tells of the database, through the main connection.
    IBDatabase* db = MainConnector.Database;
    // The null test comes first, so a missing database object is never asked. Without a connection
    // the three server values below show "--" and no query is tried.
    const bool connected = db && db->Connected();
    ValueServerVersion->setText(connected ? db->ServerVersion() : NoValue);
    ValueMemory->setText(connected ? MemoryInKilobytes(db->CurrentMemory()) : NoValue);
    ValueUsers->setText(connected ? QString::number(db->AttachedUsers().size()) : NoValue);
    ValueUser->setText(MainConnector.User);
    ValueProtocol->setText(MainConnector.Protocol);
    ValueServer->setText(MainConnector.Protocol == QLatin1String("Local") ? NoValue : MainConnector.Server);
    ValueDatabaseName->setText(MainConnector.DatabaseName);
    // A negative number means that no tenant is chosen; 0 counts as a tenant. Number 3 with the
    // text "Nord" reads "3 Nord".
    ValueMANDAT->setText(CurrentMANDAT < 0 ? NoValue
                                           : QString::number(CurrentMANDAT) + QStringLiteral(" ") + CurrentMANDATText);
    ValueMailFolder->setText(MailFolder);
    ValueProgramFolder->setText(ProgramFolder);
    ValueDataFolder->setText(DataFolder);
    ValueTempFolder->setText(TempFolder);

    TGlobal_Layout_Form::SetFormStyle(this);
    // The values are data: a user or folder name that happens to equal a translatable text must
    // stay as it is.
    QList<const QObject*> except{LabelApplication};
    for (QLabel* value : std::as_const(m_values))
        except << value;
    TranslateFormExcept(this, except);
    FitInfoLabels(this);

    // The values beside the widest translated caption.
    int valueX = ValueX;
    for (QLabel* caption : std::as_const(m_captions))
        if (caption->x() == CaptionX)
            valueX = qMax(valueX, caption->x() + caption->width() + 12);
    for (QLabel* value : std::as_const(m_values))
        value->move(valueX, value->y());

    // Wide enough for the long values, the OK button moved along.
    for (QLabel* value : {ValueDatabaseName, ValueMailFolder, ValueProgramFolder, ValueDataFolder, ValueTempFolder}) {
        // The window only grows. A value at x = 170 that is 300 wide needs 170 + 300 + 25 = 495,
        // so from 400 the button moves and the line stretches by 95. Both must happen before
        // setFixedSize, since the difference is taken from the old width().
        const int w = value->x() + value->width() + 25;
        if (width() < w) {
            BitBtnOK->move(BitBtnOK->x() + w - width(), BitBtnOK->y());
            LineButton->resize(LineButton->width() + w - width(), LineButton->height());
            setFixedSize(w, height());
        }
    }
}

void TFM_Info2_Form::FormKeyDown(QKeyEvent* event) { CloseKeys(event, BitBtnOK, true); }

void TFM_Info2_Form::BitBtnOKClick() { close(); }

void ShowInfo2Form()
{
    RunDialog(FM_Info2_Form, QApplication::activeWindow());
}
