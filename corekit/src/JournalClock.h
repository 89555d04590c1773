// The clock the journals read the local time from; tests set it to stand on given dates.
#pragma once

#include <ctime>

namespace VARN_Utils::detail {
extern std::time_t (*JournalNow)();
}
