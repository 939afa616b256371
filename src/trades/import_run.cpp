#include "trades/import_run.h"

#include "common/data_lock.h"
#include "common/column_widths.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/error_reporter.h"
#include "masters/contracts.h"
#include "masters/held_keys.h"
#include "platform/distinct_texts.h"
#include "platform/identifiers.h"
#include "platform/ordered_work.h"
#include "platform/session.h"
#include "platform/text_pool.h"
#include "trades/client_mapping.h"
#include "trades/ncdex_import.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <thread>

namespace tarvex::trades {

ImportResult RefusedImport(const QString& message, const QString& caption, MsgIcon icon) {
    ImportResult r;
    r.message = message;
    r.caption = caption;
    r.icon = icon;
    return r;
}

ImportResult FailedImport(const Session& s, const DbError& error) {
    if (IsCollision(error)) return RefusedImport(CollisionMessage(), "Message");
    if (error.isConnectionFailure()) return RefusedImport(ConnectionFailureMessage(s), "Validate");
    return RefusedImport(error.isMoreThanOneRow() ? QString("Duplicate Entry Exist in Data!") : error.text(), "Error",
                         MsgIcon::Critical);
}

namespace {

// Lines parsed by one thread at a time. The bar moves as parsed pieces come back in order, so a file is read in
// about a hundred pieces (with a few large ones every thread finished its first piece at about the same time, and
// the bar stood still for most of the read); a piece is never so small that its own cost shows.
constexpr size_t kReadSteps = 100;
constexpr size_t kMinLinesPerPiece = 2000;
constexpr size_t kLegsPerTest = 50000;

size_t LinesPerPiece(size_t lines) { return std::max(kMinLinesPerPiece, (lines + kReadSteps - 1) / kReadSteps); }

struct Cancelled {};

// The file's lines as a SHA-256 digest in hex: its empty lines, line ends and byte-order mark left out, so that the
// same file saved again by an editor or a mail program is still the same file.
QString FileDigest(const TradeFileLines& lines) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines.isEmpty(i)) continue;
        hash.addData(lines.bytes(i));
        hash.addData(QByteArrayView("\n"));
    }
    return QString::fromLatin1(hash.result().toHex());
}

// The staging table's duplicate key, read in place from its row: the order number (an absent one matching only
// another absent one) and the signed quantity, with the trade number and the time where the test names them,
// compared as numbers.
struct DuplicateKey {
    const BookRow* row;
    DuplicateTest test;
};
bool comparesTradeNo(DuplicateTest test) { return test != DuplicateTest::StagedOrderAndQty; }
bool comparesTime(DuplicateTest test) { return test == DuplicateTest::StagedKey; }
bool operator==(const DuplicateKey& a, const DuplicateKey& b) {
    const BookRow& x = *a.row;
    const BookRow& y = *b.row;
    if (x.orderNo != y.orderNo || x.qty != y.qty) return false;
    if (comparesTradeNo(a.test) && x.tradeNo != y.tradeNo) return false;
    return !comparesTime(a.test) || x.tradeTime == y.tradeTime;
}
size_t qHash(const DuplicateKey& k, size_t seed = 0) {
    const BookRow& r = *k.row;
    size_t h = qHashMulti(seed, r.orderNo.has_value(), r.orderNo.value_or(Decimal()), r.qty);
    if (comparesTradeNo(k.test)) h = qHashMulti(h, r.tradeNo);
    if (comparesTime(k.test)) h = qHashMulti(h, r.tradeTime);
    return h;
}

// A day's row staged when the time was read otherwise ("0:15:32" of "15-01-2010 10:15:32") is the trade of the leg
// read so then: it takes the leg's time for the test, so a file imported again books nothing twice.
void takeEarlierTimes(std::deque<BookRow>& staged, const std::vector<PreTrade*>& legs, DuplicateTest test) {
    std::deque<BookRow> earlier;
    QHash<DuplicateKey, const QString*> timeOf;
    for (const PreTrade* t : legs) {
        if (!t->earlierTime) continue;
        BookRow& b = earlier.emplace_back();
        b.tradeNo = t->row.tradeNo;
        b.orderNo = t->row.orderNo;
        b.qty = t->row.qty;
        b.tradeTime = *t->earlierTime;
        const DuplicateKey key{&b, test};
        if (!timeOf.contains(key)) timeOf.insert(key, &t->row.tradeTime);
    }
    if (timeOf.isEmpty()) return;
    for (BookRow& b : staged)
        if (const auto found = timeOf.constFind(DuplicateKey{&b, test}); found != timeOf.cend()) b.tradeTime = **found;
}

