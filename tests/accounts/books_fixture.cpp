#include "books_fixture.h"

#include <QVariant>

namespace tarvex::test {

namespace {

// A voucher line; its ledger rows follow unless it is unposted.
struct VoucherLine {
    const char* date;
    const char* vouNo;
    const char* account;
    const char* bank;  // BANKCASHCD; nullptr on a journal line
    const char* narr;
    const char* chq;
    const char* debit;
    const char* credit;
    const char* exchange;
    long long control;
};

// A ledger row that no voucher made.
struct LedgerRow {
    const char* account;
    const char* date;
    const char* narr;
    const char* bill;
    const char* debit;
    const char* credit;
    const char* type;
    const char* exchange;
};

QVariant orNull(const char* text) { return text ? QVariant(QString(text)) : QVariant(); }

void insertLedgerRow(TestCompany& c, const QString& account, const QString& date, const QVariant& narr,
                     const QVariant& bill, const QVariant& chq, const QVariant& debit, const QVariant& credit,
                     const QVariant& type, const QString& exchange, const QVariant& control) {
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") +
                    " (PARTY_CD, WDATE, VALUE_DATE, NARR, BILLNO, CHQNO, DEBIT, CREDIT, TRN_TYPE, TRN_FLAG, EXCHANGE,"
                    " CONTROLNO, POSTED) VALUES ($1::text, $2::date, $2::date, $3::text, $4::text, $5::numeric,"
                    " $6::numeric, $7::numeric, $8::text, $8::text, $9::text, $10::numeric, 'Y')",
                {account, date, narr, bill, chq, debit, credit, type, exchange, control});
}

// The line in VOUFILE; a posted live line also gets its ledger rows (the bank's too on a bank or cash line).
void insertVoucherLine(TestCompany& c, const VoucherLine& l, const char* status) {
    c.db().exec("INSERT INTO " + c.table("VOUFILE") +
                    " (EXCHANGE, VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, BANKCASHCD, NARR, CHQNO, DEBIT, CREDIT,"
                    " ENTRYDATE, CONTROLNO, STATUS) VALUES ($1::text, left($2::text, 3), $3::date, $2::text, $4::text,"
                    " $5::text, $6::text, $7::numeric, $8::numeric, $9::numeric, $3::timestamp, $10::numeric, $11::text)",
                {l.exchange, l.vouNo, l.date, l.account, orNull(l.bank), l.narr, orNull(l.chq), orNull(l.debit),
                 orNull(l.credit), l.control, orNull(status)});
    if (QString(l.vouNo) == "UnPosted" || status) return;
    insertLedgerRow(c, l.account, l.date, l.narr, l.vouNo, orNull(l.chq), orNull(l.debit), orNull(l.credit), "V",
                    l.exchange, l.control);
    if (l.bank) {
        insertLedgerRow(c, l.bank, l.date, QString("By ") + l.account, l.vouNo, orNull(l.chq), orNull(l.credit),
                        orNull(l.debit), "V", l.exchange, l.control);
    }
}

// The day book's trades of 10 June 2024, stored out of serial order, and the margins of June.
void loadTradesAndMargins(TestCompany& c) {
    const struct {
        int serial;
        const char* date;
        const char* exchange;
        const char* client;
        const char* contract;
        const char* qty;
        const char* price;
        const char* multiplier;
        const char* brok;
        const char* status;
    } trades[] = {
        {105, "2024-06-10", "MCX", "C001", "FUTCOM GOLD 05AUG2024", "2", "71250.50", "10", "15.25", "11"},
        {101, "2024-06-10", "MCX", "C002", "FUTCOM GOLD 05AUG2024", "-2", "71240.00", "10", "15.20", "11"},
        {103, "2024-06-10", "MCX", "C001", "FUTCOM SILVER 05SEP2024", "-1", "88500.25", "30", "0", "BF"},
        {104, "2024-06-10", "MCX", "C002", "FUTCOM SILVER 05SEP2024", "1", "88600.00", "30", "0", "CF"},
        {102, "2024-06-10", "MCX", "C001", "FUTCOM GOLD 05AUG2024", "-3", "71000.00", "10", "0", "CL"},
        {106, "2024-06-10", "MCX", "C002", "FUTCOM CRUDE 19JUL2024", "0", "6800.00", "100", "0", "11"},
        {100, "2024-06-10", "MCX", "C001", "FUTCOM CRUDE 19JUL2024", "-1", "6790.50", "100", "3.3333", "11"},
        {107, "2024-06-10", "MCX", "X999", "FUTCOM GOLD 05AUG2024", "1", "71250.00", "10", "7.60", "11"},
        {108, "2024-06-10", "NCDEX", "C001", "FUTCOM DHANIYA 20JUN2024", "5", "7400.00", "10", "5.00", "11"},
        {109, "2024-06-11", "MCX", "C001", "FUTCOM GOLD 05AUG2024", "1", "71300.00", "10", "7.60", "11"},
    };
    for (const auto& t : trades) {
        c.db().exec("INSERT INTO " + c.table("COTRNMAST") +
                        " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, SECURITYNAME, TRN_QTY, TRADEPRICE, MULTIPLIER,"
                        " TRN_BROK, TRADESTATUS) VALUES ($1::numeric, $2::date, $3::text, $4::text, $5::text,"
                        " $6::numeric, $7::numeric, $8::numeric, $9::numeric, $10::text)",
                    {t.serial, t.date, t.exchange, t.client, t.contract, t.qty, t.price, t.multiplier, t.brok,
                     t.status});
    }
    // Two rows of one exchange, day and client (C001's of 5 June) add up to its margin.
    const struct {
        const char* date;
        const char* exchange;
        const char* fileType;
        const char* client;
        const char* totalMargin;
        const char* margin;
        const char* mtm;
    } margins[] = {
        {"2024-06-05", "MCX", "MG01", "C001", "1500.00", "999.00", nullptr},
        {"2024-06-05", "MCX", "MG13", "C001", "9999.00", nullptr, nullptr},
        {"2024-06-12", "MCX", "MG01", "C001", "1200.00", nullptr, nullptr},
        {"2024-06-12", "ICEX", "MG01", "C001", "400.00", "400.00", "400.00"},
        {"2024-06-20", "NCDEX", "MG01", "C002", "7777.00", "200.00", "50.25"},
        {"2024-06-20", "MCX", "MG01", "C002", "100.00", nullptr, nullptr},
        {"2024-06-20", "MCX", "MG01", "X999", "50.00", nullptr, nullptr},
        {"2024-07-01", "MCX", "MG01", "C001", "10.00", nullptr, nullptr},
    };
    for (const auto& m : margins) {
        c.db().exec("INSERT INTO " + c.table("FOMARGIN") +
                        " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, TOTALMGN, MARGIN, MTMVALUE) VALUES ($1::date,"
                        " $2::text, $3::text, $4::text, $5::numeric, $6::numeric, $7::numeric)",
                    {m.date, m.exchange, m.fileType, m.client, orNull(m.totalMargin), orNull(m.margin),
                     orNull(m.mtm)});
    }
}

}  // namespace

