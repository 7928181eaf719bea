// Qt's own dialogs and message boxes show their standard buttons in German,
// through the program's translation table, and their other texts in German
// from Qt's translations.
#include "support/TestMain.h"

#include "platform/state/Translate.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class TestStandardButtons : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase() { InstallStandardButtonTexts(); }
    void cleanup() { SetPlatformTranslateHook(nullptr); }

    void messageBoxButtonsAreGerman()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Frage"), QStringLiteral("Adresse speichern?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Close);
        QCOMPARE(buttons.button(QDialogButtonBox::Close)->text(), QStringLiteral("Schliessen"));
    }

    void textsPassTheTranslationTable()
    {
        SetPlatformTranslateHook([](const QString& text) {
            return text == QStringLiteral("&Nein") ? QStringLiteral("&No") : text;
        });
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&No"));
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
        QCOMPARE(StandardButtonText(QStringLiteral("not a button")), QString());
    }

    void qtDialogsAreGerman_data()
    {
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("german");
        QTest::newRow("file") << QByteArray("QFileDialog") << QByteArray("Look in:") << "Suchen in:";
        QTest::newRow("print") << QByteArray("QPrintDialog") << QByteArray("Print") << "Drucken";
        QTest::newRow("preview") << QByteArray("QPrintPreviewDialog") << QByteArray("Print Preview") << "Druckvorschau";
        QTest::newRow("font") << QByteArray("QFontDialog") << QByteArray("&Font") << "&Schriftart";
        QTest::newRow("colour") << QByteArray("QColorDialog") << QByteArray("&Basic colors") << "Grundfar&ben";
    }

    void qtDialogsAreGerman()
    {
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, source);
        QFETCH(QString, german);
        QCOMPARE(QCoreApplication::translate(context.constData(), source.constData()), german);
    }
};

KC_TEST_MAIN(TestStandardButtons)
#include "tst_standardbuttons.moc"
