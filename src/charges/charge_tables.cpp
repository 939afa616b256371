/*
 * Gathers from the database what the charge calculation of one run needs and returns it as a
 * ChargeContext. LoadChargeContext runs the loaders in a set order, because the service-tax rates
 * are looked up under control accounts that loadPara, loadDetails and LoadExchangeParams supply
 * first. The client list goes to the fee, settings, party and trade reads as one shared array
 * parameter. Where a table can hold several rows for one key, the ORDER BY together with a skip of
 * keys already held decides which row counts. LoadExchangeRates stops after the PARA values.
 */
#include "charges/charge_tables.h"

#include "common/exchange_params.h"
#include "platform/session.h"

#include <QSet>

namespace tarvex::charges {

namespace {

// Keeps a NULL column apart from a stored 0, which a plain Decimal could not show to the
// calculator.
std::optional<Decimal> optionalDecimal(const Row& r, const QString& column) {
    if (r.isNull(column)) return std::nullopt;
    return r.decimal(column);
}

// Takes the exchange's row with the lowest ROW_ID. Without a row paraFound stays false and the
// fields keep their defaults, so an empty STAMPDUTYCONTROL later gives a service-tax rate of 0.
void loadPara(Session& s, ChargeContext& c, const QString& exchange) {
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT STAXPER, STAXPER_OLD, NEWSTAXDATE, NSETAXCD, STAMPDUTYCONTROL, STAMPDUTYPER, STAMPDUTY_ROUND FROM " +
            s.table("PARA") + " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
        {exchange});
    if (!r) return;
    c.paraFound = true;
    c.STAXPER = optionalDecimal(*r, "STAXPER");
    c.STAXPER_OLD = optionalDecimal(*r, "STAXPER_OLD");
    c.NEWSTAXDATE = r->date("NEWSTAXDATE");
    c.NSETAXCD = r->text("NSETAXCD");
    c.STAMPDUTYCONTROL = r->text("STAMPDUTYCONTROL");
    c.PARA_STAMPDUTYPER = optionalDecimal(*r, "STAMPDUTYPER");
    c.STAMPDUTY_ROUND = r->text("STAMPDUTY_ROUND");
}

void loadDetails(Session& s, ChargeContext& c) {
    // One row per exchange and charge type is kept; should there be more, the first by its values decides.
    for (const Row& r : s.con3.rows("SELECT TAXTYPE, ROUNDOFF, ONEXP, CONTROLAC FROM " + s.table("TAX_DETAIL") +
                                        " WHERE EXCHANGE = $1::text AND TAXTYPE IN ('TAX1', 'STAMPDUTY')"
                                        " ORDER BY TAXTYPE, CONTROLAC, ROUNDOFF, ONEXP",
                                    {c.run.exchange})) {
        // The query admits two tax types, so whatever is not TAX1 is STAMPDUTY. Widening the IN
        // list means changing this choice as well.
        Detail& d = r.text("TAXTYPE") == "TAX1" ? c.tax1Detail : c.stampDetail;
        // The rows arrive sorted within each type, so the first one sets `found` and later ones of
        // that type are passed over.
        if (d.found) continue;
        d = {true, r.text("ROUNDOFF"), r.text("ONEXP"), r.text("CONTROLAC")};
    }
}

// The percentage of the one range that covers the date; of overlapping ranges the one that begins first.
Decimal serviceTaxRate(Session& s, const QString& exchange, const QString& account, const QDate& date) {
    // A charge without a control account has no service-tax rate: the result is 0 and no query is
    // sent.
    if (account.isEmpty()) return {};
    // Both ends of a range count as covered. With ranges 1 April to 30 June and 1 June to 31
    // December, 15 June falls in both and takes the percentage of the first, as it has the earlier
    // DATEFROM.
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT TAXPER FROM " + s.table("STAXMST") +
            " WHERE EXCHANGE = $1::text AND TAXTYPE = $2::text AND DATEFROM <= $3::date AND DATETO >= $3::date"
            " ORDER BY DATEFROM, DATETO LIMIT 1",
        {exchange, account, date});
    return r ? r->decimal("TAXPER") : Decimal();
}

