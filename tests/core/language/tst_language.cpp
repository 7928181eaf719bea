// The translation lookup: texts that pass unchanged, the bisection over the
// sorted table, the debug collection of misses and the alert at every miss,
// the format variants and the checked formatter.
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/util/Global_Functions.h"
#include "core/language/Global_Language.h"
#include "core/util/Globals.h"
#include "platform/state/Translate.h"

#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <random>

namespace {

// The prefix makes a translated text differ from its source, for example "Name" becomes "T:Name",
// so a hit can be told from a text that came back unchanged.
QList<TLanguageData> Entries(const QStringList& texts, const QString& prefix = "T:")
{
    QList<TLanguageData> entries;
    for (const QString& t : texts)
        entries.append({t, prefix + t});
    return entries;
}

} // namespace

class TestLanguage : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();

    void withoutTableEveryTextStands();
    void passThrough_data();
    void passThrough();
    void lookup_data();
    void lookup();
    void everyEntryIsFoundInOrdinalOrder();
    void equalTextsGiveOneOfThem();
    void missesAreCollectedOnceInDebugMode();
    void alertAtEveryMiss();
    void translateFormat();
    void formatText_data();
    void formatText();
    void characterSequencesStayValid();
    void platformTextsUseTheTable();
};

void TestLanguage::init()
{
    TestBase::init();
    // The expected results of the formatter use the German decimal comma and thousands point, so
    // they must not depend on the locale of the machine.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// platformTextsUseTheTable() leaves its hook installed for the whole process; nullptr takes it out
// again.
void TestLanguage::cleanupTestCase() { SetPlatformTranslateHook(nullptr); }

void TestLanguage::withoutTableEveryTextStands()
{
    // Both switches are on, so a text counted as a miss would be collected and would raise an
    // alert. The empty lists at the end show that neither a missing nor an empty table counts as a
    // miss.
    DebugMode = true;
    LanguageAlertNotFound = true;
    KcTest::BoxAnswerer messages;
    // Before the table is loaded, and with a loaded but empty table (no file).
    QCOMPARE(TranslateText("Speichern"), QString("Speichern"));
    SetLanguageTable({});
    QVERIFY(LanguageLoaded);
    QCOMPARE(TranslateText("Speichern"), QString("Speichern"));
    QCOMPARE(TranslateFormat("%s bereits vorhanden.", {"Meier"}), QString("Meier bereits vorhanden."));
    // Gives a message box that was only queued the chance to appear before the list of messages is
    // checked.
    QCoreApplication::processEvents();
    QVERIFY(UntranslatedTexts.isEmpty());
    QVERIFY(messages.Texts.isEmpty());
}

void TestLanguage::passThrough_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lookedUp");
    QTest::newRow("empty") << "" << false;
    // Only these exact single signs and pairs pass. ">=" is among them, but "=>" further down is
    // not and gets looked up.
    for (const char* sign : {"=", ">=", "<>", "<", "!", "\xc2\xa7", "%", "&", "\"", "\\", "'", "|", "-"})
        QTest::newRow(sign) << QString::fromUtf8(sign) << false;
    QTest::newRow("tab") << "\t" << false;
    QTest::newRow("LF") << "\n" << false;
    QTest::newRow("CR") << "\r" << false;
    // Whole numbers pass, also with a leading minus or leading zeros. A decimal point or comma, a
    // trailing minus or a trailing blank makes the text an ordinary one again, as the later rows
    // show.
    QTest::newRow("123") << "123" << false;
    QTest::newRow("-5") << "-5" << false;
    QTest::newRow("007") << "007" << false;
    QTest::newRow("product name") << "kelmar_cm" << false;
    QTest::newRow("web address") << QString(MakerWebAddress) << false;
    QTest::newRow("other web address") << QString(MakerWebAddressCH) << false;
    QTest::newRow("newsletter") << "kelmar Newsletter" << false;
    QTest::newRow("=>") << "=>" << true;
    QTest::newRow("= between blanks") << " = " << true;
    QTest::newRow("CR LF") << "\r\n" << true;
    QTest::newRow("1.5") << "1.5" << true;
    QTest::newRow("1,5") << "1,5" << true;
    QTest::newRow("5-") << "5-" << true;
    QTest::newRow("12 and blank") << "12 " << true;
    QTest::newRow("--") << "--" << true;
    QTest::newRow("kelmar_cm and blank") << "kelmar_cm " << true;
}