// `count` numbers of the sequence, drawn in one statement in whatever order the server hands them and sorted here,
// so that client rows, written first, have the lower ones.
std::vector<long long> DrawSerials(const Db& db, const QString& sequence, size_t count) {
    const QString serials = db.scalarText("SELECT string_agg(nextval($1::regclass)::text, ',') FROM generate_series(1, $2::int)",
                                          {sequence, static_cast<qlonglong>(count)});
    std::vector<long long> numbers;
    numbers.reserve(count);
    long long value = 0;
    for (const QChar c : serials) {
        if (c == u',') {
            numbers.push_back(value);
            value = 0;
        } else {
            value = value * 10 + (c.unicode() - u'0');
        }
    }
    if (!serials.isEmpty()) numbers.push_back(value);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Texts written into the program hold no memory of their own and stay; a client code that is the file's own code,
// as most are, takes the file code's pooled copy without a second look-up.
void internTexts(TextPool& pool, BookRow& r) {
    const bool fileClient = r.clientCode.data_ptr().isSharedWith(r.orgClientId.data_ptr()) &&
                            r.clientCode.constData() == r.orgClientId.constData() &&
                            r.clientCode.size() == r.orgClientId.size();
    for (QString* s : {&r.instrumentType, &r.symbol, &r.securityName, &r.tradeTime, &r.userId, &r.orgClientId,
                       &r.exchange, &r.tmid, &r.ctclId, &r.tradeStatus, &r.optionType, &r.branchId, &r.buySellInd})
        if (s->data_ptr().isMutable()) pool.intern(*s);
    if (fileClient)
        r.clientCode = r.orgClientId;
    else if (r.clientCode.data_ptr().isMutable())
        pool.intern(r.clientCode);
}

// Every progress text of a run, by step: as a row-by-row reader shows it, as a scratch-table reader does, and as
// the NEO export does; with numbered pro-client texts where the reader numbers them.
struct StepTexts {
    ImportStep step;
    const char* rowByRow;
    const char* scratchTable;
    const char* neo;
    const char* numbered;  // in place of the others, with numbered pro-client texts
};
constexpr StepTexts kStepTexts[] = {
    {ImportStep::ReadingFile, "Importing From File", "", "", nullptr},
    {ImportStep::Clients, "Updating Clients", "Updating Clients", "Updating Code", nullptr},
    {ImportStep::ProClientByCtclId, "Updating Pro Client", "Updating Pro Client", "", "Updating Pro Client 1"},
    {ImportStep::ProClientByUserId, "Updating Pro Client", "Updating Pro Client", "", "Updating Pro Client 2"},
    {ImportStep::ProClientCode, "Updating Pro Client", "Updating Pro Client", "", "Updating Pro Client"},
    {ImportStep::Multiplier, "Updating Multiplier", "Updating Multiplier", "", nullptr},
    {ImportStep::Brokerage, "Calculating Brokerage", "Calculating Brokerage", "Calculating Brokerage", nullptr},
    {ImportStep::Transfer, "Transferring to Main", "Transferring to Main", "Transferring to Main", nullptr},
    {ImportStep::MirrorRows, "Importing Exchange Trades", "Importing Exchange Trades", "Importing Exchange Trades", nullptr},
};

class Run {
public:
    Run(Session& s, const Reader& reader, const ImportRequest& request, ImportProgress& progress,
        const ImportServices& services)
        : s_(s), reader_(reader), set_(reader.settings), req_(request), progress_(progress),
          openStaging_(services.staging), pricer_(services.brokerage) {}
    // A million legs are freed side by side too.
    ~Run() {
        InPieces(parsed_.size(), 1, [this](size_t begin, size_t) { std::vector<ParsedLine>().swap(parsed_[begin]); });
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    ImportResult run();

private:
    void checkCancel() const {
        if (progress_.cancelled()) throw Cancelled{};
    }
    void step(ImportStep at) {
        checkCancel();
        const QString text = StepText(set_, at);
        if (!text.isEmpty()) progress_.step(text);
    }
    std::optional<ImportResult> readFile();
    void checkColumnWidths();
    void checkCharacters();
    struct LineFields {
        int line, fields, filled;
        bool trade;  // the line holds a trade of the layout
    };
    void refuseMovedLines(const TradeFileLines& lines, const std::vector<LineFields>& lineFields);
    std::optional<QString> movedByThousands(const QString& text, int commas) const;
    void passOver(int line, const QString& why) { result_.passedOver << QString("Line %1: %2").arg(line).arg(why); }
    void removeUnfinishedRuns();
    void createStagingTable();
    void makeStagingTable(const Db& db) const;
    void indexStagingTable(const Db& db) const;
    void readMasters();
    void holdAccounts(const QSet<QString>& fileCodes);
    void stageLegs();
    void applyFirmRule(const FirmRule* rule);
    void priceBrokerage();
    void drawSerialsAlongside();
    void writeRows();
    QStringList disabledClients();
    std::vector<ImportResult::MissingContract> missingContracts();
    std::optional<ImportResult> missingMasters();
    std::optional<ImportResult> missingExpiries() const;
    bool lineOfTheExchange(const QString& lineExchange) const {
        return exchange_ == "DGCX" ? lineExchange.isEmpty() || lineExchange == "DGCX" : lineExchange != "DGCX";
    }
    void mapSymbols();
    std::optional<ImportResult> collectClosingPrices();
    void replaceClosingPrices();

    Session& s_;
    const Reader& reader_;
    const ReaderSettings& set_;
    const ImportRequest& req_;
    ImportProgress& progress_;
    const ConnectionOpener& openStaging_;
    const BrokeragePricer& pricer_;
    long long runId_ = 0;
    bool newStaging_ = false;  // the day's staging table is made by this run
    std::future<std::vector<long long>> serials_;  // the book rows' serials, drawn alongside the last steps
    bool sawTheDay_ = false;  // a line of the trade date was read
    int linesRead_ = 0, tradeLines_ = 0;  // non-empty lines read; lines that held a trade the run takes
    int fileLines_ = 0;                   // the file's lines, for the bar
    QDate day_;
    QString exchange_, staging_, stagingSql_;
    QString fileDigest_;  // with the same-file test: the file's content as a digest, recorded with the run
    std::vector<std::vector<ParsedLine>> parsed_;  // the file's lines as read, a piece at a time
    IndirectList<PreTrade> legs_;                  // the legs of parsed_ taken, then staged
    struct ClosingPrice {
        QString contract;
        Decimal price;
        QDate expiry;
    };
    std::vector<ClosingPrice> closingPrices_;  // distinct, in the sheet's order
    ImportMasters masters_;
    ImportResult result_;
};

std::optional<ImportResult> Run::readFile() {
    std::optional<TradeFileLines> file;
    try {
        file.emplace(ReadTradeFileLines(req_.file));
    } catch (const std::runtime_error& e) {
        return RefusedImport(QString::fromStdString(e.what()), "Message");
    }
    const TradeFileLines& lines = *file;
    if (set_.duplicates == DuplicateTest::SameFile) fileDigest_ = FileDigest(lines);
    fileLines_ = static_cast<int>(lines.size());
    checkCancel();
    // Lines are parsed a piece at a time on every core (a reader is a pure function of its line), each leg made
    // ready and judged there as far as its line alone tells, and taken here in the file's order as the pieces come
    // back: this thread then touches no leg it does not keep.
    const size_t from = static_cast<size_t>(std::max(0, set_.lines.headerLines));
    const LineOptions options{req_.odin, req_.oldFormat};
    struct Piece {
        std::vector<ParsedLine> lines;
        std::vector<char> otherDay;   // by line: no trade of the line is of the day
        std::vector<char> legVerdict;  // by leg, in the lines' order
    };
    enum LegVerdict : char { Taken, TakenOfTheDay, OtherDay, OtherExchange };
    OrderedWork<Piece> parsing(lines.size(), LinesPerPiece(lines.size()), [&](size_t begin, size_t end) {
        Piece piece;
        piece.lines.resize(end - begin);
        piece.otherDay.resize(end - begin);
        TextPool pool;
        for (size_t i = std::max(begin, from); i < end; ++i) {
            if (lines.isEmpty(i)) continue;
            ParsedLine& parsed = piece.lines[i - begin];
            const QStringList fields = reader_.fields(lines.text(i));
            parsed = reader_.read(fields, options);
            parsed.fields = static_cast<int>(fields.size());
            parsed.filled = FilledFields(fields);
            // A line of another day is passed over whole, whatever else is wrong with it.
            piece.otherDay[i - begin] =
                parsed.lineDate ? *parsed.lineDate != day_
                                : !parsed.legs.empty() && std::none_of(parsed.legs.begin(), parsed.legs.end(),
                                                                       [&](const PreTrade& t) { return t.row.tradeDate == day_; });
            for (PreTrade& t : parsed.legs) {
                internTexts(pool, t.row);
                if (set_.lines.tradeDateOfTheWindow) t.row.tradeDate = day_;
                const bool ofTheDay = t.row.tradeDate == day_;
                if (set_.lines.linesOfTheDayOnly && !ofTheDay) {
                    piece.legVerdict.push_back(OtherDay);
                    continue;
                }
                if (set_.lines.keepsLinesOfTheExchange && !lineOfTheExchange(t.lineExchange)) {
                    piece.legVerdict.push_back(OtherExchange);
                    continue;
                }
                piece.legVerdict.push_back(ofTheDay ? TakenOfTheDay : Taken);
                t.line = lines.number(i);
                if (set_.clients.proCodeIsFileCode) t.row.orgClientId = t.row.clientCode = req_.proCode;
                if (t.row.exchange.isEmpty() || !set_.staging.fixedExchange.isEmpty()) t.row.exchange = exchange_;
            }
        }
        return piece;
    });
    // The legs kept stay in the pieces they were parsed into and are listed by pointer: a leg is large, and moving
    // a million of them costs more than parsing them.
    legs_.reserve(lines.size());
    bool first = true;
    bool anyText = false;   // a line that holds more than blanks
    bool anyTrade = false;  // a line that holds a trade of the layout, whatever becomes of it
    std::vector<LineFields> lineFields;  // of each line read without error
    Piece piece;
    for (size_t base = 0; parsing.next(piece); base += piece.lines.size()) {
        checkCancel();
        progress_.share(static_cast<int>(base + piece.lines.size()), static_cast<int>(lines.size()) * 2);
        size_t verdict = 0;
        for (size_t k = 0; k < piece.lines.size(); ++k) {
            const size_t line = base + k;
            // A line with nothing on it holds no trade, nor does one of blanks and separators alone, as a sheet
            // saves a row it left empty.
            if (line < from || lines.holdsNothing(line)) continue;
            ++linesRead_;
            if (!anyText) anyText = !lines.text(line).trimmed().isEmpty();
            ParsedLine& parsed = piece.lines[k];
            const size_t firstVerdict = verdict;
            verdict += parsed.legs.size();
            if ((first || set_.lines.checksEveryLineDate) && set_.lines.checksFileDate && parsed.fileDate && *parsed.fileDate != day_)
                return RefusedImport("File Doesn't belong to given date", "Message");
            // Trades that take the window's date leave the file's day to its first line that writes one: a heading
            // or a line without a date is no proof of the day.
            if (!set_.lines.tradeDateOfTheWindow || parsed.fileDate) first = false;
            if (set_.lines.linesOfTheDayOnly && piece.otherDay[k]) {
                anyTrade = true;
                passOver(lines.number(line), "a line of another day");
                continue;
            }
            for (const QString& e : parsed.errors)
                result_.lineErrors << QString("Line %1: %2").arg(lines.number(line)).arg(e);
            if (!parsed.errors.isEmpty()) continue;
            if (!parsed.legs.empty() || parsed.countedWithoutTrade) {
                ++tradeLines_;
                anyTrade = true;
            }
            lineFields.push_back({lines.number(line), parsed.fields, parsed.filled, !parsed.legs.empty()});
            if (parsed.legs.empty()) passOver(lines.number(line), "holds no trade this file type imports");
            for (size_t leg = 0; leg < parsed.legs.size(); ++leg) {
                const char v = piece.legVerdict[firstVerdict + leg];
                sawTheDay_ = sawTheDay_ || v == TakenOfTheDay || (v == OtherExchange && parsed.legs[leg].row.tradeDate == day_);
                if (v == OtherDay)
                    passOver(lines.number(line), "a trade of another day");
                else if (v == OtherExchange)
                    passOver(lines.number(line), "a trade of another exchange");
                else
                    legs_.push_back(&parsed.legs[leg]);
            }
        }
        parsed_.push_back(std::move(piece.lines));
    }
    if (!anyText) return RefusedImport(QString("The file %1 holds no lines to import; nothing was imported.").arg(req_.file), "Message");
    // A file of another exchange or layout reads as lines without trades: told as such, never as a success.
    if (!anyTrade && result_.lineErrors.isEmpty())
        return RefusedImport(NoTradeLinesMessage(req_.file), "Message");
    if (result_.lineErrors.isEmpty()) refuseMovedLines(lines, lineFields);
    if (result_.lineErrors.isEmpty()) checkColumnWidths();
    if (result_.lineErrors.isEmpty()) checkCharacters();
    if (!result_.lineErrors.isEmpty()) {
        ImportResult r = RefusedImport(kUnreadableLinesMessage, "Message");
        r.lineErrors = result_.lineErrors;
        return r;
    }
    if (set_.messages.lineCount == LineCount::EveryLine) progress_.lines(linesRead_);
    if (set_.messages.lineCount == LineCount::TradeLines) progress_.lines(tradeLines_);
    return std::nullopt;
}

struct TextColumn {
    const char* column;
    QString BookRow::*field;
};
constexpr TextColumn kTextColumns[] = {
    {"INSTRUMENT_TYPE", &BookRow::instrumentType}, {"SYMBOL", &BookRow::symbol}, {"SECURITYNAME", &BookRow::securityName},
    {"TRADE_TIME", &BookRow::tradeTime}, {"USERID", &BookRow::userId}, {"ORGCLIENTID", &BookRow::orgClientId},
    {"TMID", &BookRow::tmid}, {"CTCLID", &BookRow::ctclId},
    {"BRANCHID", &BookRow::branchId}, {"OPTIONTYPE", &BookRow::optionType}, {"BUYSELLIND", &BookRow::buySellInd},
    {"REMARK", &BookRow::remark}, {"REVCODE", &BookRow::revCode},
};
struct NumberColumn {
    const char* column;
    const char* what;
    Decimal BookRow::*field;
};
constexpr NumberColumn kNumberColumns[] = {
    {"TRADEPRICE", "price", &BookRow::tradePrice}, {"STRIKEPRICE", "strike price", &BookRow::strikePrice},
    {"TRN_QTY", "quantity", &BookRow::qty},
};

QString ThousandsCutMessage(int line, const QString& number) {
    return QString("Line %1: %2 is a number written with a thousands separator, which cuts it into fields and moves"
                   " every field after it")
        .arg(line).arg(number);
}

// The count most trade lines share of their fields, and of those up to their last filled one; of two counts as
// common, the smaller.
template <typename Lines, typename Count>
int UsualCount(const Lines& lines, Count count) {
    std::map<int, int> linesOf;
    for (const auto& l : lines)
        if (l.trade) ++linesOf[count(l)];
    int usual = 0, most = 0;
    for (const auto& [n, lineCount] : linesOf)
        if (lineCount > most) usual = n, most = lineCount;
    return usual;
}

// A number written with its thousands ("16,500") is cut into fields and moves every field after it: a layout reading
// no field beyond booked its first group as the price, or passed the trade over as of another exchange or
// instrument. Lines differ in width for reasons of their own (a spreadsheet writes some rows out to the sheet's
// last column and ends others at their last cell; some layouts write a last field or not), so a line is refused
// only where it fills more fields than most trade lines and the number put back whole makes it read as another
// trade. Where every line is cut alike no line stands out, so in a layout that fixes its count of fields a line
// filling more is refused where a number put back whole makes it read as another trade; a column after the
// layout's fields that moves nothing is not read.
void Run::refuseMovedLines(const TradeFileLines& lines, const std::vector<LineFields>& lineFields) {
    const int usualFields = UsualCount(lineFields, [](const LineFields& l) { return l.fields; });
    const int usualFilled = UsualCount(lineFields, [](const LineFields& l) { return l.filled; });
    const int layoutFields = set_.lines.mostFields;
    for (const LineFields& l : lineFields) {
        const QString& text = lines.text(static_cast<size_t>(l.line - 1));
        // Fields after the layout's are not read: a sheet may carry a column of its own there.
        if (layoutFields > 0 && l.filled > layoutFields) {
            if (const std::optional<QString> number = movedByThousands(text, l.filled - layoutFields)) {
                result_.lineErrors << ThousandsCutMessage(l.line, *number);
                continue;
            }
        }
        if (usualFields == 0 || l.filled <= usualFilled) continue;
        const std::optional<QString> number = movedByThousands(text, l.filled - usualFilled);
        if (!number) continue;
        if (l.fields > usualFields)
            result_.lineErrors << QString("Line %1: the line has %2 fields where the file's other trade lines have %3: a"
                                          " number written with a thousands separator, or a text with a comma, moves"
                                          " every field after it")
                                      .arg(l.line).arg(l.fields).arg(usualFields);
        else
            result_.lineErrors << ThousandsCutMessage(l.line, *number);
    }
}

// The number written with its thousands whose commas (up to `commas`), taken out, make the line read as another
// trade without error.
std::optional<QString> Run::movedByThousands(const QString& text, int commas) const {
    const QStringList fields = reader_.fields(text);
    const LineOptions options{req_.odin, req_.oldFormat};
    const std::vector<PreTrade> asRead = reader_.read(fields, options).legs;
    return ThousandsCut(fields, commas, [&](const QStringList& joined) {
        const ParsedLine parsed = reader_.read(joined, options);
        return parsed.errors.isEmpty() && !parsed.legs.empty() && parsed.legs != asRead;
    });
}

// Legs are checked side by side, each piece's errors listed in the file's order.
void Run::checkColumnWidths() {
    const BookWidths widths(s_);
    OrderedWork<QStringList> checking(legs_.size(), kLegsPerTest, [&](size_t begin, size_t end) {
        QStringList errors;
        for (size_t i = begin; i < end; ++i) widths.check(legs_[i].row, legs_[i].line, errors);
        return errors;
    });
    for (QStringList errors; checking.next(errors);) result_.lineErrors += errors;
}

void Run::checkCharacters() {
    HeldCharacters held(s_.con3);
    if (held.holdsAll()) return;
    for (const PreTrade& t : legs_) CheckHeldCharacters(held, t.row, t.line, result_.lineErrors);
    // The legs of one line carry the same texts; nothing else is listed yet.
    result_.lineErrors.removeDuplicates();
}

// Runs that never finished (killed, or failed after their staged rows were committed) leave rows that count for
// nothing: the next run of their day removes them with their run rows. No other import runs meanwhile.
void Run::removeUnfinishedRuns() {
    const QString runs = s_.table("TRADEIMPORTRUN");
    const QString unfinished = "SELECT RUN_ID FROM " + runs + " WHERE STAGING = $1::text AND COALESCE(DONE, '') <> 'Y'";
    if (!newStaging_ && ColumnExists(s_, staging_, "IMPORT_RUN"))
        s_.con3.exec("DELETE FROM " + stagingSql_ + " WHERE IMPORT_RUN IN (" + unfinished + ")", {staging_});
    s_.con3.exec("DELETE FROM " + runs + " WHERE RUN_ID IN (" + unfinished + ")", {staging_});
}

// The day's first import makes its staging table on the connection that fills it, in the transaction of the fill,
// indexed after the rows are in: the local database then writes those rows once, without logging each of them.
void Run::createStagingTable() {
    newStaging_ = !TableExists(s_, staging_);
    // The run a staged row belongs to; rows staged before runs were recorded have none.
    if (!newStaging_ && !ColumnExists(s_, staging_, "IMPORT_RUN"))
        s_.con3.exec("ALTER TABLE " + stagingSql_ + " ADD COLUMN IF NOT EXISTS IMPORT_RUN numeric(18)");
    removeUnfinishedRuns();
    runId_ = s_.con3.scalar("INSERT INTO " + s_.table("TRADEIMPORTRUN") +
                                " (RUN_ID, STAGING, EXCHANGE, TRADE_DATE, USERID, STARTED, FILEDIGEST)"
                                " VALUES (nextval($1::regclass), $2::text, $3::text, $4::date, $5::text, LOCALTIMESTAMP(0),"
                                " $6::text) RETURNING RUN_ID",
                            {s_.table("SYSDBSEQUENCE"), staging_, exchange_, day_, req_.userId, fileDigest_})
                 .toLongLong();
}

void Run::makeStagingTable(const Db& db) const {
    db.exec("CREATE TABLE " + stagingSql_ + " (LIKE " + s_.table("COTRNMAST") + " INCLUDING IDENTITY)");
    db.exec("ALTER TABLE " + stagingSql_ + " ADD COLUMN IMPORT_RUN numeric(18)");
}

void Run::indexStagingTable(const Db& db) const {
    db.exec("CREATE INDEX " + quoteIdentifier((staging_ + "_idx").toLower()) + " ON " + stagingSql_ +
            " (TRADENO, ORDERNO, TRADE_TIME, TRN_QTY)");
    db.exec("CREATE INDEX " + quoteIdentifier((staging_ + "_idx1").toLower()) + " ON " + stagingSql_ + " (IMP_FLAG)");
}

// The day's rows that count: those of completed runs, and those staged before runs were recorded.
QString countedRows(const Session& s) {
    return "(IMPORT_RUN IS NULL OR IMPORT_RUN IN (SELECT RUN_ID FROM " + s.table("TRADEIMPORTRUN") +
           " WHERE DONE = 'Y'))";
}

void Run::readMasters() {
    const QString listExchange = set_.clients.terminalList == TerminalList::Dgcx ? QString("DGCX") : exchange_;
    for (const Row& r : s_.con3.rows("SELECT BRANCHCODE, CLIENTID, PROCLIENT, CTCLID, RECORDTYPE, EXCHANGE FROM " +
                                         s_.table("COBRANCHFILE") +
                                         " WHERE EXCHANGE IN ($1::text, $2::text) AND COALESCE(RECORDTYPE, '') IN ('', 'A', 'V')",
                                     {exchange_, listExchange})) {
        const QString type = r.text("RECORDTYPE"), exchange = r.text("EXCHANGE"), code = r.text("BRANCHCODE");
        if (type == "A" && exchange == listExchange && set_.clients.terminalList != TerminalList::None)
            masters_.filterTerminals = true;
        if (exchange != exchange_) continue;
        if (type.isEmpty()) masters_.terminals[code].push_back({r.text("CLIENTID"), r.text("PROCLIENT"), r.text("CTCLID")});
        if (type == "A") masters_.validTerminals.insert(code);
        if (type == "V") {
            if (!masters_.validClientCodes) masters_.validClientCodes.emplace();
            masters_.validClientCodes->insert(code);
        }
    }
    const QSet<QString> fileCodes = DistinctTexts(legs_.size(), [this](size_t i) { return legs_[i].row.orgClientId; });
    if (!req_.actual)
        for (const Row& r : s_.con3.rows("SELECT SHORTCODE, PARTY_CD FROM " + s_.table("PARTYMST_FIXES") +
                                             " WHERE EXCHANGE = $1::text AND SHORTCODE = ANY($2::text[])",
                                         {exchange_, TextArrayParameter(QStringList(fileCodes.begin(), fileCodes.end()))}))
            masters_.accountsByShortCode[r.text(0)] << r.text(1);
    const bool byMonth = std::any_of(legs_.begin(), legs_.end(), [](const PreTrade& t) { return !t.contractMonth.isEmpty(); });
    if (byMonth)
        for (const Row& r : s_.con3.rows("SELECT DISTINCT SYMBOL, to_char(EXPIRYDATE, 'YYMM'), EXPIRYDATE FROM " +
                                             s_.table("COCONTRACTS") +
                                             " WHERE EXCHANGE = $1::text AND EXPIRYDATE IS NOT NULL ORDER BY 3",
                                         {exchange_}))
            masters_.expiriesByMonth[r.text(0) + '|' + r.text(1)] << r.date(2);
    if (byMonth) CompleteContractsByMonth(masters_, legs_);
    if (set_.extras.mapsSgxSymbols && exchange_ == "SGX") mapSymbols();
    const bool byCode = std::any_of(legs_.begin(), legs_.end(), [](const PreTrade& t) { return !t.expiryCode.isEmpty(); });
    if (byCode) {
        for (const Row& r : s_.con3.rows("SELECT DISTINCT upper(EXPCODE), COALESCE(NULLIF(EXSYMBOL, ''), $1::text), EXPIRYDATE FROM " +
                                             s_.table("EXPMASTER") + " WHERE EXPIRYDATE IS NOT NULL ORDER BY 3",
                                         {set_.lines.defaultExpirySymbol}))
            masters_.expiriesByCode[r.text(1) + '|' + r.text(0)] << r.date(2);
        CompleteContractsByExpiryCode(masters_, legs_);
    }
    // The member's own client; a row without exchange is one of "NFO".
    if (set_.clients.chain == ClientChain::TradingMember)
        for (const Row& r : s_.con3.rows("SELECT TMID, CLIENTID FROM " + s_.table("TMMASTER") +
                                             " WHERE COALESCE(UCCODE, '') = '' AND COALESCE(NULLIF(EXCHANGE, ''), 'NFO') = $1::text",
                                         {exchange_}))
            masters_.memberClients[r.text(0)] << r.text(1);
    holdAccounts(fileCodes);
    const QSet<QString> contracts = DistinctTexts(legs_.size(), [this](size_t i) { return legs_[i].row.securityName; });
    for (const Row& r : s_.con3.rows("SELECT CONTNAME, COMULTIPLIER FROM " + s_.table("COCONTRACTS") +
                                         " WHERE EXCHANGE = $1::text AND CONTNAME = ANY($2::text[]) ORDER BY ROW_ID",
                                     {exchange_, TextArrayParameter(QStringList(contracts.begin(), contracts.end()))}))
        masters_.multipliers[r.text(0)].push_back(r.isNull(1) ? std::nullopt : std::optional(r.decimal("COMULTIPLIER")));
}

// Every account a leg can be booked to (the file's codes, the terminals' clients and pro clients, the short codes'
// and the members' accounts, the pro and clearing codes), held until the run commits: a deletion of one waits and
// then finds its trades, rather than leaving them on an account that is gone.
void Run::holdAccounts(const QSet<QString>& fileCodes) {
    QSet<QString> codes = fileCodes;
    const QSet<QString> terminals = DistinctTexts(legs_.size(), [this](size_t i) { return legs_[i].row.userId; });
    for (const QString& terminal : terminals)
        for (const TerminalMapping& m : masters_.terminals.value(terminal)) codes << m.clientId << m.proClient;
    for (const QStringList& accounts : std::as_const(masters_.accountsByShortCode))
        for (const QString& a : accounts) codes << a;
    for (const QStringList& accounts : std::as_const(masters_.memberClients))
        for (const QString& a : accounts) codes << a;
    codes << req_.proCode << req_.exchangeCode;
    if (set_.staging.mirrorUnderRevCode)
        codes += DistinctTexts(legs_.size(), [this](size_t i) { return legs_[i].row.revCode; });
    codes.remove(QString());
    masters_.accounts = HoldAccounts(s_, QStringList(codes.begin(), codes.end()));
}

// The exchange's symbols as the system names them; a symbol without mapping is left empty.
void Run::mapSymbols() {
    QHash<QString, QStringList> systemSymbol;
    for (const Row& r : s_.con3.rows("SELECT SYMBOL1, SYMBOL2 FROM " + s_.table("SYMBOLMST") + " WHERE EXCHANGE = $1::text",
                                     {exchange_}))
        systemSymbol[r.text(0)] << r.text(1);
    QStringList duplicates;
    for (PreTrade& t : legs_) {
        const QStringList mapped = systemSymbol.value(t.row.symbol);
        if (mapped.size() > 1 && !duplicates.contains("symbol " + t.row.symbol)) duplicates << "symbol " + t.row.symbol;
        t.row.symbol = mapped.value(0);
        t.expirySymbol = t.row.symbol;
        t.row.securityName = t.row.instrumentType + t.row.symbol;
    }
    if (!duplicates.isEmpty()) throw DuplicateEntry(duplicates);
}

// Taken before the duplicate test: a sheet imported again still carries the day's prices.
std::optional<ImportResult> Run::collectClosingPrices() {
    // The day holds one price a contract: a sheet giving a contract two prices says which it means by neither.
    QHash<QString, Decimal> seen;
    for (const PreTrade& t : legs_) {
        if (!t.closingPrice) continue;
        const Decimal price = t.closingPrice->rounded(5, RoundingMode::HalfAwayFromZero);
        const auto known = seen.constFind(t.row.securityName);
        if (known != seen.constEnd()) {
            if (*known == price) continue;
            return RefusedImport("The file gives the contract " + t.row.securityName + " two closing prices (" +
                               known->toExactText() + " and " + price.toExactText() + "); nothing was imported.",
                           "Message");
        }
        seen.insert(t.row.securityName, price);
        closingPrices_.push_back({t.row.securityName, price, t.row.expiryDate});
    }
    return std::nullopt;
}

void Run::replaceClosingPrices() {
    const QString table = s_.table("CODAILYPRICE");
    s_.con3.exec("DELETE FROM " + table + " WHERE WDATE = $1::date AND EXCHANGE = $2::text", {day_, exchange_});
    std::vector<QVariantList> rows;
    rows.reserve(closingPrices_.size());
    for (const ClosingPrice& p : closingPrices_)
        rows.push_back({day_, p.contract, p.price.toExactText(), p.expiry,
                        exchange_, 0, QString("FX"), QString("FUTCOM")});
    s_.con3.copyIn(table, {"WDATE", "CONTNAME", "CLOSPRICE", "EXPIRYDATE", "EXCHANGE", "STRIKEPRICE", "OPTIONTYPE", "INSTRUMENT"},
                   rows);
}

// The valid-terminal filter and the duplicate test: the legs that are staged, and the count of rejects.
void Run::stageLegs() {
    step(ImportStep::ReadingFile);
    const bool sameFile = set_.duplicates == DuplicateTest::SameFile;
    const auto keyOfRow = [&](const BookRow& b) { return DuplicateKey{&b, set_.duplicates}; };
    std::deque<BookRow> stagedRows;  // the day's staged rows, as far as the test compares them
    // A table this run makes holds nothing staged yet. Other exchanges stage into the same table of the day and number
    // their trades on their own: only the run's exchange's rows (and rows staged without one) can hold a repeat.
    if (!newStaging_ && !sameFile)
        s_.con3.forEach("SELECT TRADENO::text, ORDERNO::text, TRADE_TIME, TRN_QTY::text FROM " + stagingSql_ +
                            " WHERE " + countedRows(s_) + " AND (EXCHANGE IS NULL OR EXCHANGE = $1::text)",
                        {exchange_}, [&](const Row& r) {
                            BookRow& b = stagedRows.emplace_back();
                            b.tradeNo = r.text(0);
                            if (!r.isNull(1)) b.orderNo = Decimal::fromText(r.text(1));
                            b.tradeTime = r.text(2);
                            b.qty = r.isNull(3) ? Decimal() : Decimal::fromText(r.text(3));
                        });
    // The legs the valid-terminal filter passes, in the file's order.
    std::vector<PreTrade*> tested;
    tested.reserve(legs_.size());
    for (PreTrade& t : legs_) {
        if (masters_.filterTerminals) {
            if (!t.filterCode) {
                result_.lineErrors << QString("Line %1: the line has no terminal field for the valid-terminal list").arg(t.line);
                continue;
            }
            if (!masters_.validTerminals.contains(*t.filterCode)) {
                if (t.rejectWhenFiltered)
                    ++result_.rejected;
                else
                    passOver(t.line, QString("terminal \"%1\" is not a valid terminal of the exchange").arg(*t.filterCode));
                continue;
            }
        }
        tested.push_back(&t);
    }
    if (comparesTime(set_.duplicates)) takeEarlierTimes(stagedRows, tested, set_.duplicates);
    std::vector<char> duplicate(tested.size(), 0);
    if (sameFile) {
        // The file itself, told by its content: read before by a completed run of the day and exchange.
        const bool readBefore =
            s_.con3
                .firstRow("SELECT 1 FROM " + s_.table("TRADEIMPORTRUN") +
                              " WHERE STAGING = $1::text AND EXCHANGE = $2::text AND FILEDIGEST = $3::text AND DONE = 'Y'",
                          {staging_, exchange_, fileDigest_})
                .has_value();
        std::fill(duplicate.begin(), duplicate.end(), readBefore ? 1 : 0);
    } else if (set_.duplicates == DuplicateTest::StagedTradeNo) {
        // Trade numbers of the day's counted rows, for a file whose own repeats are trades of their own.
        QSet<QString> stagedTradeNos;
        for (const BookRow& b : stagedRows) stagedTradeNos.insert(b.tradeNo);
        InPieces(tested.size(), kLegsPerTest, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) duplicate[i] = stagedTradeNos.contains(tested[i]->row.tradeNo);
        });
    } else {
        // The file's own test: every row the day holds, this file's earlier lines included; or, counted, the n-th
        // identical line matches the n-th staged one.
        const bool firstOnly = set_.duplicates != DuplicateTest::StagedTradeOrderAndQtyCounted;
        // Keys are tested side by side in shards: every leg of one key falls in one shard, which takes its legs in
        // the file's order, so each verdict is the one a single pass would give.
        constexpr size_t kShards = 16;
        const auto shardsOf = [&](size_t count, const auto& rowAt) {
            std::vector<unsigned char> shards(count);
            InPieces(count, kLegsPerTest, [&](size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i)
                    shards[i] = static_cast<unsigned char>(qHash(keyOfRow(rowAt(i)), 0) % kShards);
            });
            return shards;
        };
        const std::vector<unsigned char> legShard =
            shardsOf(tested.size(), [&](size_t i) -> const BookRow& { return tested[i]->row; });
        const std::vector<unsigned char> stagedShard =
            shardsOf(stagedRows.size(), [&](size_t i) -> const BookRow& { return stagedRows[i]; });
        InPieces(kShards, 1, [&](size_t shard, size_t) {
            QHash<DuplicateKey, int> seen;  // keys with how often the day's staged rows hold each
            seen.reserve(static_cast<qsizetype>((tested.size() + stagedRows.size()) / kShards + 1));
            for (size_t i = 0; i < stagedRows.size(); ++i)
                if (stagedShard[i] == shard) ++seen[keyOfRow(stagedRows[i])];
            for (size_t i = 0; i < tested.size(); ++i) {
                if (legShard[i] != shard) continue;
                int& count = seen[keyOfRow(tested[i]->row)];
                if (count > 0) {
                    duplicate[i] = 1;
                    if (!firstOnly) --count;
                } else if (firstOnly) {
                    count = 1;
                }
            }
        });
    }
    // The legs never move: those kept are listed in the file's order.
    IndirectList<PreTrade> kept;
    kept.reserve(tested.size());
    for (size_t i = 0; i < tested.size(); ++i) {
        if (duplicate[i])
            ++result_.rejected;
        else
            kept.push_back(tested[i]);
    }
    legs_ = std::move(kept);
    result_.staged = static_cast<int>(legs_.size());
    progress_.counts(result_.staged, result_.rejected);
    if (set_.messages.lineCount == LineCount::Staged) progress_.lines(result_.staged);
    progress_.share(fileLines_ + fileLines_ / 5, 2 * fileLines_);
}

