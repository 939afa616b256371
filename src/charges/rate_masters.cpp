/*
 * Reads, checks and prepares the rows of the tax detail, tax rate, service tax and fee masters.
 * Tax details are single rows that are loaded and saved here directly; the other three are
 * described as a ChainKey, whose dated rows the chain functions read and write. Values travel as
 * the texts of the entry boxes: a Load function fills them, a Check function returns the first
 * refusal with the control it concerns, and a Columns function turns them into column values. The
 * checks belong before the conversion, which reports no refusal of its own.
 */
#include "charges/rate_masters.h"

#include "common/column_widths.h"
#include "common/entry_helpers.h"
#include "common/lookups.h"
#include "masters/typed_numbers.h"
#include "platform/session.h"

namespace tarvex::charges {

namespace {

// A checked box as its number's exact text, group commas gone; NULL when empty.
QVariant numberOrNull(const QString& text) { return TypedNumberParam(text); }

// A filled box and what its column holds.
struct NumberBox {
    // Points to the caller's text without copying it, so the values must outlive the list.
    const QString* text;
    const char* control;
    ColumnWidth width;
};

// The first filled box of the list whose text is no number, has more places than its column keeps (the column
// would store it rounded) or more whole digits than it holds (the whole save failed in the server's words).
std::optional<Refusal> firstNonNumber(std::initializer_list<NumberBox> boxes) {
    // The order of the list decides which box is refused when several are wrong.
    for (const NumberBox& b : boxes) {
        // An empty box is no error: numberOrNull turns it into NULL.
        if (b.text->trimmed().isEmpty()) continue;
        const std::optional<Decimal> value = TypedNumber(*b.text);
        if (!value || !Fits(*value, b.width)) return Refusal{"Invalid value!", b.control};
    }
    return std::nullopt;
}

}  // namespace

std::optional<TaxDetailRow> LoadTaxDetail(Session& s, const QString& exchange, const QString& taxType) {
    // The ordering makes the choice repeatable should a pair have more than one row.
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT NARRATION, CONTROLAC, STAX_CONTROLAC, ROUNDOFF, ONEXP FROM " + s.table("TAX_DETAIL") +
            " WHERE EXCHANGE = $1::text AND TAXTYPE = $2::text ORDER BY CONTROLAC, NARRATION LIMIT 1",
        {exchange, taxType});
    if (!r) return std::nullopt;
    // An empty flag is read as "N", so the caller never has to handle a third state.
    const auto orN = [](const QString& v) { return v.isEmpty() ? QStringLiteral("N") : v; };
    return TaxDetailRow{exchange,          taxType,           r->text("NARRATION"), r->text("CONTROLAC"),
                        r->text("STAX_CONTROLAC"), orN(r->text("ROUNDOFF")), orN(r->text("ONEXP"))};
}

// Missing entries are tested before the account lookup, so an empty control account gets its own
// message and not "Invalid Code". The service tax account may stay empty, but must exist once it
// is filled in.
std::optional<Refusal> CheckTaxDetail(Session& s, const TaxDetailRow& row) {
    if (row.NARRATION.isEmpty()) return Refusal{"Narration is Missing", "Text1"};
    if (row.CONTROLAC.isEmpty()) return Refusal{"Control A/c is Missing", "Text2"};
    if (!PartyExists(s, row.CONTROLAC)) return Refusal{"Invalid Code", "Text2"};
    if (!row.STAX_CONTROLAC.isEmpty() && !PartyExists(s, row.STAX_CONTROLAC)) return Refusal{"Invalid Code", "Text3"};
    return std::nullopt;
}

