/*
 * Writes ledger lines, stock lines and bills, either from records in memory by COPY or from a
 * query by INSERT ... SELECT, and also removes rows and revises bills. Column tables tie each
 * database column to a record member; insertBatch reads values through them and requireColumns
 * checks names against them. PostingBatch adds up the debits and credits of what it writes to the
 * ledger and stock book, and bills stay outside that sum. The caller opens the transaction first,
 * posts, calls requireBalanced and then commits, since nothing here does either of the last two by
 * itself.
 */
#include "accounts/postings.h"

#include "platform/db.h"
#include "platform/session.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace tarvex {

namespace {

// A pointer to a member of one of the four types the records use. A member of another type needs a
// new alternative here and a branch in valueOf, whose last branch takes whatever is not text, date
// or Decimal.
template <class Record>
using Field = std::variant<QString Record::*, QDate Record::*, std::optional<Decimal> Record::*,
                           std::optional<long long> Record::*>;

// A column of a book and the member that holds it.
template <class Record>
struct BookColumn {
    const char* name;
    Field<Record> field;
};

// One token gives both the column name and the member pointer, so the two cannot drift apart; a
// record member must therefore be spelled as its column.
#define TARVEX_COLUMN(Record, name) BookColumn<Record>{#name, &Record::name}

// Serves both the COPY and the name check of postLedgerLinesFrom: a member left out here is not
// copied, and its name is refused there. The first entry is named in every COPY, whether filled or
// not. The vector is static, so the pointers insertBatch takes into it stay valid.
const std::vector<BookColumn<LedgerLine>>& ledgerColumns() {
    static const std::vector<BookColumn<LedgerLine>> columns{
        TARVEX_COLUMN(LedgerLine, PARTY_CD),     TARVEX_COLUMN(LedgerLine, WDATE),
        TARVEX_COLUMN(LedgerLine, NARR),         TARVEX_COLUMN(LedgerLine, DEBIT),
        TARVEX_COLUMN(LedgerLine, CREDIT),       TARVEX_COLUMN(LedgerLine, BILLNO),
        TARVEX_COLUMN(LedgerLine, TRN_TYPE),     TARVEX_COLUMN(LedgerLine, QTY),
        TARVEX_COLUMN(LedgerLine, RATE),         TARVEX_COLUMN(LedgerLine, VALUE_DATE),
        TARVEX_COLUMN(LedgerLine, MKT_RATE),     TARVEX_COLUMN(LedgerLine, TRN_FLAG),
        TARVEX_COLUMN(LedgerLine, BROK),         TARVEX_COLUMN(LedgerLine, STAX),
        TARVEX_COLUMN(LedgerLine, SETTNO),       TARVEX_COLUMN(LedgerLine, TRNSLNO),
        TARVEX_COLUMN(LedgerLine, POSTED),       TARVEX_COLUMN(LedgerLine, USERID),
        TARVEX_COLUMN(LedgerLine, CONTROLNO),    TARVEX_COLUMN(LedgerLine, SBILLNO),
        TARVEX_COLUMN(LedgerLine, EXCHANGE),     TARVEX_COLUMN(LedgerLine, CHQNO),
        TARVEX_COLUMN(LedgerLine, BRANCHCODE),   TARVEX_COLUMN(LedgerLine, SCRIPCD),
        TARVEX_COLUMN(LedgerLine, TR_DATE),      TARVEX_COLUMN(LedgerLine, WNSETAX),
        TARVEX_COLUMN(LedgerLine, STAMP),        TARVEX_COLUMN(LedgerLine, STAXTURN),
        TARVEX_COLUMN(LedgerLine, ETAX_CLIENT),  TARVEX_COLUMN(LedgerLine, CBILLNO),
        TARVEX_COLUMN(LedgerLine, REALDATE),     TARVEX_COLUMN(LedgerLine, BANK_CTRLNO),
        TARVEX_COLUMN(LedgerLine, LOGIN_USERID), TARVEX_COLUMN(LedgerLine, CHNGDATE),
        TARVEX_COLUMN(LedgerLine, CHNGTIME),     TARVEX_COLUMN(LedgerLine, MACHINEIP),
        TARVEX_COLUMN(LedgerLine, FILEVERSION),  TARVEX_COLUMN(LedgerLine, BANK_USER),
        TARVEX_COLUMN(LedgerLine, UPD_TYPE),
    };
    return columns;
}

const std::vector<BookColumn<StockLine>>& stockColumns() {
    static const std::vector<BookColumn<StockLine>> columns{
        TARVEX_COLUMN(StockLine, WDATE),      TARVEX_COLUMN(StockLine, CLIENTCODE),
        TARVEX_COLUMN(StockLine, NARR),       TARVEX_COLUMN(StockLine, CREDIT),
        TARVEX_COLUMN(StockLine, DEBIT),      TARVEX_COLUMN(StockLine, BILLNO),
        TARVEX_COLUMN(StockLine, SYMBOL),     TARVEX_COLUMN(StockLine, EXPIRYDATE),
        TARVEX_COLUMN(StockLine, INSTRUMENT_TYPE), TARVEX_COLUMN(StockLine, TRXTYPE),
        TARVEX_COLUMN(StockLine, VALUE_DATE), TARVEX_COLUMN(StockLine, CONTROLNO),
        TARVEX_COLUMN(StockLine, EXCHANGE),   TARVEX_COLUMN(StockLine, MULTIPLIER),
        TARVEX_COLUMN(StockLine, CLOSRATE),   TARVEX_COLUMN(StockLine, BROK),
    };
    return columns;
}

// Checked by postBillsFrom and reviseBills as well as used for the COPY of postBills, so a new
// bill column must be entered here before any of them can write it.
const std::vector<BookColumn<BillRow>>& billColumns() {
    static const std::vector<BookColumn<BillRow>> columns{
        TARVEX_COLUMN(BillRow, BDATE),      TARVEX_COLUMN(BillRow, CLIENTID),
        TARVEX_COLUMN(BillRow, BILLNO),     TARVEX_COLUMN(BillRow, CONSBILL),
        TARVEX_COLUMN(BillRow, BILLSLNO),   TARVEX_COLUMN(BillRow, INDEXTYPE),
        TARVEX_COLUMN(BillRow, EXCHANGE),   TARVEX_COLUMN(BillRow, BILLTYPE),
        TARVEX_COLUMN(BillRow, BILLDATE),   TARVEX_COLUMN(BillRow, BROK),
        TARVEX_COLUMN(BillRow, STAMP),      TARVEX_COLUMN(BillRow, GROSSAMT),
        TARVEX_COLUMN(BillRow, NETAMT),     TARVEX_COLUMN(BillRow, NSETAX),
        TARVEX_COLUMN(BillRow, STAX),       TARVEX_COLUMN(BillRow, STAX_TURN),
        TARVEX_COLUMN(BillRow, STAX_STAMP), TARVEX_COLUMN(BillRow, CONTROLNO),
        TARVEX_COLUMN(BillRow, TOTMINBROK), TARVEX_COLUMN(BillRow, STAX_TOTMINBROK),
        TARVEX_COLUMN(BillRow, TAX1),       TARVEX_COLUMN(BillRow, POSTCHRG),
        TARVEX_COLUMN(BillRow, STAX_TAX1),
    };
    return columns;
}

#undef TARVEX_COLUMN

// What the COPY writes: NULL for what is not there, numbers as their exact text.
template <class Record>
QVariant valueOf(const Record& record, const Field<Record>& field) {
    // Picks the branch by the member's type at compile time. An invalid QVariant stands for NULL,
    // and insertBatch also uses it to tell whether a record fills a column.
    return std::visit(
        [&](auto member) -> QVariant {
            const auto& value = record.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, QString>) {
                return value.isEmpty() ? QVariant() : QVariant(value);
            } else if constexpr (std::is_same_v<T, QDate>) {
                return value.isValid() ? QVariant(value) : QVariant();
            } else if constexpr (std::is_same_v<T, std::optional<Decimal>>) {
                // Presence counts, not size: an amount of 0 is written as 0, while an absent one
                // becomes NULL.
                return value ? QVariant(value->toSqlText()) : QVariant();
            } else {
                return value ? QVariant(QString::number(*value)) : QVariant();
            }
        },
        field);
}