void Run::applyFirmRule(const FirmRule* rule) {
    if (!rule || !rule->keepValidCodesOnly) return;
    // Only this run's lines: rows of earlier imports are already booked.
    if (!masters_.validClientCodes)
        throw std::runtime_error("No valid client code (record type \"V\") is listed for " + exchange_.toStdString() +
                                 "; nothing was imported.");
    // As the list's test in SQL: a trade without a code is no code outside the list, and a listed empty code
    // leaves every code in doubt, so none is dropped.
    const bool everyCodeStays = masters_.validClientCodes->contains(QString());
    legs_.eraseIf([&](const PreTrade& t) {
        const BookRow& r = t.row;
        if (!everyCodeStays && !r.orgClientId.isEmpty() && !masters_.validClientCodes->contains(r.orgClientId)) {
            passOver(t.line, QString("client code \"%1\" is not a valid code of the exchange").arg(r.orgClientId));
            return true;
        }
        if (rule->dropOwnOutsideKav10 && r.orgClientId == "OWN" && !r.ctclId.isEmpty() && !r.ctclId.startsWith("KAV10")) {
            passOver(t.line, QString("an \"OWN\" trade of CTCL id \"%1\"").arg(r.ctclId));
            return true;
        }
        return false;
    });
    result_.staged = static_cast<int>(legs_.size());
    progress_.counts(result_.staged, result_.rejected);
}

