#include "contract_notes/firm_note_run.h"

#include "common/form_fields.h"
#include "common/read_snapshot.h"
#include "common/text_report.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/print_route.h"
#include "platform/session.h"
#include "platform/text_codec.h"

#include <QHash>
#include <QPair>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tarvex::contract_notes {

Piece blanks(int n) { return {NoteValue::Blanks, {}, Pad::None, n}; }
Piece literal(const QString& text) { return {NoteValue::Literal, text}; }
QString spaces(int n) { return QString(n, QLatin1Char(' ')); }
Piece field(NoteValue value, Pad pad, int width, Half half) { return {value, {}, pad, width, 0, 0, 0, half}; }
Piece billColumn(const QString& column, Pad pad, int width) { return {NoteValue::BillColumn, column, pad, width}; }
NoteLine emptyLines(int n, FormPageFrame::Count count) { return {{}, n, count}; }
NoteLine lineOf(std::vector<Piece> pieces, FormPageFrame::Count count) { return {std::move(pieces), 0, count}; }
NoteLine withShortFoot(NoteLine line) {
    line.shortFoot = true;
    return line;
}

namespace {

struct Note {
    QString key{};  // PARTY_CD as stored, for the trades and the bill
    QString contNo{};
    QString partyCode{};
    QString partyName{};
    QString address[4]{};
    QDate date{};
    QString taxNo{};
    QString shortCode{};
    QString city{};
    QString pinCode{};
    QString officer[3]{};  // name, contact number, e-mail
    QString branch[5]{};   // name, address lines 1 to 4
};

// A text of the run's trades, held in one store for all of them.
struct TextRef {
    qsizetype at = 0;
    qsizetype size = 0;
};

struct Trade {
    TextRef orderNo{};
    TextRef tradeNo{};
    TextRef time{};
    TextRef contract{};
    QDate date{};
    bool sell = false;
    Decimal quantity{};
    Decimal price{};
    Decimal netPrice{};
    Decimal brokerage{};
    Decimal value{};
    Decimal amount{};
    std::optional<Decimal> contractQty{};  // none without a contract master row
    std::optional<Decimal> priceUnit{};
};

struct Sums {
    Decimal buyQuantity{};
    Decimal buyAmount{};
    Decimal buySigned{};
    Decimal sellQuantity{};
    Decimal sellAmount{};
    Decimal sellSigned{};
    Decimal brokerage{};
    Decimal difference{};
    Decimal net{};
    Decimal contractBuyQuantity{};
    Decimal contractBuyAmount{};
    Decimal contractSellQuantity{};
    Decimal contractSellAmount{};

    void startContract() {
        contractBuyQuantity = contractBuyAmount = contractSellQuantity = contractSellAmount = Decimal{};
    }

    // `amount` and `brokerage` as the trade's line prints them.
    void add(const Trade& t, const Decimal& amount, const Decimal& tradeBrokerage) {
        if (t.sell) {
            contractSellQuantity += t.quantity;
            contractSellAmount += amount.abs();
        } else {
            contractBuyQuantity += t.quantity;
            contractBuyAmount += amount.abs();
        }
        if (t.sell) {
            sellQuantity += t.quantity;
            sellAmount += amount.abs();
            sellSigned += amount;
        } else {
            buyQuantity += t.quantity;
            buyAmount += amount.abs();
            buySigned += amount;
        }
        brokerage += tradeBrokerage.abs();
    }
};

// Which of a trade's summed figures its line prints at the paisa ("0.00") rather than as their whole text.
struct PrintedAtPaisa {
    bool amount = false;
    bool brokerage = false;
};

PrintedAtPaisa printedAtPaisa(const FirmNoteLayout& layout) {
    PrintedAtPaisa printed;
    for (const Piece& p : layout.tradeLine) {
        if (p.value == NoteValue::Amount) printed.amount = true;
        if (p.value == NoteValue::Brokerage || p.value == NoteValue::BrokerageAbs) printed.brokerage = true;
    }
    return printed;
}

Decimal atPaisa(const Decimal& d, bool round) { return round ? d.rounded(2, RoundingMode::HalfAwayFromZero) : d; }

using DayKey = QPair<QString, QDate>;

// The trades of the run in the order read, each client-day's together, and the texts they hold.
struct Trades {
    std::vector<Trade> list{};
    QHash<DayKey, std::pair<size_t, size_t>> byDay{};  // [first, end) in list
    QString texts{};

