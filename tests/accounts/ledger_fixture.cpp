/*
 * Fills an empty test company with one small ledger, in three steps that all write through the
 * same TestCompany: the account masters, the links from a client to its margin accounts per
 * exchange, then the dated postings. The first and last steps walk a constant array and bind each
 * row's values to one INSERT, while the links are a single literal statement. The inserts are
 * plain and nothing is cleared first, so call it once per fresh company. The figures are tied to
 * the expected strings of the ledger tests, so changing an amount, date or bill number here
 * changes openings and running balances there.
 */
#include "ledger_fixture.h"

#include <QStringList>

namespace tarvex::test {

namespace {

// One row of PARTYMST. The fields stand in the order of the bound values below, and the array is
// filled by position, so a field moved here shifts every initialiser after it.
struct LedgerAccount {
    const char* code;
    const char* name;
    const char* add[4];
    const char* phone;
    const char* mobile;
    const char* email;
    const char* branch;
    // The three groupings go to separate columns: group to GROUPCODE, subGroup to GROUPLEVEL1 and
    // clientGroup to GROUPCLIENT. CLIENTS against MARGIN in the first is what lets a group filter
    // return A001 to A003 without the margin accounts.
    const char* group;
    const char* subGroup;
    const char* clientGroup;
};

// account, date, narration, bill, cheque, debit, credit, type, flag, exchange, real date, value date
struct LedgerLine {
    const char* account;
    const char* date;
    // The one field given as nullptr, for the cash payment of 30-06, which tests where a line
    // without a narration sorts.
    const char* narr;
    const char* bill;
    const char* chq;
    // Amounts are text that the database casts to numeric, so 250.50 stays exact and never passes
    // through a double. A line fills either debit or credit and leaves the other blank.
    const char* debit;
    const char* credit;
    const char* type;
    const char* flag;
    const char* exchange;
    // The clearing date, which may fall in another month than the ledger date: the expiry bill of
    // 10-06 has 2024-07-02 and so drops out of June when lines are chosen by real date.
    const char* realDate;
    // 0 means no control number. The two A002 lines of 05-05 share 15, being the debit and credit
    // of one journal.
    long long control;
};

}  // namespace

void loadLedgerFixture(TestCompany& c) {
    const LedgerAccount accounts[] = {
        {"A001", "Alpha Traders", {"1 Bazaar Road", "Fort", "Mumbai", "400001"}, "022-1111", "98200 00001",
         "a@example.com", "BR1", "CLIENTS", "Sundry Debtors", "G1"},
        {"A002", "Beta Metals", {"2 Mill Lane", "", "Pune", ""}, "020-2222", "", "b@example.com", "BR2", "CLIENTS",
         "Sundry Debtors", "G2"},
        {"A003", "Gamma Agro", {"", "", "", ""}, "", "", "", "BR1", "CLIENTS", "Sundry Debtors", "G1"},
        {"M001", "Daily Margin", {"", "", "", ""}, "", "", "", "", "MARGIN", "Margin Accounts", ""},
        {"C001", "Cash Margin", {"", "", "", ""}, "", "", "", "", "MARGIN", "Margin Accounts", ""},
        {"T001", "MTM Account", {"", "", "", ""}, "", "", "", "", "MARGIN", "Margin Accounts", ""},
    };
    for (const LedgerAccount& a : accounts) {
        c.db().exec("INSERT INTO " + c.table("PARTYMST") +
                        " (PAR_CODE, PAR_NAME, PAR_ADD1, PAR_ADD2, PAR_ADD3, PAR_ADD4, PHNOS, MOBILENOS, EMAILNO,"
                        " BRANCHIND, GROUPCODE, GROUPLEVEL1, GROUPCLIENT) VALUES ($1::text, $2::text, $3::text,"
                        " $4::text, $5::text, $6::text, $7::text, $8::text, $9::text, $10::text, $11::text, $12::text,"
                        " $13::text)",
                    {a.code, a.name, a.add[0], a.add[1], a.add[2], a.add[3], a.phone, a.mobile, a.email, a.branch,
                     a.group, a.subGroup, a.clientGroup});
    }
    // M001 serves A001 on both exchanges, so its balance has to be split by exchange: 215.00 on
    // MCX against 30.00 on NCDEX. The row for A002 exists but names no margin account, a different
    // case from A003, which has no row at all.
    c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") +
                " (PARTY_CD, EXCHANGE, DAILYMARGINACCOUNTCODE, CASHMARGINACCOUNTCODE, MTMACCOUNTCODE) VALUES"
                " ('A001', 'MCX', 'M001', 'C001', NULL), ('A001', 'NCDEX', 'M001', NULL, 'T001'),"
                " ('A002', 'MCX', NULL, NULL, NULL)");

