/*
 * Keeps the contracts of COCONTRACTS: reads them into forms, checks, saves and deletes them, and
 * lists them for windows and pick lists. A lookup puts a digest of the stored row into the form,
 * and SaveContract writes over that row only while the digest still matches. Saving and deleting
 * take the exchange's contract names first and then check against the stored data under them,
 * because what was read earlier may have changed. Trades refer to a contract by exchange and name,
 * not by row id, so a traded contract keeps both and cannot be deleted here.
 */
#include "masters/contracts.h"

#include "common/symbol_sql.h"
#include "masters/contract_rules.h"
#include "masters/typed_numbers.h"
#include "platform/session.h"

namespace tarvex {

namespace {

// CONTNAME is left out, as callers form the name again from type, symbol and expiry. A new
// contract field has to be added here, in formOf, ContractColumns and ContractValues, and in the
// casts of SaveContract.
const QString kContractColumns =
    "ROW_ID, EXCHANGE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, COMULTIPLIER, MKTLOT, DELVLOT,"
    " QTY, PRICEUNIT, UNIQUEID, MULTI1, MULTI2";
// The whole stored row, digested: any change of any column changes it.
const QString kShown = "md5(ROW(c.*)::text) AS SHOWN";

// Needs a row selected with both kContractColumns and kShown. The columns are read by name, so
// their order in the select is free.
ContractForm formOf(const Row& r) {
    ContractForm f;
    f.rowId = r.integer("ROW_ID");
    f.exchange = r.text("EXCHANGE");
    f.instrumentType = r.text("INSTRUMENT_TYPE");
    f.symbol = r.text("SYMBOL");
    f.expiry = r.date("EXPIRYDATE");
    f.strikePrice = numberText(r, "STRIKEPRICE");
    f.optionType = r.text("OPTIONTYPE");
    f.multiplier = numberText(r, "COMULTIPLIER");
    f.mktLot = numberText(r, "MKTLOT");
    f.delvLot = numberText(r, "DELVLOT");
    f.qty = numberText(r, "QTY");
    f.priceUnit = numberText(r, "PRICEUNIT");
    f.uniqueId = r.text("UNIQUEID");
    f.multi1 = numberText(r, "MULTI1");
    f.multi2 = numberText(r, "MULTI2");
    f.shown = r.text("SHOWN");
    return f;
}

// The braces fill ContractListRow by position, so this order must follow its members: swapping lot
// and multiplier would still compile, both being text.
ContractListRow listRowOf(const Row& r) {
    return {r.integer("ROW_ID"),       r.text("CONTNAME"),      r.text("INSTRUMENT_TYPE"), r.text("SYMBOL"),
            r.date("EXPIRYDATE"),      numberText(r, "MKTLOT"),     numberText(r, "COMULTIPLIER"), numberText(r, "PRICEUNIT")};
}

// The typed numbers of a contract with the size of their columns. None but the multiplier (refused at 0 or below
// on its own) takes a sign: a strike, lot, quantity, price unit or value factor below 0 is no contract's.
struct NumberField {
    const char* label;
    // A pointer to the form's member lets one loop in CheckContractForm read each of these boxes
    // and name it in the refusal.
    QString ContractForm::*member;
    NumericColumn column;
    bool signAllowed = false;
};
// The order here is the order in which faults are reported. The market lot is missing because
// isPositiveWholeLot covers it. The multiplier may pass the loop with a sign, so that -5 meets the
// later "must be above 0" and not "cannot be below 0".
const NumberField kNumbers[] = {
    {"Strike Price", &ContractForm::strikePrice, {14, 4}}, {"Multiplier", &ContractForm::multiplier, {25, 9}, true},
    {"Delivery Lot", &ContractForm::delvLot, {15, 0}},     {"Quantity", &ContractForm::qty, {15, 4}},
    {"Price Unit", &ContractForm::priceUnit, {14, 4}},     {"Multi1", &ContractForm::multi1, {15, 7}},
    {"Multi2", &ContractForm::multi2, {15, 7}},
};

constexpr int kUniqueIdLength = 30;

// Position files of these exchanges find their contracts by the exchange's unique id.
bool needsUniqueId(const QString& exchange) { return exchange == "ICEX" || exchange == "KOTAK"; }

// Compares exactly, so "ce" or "CE " is refused: ContractValues writes the option type as it
// stands, without trimming or upper case.
bool isOptionType(const QString& type) { return type.isEmpty() || type == "CE" || type == "PE" || type == "FX"; }

// Text that gives no number fails at once. Cutting off the decimals shows whether any were there:
// 2.5 becomes 2, differs and is refused, while 50 stays 50. The last test keeps the lot within the
// size given for its column.
bool isPositiveWholeLot(const QString& text) {
    const std::optional<Decimal> lot = TypedNumber(text);
    return lot && *lot > Decimal() && *lot == lot->rounded(0, RoundingMode::Truncate) &&
           CheckTypedNumber(text, {10, 0}) == NumberFault::None;
}

// Looks for trades by exchange and contract name, the way the trade book refers to a contract. One
// row is enough to answer.
bool contractTraded(Session& s, const QString& exchange, const QString& name) {
    return s.con3
        .firstRow("SELECT 1 FROM " + s.table("COTRNMAST") + " WHERE EXCHANGE = $1::text AND SECURITYNAME = $2::text LIMIT 1",
                  {exchange, name})
        .has_value();
}

const QString kTradedMessage = "Transactions Exists for this Contract!";

}  // namespace

std::optional<ContractForm> LookUpContract(Session& s, long long rowId) {
    // The alias c is required: kShown digests ROW(c.*).
    const std::optional<Row> r =
        s.con3.firstRow("SELECT " + kContractColumns + ", " + kShown + " FROM " + s.table("COCONTRACTS") +
                            " c WHERE ROW_ID = $1::bigint",
                        {rowId});
    if (!r) return std::nullopt;
    return formOf(*r);
}

std::optional<ContractForm> LookUpContract(Session& s, const QString& exchange, const QString& contractName) {
    // Where several rows carry the name, the lowest ROW_ID wins, so repeated lookups show the same
    // row.
    const std::optional<Row> r = s.con3.firstRow("SELECT " + kContractColumns + ", " + kShown + " FROM " + s.table("COCONTRACTS") +
                                                     " c WHERE EXCHANGE = $1::text AND CONTNAME = $2::text"
                                                     " ORDER BY ROW_ID LIMIT 1",
                                                 {exchange, contractName});
    if (!r) return std::nullopt;
    return formOf(*r);
}

// Stops at the first fault, so the order decides which message the user sees. Type, symbol and
// unique id are measured trimmed, as ContractValues stores them. No database is needed, which lets
// SaveContract run this before it opens a transaction.
std::optional<QString> CheckContractForm(const ContractForm& f) {
    if (f.exchange.isEmpty()) return QString("Please select the Exchange");
    // The length is fixed because the type leads the contract name, and ContractPickList starts
    // its search at the name's seventh character.
    if (f.instrumentType.trimmed().size() != kInstrumentTypeLength)
        return QString("Instrument Type must be of %1 characters").arg(kInstrumentTypeLength);
    if (f.symbol.trimmed().isEmpty()) return QString("Please Specify the Symbol");
    if (!f.expiry.isValid()) return QString("Please Specify the Expiry Date");
    if (f.symbol.trimmed().size() > kContractSymbolLength)
        return QString("Symbol cannot be longer than %1 characters").arg(kContractSymbolLength);
    if (!isOptionType(f.optionType)) return QString("Option Type must be CE, PE or FX");
    if (f.mktLot.isEmpty() || !isPositiveWholeLot(f.mktLot)) return QString("Market Lot must be a whole number above 0");
    // Asked ahead of the loop, so that an empty box gets its own message and not the one for a
    // multiplier of 0 or below.
    if (f.multiplier.isEmpty()) return QString("Please Specify the Multiplier");
    for (const NumberField& n : kNumbers) {
        const NumberFault fault = CheckTypedNumber(f.*n.member, n.column);
        if (fault == NumberFault::NotNumeric) return QString("%1 must be numeric").arg(n.label);
        if (fault == NumberFault::TooLarge) return QString("%1 is too large").arg(n.label);
        // The column would round it without a word: a strike or factor stored other than given.
        if (fault == NumberFault::TooFine)
            return n.column.scale == 0 ? QString("%1 %2 is not a whole number").arg(n.label, f.*n.member)
                                       : QString("%1 %2 has more than the %3 decimal places it keeps")
                                             .arg(n.label, f.*n.member)
                                             .arg(n.column.scale);
        // Text without a number has no sign to test and passes here.
        if (!n.signAllowed)
            if (const std::optional<Decimal> value = TypedNumber(f.*n.member); value && value->isNegative())
                return QString("%1 cannot be below 0").arg(n.label);
    }
    // Its trades are valued at price x quantity x multiplier: 0 would value them at nothing, a sign would turn buys
    // into sales.
    if (const std::optional<Decimal> multiplier = TypedNumber(f.multiplier); !multiplier || *multiplier <= Decimal())
        return QString("Multiplier must be above 0");
    if (f.uniqueId.trimmed().size() > kUniqueIdLength)
        return QString("Unique Id cannot be longer than %1 characters").arg(kUniqueIdLength);
    if (needsUniqueId(f.exchange) && f.uniqueId.trimmed().isEmpty())
        return QString("Please Specify the Unique Id: %1 position files find contracts by it").arg(f.exchange);
    return std::nullopt;
}

// The answer about the name lasts only while the exchange's names are held; without
// HoldContractNames another workstation could store the same name right after this read.
std::optional<QString> CheckContract(Session& s, const ContractForm& f) {
    if (std::optional<QString> refusal = CheckContractForm(f)) return refusal;
    const QString name = ContractName(f.instrumentType, f.symbol, f.expiry);
    // IS DISTINCT FROM counts NULL as a value. A new contract passes NULL as its row id, so each
    // stored row is compared; with <> the condition would be NULL and find none. A contract with
    // row id 7 skips row 7, its own, and can be saved again under its name.
    const std::optional<Row> other = s.con3.firstRow(
        "SELECT ROW_ID FROM " + s.table("COCONTRACTS") +
            " WHERE EXCHANGE = $1::text AND CONTNAME = $2::text AND ROW_ID IS DISTINCT FROM $3::bigint LIMIT 1",
        {f.exchange, name, f.rowId ? QVariant(*f.rowId) : QVariant()});
    if (other) return QString("Contract %1 already exists for %2").arg(name, f.exchange);
    return std::nullopt;
}

// An exclusive advisory lock on a key made from the exchange, released by the database at commit
// or rollback. Outside a transaction it would be gone as soon as the statement ended. It guards
// only against code that takes the same key, so each writer of contract names has to call it
// before checking.
void HoldContractNames(Session& s, const QString& exchange) {
    s.con3.exec("SELECT pg_advisory_xact_lock(hashtext('COCONTRACTS:' || $1::text))", {exchange});
}

// Uses the same key text as HoldContractNames, and the two must stay alike or they no longer
// exclude each other. Shared holders do not block one another, so trades can be written side by
// side. An empty list takes no lock.
void ShareContractNames(Session& s, QStringList exchanges) {
    // Sorted, so that writers naming several exchanges ask for them in one order: one taking A
    // then B and another B then A could end up waiting for each other.
    exchanges.sort();
    exchanges.removeDuplicates();
    s.con3.exec("SELECT pg_advisory_xact_lock_shared(hashtext('COCONTRACTS:' || e)) FROM unnest($1::text[]) e",
                {TextArrayParameter(exchanges)});
}

// Runs the form's checks, then in one transaction holds the names, compares the digest, checks the
// name against other rows, protects traded contracts and writes. Each refusal inside leaves before
// the commit.
SaveContractResult SaveContract(Session& s, const ContractForm& f) {
    // Faults of the form alone are told here without waiting for another workstation that holds
    // the names.
    if (const std::optional<QString> refusal = CheckContractForm(f)) {
        s.ui().message(*refusal, "Validate", MsgIcon::Exclamation);
        return SaveContractResult::Refused;
    }
    // Kept outside the block below, so that its message box opens after the transaction has ended
    // and nobody waits for the user's OK.
    std::optional<QString> refusal;
    const SaveContractResult result = [&] {
        Transaction tx(s.con3);
        // Another workstation saving the same name waits here and then finds this one's row.
        HoldContractNames(s, f.exchange);
        // A form shown before another workstation changed or deleted the row would put back what it showed.
        if (f.rowId && s.con3.scalar("SELECT " + kShown + " FROM " + s.table("COCONTRACTS") + " c WHERE ROW_ID = $1::bigint",
                                     {*f.rowId})
                               .toString() != f.shown) {
            // A deleted row has no digest to match the one shown, so it is refused here just as a
            // changed one is.
            refusal = "Contract " + ContractName(f.instrumentType, f.symbol, f.expiry) +
                      " was changed or deleted on another workstation after it was shown here. Show it again and"
                      " make the change once more.";
            return SaveContractResult::Refused;
        }
        // Under the held names, so a name found free stays free until the commit.
        refusal = CheckContract(s, f);
        if (refusal) return SaveContractResult::Refused;
        // The trades name the contract as it is stored: a new exchange, type, symbol or expiry would leave them
        // naming none. Change Expiry Date moves a traded contract with its trades.
        if (f.rowId)
            if (const std::optional<Row> stored = s.con3.firstRow("SELECT EXCHANGE, CONTNAME FROM " +
                                                                      s.table("COCONTRACTS") +
                                                                      " WHERE ROW_ID = $1::bigint",
                                                                  {*f.rowId})) {
                // Taken from the table and not from the form, because the trades carry the old
                // name.
                const QString storedExchange = stored->text("EXCHANGE"), storedName = stored->text("CONTNAME");
                // The trade book is asked only when exchange or name would change. A traded
                // contract can therefore still get a new market lot or price unit.
                if ((storedExchange != f.exchange || storedName != ContractName(f.instrumentType, f.symbol, f.expiry)) &&
                    contractTraded(s, storedExchange, storedName)) {
                    refusal = kTradedMessage + " Its exchange, type, symbol and expiry stay; change its expiry"
                                               " through Change Expiry Date.";
                    return SaveContractResult::Refused;
                }
            }
        const QVariantList values = ContractValues(f);
        const QString table = s.table("COCONTRACTS");
        // The casts follow ContractColumns position by position: $5 is the expiry, $13 the unique
        // id. A column added there needs its cast here and moves the row id on from $16.
        const QString types =
            "$1::text, $2::text, $3::text, $4::text, $5::date, $6::numeric, $7::text, $8::numeric, $9::numeric,"
            " $10::numeric, $11::numeric, $12::numeric, $13::text, $14::numeric, $15::numeric";
        const QString columns = ContractColumns().join(", ");
        SaveContractResult saved = SaveContractResult::Inserted;
        // The row id is appended to a copy of the values, since the insert takes exactly the
        // fifteen. The insert runs for a new contract, and also when the update touched no row.
        if (f.rowId && s.con3.execAffected("UPDATE " + table + " SET (" + columns + ") = ROW(" + types +
                                               ") WHERE ROW_ID = $16::bigint",
                                           QVariantList(values) << *f.rowId) > 0)
            saved = SaveContractResult::Updated;
        else
            s.con3.exec("INSERT INTO " + table + " (" + columns + ") VALUES (" + types + ")", values);
        tx.commit();
        return saved;
    }();
    if (refusal) s.ui().message(*refusal, "Validate", MsgIcon::Exclamation);
    return result;
}

// The order is binding: ContractValues and the casts in SaveContract match it by position. The
// list is built on the first call and lives as long as the program, so the reference stays valid.
const QStringList& ContractColumns() {
    static const QStringList columns{"EXCHANGE", "CONTNAME",   "INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE",
                                     "STRIKEPRICE", "OPTIONTYPE", "COMULTIPLIER",  "MKTLOT", "DELVLOT",
                                     "QTY",         "PRICEUNIT",  "UNIQUEID",      "MULTI1", "MULTI2"};
    return columns;
}

// Expects a form that passed CheckContractForm. Type and symbol are stored trimmed and in upper
// case, " gold " as "GOLD", while exchange and option type go in unchanged. The second value is
// the name, formed afresh, so it cannot drift from type, symbol and expiry.
QVariantList ContractValues(const ContractForm& f) {
    return {f.exchange,
            ContractName(f.instrumentType, f.symbol, f.expiry),
            f.instrumentType.trimmed().toUpper(),
            f.symbol.trimmed().toUpper(),
            f.expiry,
            TypedNumberParam(f.strikePrice),
            f.optionType,
            TypedNumberParam(f.multiplier),
            TypedNumberParam(f.mktLot),
            TypedNumberParam(f.delvLot),
            TypedNumberParam(f.qty),
            TypedNumberParam(f.priceUnit),
            f.uniqueId.trimmed(),
            TypedNumberParam(f.multi1),
            TypedNumberParam(f.multi2)};
}

// The trade book is asked twice: first to spare the user a pointless question, then again under
// the held names, where the answer decides.
DeleteContractResult DeleteContract(Session& s, long long rowId) {
    const std::optional<ContractForm> contract = LookUpContract(s, rowId);
    // A row already gone ends as Cancelled, without a message.
    if (!contract) return DeleteContractResult::Cancelled;
    const QString name = ContractName(contract->instrumentType, contract->symbol, contract->expiry);
    // Queries anew at each call; a stored result would defeat the second check.
    const auto traded = [&] { return contractTraded(s, contract->exchange, name); };
    const auto refuseTraded = [&] {
        s.ui().message(kTradedMessage, "Validate", MsgIcon::Exclamation);
        return DeleteContractResult::Refused;
    };
    if (traded()) return refuseTraded();
    if (!s.ui().question("Are you sure to delete the contract " + name + "?", "Confirm", MsgIcon::Question))
        return DeleteContractResult::Cancelled;
    // Checked again after the question, under the exchange's contract names: trades may have come in meanwhile.
    // The refusal is shown once the names are let go: shown under them, it kept the exchange's trade imports, trade
    // entry and contract saves waiting until OK.
    const bool deleted = [&] {
        Transaction tx(s.con3);
        HoldContractNames(s, contract->exchange);
        // Trade writers hold these names shared, so once the lock is granted their transactions
        // have ended. Returning here skips both delete and commit.
        if (traded()) return false;
        s.con3.exec("DELETE FROM " + s.table("COCONTRACTS") + " WHERE ROW_ID = $1::bigint", {rowId});
        tx.commit();
        return true;
    }();
    // The block gives false only for a traded contract, so the refusal names the right reason.
    return deleted ? DeleteContractResult::Deleted : refuseTraded();
}

// An invalid date arrives as NULL and switches the date condition off. With a valid date, rows
// without an expiry drop out, since a comparison with NULL is not true. ROW_ID settles the order
// between rows of the same expiry and name.
std::vector<ContractListRow> ContractList(Session& s, const QString& exchange, const QDate& expiringFrom) {
    std::vector<ContractListRow> out;
    for (const Row& r : s.con3.rows("SELECT ROW_ID, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, MKTLOT, COMULTIPLIER,"
                                    " PRICEUNIT FROM " + s.table("COCONTRACTS") +
                                        " WHERE EXCHANGE = $1::text AND ($2::date IS NULL OR EXPIRYDATE >= $2::date)"
                                        " ORDER BY EXPIRYDATE, CONTNAME, ROW_ID",
                                    {exchange, expiringFrom}))
        out.push_back(listRowOf(r));
    return out;
}

// NULL has to be tested by itself, because MKTLOT <= 0 is not true for it and those rows would be
// missed.
std::vector<ContractListRow> ContractsWithoutLot(Session& s, const QString& exchange) {
    std::vector<ContractListRow> out;
    for (const Row& r : s.con3.rows("SELECT ROW_ID, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, MKTLOT, COMULTIPLIER,"
                                    " PRICEUNIT FROM " + s.table("COCONTRACTS") +
                                        " WHERE EXCHANGE = $1::text AND (MKTLOT IS NULL OR MKTLOT <= 0)"
                                        " ORDER BY EXPIRYDATE, CONTNAME, ROW_ID",
                                    {exchange}))
        out.push_back(listRowOf(r));
    return out;
}

QStringList SymbolList(Session& s, const QString& exchange, const QString& search) {
    // "All" means every exchange as an empty code does: one caller passes it.
    const bool everyExchange = exchange.isEmpty() || exchange.compare("All", Qt::CaseInsensitive) == 0;
    // One expression serves the shown symbol, the test for empty and the search, so what is
    // matched is what is listed. starts_with takes % and _ in the search as plain characters,
    // unlike LIKE.
    const QString symbol = SymbolSql("SYMBOL");
    QStringList out;
    for (const Row& r : s.con3.rows("SELECT DISTINCT " + symbol + " AS SYMBOL FROM " + s.table("COCONTRACTS") +
                                        " WHERE ($1::boolean OR EXCHANGE = $2::text) AND COALESCE(" + symbol + ", '') <> ''"
                                        " AND starts_with(" + symbol + ", COALESCE($3::text, '')) ORDER BY 1",
                                    {everyExchange, exchange, search.toUpper()}))
        out << r.text("SYMBOL");
    return out;
}

// Skips the six characters of the instrument type before matching: the search "go" becomes "GO"
// and finds a name beginning "FUTCOMGOLD". Both date limits apply when both are given. Rows
// without an exchange are left out even when no exchange is asked for.
QStringList ContractPickList(Session& s, const ContractPickFilter& f) {
    QStringList out;
    for (const Row& r : s.con3.rows(
             "SELECT DISTINCT CONTNAME FROM " + s.table("COCONTRACTS") +
                 " WHERE COALESCE(EXCHANGE, '') <> '' AND ($1::text IS NULL OR EXCHANGE = $1::text)"
                 " AND ($2::date IS NULL OR EXPIRYDATE >= $2::date) AND ($3::date IS NULL OR EXPIRYDATE = $3::date)"
                 " AND INSTRUMENT_TYPE = $4::text AND starts_with(substr(CONTNAME, 7), COALESCE($5::text, ''))"
                 " ORDER BY CONTNAME",
             {f.exchange, f.expiringFrom, f.expiringOn, f.instrumentType.isEmpty() ? QString("FUTCOM") : f.instrumentType,
              f.search.toUpper()}))
        out << r.text("CONTNAME");
    return out;
}

// "All" has no special meaning here, unlike in SymbolList: it would be looked up as an exchange
// code.
QStringList InstrumentList(Session& s, const QString& exchange) {
    QStringList out;
    for (const Row& r : s.con3.rows("SELECT DISTINCT INSTRUMENT_TYPE FROM " + s.table("COCONTRACTS") +
                                        " WHERE ($1::text IS NULL OR EXCHANGE = $1::text)"
                                        " AND COALESCE(INSTRUMENT_TYPE, '') <> '' ORDER BY 1",
                                    {exchange}))
        out << r.text("INSTRUMENT_TYPE");
    return out;
}

}  // namespace tarvex
