/*
 * Supplies the fixed text of a change list as sparse grid cells, with the headings kept apart from
 * them. Both lists are built on the first call and handed out by const reference, so callers share
 * one copy. Nothing is read from the database; a new entry means a change to the code.
 */
#include "schema/recent_changes.h"

namespace tarvex {

namespace {

// Who told us: client firms, one by its short name, and one client's dealer. Short enough for the column.
const QString kFirstFirm = QStringLiteral("Kesari Traders");
const QString kSecondFirm = QStringLiteral("Narmada Agri");
const QString kThirdFirm = QStringLiteral("Bhavani Futures");
const QString kFourthFirmShort = QStringLiteral("KRT");
const QString kPerson = QStringLiteral("Vinod Kelkar");

}  // namespace

// Headings count from 0 while the cells' columns count from 1, so a cell in column 3 belongs under
// headings[2].
const QStringList& recentChangeHeadings() {
    static const QStringList headings = {"Date", "Problem/Requirement", "Point Notified By"};
    return headings;
}

// Only cells with text are listed, and a position not named here has no entry. The gaps in the row
// numbers separate the entries: the first takes rows 1 and 2, row 3 is left out, and the next
// starts at row 4. A new entry after row 23 would start at row 25 and must stay within
// kRecentChangeRows. Dates are plain day-first text, so sorting them as strings would put
// 01-09-2008 before 25-08-2008.
const std::vector<RecentChangeCell>& recentChangeCells() {
    static const std::vector<RecentChangeCell> cells = {
        {1, 1, "25-08-2008"},
        {1, 2, "Error(SQL Command not Properly Ended)"},
        {1, 3, kFirstFirm},
        {2, 2, "  in Net Position(Mkt Rate Basis)) "},
        {4, 1, "25-08-2008"},
        {4, 2, " In Trial Balance Pick Op. Bal   "},
        {4, 3, kSecondFirm},
        {5, 2, " From Financial  instead of Client Master "},
        {7, 1, "26-08-2008"},
        {7, 2, " NCDEX Trade File Import(NEAT Txt)   "},
        {7, 3, kThirdFirm},
        {9, 1, "28-08-2008"},
        {9, 2, " CONTRACT NOTE GENERATE PROBELM   "},
        {9, 3, kFirstFirm},
        {11, 1, "01-09-2008"},
        {11, 2, " GROUPCD & GROUPADMIN IN CLIENT MASTER   "},
        {11, 3, kSecondFirm},
        {13, 1, "03-09-2008"},
        {13, 2, " ERROR IN PROFIT/LOSS STATEMENT(CLIENT SPECIFIC) "},
        {13, 3, kPerson},
        {15, 1, "03-09-2008"},
        {15, 2, " ERROR IN BALANCE SHEET(CLIENT SPECIFIC) "},
        {15, 3, kPerson},
        {17, 1, "03-09-2008"},
        {17, 2, " GRAND TOTAL IN POSITION REPORT "},
        {17, 3, kPerson},
        {19, 1, "03-09-2008"},
        {19, 2, " Utility -> Client Position ( 'For the Day' Option Added )  "},
        {19, 3, kSecondFirm},
        {21, 1, "04-09-2008"},
        {21, 2, " New Option Added : Utility -> Duplicate Checking   "},
        {21, 3, kFourthFirmShort},
        {23, 1, "04-09-2008"},
        {23, 2, " New : Introducer Code Help in Client Master   "},
        {23, 3, kSecondFirm},
    };
    return cells;
}

}  // namespace tarvex
