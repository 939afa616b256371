#pragma once

#include <initializer_list>
#include <string>

namespace tarvex::test {

// One category of this process's C library locale (LC_NUMERIC, LC_MESSAGES, ...) set as a workstation of another
// country sets it, while in scope: the first of `names` this machine has. active() is false when it has none.
class WorkstationLocale {
public:
    WorkstationLocale(int category, std::initializer_list<const char*> names);
    ~WorkstationLocale();
    WorkstationLocale(const WorkstationLocale&) = delete;
    WorkstationLocale& operator=(const WorkstationLocale&) = delete;

    bool active() const { return active_; }

private:
    int category_;
    std::string before_;
    bool active_ = false;
};

// Locales that write a decimal comma and whose messages are not English.
inline constexpr std::initializer_list<const char*> kGermanLocales = {"de_DE.UTF-8", "de_DE.utf8", "de_DE"};

}  // namespace tarvex::test