// In memory through the brokerage engines, before anything is written: no UPDATE of staged rows.
void Run::priceBrokerage() {
    step(ImportStep::Brokerage);
    if (!pricer_) throw std::runtime_error("Brokerage cannot be calculated by this import.");
    // Each day by its own slabs and same-day matching: a line of another day books under its date and is billed
    // there, so it is priced as that day's trades are.
    std::map<QDate, std::vector<BookRow*>> byDay;
    for (PreTrade& t : legs_)
        if (!t.row.clientCode.isEmpty()) byDay[t.row.tradeDate].push_back(&t.row);
    result_.clientsPriced = 0;
    for (auto& [day, priced] : byDay) result_.clientsPriced += pricer_(s_, exchange_, day, priced);
    result_.brokeragePriced = true;
    progress_.counts(result_.clientsPriced, result_.rejected);
}

// The legs are counted now: their serials come on a connection of their own while clients and brokerage are worked
// out (a sequence's numbers are taken whatever becomes of the transaction).
void Run::drawSerialsAlongside() {
    if (!openStaging_ || legs_.empty()) return;
    serials_ = std::async(std::launch::async, [this, count = 2 * legs_.size(), sequence = s_.table("SYSDBSEQUENCE")] {
        const Db db = openStaging_();
        return DrawSerials(db, sequence, count);
    });
}