    QStringView text(TextRef r) const { return QStringView(texts).sliced(r.at, r.size); }
};

struct RunData {
    std::vector<Note> notes{};
    QStringList leftOut{};  // clients whose notes the selection could not take
    Trades trades{};
    QHash<DayKey, Row> bills{};
};

// ---- The three statements --------------------------------------------------------------------------------

// Data loses its control characters before it is measured, so a form feed in a name neither reaches the printer
// nor moves the columns after it.
QString textOf(const Row& r, int column) { return withoutControlCharacters(r.text(column)); }
QString textOf(const Row& r, const char* column) { return withoutControlCharacters(r.text(column)); }

// A column's place in a result, looked up once for all its rows.
int columnIndex(const Columns& columns, const QString& name) {
    const int i = columns.indexOf(name);
    if (i < 0) throw std::out_of_range("the result has no column " + name.toStdString());
    return i;
}

QString clientFilter(const NoteSelection& selection, const QString& column, QVariantList& params) {
    if (selection.client.isEmpty()) return {};
    params << selection.client;
    return " AND " + column + " = $" + QString::number(params.size()) + "::text";
}

QString bound(QVariantList& params, const QVariant& value) {
    params << value;
    return "$" + QString::number(params.size()) + "::text";
}

// The layout's filters on the client master; "All" is the only type that lifts the type filter.
QString clientMasterFilters(const NoteSelection& selection, const FirmNoteLayout& layout, QVariantList& params) {
    QString filters;
    if (layout.branchFilter && !selection.branch.isEmpty())
        filters += " AND m.BRANCHIND = " + bound(params, selection.branch);
    if (layout.contractTypeFilter && selection.contractType != "All")
        filters += " AND COALESCE(NULLIF(btrim(m.CONTRACT_TYPE), ''), 'Normal') = " + bound(params, selection.contractType);
    return filters;
}

// The master's columns a note reads or filters on, of one row a client: a client an old company holds twice
// (with two addresses, say) would have each note written once a row.
constexpr const char* kNoteClientColumns =
    "PAR_NAME, PAR_ADD1, PAR_ADD2, PAR_ADD3, PAR_ADD4, ITAXNO, CITY, PINCODE, BRANCHIND, CONTRACT_TYPE";

// Notes of clients without settings for the exchange are read too, only to be named.
std::vector<Note> readNotes(Session& s, const NoteSelection& selection, const FirmNoteLayout& layout,
                            QStringList& leftOut) {
    QVariantList params{selection.exchange, selection.from, selection.to};
    const QString fixes = layout.shortCode ? ", COALESCE(f.SHORTCODE, m.PAR_CODE) AS SHORTCODE,"
                                             " CASE WHEN f.PARTY_CD IS NULL THEN 1 ELSE 0 END AS NOFIXES"
                                           : ", NULL AS SHORTCODE, 0 AS NOFIXES";
    const QString fixesJoin = layout.shortCode ? " LEFT JOIN " + OneClientSettingsRows(s, "SHORTCODE") +
                                                     " f ON f.PARTY_CD = m.PAR_CODE AND f.EXCHANGE = c.EXCHANGE"
                                               : QString();
    const QString branch = layout.clientBranch ? ", b.NAME AS BRNAME, b.ADD1 AS BRADD1, b.ADD2 AS BRADD2,"
                                                 " b.ADD3 AS BRADD3, b.ADD4 AS BRADD4"
                                               : QString();
    const QString branchJoin =
        layout.clientBranch ? " LEFT JOIN " + s.table("BRANCHMST") + " b ON b.CODE = m.BRANCHIND" : QString();
    const QString sql =
        "SELECT DISTINCT c.PARTY_CD, m.PAR_NAME, m.PAR_ADD1, m.PAR_ADD2, m.PAR_ADD3, m.PAR_ADD4, c.PDATE, m.ITAXNO,"
        " c.CONTNO, c.CONTSLNO, m.CITY, m.PINCODE,"
        // The serial counts within the financial year (from April) the note is dated in.
        " extract(year FROM c.PDATE - interval '3 months') AS NOTEYEAR" + fixes + branch + " FROM " +
        s.table("COPARTYCONT") + " c JOIN " +
        OneClientRows(s, kNoteClientColumns) + " m ON m.PAR_CODE = c.PARTY_CD" + fixesJoin + branchJoin +
        " WHERE c.EXCHANGE = $1::text AND c.PDATE BETWEEN $2::date AND $3::date" +
        clientMasterFilters(selection, layout, params) + clientFilter(selection, "m.PAR_CODE", params) +
        " ORDER BY " + (layout.order == NoteOrder::ContSlNo ? "NOTEYEAR, c.CONTSLNO, c.CONTNO" : "c.CONTNO");
    const std::vector<Row> rows = s.con3.rows(sql, params);
    std::vector<Note> notes;
    if (rows.empty()) return notes;
    const Columns& c = rows.front().columns();
    const int noFixes = columnIndex(c, "NOFIXES");
    const int code = columnIndex(c, "PARTY_CD");
    const int name = columnIndex(c, "PAR_NAME");
    const int address[] = {columnIndex(c, "PAR_ADD1"), columnIndex(c, "PAR_ADD2"), columnIndex(c, "PAR_ADD3"),
                           columnIndex(c, "PAR_ADD4")};
    const int date = columnIndex(c, "PDATE");
    const int taxNo = columnIndex(c, "ITAXNO");
    const int contNo = columnIndex(c, "CONTNO");
    const int shortCode = columnIndex(c, "SHORTCODE");
    const int city = columnIndex(c, "CITY");
    const int pinCode = columnIndex(c, "PINCODE");
    int branchLines[5] = {-1, -1, -1, -1, -1};
    if (layout.clientBranch) {
        const char* const branchColumns[] = {"BRNAME", "BRADD1", "BRADD2", "BRADD3", "BRADD4"};
        for (int i = 0; i < 5; ++i) branchLines[i] = columnIndex(c, branchColumns[i]);
    }
    notes.reserve(rows.size());
    for (const Row& r : rows) {
        if (r.integer(noFixes) == 1) {
            const QString left = r.text(code);
            if (!leftOut.contains(left)) leftOut << left;
            continue;
        }
        Note n;
        n.key = r.text(code);
        n.partyCode = withoutControlCharacters(n.key);
        n.partyName = textOf(r, name);
        for (int i = 0; i < 4; ++i) n.address[i] = textOf(r, address[i]).trimmed();
        n.date = r.date(date);
        n.taxNo = textOf(r, taxNo);
        n.contNo = textOf(r, contNo);
        n.shortCode = textOf(r, shortCode);
        n.city = textOf(r, city);
        n.pinCode = textOf(r, pinCode);
        for (int i = 0; i < 5; ++i)
            if (branchLines[i] >= 0) n.branch[i] = textOf(r, branchLines[i]);
        notes.push_back(std::move(n));
    }
    return notes;
}

// The firm's compliance officer, the same on every note; nothing when PARAMETERS has no row.
std::optional<Note> readOfficer(Session& s) {
    const std::optional<Row> r = s.con3.firstRow("SELECT COMP_OFF_NAME, COMP_OFF_CONT_NO, COMP_OFF_EMAIL FROM " +
                                                 s.table("PARAMETERS") + " LIMIT 1");
    if (!r) return std::nullopt;
    Note officer;
    officer.officer[0] = textOf(*r, "COMP_OFF_NAME");
    officer.officer[1] = textOf(*r, "COMP_OFF_CONT_NO");
    officer.officer[2] = textOf(*r, "COMP_OFF_EMAIL");
    return officer;
}

// The columns a trade line cannot do without: a null there stops the run before anything is saved.
QStringList requiredTradeColumns(const FirmNoteLayout& layout) {
    QStringList columns{"SECURITYNAME", "TRNQTY", "TRADEPRICE", "TRN_BROK", "VALUE", "AMOUNT"};
    for (const Piece& p : layout.tradeLine) {
        if (p.value == NoteValue::NetPrice) {
            columns << "NETPRICE";
            break;
        }
    }
    return columns;
}

// The trade columns by their places in the result.
struct TradeColumns {
    TradeColumns(const Columns& c, const FirmNoteLayout& layout)
        : client(columnIndex(c, "CLIENTCODE")), date(columnIndex(c, "TRADE_DATE")), orderNo(columnIndex(c, "ORDERNO")),
          tradeNo(columnIndex(c, "TRADENO")), time(columnIndex(c, "TRADE_TIME")),
          contract(columnIndex(c, "SECURITYNAME")), side(columnIndex(c, "BUYSALE")), quantity(columnIndex(c, "TRNQTY")),
          price(columnIndex(c, "TRADEPRICE")), netPrice(columnIndex(c, "NETPRICE")),
          brokerage(columnIndex(c, "TRN_BROK")), value(columnIndex(c, "VALUE")), amount(columnIndex(c, "AMOUNT")) {
        if (layout.tradesWithContract) {
            contractQty = columnIndex(c, "COQTY");
            priceUnit = columnIndex(c, "PRICEUNIT");
        }
        for (const QString& name : requiredTradeColumns(layout)) required.emplace_back(columnIndex(c, name), name);
    }

