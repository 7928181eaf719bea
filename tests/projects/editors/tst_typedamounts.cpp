// Numbers typed into the value fields of every project editor, as a user
// types them on a German desktop, against a real database: the activity's
// plan hours and running costs, the operation's success probability, the
// member's two hour rates and the product line's quantities and prices all
// read a typed amount the way the sales editors do ("1.500" is 1500, "7.5"
// and "7,5" are 7,5), and a text that is no amount is refused in German with
// what was typed kept and nothing stored.
#include "addresses/support/AddressTestSupport.h"
#include "data/support/DataTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/util/Globals.h"
#include "projects/editors/PJ_EditTAETIG.h"
#include "projects/editors/PJ_EditVORGAN.h"
#include "projects/members/PJ_ProjectUserEdit.h"
#include "projects/products/PJ_ProjectProductEdit.h"
#include "projects/project/PJ_ProjectBar.h"
#include "projects/project/UN_Project.h"

#include <QLineEdit>
#include <QLocale>
#include <QtTest>
#include <functional>

class TestTypedAmounts : public KcTest::TestBase {
    Q_OBJECT
private:
    std::unique_ptr<KcTest::TestDatabase> m_db;
    std::unique_ptr<KcData::DataModules> m_modules;

    void Exec(const QString& sql) { KcTest::ExecCommitted(m_db->Transaction(), sql); }
    QStringList Rows(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }

    // The editor of the field opened, the text typed into the field and
    // Return pressed, as a user does; then the stored column (before typing
    // in *before) and the messages shown until then.
    QString TypeInto(const QString& field, const QString& typed, QString* before, QString* shown,
                     QStringList* messages)
    {
        std::unique_ptr<QWidget> form;
        QLineEdit* edit = nullptr;
        QString stored;
        if (field == "PLN_ZEISTD" || field == "PLN_LFDKOS") {
            auto* f = new TPJ_EditTAETIG_Form;
            form.reset(f);
            if (!f->LoadTAETIG(71, false, QString()))
                return "not opened";
            edit = f->Measures[field == "PLN_ZEISTD" ? 0 : 1].PlanEdit;
            stored = "select " + field + " from T_PJ00003 where PITNUM = 71";
        } else if (field == "ERFWAH") {
            auto* f = new TPJ_EditVORGAN_Form;
            form.reset(f);
            if (!f->LoadVORGAN(70, "Planung"))
                return "not opened";
            edit = f->EditERFWAH;
            stored = "select ERFWAH from T_PJ00003 where PITNUM = 70";
        } else if (field == "STSINT" || field == "STSEXT") {
            auto* f = new TPJ_ProjectUserEdit_Form;
            form.reset(f);
            f->LoadUser(7, "BERT");
            edit = field == "STSINT" ? f->EditSTSINT : f->EditSTSEXT;
            stored = "select " + field + " from T_PJ00020 where PRJNUM = 7 and SYSUSR = 'BERT'";
        } else {
            auto* f = new TPJ_ProjectProductEdit_Form;
            form.reset(f);
            if (!f->LoadARTNUM(7, 1))
                return "not opened";
            edit = f->findChild<QLineEdit*>("Edit" + field);
            stored = "select " + field + " from T_PJ00040 where PRJNUM = 7 and ARTNUM = 1";
        }
        if (!edit)
            return "no field";
        *before = Rows(stored).value(0);
        KcTest::BoxAnswerer boxes;
        form->show();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        *shown = edit->text();
        *messages = boxes.Texts;
        const QString value = Rows(stored).value(0);
        // The close box leaves without telling the refusal again.
        form->close();
        return value;
    }

private slots:
    void init()
    {
        TestBase::init();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_db = std::make_unique<KcTest::TestDatabase>();
        m_modules = std::make_unique<KcData::DataModules>(m_db->Database(), m_db->Transaction());
        UN_Project_Form = new TUN_Project_Form();
        CurrentMANDAT = 1;
        MANDATFilter = "MANDAT = 1";
        UserMODSTS = true;
        // Project 7: operation 70 with activity 71, member BERT, product 1.
        Exec("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 7, 'Umbau', 'T')");
        Exec("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
             "values (1, 70, 7, 1, 'Planung', -1, 1)");
        Exec("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, SYSUSR) "
             "values (1, 71, 7, 2, 'Entwurf', 70, 2, 'BERT')");
        Exec("insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 7, 'BERT')");
        Exec("insert into T_AR00001 (MANDAT, ARTNUM, ARTTXT, ZUONUM, ISACTI) values (1, 1, 'Toner', 'T-1', 'T')");
        Exec("insert into T_PJ00040 (MANDAT, PRJNUM, ARTNUM) values (1, 7, 1)");
    }
    void cleanup()
    {
        delete UN_Project_Form;
        UN_Project_Form = nullptr;
        m_modules.reset();
        m_db.reset();
        QLocale::setDefault(QLocale::c());
    }

    // Every field with every way of typing; the stored value as the
    // database writes it, or the refusal.
    void typedAmountsInEveryEditor_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused, nothing stored
        const struct {
            const char* Tag;
            const char* Typed;
            const char* Stored;
        } amounts[] = {{"decimal point", "7.5", "7.5"},
                       {"decimal comma", "7,5", "7.5"},
                       {"thousands", "1.500", "1500"},
                       {"thousands with decimals", "1.234,5", "1234.5"},
                       {"grouping that is none", "1.5.0", ""}};
        for (const char* field : {"PLN_ZEISTD", "PLN_LFDKOS", "ERFWAH", "STSINT", "STSEXT", "PLN_MENGEN",
                                  "IST_MENGEN", "EINNET", "VERNET"})
            for (const auto& a : amounts) {
                // The activity's costs show whole numbers and hold what
                // they show (half to even).
                const bool whole = QLatin1String(field) == QLatin1String("PLN_LFDKOS");
                const QString stored = !whole || QLatin1String(a.Stored).isEmpty() ? QString::fromLatin1(a.Stored)
                                       : QLatin1String(a.Typed) == QLatin1String("1.234,5") ? QStringLiteral("1234")
                                       : QLatin1String(a.Stored) == QLatin1String("7.5")    ? QStringLiteral("8")
                                                                                            : QString::fromLatin1(a.Stored);
                QTest::addRow("%s, %s", field, a.Tag) << field << a.Typed << stored;
            }
    }
    void typedAmountsInEveryEditor()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QString before, shown;
        QStringList messages;
        const QString value = TypeInto(field, typed, &before, &shown, &messages);
        if (stored.isEmpty()) {
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().startsWith("'" + typed + "' ist kein gültiger Wert für das Feld"),
                     qPrintable(messages.first()));
            QCOMPARE(shown, typed);
            QCOMPARE(value, before);
        } else {
            QCOMPARE(messages, QStringList());
            QCOMPARE(value, stored);
        }
    }
};

KC_TEST_MAIN(TestTypedAmounts)
#include "tst_typedamounts.moc"
