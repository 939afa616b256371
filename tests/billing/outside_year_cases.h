#pragma once

namespace tarvex::test {

// A day's posting that carries a trade date and a posting date, in a company whose year runs from 01-04-2023 to
// 31-03-2024: each case has one of the two outside the year, whose box the refusal names.
struct OutsideYearCase {
    const char* name;
    const char* trade;
    const char* posting;
    bool tradeOutside;
};

inline constexpr OutsideYearCase kOutsideYear[] = {
    {"the year's last days posted the next day", "28-03-2024", "01-04-2024", false},
    {"a posting date before the year", "05-03-2024", "31-03-2023", false},
    {"a trade date after the year", "01-04-2024", "28-03-2024", true},
    {"a trade date before the year", "31-03-2023", "03-04-2023", true},
};

inline const char* OutsideYearMessage(const OutsideYearCase& k) {
    return k.tradeOutside ? "Trade Date should be in Financial Year!" : "Posting Date should be in Financial Year!";
}

}  // namespace tarvex::test
