#pragma once
// The desktop's keyring as the user meets it, in a desktop session of the
// test process alone: a session bus of its own, gnome-keyring's secret
// service on it, and the keyring's own prompter (gcr-prompter), which the
// bus starts when the keyring asks for a password and which shows its window
// on a virtual screen (Xvfb). The test answers that window as the user does
// (xdotool): with the keyring's password, or with "Abbrechen" (Escape).
//
// Start() points DBUS_SESSION_BUS_ADDRESS at the session's bus: call it
// before anything in the process asks the secret store.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

namespace KcTest {

class DesktopKeyring {
public:
    DesktopKeyring();
    ~DesktopKeyring();

    // The password of the keyring "login" that Start makes.
    static QString Password();

    // Starts the session: the screen, the bus and the secret service with
    // the unlocked keyring "login" as its default. False with the reason.
    bool Start(QString* why);

    // Locks the default keyring (as after the screen was locked): the next
    // secret stored makes it ask for its password.
    bool Lock();
    bool Locked() const;
    // Deletes every keyring (a new desktop): the next secret stored makes
    // the service ask for a new keyring's password.
    bool Forget();
    // How many secrets of the program the service holds under the key,
    // locked or not (asked without a prompt).
    int Stored(const QString& iKey) const;

    // The prompter's window is on the screen.
    bool PromptShown() const;
    // The user's answer in it: "Abbrechen", or the password (typed twice
    // for a new keyring) and Return.
    bool Cancel();
    bool Answer(const QString& iPassword);

    // The secret service stops; the bus then starts, for the next call, a
    // service by its name that never comes up (a desktop whose keyring
    // cannot start): each call waits for the bus's start time-out, 2 s
    // here (25 s on a desktop). The session has no secret service after it.
    void StopService();

private:
    bool Call(const QString& iPath, const QString& iInterface, const QString& iMethod, const QVariantList& iArguments,
              QVariantList* oReply = nullptr) const;
    QByteArray Tool(const QStringList& iArguments) const;
    QString DefaultKeyring() const;
    QByteArray PromptWindow() const;

    QTemporaryDir m_dir;
    QProcess m_screen, m_bus, m_service;
    QString m_display, m_address;
    bool m_newKeyring = false;
};

} // namespace KcTest