// Staging rows, then the book's client rows and mirror rows, serials drawn in one statement, client rows first.
void Run::writeRows() {
    step(ImportStep::Transfer);
    const size_t n = legs_.size();
    if (n == 0) {
        if (newStaging_) {
            makeStagingTable(s_.con3);
            indexStagingTable(s_.con3);
        }
        return;
    }
    std::vector<long long> numbers = serials_.valid() ? serials_.get() : DrawSerials(s_.con3, s_.table("SYSDBSEQUENCE"), 2 * n);
    if (numbers.size() != 2 * n) throw DbError("", "The trade serials could not be drawn.");

    // Set before the staging rows are written alongside, side by side: from here on both writers only read the legs.
    const QString staged = QStringLiteral("Y");
    InPieces(n, kLegsPerTest, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            BookRow& r = legs_[i].row;
            r.impFlag = staged;
            r.importRun = runId_;
            r.serial = numbers[i];
        }
    });
    const auto writeStaging = [this, n](Db& db) {
        if (newStaging_) makeStagingTable(db);
        const RowCopy stagingRow(StagingColumns());
        db.copyInBinaryPieces(stagingSql_, StagingColumns(), n, [&](CopyRows& out, size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) stagingRow.append(legs_[i].row, out);
        });
        if (newStaging_) indexStagingTable(db);
    };
    // Alongside the book's rows on a connection of its own, committed under the run that is not yet done.
    std::exception_ptr stagingFailure;
    std::thread staging;
    if (openStaging_) {
        staging = std::thread([&] {
            try {
                Db db = openStaging_();
                Transaction tx(db);
                writeStaging(db);
                tx.commit();
            } catch (...) {
                stagingFailure = std::current_exception();
            }
        });
    } else {
        writeStaging(s_.con3);
    }
    struct Joined {
        std::thread& t;
        ~Joined() {
            if (t.joinable()) t.join();
        }
    } joined{staging};
    checkCancel();

    // The book's rows carry no staging flag; client rows first, then their mirrors, in serial order.
    const QStringList bookColumns = TransferColumns(set_.staging.transferCtclId, set_.staging.transferExtra);
    const RowCopy bookRow(bookColumns);
    const QString& mirrorCode = req_.exchangeCode;
    s_.con3.copyInBinaryPieces(s_.table("COTRNMAST"), bookColumns, 2 * n, [&](CopyRows& out, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (i < n) {
                bookRow.append(legs_[i].row, out);
                continue;
            }
            const BookRow& trade = legs_[i - n].row;
            BookRow mirror = MirrorOf(trade, set_.staging.mirrorUnderRevCode ? trade.revCode : mirrorCode);
            mirror.serial = numbers[i];
            bookRow.append(mirror, out);
        }
    }, [&](size_t begin, size_t end) {
        if (begin <= n && n < end) step(ImportStep::MirrorRows);
        // The bar's last stretch follows the book's rows as they go to the server.
        const long long share = fileLines_ + fileLines_ / 5 + static_cast<long long>(fileLines_) * 4 / 5 * end / (2 * n);
        progress_.share(static_cast<int>(std::min<long long>(share, 2LL * fileLines_ - 1)), 2 * fileLines_);
    });
    if (staging.joinable()) staging.join();
    if (stagingFailure) std::rethrow_exception(stagingFailure);
    s_.con3.exec("UPDATE " + s_.table("TRADEIMPORTRUN") + " SET DONE = 'Y' WHERE RUN_ID = $1::bigint", {runId_});
}