void TestLanguage::passThrough()
{
    QFETCH(QString, text);
    QFETCH(bool, lookedUp);
    // The table holds every one of these texts; only the looked-up ones may
    // come back translated.
    SetLanguageTable(Entries({text, "Speichern", "Name"}));
    // In debug mode a miss would be collected, so the empty list shows that a text passed through
    // unchanged is not taken for a miss.
    DebugMode = true;
    // Since the table has an entry for the text, getting it back without "T:" proves that the
    // table was not consulted.
    QCOMPARE(TranslateText(text), lookedUp ? "T:" + text : text);
    QVERIFY(UntranslatedTexts.isEmpty());
}

void TestLanguage::lookup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("OK") << "OK" << "Okay";
    QTest::newRow("Ok is another key") << "Ok" << "Fine";
    QTest::newRow("Name") << "Name" << "Nom";
    // Blanks are part of the key: "Name " does not match "Name" and comes back with its blank.
    QTest::newRow("Name and blank") << "Name " << "Name ";
    QTest::newRow("lower case") << "name" << "name";
    // The beginning of a key is no match; a comparison by prefix would wrongly give "Nom".
    QTest::newRow("prefix") << "Nam" << "Nam";
    QTest::newRow("ampersand") << "&Speichern" << "&Save";
    QTest::newRow("without ampersand") << "Speichern" << "Save";
    QTest::newRow("tab and line break") << "Zeile\t1\r\nZeile 2" << "Line\t1\r\nLine 2";
    QTest::newRow("umlaut") << QString::fromUtf8("Löschen") << "Delete";
    QTest::newRow("format text") << "%s bereits vorhanden." << "%s already exists.";
    // "!!!" sorts before all other keys and the surrogate pair after them, so these two rows reach
    // the first and the last place of the table.
    QTest::newRow("first") << "!!!" << "first";
    QTest::newRow("last") << QString::fromUtf8("\xf0\x9f\x98\x80") << "last";
    // A blank sorts before "!!!" and U+FFFF after the surrogate pair. The bisection has to end at
    // either edge without reading outside the table.
    QTest::newRow("before all") << " " << " ";
    QTest::newRow("after all") << QString(QChar(0xFFFF)) << QString(QChar(0xFFFF));
}

void TestLanguage::lookup()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QList<TLanguageData> entries{{"Ok", "Fine"},
                                 {"OK", "Okay"},
                                 {"Name", "Nom"},
                                 {"&Speichern", "&Save"},
                                 {"Speichern", "Save"},
                                 {"Zeile\t1\r\nZeile 2", "Line\t1\r\nLine 2"},
                                 {QString::fromUtf8("Löschen"), "Delete"},
                                 {"%s bereits vorhanden.", "%s already exists."},
                                 {"!!!", "first"},
                                 {QString::fromUtf8("\xf0\x9f\x98\x80"), "last"}};
    // Brings the table to 60 entries, so that the bisection needs up to six steps instead of
    // hitting at once.
    for (int i = 0; i < 50; ++i)
        entries.append({QString("Text %1").arg(i), QString("Translation %1").arg(i)});
    std::reverse(entries.begin(), entries.end()); // the table sorts itself
    SetLanguageTable(entries);
    QCOMPARE(TranslateText(text), result);
}

void TestLanguage::everyEntryIsFoundInOrdinalOrder()
{
    // Texts whose ordinal order differs from any locale's: capitals before
    // small letters, umlauts and surrogate pairs after Z.
    std::mt19937 random(4711);
    // The string is indexed by UTF-16 unit, so the last character counts as two letters and its
    // halves can be drawn apart. The order therefore has to hold for single units too, not only
    // for whole characters.
    const QString letters = QString::fromUtf8("aAbBzZäÄöÖüÜß &-_ 09\t") + QString::fromUtf8("\xf0\x9f\x98\x80");
    QStringList texts;
    while (texts.size() < 2000) {
        QString t;
        // The remainder is 0 to 7, so the texts are 3 to 10 units long. Taking the remainder of a
        // generator with a fixed seed gives the same texts on every run.
        const int length = 3 + int(random() % 8); // longer than the signs that pass unchanged
        for (int i = 0; i < length; ++i)
            t += letters.at(int(random() % letters.size()));
        // A repeated text could land in both halves and would then be found where a miss is
        // expected. A numeric text passes unchanged and would fail the check for "T:".
        if (!texts.contains(t) && !IsNumeric(t))
            texts << t;
    }
    // The first 1500 texts go into the table; the other 500 stay out and must come back as they
    // are.
    const QStringList present = texts.mid(0, 1500);
    SetLanguageTable(Entries(present));
    QVERIFY(std::is_sorted(LanguageTable.cbegin(), LanguageTable.cend(),
                           [](const TLanguageData& a, const TLanguageData& b) { return a.Text < b.Text; }));
    for (const QString& t : present)
        QCOMPARE(TranslateText(t), "T:" + t);
    for (const QString& t : texts.mid(1500))
        QCOMPARE(TranslateText(t), t);
}