// A std::logic_error, because a missing transaction is a mistake in the calling code, unlike
// UnbalancedPosting, which depends on the amounts.
void requireOpenTransaction(const Session& s, const char* who) {
    if (!s.con3.inTransaction())
        throw std::logic_error(std::string(who) + " writes the books only inside the caller's transaction");
}

template <class Record>
int insertBatch(Session& s, const char* who, const QString& table, const std::vector<BookColumn<Record>>& columns,
                const std::vector<Record>& records) {
    // Tested before the empty check, so a caller without a transaction fails even when it has no
    // rows to write.
    requireOpenTransaction(s, who);
    if (records.empty()) return 0;
    // The columns some record fills (the first always, so that the COPY names one); the others keep their default.
    std::vector<const BookColumn<Record>*> used;
    // If one of two lines has a QTY, the column is named and the other line gets an explicit NULL;
    // if neither has, it is left out and the column default applies to both.
    for (size_t c = 0; c < columns.size(); ++c) {
        const bool filled = c == 0 || std::any_of(records.begin(), records.end(), [&](const Record& r) {
                                return valueOf(r, columns[c].field).isValid();
                            });
        if (filled) used.push_back(&columns[c]);
    }
    QStringList names;
    for (const BookColumn<Record>* c : used) names << c->name;
    // One COPY for the whole batch: a day's thousands of rows cost one pass, not a statement per thousand.
    size_t next = 0;
    // Called once per row until it returns false. Values are appended in the order of used, which
    // is also the order of names, so the two must be built from the same list.
    s.con3.copyIn(s.table(table), names, [&](QVariantList& row) {
        if (next == records.size()) return false;
        for (const BookColumn<Record>* c : used) row << valueOf(records[next], c->field);
        ++next;
        return true;
    });
    return int(records.size());
}