    // Worked by hand (credit less debit):
    //   A001 before June, every row: 1000.00 - 250.50 - 300.00 + 40.00 = 489.50
    //        without "M" rows: 1000.00 - 250.50 = 749.50 (the untyped bill counts)
    //        without the daily margin rows ("COMarg", "F&OMarg"): 1000.00 - 250.50 = 749.50
    //   A002 before June: 100.00 - 100.00 = 0.00; A003: 7.77
    //   M001 up to 30-06 on MCX: 200.00 + 15.00 = 215.00, on NCDEX: 30.00; C001 on MCX: -80.00
    //   T001 on NCDEX: 11.11
    const LedgerLine lines[] = {
        {"A001", "2024-03-31", "Op.Balance", "", "", "", "1000.00", "O", "", "MCX", "", 0},
        {"A001", "2024-05-10", "MTM bill", "DLYMTM1005", "", "250.50", "", "", "", "MCX", "", 0},
        {"A001", "2024-05-15", "Margin", "COMarg", "", "300.00", "", "M", "", "MCX", "", 0},
        {"A001", "2024-05-20", "F&O margin", "F&OMarg", "", "", "40.00", "M", "X", "MCX", "", 0},
        {"A001", "2024-06-01", "Cheque received", "BRV1-0106", "123456", "", "500.00", "V", "V", "MCX", "2024-06-03",
         11},
        {"A001", "2024-06-01", "MTM bill", "DLYMTM0106", "", "120.25", "", "", "", "NCDEX", "", 0},
        {"A001", "2024-06-10", "Op.Bal adjusted", "", "", "", "5.00", "O", "", "MCX", "", 0},
        {"A001", "2024-06-12", "Additional margin", "F&OADMG", "", "20.00", "", "M", "", "MCX", "", 0},
        {"A001", "2024-06-15", "Journal", "JV1-1506", "", "75.10", "", "V", "V", "MCX", "2024-06-18", 12},
        {"A001", "2024-06-20", "Margin", "COMarg", "", "60.00", "", "M", "", "MCX", "", 0},
        {"A001", "2024-06-25", "F&O margin", "F&OMarg", "", "", "10.00", "M", "X", "MCX", "", 0},
        {"A001", "2024-06-30", nullptr, "CPV1-3006", "", "33.33", "", "V", "V", "MCX", "", 13},
        {"A001", "2024-07-01", "Payment", "BPV1-0107", "223344", "999.99", "", "V", "V", "MCX", "", 14},
        {"A002", "2024-05-05", "Journal", "JV2-0505", "", "", "100.00", "V", "V", "MCX", "", 15},
        {"A002", "2024-05-05", "Journal", "JV2-0505", "", "100.00", "", "V", "V", "MCX", "", 15},
        {"A002", "2024-06-10", "Expiry bill", "DLYEXP1006", "", "45.67", "", "", "", "MCX", "2024-07-02", 0},
        {"A002", "2024-06-29", "Delivery", "DLV0001", "", "", "12.34", "", "", "MCX", "", 0},
        {"A003", "2024-05-01", "Cheque received", "BRV2-0105", "", "", "7.77", "V", "V", "MCX", "", 16},
        {"M001", "2024-06-01", "Margin", "COMarg", "", "", "200.00", "M", "", "MCX", "", 0},
        {"M001", "2024-06-30", "Margin", "COMarg", "", "", "15.00", "M", "", "MCX", "", 0},
        {"M001", "2024-06-05", "Margin", "COMarg", "", "", "30.00", "M", "", "NCDEX", "", 0},
        {"M001", "2024-07-01", "Margin", "COMarg", "", "", "50.00", "M", "", "MCX", "", 0},
        {"C001", "2024-05-02", "Cash margin", "JV3-0205", "", "80.00", "", "V", "V", "MCX", "", 17},
        {"T001", "2024-06-07", "MTM", "DLYMTM0706", "", "", "11.11", "", "", "NCDEX", "", 0},
    };
    for (const LedgerLine& l : lines) {
        // $2 is used twice, which makes the value date equal to the ledger date on every line. A
        // control of 0 is bound as a null QVariant rather than as the number 0, and every line is
        // stored as posted.
        c.db().exec("INSERT INTO " + c.table("PARTYTRN") +
                        " (PARTY_CD, WDATE, VALUE_DATE, NARR, BILLNO, CHQNO, DEBIT, CREDIT, TRN_TYPE, TRN_FLAG,"
                        " EXCHANGE, REALDATE, CONTROLNO, POSTED) VALUES ($1::text, $2::date, $2::date, $3::text,"
                        " $4::text, $5::numeric, $6::numeric, $7::numeric, $8::text, $9::text, $10::text, $11::date,"
                        " $12::numeric, 'Y')",
                    {l.account, l.date, l.narr ? QString(l.narr) : QString(), l.bill, l.chq, l.debit, l.credit,
                     l.type, l.flag, l.exchange, l.realDate, l.control ? QVariant(l.control) : QVariant()});
    }
}

}  // namespace tarvex::test