void TestLanguage::equalTextsGiveOneOfThem()
{
    DebugMode = true;
    // The order of equal keys is left open, so either translation is accepted. What counts is that
    // the bisection finds one of them between the neighbours "A" and "Z".
    SetLanguageTable({{"Name", "Nom"}, {"Name", "Nom2"}, {"A", "a"}, {"Z", "z"}});
    const QString result = TranslateText("Name");
    QVERIFY2(result == "Nom" || result == "Nom2", qPrintable(result));
    QVERIFY(UntranslatedTexts.isEmpty());
}

void TestLanguage::missesAreCollectedOnceInDebugMode()
{
    SetLanguageTable(Entries({"Name", "Speichern"}));
    // Not in debug mode: nothing is collected.
    QCOMPARE(TranslateText("Vorname"), QString("Vorname"));
    QVERIFY(UntranslatedTexts.isEmpty());

    DebugMode = true;
    // Ten misses of the same text leave a single entry in the list.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(TranslateText("A\tB"), QString("A\tB"));
    TranslateText("Zeile 1\r\nZeile 2");
    TranslateText("Speichern"); // found: not collected
    TranslateText("Ort");
    TranslateText("A\tB");
    // The text collected is the format text, not the filled one, because the format text is the
    // key a translation needs.
    TranslateFormat("%d Mail(s) archiviert.", {3});
    // The list keeps the order of the first miss. Control characters are written as their codes, a
    // tab as <#9> and CR LF as <#13><#10>, the same escapes that the translation file uses.
    QCOMPARE(UntranslatedTexts, (QStringList{"A<#9>B", "Zeile 1<#13><#10>Zeile 2", "Ort", "%d Mail(s) archiviert."}));
}

void TestLanguage::alertAtEveryMiss()
{
    SetLanguageTable(Entries({"Name"}));
    DebugMode = true;
    LanguageAlertNotFound = true;
    KcTest::BoxAnswerer messages;
    for (int i = 0; i < 10; ++i)
        QCOMPARE(TranslateText("A\tB"), QString("A\tB"));
    QCOMPARE(TranslateText("Name"), QString("T:Name"));
    // Every miss raises its own alert, even though the text is collected once; the hit on "Name"
    // adds none.
    QCOMPARE(messages.Texts.size(), 10);
    // The alert shows the text with its real tab, while the collected form has the escape.
    QCOMPARE(messages.Texts.first(), QString("Debugger/Sprache: A\tB"));
    QCOMPARE(UntranslatedTexts, QStringList{"A<#9>B"});

    // The switch alone, without debug mode, alerts but collects nothing.
    DebugMode = false;
    // The list still holds "A<#9>B" from above and must be emptied for the last check to mean
    // anything.
    UntranslatedTexts.clear();
    TranslateText("Ort");
    QCOMPARE(messages.Texts.size(), 11);
    QVERIFY(UntranslatedTexts.isEmpty());
}

void TestLanguage::translateFormat()
{
    SetLanguageTable({{"%s bereits vorhanden.", "%s already exists."}, {"OK", "Okay"}});
    QCOMPARE(TranslateFormat("%s bereits vorhanden.", {"Meier"}), QString("Meier already exists."));
    // The variant for a single value has to give the same text as a list with one element.
    QCOMPARE(TranslateFormatValue("%s bereits vorhanden.", "Meier"), QString("Meier already exists."));
    // Values are never translated.
    QCOMPARE(TranslateFormat("%s bereits vorhanden.", {"OK"}), QString("OK already exists."));
    // Without an entry the German format text takes the values.
    QCOMPARE(TranslateFormat("%s darf nicht leer sein.", {"Name"}), QString("Name darf nicht leer sein."));
    QCOMPARE(TranslateFormatValue("%d Mail(s) zurückgelegt.", 4), QString("4 Mail(s) zurückgelegt."));
}