void SaveTaxDetail(Session& s, const TaxDetailRow& row) {
    Transaction tx(s.con3);
    // Two workstations saving the same pair write one row: the second waits here and then updates the first's.
    s.con3.exec("SELECT pg_advisory_xact_lock(hashtext($1::text))",
                {s.table("TAX_DETAIL") + ":" + row.EXCHANGE + ":" + row.TAXTYPE});
    // One list serves both statements: $1 to $5 are the settings, $6 and $7 the key. The INSERT
    // names its columns in this order for that reason, so a change here has to be made in both.
    const QVariantList values{row.NARRATION, row.CONTROLAC, row.STAX_CONTROLAC, row.ROUNDOFF,
                              row.ONEXP,     row.EXCHANGE,  row.TAXTYPE};
    // No row changed means the pair is new. The table is created below without a unique key, so it
    // is the lock above that stops two saves from both inserting.
    if (s.con3.execAffected("UPDATE " + s.table("TAX_DETAIL") +
                                " SET NARRATION = $1, CONTROLAC = $2, STAX_CONTROLAC = $3, ROUNDOFF = $4, ONEXP = $5"
                                " WHERE EXCHANGE = $6::text AND TAXTYPE = $7::text",
                            values) == 0)
        s.con3.exec("INSERT INTO " + s.table("TAX_DETAIL") +
                        " (NARRATION, CONTROLAC, STAX_CONTROLAC, ROUNDOFF, ONEXP, EXCHANGE, TAXTYPE)"
                        " VALUES ($1, $2, $3, $4, $5, $6, $7)",
                    values);
    tx.commit();
}

// An existing table is left as it stands, so a column added to this statement reaches only newly
// created tables.
void EnsureTaxDetailTable(Session& s) {
    // The tax detail window needs the service-tax account, so the table is made whole here as well.
    s.con3.exec("CREATE TABLE IF NOT EXISTS " + s.table("TAX_DETAIL") +
                " (EXCHANGE varchar(6), TAXTYPE varchar(10), NARRATION varchar(15), CONTROLAC varchar(10),"
                " ROUNDOFF varchar(1), ONEXP varchar(1) DEFAULT 'N', STAX_CONTROLAC varchar(10))");
}

// SYMBOL is left out of the last list, so the latest end is sought over all symbols of the same
// client, tax type, exchange and code type. If one symbol has a range to 31-12-2050, another
// symbol's range ending 31-03-2022 is answered with NotLatest when a new one is to follow it.
ChainKey TaxRateChain(const TaxRateKey& key) {
    return {"TAXMASTER",
            {{"CLIENTCD", key.code},
             {"TAXTYPE", key.taxType},
             {"EXCHANGE", key.exchange},
             {"CODETYPE", key.codeType},
             {"SYMBOL", key.symbol}},
            {"CLIENTCD", "TAXTYPE", "EXCHANGE", "CODETYPE"}};
}

// The indexes below follow the order of the column names passed to RangeRow; change both together.
// TAXPER stands first and so also decides between rows of the same range.
std::optional<TaxRateValues> LoadTaxRate(Session& s, const TaxRateKey& key, const DateRange& range) {
    const auto row = RangeRow(s, TaxRateChain(key), range,
                              {"TAXPER", "MAX_TAX", "NARRATION", "ROUNDOFF", "SPFLAG", "FUTPER", "OPTPER"});
    if (!row) return std::nullopt;
    const std::vector<QString>& v = *row;
    return TaxRateValues{v[0], v[1], v[2], v[3].isEmpty() ? QStringLiteral("N") : v[3], v[4], v[5], v[6]};
}

// The widths limit digits on both sides of the point, so an oversized number is refused here and
// not by the server.
std::optional<Refusal> CheckTaxRateValues(const TaxRateValues& v) {
    return firstNonNumber({{&v.TAXPER, "Text4", NumericWidth(14, 9)},
                           {&v.MAX_TAX, "Text9", NumericWidth(14, 2)},
                           {&v.FUTPER, "Text7", NumericWidth(14, 9)},
                           {&v.OPTPER, "Text8", NumericWidth(14, 9)}});
}

// Judges only the places after the point, not the number of whole digits; text that is no number
// fails.
bool FitsPlaces(const QString& text, int places) {
    const std::optional<Decimal> value = TypedNumber(text);
    return value && KeepsPlaces(*value, places);
}

// Each value has its column here, so when this list is used for an update, an emptied number box
// clears the stored number to NULL. ChangedFeeColumns works differently.
ColumnValues TaxRateColumns(const TaxRateValues& v) {
    return {{"NARRATION", v.NARRATION},      {"ROUNDOFF", v.ROUNDOFF},     {"SPFLAG", v.SPFLAG},
            {"FUTPER", numberOrNull(v.FUTPER)}, {"OPTPER", numberOrNull(v.OPTPER)}, {"TAXPER", numberOrNull(v.TAXPER)},
            {"MAX_TAX", numberOrNull(v.MAX_TAX)}};
}

