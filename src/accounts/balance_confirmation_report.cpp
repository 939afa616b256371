/*
 * Describes the printed confirmation letter as a report layout. Each account forms a group: the
 * group header carries the letter down to its opening sentence, the single detail row shows the
 * balance, and the group footer holds the closing text and the slip to return. The two date texts
 * are set into the wording as given, while the rest comes from the row's columns.
 */
#include "accounts/balance_confirmation.h"

namespace tarvex {

using report::Field;
using report::Line;

report::Layout BalConfRp(const QString& asOnText, const QString& printDateText) {
    constexpr int width = 96;
    report::Layout l;
    l.cpi = 12;
    l.linesPerPage = 60;
    l.width = width;
    // One account a page: the letter is the account's group header, its one row the balance.
    report::Group letter;
    letter.name = QStringLiteral("letter");
    // A change of PAR_CODE starts the next letter, so the rows must arrive ordered by it, as
    // ShowBalConf's query delivers them.
    letter.keys = {"PAR_CODE"};
    letter.newPage = true;
    // With a ten-character date the opening sentence is 71 + 10 + 17 = 98 characters, over the
    // width of 96, and so wraps to a second line. That makes 22 header lines; with 1 detail line
    // and 21 in the footer a letter takes 44 of the 60 lines. Text added here or below must keep
    // within that limit, or the slip moves to another page.
    letter.header = {
        Line{Field::value("COMPANY", 0, width).centred().strong()},
        Line{Field::value("ADD1", 0, width).centred()},
        Line{Field::value("ADD2", 0, width).centred()},
        Line{Field::value("ADD3", 0, width).centred()},
        Line{Field::value("ADD4", 0, width).centred()},
        Line{Field::fill('=', 0, width)},
        Line{Field::text(printDateText, 0, width).right()},
        Line{},
        Line{Field::text("To,", 0)},
        Line{Field::value("PAR_NAME", 4, 60).strong(), Field::text("Code :", 70), Field::value("PAR_CODE", 77, 10)},
        Line{Field::value("PAR_ADD1", 4, 80)},
        Line{Field::value("PAR_ADD2", 4, 80)},
        Line{Field::value("PAR_ADD3", 4, 80)},
        Line{Field::value("PAR_ADD4", 4, 80)},
        Line{},
        Line{Field::text("Sub : Confirmation of balance as on " + asOnText, 4).strong()},
        Line{},
        Line{Field::text("Dear Sir / Madam,", 0)},
        Line{},
        Line{Field::text("As per our books of account, the balance of your account with us as on " + asOnText +
                             " stands as under:",
                         0, width)
                 .wrapped()},
        Line{},
    };
    // BAL is a plain field here, not a sum, which works because the group has just one row.
    letter.footer = {
        Line{},
        Line{Field::text("(Dr: due from you to us; Cr: due from us to you)", 4)},
        Line{},
        Line{Field::text("Kindly confirm the balance by signing and returning the slip below. If we do not hear from "
                         "you within fifteen days, the balance will be taken as confirmed.",
                         0, width)
                 .wrapped()},
        Line{},
        Line{Field::text("For ", 50), Field::value("COMPANY", 54, 42)},
        Line{},
        Line{},
        Line{Field::text("Authorised Signatory", 50)},
        Line{},
        Line{Field::fill('-', 0, width)},
        Line{Field::text("To,", 0)},
        Line{Field::value("COMPANY", 4, 60)},
        Line{},
        Line{Field::text("We confirm that the balance of our account with you as on " + asOnText + " is", 0)},
        Line{Field::text("Code :", 4), Field::value("PAR_CODE", 11, 10),
             Field::number("BAL", 22, 18, 2).indian().drCrMarked().strong(), Field::text("as stated above.", 42)},
        Line{},
        Line{},
        Line{Field::fill('_', 0, 30), Field::text("Date :", 60), Field::fill('_', 67, 15)},
        Line{Field::text("Signature of the account holder", 0)},
    };
    l.groups = {letter};
    // BAL is credit less debit, so a debtor's figure is negative; the Dr or Cr mark tells the
    // client which way it runs, as the footer explains.
    l.detail = {Line{Field::text("Balance as on " + asOnText + " :", 4),
                     Field::number("BAL", 40, 18, 2).indian().drCrMarked().strong()}};
    return l;
}

}  // namespace tarvex