// Rows are read for the exchange and day without a filter on the run's clients, so `rates` also
// holds rows of clients outside the run. The descending ROW_ID order is the one the context
// promises its readers; push_back preserves it.
void loadRates(Session& s, ChargeContext& c) {
    for (const Row& r : s.con3.rows("SELECT ROW_ID, TAXTYPE, CLIENTCD, CODETYPE, SYMBOL, TAXPER, MAX_TAX FROM " +
                                        s.table("TAXMASTER") +
                                        " WHERE EXCHANGE = $1::text AND TAXTYPE IN ('STAMPDUTY', 'POSTAGE', 'TAX1')"
                                        " AND DATEFROM <= $2::date AND DATETO >= $2::date ORDER BY ROW_ID DESC",
                                    {c.run.exchange, c.run.tradeDate}))
        c.rates.push_back({r.integer("ROW_ID"), r.text("TAXTYPE"), r.text("CLIENTCD"), r.text("CODETYPE"),
                           r.text("SYMBOL"), optionalDecimal(r, "TAXPER"), r.decimal("MAX_TAX")});
}

// Splits the day's fee rows into common and per-client lists. A NULL and an empty CLIENTCODE both
// count as common. The descending ROW_ID order survives in each list: rows 9 (client A), 7
// (common) and 5 (client A) leave 9, 5 under A and 7 in commonFees.
void loadFees(Session& s, ChargeContext& c, const QString& clients) {
    for (const Row& r : s.con3.rows(
             "SELECT ROW_ID, CLIENTCODE, SYMBOL, TYPE, TRANSACTION_FEE_PERUNIT FROM " + s.table("MARGINTABLE") +
                 " WHERE EXCHANGE = $1::text AND DATEFROM <= $2::date AND DATETO >= $2::date"
                 " AND TYPE IN ('NORMAL', 'SAME DAY')"
                 " AND (COALESCE(CLIENTCODE, '') = '' OR CLIENTCODE = ANY($3::text[])) ORDER BY ROW_ID DESC",
             {c.run.exchange, c.run.tradeDate, clients})) {
        FeeRow f{r.integer("ROW_ID"), r.text("CLIENTCODE"), r.text("SYMBOL"), r.text("TYPE"),
                 optionalDecimal(r, "TRANSACTION_FEE_PERUNIT")};
        // CLIENTCODE is still intact when it serves as the key: std::move is a mere cast, and the
        // row is moved from inside push_back, after the list was found.
        if (f.CLIENTCODE.isEmpty()) c.commonFees.push_back(std::move(f));
        else c.ownFees[f.CLIENTCODE].push_back(std::move(f));
    }
}

// A client without a settings row gets no entry in `fixes`, so readers must allow for a missing
// key.
void loadFixes(Session& s, ChargeContext& c, const QString& clients) {
    // A doubled settings row is reported elsewhere; the first by its values decides here, so that no trade is
    // charged twice.
    for (const Row& r : s.con3.rows(
             "SELECT PARTY_CD, STAXMETHOD, TRANSACTIONFEEAPPLIED, STAMPDUTYAPPLIED, TAX1APPLIED, STAXTURNFLAG,"
             " STAXSTAMPFLAG, STAXTAX1FLAG FROM " +
                 s.table("PARTYMST_FIXES") +
                 " WHERE EXCHANGE = $1::text AND PARTY_CD = ANY($2::text[])"
                 " ORDER BY PARTY_CD, STAXMETHOD, TRANSACTIONFEEAPPLIED, STAMPDUTYAPPLIED, TAX1APPLIED, STAXTURNFLAG,"
                 " STAXSTAMPFLAG, STAXTAX1FLAG",
             {c.run.exchange, clients})) {
        const QString client = r.text("PARTY_CD");
        if (c.fixes.contains(client)) continue;
        c.fixes.insert(client, {r.text("STAXMETHOD"), r.text("TRANSACTIONFEEAPPLIED"), r.text("STAMPDUTYAPPLIED"),
                                r.text("TAX1APPLIED"), r.text("STAXTURNFLAG"), r.text("STAXSTAMPFLAG"),
                                r.text("STAXTAX1FLAG")});
    }
}

