#include "accounts/postings.h"

#include "platform/db.h"
#include "platform/session.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace tarvex {

namespace {

template <class Record>
using Field = std::variant<QString Record::*, QDate Record::*, std::optional<Decimal> Record::*,
                           std::optional<long long> Record::*>;

// A column of a book and the member that holds it.
template <class Record>
struct BookColumn {
    const char* name;
    Field<Record> field;
};

#define TARVEX_COLUMN(Record, name) BookColumn<Record>{#name, &Record::name}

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
    return std::visit(
        [&](auto member) -> QVariant {
            const auto& value = record.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, QString>) {
                return value.isEmpty() ? QVariant() : QVariant(value);
            } else if constexpr (std::is_same_v<T, QDate>) {
                return value.isValid() ? QVariant(value) : QVariant();
            } else if constexpr (std::is_same_v<T, std::optional<Decimal>>) {
                return value ? QVariant(value->toSqlText()) : QVariant();
            } else {
                return value ? QVariant(QString::number(*value)) : QVariant();
            }
        },
        field);
}

void requireOpenTransaction(const Session& s, const char* who) {
    if (!s.con3.inTransaction())
        throw std::logic_error(std::string(who) + " writes the books only inside the caller's transaction");
}

template <class Record>
int insertBatch(Session& s, const char* who, const QString& table, const std::vector<BookColumn<Record>>& columns,
                const std::vector<Record>& records) {
    requireOpenTransaction(s, who);
    if (records.empty()) return 0;
    // The columns some record fills (the first always, so that the COPY names one); the others keep their default.
    std::vector<const BookColumn<Record>*> used;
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
    s.con3.copyIn(s.table(table), names, [&](QVariantList& row) {
        if (next == records.size()) return false;
        for (const BookColumn<Record>* c : used) row << valueOf(records[next], c->field);
        ++next;
        return true;
    });
    return int(records.size());
}

}  // namespace

int postLedgerLines(Session& s, const std::vector<LedgerLine>& lines) {
    return insertBatch(s, "postLedgerLines", "PARTYTRN", ledgerColumns(), lines);
}

int postStockLines(Session& s, const std::vector<StockLine>& lines) {
    return insertBatch(s, "postStockLines", "COSTOCKTRN", stockColumns(), lines);
}

int postBills(Session& s, const std::vector<BillRow>& bills) {
    return insertBatch(s, "postBills", "COBILL", billColumns(), bills);
}

namespace {

template <class Record>
void requireColumns(const std::vector<BookColumn<Record>>& known, const QStringList& columns, const char* book) {
    for (const QString& name : columns) {
        const auto same = [&](const BookColumn<Record>& c) { return name.compare(c.name, Qt::CaseInsensitive) == 0; };
        if (std::none_of(known.begin(), known.end(), same))
            throw std::invalid_argument(std::string("no ") + book + " column " + name.toStdString());
    }
}

int insertFrom(Session& s, const char* who, const QString& table, const QStringList& columns, const QString& query,
               const QVariantList& params) {
    requireOpenTransaction(s, who);
    return s.con3.execAffected("INSERT INTO " + s.table(table) + " (" + columns.join(", ") + ") " + query, params);
}

int removeWhere(Session& s, const char* who, const QString& table, const QString& condition,
                const QVariantList& params) {
    requireOpenTransaction(s, who);
    return s.con3.execAffected("DELETE FROM " + s.table(table) + " " + table + " WHERE " + condition, params);
}

}  // namespace

int postLedgerLinesFrom(Session& s, const QStringList& columns, const QString& query, const QVariantList& params) {
    requireOpenTransaction(s, "postLedgerLinesFrom");
    requireColumns(ledgerColumns(), columns, "ledger");
    return insertFrom(s, "postLedgerLinesFrom", "PARTYTRN", columns, query, params);
}

int postStockLinesFrom(Session& s, const QStringList& columns, const QString& query, const QVariantList& params) {
    requireOpenTransaction(s, "postStockLinesFrom");
    requireColumns(stockColumns(), columns, "stock book");
    return insertFrom(s, "postStockLinesFrom", "COSTOCKTRN", columns, query, params);
}

int postBillsFrom(Session& s, const QStringList& columns, const QString& query, const QVariantList& params) {
    requireOpenTransaction(s, "postBillsFrom");
    requireColumns(billColumns(), columns, "bill");
    return insertFrom(s, "postBillsFrom", "COBILL", columns, query, params);
}

int removeLedgerLines(Session& s, const QString& condition, const QVariantList& params) {
    return removeWhere(s, "removeLedgerLines", "PARTYTRN", condition, params);
}

int removeStockLines(Session& s, const QString& condition, const QVariantList& params) {
    return removeWhere(s, "removeStockLines", "COSTOCKTRN", condition, params);
}

int removeBills(Session& s, const QString& condition, const QVariantList& params) {
    return removeWhere(s, "removeBills", "COBILL", condition, params);
}

int reviseBills(Session& s, const std::vector<std::pair<QString, QString>>& assignments, const QString& condition,
                const QVariantList& params) {
    requireOpenTransaction(s, "reviseBills");
    QStringList names, sets;
    for (const auto& [column, expression] : assignments) {
        names << column;
        sets << column + " = " + expression;
    }
    requireColumns(billColumns(), names, "bill");
    if (sets.isEmpty()) return 0;
    return s.con3.execAffected("UPDATE " + s.table("COBILL") + " COBILL SET " + sets.join(", ") + " WHERE " + condition,
                               params);
}

}  // namespace tarvex
