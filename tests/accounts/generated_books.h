#pragma once

#include "platform/decimal.h"
#include "support/test_company.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace tarvex::test {

// Books made from a fixed seed for the checks that work every figure out again on their own: accounts of every
// kind, opening balances, vouchers of every type over the turn of the financial year (entered as voucher entry
// saves them, then released, left waiting or cancelled), daily bills with their stock side, margin postings,
// bank clearing dates, the day's margins and a day's trades. Beside what went into the database it keeps its own
// copy of every ledger row as posting must write it, worked out from the voucher lines alone.
struct GenAccount {
    QString code;
    QString name;
    QString group;     // GROUPCODE
    QString subGroup;  // GROUPLEVEL1
    QString branch;
    QString clientGroup;
};

struct GenLedgerRow {
    QString account;
    QDate date;
    QDate valueDate;
    QDate realDate;
    QString narr;
    QString billNo;
    QString chq;  // empty when none
    Decimal debit;
    Decimal credit;
    QString type;
    QString exchange;
    long long controlNo = 0;
    QString flag;
};

struct GenVoucherLine {
    QString code;
    QString narr;
    QString chq;
    std::optional<Decimal> debit;
    std::optional<Decimal> credit;
};

struct GenVoucher {
    enum Fate { Posted, Waiting, Cancelled };
    QString type;
    QDate date;
    QDate entryDate;
    QString exchange;
    QString bankCash;  // empty on a journal
    std::vector<GenVoucherLine> lines;
    Fate fate = Posted;
    long long controlNo = 0;
    QString number;  // "UnPosted" unless posted
};

struct GenStockRow {
    QDate date;
    QString client;
    QString billNo;
    Decimal debit;
    Decimal credit;
    QString exchange;
};

struct GenMargin {
    QDate date;
    QString exchange;
    QString fileType;
    QString client;
    std::optional<Decimal> totalMargin, margin, mtm;
};

struct GenTrade {
    long long serial;
    QDate date;
    QString exchange;
    QString client;
    QString contract;
    Decimal qty;
    Decimal price;
    Decimal multiplier;
    std::optional<Decimal> multi1;
    Decimal brok;
    QString status;
};

struct GenFixes {
    QString account;
    QString exchange;
    QString dailyMargin;
    QString cashMargin;
    QString mtm;
    Decimal opening;  // OPBAL, the same as the opening row posted
};

struct GeneratedBooks {
    unsigned long long seed = 0;
    std::vector<GenAccount> accounts;
    std::vector<GenFixes> fixes;
    std::vector<GenVoucher> vouchers;
    std::vector<GenLedgerRow> ledger;  // every row posting must have written
    std::vector<GenStockRow> stock;
    std::vector<GenMargin> margins;
    std::vector<GenTrade> trades;
    QStringList exchanges;  // the exchanges the books use, each with a PARA row
    QString shareDiffAccount;

    const GenAccount* account(const QString& code) const;
    QString nameOf(const QString& code) const;
};

// Makes the books in the company and returns the copy. The same seed gives the same books.
GeneratedBooks generateBooks(TestCompany& c, unsigned long long seed);

}  // namespace tarvex::test
