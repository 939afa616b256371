/*
 * Checks a decimal number type against tables of literal texts, from parsing through rounding and
 * arithmetic to output. The expected results put the limits at magnitudes below 10^25 and twelve
 * decimal places. Most tests send a text through d, apply one operation and compare the printed
 * form from exact, so one check covers both value and canonical spelling. Cut operations take a
 * number of places and a rounding mode, while the plain operators must be exact or throw. The
 * exception type is part of what is tested: unreadable input, a result out of range and a result
 * with no exact form are told apart.
 */
#include "platform/decimal.h"
#include "support/std_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace tarvex {
namespace {

using M = RoundingMode;

// Throws std::invalid_argument on text that is no number, so a mistyped table entry fails the test
// instead of passing as zero.
Decimal d(const char* text) { return Decimal::fromText(QString::fromLatin1(text)); }
// Exact text carries no padding, so 2.50 comes out as "2.5" and a comparison also catches stray
// trailing zeros or a "-0".
std::string exact(const Decimal& value) { return str(value.toExactText()); }

// Used only to label failures. The switch has no default, so "?" is reached only by a value
// outside the five listed modes.
const char* modeName(M mode) {
    switch (mode) {
        case M::HalfAwayFromZero: return "HalfAwayFromZero";
        case M::HalfEven: return "HalfEven";
        case M::Ceil: return "Ceil";
        case M::Floor: return "Floor";
        case M::Truncate: return "Truncate";
    }
    return "?";
}

// toText pads as well as rounds: 1234.5 at 14 places gains thirteen zeros. Input past the twelfth
// place is rounded once on parsing, half away from zero, before toText does its own rounding.
TEST(Decimal, ParsesExactlyAndRoundsHalfAwayFromZero) {
    struct Case {
        const char* text;
        int places;
        const char* shown;  // nullptr: no number
    };
    const std::vector<Case> cases = {
        {"1234.5", 2, "1234.50"},
        {"0.005", 2, "0.01"},      // half a paisa goes up
        {"-0.005", 2, "-0.01"},    // and away from zero below it
        {"0.0049999", 2, "0.00"},
        {"-0.004", 2, "0.00"},     // no "-0.00"
        {"2.675", 2, "2.68"},      // exact decimal: a double would give 2.67
        {"-2.675", 2, "-2.68"},
        {"  +7 ", 0, "7"},
        {".5", 2, "0.50"},
        {"1.5e3", 1, "1500.0"},
        {"25e-4", 3, "0.003"},
        {"0.0000000000005", 12, "0.000000000001"},  // the thirteenth place rounds into the twelfth
        {"00012.50", 3, "12.500"},
        {"1234567890123456789012345", 0, "1234567890123456789012345"},
        {"1234.5", 14, "1234.50000000000000"},
        // the server's plain form, read and written in 64 bits up to 18 digits, the full way past them
        {"20005.00000000000000000", 2, "20005.00"},  // zeros after the twelfth place
        {"123456.789012345678", 12, "123456.789012345678"},
        {"1234567.890123456789", 12, "1234567.890123456789"},
        {"18446744.065", 2, "18446744.07"},  // 2^64 units lie between these two
        {"18446744.075", 2, "18446744.08"},
        {"-18446744.065", 2, "-18446744.07"},
        {"-.5", 0, "-1"},
        {"5.", 1, "5.0"},
        {"-0.0", 2, "0.00"},
        {"0e30", 2, "0.00"},  // zero under any exponent is zero, not a value too large
        {"-0.000E+99", 0, "0"},
        {"12345678901234567890123456", 0, nullptr},  // past the held magnitude
        {"1e25", 0, nullptr},
        {"", 2, nullptr},
        {"abc", 2, nullptr},
        {"1.2.3", 2, nullptr},
        {"--1", 2, nullptr},  // a double minus is no plus
        {"1,000", 2, nullptr},
        {".", 2, nullptr},
        {"1e", 2, nullptr},
        {"1e1234", 2, nullptr},
    };
    for (const Case& c : cases) {
        // The optional itself is compared with the byte overload's result, so a text refused by
        // one overload must be refused by the other too.
        const auto v = Decimal::parse(QString::fromLatin1(c.text));
        // A database value read from the bytes the server sent reads the same.
        EXPECT_EQ(Decimal::parse(QByteArrayView(c.text)), v) << c.text;
        // For text that is no number, parse returns an empty optional and fromText throws. There
        // is nothing to print, so the row ends here.
        if (!c.shown) {
            EXPECT_FALSE(v.has_value()) << c.text;
            EXPECT_THROW(Decimal::fromText(QString::fromLatin1(c.text)), std::invalid_argument) << c.text;
            continue;
        }
        // ASSERT and not EXPECT, because the next line dereferences the optional, which is
        // undefined when it is empty.
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(str(v->toText(c.places)), c.shown) << c.text;
    }
}

TEST(Decimal, TextRoundTripsExactly) {
    // Random values over the whole range: every digit survives text out and back in.
    std::mt19937_64 random(20240401);
    // The generator starts from a fixed seed, so a failing text turns up again on the next run.
    for (int i = 0; i < 2000; ++i) {
        // One to 25 digits. The largest, 25 nines, is 10^25 - 1 and still fits, so no generated
        // text may be refused.
        std::string digits(static_cast<size_t>(1 + random() % 25), '0');
        for (char& c : digits) c = static_cast<char>('0' + random() % 10);
        // Zero to twelve digits. A thirteenth would be rounded on parsing, and the text would no
        // longer stand for the held value.
        std::string fraction(static_cast<size_t>(random() % 13), '0');
        for (char& c : fraction) c = static_cast<char>('0' + random() % 10);
        // The point is left out when there is no fraction. A minus may land before digits that are
        // all zero, which must still read as plain zero.
        const std::string text = (random() % 2 ? "-" : "") + digits + (fraction.empty() ? "" : "." + fraction);
        const Decimal v = d(text.c_str());
        EXPECT_EQ(Decimal::fromText(v.toExactText()), v) << text;
        // Twelve places is the finest unit held, so this text is padded but loses nothing.
        EXPECT_EQ(Decimal::fromText(v.toText(12)), v) << text;
        EXPECT_EQ(v.toSqlText(), v.toExactText());
        EXPECT_EQ(d(text.c_str()) - v, Decimal()) << text;
    }
    // Leading zeros, trailing zeros and a plus sign go, and an exponent is written out in full:
    // 1.5E+20 becomes 15 followed by nineteen zeros.
    const std::pair<const char*, const char*> canonical[] = {
        {"12.340", "12.34"}, {"-0.750", "-0.75"}, {"20.00", "20"}, {"-0", "0"}, {"0.0000001", "0.0000001"},
        {"1e-7", "0.0000001"}, {"1.5E+20", "150000000000000000000"}, {"+000.10", "0.1"},
    };
    for (const auto& [text, shown] : canonical) EXPECT_EQ(exact(d(text)), shown) << text;
}

// The value is cut twice: first to fifteen significant digits, then to twelve places.
// 123456789012345.6 has sixteen digits and becomes 123456789012346; a third keeps fifteen threes
// at first and then twelve. 5e-13 passes the first cut unchanged and rounds up to one unit of the
// twelfth place in the second.
TEST(Decimal, TakesADoubleByItsFifteenDigitText) {
    const std::pair<double, const char*> cases[] = {
        {0.1 + 0.2, "0.3"},  // 0.30000000000000004 in memory
        {1e-7, "0.0000001"},
        {2.675, "2.675"},  // 2.67499999999999982 in memory
        {-1234.56, "-1234.56"},
        {123456789012345.6, "123456789012346"},
        {1.0 / 3, "0.333333333333"},  // fifteen digits, then twelve places
        {1e20, "100000000000000000000"},
        {9.99999999999999e24, "9999999999999990000000000"},
        {-0.0, "0"},
        {5e-13, "0.000000000001"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(exact(Decimal::fromDouble15(value)), text) << value;
    // A finite double that is too large is an overflow, while infinity and NaN are no numbers at
    // all and get invalid_argument. The table's 9.99999999999999e24 lies just inside the limit.
    EXPECT_THROW(Decimal::fromDouble15(1e25), std::overflow_error);
    EXPECT_THROW(Decimal::fromDouble15(std::numeric_limits<double>::infinity()), std::invalid_argument);
    EXPECT_THROW(Decimal::fromDouble15(std::nan("")), std::invalid_argument);
}

// A null variant and a null string both count as zero. Text that is no number gives an empty
// optional and no exception, so callers must tell the two results apart.
TEST(Decimal, ReadsDatabaseValues) {
    EXPECT_EQ(exact(*Decimal::fromVariant(QVariant(QStringLiteral("12.340")))), "12.34");
    EXPECT_EQ(exact(*Decimal::fromVariant(QVariant(42))), "42");
    EXPECT_EQ(exact(*Decimal::fromVariant(QVariant(0.1 + 0.2))), "0.3");  // 15 significant digits
    EXPECT_TRUE(Decimal::fromVariant(QVariant())->isZero());
    EXPECT_TRUE(Decimal::fromVariant(QVariant(QString()))->isZero());
    EXPECT_FALSE(Decimal::fromVariant(QVariant(QStringLiteral("12 lakh"))).has_value());
}

TEST(Decimal, SumsToThePaisaWhereDoublesDrift) {
    Decimal sum;
    double drift = 0;
    // A thousand rounds add 100 and 1234567890123330, which makes 1234567890123430 with no paisa
    // over.
    for (int i = 0; i < 1000; ++i) {
        sum += d("0.10");
        sum += d("1234567890123.33");
        drift += 0.10 + 1234567890123.33;
    }
    EXPECT_EQ(str(sum.toText(2)), "1234567890123430.00");
    EXPECT_NE(str(QString::number(drift, 'f', 2)), "1234567890123430.00");  // what the type avoids
    EXPECT_EQ(exact(sum), "1234567890123430");
    EXPECT_EQ(exact(sum - d("1234567890123430.01")), "-0.01");
    // The first doubling already passes 10^25. Units of the twelfth place start near 10^37 here,
    // so twenty unchecked doublings would also run past 128 bits.
    EXPECT_THROW(
        {
            Decimal big = d("9999999999999999999999999");
            for (int i = 0; i < 20; ++i) big += big;
        },
        std::overflow_error);
    // The limit holds on the negative side too: this difference would be exactly -10^25.
    EXPECT_THROW(d("-9999999999999999999999999") - d("1"), std::overflow_error);
}

// Negative places round to the left of the point. 1250 at -2 is 12.5 hundreds, so HalfEven gives
// 1200 and HalfAwayFromZero 1300. Ceil and Floor follow the sign, not the size: -0.004 at two
// places is -0.01 under Floor and 0 under the other four.
TEST(Decimal, RoundsByTheNamedMode) {
    struct Case {
        const char* value;
        int places;
        // A null entry means that the mode must throw overflow_error. At -25 places the only
        // candidates for a positive value are 0 and 10^25, and the second cannot be held.
        const char* byMode[5];  // HalfAwayFromZero, HalfEven, Ceil, Floor, Truncate
    };
    const Case cases[] = {
        {"2.5", 0, {"3", "2", "3", "2", "2"}},
        {"-2.5", 0, {"-3", "-2", "-2", "-3", "-2"}},
        {"3.5", 0, {"4", "4", "4", "3", "3"}},
        {"-3.5", 0, {"-4", "-4", "-3", "-4", "-3"}},
        {"2.4999", 0, {"2", "2", "3", "2", "2"}},
        {"-2.5001", 0, {"-3", "-3", "-2", "-3", "-2"}},
        {"2.675", 2, {"2.68", "2.68", "2.68", "2.67", "2.67"}},
        {"0.125", 2, {"0.13", "0.12", "0.13", "0.12", "0.12"}},
        {"-0.125", 2, {"-0.13", "-0.12", "-0.12", "-0.13", "-0.12"}},
        {"-0.004", 2, {"0", "0", "0", "-0.01", "0"}},
        {"1250", -2, {"1300", "1200", "1300", "1200", "1200"}},
        {"-1350", -2, {"-1400", "-1400", "-1300", "-1400", "-1300"}},
        {"1249.99", -2, {"1200", "1200", "1300", "1200", "1200"}},
        {"7", 0, {"7", "7", "7", "7", "7"}},
        {"0.000000000001", 12, {"0.000000000001", "0.000000000001", "0.000000000001", "0.000000000001",
                                "0.000000000001"}},
        {"0.000000000001", 11, {"0", "0", "0.00000000001", "0", "0"}},
        {"4999999999999999999999999", -25, {"0", "0", nullptr, "0", "0"}},  // Ceil: 10^25 is too large
        {"123", -30, {"0", "0", nullptr, "0", "0"}},
    };
    // Must stay in the column order of byMode, since one index picks both the mode and its
    // expected text.
    const M modes[] = {M::HalfAwayFromZero, M::HalfEven, M::Ceil, M::Floor, M::Truncate};
    for (const Case& c : cases) {
        for (int m = 0; m < 5; ++m) {
            // Every row runs under five modes, so the trace names the row and the mode that
            // failed.
            SCOPED_TRACE(std::string(c.value) + " to " + std::to_string(c.places) + " " + modeName(modes[m]));
            if (!c.byMode[m]) {
                EXPECT_THROW(d(c.value).rounded(c.places, modes[m]), std::overflow_error);
                continue;
            }
            EXPECT_EQ(exact(d(c.value).rounded(c.places, modes[m])), c.byMode[m]);
        }
    }
    // The operand itself is held; had parsing refused it, the exception would be invalid_argument.
    // Only rounding the half upwards reaches 10^25.
    EXPECT_THROW(d("9999999999999999999999999.5").rounded(0, M::HalfAwayFromZero), std::overflow_error);

    // Digits count from the first one that is not zero. 1234.567890123449 has four before the
    // point, so fifteen digits leave eleven places and the final 9 carries. In 999999999999999.5
    // the carry runs through to a sixteenth digit.
    const std::tuple<const char*, int, const char*> significant[] = {
        {"123456789012345.6", 15, "123456789012346"},
        {"1234.567890123449", 15, "1234.56789012345"},
        {"999999999999999.5", 15, "1000000000000000"},
        {"-0.000123456789", 15, "-0.000123456789"},  // already within
        {"98765", 2, "99000"},
        {"0", 3, "0"},
        // More digits than any value holds keep it whole, however many are asked for.
        {"0.001", std::numeric_limits<int>::max(), "0.001"},
        {"-0.0000001", std::numeric_limits<int>::max() - 5, "-0.0000001"},
    };
    // The huge counts guard the step from digits to places. -0.0000001 starts at the seventh
    // place, so n digits end at place n + 6; with n five below the int maximum, that sum is one
    // past what an int holds.
    for (const auto& [value, digits, shown] : significant)
        EXPECT_EQ(exact(d(value).roundedSignificant(digits, M::HalfAwayFromZero)), shown) << value;
}

TEST(Decimal, MultipliesAndDividesExactlyOrByANamedCut) {
    // Turnover times small rates: exact where the places fit, past 128 bits in the wide intermediate.
    const std::pair<const char*, const char*> exactProducts[][2] = {
        {{"10000000000000", "0.0000125"}, {"125000000", ""}},
        {{"12345678901234.56", "98765.4321"}, {"1219326311248284541.853376", ""}},  // 10^42 units
        {{"-12345678901234.56", "98765.4321"}, {"-1219326311248284541.853376", ""}},
        {{"999999999999999.99", "0.000001"}, {"999999999.99999999", ""}},
        {{"0.000001", "0.000001"}, {"0.000000000001", ""}},
        {{"4", "2.5"}, {"10", ""}},
    };
    // The first pair of a row holds the factors, and the product is the first text of the second
    // pair.
    for (const auto& c : exactProducts)
        EXPECT_EQ(exact(d(c[0].first) * d(c[0].second)), c[1].first) << c[0].first << " x " << c[0].second;

    // One row shape serves both tables below: a and b are factors in the first, dividend and
    // divisor in the second.
    struct Cut {
        const char* a;
        const char* b;
        int places;
        M mode;
        const char* result;
    };
    // The cut must work from the full product. 12345678901234.5 times 0.00001 is 123456789.012345,
    // an exact half at five places, so HalfAwayFromZero ends in 5 and HalfEven in 4. An
    // intermediate rounding could create or destroy such a half.
    const Cut products[] = {
        {"9876543210123.45", "0.00001234567", 2, M::HalfAwayFromZero, "121932543.21"},
        // exactly 121932543.2129247729615: the thirteenth place is a half
        {"9876543210123.45", "0.00001234567", 12, M::HalfAwayFromZero, "121932543.212924772962"},
        {"9876543210123.45", "0.00001234567", 12, M::Truncate, "121932543.212924772961"},
        {"-9876543210123.45", "0.00001234567", 12, M::Floor, "-121932543.212924772962"},
        {"-9876543210123.45", "0.00001234567", 12, M::Ceil, "-121932543.212924772961"},
        {"12345678901234.5", "0.00001", 5, M::HalfAwayFromZero, "123456789.01235"},
        {"12345678901234.5", "0.00001", 5, M::HalfEven, "123456789.01234"},
        // exactly 121932631246761163237.310824444596292332114, past 128 bits
        {"123456789012.345678901234", "987654321.987654321", 2, M::HalfAwayFromZero, "121932631246761163237.31"},
        {"123456789012.345678901234", "987654321.987654321", 12, M::Ceil, "121932631246761163237.310824444597"},
        {"123456789012.345678901234", "987654321.987654321", -3, M::HalfAwayFromZero, "121932631246761163000"},
    };
    for (const Cut& c : products)
        EXPECT_EQ(exact(Decimal::multiply(d(c.a), d(c.b), c.places, c.mode)), c.result)
            << c.a << " x " << c.b << " to " << c.places << " " << modeName(c.mode);
    // Two places plus eleven make thirteen, and the last digit is not zero (5 x 7 ends in 5). The
    // operator throws where multiply above rounds the same factors.
    EXPECT_THROW(d("9876543210123.45") * d("0.00001234567"), std::domain_error) << "needs thirteen places";
    EXPECT_THROW(d("0.0000001") * d("0.0000001"), std::domain_error);

    // The mode applies to the signed quotient, whichever operand carries the minus: 2 / -3 under
    // Ceil is -0.66. Ties are judged on the exact quotient, so 0.25 / 2 = 0.125 gives 0.12 under
    // HalfEven and 0.13 away from zero.
    const Cut quotients[] = {
        {"1", "3", 12, M::HalfAwayFromZero, "0.333333333333"},
        {"2", "3", 12, M::HalfAwayFromZero, "0.666666666667"},
        {"-2", "3", 12, M::Truncate, "-0.666666666666"},
        {"-2", "3", 2, M::Floor, "-0.67"},
        {"2", "-3", 2, M::Ceil, "-0.66"},
        {"125000", "3", -2, M::HalfAwayFromZero, "41700"},
        {"0.25", "2", 2, M::HalfEven, "0.12"},
        {"0.25", "2", 2, M::HalfAwayFromZero, "0.13"},
        {"1219326311248284541.853376", "98765.4321", 2, M::HalfAwayFromZero, "12345678901234.56"},
        {"1", "0.000000000003", 0, M::HalfAwayFromZero, "333333333333"},
    };
    for (const Cut& c : quotients)
        EXPECT_EQ(exact(Decimal::divide(d(c.a), d(c.b), c.places, c.mode)), c.result)
            << c.a << " / " << c.b << " to " << c.places << " " << modeName(c.mode);
    // The division operator returns only quotients that end within twelve places. 1/1024 needs ten
    // and passes; 1/3 never ends and throws. A zero divisor throws the same domain_error.
    EXPECT_EQ(exact(d("100") / d("8")), "12.5");
    EXPECT_EQ(exact(d("-1") / d("1024")), "-0.0009765625");
    EXPECT_THROW(d("1") / d("3"), std::domain_error);
    EXPECT_THROW(d("1") / Decimal(), std::domain_error);
    EXPECT_THROW(Decimal::divide(d("1"), Decimal(), 2, M::HalfAwayFromZero), std::domain_error);
    // Asking for more than twelve places is a bad argument even when the product, here 1, would
    // need none.
    EXPECT_THROW(Decimal::multiply(d("1"), d("1"), 13, M::HalfAwayFromZero), std::invalid_argument);

    // Past 10^25: refused, never wrapped.
    EXPECT_THROW(d("10000000000000") * d("1000000000000"), std::overflow_error);
    EXPECT_THROW(d("9999999999999999999999999") * d("2"), std::overflow_error);
    EXPECT_THROW(Decimal::multiply(d("9999999999999999999999999"), d("9999999999999999999999999"), 2,
                                   M::HalfAwayFromZero),
                 std::overflow_error);
    // Dividing by 0.0000125 multiplies by 80000, which takes about 1.2 x 10^21 to nearly 10^26.
    EXPECT_THROW(Decimal::divide(d("1234567890123456789012.34"), d("0.0000125"), 2, M::HalfAwayFromZero),
                 std::overflow_error);
    // The product exceeds 10^25 by only about 10^13, and truncation does not bring it back within
    // the limit.
    EXPECT_THROW(Decimal::multiply(d("-9999999999999999999999999"), d("1.000000000001"), 0, M::Truncate),
                 std::overflow_error);
}

TEST(Decimal, ComparesAndConverts) {
    // Must stay strictly ascending without duplicates, because the loops take the order of the
    // indexes as the expected order of the values.
    const char* ascending[] = {"-9999999999999999999999999", "-10", "-2.5", "-0.000000000001", "0",
                               "0.000000000001", "2.49", "2.5", "10", "1e24"};
    const int n = static_cast<int>(std::size(ascending));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(d(ascending[i]) <=> d(ascending[j]), i <=> j) << ascending[i] << " " << ascending[j];
            EXPECT_EQ(d(ascending[i]) == d(ascending[j]), i == j);
        }
    EXPECT_EQ(d("2.50"), d("2.5"));
    EXPECT_EQ(exact(d("-2.5").abs()), "2.5");
    // Zero is judged after rounding to the given places, half away from zero: -0.004 becomes 0.00,
    // but -0.005 becomes -0.01.
    EXPECT_TRUE(d("-0.004").isZeroAt(2));
    EXPECT_FALSE(d("-0.005").isZeroAt(2));

    EXPECT_EQ(d("42").toInteger(), 42);
    EXPECT_EQ(d("-7.000").toInteger(), -7);
    // The smallest long long has no positive counterpart, so a conversion that negates it in 64
    // bits would overflow.
    EXPECT_EQ(Decimal::fromInteger(std::numeric_limits<long long>::min()).toInteger(),
              std::numeric_limits<long long>::min());
    // A fraction is a domain error, though zeros after the point, as in -7.000, are fine. 1e20 is
    // whole and fits a Decimal, but lies past the long long maximum of about 9.2 x 10^18.
    EXPECT_THROW(d("2.5").toInteger(), std::domain_error);
    EXPECT_THROW(d("1e20").toInteger(), std::overflow_error);
}

}  // namespace
}  // namespace tarvex
