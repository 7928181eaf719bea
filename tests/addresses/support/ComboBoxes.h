#pragma once
// The entries of a code box and a choice in it as the user makes it.
#include <QComboBox>
#include <QStringList>

namespace KcTest {

inline QStringList Entries(const QComboBox* box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

// Chooses the entry with the text as the user would; false when there is none.
inline bool Choose(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    if (i < 0)
        return false;
    box->setCurrentIndex(i);
    emit box->activated(i);
    return true;
}

} // namespace KcTest
