#pragma once
// Fixtures over another file than the template: while the TestDatabase part
// of such a fixture copies its file, KC_TEMPLATE_DB names that file (the
// delivered database of DeliveredDatabase.h, or a template a fixture has
// set up once per test process).
#include "support/DbFixture.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace KcTest {

// Points the fixtures at the file given until Restore().
class TemplateSwitch {
protected:
    explicit TemplateSwitch(const QString& iFile)
        : m_template(qgetenv("KC_TEMPLATE_DB"))
    {
        qputenv("KC_TEMPLATE_DB", QFile::encodeName(iFile));
    }
    void Restore() { qputenv("KC_TEMPLATE_DB", m_template); }

private:
    QByteArray m_template;
};

// The rows and grants that a fixture sets up in each of its databases,
// written through the database's own transaction.
using Preparation = void (*)(TestDatabase& ioDb);

// A copy of the template that iPrepare has set up, committed; made at the
// first call of the test process for the template and the preparation, so
// that a fixture made before every test function sets up its database once
// and copies this file (through TemplateSwitch) every other time.
QString PreparedDatabase(Preparation iPrepare);

// A TestDatabase over a copy of the template that Prepare has set up.
template <Preparation Prepare>
struct Prepared : private TemplateSwitch, TestDatabase {
    Prepared()
        : TemplateSwitch(PreparedDatabase(Prepare))
    {
        Restore();
    }
};

} // namespace KcTest
