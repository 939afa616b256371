#pragma once

#include "posting_day.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <random>
#include <vector>

namespace tarvex::test {

// The seed of the generated posting days: a mismatch a test of them finds names it.
inline constexpr unsigned kGeneratedDaySeed = 20261221;
// The generated days: the day of kDay's posting fixture and the next one, posted after it.
inline const QDate kSecondDay{2024, 6, 28};

// The draws of the generated days, from the seed.
struct Generator {
    std::mt19937 rng{kGeneratedDaySeed};
    int pick(int n) { return int(rng() % unsigned(n)); }
    template <typename T>
    const T& of(const std::vector<T>& list) {
        return list[size_t(pick(int(list.size())))];
    }
    // A price with four places, often at a half paisa or a half of the fourth place.
    QString price(int base);
    // A braced list draws in order, unlike a call's arguments.
    QString time();
    QVariant brokerage();
};

// Generated clients G01 to G12 beside the posting day's own: every brokerage and service tax method, every
// contract type, one without a master row; a few dozen trades each in a future running on (GOLD), one expiring
// that day (SILVER) and the euro pair (DINREUR at 91), some carried from the day before; each client's own
// multiplier for a contract. Then the day's daily and expiry bills posted as the command does, and the next day's.
// `beforePosting` may change the company once the first day is in, before its bills are posted.
void generateDay(TestCompany& c, const std::function<void(TestCompany&)>& beforePosting = {});

}  // namespace tarvex::test