// The left join keeps a client whose branch has no BRANCHMST row. A client without a branch is
// joined to 'HO', yet BRANCHIND is stored as the client has it, so it stays empty in that case. If
// a branch code has several rows, the sort puts the lowest BRSTAMPDUTYPER first and the `contains`
// check drops the rest.
void loadParties(Session& s, ChargeContext& c, const QString& clients) {
    for (const Row& r : s.con3.rows(
             "SELECT p.PAR_CODE, p.STAMPDUTYPER, p.BRANCHIND, p.STATECODE, b.CODE AS BRCODE, b.BRSTAMPDUTYPER,"
             " b.STAMP_MAX FROM " +
                 s.table("PARTYMST") + " p LEFT JOIN " + s.table("BRANCHMST") +
                 " b ON b.CODE = COALESCE(NULLIF(p.BRANCHIND, ''), 'HO') WHERE p.PAR_CODE = ANY($1::text[])"
                 " ORDER BY p.PAR_CODE, b.BRSTAMPDUTYPER, b.STAMP_MAX",
             {clients})) {
        const QString client = r.text("PAR_CODE");
        if (c.parties.contains(client)) continue;
        Party p;
        p.STAMPDUTYPER = optionalDecimal(r, "STAMPDUTYPER");
        p.BRANCHIND = r.text("BRANCHIND");
        p.STATECODE = r.text("STATECODE");
        // The join compares b.CODE for equality, so a matched branch row has a code that is not
        // NULL; a NULL here means that no branch was found.
        p.branchFound = !r.isNull("BRCODE");
        p.BRSTAMPDUTYPER = optionalDecimal(r, "BRSTAMPDUTYPER");
        p.STAMP_MAX = r.decimal("STAMP_MAX");
        c.parties.insert(client, p);
    }
}

// The rows a bill type can take, as SQL: every charge picks its trades from these by the bill type again, so the
// read only leaves out rows no charge of the bill would look at.
QString rowsOfBillType(const QString& billType) {
    // The result is pasted into the SQL text, which is why each branch returns a fixed literal and
    // the bill type itself is not copied in. A bill type not listed here adds no condition and
    // reads the rows of all instruments.
    if (billType == "DLYMTM" || billType == "DLYEXP") return " AND INSTRUMENT_TYPE LIKE 'FUT%'";
    if (billType == "OPTDLY") return " AND INSTRUMENT_TYPE LIKE 'OPT%'";
    if (billType == "OPTEXP") return " AND INSTRUMENT_TYPE LIKE 'OPT%' AND TRADESTATUS IN ('EX', 'AS')";
    return {};
}

// Past this many clients the planner's look at each code of the list costs more than the day's other rows cost
// to read: the run takes the day's rows of its bill type and keeps its own clients' here.
constexpr qsizetype kClientsNamedInTheRead = 100;

