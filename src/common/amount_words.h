#pragma once

#include "common/refusal.h"

#include <QString>

#include <array>

namespace tarvex {

// The words of the Indian numbering system that cheques and advices print; "Ninty" is spelled as the firm's
// stationery has always shown it.
inline constexpr std::array<const char*, 20> OnesWords = {
    "",        "One",     "Two",       "Three",    "Four",     "Five",    "Six",
    "Seven",   "Eight",   "Nine",      "Ten",      "Eleven",   "Twelve",  "Thirteen",
    "Fourteen", "Fifteen", "Sixteen",  "Seventeen", "Eighteen", "Nineteen"};
// By the tens digit; 0 and 1 have none.
inline constexpr std::array<const char*, 10> TensWords = {"",      "",      "Twenty",  "Thirty", "Forty",
                                                         "Fifty", "Sixty", "Seventy", "Eighty", "Ninty"};

// The words of a whole number from 0 to 99: empty for 0, "Twenty One", "Forty".
QString TwoDigitWords(int n);

// The amount in words, upper case, as a cheque prints it: the text as a list shows an amount (250.00, .50, 1500),
// the rupees in crore, lakh, thousand and hundred, the paise as their two characters are written (".05" is FIVE
// PAISA, ".5" FIVE PAISA), then " ONLY ". Below one crore the words begin with a blank; " AND ... PAISA " keeps a
// blank on each side. An amount of 100 crore or more, or below 0, has no words and is refused.
Outcome<QString> getstr(const QString& amount);

}  // namespace tarvex