// Every line whose contract the exchange's master lacks, else every client code without settings on it.
std::optional<ImportResult> Run::missingMasters() {
    QSet<QString> contracts, codes;
    for (const Row& r : s_.con3.rows("SELECT DISTINCT SYMBOL, EXPIRYDATE FROM " + s_.table("COCONTRACTS") +
                                         " WHERE EXCHANGE = $1::text",
                                     {exchange_}))
        contracts.insert(r.text(0) + '|' + r.date(1).toString(Qt::ISODate));
    ImportResult refusal = RefusedImport("Contracts missing ", {}, MsgIcon::None);
    for (const PreTrade& t : legs_)
        if (!contracts.contains(t.row.symbol + '|' + t.row.expiryDate.toString(Qt::ISODate)))
            refusal.missingContracts.push_back({{}, t.row.symbol, t.row.expiryDate, {}});
    if (!refusal.missingContracts.empty()) return refusal;

    QSet<QString> fileCodes;
    // A trade without a code is booked without client, as any code that is no account.
    for (const PreTrade& t : legs_)
        if (!t.row.orgClientId.isEmpty()) fileCodes.insert(t.row.orgClientId);
    for (const Row& r : s_.con3.rows("SELECT DISTINCT PARTY_CD FROM " + s_.table("PARTYMST_FIXES") +
                                         " WHERE EXCHANGE = $1::text AND PARTY_CD = ANY($2::text[])",
                                     {exchange_, TextArrayParameter(QStringList(fileCodes.begin(), fileCodes.end()))}))
        codes.insert(r.text(0));
    refusal.message = "Code missing ";
    QStringList missing;
    for (const QString& code : fileCodes)
        if (!codes.contains(code)) missing << code;
    missing.sort();
    for (const QString& code : missing) refusal.missingContracts.push_back({{}, code, {}, {}});
    if (!refusal.missingContracts.empty()) return refusal;
    return std::nullopt;
}

// The lines without expiry date, one row for each client and symbol.
std::optional<ImportResult> Run::missingExpiries() const {
    ImportResult refusal = RefusedImport(kMissingExpiriesMessage, {}, MsgIcon::None);
    QSet<QString> listed;
    for (const PreTrade& t : legs_) {
        if (t.row.expiryDate.isValid()) continue;
        const QString key = t.row.orgClientId + '|' + t.row.symbol;
        if (listed.contains(key)) continue;
        listed.insert(key);
        refusal.missingContracts.push_back({t.row.orgClientId, t.row.symbol, {}, t.expiryText});
    }
    if (refusal.missingContracts.empty()) return std::nullopt;
    return refusal;
}

QStringList Run::disabledClients() {
    QStringList codes;
    for (const Row& r : s_.con3.rows("SELECT DISTINCT s.CLIENTCODE FROM " + stagingSql_ + " s JOIN " +
                                         s_.table("PARTYMST_FIXES") +
                                         " f ON f.PARTY_CD = s.CLIENTCODE AND f.EXCHANGE = $1::text"
                                         " WHERE f.CL_ENABLED = 'N' AND " + countedRows(s_) + " ORDER BY 1",
                                     {exchange_}))
        codes << r.text(0);
    return codes;
}

