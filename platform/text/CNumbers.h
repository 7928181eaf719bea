#pragma once
// The C library's number formatting and reading for the current thread set
// to the C locale while the guard lives: libraries that write or read files
// with printf and strtod (libxlsxwriter, pugixml's as_double) then use a
// decimal point whatever the user's locale says, and nothing else of the
// program is touched. Header only, so that libraries below the platform's
// (the workbook engine) can use it.
#include <clocale>
#include <locale.h>

class TCNumbers {
public:
    TCNumbers() : m_c(newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr)))
    {
        if (m_c)
            m_previous = uselocale(m_c);
    }
    ~TCNumbers()
    {
        if (!m_c)
            return;
        uselocale(m_previous);
        freelocale(m_c);
    }
    TCNumbers(const TCNumbers&) = delete;
    TCNumbers& operator=(const TCNumbers&) = delete;

private:
    locale_t m_c;
    locale_t m_previous = LC_GLOBAL_LOCALE;
};
