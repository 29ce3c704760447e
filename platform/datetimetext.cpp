// The log's date-time text under a locale's LC_TIME rules.
#include "platform/datetimetext.h"

#include <clocale>
#include <locale.h>

// Builds a locale holding only the LC_TIME rules of localeName, formats with it, then frees it; a
// time of exactly 00:00:00 gets the date alone.
std::string formatDateTimeText(const std::tm& local, const char* localeName) {
    locale_t loc = ::newlocale(LC_TIME_MASK, localeName, static_cast<locale_t>(nullptr));
    // A name the system cannot make into a locale falls back to the "C" rules.
    if (loc == static_cast<locale_t>(nullptr))
        loc = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    const bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
    char buf[256];
    // strftime_l returns 0 when the text does not fit buf, which gives an empty string.
    const size_t n = ::strftime_l(buf, sizeof buf, midnight ? "%x" : "%x %X", &local, loc);
    ::freelocale(loc);
    return std::string(buf, n);
}