void TestLanguage::formatText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("result");
    QTest::newRow("in order") << "%s und %s" << QVariantList{"a", "b"} << "a und b";
    QTest::newRow("number") << "%d Mail(s)" << QVariantList{5} << "5 Mail(s)";
    QTest::newRow("negative number") << "%d" << QVariantList{-5} << "-5";
    QTest::newRow("mixed") << "%d %s%s" << QVariantList{3, "Tag(e)", ""} << "3 Tag(e)";
    // A place without a value stays in the result as written, so a short list of values neither
    // fails nor leaves a gap.
    QTest::newRow("too few values") << "%s und %s" << QVariantList{"a"} << "a und %s";
    QTest::newRow("no values") << "%s: %d" << QVariantList{} << "%s: %d";
    QTest::newRow("values left over") << "%s" << QVariantList{"a", "b"} << "a";
    QTest::newRow("percent sign") << "100%% sicher" << QVariantList{} << "100% sicher";
    // A blank after the percent sign does not start a placeholder, so the text stays and the value
    // goes unused.
    QTest::newRow("lone percent") << "50% s" << QVariantList{"x"} << "50% s";
    QTest::newRow("percent at end") << "100%" << QVariantList{"x"} << "100%";
    QTest::newRow("width without type") << "%5" << QVariantList{"x"} << "%5";
    // An unknown type uses up no value: "%z" stays and "a" goes to the "%s" after it.
    QTest::newRow("unknown type keeps the value") << "%z %s" << QVariantList{"a"} << "%z a";
    // A value of the wrong kind does use up its place: "%d" stays, "abc" is skipped and "%s" gets
    // "b".
    QTest::newRow("text for a number") << "%d / %s" << QVariantList{"abc", "b"} << "%d / b";
    // A fraction is not rounded to fit a whole number; the placeholder stays.
    QTest::newRow("fraction for a whole number") << "%d" << QVariantList{2.5} << "%d";
    QTest::newRow("empty text") << "[%s]" << QVariantList{QString()} << "[]";
    QTest::newRow("width") << "[%5s]" << QVariantList{"ab"} << "[   ab]";
    QTest::newRow("left") << "[%-5s]" << QVariantList{"ab"} << "[ab   ]";
    QTest::newRow("text precision") << "%.2s" << QVariantList{"abc"} << "ab";
    // For whole numbers the precision is a minimum count of digits. The sign is not counted, so -7
    // gives "-007" in the next row.
    QTest::newRow("digits") << "%.3d" << QVariantList{7} << "007";
    QTest::newRow("negative digits") << "%.3d" << QVariantList{-7} << "-007";
    // An index also moves the running position: after "%0:s" the plain "%s" goes on with value 1,
    // which gives "b" again.
    QTest::newRow("index") << "%1:s %0:s %s" << QVariantList{"a", "b"} << "b a b";
    // The position moves even when the index finds nothing, so the "%s" after "%5:s" looks past
    // the only value and stays too.
    QTest::newRow("index past the values") << "%5:s %s" << QVariantList{"a"} << "%5:s %s";
    QTest::newRow("hex") << "%x" << QVariantList{255} << "FF";
    QTest::newRow("fixed") << "%.2f" << QVariantList{3.14159} << "3,14";
    QTest::newRow("fixed, no thousands") << "%.1f" << QVariantList{1234.5} << "1234,5";
    QTest::newRow("thousands") << "%.2n" << QVariantList{1234.5} << "1.234,50";
    QTest::newRow("thousands, no decimals") << "%.0n" << QVariantList{1234567} << "1.234.567";
    QTest::newRow("general") << "%g MB" << QVariantList{2.5} << "2,5 MB";
    // With this type the precision counts significant digits, so 0.24 becomes "0,2".
    QTest::newRow("general, one digit") << "%0.1g MB" << QVariantList{0.24} << "0,2 MB";
}

void TestLanguage::formatText()
{
    QFETCH(QString, format);
    QFETCH(QVariantList, args);
    QFETCH(QString, result);
    QCOMPARE(FormatText(format, args), result);
}

void TestLanguage::characterSequencesStayValid()
{
    SetLanguageTable({{"Frage", "Question"}, {"%d Mail(s)", "%d mail(s)"}});
    // The pointer must not refer to the temporary QString, which is destroyed at the end of this
    // statement.
    const char16_t* caption = TranslatePChar(QString("Frage")); // the caller's text is gone at once
    const char16_t* text = TranslateFormatPChar("%d Mail(s)", {3});
    // All three pointers are read only after the last call, so a later call must not overwrite or
    // free the text of an earlier one. This one has no entry, and its German text has to last just
    // as long.
    const char16_t* german = TranslatePChar(QString("Hinweis"));
    QCOMPARE(QString::fromUtf16(caption), QString("Question"));
    QCOMPARE(QString::fromUtf16(text), QString("3 mail(s)"));
    QCOMPARE(QString::fromUtf16(german), QString("Hinweis"));
}

void TestLanguage::platformTextsUseTheTable()
{
    SetLanguageTable({{"Abbrechen", "Cancel"}});
    // Without the hook the platform text stays German although the table has an entry, which shows
    // that InstallTranslation() makes the connection.
    SetPlatformTranslateHook(nullptr);
    QCOMPARE(PlatformTr("Abbrechen"), QString("Abbrechen"));
    InstallTranslation();
    QCOMPARE(PlatformTr("Abbrechen"), QString("Cancel"));
    QCOMPARE(PlatformTr("kelmar_cm"), QString("kelmar_cm"));
}

KC_TEST_MAIN(TestLanguage)
#include "tst_language.moc"
