#pragma once
// The C library's numbers in the German form while the guard lives (the
// program keeps a decimal point there): a test of a file other programs read
// shows that no number of it depends on that locale.
#include <QByteArray>
#include <clocale>

namespace KcTest {

struct TGermanNumbers {
    QByteArray Previous = std::setlocale(LC_NUMERIC, nullptr);
    bool Set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    ~TGermanNumbers() { std::setlocale(LC_NUMERIC, Previous.constData()); }
    TGermanNumbers() = default;
    TGermanNumbers(const TGermanNumbers&) = delete;
    TGermanNumbers& operator=(const TGermanNumbers&) = delete;
};

} // namespace KcTest