// The account is kept in the TAXTYPE column. Both key columns bound the search for the latest end,
// so here that end is the chain's own.
ChainKey ServiceTaxChain(const QString& exchange, const QString& account) {
    return {"STAXMST", {{"TAXTYPE", account}, {"EXCHANGE", exchange}}, {"TAXTYPE", "EXCHANGE"}};
}

// Returns at most three accounts in a fixed order: the two from PARA, then the control account of
// the exchange's TAX1 detail. Empty ones are left out, and an account found twice is listed twice.
QStringList ServiceTaxAccounts(Session& s, const QString& exchange) {
    QStringList accounts;
    if (const std::optional<Row> para = s.con3.firstRow("SELECT NSETAXCD, STAMPDUTYCONTROL FROM " + s.table("PARA") +
                                                            " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
                                                        {exchange})) {
        for (const char* column : {"NSETAXCD", "STAMPDUTYCONTROL"})
            if (!para->text(column).isEmpty()) accounts << para->text(column);
    }
    // An exchange without a TAX1 row, or without a PARA row above, merely adds nothing.
    if (const std::optional<TaxDetailRow> tax1 = LoadTaxDetail(s, exchange, "TAX1"))
        if (!tax1->CONTROLAC.isEmpty()) accounts << tax1->CONTROLAC;
    return accounts;
}

// An empty client or symbol selects the rows stored without one, not the rows of every client or
// symbol. TYPE is missing from the last list, so the types of one exchange, client and symbol
// share their latest end and their lock.
ChainKey FeeChain(const FeeKey& key) {
    return {"MARGINTABLE",
            {{"EXCHANGE", key.exchange}, {"TYPE", key.type}, {"CLIENTCODE", key.client}, {"SYMBOL", key.symbol}},
            {"EXCHANGE", "CLIENTCODE", "SYMBOL"}};
}

// As in LoadTaxRate, position links the names to the fields, so the two lists must keep the same
// order.
std::optional<FeeValues> LoadFee(Session& s, const FeeKey& key, const DateRange& range) {
    const auto row = RangeRow(s, FeeChain(key), range,
                              {"REGULAR_MARGIN", "SPECIAL_MARGIN", "DELIVERYPERIOD_MARGIN", "TRANSACTION_FEE_PERLAKH",
                               "TRANSACTION_FEE_PERLAKH1", "TRANSACTION_FEE_PERUNIT"});
    if (!row) return std::nullopt;
    const std::vector<QString>& v = *row;
    return FeeValues{v[0], v[1], v[2], v[3], v[4], v[5]};
}

// Both the per-lakh and the per-unit fee are checked, even where ChangedFeeColumns would go on to
// write only one of them.
std::optional<Refusal> CheckFeeValues(const FeeValues& v) {
    return firstNonNumber({{&v.REGULAR_MARGIN, "Text7", NumericWidth(14, 6)},
                           {&v.SPECIAL_MARGIN, "Text8", NumericWidth(14, 6)},
                           {&v.DELIVERYPERIOD_MARGIN, "Text9", NumericWidth(14, 6)},
                           {&v.TRANSACTION_FEE_PERLAKH, "Text11", NumericWidth(10, 8)},
                           {&v.TRANSACTION_FEE_PERLAKH1, "Text4", NumericWidth(10, 8)},
                           {&v.TRANSACTION_FEE_PERUNIT, "Text12", NumericWidth(14, 8)}});
}

// Only the symbol and the type are measured here, the symbol first.
std::optional<Refusal> CheckFeeKey(Session& s, const FeeKey& key) {
    const QHash<QString, ColumnWidth> widths = ColumnWidths(s, "MARGINTABLE");
    const struct {
        const QString* text;
        const char* column;
        const char* words;
        const char* control;
    } boxes[] = {{&key.symbol, "SYMBOL", "symbol", "Text3"}, {&key.type, "TYPE", "type", "Combo4"}};
    for (const auto& b : boxes) {
        // A negative width sets no limit, and a text of exactly the full width passes. With a
        // width of 10, a symbol of 12 characters gives "The symbol holds 12 characters; at most 10
        // are kept!".
        const int most = widths.value(b.column).characters;
        if (most >= 0 && b.text->size() > most)
            return Refusal{QStringLiteral("The %1 holds %2 characters; at most %3 are kept!")
                               .arg(QLatin1String(b.words))
                               .arg(b.text->size())
                               .arg(most),
                           b.control};
    }
    return std::nullopt;
}