std::vector<ImportResult::MissingContract> Run::missingContracts() {
    std::vector<ImportResult::MissingContract> missing;
    for (const Row& r : s_.con3.rows("SELECT DISTINCT s.SECURITYNAME, s.SYMBOL, s.EXPIRYDATE FROM " + stagingSql_ +
                                         " s WHERE " + countedRows(s_) + " AND NOT EXISTS (SELECT 1 FROM " +
                                         s_.table("COCONTRACTS") +
                                         " c WHERE c.EXCHANGE = $1::text AND c.CONTNAME = s.SECURITYNAME) ORDER BY 1, 2, 3",
                                     {exchange_}))
        missing.push_back({r.text(0), r.text(1), r.date(2), {}});
    return missing;
}

ImportResult Run::run() {
    if (req_.file.trimmed().isEmpty())
        return set_.messages.saysPathDoNotLeftBlank ? RefusedImport("Path Do Not Left Blank", "Message") : RefusedImport("Specify the file to import.");
    if (!isDateText(req_.tradeDate)) return RefusedImport("Invalid Date", "Validate");
    day_ = QDate::fromString(req_.tradeDate, kDateFormat);
    exchange_ = set_.staging.fixedExchange.isEmpty() ? req_.exchange : set_.staging.fixedExchange;
    const QString prefix = set_.staging.prefix == StagingPrefix::Fixed               ? set_.staging.fixedPrefix
                           : set_.staging.prefix == StagingPrefix::Exchange          ? req_.exchange
                           : set_.staging.prefix == StagingPrefix::ExchangeFirstFour ? req_.exchange.left(4)
                           : req_.exchange == "DG"                           ? QString("DG")
                                                                             : QString("DGCX");
    const std::optional<QString> name = StagingTableName(prefix, day_);
    const bool paraRow =
        s_.con3.firstRow("SELECT 1 FROM " + s_.table("PARA") + " WHERE EXCHANGE = $1::text", {exchange_}).has_value();
    if (!name || !paraRow) return RefusedImport("Invalid Exchange!", "Validate");
    staging_ = *name;
    stagingSql_ = s_.table(staging_);
    result_.stagingTable = staging_;
    if (DataLocked(s_, day_, req_.userId, exchange_)) return RefusedImport(kDataLockedMessage, "Validate", MsgIcon::Critical);
    if (auto refusal = RefuseBilledDay(s_, exchange_, day_, req_.afterBilling)) return *refusal;

    if (auto refusal = readFile()) return *refusal;
    if (set_.extras.refusesMissingExpiries)
        if (auto refusal = missingExpiries()) return *refusal;

    // One import per company: a lock of the session, held until the run ends however it ends.
    const QString lockKey = ImportLockKey(s_);
    if (!s_.con3.scalar("SELECT pg_try_advisory_lock(hashtextextended($1::text, 0))", {lockKey}).toBool())
        return RefusedImport(kImportRunningMessage, "Message");
    struct Unlock {
        Db& db;
        QString key;
        ~Unlock() {
            try {
                if (db.inTransaction()) db.rollback();
                db.exec("SELECT pg_advisory_unlock(hashtextextended($1::text, 0))", {key});
            } catch (const DbError&) {
                // A lost connection has released the lock with it.
            }
        }
    } unlock{s_.con3, lockKey};
    // The days the file books, shared with other writers and never with a bill posting of them, from before
    // the duplicate test to after the commit.
    std::vector<ExchangeDay> days;
    for (const PreTrade& t : legs_)
        if (std::none_of(days.begin(), days.end(), [&](const ExchangeDay& d) {
                return d.day == t.row.tradeDate && d.exchange == t.row.exchange;
            }))
            days.push_back({t.row.exchange, t.row.tradeDate});
    if (days.empty()) days.push_back({exchange_, day_});
    const DayLock dayLock(s_, DayUse::Trades, days, "Trade Import");
    if (!dayLock.held()) return RefusedImport(dayLock.refusal(), "Message");
    std::optional<DayLock> pricesLock;
    if (set_.extras.storesClosingPrices) {
        pricesLock.emplace(s_, DayUse::Prices, exchange_, day_, day_, "Trade Import");
        if (!pricesLock->held()) return RefusedImport(pricesLock->refusal(), "Message");
    }
    // Under the days' lock, which a change of the lock date takes too: a date set while the file was read is found.
    if (auto refusal = RefuseLockedDays(s_, days, day_, req_.userId)) return *refusal;
    // A posting of the day may have ended while the file was read; none can begin now. A line of another day books
    // into that day: a billed one refuses the file, the user having agreed to the window's day alone.
    if (auto refusal = RefuseBilledDay(s_, exchange_, day_, req_.afterBilling)) return *refusal;
    for (const ExchangeDay& d : days)
        if (d.exchange != exchange_ || d.day != day_)
            if (auto refusal = RefuseBilledDay(s_, d.exchange, d.day, false)) return *refusal;
    if (set_.extras.storesClosingPrices)
        if (auto refusal = collectClosingPrices()) return *refusal;
    createStagingTable();
    Transaction tx(s_.con3);
    QStringList exchanges{exchange_};
    for (const ExchangeDay& d : days) exchanges << d.exchange;
    ShareContractNames(s_, exchanges);
    readMasters();
    if (set_.extras.refusesMissingMasters)
        if (auto refusal = missingMasters()) return *refusal;
    stageLegs();
    if (!result_.lineErrors.isEmpty()) {
        ImportResult r = RefusedImport(kUnreadableLinesMessage, "Message");
        r.lineErrors = result_.lineErrors;
        return r;
    }
    if (req_.ctclIdWise && set_.clients.normaliseCtclIds)
        for (PreTrade& t : legs_) t.row.ctclId = NormalisedCtclId(t.row.ctclId);
    const FirmRule* rule = FirmRuleFor(set_, s_.CompanyName);
    applyFirmRule(rule);
    drawSerialsAlongside();
    step(ImportStep::Clients);
    if (set_.extras.multiplierFlags)
        for (PreTrade& t : legs_) t.row.multi1 = t.row.multi2 = Decimal::fromInteger(1);
    MappingOptions options{req_.actual || set_.clients.basisIgnored, req_.proCode, rule ? rule->proCtclChars : set_.clients.proCtclChars, rule};
    if (set_.clients.clientIsFileAccount)
        for (PreTrade& t : legs_)
            t.row.clientCode = masters_.accounts.contains(t.row.orgClientId) ? t.row.orgClientId : QString();
    else
        ResolveClients(set_, masters_, options, legs_, [this](ProClientStep at) {
            step(at == ProClientStep::ByCtclId   ? ImportStep::ProClientByCtclId
                 : at == ProClientStep::ByUserId ? ImportStep::ProClientByUserId
                                                 : ImportStep::ProClientCode);
        });
    step(ImportStep::Multiplier);
    FillMultipliers(masters_, legs_);
    if (req_.calculateBrokerage && set_.extras.pricesBrokerage) priceBrokerage();
    writeRows();
    if (set_.extras.storesClosingPrices && sawTheDay_) replaceClosingPrices();
    if (set_.extras.listDisabledClients) result_.disabledClients = disabledClients();
    if (set_.extras.listMissingContracts) result_.missingContracts = missingContracts();
    checkCancel();
    tx.commit();
    progress_.share(1, 1);

    result_.completed = true;
    for (const PreTrade& t : legs_)
        if (t.row.clientCode.isEmpty()) ++result_.withoutClient;
    // A file without a trade of its date says so, but where the reader's message is "Imported".
    const bool noTradesOfTheDay = set_.lines.linesOfTheDayOnly && set_.messages.saysNoTradesOfTheDay && !sawTheDay_;
    if (set_.messages.completion == CompletionText::TradeImported ||
        (noTradesOfTheDay && set_.messages.completion != CompletionText::Imported)) {
        result_.caption = "Information";
        result_.icon = MsgIcon::Information;
        result_.message = noTradesOfTheDay ? QString(kNoTradesOfDateMessage) : QString("Trade Imported Successfully");
    } else {
        result_.message = set_.messages.completion == CompletionText::Imported ? "Imported" : " iMPORTED";
        result_.caption = applicationTitle();
        result_.icon = MsgIcon::None;
    }
    result_.message += WithoutClientNote(result_.withoutClient);
    return result_;
}

}  // namespace

std::optional<QDate> DayBilledOn(Session& s, const QString& exchange, const QDate& day) {
    const QVariant billed = s.con3.scalar("SELECT max(BILLDATE) FROM " + s.table("COBILL") +
                                              " WHERE BDATE = $1::date AND EXCHANGE = $2::text",
                                          {day, exchange});
    if (billed.isNull()) return std::nullopt;
    return billed.toDate();
}

