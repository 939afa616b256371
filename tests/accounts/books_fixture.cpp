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
    for (const VoucherLine& l : lines) {
        c.db().exec("INSERT INTO " + c.table("VOUFILE") +
                        " (EXCHANGE, VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, BANKCASHCD, NARR, CHQNO, DEBIT, CREDIT,"
                        " ENTRYDATE, CONTROLNO) VALUES ($1::text, left($2::text, 3), $3::date, $2::text, $4::text,"
                        " $5::text, $6::text, $7::numeric, $8::numeric, $9::numeric, $3::timestamp, $10::numeric)",
                    {l.exchange, l.vouNo, l.date, l.account, orNull(l.bank), l.narr, orNull(l.chq), orNull(l.debit),
                     orNull(l.credit), l.control});
        if (QString(l.vouNo) == "UnPosted") continue;
        insertLedgerRow(c, l.account, l.date, l.narr, l.vouNo, orNull(l.chq), orNull(l.debit), orNull(l.credit), "V",
                        l.exchange, l.control);
        if (l.bank) {
            insertLedgerRow(c, l.bank, l.date, QString("By ") + l.account, l.vouNo, orNull(l.chq), orNull(l.credit),
                            orNull(l.debit), "V", l.exchange, l.control);
        }
    }
    const LedgerRow rows[] = {
        {"BANK01", "2024-05-20", "Bank charges reversed", "CHG0520", nullptr, "15.50", nullptr, "MCX"},
        {"BANK01", "2024-06-12", "Interest credited", "INT0612", "12.25", nullptr, nullptr, "MCX"},
    };
    for (const LedgerRow& r : rows) {
        insertLedgerRow(c, r.account, r.date, r.narr, r.bill, QVariant(), orNull(r.debit), orNull(r.credit),
                        orNull(r.type), r.exchange, QVariant());
    }
}

}  // namespace tarvex::test
