#pragma once

#include <QString>
#include <QStringList>

namespace tarvex {

class FormWriter;

// The cheque layout file CHEQUE.SET of the program's folder: one section per bank account, opened by a line that
// is exactly the account code followed by "{" and closed by a line "}" (or the end of the file). Each line of a
// section is one instruction, by its first two characters:
//   BL n  n line ends        SP n  n blanks        LF  a line end        DT  the date
//   NA    the payee name and a line end             WO  the amount in words and in figures, two lines
// n is characters 3 to 5 read as the number they begin with (blanks allowed); none or a negative one is 0.
// Any other line writes nothing.
inline constexpr const char* kChequeLayoutFile = "CHEQUE.SET";

// What one cheque prints.
struct ChequeFace {
    QString date{};    // dd-mm-yyyy, as the window shows it
    QString payee{};
    QString words{};   // getstr of the amount
    QString amount{};  // the amount as the list shows it: 250.00, .50
};

// The two lines of the words and the figures: words of 60 characters or more break after character 41 with " -"
// and go on after 10 blanks (at most 100 more characters); the figures "***amount***" always begin at
// character 142 of the second line.
QStringList WordsAndFiguresLines(const QString& words, const QString& amount);

// Writes one cheque from the section whose opening line is the bank code followed by "{", compared exactly; false
// (nothing written) when no section opens so.
bool WriteChequeFromLayout(FormWriter& out, const QStringList& layoutLines, const QString& bankCode,
                           const ChequeFace& cheque);

}  // namespace tarvex