std::optional<QDate> BilledOn(Session& s, const ImportRequest& request) {
    if (!isDateText(request.tradeDate)) return std::nullopt;
    const Reader* reader =
        FindReader(DispatchReaderName(request.exchange, request.fileType, request.odin, request.software));
    const QString exchange = reader && !reader->settings.staging.fixedExchange.isEmpty() ? reader->settings.staging.fixedExchange
                                                                                 : request.exchange;
    return DayBilledOn(s, exchange, QDate::fromString(request.tradeDate, kDateFormat));
}

std::optional<ImportResult> RefuseBilledDay(Session& s, const QString& exchange, const QDate& day, bool afterBilling) {
    if (afterBilling) return std::nullopt;
    const std::optional<QDate> billed = DayBilledOn(s, exchange, day);
    if (!billed) return std::nullopt;
    ImportResult r = RefusedImport(BilledDayMessage(exchange, day, *billed), "Message", MsgIcon::Exclamation);
    r.billedDay = true;
    return r;
}

std::optional<ImportResult> RefuseLockedDays(Session& s, const std::vector<ExchangeDay>& days, const QDate& windowDay,
                                             const QString& userId) {
    for (const ExchangeDay& d : days) {
        if (!d.day.isValid() || !DataLocked(s, d.day, userId, d.exchange)) continue;
        if (d.day == windowDay) return RefusedImport(kDataLockedMessage, "Validate", MsgIcon::Critical);
        return RefusedImport(QString("%1(the file holds trades of %2)").arg(kDataLockedMessage, dateText(d.day)),
                             "Validate", MsgIcon::Critical);
    }
    return std::nullopt;
}

QString BilledDayMessage(const QString& exchange, const QDate& tradeDate, const QDate& billDate) {
    return QString("The trades of %1 on %2 are already billed (bill date %3); nothing was imported. Import into a "
                   "billed day only when its bills are to be posted again.")
        .arg(tradeDate.toString(kDateFormat), exchange, billDate.toString(kDateFormat));
}

namespace {

QString billedDayQuestion(const QString& exchange, const QDate& tradeDate, const QDate& billDate, const QString& done,
                          const QString& ask) {
    return QString("The trades of %1 on %2 are already billed (bill date %3). Its bills will not show the trades "
                   "%4 now until they are posted again. %5")
        .arg(tradeDate.toString(kDateFormat), exchange, billDate.toString(kDateFormat), done, ask);
}

}  // namespace

QString BilledDayQuestion(const QString& exchange, const QDate& tradeDate, const QDate& billDate) {
    return billedDayQuestion(exchange, tradeDate, billDate, "imported", "Import all the same?");
}

QString BilledDaySaveQuestion(const QString& exchange, const QDate& tradeDate, const QDate& billDate,
                              const QString& saveQuestion) {
    return billedDayQuestion(exchange, tradeDate, billDate, "saved", saveQuestion);
}

QString NoTradeLinesMessage(const QString& file) {
    return QString("No line of the file %1 holds a trade of this file type; nothing was imported.").arg(file);
}

QString ImportLockKey(const Session& s) { return "tarvex trade import " + schemaNameOf(s.USER); }

QString WithoutClientNote(int trades) {
    if (trades == 0) return {};
    return QString("\n%1 %2 no client and %3 for Trade Entry.")
        .arg(trades)
        .arg(trades == 1 ? "trade has" : "trades have")
        .arg(trades == 1 ? "waits" : "wait");
}

QString StepText(const ReaderSettings& settings, ImportStep step) {
    for (const StepTexts& t : kStepTexts) {
        if (t.step != step) continue;
        if (settings.messages.progressNumbering == ProgressNumbering::Numbered && t.numbered) return t.numbered;
        switch (settings.lines.family) {
        case LineFamily::RowByRow: return t.rowByRow;
        case LineFamily::ScratchTable: return t.scratchTable;
        case LineFamily::Neo: return t.neo;
        }
    }
    return {};
}

std::vector<PreTrade> ParseLine(const Reader& reader, const TextLine& line, QStringList& errors) {
    const QStringList fields = reader.fields(line.text);
    ParsedLine parsed = reader.read(fields, {});
    errors = parsed.errors;
    for (PreTrade& t : parsed.legs) {
        t.line = line.number;
        t.tokens = fields;
    }
    return std::move(parsed.legs);
}

ImportResult RunTradeImport(Session& s, const Reader& reader, const ImportRequest& request, ImportProgress& progress,
                            const ImportServices& services) {
    try {
        return Run(s, reader, request, progress, services).run();
    } catch (const Cancelled&) {
        return RefusedImport(kCancelledMessage, "Message");
    } catch (const DuplicateEntry& e) {
        return RefusedImport("Duplicate Entry Exist in Data!\n" + e.codes().join("\n"), "Message");
    } catch (const DbError& e) {
        return FailedImport(s, e);
    } catch (const std::exception& e) {
        return RefusedImport(QString::fromStdString(e.what()), "Message");
    }
}

ImportResult RunTradeImport(Session& s, const ImportRequest& request, ImportProgress& progress,
                            const ImportServices& services) {
    const QString name = DispatchReaderName(request.exchange, request.fileType, request.odin, request.software);
    if (name.isEmpty()) return {};
    if (name == kNcdexImportName) {
        try {
            return NCDEXImport(s, request, progress);
        } catch (const DbError& e) {
            return FailedImport(s, e);
        } catch (const std::exception& e) {
            return RefusedImport(QString::fromStdString(e.what()), "Message");
        }
    }
    const Reader* reader = FindReader(name);
    if (!reader) return RefusedImport("The file type \"" + request.fileType + "\" cannot be imported in this build.", "Message");
    return RunTradeImport(s, *reader, request, progress, services);
}

BookWidths::BookWidths(const Session& s) {
    const QHash<QString, ColumnWidth> widths = ColumnWidths(s, "COTRNMAST");
    for (const TextColumn& c : kTextColumns) {
        const int most = widths.value(c.column).characters;
        if (most >= 0) texts_.push_back({c.column, c.field, most});
    }
    for (const NumberColumn& c : kNumberColumns)
        if (widths.contains(c.column)) numbers_.push_back({c.column, c.what, c.field, widths.value(c.column)});
    order_ = widths.value("ORDERNO");
    tradeNoDigits_ = widths.value("TRADENO").wholeDigits;
}

void BookWidths::check(const BookRow& r, int line, QStringList& errors) const {
    for (const TextLimit& c : texts_)
        if ((r.*c.field).size() > c.most)
            errors << QString("Line %1: \"%2\" is longer than the %3 characters %4 holds")
                          .arg(line).arg(r.*c.field).arg(c.most).arg(c.column);
    for (const NumberLimit& c : numbers_) {
        const Decimal& value = r.*c.field;
        const ColumnFit fit = FitOf(value, c.width);
        if (fit == ColumnFit::TooManyWholeDigits)
            errors << QString("Line %1: %2 %3 has more whole digits than %4 holds")
                          .arg(line).arg(c.what, value.toExactText(), c.column);
        else if (fit == ColumnFit::TooManyPlaces)
            errors << QString("Line %1: %2 %3 has more decimal places than the %4 %5 keeps")
                          .arg(line).arg(c.what, value.toExactText()).arg(c.width.places).arg(c.column);
    }
    const ColumnFit orderFit = r.orderNo ? FitOf(*r.orderNo, order_) : ColumnFit::Fits;
    if (orderFit == ColumnFit::TooManyWholeDigits)
        errors << QString("Line %1: order number %2 has more digits than ORDERNO holds").arg(line).arg(r.orderNo->toExactText());
    else if (orderFit == ColumnFit::TooManyPlaces)
        errors << QString("Line %1: order number %2 is not a whole number").arg(line).arg(r.orderNo->toExactText());
    if (tradeNoDigits_ >= 0 && r.tradeNo.size() > tradeNoDigits_)
        errors << QString("Line %1: trade number %2 has more digits than TRADENO holds").arg(line).arg(r.tradeNo);
}

void CheckHeldCharacters(HeldCharacters& held, const BookRow& r, int line, QStringList& errors) {
    const auto check = [&](const QString& value) {
        if (std::optional<QString> refused = held.refusal(line, value)) errors << std::move(*refused);
    };
    for (const TextColumn& c : kTextColumns) check(r.*c.field);
    for (const QString* value : {&r.clientCode, &r.exchange, &r.tradeNo}) check(*value);
}

}  // namespace tarvex::trades
