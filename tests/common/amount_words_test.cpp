/*
 * Checks how rupee amounts are written in words, in the Indian groups of crore, lakh, thousand and
 * hundred, with the paise after AND. An amount goes in as text, and getstr hands back either words
 * or a refusal, so refused() is asked before the value is read. The comparison is exact, blanks
 * included: an amount below one crore starts with a blank, and paise are followed by two.
 */
#include "common/amount_words.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(AmountInWords, WritesTheIndianGroupsWithTheirBlanksAndPaiseAsWritten) {
    const struct {
        const char* amount;
        const char* words;
    } cases[] = {
        {"1500.00", " ONE THOUSAND FIVE HUNDRED ONLY "},
        {"21.00", " TWENTY ONE ONLY "},
        {"100.05", " ONE HUNDRED AND FIVE PAISA  ONLY "},
        {"20000.10", " TWENTY THOUSAND AND TEN PAISA  ONLY "},
        {"12345678.90",
         "ONE CRORE TWENTY THREE LAKH FORTY FIVE THOUSAND SIX HUNDRED SEVENTY EIGHT AND NINTY PAISA  ONLY "},
        {"999999999.99",
         "NINTY NINE CRORE NINTY NINE LAKH NINTY NINE THOUSAND NINE HUNDRED NINTY NINE AND NINTY NINE PAISA  ONLY "},
        {"0.00", " ONLY "},
        {"0.50", " AND FIFTY PAISA  ONLY "},
        {".50", " AND FIFTY PAISA  ONLY "},            // an empty rupee piece reads as 0
        {"1500", " ONE THOUSAND FIVE HUNDRED ONLY "},  // no point: no paise
        {"10.5", " TEN AND FIVE PAISA  ONLY "},        // one paise character is not scaled
        {"90", " NINTY ONLY "},
        {"99", " NINTY NINE ONLY "},
        {"101.00", " ONE HUNDRED ONE ONLY "},
        {"10000000.00", "ONE CRORE ONLY "},  // groups of 0 add nothing
        {"100000.00", " ONE LAKH ONLY "},
        {"007.00", " SEVEN ONLY "},
        {"250.009", " TWO HUNDRED FIFTY ONLY "},  // the paise are the first two characters: 00
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const Outcome<QString> words = getstr(c.amount);
        ASSERT_FALSE(words.refused()) << words.refusal().text.toStdString();
        EXPECT_EQ(words.value(), QString(c.words));
    }
}

TEST(AmountInWords, RefusesAmountsOfAHundredCroreOrMoreAndBelowZero) {
    // 99 is the highest crore group, so 1000000000 is the first whole amount refused. The rupees
    // of -0.50 are zero, so only its sign tells it from 0.50, and the last amount is too long for
    // a 64-bit integer.
    for (const char* amount : {"1000000000.00", "1000000000", "-5.00", "-0.50", "99999999999999999999999999.00"}) {
        SCOPED_TRACE(amount);
        const Outcome<QString> words = getstr(amount);
        ASSERT_TRUE(words.refused());
        EXPECT_TRUE(words.refusal().text.contains(QString(amount))) << words.refusal().text.toStdString();
    }
}

TEST(AmountInWords, TwoDigitWordsJoinTensAndUnits) {
    EXPECT_EQ(TwoDigitWords(0), "");
    EXPECT_EQ(TwoDigitWords(15), "Fifteen");
    EXPECT_EQ(TwoDigitWords(40), "Forty");
    EXPECT_EQ(TwoDigitWords(99), "Ninty Nine");
    // 100 is the first number past two digits; it throws, where getstr would answer with a
    // refusal.
    EXPECT_THROW(TwoDigitWords(100), std::invalid_argument);
}

}  // namespace
}  // namespace tarvex