    int client, date, orderNo, tradeNo, time, contract, side, quantity, price, netPrice, brokerage, value, amount;
    int contractQty = -1;
    int priceUnit = -1;
    std::vector<std::pair<int, QString>> required{};
};

// A numeric column as Row::decimal reads it (NULL is 0), without looking its name up.
Decimal numberAt(const Row& r, int column) {
    const QByteArrayView raw = r.bytes(column);
    if (raw.isEmpty()) return {};
    if (const auto d = Decimal::parse(raw)) return *d;
    return r.decimal(r.columns().at(column).name);  // refused with the column's name
}

// A text column into the store without its control characters (see textOf): plain ASCII as it stands.
TextRef storeText(QString& texts, QByteArrayView bytes) {
    const qsizetype at = texts.size();
    const bool plain = std::all_of(bytes.begin(), bytes.end(), [](char b) {
        const auto u = static_cast<unsigned char>(b);
        return u >= 0x20 && u < 0x80;
    });
    if (plain)
        texts.append(QLatin1StringView(bytes.data(), bytes.size()));
    else
        texts.append(withoutControlCharacters(QString::fromUtf8(bytes)));
    return {at, texts.size() - at};
}

// Only the trades of the client-days `noted` holds are kept: a trade no note lists, whatever it lacks, stops nothing.
std::optional<Refusal> readTrades(Session& s, const NoteSelection& selection, const FirmNoteLayout& layout,
                                  const QSet<DayKey>& noted, Trades& trades) {
    QVariantList params{selection.exchange, selection.from, selection.to};
    // An option exercised or assigned at expiry is settled at its value on the expiry bill, whose charges the note
    // carries: the note lists it as a trade. A future's close-out ("CL") is not listed: its value is only money
    // against the position brought forward, which no note lists.
    const QString sql = "SELECT t.CLIENTCODE, " + NoteTradeColumns(layout.tradesWithContract) +
                        NoteTradeSource(s, layout.tradesWithContract) +
                        " WHERE t.EXCHANGE = $1::text AND t.TRADE_DATE BETWEEN $2::date AND $3::date"
                        " AND t.TRADESTATUS IN ('11', '12', 'EX', 'AS')" +
                        clientFilter(selection, "t.CLIENTCODE", params) +
                        " ORDER BY t.CLIENTCODE, t.TRADE_DATE, " + NoteTradeOrder();
    std::optional<Refusal> refusal;
    std::optional<TradeColumns> col;
    // The client-day being read: its trades follow one another, as the statement orders them.
    QByteArray dayClient;
    QByteArray dayDate;
    DayKey key;
    bool dayStarted = false;
    bool dayNoted = false;
    size_t dayFirst = 0;
    const auto endDay = [&] {
        if (dayFirst < trades.list.size()) trades.byDay.insert(key, {dayFirst, trades.list.size()});
        dayFirst = trades.list.size();
    };
    s.con3.forEach(sql, params, [&](const Row& r) {
        if (!col) col.emplace(r.columns(), layout);
        const QByteArrayView client = r.bytes(col->client);
        const QByteArrayView date = r.bytes(col->date);
        if (!dayStarted || client != dayClient || date != dayDate) {
            endDay();
            dayStarted = true;
            dayClient = client.toByteArray();
            dayDate = date.toByteArray();
            key = DayKey{r.text(col->client), r.date(col->date)};
            dayNoted = noted.contains(key);
        }
        if (!dayNoted) return;
        for (const auto& [column, name] : col->required) {
            if (r.isNull(column)) {
                refusal = Refusal{"A trade of client " + key.first + " on " + formDate(key.second) + " has no " +
                                      name + ": no contract note was written.",
                                  "Message", MsgIcon::Information};
                return;
            }
        }
        Trade& t = trades.list.emplace_back();
        t.orderNo = storeText(trades.texts, r.bytes(col->orderNo));
        t.tradeNo = storeText(trades.texts, r.bytes(col->tradeNo));
        t.time = storeText(trades.texts, r.bytes(col->time));
        t.contract = storeText(trades.texts, r.bytes(col->contract));
        t.date = key.second;
        t.sell = r.bytes(col->side) == "SELL";
        t.quantity = numberAt(r, col->quantity);
        t.price = numberAt(r, col->price);
        t.netPrice = numberAt(r, col->netPrice);
        t.brokerage = numberAt(r, col->brokerage);
        t.value = numberAt(r, col->value);
        t.amount = numberAt(r, col->amount);
        if (col->contractQty >= 0 && !r.isNull(col->contractQty)) t.contractQty = numberAt(r, col->contractQty);
        if (col->priceUnit >= 0 && !r.isNull(col->priceUnit)) t.priceUnit = numberAt(r, col->priceUnit);
    });
    endDay();
    return refusal;
}

// The minimum brokerage's top-up and its tax: brokerage a bill charges beyond the trades' own, which every note's
// net takes off, whether its layout prints them or not.
const QStringList kTopUp = {"TOTMINBROK", "STAX_TOTMINBROK"};

// The bill columns a note's net takes off: the layout's, then the top-up.
QStringList deductedColumns(const FirmNoteLayout& layout) {
    QStringList columns = layout.chargesDeducted;
    for (const QString& column : kTopUp)
        if (!columns.contains(column)) columns << column;
    return columns;
}

// The bill columns the layout prints or deducts.
QStringList billColumnsOf(const FirmNoteLayout& layout) {
    QStringList columns = deductedColumns(layout);
    const auto take = [&columns](const std::vector<NoteLine>& lines) {
        for (const NoteLine& line : lines)
            for (const Piece& p : line.pieces)
                if (p.value == NoteValue::BillColumn && !columns.contains(p.text)) columns << p.text;
    };
    for (const auto* lines : {&layout.firstHeader, &layout.continuationHeader, &layout.foot, &layout.shortFoot,
                              &layout.contractTotal, &layout.afterTrades, &layout.charges})
        take(*lines);
    static const QRegularExpression name(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    for (const QString& c : columns)
        if (!name.match(c).hasMatch()) throw std::logic_error("no bill column " + c.toStdString());
    return columns;
}

// The charges of each client-day: the sums over the client's bills of that day, one of each type (the daily
// futures bill, the expiry bill, the option bills), since every trade the note lists is charged on one of them.
// Of two bills of one type, a fault of the data, the first by BILLNO counts.
QHash<DayKey, Row> readBills(Session& s, const NoteSelection& selection, const FirmNoteLayout& layout) {
    QVariantList params{layout.billExchange.isEmpty() ? selection.exchange : layout.billExchange, selection.from,
                        selection.to};
    QString sums;
    for (const QString& column : billColumnsOf(layout)) sums += ", sum(" + column + ") AS " + column;
    const QString sql = "SELECT CLIENTID, BDATE" + sums + " FROM (SELECT DISTINCT ON (CLIENTID, BDATE, BILLTYPE) * FROM " +
                        s.table("COBILL") + " WHERE EXCHANGE = $1::text AND BDATE BETWEEN $2::date AND $3::date" +
                        clientFilter(selection, "CLIENTID", params) +
                        " ORDER BY CLIENTID, BDATE, BILLTYPE, BILLNO) b GROUP BY CLIENTID, BDATE";
    const std::vector<Row> rows = s.con3.rows(sql, params);
    QHash<DayKey, Row> bills;
    if (rows.empty()) return bills;
    const int client = columnIndex(rows.front().columns(), "CLIENTID");
    const int date = columnIndex(rows.front().columns(), "BDATE");
    for (const Row& r : rows) bills.insert(DayKey{r.text(client), r.date(date)}, r);
    return bills;
}

// ---- The text --------------------------------------------------------------------------------------------

Decimal billValue(const Row* bill, const QString& column) {
    return bill ? numberAt(*bill, columnIndex(bill->columns(), column)) : Decimal{};
}

struct Context {
    const FirmNoteLayout& layout;
    const Note& note;
    const Trades& trades;
    const Trade* trade = nullptr;
    const Sums* sums = nullptr;
    const Row* bill = nullptr;
    int pageNumber = 0;
    bool* shortFoot = nullptr;  // set while a line that breaks to the short foot is written
};

// The order number cut and filled to its field, in `made`.
QStringView orderText(const OrderField& f, QStringView orderNo, QString& made) {
    const bool isLong = orderNo.size() > f.longerThan;
    const QStringView kept = !isLong ? orderNo.left(f.shortTake)
                             : f.longKeepsStart ? orderNo.left(f.longTake) : orderNo.right(f.longTake);
    made.truncate(0);
    made.append(kept);
    Lpad(made, isLong ? f.longWidth : f.shortWidth);
    return made;
}

// The text of a value: a view of what the note or the trade holds, or of `made` for a value made here.
QStringView valueText(const Piece& p, const Context& c, QString& made) {
    const Trade* t = c.trade;
    const Sums* sums = c.sums;
    auto needTrade = [&] {
        if (!t) throw std::logic_error("a trade piece outside the trade line of layout " + c.layout.name.toStdString());
    };
    auto needSums = [&] {
        if (!sums) throw std::logic_error("a sum piece before the trades of layout " + c.layout.name.toStdString());
    };
    auto number = [&](const std::optional<Decimal>& d) -> QStringView {
        needTrade();
        return d ? QStringView(made = formNumber(*d)) : QStringView();
    };
    switch (p.value) {
        case NoteValue::Blanks: return made = QString(p.width, QLatin1Char(' '));
        case NoteValue::Literal: return p.text;
        case NoteValue::ContNo: return c.note.contNo;
        case NoteValue::PartyCode: return c.note.partyCode;
        case NoteValue::PartyName: return c.note.partyName;
        case NoteValue::Address1: return c.note.address[0];
        case NoteValue::Address2: return c.note.address[1];
        case NoteValue::Address3: return c.note.address[2];
        case NoteValue::Address4: return c.note.address[3];
        case NoteValue::NoteDate: return made = formDate(c.note.date);
        case NoteValue::TaxNo: return c.note.taxNo;
        case NoteValue::PageNumber: return made = QString::number(c.pageNumber);
        case NoteValue::NameAndCode: return made = c.note.partyName + "  -  " + c.note.partyCode.trimmed();
        case NoteValue::PanLine:
            return c.note.taxNo.isEmpty() ? QStringView() : QStringView(made = ("PAN No. -" + c.note.taxNo).trimmed());
        case NoteValue::PanNumberLine:
            return c.note.taxNo.isEmpty() ? QStringView() : QStringView(made = "PAN No. -" + c.note.taxNo.trimmed());
        case NoteValue::TaxNoTrimmed: return QStringView(c.note.taxNo).trimmed();
        case NoteValue::ShortCode: return c.note.shortCode;
        case NoteValue::City: return c.note.city;
        case NoteValue::PinCode: return c.note.pinCode;
        case NoteValue::OfficerName: return c.note.officer[0];
        case NoteValue::OfficerPhone: return c.note.officer[1];
        case NoteValue::OfficerEmail: return c.note.officer[2];
        case NoteValue::BranchName: return c.note.branch[0];
        case NoteValue::BranchAddress1: return c.note.branch[1];
        case NoteValue::BranchAddress2: return c.note.branch[2];
        case NoteValue::BranchAddress3: return c.note.branch[3];
        case NoteValue::BranchAddress4: return c.note.branch[4];
        case NoteValue::OrderField: needTrade(); return orderText(c.layout.orderField, c.trades.text(t->orderNo), made);
        case NoteValue::OrderNo: needTrade(); return c.trades.text(t->orderNo);
        case NoteValue::TradeNo: needTrade(); return c.trades.text(t->tradeNo);
        case NoteValue::TradeTime: needTrade(); return c.trades.text(t->time);
        case NoteValue::Contract: needTrade(); return c.trades.text(t->contract);
        case NoteValue::TradeDate: needTrade(); return made = formDate(t->date);
        case NoteValue::Side: needTrade(); return t->sell ? u"SELL" : u"BUY";
        case NoteValue::Quantity: needTrade(); return made = formNumber(t->quantity.abs());
        case NoteValue::Price: needTrade(); return made = formAmount(t->price.abs());
        case NoteValue::Value: needTrade(); return made = formAmount(t->value.abs());
        case NoteValue::Brokerage: needTrade(); return made = formAmount(t->brokerage);
        case NoteValue::BrokerageAbs: needTrade(); return made = formAmount(t->brokerage.abs());
        case NoteValue::Amount: needTrade(); return made = formAmount(t->amount.abs());
        case NoteValue::NetPrice: needTrade(); return made = formAmount(t->netPrice.abs());
        case NoteValue::ContractQty: return number(t ? t->contractQty : std::nullopt);
        case NoteValue::PriceUnit: return number(t ? t->priceUnit : std::nullopt);
        case NoteValue::PriceText: needTrade(); return made = formNumber(t->price);
        case NoteValue::ValueText: needTrade(); return made = formNumber(t->value);
        case NoteValue::BrokerageText: needTrade(); return made = formNumber(t->brokerage);
        case NoteValue::AmountText: needTrade(); return made = formNumber(t->amount);
        case NoteValue::ContractBuyQuantity: needSums(); return made = formNumber(sums->contractBuyQuantity);
        case NoteValue::ContractBuyAmount: needSums(); return made = formNumber(sums->contractBuyAmount);
        case NoteValue::ContractSellQuantity: needSums(); return made = formNumber(sums->contractSellQuantity);
        case NoteValue::ContractSellAmount: needSums(); return made = formNumber(sums->contractSellAmount);
        case NoteValue::BuyQuantity: needSums(); return made = formNumber(sums->buyQuantity);
        case NoteValue::BuyAmount: needSums(); return made = formNumber(sums->buyAmount);
        case NoteValue::SellQuantity: needSums(); return made = formNumber(sums->sellQuantity);
        case NoteValue::SellAmount: needSums(); return made = formNumber(sums->sellAmount);
        case NoteValue::BrokerageSum: needSums(); return made = formNumber(sums->brokerage);
        case NoteValue::TradeDifference: needSums(); return made = formNumber(sums->difference);
        case NoteValue::NetAmount: needSums(); return made = formNumber(sums->net);
        case NoteValue::TotalQuantity: needSums(); return made = formNumber(sums->buyQuantity + sums->sellQuantity);
        case NoteValue::BillColumn: return made = formNumber(billValue(c.bill, p.text));
    }
    return {};
}

// A piece written where the writer stands: its value cut and padded as the piece says, blanks for the other
// side's half.
void writePiece(FormWriter& w, const Piece& p, const Context& c, QString& made) {
    const bool otherSide = c.trade && ((p.half == Half::Buy && c.trade->sell) || (p.half == Half::Sell && !c.trade->sell));
    if (otherSide || p.value == NoteValue::Blanks) {
        w.skip(p.width);
        return;
    }
    QStringView text = valueText(p, c, made);
    if (p.trim) text = text.trimmed();
    if (p.from > 0) text = text.mid(p.from - 1);
    if (p.first > 0) text = text.left(p.first);
    if (p.last > 0) text = text.right(p.last);
    const int fill = p.pad == Pad::None ? 0 : p.width - static_cast<int>(text.size());
    if (p.pad == Pad::Front) w.skip(fill);
    w.text(text);
    if (p.pad == Pad::End) w.skip(fill);
}

void writePieces(FormWriter& w, const std::vector<Piece>& pieces, const Context& c) {
    QString made;
    for (const Piece& p : pieces) writePiece(w, p, c, made);
}

// Header and foot lines: written on the page, never counted.
void writeFixedLines(FormWriter& w, const std::vector<NoteLine>& lines, const Context& c) {
    for (const NoteLine& l : lines) {
        if (l.emptyLines > 0) {
            w.endLine(l.emptyLines);
            continue;
        }
        writePieces(w, l.pieces, c);
        w.endLine();
    }
}

void writeBodyLines(FormPageFrame& frame, const std::vector<NoteLine>& lines, const Context& c) {
    for (const NoteLine& l : lines) {
        if (c.shortFoot) *c.shortFoot = l.shortFoot;
        if (l.emptyLines > 0) {
            frame.blankLines(l.emptyLines, l.count);
        } else {
            writePieces(frame.writer(), l.pieces, c);
            frame.endLine(l.count);
        }
        if (c.shortFoot) *c.shortFoot = false;
    }
}

void writeNote(FormWriter& w, const FirmNoteLayout& layout, const Note& note, const Trades& trades,
               std::pair<size_t, size_t> range, const Row* bill) {
    bool shortFoot = false;
    Context fixed{layout, note, trades};
    fixed.shortFoot = &shortFoot;
    FormPageShape shape;
    shape.bodyLimit = layout.bodyLimit;
    shape.topBlankLines = layout.topBlankLines;
    shape.header = [&](FormWriter& out, bool continuation, int page) {
        Context c = fixed;
        c.pageNumber = page;
        writeFixedLines(out, continuation ? layout.continuationHeader : layout.firstHeader, c);
    };
    shape.foot = [&](FormWriter& out, int page) {
        Context c = fixed;
        c.pageNumber = page;
        writeFixedLines(out, shortFoot && !layout.shortFoot.empty() ? layout.shortFoot : layout.foot, c);
    };
    FormPageFrame frame(w, shape);
    frame.beginDocument();

    // A total is the sum of the figures printed above it, so each trade adds what its line shows.
    const PrintedAtPaisa printed = printedAtPaisa(layout);
    Sums sums;
    const Trade* previous = nullptr;
    for (size_t i = range.first; i < range.second; ++i) {
        const Trade& t = trades.list[i];
        if (previous && trades.text(t.contract) != trades.text(previous->contract) && !layout.contractTotal.empty()) {
            Context c = fixed;
            c.sums = &sums;
            c.pageNumber = frame.pageNumber();
            writeBodyLines(frame, layout.contractTotal, c);
            sums.startContract();
        }
        previous = &t;
        Context c = fixed;
        c.trade = &t;
        c.pageNumber = frame.pageNumber();
        writePieces(w, layout.tradeLine, c);
        sums.add(t, atPaisa(t.amount, printed.amount), atPaisa(t.brokerage, printed.brokerage));
        frame.endLine();
    }
    // The sales' amounts less the purchases', each with its sign: a sale whose brokerage passes its value is
    // money the client pays, not money paid out (the absolute sums turned that pay-in into a payout).
    sums.difference = sums.sellSigned + sums.buySigned;
    sums.net = sums.difference;
    for (const QString& column : deductedColumns(layout)) sums.net -= billValue(bill, column);

    Context c = fixed;
    c.sums = &sums;
    c.bill = bill;
    c.pageNumber = frame.pageNumber();
    writeBodyLines(frame, layout.afterTrades, c);
    if (bill) {
        c.pageNumber = frame.pageNumber();
        writeBodyLines(frame, layout.charges, c);
    }
    frame.endDocument(layout.extraStep);
}

}  // namespace

QByteArray FirmNotesText(Session& s, const NoteSelection& selection, const FirmNoteLayout& layout,
                         std::optional<Refusal>* refusal, QStringList* leftOut, qsizetype* notes) {
    RunData data;
    // The run's statements read one committed state: a bill posted beside it shows wholly or not at all.
    ReadSnapshot snapshot(s.con3);
    std::optional<Note> officer;
    if (layout.complianceOfficer) {
        officer = readOfficer(s);
        if (!officer) {
            if (refusal)
                *refusal = Refusal{"The firm's PARAMETERS have no row to give the compliance officer: no contract "
                                   "note was written.", "Message", MsgIcon::Information};
            return {};
        }
    }
    data.notes = readNotes(s, selection, layout, data.leftOut);
    if (officer)
        for (Note& n : data.notes) std::copy(std::begin(officer->officer), std::end(officer->officer), n.officer);
    QSet<DayKey> noted;
    for (const Note& n : data.notes) noted.insert(DayKey{n.key, n.date});
    if (auto refused = readTrades(s, selection, layout, noted, data.trades)) {
        if (refusal) *refusal = refused;
        return {};
    }
    data.bills = readBills(s, selection, layout);
    snapshot.done();
    if (leftOut) *leftOut = data.leftOut;
    if (notes) *notes = static_cast<qsizetype>(data.notes.size());

    FormWriter w;
    // The condensed codes written where they stand, first and last: the writer's setCondensed would copy the
    // whole finished text to put them around it.
    if (layout.condensed) w.code({&printer_code::kCondensedOn, 1});
    for (const Note& note : data.notes) {
        const DayKey key{note.key, note.date};
        const auto bill = data.bills.constFind(key);
        writeNote(w, layout, note, data.trades, data.trades.byDay.value(key),
                  bill == data.bills.constEnd() ? nullptr : &bill.value());
    }
    if (layout.condensed) w.code({&printer_code::kCondensedOff, 1});
    return w.bytes();
}

LayoutResult RunFirmNotes(Session& s, const NoteSelection& selection, const FirmNoteLayout& layout) {
    LayoutResult result;
    std::optional<Refusal> refusal;
    QStringList leftOut;
    qsizetype notes = 0;
    const QByteArray text = FirmNotesText(s, selection, layout, &refusal, &leftOut, &notes);
    if (refusal) {
        result.refusal = refusal;
        return result;
    }
    // An empty file under the success message (and then printed) reads as notes made.
    if (notes == 0) {
        QString why = "No contract note for " + selection.exchange + " from " + formDate(selection.from) + " to " +
                      formDate(selection.to) + ": report.txt was not written.";
        if (!leftOut.isEmpty())
            why += "\nThese clients have no settings for " + selection.exchange + ": " + leftOut.join(", ");
        result.refusal = Refusal{why, "Message", MsgIcon::Information};
        return result;
    }
    QString error;
    if (!writeFileAtomically(reportTextPath(), text, &error)) throw std::runtime_error(error.toStdString());
    result.reportTextWritten = true;
    result.message = kNotesGenerated;
    result.startPrintScript = layout.printScript;
    if (!leftOut.isEmpty())
        result.notice = "These clients have no settings for " + selection.exchange +
                        " and got no contract note: " + leftOut.join(", ");
    return result;
}

QHash<QString, FirmLayout> builtInFirmLayouts() {
    using Table = const FirmNoteLayout& (*)();
    const std::pair<const char*, Table> tables[] = {
        {"JOV", jovLayout},
        {"VUNE", vuneLayout},
        {"YUXPEL", yuxpelLayout},
        {"KTVARN_MCX", ktvarnMcxLayout},
        {"KTVARN_NCDEX", ktvarnNcdexLayout},
        {"MDZEFORT", mdzefortLayout},
        {"FELSIN", felsinLayout},
        {"ZEQ", zeqLayout},
        {"FELSIN_NCDEX", felsinNcdexLayout},
        {"ZQ_NCDEX", zqNcdexLayout},
        {"ZQ_MCX", zqMcxLayout},
        {"WEZ", wezLayout},
        {"GARNO", garnoLayout},
        {"VOQEL", voqelLayout},
    };
    QHash<QString, FirmLayout> built;
    for (const auto& [name, table] : tables)
        built.insert(name, [table](Session& s, const NoteSelection& selection) {
            return RunFirmNotes(s, selection, table());
        });
    return built;
}

}  // namespace tarvex::contract_notes