// What the books' numeric(14,2) columns keep of an amount.
Decimal stored(const std::optional<Decimal>& amount) {
    // An absent amount counts as 0. Halves round away from zero: 10.005 becomes 10.01 and -10.005
    // becomes -10.01.
    return amount ? amount->rounded(2, RoundingMode::HalfAwayFromZero) : Decimal();
}

template <class Record>
void requireColumns(const std::vector<BookColumn<Record>>& known, const QStringList& columns, const char* book) {
    for (const QString& name : columns) {
        // Case is ignored, so party_cd matches PARTY_CD.
        const auto same = [&](const BookColumn<Record>& c) { return name.compare(c.name, Qt::CaseInsensitive) == 0; };
        if (std::none_of(known.begin(), known.end(), same))
            throw std::invalid_argument(std::string("no ") + book + " column " + name.toStdString());
    }
}

int removeWhere(Session& s, const char* who, const QString& table, const QString& condition,
                const QVariantList& params) {
    requireOpenTransaction(s, who);
    // The alias lets a condition write PARTYTRN.WDATE whatever name s.table() gives. The condition
    // goes into the statement as SQL text, so values belong in params.
    return s.con3.execAffected("DELETE FROM " + s.table(table) + " " + table + " WHERE " + condition, params);
}

}  // namespace

void BooksBalance::add(const std::optional<Decimal>& debit, const std::optional<Decimal>& credit) {
    // Each amount is rounded before it is summed, as the rows are. Three debits of 0.333 are kept
    // as 0.33 each and make 0.99; against a credit of 1.00 the difference is 0.01, which rounding
    // the total of 0.999 would hide.
    debit_ += stored(debit);
    credit_ += stored(credit);
}

void BooksBalance::requireBalanced() const {
    const Decimal remainder = difference();
    if (!remainder.isZero()) throw UnbalancedPosting(remainder);
}

int PostingBatch::postLedgerLines(const std::vector<LedgerLine>& lines) {
    const int written = insertBatch(s_, "postLedgerLines", "PARTYTRN", ledgerColumns(), lines);
    // Added after the write, so lines whose insert threw are not counted. The sum runs on over
    // every call on this batch, ledger and stock together, and is never reset.
    for (const LedgerLine& l : lines) balance_.add(l.DEBIT, l.CREDIT);
    return written;
}

