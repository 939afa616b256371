/*
 * Looks up the voucher lines whose cheque number lies between two typed bounds. The bounds are
 * checked as text first, so a bad entry comes back as a refusal naming its box and no query is
 * run; good bounds are bound as numbers and the rows are copied out as display text.
 */
#include "accounts/missing_cheques.h"

#include "platform/db.h"
#include "platform/session.h"
#include "platform/strict_number.h"

namespace tarvex {

namespace {

std::optional<QString> wholeNumber(const QString& text) {
    const std::optional<Decimal> n = ReadStrictNumber(text, SignRule::None);
    // Truncation must leave the value unchanged: 12.5 becomes 12, differs, and is refused.
    if (!n || !(n->rounded(0, RoundingMode::Truncate) == *n)) return std::nullopt;
    return n->toSqlText();
}

}  // namespace

Outcome<std::vector<ChequeVoucherLine>> ChequeVoucherLines(Session& s, const QString& exchange, const QString& from,
                                                           const QString& to) {
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty())
        return Refusal{"Please Specify Valid Date Range", "Validate", MsgIcon::Exclamation, "Text1"};
    const std::optional<QString> low = wholeNumber(from);
    const std::optional<QString> high = wholeNumber(to);
    // When both bounds are bad, Text1 is named first.
    if (!low || !high)
        return Refusal{"Cheque numbers are whole numbers.", "Validate", MsgIcon::Exclamation, low ? "Text2" : "Text1"};
    // Reversed bounds, such as 200 to 100, match nothing and give an empty list. COALESCE keeps
    // lines whose STATUS is null, which a bare <> would drop.
    std::vector<ChequeVoucherLine> lines;
    // No order was ever asked; by cheque number, so the gaps show.
    for (const Row& r : s.con3.rows(
             "SELECT to_char(VOUDATE, 'DD-MM-YYYY') AS D, CLIENTCODE, NARR, CHQNO,"
             " to_char(COALESCE(DEBIT, 0), 'FM99999999999990.00') AS DR,"
             " to_char(COALESCE(CREDIT, 0), 'FM99999999999990.00') AS CR FROM " + s.table("VOUFILE") +
                 " WHERE CHQNO IS NOT NULL AND CHQNO BETWEEN $1::numeric AND $2::numeric AND EXCHANGE = $3::text"
                 " AND COALESCE(STATUS, '') <> 'Cancel' ORDER BY CHQNO, VOUDATE, ROW_ID",
             {*low, *high, exchange}))
        lines.push_back({r.text("D"), r.text("CLIENTCODE"), r.text("NARR"), r.text("CHQNO"), r.text("DR"),
                         r.text("CR")});
    return lines;
}

}  // namespace tarvex
