#pragma once
// The menu "Anwendungen": up to 50 other programs the user configured, each
// started through the desktop's default action for its command.
#include <QList>
#include <QString>
#include <array>

class QSettings;

struct TOtherApplication {
    QString Caption;
    QString Command;
    QString Parameter;
};

// Entry n (1 .. 50) is OtherApplications[n - 1].
extern std::array<TOtherApplication, 50> OtherApplications;

// The settings section "OtherApplication": "Caption_", "Command_" and
// "Parameter_" + n for every entry.
void ReadOtherApplications(QSettings& reg);
void WriteOtherApplications(QSettings& reg);

struct TOtherApplicationItem {
    QString Text; // the caption, or the command when the caption is blank
    int Number;   // 1 .. 50
};

// The entries whose command is set, in number order.
QList<TOtherApplicationItem> OtherApplicationMenuItems();
// Shows the menu "Anwendungen" only when at least one command is set.
void UpdateOtherApplicationMenu();
// Starts entry n with its parameters.
void StartOtherApplication(int number);
