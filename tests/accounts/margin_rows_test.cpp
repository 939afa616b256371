#include "accounts/debtors_creditors.h"
#include "accounts/financial_ledger.h"
#include "accounts/trial_balance.h"

#include "final_lists_rows.h"
#include "platform/db.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

using test::TestCompany;

constexpr const char* kDebtors = "Sundry Debtors/Creditors";

// A client whose only ledger rows are a posted daily margin of 10-06-2024, as the margin posting writes them:
// its memo debit and the control account's credit.
void loadPostedMargin(TestCompany& c) {
    test::addAccounts(c, {{"C01", "Gamma", kDebtors, kDebtors, "BR1", ""},
                          {"MGNCTL", "Margin Control", "Current Liabilities", "Current Liabilities", "BR1", ""}});
    test::addLedgerRows(c, {
        {"C01", "2024-06-10", "500.00", "", "MCX", "MCX Daily Margin(MG13) 10-06-2024", "COMarg", "M"},
        {"MGNCTL", "2024-06-10", "", "500.00", "MCX", "Margin For:(10-06-2024)", "COMarg", "M"},
    });
}

// "account bill debit credit" of each row of a ledger statement, the opening row first as "account opening amount".
QStringList ledgerRows(TestCompany& c, const LedgerStatement& st) {
    QStringList out;
    const QString sql = "SELECT * FROM (" + st.sql + ") q ORDER BY party_cd, narr IS DISTINCT FROM"
                        " '***Opening Balance', wdate, billno";
    for (const Row& r : c.db().rows(sql, st.params)) {
        const Decimal debit = r.isNull("debit") ? Decimal() : r.decimal("debit");
        const Decimal credit = r.isNull("credit") ? Decimal() : r.decimal("credit");
        if (r.text("narr") == "***Opening Balance")
            out << r.text("party_cd") + " opening " + (credit - debit).toText(2);
        else
            out << r.text("party_cd") + " " + r.text("billno") + " " + debit.toText(2) + " " + credit.toText(2);
    }
    return out;
}

// Each book's margin option is meant for the daily margin rows: with it cleared, the client of a posted margin
// and nothing else has no balance and no line, in the period and in a later period's opening. The batch
// ledger's margin lines are these rows.
TEST(MarginRows, EachBooksMarginOptionLeavesOutThePostedDailyMargin) {
    TestCompany c;
    c.session().exchange = "MCX";
    loadPostedMargin(c);
    const auto debtors = [&](bool margin) {
        DrCrFields f;
        f.onDate = "30-06-2024";
        f.includeMargin = margin;
        return test::tableRows(DrCrRows(c.session(), f), {"PARTY_CD", "DEBIT", "CREDIT", "FINBAL"});
    };
    const auto trial = [&](bool margin) {
        TrialBalanceOptions o;
        o.to = QDate(2024, 6, 30);
        o.excludeMargin = !margin;
        QStringList out;
        for (const TrialLine& l : TrialBalanceLines(c.session(), o))
            out << l.code + " " + l.opening.toText(2) + " " + l.debit.toText(2) + " " + l.credit.toText(2);
        return out;
    };
    const auto ledger = [&](const QString& from, const QString& to) {
        return [&c, from, to](bool margin) {
            FinLedgerFields f;
            f.from = from;
            f.to = to;
            f.firstAccount = "C01";
            f.lastAccount = "C01";
            f.showMargin = margin;
            return ledgerRows(c, getqry(c.session(), f));
        };
    };
    const auto batch = [&](const QString& from, const QString& to, const QString& typeCode = "ALL") {
        return [&c, from, to, typeCode](bool margin) {
            return ledgerRows(
                c, FinLedgerQuery(c.session(), from, to, "", "C01", "C01", "All", typeCode, "", false, margin));
        };
    };
    const struct {
        const char* book;
        std::function<QStringList(bool)> rows;
        QStringList withMargin;
        QStringList withoutMargin;
    } cases[] = {
        {"debtors/creditors list", debtors, {"C01|500.00|0|-500.00"}, {}},
        {"trial balance", trial, {"C01 0.00 500.00 0.00", "MGNCTL 0.00 0.00 500.00"}, {}},
        {"financial ledger, June", ledger("01-06-2024", "30-06-2024"), {"C01 COMarg 500.00 0.00"}, {}},
        {"financial ledger, July", ledger("01-07-2024", "31-07-2024"), {"C01 opening -500.00"}, {}},
        {"batch ledger, June", batch("01-06-2024", "30-06-2024"), {"C01 COMarg 500.00 0.00"}, {}},
        {"batch ledger, July", batch("01-07-2024", "31-07-2024"), {"C01 opening -500.00"}, {}},
        {"batch ledger of the margin lines", batch("01-06-2024", "30-06-2024", "MARG"), {"C01 COMarg 500.00 0.00"}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.book);
        EXPECT_EQ(k.rows(true).join(" | ").toStdString(), k.withMargin.join(" | ").toStdString());
        EXPECT_EQ(k.rows(false).join(" | ").toStdString(), k.withoutMargin.join(" | ").toStdString());
    }
}

}  // namespace
}  // namespace tarvex
