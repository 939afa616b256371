#include "trades/ncdex_import.h"

#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "masters/contracts.h"
#include "masters/held_keys.h"
#include "platform/identifiers.h"
#include "platform/session.h"
#include "trades/readers/readers.h"

#include <QSet>

#include <map>

#include <stdexcept>

namespace tarvex::trades {

namespace {

constexpr const char* kExchange = "NCDEX";
constexpr int kSideFields = 12;    // the two side markers
constexpr int kWriterFields = 36;  // a side's user id, order number and client id

// Where a side's own values stand on the line.
struct Side {
    int branch, user, order, client;
    bool purchase;
};
constexpr Side kBuy{16, 30, 32, 34, true};
constexpr Side kSale{19, 31, 33, 35, false};

const QStringList& bookColumns() {
    static const QStringList columns{"TRADENO",   "TRADE_DATE", "INSTRUMENT_TYPE", "SYMBOL",       "EXPIRYDATE",
                                     "STRIKEPRICE", "OPTIONTYPE", "TRADEPRICE",    "TRADE_TIME",   "TRN_QTY",
                                     "BRANCHID",  "USERID",     "ORDERNO",         "ORGCLIENTID",  "CLIENTCODE",
                                     "SECURITYNAME", "BOOKTYPE", "BOOKTYPENAME",   "MKT_TYPE",     "OPENCLOSFLAG",
                                     "EXCHANGE",  "NETPRICE"};
    return columns;
}

QDate dayOf(const QString& text, const char* what, QStringList& errors) {
    return readers::date(text, DateMask::DD_MON_YYYY_D, what, errors);
}

BookRow sideRow(const QStringList& f, const Side& side, const QString& clientCode, QStringList& errors) {
    BookRow r;
    r.tradeNo = readers::tradeNumber(f[0].mid(8), errors);
    r.tradeDate = dayOf(f[1], "trade date", errors);
    r.instrumentType = f[4];
    r.symbol = f[5];
    r.expiryDate = dayOf(f[6], "expiry date", errors);
    // An empty strike is none, as the book's empty number is.
    if (!f[7].trimmed().isEmpty()) r.strikePrice = readers::price(f[7], "strike price", errors);
    r.optionType = f[8];
    r.tradePrice = readers::price(f[12], "price", errors);
    r.netPrice = r.tradePrice;
    r.tradeTime = f[13].mid(11);
    const Decimal quantity = readers::price(f[14], "quantity", errors);
    r.qty = side.purchase ? quantity : -quantity;
    r.branchId = f[side.branch];
    r.userId = f[side.user];
    // An absent order number stays absent.
    if (!f[side.order].trimmed().isEmpty()) r.orderNo = readers::price(f[side.order], "order number", errors);
    r.orgClientId = f[side.client];
    r.clientCode = clientCode;
    r.securityName = f[4] + f[5] + f[6].mid(0, 2) + f[6].mid(3, 3) + f[6].mid(7, 4);
    r.exchange = kExchange;
    return r;
}

// A side of a line, before its client is known.
struct FoundSide {
    size_t line;
    const Side* side;
};

// A side is one exchange trade's buy or sale under its user: its day, trade number, side and user id.
QString sideKey(const QDate& day, const QString& tradeNo, QChar side, const QString& user) {
    return day.toString(Qt::ISODate) + '|' + tradeNo + '|' + side + '|' + user;
}

// The sides the book holds already (the file, or part of it, read before) and those the file repeats are left
// out, so that reading a file again books nothing twice; returns how many were left out. Runs under the import
// lock, inside the transaction that writes the rest.
int dropBookedSides(Session& s, const std::vector<ExchangeDay>& days, std::vector<BookRow>& rows) {
    QStringList dates;
    for (const ExchangeDay& d : days) dates << d.day.toString(Qt::ISODate);
    QSet<QString> seen;
    for (const Row& r : s.con3.rows("SELECT TRADE_DATE, TRADENO::text, CASE WHEN TRN_QTY < 0 THEN '-' ELSE '+' END,"
                                        " COALESCE(USERID, '') FROM " + s.table("COTRNMAST") +
                                        " WHERE EXCHANGE = $1::text AND TRADE_DATE = ANY($2::text[]::date[])"
                                        " AND TRADENO IS NOT NULL",
                                    {QString(kExchange), TextArrayParameter(dates)}))
        seen.insert(sideKey(r.date(0), r.text(1), r.text(2).front(), r.text(3)));
    const size_t before = rows.size();
    std::erase_if(rows, [&](const BookRow& r) {
        const QString key = sideKey(r.tradeDate, r.tradeNo, r.qty.isNegative() ? u'-' : u'+', r.userId);
        if (seen.contains(key)) return true;
        seen.insert(key);
        return false;
    });
    return static_cast<int>(before - rows.size());
}

// The sides a line holds, read without error; nothing for a line without a side or one that cannot be read.
std::optional<std::vector<BookRow>> sidesOf(const QStringList& f) {
    if (f.size() < kSideFields) return std::nullopt;
    std::vector<BookRow> rows;
    QStringList errors;
    for (const Side* side : {&kBuy, &kSale}) {
        if (f[side->purchase ? 10 : 11].isEmpty()) continue;
        if (f.size() < kWriterFields) return std::nullopt;
        rows.push_back(sideRow(f, *side, {}, errors));
    }
    if (rows.empty() || !errors.isEmpty()) return std::nullopt;
    return rows;
}

}  // namespace

BookRow ncdex_buy(const QStringList& fields, const QString& clientCode, QStringList& errors) {
    return sideRow(fields, kBuy, clientCode, errors);
}

BookRow ncdex_sale(const QStringList& fields, const QString& clientCode, QStringList& errors) {
    return sideRow(fields, kSale, clientCode, errors);
}

ImportResult NCDEXImport(Session& s, const ImportRequest& request, ImportProgress& progress) {
    if (request.file.trimmed().isEmpty()) return RefusedImport("Specify the file to import.", "Information");
    if (!isDateText(request.tradeDate)) return RefusedImport("Invalid Date", "Validate");
    const QDate day = QDate::fromString(request.tradeDate, kDateFormat);
    if (DataLocked(s, day, request.userId, kExchange)) return RefusedImport(kDataLockedMessage, "Validate", MsgIcon::Critical);
    if (auto refusal = RefuseBilledDay(s, kExchange, day, request.afterBilling)) return *refusal;

    QStringList codes;
    for (const Row& r : s.con3.rows("SELECT DISTINCT BRANCHCODE FROM " + s.table("COBRANCHFILE") +
                                        " WHERE RECORDTYPE = 'A' AND EXCHANGE = $1::text ORDER BY 1",
                                    {QString(kExchange)}))
        codes << r.text(0);

    std::optional<TradeFileLines> file;
    try {
        file.emplace(ReadTradeFileLines(request.file));
    } catch (const std::runtime_error& e) {
        return RefusedImport(QString::fromStdString(e.what()), "Message");
    }
    progress.step("Importing From File");
    std::vector<QStringList> lines(file->size());
    bool anyLine = false;
    for (size_t i = 0; i < file->size(); ++i) {
        // A sheet's empty row, saved as its separators alone, holds no side, as an empty line holds none.
        if (file->holdsNothing(i)) continue;
        lines[i] = SplitFields(file->text(i));
        anyLine = true;
    }
    if (!anyLine) return RefusedImport("The file " + request.file + " holds no trade lines; nothing was imported.", "Message");

    // The sides in the order the reader finds them: the file once, or once for each "A" code.
    QStringList errors;
    const auto lineError = [&](size_t i, const QString& reason) {
        errors << QString("Line %1: %2").arg(file->number(i)).arg(reason);
    };
    std::vector<FoundSide> sides;
    bool anySide = false;  // of any user: a file of another layout has no side markers
    // A short line is told once, on the first reading.
    const auto takeSides = [&](const QString* code) {
        const bool firstReading = !code || code == &codes.front();
        for (size_t i = 0; i < lines.size(); ++i) {
            const QStringList& f = lines[i];
            if (f.isEmpty()) continue;
            if (f.size() < kSideFields) {
                if (firstReading) lineError(i, QString("the line has %1 fields, a line at least %2").arg(f.size()).arg(kSideFields));
                continue;
            }
            for (const Side* side : {&kBuy, &kSale}) {
                if (f[side->purchase ? 10 : 11].isEmpty()) continue;
                if (f.size() < kWriterFields) {
                    if (firstReading)
                        lineError(i, QString("the line has %1 fields, a line with a side at least %2").arg(f.size()).arg(kWriterFields));
                    break;
                }
                anySide = true;
                if (!code || f[side->user] == *code) sides.push_back({i, side});
            }
        }
    };
    if (codes.isEmpty()) {
        // Only the first line's date is tested, and only where the file has no "A" codes.
        const QStringList& first = *std::find_if(lines.begin(), lines.end(), [](const QStringList& f) { return !f.isEmpty(); });
        if (first.size() > 1)
            if (const std::optional<QDate> fileDay = ParseFileDate(first[1], DateMask::DD_MON_YYYY_D); fileDay && *fileDay != day)
                return RefusedImport("File Doesn't belong to given date", "Message");
        takeSides(nullptr);
    } else {
        for (const QString& code : codes) takeSides(&code);
    }

    if (errors.isEmpty() && !anySide) return RefusedImport(NoTradeLinesMessage(request.file), "Message");
    // A number written with its thousands ("1,000") is cut into fields and moves every field after it: the quantity,
    // the users, the orders and the clients. Side lines differ in width as a spreadsheet writes them (some out to the
    // sheet's last column, others ending at their last cell), so a line is refused only where it fills more fields
    // than most side lines and the number put back whole makes it read as other sides. Of two counts as common, the
    // smaller.
    const auto usual = [&](const auto& count) {
        std::map<qsizetype, int> linesOf;
        for (const QStringList& f : lines)
            if (sidesOf(f)) ++linesOf[count(f)];
        qsizetype n = 0;
        int most = 0;
        for (const auto& [width, sideLines] : linesOf)
            if (sideLines > most) n = width, most = sideLines;
        return n;
    };
    const auto filled = [](const QStringList& f) { return static_cast<qsizetype>(FilledFields(f)); };
    const qsizetype usualFields = usual([](const QStringList& f) { return f.size(); }), usualFilled = usual(filled);
    for (size_t i = 0; i < lines.size() && usualFields > 0; ++i) {
        const QStringList& f = lines[i];
        if (filled(f) <= usualFilled) continue;
        const std::optional<std::vector<BookRow>> asRead = sidesOf(f);
        const std::optional<QString> number =
            ThousandsCut(f, static_cast<int>(filled(f) - usualFilled), [&](const QStringList& joined) {
                const std::optional<std::vector<BookRow>> read = sidesOf(joined);
                return read && read != asRead;
            });
        if (!number) continue;
        if (f.size() > usualFields)
            lineError(i, QString("the line has %1 fields where the file's other side lines have %2: a number written"
                                 " with a thousands separator, or a text with a comma, moves every field after it")
                             .arg(f.size())
                             .arg(usualFields));
        else
            lineError(i, QString("%1 is a number written with a thousands separator, which cuts it into fields and"
                                 " moves every field after it")
                             .arg(*number));
    }

    QSet<QString> clientIds;
    for (const FoundSide& f : sides) clientIds.insert(lines[f.line][f.side->client]);
    QSet<QString> accounts;
    for (const Row& r : s.con3.rows("SELECT PAR_CODE FROM " + s.table("PARTYMST") + " WHERE PAR_CODE = ANY($1::text[])",
                                    {TextArrayParameter(QStringList(clientIds.begin(), clientIds.end()))}))
        accounts.insert(r.text(0));
    std::vector<BookRow> rows;
    rows.reserve(sides.size());
    for (const FoundSide& f : sides) {
        const QStringList& fields = lines[f.line];
        const QString& id = fields[f.side->client];
        const QString client = accounts.contains(id) ? id : QString();
        QStringList reasons;
        rows.push_back(f.side->purchase ? ncdex_buy(fields, client, reasons) : ncdex_sale(fields, client, reasons));
        for (const QString& reason : reasons) lineError(f.line, reason);
    }
    if (errors.isEmpty()) {
        const BookWidths widths(s);
        for (size_t i = 0; i < rows.size(); ++i) widths.check(rows[i], file->number(sides[i].line), errors);
    }
    if (errors.isEmpty()) {
        HeldCharacters held(s.con3);
        if (!held.holdsAll())
            for (size_t i = 0; i < rows.size(); ++i) CheckHeldCharacters(held, rows[i], file->number(sides[i].line), errors);
    }
    if (!errors.isEmpty()) {
        errors.removeDuplicates();
        ImportResult r = RefusedImport(kUnreadableLinesMessage, "Message");
        r.lineErrors = errors;
        return r;
    }

    // The days the rows book, shared with the day's other writers and never with a bill posting of them, from
    // before the transaction to after its commit.
    std::vector<ExchangeDay> days{{kExchange, day}};
    for (const BookRow& r : rows)
        if (std::none_of(days.begin(), days.end(), [&](const ExchangeDay& d) { return d.day == r.tradeDate; }))
            days.push_back({kExchange, r.tradeDate});
    const DayLock dayLock(s, DayUse::Trades, days, "Trade Import");
    if (!dayLock.held()) return RefusedImport(dayLock.refusal(), "Message");
    // Under the days' lock, which a change of the lock date takes too: a date set while the file was read is found.
    if (auto refusal = RefuseLockedDays(s, days, day, request.userId)) return *refusal;
    // A posting of the day may have ended while the file was read; none can begin now. A billed day of a line of
    // another date refuses the file: the user agreed to the window's day alone.
    for (const ExchangeDay& d : days)
        if (auto refusal = RefuseBilledDay(s, kExchange, d.day, request.afterBilling && d.day == day)) return *refusal;

    Transaction tx(s.con3);
    // The company's one import at a time, for as long as the transaction lasts.
    if (!s.con3.scalar("SELECT pg_try_advisory_xact_lock(hashtextextended($1::text, 0))", {ImportLockKey(s)}).toBool())
        return RefusedImport(kImportRunningMessage, "Message");
    // The contracts and the accounts the rows name are held to the commit, so that a deletion waits and then
    // finds the trades; an account deleted since the file was read takes none.
    ShareContractNames(s, {kExchange});
    QStringList clients;
    for (const BookRow& r : rows) clients << r.clientCode;
    const QSet<QString> held = HoldAccounts(s, clients);
    for (BookRow& r : rows)
        if (!held.contains(r.clientCode)) r.clientCode.clear();
    const int rejected = dropBookedSides(s, days, rows);
    progress.step("Transferring to Main");
    const RowCopy copy(bookColumns());
    s.con3.copyInBinaryPieces(s.table("COTRNMAST"), bookColumns(), rows.size(), [&](CopyRows& out, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) copy.append(rows[i], out);
    });
    if (progress.cancelled()) return RefusedImport(kCancelledMessage, "Message");
    tx.commit();

    ImportResult result;
    result.completed = true;
    result.staged = static_cast<int>(rows.size());
    result.rejected = rejected;
    for (const BookRow& r : rows)
        if (r.clientCode.isEmpty()) ++result.withoutClient;
    progress.counts(result.staged, result.rejected);
    result.message = kNcdexImportedMessage + WithoutClientNote(result.withoutClient);
    result.caption = applicationTitle();
    result.icon = MsgIcon::None;
    return result;
}

}  // namespace tarvex::trades