// For a new row every fee column gets a value: an empty box gives NULL, except
// TRANSACTION_FEE_PERLAKH1, which gets 0. The instrument type is set only for a row with a symbol.
// InsertRange adds the key columns and dates.
ColumnValues NewFeeColumns(const FeeKey& key, const FeeValues& v) {
    return {{"INSTRUMENT_TYPE", key.symbol.isEmpty() ? QString() : QStringLiteral("FUTCOM")},
            {"REGULAR_MARGIN", numberOrNull(v.REGULAR_MARGIN)},
            {"SPECIAL_MARGIN", numberOrNull(v.SPECIAL_MARGIN)},
            {"DELIVERYPERIOD_MARGIN", numberOrNull(v.DELIVERYPERIOD_MARGIN)},
            {"TRANSACTION_FEE_PERUNIT", numberOrNull(v.TRANSACTION_FEE_PERUNIT)},
            {"TRANSACTION_FEE_PERLAKH", numberOrNull(v.TRANSACTION_FEE_PERLAKH)},
            {"TRANSACTION_FEE_PERLAKH1", v.TRANSACTION_FEE_PERLAKH1.trimmed().isEmpty()
                                             ? QVariant(QStringLiteral("0"))
                                             : numberOrNull(v.TRANSACTION_FEE_PERLAKH1)}};
}

// An empty box leaves its stored value alone, so emptying a margin does not clear it. If all boxes
// are empty the list is empty too, and UpdateRange runs no statement.
ColumnValues ChangedFeeColumns(const FeeValues& v) {
    ColumnValues out;
    const auto set = [&out](const char* column, const QString& text) {
        if (!text.trimmed().isEmpty()) out.emplace_back(column, numberOrNull(text));
    };
    set("REGULAR_MARGIN", v.REGULAR_MARGIN);
    set("SPECIAL_MARGIN", v.SPECIAL_MARGIN);
    set("DELIVERYPERIOD_MARGIN", v.DELIVERYPERIOD_MARGIN);
    set("TRANSACTION_FEE_PERLAKH1", v.TRANSACTION_FEE_PERLAKH1);
    // On an update the two fees exclude each other and the per-lakh fee wins: with 2.5 per lakh
    // and 3 per unit, 2.5 is stored, the per-unit column becomes NULL and the 3 is dropped. With
    // both empty, neither column changes.
    if (!v.TRANSACTION_FEE_PERLAKH.trimmed().isEmpty()) {
        set("TRANSACTION_FEE_PERLAKH", v.TRANSACTION_FEE_PERLAKH);
        out.emplace_back("TRANSACTION_FEE_PERUNIT", QString());
    } else if (!v.TRANSACTION_FEE_PERUNIT.trimmed().isEmpty()) {
        set("TRANSACTION_FEE_PERUNIT", v.TRANSACTION_FEE_PERUNIT);
        // Without this the old per-lakh fee would remain beside the new per-unit one.
        out.emplace_back("TRANSACTION_FEE_PERLAKH", QString());
    }
    return out;
}

std::vector<FeeListRow> FeeList(Session& s, const QString& exchange) {
    std::vector<FeeListRow> out;
    // Rows without dates are listed too, unlike in ChainRanges, and ROW_ID keeps the order the
    // same at each refill.
    for (const Row& r : s.con3.rows("SELECT CLIENTCODE, to_char(DATEFROM, 'DD-MM-YYYY') AS f,"
                                    " to_char(DATETO, 'DD-MM-YYYY') AS t, TRANSACTION_FEE_PERLAKH FROM " +
                                        s.table("MARGINTABLE") + " WHERE EXCHANGE = $1::text ORDER BY ROW_ID",
                                    {exchange}))
        out.push_back({r.text(0), r.text(1), r.text(2), shownNumber(r, "TRANSACTION_FEE_PERLAKH")});
    return out;
}

}  // namespace tarvex::charges