int PostingBatch::postStockLines(const std::vector<StockLine>& lines) {
    const int written = insertBatch(s_, "postStockLines", "COSTOCKTRN", stockColumns(), lines);
    for (const StockLine& l : lines) balance_.add(l.DEBIT, l.CREDIT);
    return written;
}

// Shared by both set-based posts; the table must have DEBIT and CREDIT columns, since the
// statement returns them.
int PostingBatch::insertFrom(const char* who, const QString& table, const ColumnValues& columns, const QString& rest,
                             const QVariantList& params) {
    requireOpenTransaction(s_, who);
    // The amounts as stored come back from the insert itself: the sum costs no second pass over the rows.
    const std::optional<Row> sums = s_.con3.firstRow(
        "WITH written AS (" + insertSelectSql(s_.table(table), columns, rest) +
            " RETURNING DEBIT, CREDIT) SELECT count(*), COALESCE(sum(DEBIT), 0), COALESCE(sum(CREDIT), 0) FROM written",
        params);
    // An aggregate without GROUP BY yields one row even when the query inserts nothing, so sums is
    // set and both totals are then 0.
    balance_.add(Decimal::fromText(sums->text(1)), Decimal::fromText(sums->text(2)));
    return int(sums->value(0).toLongLong());
}

int PostingBatch::postLedgerLinesFrom(const ColumnValues& columns, const QString& rest, const QVariantList& params) {
    requireOpenTransaction(s_, "postLedgerLinesFrom");
    // Names are checked before any SQL is built, so an unknown column throws with nothing written
    // and the balance unchanged.
    requireColumns(ledgerColumns(), columnNames(columns), "ledger");
    return insertFrom("postLedgerLinesFrom", "PARTYTRN", columns, rest, params);
}

int PostingBatch::postStockLinesFrom(const ColumnValues& columns, const QString& rest, const QVariantList& params) {
    requireOpenTransaction(s_, "postStockLinesFrom");
    requireColumns(stockColumns(), columnNames(columns), "stock book");
    return insertFrom("postStockLinesFrom", "COSTOCKTRN", columns, rest, params);
}

// Leaves balance_ as it is, so replacing old lines means posting a new set that balances by
// itself.
int PostingBatch::removeLedgerLines(const QString& condition, const QVariantList& params) {
    return removeWhere(s_, "removeLedgerLines", "PARTYTRN", condition, params);
}

int PostingBatch::removeStockLines(const QString& condition, const QVariantList& params) {
    return removeWhere(s_, "removeStockLines", "COSTOCKTRN", condition, params);
}

// The sign tells the side: debits of 100.00 against credits of 99.50 give -0.50, a positive
// remainder means too much credit.
UnbalancedPosting::UnbalancedPosting(const Decimal& remainder)
    : std::runtime_error(("The posting does not balance: credit less debit is " + remainder.toExactText() +
                          ". Nothing was saved.")
                             .toStdString()),
      remainder_(remainder) {}

int postBills(Session& s, const std::vector<BillRow>& bills) {
    return insertBatch(s, "postBills", "COBILL", billColumns(), bills);
}

int postBillsFrom(Session& s, const ColumnValues& columns, const QString& rest, const QVariantList& params) {
    requireOpenTransaction(s, "postBillsFrom");
    requireColumns(billColumns(), columnNames(columns), "bill");
    // Bills carry no debit or credit to sum, so the affected-row count is enough and insertFrom is
    // not used.
    return s.con3.execAffected(insertSelectSql(s.table("COBILL"), columns, rest), params);
}

int removeBills(Session& s, const QString& condition, const QVariantList& params) {
    return removeWhere(s, "removeBills", "COBILL", condition, params);
}

int reviseBills(Session& s, const ColumnValues& assignments, const QString& condition, const QVariantList& params) {
    requireOpenTransaction(s, "reviseBills");
    requireColumns(billColumns(), columnNames(assignments), "bill");
    // An UPDATE with an empty SET list is not valid SQL, so no assignments means no rows changed.
    if (assignments.empty()) return 0;
    return s.con3.execAffected(
        "UPDATE " + s.table("COBILL") + " COBILL SET " + assignmentsSql(assignments) + " WHERE " + condition, params);
}

}  // namespace tarvex
