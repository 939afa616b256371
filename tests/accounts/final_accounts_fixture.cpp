/*
 * Fills a test company with one financial year of small books whose balances are worked by hand,
 * for tests of the year's lists and accounts. Settings and accounts are stored first, then the
 * ledger, the stock book and the margins. The rows stand as text in arrays of plain structs, and
 * the SQL casts them to dates and numbers. The ledger does not balance alone: its -1100.00 is met
 * by 1100.00 in the stock book, so a changed amount needs its counterpart and the worked figures
 * changed with it.
 */
#include "final_accounts_fixture.h"

#include "platform/db.h"

namespace tarvex::test {

namespace {

// One row of the account master. The sub-group is stored in GROUPLEVEL1 and the four address lines
// in PAR_ADD1 to PAR_ADD4, with an empty text where there is none.
struct FinalAccount {
    const char* code;
    const char* name;
    const char* group;
    const char* subGroup;
    const char* branch;
    const char* add[4];
};

// One ledger row, with the amount on one side and the other side left empty. Rows of one voucher
// share date and bill number.
struct FinalLine {
    const char* date;
    const char* account;
    const char* narr;
    const char* bill;
    const char* debit;
    const char* credit;
    const char* type;
    const char* exchange;
};

// One row of the stock book, the counterpart of a client's MTM bill: same date, client, bill
// number and exchange, with the amount on the opposite side.
struct FinalStockLine {
    const char* date;
    const char* client;
    const char* bill;
    const char* debit;
    const char* credit;
    const char* exchange;
};

}  // namespace

// Meant to run once on a company: it only adds accounts and rows, so a second call would store the
// accounts twice and double the balances.
void loadFinalAccountsFixture(TestCompany& c) {
    Session& s = c.session();
    s.exchange = "MCX";
    // The opening rows are dated 31-03-2024, the day before the year starts, so a report can tell
    // them from the year's own entries by date as well as by type.
    s.FinYearFrom = QDate(2024, 4, 1);
    s.FinYearTo = QDate(2025, 3, 31);
    Db& db = c.db();
    db.exec("INSERT INTO " + c.table("BRANCHMST") + " (CODE, NAME, ACTIVE) VALUES ('BR1', 'Fort', 'Y'),"
            " ('BR2', 'Andheri', 'Y')");
    // Updates the settings rows already there. Every exchange gets SD01 as its SHDIFFACCOUNT, but
    // the address and phone go to MCX alone: a CASE without ELSE gives NULL, so the other
    // exchanges end up with none.
    db.exec("UPDATE " + c.table("PARA") + " SET SHDIFFACCOUNT = 'SD01', ADD1 = CASE EXCHANGE WHEN 'MCX' THEN"
            " '12 Exchange Plaza' END, ADD2 = CASE EXCHANGE WHEN 'MCX' THEN 'Fort' END, ADD3 = CASE EXCHANGE WHEN"
            " 'MCX' THEN 'Mumbai' END, ADD4 = CASE EXCHANGE WHEN 'MCX' THEN '400001' END, PHNOS = CASE EXCHANGE"
            " WHEN 'MCX' THEN '022-5555' END");

    // Some entries are deliberate edge cases for grouping and sorting. "Loans " ends in a blank,
    // "brokerage paid" begins in lower case, and EXP2 and EXP3 share the name "Office Rent", so
    // only their codes tell them apart. SD01 has no ledger rows at all, and CL01 has two that
    // cancel out.
    const FinalAccount accounts[] = {
        {"CAP01", "Partners Capital", "Capital", "", "HO", {"", "", "", ""}},
        {"LN01", "Bank Loan", "Loans ", "", "HO", {"", "", "", ""}},
        {"CL01", "Audit Fees Payable", "Current Liabilities", "", "HO", {"", "", "", ""}},
        {"SD01", "Share Difference A/c", "Current Liabilities", "", "HO", {"", "", "", ""}},
        {"BANK1", "State Bank", "Current Assets", "Bank Accounts", "HO", {"", "", "", ""}},
        {"C001", "Alpha Traders", "Sundry Debtors/Creditors", "Sundry Debtors/Creditors", "BR1",
         {"1 Bazaar Road", "Fort", "Mumbai", "400001"}},
        {"C002", "Beta Metals", "Sundry Debtors/Creditors", "Sundry Debtors/Creditors", "BR2",
         {"2 Mill Lane", "", "Pune", ""}},
        {"DM01", "DM-Alpha Traders", "Sundry Debtors/Creditors", "Sundry Debtors/Creditors", "BR1", {"", "", "", ""}},
        {"EXP1", "brokerage paid", "Expenditure", "", "HO", {"", "", "", ""}},
        {"EXP2", "Office Rent", "Expenditure", "", "HO", {"", "", "", ""}},
        {"EXP3", "Office Rent", "Expenditure", "", "HO", {"", "", "", ""}},
        {"REV1", "Brokerage Income", "Revenue", "", "HO", {"", "", "", ""}},
    };
    // The placeholders follow the order of the column list, so a new column has to be added in
    // three places: the struct, the SQL and the argument list.
    for (const FinalAccount& a : accounts)
        db.exec("INSERT INTO " + c.table("PARTYMST") +
                    " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1, BRANCHIND, PAR_ADD1, PAR_ADD2, PAR_ADD3, PAR_ADD4)"
                    " VALUES ($1::text, $2::text, $3::text, $4::text, $5::text, $6::text, $7::text, $8::text, $9::text)",
                {a.code, a.name, a.group, a.subGroup, a.branch, a.add[0], a.add[1], a.add[2], a.add[3]});

    // Worked by hand, credit less debit, every row (the year's closing balances):
    //   CAP01 10000 + 20 = 10020.00; LN01 5000.00; CL01 50 - 50 = 0.00; SD01 0.00 in the ledger
    //   BANK1 -8940 - 1000 + 250 + 30 + 500 - 5000 + 50 = -14110.00
    //   C001 -1500 - 2000 - 100 + 1000 - 700 = -3300.00; C002 500 - 20 + 1200 - 300 = 1380.00; DM01 700.00
    //   EXP1 -250 - 30 - 50 = -330.00; EXP2 -60 - 400 = -460.00; EXP3 -100.00; REV1 100.00
    //   the ledger: -1100.00; the stock book: 2000 - 1200 on MCX, 300 on NCDEX = 1100.00
    // The opening rows of 31-03-2024 net to 0; the "Op.Bal transfer" pair of 10-04 is of type "V".
    const FinalLine lines[] = {
        {"2024-03-31", "CAP01", "Op.Balance", "", "", "10000.00", "O", "MCX"},
        {"2024-03-31", "BANK1", "Op.Balance", "", "8940.00", "", "O", "MCX"},
        {"2024-03-31", "C001", "Op.Balance", "", "1500.00", "", "O", "MCX"},
        {"2024-03-31", "C002", "Op.Balance", "", "", "500.00", "O", "MCX"},
        {"2024-03-31", "EXP2", "Op.Balance", "", "60.00", "", "O", "MCX"},
        {"2024-04-10", "C002", "Op.Bal transfer", "JV1-1004", "20.00", "", "V", "MCX"},
        {"2024-04-10", "CAP01", "Op.Bal transfer", "JV1-1004", "", "20.00", "V", "MCX"},
        {"2024-06-10", "C001", "MTM bill", "DLYMTM1006", "2000.00", "", "B", "MCX"},
        {"2024-06-10", "C001", "Brokerage", "DLYMTM1006", "100.00", "", "B", "MCX"},
        {"2024-06-10", "REV1", "Brokerage", "DLYMTM1006", "", "100.00", "B", "MCX"},
        {"2024-06-10", "C002", "MTM bill", "DLYMTM1006", "", "1200.00", "B", "MCX"},
        {"2024-06-12", "C002", "MTM bill", "DLYMTM1206", "300.00", "", "B", "NCDEX"},
        {"2024-06-15", "BANK1", "Cheque received", "BRV1-1506", "1000.00", "", "V", "MCX"},
        {"2024-06-15", "C001", "Cheque received", "BRV1-1506", "", "1000.00", "V", "MCX"},
        {"2024-06-20", "EXP1", "Brokerage paid", "BPV1-2006", "250.00", "", "V", "MCX"},
        {"2024-06-20", "BANK1", "Brokerage paid", "BPV1-2006", "", "250.00", "V", "MCX"},
        {"2024-06-25", "EXP1", "Sub-broker share", "", "30.00", "", "", "MCX"},  // no type
        {"2024-06-25", "BANK1", "Sub-broker share", "", "", "30.00", "", "MCX"},
        {"2024-06-30", "EXP2", "Office rent", "BPV1-3006", "400.00", "", "V", "MCX"},
        {"2024-06-30", "EXP3", "Office rent", "BPV1-3006", "100.00", "", "V", "MCX"},
        {"2024-06-30", "BANK1", "Office rent", "BPV1-3006", "", "500.00", "V", "MCX"},
        {"2024-06-30", "C001", "F&O margin", "F&OMarg", "700.00", "", "M", "MCX"},
        {"2024-06-30", "DM01", "F&O margin", "F&OMarg", "", "700.00", "M", "MCX"},
        {"2024-07-01", "BANK1", "Loan taken", "BRV1-0107", "5000.00", "", "V", "MCX"},
        {"2024-07-01", "LN01", "Loan taken", "BRV1-0107", "", "5000.00", "V", "MCX"},
        {"2024-07-31", "EXP1", "Audit fees", "JV1-3107", "50.00", "", "V", "MCX"},
        {"2024-07-31", "CL01", "Audit fees", "JV1-3107", "", "50.00", "V", "MCX"},
        {"2024-08-05", "CL01", "Audit fees paid", "BPV1-0508", "50.00", "", "V", "MCX"},
        {"2024-08-05", "BANK1", "Audit fees paid", "BPV1-0508", "", "50.00", "V", "MCX"},
    };
    // $2 fills both WDATE and VALUE_DATE, so the two dates never differ in these books, and every
    // row is stored as posted. Vouchers balance within the ledger, as on 30-06 with rent of 400 +
    // 100 against 500 from the bank. The MTM bills do not: 10-06 has 2100 in debits against 1300
    // in credits, and the missing 800 is in the stock book.
    for (const FinalLine& l : lines)
        db.exec("INSERT INTO " + c.table("PARTYTRN") +
                    " (PARTY_CD, WDATE, VALUE_DATE, NARR, BILLNO, DEBIT, CREDIT, TRN_TYPE, EXCHANGE, POSTED) VALUES"
                    " ($1::text, $2::date, $2::date, $3::text, $4::text, $5::numeric, $6::numeric, $7::text, $8::text,"
                    " 'Y')",
                {l.account, l.date, l.narr, l.bill, l.debit, l.credit, l.type, l.exchange});

    // Each bill mirrors the ledger: C001's debit of 2000.00 is a credit here, and C002's credit of
    // 1200.00 a debit. The brokerage of 100.00 is not repeated, since REV1 already takes its other
    // side in the ledger. In all, 2000 - 1200 + 300 = 1100.
    const FinalStockLine stock[] = {
        {"2024-06-10", "C001", "DLYMTM1006", "", "2000.00", "MCX"},
        {"2024-06-10", "C002", "DLYMTM1006", "1200.00", "", "MCX"},
        {"2024-06-12", "C002", "DLYMTM1206", "", "300.00", "NCDEX"},
    };
    for (const FinalStockLine& k : stock)
        db.exec("INSERT INTO " + c.table("COSTOCKTRN") +
                    " (WDATE, CLIENTCODE, BILLNO, DEBIT, CREDIT, EXCHANGE) VALUES ($1::date, $2::text, $3::text,"
                    " $4::numeric, $5::numeric, $6::text)",
                {k.date, k.client, k.bill, k.debit, k.credit, k.exchange});

    // C001's 700.00 matches the "F&OMarg" posting of the same day. C002's 300.00 has no ledger
    // row, so it can show up as a margin but must not move the balance. Both are dated 30-06-2024,
    // and a list asked for another margin date finds nothing here.
    db.exec("INSERT INTO " + c.table("FOMARGIN") +
            " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, MARGIN, TOTALMGN) VALUES"
            " ('2024-06-30', 'MCX', 'MG13', 'C001', 700.00, 700.00), ('2024-06-30', 'MCX', 'MG13', 'C002', 300.00, 300.00)");
}

}  // namespace tarvex::test