void loadBooksFixture(TestCompany& c) {
    const char* accounts[][3] = {
        {"BANK01", "State Bank", "Bank Accounts"}, {"BANK02", "City Bank", "Bank Accounts"},
        {"CASH01", "Cash in Hand", "Cash"},        {"C001", "Client One", "Sundry Debtors"},  {"C002", "Client Two", "Sundry Debtors"},
    };
    for (const auto& a : accounts) {
        c.db().exec("INSERT INTO " + c.table("PARTYMST") +
                        " (PAR_CODE, PAR_NAME, GROUPLEVEL1) VALUES ($1::text, $2::text, $3::text)",
                    {a[0], a[1], a[2]});
    }

    // Worked by hand for BANK01 (credit less debit):
    //   before June on MCX: -1000.00 + 15.50 = -984.50 (the opening; no row before May)
    //   June on MCX, ledger rows of its bank vouchers: +250.75 - 100.00 - 100.00 - 500.00 + 60.00 + 60.00 = -329.25,
    //     closing -1313.75; the voucher lines read the same (Format-2), and the interest row adds -12.25:
    //     closing -1326.00
    //   June on NCDEX: -300.00
    // CASH01 "Cash in Hand" in June on MCX: +25.00 - 80.00 - 100.00 + 30.00; on NCDEX: -15.00
    const VoucherLine lines[] = {
        {"2024-05-10", "BRV1-1005", "C001", "BANK01", "Cheque received", "101", nullptr, "1000.00", "MCX", 1},
        {"2024-06-03", "BPV1-0306", "C002", "BANK01", "Paid to supplier", "111", "250.75", nullptr, "MCX", 2},
        // Two lines that agree in account, narration, amounts, cheque and control number.
        {"2024-06-05", "BRV1-0506", "C001", "BANK01", "Cash deposited", nullptr, nullptr, "100.00", "MCX", 3},
        {"2024-06-05", "BRV1-0506", "C001", "BANK01", "Cash deposited", nullptr, nullptr, "100.00", "MCX", 3},
        // A transfer: City Bank's payment to State Bank.
        {"2024-06-08", "BPV2-0806", "BANK01", "BANK02", "Transfer to State Bank", "222", "500.00", nullptr, "MCX", 4},
        {"2024-06-10", "UnPosted", "C001", "BANK01", "Not yet released", "333", "70.00", nullptr, "MCX", 5},
        // A journal that names the bank as its account.
        {"2024-06-15", "JV1-1506", "BANK01", nullptr, "Journal to bank", nullptr, "40.00", nullptr, "MCX", 6},
        {"2024-06-15", "JV1-1506", "C001", nullptr, "Journal to bank", nullptr, nullptr, "40.00", "MCX", 6},
        {"2024-06-20", "BRV3-2006", "C002", "BANK01", "NCDEX receipt", nullptr, nullptr, "300.00", "NCDEX", 7},
        // Two parties paid the same amount without a cheque: lines that agree in all the match key.
        {"2024-06-25", "BPV1-2506", "C001", "BANK01", "Paid", nullptr, "60.00", nullptr, "MCX", 9},
        {"2024-06-25", "BPV1-2506", "C002", "BANK01", "Paid", nullptr, "60.00", nullptr, "MCX", 9},
        // The cash account: a payment and two receipts, then two journals.
        {"2024-06-04", "CPV1-0406", "C001", "CASH01", "Cash paid", nullptr, "25.00", nullptr, "MCX", 11},
        {"2024-06-09", "CRV1-0906", "C002", "CASH01", "Cash received", nullptr, nullptr, "80.00", "MCX", 12},
        {"2024-06-19", "CRV2-1906", "C001", "CASH01", "NCDEX cash", nullptr, nullptr, "15.00", "NCDEX", 13},
        // 100 against 60 and 40: no line mirrors the cash account's row.
        {"2024-06-18", "JV2-1806", "CASH01", nullptr, "Cash split", nullptr, "100.00", nullptr, "MCX", 10},
        {"2024-06-18", "JV2-1806", "C001", nullptr, "Cash split", nullptr, nullptr, "60.00", "MCX", 10},
        {"2024-06-18", "JV2-1806", "C002", nullptr, "Cash split", nullptr, nullptr, "40.00", "MCX", 10},
        {"2024-06-22", "JV3-2206", "CASH01", nullptr, "Cash to client", nullptr, nullptr, "30.00", "MCX", 14},
        {"2024-06-22", "JV3-2206", "C002", nullptr, "Cash to client", nullptr, "30.00", nullptr, "MCX", 14},
        {"2024-07-02", "BPV1-0207", "C001", "BANK01", "After the period", "112", "9.99", nullptr, "MCX", 8},
    };
    for (const VoucherLine& l : lines) insertVoucherLine(c, l, nullptr);
    // The journal book's own cases: a later voucher of an earlier day, a cancelled and an unposted journal, and
    // another exchange's.
    const struct {
        VoucherLine line;
        const char* status;
    } journals[] = {
        {{"2024-06-15", "JV9-1506", "C002", nullptr, "Client to client", nullptr, "12.50", nullptr, "MCX", 21}, nullptr},
        {{"2024-06-15", "JV9-1506", "C001", nullptr, "Client to client", nullptr, nullptr, "12.50", "MCX", 21}, nullptr},
        {{"2024-06-16", "JV4-1606", "C001", nullptr, "Cancelled journal", nullptr, "5.00", nullptr, "MCX", 22}, "Cancel"},
        {{"2024-06-16", "JV4-1606", "C002", nullptr, "Cancelled journal", nullptr, nullptr, "5.00", "MCX", 22}, "Cancel"},
        {{"2024-06-17", "UnPosted", "C001", nullptr, "Unposted journal", nullptr, "7.00", nullptr, "MCX", 23}, nullptr},
        {{"2024-06-17", "UnPosted", "C002", nullptr, "Unposted journal", nullptr, nullptr, "7.00", "MCX", 23}, nullptr},
        {{"2024-06-20", "JV1-2006", "C001", nullptr, "NCDEX journal", nullptr, "20.00", nullptr, "NCDEX", 24}, nullptr},
        {{"2024-06-20", "JV1-2006", "C002", nullptr, "NCDEX journal", nullptr, nullptr, "20.00", "NCDEX", 24}, nullptr},
    };
    for (const auto& j : journals) insertVoucherLine(c, j.line, j.status);
    const LedgerRow rows[] = {
        {"BANK01", "2024-05-20", "Bank charges reversed", "CHG0520", nullptr, "15.50", nullptr, "MCX"},
        {"BANK01", "2024-06-12", "Interest credited", "INT0612", "12.25", nullptr, nullptr, "MCX"},
        // A margin memo, never in a client's balance, and a row without a type, which counts.
        {"C001", "2024-06-10", "Margin blocked", "COMarg", "500.00", nullptr, "M", "MCX"},
        {"C001", "2024-06-11", "Adjustment", "ADJ0611", nullptr, "25.00", nullptr, "MCX"},
    };
    for (const LedgerRow& r : rows) {
        insertLedgerRow(c, r.account, r.date, r.narr, r.bill, QVariant(), orNull(r.debit), orNull(r.credit),
                        orNull(r.type), r.exchange, QVariant());
    }
    loadTradesAndMargins(c);
}

}  // namespace tarvex::test
