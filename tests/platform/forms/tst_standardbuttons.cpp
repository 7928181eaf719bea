// Qt's own dialogs and message boxes show their standard buttons and the
// other library texts in German, without accelerator ampersands, as the
// application sets them; Qt's texts outside the list come from Qt's German
// translations.
#include "support/TestMain.h"

#include "platform/state/LibraryTexts.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

// Installs the library texts once for the whole run, then reads them back from the buttons of
// freshly built boxes and through Qt's translation lookup. The installed texts are shared by the
// tests and not restored between them. QtTest runs the slots in the order they are declared, so
// the check for "Nein" has to stay ahead of the test that sets that button to "No".
class TestStandardButtons : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase() { InstallLibraryTexts(); }

    void messageBoxButtonsAreGerman()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Frage"), QStringLiteral("Adresse speichern?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("Ja"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("Nein"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Close);
        QCOMPARE(buttons.button(QDialogButtonBox::Close)->text(), QStringLiteral("Schliessen"));
    }

    void textsSetByTheApplication()
    {
        // The key is the context plus Qt's English source text, ampersand included. The box is
        // built after this call, so its button picks up the new text.
        SetLibraryText("QPlatformTheme", "&No", QStringLiteral("No"));
        SetLibraryText("QPlatformTheme", "not a button", QStringLiteral("x"));
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("No"));
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("Ja"));
        // Setting a text under an unknown key has no effect: the lookup gives back the source
        // text, not "x".
        QCOMPARE(LibraryText("QPlatformTheme", "not a button"), QStringLiteral("not a button"));
    }

    void qtDialogsAreGerman_data()
    {
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("german");
        QTest::newRow("file") << QByteArray("QFileDialog") << QByteArray("Look in:") << "Suchen in:";
        QTest::newRow("print") << QByteArray("QPrintDialog") << QByteArray("Print") << "Drucken";
        QTest::newRow("preview") << QByteArray("QPrintPreviewDialog") << QByteArray("Print Preview") << "Druckvorschau";
        // The ampersand stays in the expected text, since the raw translation is compared here,
        // not a button's caption.
        QTest::newRow("font") << QByteArray("QFontDialog") << QByteArray("&Font") << "&Schriftart";
        QTest::newRow("colour") << QByteArray("QColorDialog") << QByteArray("&Basic colors") << "Grundfarben";
    }

    void qtDialogsAreGerman()
    {
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, source);
        QFETCH(QString, german);
        // translate() returns the source text when it finds no translation, so a missing one fails
        // here, for example with "Print" instead of "Drucken".
        QCOMPARE(QCoreApplication::translate(context.constData(), source.constData()), german);
    }
};

KC_TEST_MAIN(TestStandardButtons)
#include "tst_standardbuttons.moc"
