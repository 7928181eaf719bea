#pragma once
// The database the program delivers (KC_DELIVERED_DB): the tests' template
// with the starter lists of a new firm. The fixtures of DbFixture.h copy the
// template (KC_TEMPLATE_DB); Delivered<Fixture> is such a fixture made over
// a copy of the delivered database instead.
#include "support/PreparedDatabase.h"

#include <QFile>
#include <QString>

namespace KcTest {

inline QString DeliveredDatabase()
{
    const QString file = qEnvironmentVariable("KC_DELIVERED_DB");
    if (file.isEmpty() || !QFile::exists(file))
        qFatal("KC_DELIVERED_DB does not name the built delivered database");
    return file;
}

// Points the fixtures at the delivered database until Restore().
class DeliveredAsTemplate : protected TemplateSwitch {
protected:
    DeliveredAsTemplate()
        : TemplateSwitch(DeliveredDatabase())
    {
    }
};

// The fixture over a copy of the delivered database; fixtures made later
// copy the template again.
template <class Fixture>
struct Delivered : private DeliveredAsTemplate, Fixture {
    Delivered() { Restore(); }
};

} // namespace KcTest