void loadTrades(Session& s, ChargeContext& c, const QStringList& clients, const QString& codes) {
    // With 100 clients the codes go into the query as $3; with 101 the query has no $3 and the
    // callback below filters by `wanted`. Both ways must yield the same trades.
    const bool named = clients.size() <= kClientsNamedInTheRead;
    QVariantList params = {c.run.tradeDate, c.run.exchange};
    // The array is bound under the same condition that puts $3 into the statement; the number of
    // parameters has to match the placeholders.
    if (named) params << codes;
    const QSet<QString> wanted = named ? QSet<QString>() : QSet<QString>(clients.begin(), clients.end());
    s.con3.forEach(
        "SELECT CLIENTCODE, TRADE_DATE, EXPIRYDATE, INSTRUMENT_TYPE, SYMBOL, TRN_QTY, TRADEPRICE, MULTIPLIER, MULTI1,"
        " TRN_BROK, TRADESTATUS, BROKFLAG FROM " +
            s.table("COTRNMAST") + " WHERE TRADE_DATE = $1::date AND EXCHANGE = $2::text" +
            (named ? " AND CLIENTCODE = ANY($3::text[])" : "") + rowsOfBillType(c.run.billType) +
            " ORDER BY CLIENTCODE, ROW_ID",
        params,
        [&](const Row& r) {
            // Texts and dates are read by position, so these indexes must follow the SELECT list:
            // 0 is CLIENTCODE, 10 TRADESTATUS, 11 BROKFLAG. A column inserted in the middle shifts
            // them without a compile error.
            const QString client = r.text(0);
            if (!named && !wanted.contains(client)) return;
            Trade t;
            t.tradeDate = r.date(1);
            t.expiry = r.date(2);
            t.instrument = r.text(3);
            t.symbol = r.text(4);
            t.qty = r.decimal("TRN_QTY");
            t.price = r.decimal("TRADEPRICE");
            t.multiplier = r.decimal("MULTIPLIER");
            t.multi1 = r.isNull("MULTI1") ? Decimal::fromInteger(1) : r.decimal("MULTI1");
            t.brok = r.decimal("TRN_BROK");
            t.status = r.text(10);
            t.brokflag = r.text(11);
            // Creates the client's list at the first trade; a client without trades has no entry.
            // Within a client the trades stay in ROW_ID order.
            c.trades[client].push_back(std::move(t));
        });
}

}  // namespace

// Sets just the exchange in `run`. The rates that depend on a trade date, the client settings and
// the trades stay empty.
ChargeContext LoadExchangeRates(Session& s, const QString& exchange) {
    ChargeContext c;
    c.run.exchange = exchange;
    loadPara(s, c, exchange);
    return c;
}

ChargeContext LoadChargeContext(Session& s, const BillRun& run, const QStringList& clients, bool staxTurn) {
    ChargeContext c;
    c.run = run;
    loadPara(s, c, run.exchange);
    const std::optional<Row> parameters = s.con3.firstRow("SELECT TURNTAXONEXP FROM " + s.table("PARAMETERS") +
                                                          " LIMIT 1");  // the single row
    c.TURNTAXONEXP = parameters ? parameters->text(0) : QString();
    // A missing PARAMETERS row, a NULL and an empty text all end up as "Y".
    if (c.TURNTAXONEXP.isEmpty()) c.TURNTAXONEXP = "Y";
    loadDetails(s, c);
    // LoadExchangeParams has to come first, as the rate is looked up under the TrnFeeControlAc it
    // puts into the session. Without staxTurn this function makes no such call and staxTurnRate
    // keeps its default.
    if (staxTurn) {
        LoadExchangeParams(s, run.exchange);
        c.staxTurnRate = serviceTaxRate(s, run.exchange, s.exchangeValues.TrnFeeControlAc, run.tradeDate);
    }
    // These two lookups depend on loadPara for STAMPDUTYCONTROL and on loadDetails for CONTROLAC.
    // Moved above them, they would find empty accounts and return 0.
    c.staxStampRate = serviceTaxRate(s, run.exchange, c.STAMPDUTYCONTROL, run.tradeDate);
    c.staxTax1Rate = serviceTaxRate(s, run.exchange, c.tax1Detail.CONTROLAC, run.tradeDate);
    loadRates(s, c);
    const QString codes = TextArrayParameter(clients);
    loadFees(s, c, codes);
    loadFixes(s, c, codes);
    loadParties(s, c, codes);
    loadTrades(s, c, clients, codes);
    return c;
}

}  // namespace tarvex::charges
