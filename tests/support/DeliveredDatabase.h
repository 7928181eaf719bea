#pragma once
// The database the program delivers (KC_DELIVERED_DB): the tests' template
// with the starter lists of a new firm. The fixtures of DbFixture.h copy the
// template (KC_TEMPLATE_DB); Delivered<Fixture> is such a fixture made over
// a copy of the delivered database instead.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace KcTest {

inline QString DeliveredDatabase()
{
    const QString file = qEnvironmentVariable("KC_DELIVERED_DB");
    if (file.isEmpty() || !QFile::exists(file))
        qFatal("KC_DELIVERED_DB does not name the built delivered database");
    return file;
}

// Points the fixtures at the delivered database until Restore().
class DeliveredAsTemplate {
protected:
    DeliveredAsTemplate()
        : m_template(qgetenv("KC_TEMPLATE_DB"))
    {
        qputenv("KC_TEMPLATE_DB", QFile::encodeName(DeliveredDatabase()));
    }
    void Restore() { qputenv("KC_TEMPLATE_DB", m_template); }

private:
    QByteArray m_template;
};

// The fixture over a copy of the delivered database; fixtures made later
// copy the template again.
template <class Fixture>
struct Delivered : private DeliveredAsTemplate, Fixture {
    Delivered() { Restore(); }
};

} // namespace KcTest
