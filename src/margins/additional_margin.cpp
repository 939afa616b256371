/*
 * Reads an exchange's additional margin file into ADDMARGIN, shows the stored rows and writes back
 * client codes corrected in a grid. An import picks a reader, which ties a file layout to an
 * exchange; the file is parsed and checked in memory before the database set of that exchange and
 * date is touched. Deleting the old set, copying in the new rows and finding their clients then
 * share one transaction, so a refusal on the way returns with nothing committed. Both the import
 * and the grid update first take the day's lock and then refuse a day whose margin is already
 * posted. The row ids and client codes given out by the display are what the update later matches
 * its rows against.
 */
#include "margins/additional_margin.h"

#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/lookups.h"
#include "common/voucher_numbers.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/session.h"
#include "platform/strict_number.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <stdexcept>

namespace tarvex::margins {

namespace {

// The text columns of ADDMARGIN: a field longer than its column refuses its line, never the whole COPY.
constexpr int kInstrumentLength = 6;
constexpr int kSymbolLength = 15;
constexpr int kCodeLength = 20;
// numeric(18,4): fourteen digits before the point, four after.
FieldRule marginField(int field) {
    return {.name = "MARGIN", .field = field, .kind = FileFieldKind::Amount, .wholeDigits = 14, .places = 4};
}
FieldRule textField(const char* name, int field, int maxLength) {
    return {.name = name, .field = field, .kind = FileFieldKind::Text, .maxLength = maxLength};
}

const QString kNothingImported = QStringLiteral("Nothing imported.");
const QString kPosted = QStringLiteral("Margin Posted for this Date! Can't Delete Now!");

Refusal message(const QString& text, const QString& field = {}) {
    return {.text = text, .caption = "Message", .icon = MsgIcon::Information, .field = field};
}
// Puts the line's fault on the first line of the text and "Nothing imported." on the second, and
// names the file box as the field at fault. One bad line therefore stands for the whole file:
// callers return this and stop.
Refusal lineRefusal(const RefusedLine& refused) {
    return ValidateRefusal(RefusedLineText(refused) + "\n" + kNothingImported, "TxtFileName");
}

}  // namespace

// Fields count from 1 here; the exchanges' own descriptions of these files count from 0.
const FileLayout& McxAddMarginLayout() {
    // A static local, built at the first call and kept until the program ends; rulesOf hands out
    // its address, so it must not become a temporary. MARGIN has to stay the last entry of
    // `fields` in these layouts, because readRecords and keepDatedLines find the margin through
    // fields.back().
    static const FileLayout layout{
        .name = "MCX additional margin",
        .separator = u',',
        .headingLines = 0,
        .fewestFields = 12,
        .fields = {textField("SYMBOL", 2, kSymbolLength), textField("ACTUALCODE", 9, kCodeLength), marginField(12)},
    };
    return layout;
}

const FileLayout& NcdexNewAddMarginLayout() {
    // With a heading count above 0, readRecords examines and removes exactly one line, so a layout
    // with two heading lines would need a change there as well.
    static const FileLayout layout{
        .name = "NCDEX additional margin",
        .separator = u',',
        .headingLines = 1,
        .fewestFields = 15,
        .fields = {textField("ACTUALCODE", 1, kCodeLength), textField("INSTRUMENT_TYPE", 5, kInstrumentLength),
                   textField("SYMBOL", 6, kSymbolLength), marginField(15)},
    };
    return layout;
}

const FileLayout& NcdexOldAddMarginLayout() {
    // WDATE is looked up by this name in readRecords, which compares it with the margin date and
    // leaves it out of the check on storable text. It is the field that tells a record from a
    // heading or a total.
    static const FileLayout layout{
        .name = "NCDEX additional margin (old)",
        .separator = u',',
        .headingLines = 1,
        .fewestFields = 7,
        .fields = {textField("WDATE", 1, 0), textField("INSTRUMENT_TYPE", 4, kInstrumentLength),
                   textField("SYMBOL", 5, kSymbolLength), textField("ACTUALCODE", 6, kCodeLength), marginField(7)},
    };
    return layout;
}

ImportBasis AddMarginBasisOf(const QString& comboText) {
    // Any text but exactly "Actual", an empty one included, means the short basis.
    return comboText == "Actual" ? ImportBasis::Actual : ImportBasis::Short;
}

std::optional<QString> DefaultAddMarginFile(const QString& folder, const QString& memberId, const QString& exchange,
                                            const QDate& marginDate) {
    // Member 123 on 5 March 2024 gives NCDEX_CAM10_123_05032024.CSV. The date must stay last,
    // after an underscore, since NewLayoutFileDate reads the day of the import back from that
    // place.
    if (exchange == "NCDEX") return safeFilePath(folder, "NCDEX_CAM10_" + memberId + "_" + marginDate.toString("ddMMyyyy") + ".CSV");
    if (exchange == "MCX") return safeFilePath(folder, "addmargin.txt");
    return std::nullopt;
}

std::optional<QDate> NewLayoutFileDate(const QString& path) {
    // Takes what stands between the last underscore and the last dot: NCDEX_CAM10_123_05032024.CSV
    // leaves 05032024, which is 5 March 2024. A folder's name plays no part. No underscore,
    // another length than eight, or a day that does not exist, such as 31022024, gives nothing.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot < 0 ? name : name.left(dot);
    const qsizetype underscore = stem.lastIndexOf(u'_');
    if (underscore < 0) return std::nullopt;
    const QString digits = stem.mid(underscore + 1);
    if (digits.size() != 8) return std::nullopt;
    // Compares against the plain digits 0 to 9, so digits of other scripts and signs are refused
    // before the date is parsed.
    for (const QChar c : digits)
        if (c < u'0' || c > u'9') return std::nullopt;
    const QDate date = QDate::fromString(digits, "ddMMyyyy");
    if (!date.isValid()) return std::nullopt;
    return date;
}

std::optional<QDate> OldLayoutDate(const QString& field) {
    const QString text = field.trimmed();
    // The masks are tried in turn and the first that reads the text wins. The length test asks for
    // two-digit days and months with a four-digit year: 5-3-2024 has eight characters and is no
    // date here, whatever a mask would accept.
    for (const DateMask mask : {DateMask::DD_MM_YYYY, DateMask::DD_MM_YYYY_S, DateMask::DD_MON_YYYY_D})
        if (const auto date = ParseFileDate(text, mask); date && text.size() >= 10) return date;
    return std::nullopt;
}

namespace {

// The import takes the exchange for its locks, SQL and messages from here and not from the
// request, so the rows cannot be filed under an exchange other than the reader's.
struct ReaderRules {
    const FileLayout* layout;
    QString exchange;
};

ReaderRules rulesOf(AddMarginReader reader) {
    switch (reader) {
    case AddMarginReader::Mcx: return {&McxAddMarginLayout(), "MCX"};
    case AddMarginReader::NcdexNew: return {&NcdexNewAddMarginLayout(), "NCDEX"};
    case AddMarginReader::NcdexOld: return {&NcdexOldAddMarginLayout(), "NCDEX"};
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a reader is added without a case.
    throw std::logic_error("no such additional margin reader");
}

bool isDated(const DelimitedLine& line) { return !line.blank && !line.fields.isEmpty() && OldLayoutDate(line.fields[0]); }

// The heading line is skipped unread: a file that begins with a record instead would lose it.
std::optional<RefusedLine> refuseRecordAsHeading(AddMarginReader reader, const DelimitedLine& first) {
    // For the old layout a date in the first field settles it. For the new layout this result is
    // replaced below by a trial parse.
    bool record = isDated(first);
    if (reader == AddMarginReader::NcdexNew) {
        const ParsedFile read = ParseLines(NcdexNewAddMarginLayout(), {first});
        // A heading fails the trial parse where its margin column holds a word. A line with an
        // empty margin would pass, since empty counts as 0, hence the second test. It also relies
        // on the first: front() is read only when nothing was refused.
        record = read.refused.empty() && !read.lines.front().text("MARGIN").trimmed().isEmpty();
    }
    if (!record) return std::nullopt;
    return RefusedLine{first.number, "a record where the file's heading line belongs"};
}

// The old layout's records are the lines whose first field is a date; headings, totals and blank lines between
// them are passed over. A line that has a record's fields and margin and a first field with digits in it is a
// record dated in a form not read: refused, not lost.
std::optional<RefusedLine> keepDatedLines(std::vector<DelimitedLine>& lines) {
    // Three outcomes for a line: dated, it is kept; "5-3-2024" in front of seven fields and a
    // margin of 1500, it is refused; "Total" in front of the same fields, it is dropped, as its
    // first field has no digit. The field count is tested before the margin is indexed, and the
    // layout's field number is lowered by one because the list counts from 0.
    const FileLayout& layout = NcdexOldAddMarginLayout();
    static const QRegularExpression digit(QStringLiteral("\\d"));
    std::vector<DelimitedLine> dated;
    for (DelimitedLine& line : lines) {
        if (isDated(line)) {
            dated.push_back(std::move(line));
        } else if (line.fields.size() >= layout.fewestFields && line.fields[0].contains(digit) &&
                   ReadStrictNumber(line.fields[layout.fields.back().field - 1], SignRule::Allowed)) {
            // Earlier dated lines have been moved out of `lines` by now, so the caller must not
            // use the vector after a refusal.
            return RefusedLine{line.number, QStringLiteral("field 1 is no date: \"%1\"").arg(line.fields[0])};
        }
    }
    lines = std::move(dated);
    return std::nullopt;
}

// The file's records, or the refusal of a file that is not read whole: a bad line, a file without a record, an
// old-layout record of another date than the margin date, a text the database cannot store.
std::optional<Refusal> readRecords(AddMarginReader reader, const QString& path, const QDate& marginDate,
                                   HeldCharacters& held, ParsedFile& file) {
    const FileLayout& layout = *rulesOf(reader).layout;
    try {
        // The heading line is still among the lines read here, so that it can be checked before it
        // is dropped.
        std::vector<DelimitedLine> lines = ReadDelimitedFile(path, layout.separator, 0);
        if (layout.headingLines > 0 && !lines.empty()) {
            if (auto refused = refuseRecordAsHeading(reader, lines.front())) return lineRefusal(*refused);
            lines.erase(lines.begin());
        }
        // Runs before the parse: headings and totals in the middle of an old file would otherwise
        // be refused as bad records.
        if (reader == AddMarginReader::NcdexOld)
            if (auto refused = keepDatedLines(lines)) return lineRefusal(*refused);
        file = ParseLines(layout, lines);
    } catch (const std::runtime_error& e) {
        // A std::runtime_error from reading or parsing becomes a message at the file box; other
        // kinds of exception pass through to the caller.
        return Refusal{.text = QString::fromStdString(e.what()), .caption = "Import", .icon = MsgIcon::Critical,
                       .field = "TxtFileName"};
    }
    // Bad lines are reported before the test for an empty file, so a file whose lines are all bad
    // names the first of them instead of being called empty.
    if (!file.refused.empty()) return lineRefusal(file.refused.front());
    if (const auto uneven = LineOfAnotherWidth(file.lines, layout.separator)) return lineRefusal(*uneven);
    if (file.lines.empty())
        return ValidateRefusal(layout.headingLines > 0 ? "The file holds no record after its heading line!\n" + kNothingImported
                                                       : "The file holds no line!\n" + kNothingImported,
                               "TxtFileName");
    // The date of an old-layout line can be dereferenced without a test, because keepDatedLines
    // let through only lines whose first field OldLayoutDate reads.
    for (const ImportedLine& line : file.lines) {
        // Empty counts as 0 to the frame; here a margin must be written.
        if (line.text("MARGIN").trimmed().isEmpty())
            return lineRefusal({line.number(), QStringLiteral("field %1 is no number: \"\"").arg(layout.fields.back().field)});
        if (reader == AddMarginReader::NcdexOld && *OldLayoutDate(line.text("WDATE")) != marginDate)
            return lineRefusal({line.number(), "dated " + dateText(*OldLayoutDate(line.text("WDATE"))) +
                                                   ", not the margin date " + dateText(marginDate)});
        // The old layout's date is read, not stored.
        for (const FieldRule& field : layout.fields)
            if (field.kind == FileFieldKind::Text && field.name != "WDATE")
                if (const std::optional<QString> unheld = held.refusal(line.text(field.name)))
                    return lineRefusal({line.number(), *unheld});
    }
    return std::nullopt;
}

// The order must match the list built in rowOf, as the copy pairs them by position. CLIENTCD is
// left out: resolveClients fills it once the rows are in.
const QStringList kColumns{"EXCHANGE", "WDATE", "INSTRUMENT_TYPE", "SYMBOL", "ACTUALCODE", "MARGIN"};

QVariantList rowOf(const ImportedLine& line, AddMarginReader reader, const QString& exchange, const QDate& day) {
    // The MCX layout has no instrument field, so its rows get a fixed one.
    const QString instrument = reader == AddMarginReader::Mcx ? QStringLiteral("FUTCOM") : line.text("INSTRUMENT_TYPE");
    return {exchange, day, instrument, line.text("SYMBOL"), line.text("ACTUALCODE"), line.amount("MARGIN").toSqlText()};
}

// Picks one exchange's rows of one day. A statement that appends this must pass the day as $1 and
// the exchange as $2, in that order.
const QString kSet = QStringLiteral(" WHERE WDATE = $1::date AND EXCHANGE = $2::text");

// A short code that two accounts of the exchange share resolves to neither: the import stops at its first line.
std::optional<Refusal> refuseSharedShortCodes(Session& s, const ParsedFile& file, const QDate& day, const QString& exchange) {
    // Reads the codes from ADDMARGIN, so it works only after the copy and in the same transaction.
    // Accounts are counted distinct: a code listed twice for C001 is fine, one listed for C001 and
    // C002 is refused. With several such codes, the first in sort order is reported.
    const auto shared = s.con3.firstRow(
        "SELECT f.SHORTCODE, string_agg(DISTINCT f.PARTY_CD, ', ' ORDER BY f.PARTY_CD) AS ACCOUNTS FROM " +
            s.table("PARTYMST_FIXES") + " f WHERE f.EXCHANGE = $2::text AND f.SHORTCODE IN (SELECT ACTUALCODE FROM " +
            s.table("ADDMARGIN") + kSet + ") GROUP BY f.SHORTCODE HAVING count(DISTINCT f.PARTY_CD) > 1 ORDER BY 1 LIMIT 1",
        {day, exchange});
    if (!shared) return std::nullopt;
    const QString code = shared->text("SHORTCODE");
    qsizetype number = 0;
    // The query knows the code but not its place in the file; this finds the first line that
    // carries it, for the message.
    for (const ImportedLine& line : file.lines)
        if (line.text("ACTUALCODE") == code) {
            number = line.number();
            break;
        }
    return lineRefusal({number, "the short code " + code + " is held by more than one client of " + exchange + " (" +
                                    shared->text("ACCOUNTS") + ")"});
}

// One statement per basis over the set: a code that finds no account leaves the row without client.
void resolveClients(Session& s, ImportBasis basis, const QDate& day, const QString& exchange) {
    const QString margins = s.table("ADDMARGIN");
    // On the actual basis a code is its own account, provided PARTYMST has it; on the short basis
    // PARTYMST_FIXES translates it for this exchange. DISTINCT keeps repeated entries from joining
    // a margin row more than once.
    const QString accounts =
        basis == ImportBasis::Actual
            ? "SELECT DISTINCT PAR_CODE AS CODE, PAR_CODE AS ACCOUNT FROM " + s.table("PARTYMST")
            : "SELECT DISTINCT SHORTCODE AS CODE, PARTY_CD AS ACCOUNT FROM " + s.table("PARTYMST_FIXES") +
                  " WHERE EXCHANGE = $2::text";
    // The left join sets CLIENTCD to NULL where no account matches. On the short basis
    // refuseSharedShortCodes must have passed first: with two accounts for one code, PostgreSQL
    // would update the row from either of them, with no telling which.
    s.con3.exec("UPDATE " + margins + " a SET CLIENTCD = r.ACCOUNT FROM (SELECT m.ROW_ID, c.ACCOUNT FROM " + margins +
                    " m LEFT JOIN (" + accounts + ") c ON c.CODE = m.ACTUALCODE WHERE m.WDATE = $1::date AND"
                    " m.EXCHANGE = $2::text) r WHERE a.ROW_ID = r.ROW_ID",
                {day, exchange});
}

QString lockKey(const Session& s, const QString& exchange, const QDate& day) {
    // Gives for example "ADDMARGIN DEMO MCX 2024-03-05". The lock is taken on a hash of this text,
    // so imports of other companies, exchanges or days have their own; a chance equal hash would
    // merely turn one of them away for a while.
    return "ADDMARGIN " + s.USER + " " + exchange + " " + day.toString(Qt::ISODate);
}

}  // namespace

Outcome<AddMarginDone> ReadAdditionalMargin(Session& s, AddMarginReader reader, const AddMarginRequest& request) {
    const ReaderRules rules = rulesOf(reader);
    // A delete needs no file, so its path may be empty. The new NCDEX layout is the exception: its
    // day comes from the file's name, so the name is needed for a delete too.
    if (!request.deleteOnly && (request.path.isEmpty() || !QFileInfo(request.path).isFile()))
        return ValidateRefusal("Missing or Invalid File!", "TxtFileName");
    QDate day = request.marginDate;
    if (reader == AddMarginReader::NcdexNew) {
        const auto named = NewLayoutFileDate(request.path);
        if (!named)
            return ValidateRefusal("The file name holds no date (ddmmyyyy after its last \"_\")!\n" + kNothingImported,
                                   "TxtFileName");
        // The date in the name overrides the requested one from here on, and setDate in the result
        // hands it back to the caller.
        day = *named;
    }
    if (!day.isValid()) return ValidateRefusal("Invalid Date", "DTP1");
    ParsedFile file;
    // The file is read and checked in full before a lock is taken or a transaction opened, so a
    // bad file holds up no other user.
    if (!request.deleteOnly) {
        HeldCharacters held(s.con3);
        if (auto refused = readRecords(reader, request.path, day, held, file)) return *refused;
    }

    // The additional margin posting of the day reads the set: never replaced while it runs.
    const DayLock dayLock(s, DayUse::Trades, rules.exchange, day, day, "Additional Margin Import");
    if (auto busy = DayInUse(dayLock)) return *busy;
    // Declared after dayLock and so destroyed before it: the transaction has ended by the time the
    // day is released.
    Transaction tx(s.con3);
    // One import of a company's exchange and date at a time; the second user is told, not kept waiting.
    if (!s.con3.scalar("SELECT pg_try_advisory_xact_lock(hashtextextended($1::text, 0))", {lockKey(s, rules.exchange, day)})
             .toBool())
        return ValidateRefusal("The additional margin of " + rules.exchange + " for " + dateText(day) +
                               " is being imported at another workstation! Try again later.");
    // A posted day keeps the set its posting summed, as a posted day keeps its exchange margin.
    if (!AdditionalMarginNotPosted(s, day, rules.exchange)) return ValidateRefusal(kPosted);
    // The old rows go in the same transaction that brings the new ones, so a refusal further down
    // does not cost the day its earlier set.
    s.con3.exec("DELETE FROM " + s.table("ADDMARGIN") + kSet, {day, rules.exchange});
    if (request.deleteOnly) {
        tx.commit();
        return AddMarginDone{.message = "Import for this Date is Cancelled", .caption = "Message", .setDate = day};
    }
    size_t next = 0;
    // Called for one row at a time until it returns false. Rows go in as the file has them, which
    // the display relies on when it sorts by ROW_ID.
    s.con3.copyIn(s.table("ADDMARGIN"), kColumns, [&](QVariantList& row) {
        if (next == file.lines.size()) return false;
        row = rowOf(file.lines[next++], reader, rules.exchange, day);
        return true;
    });
    // Has to stand between the copy, whose rows it reads, and resolveClients, which needs each
    // short code to mean one account. Actual codes are account codes themselves and cannot be
    // shared.
    if (request.basis == ImportBasis::Short)
        if (auto refused = refuseSharedShortCodes(s, file, day, rules.exchange)) return *refused;
    resolveClients(s, request.basis, day, rules.exchange);
    tx.commit();
    // `written` counts the file's records, including those whose code found no client.
    return AddMarginDone{.message = "Additional Margin File Imported Successfully!",
                         .caption = "Message",
                         .setDate = day,
                         .written = static_cast<qsizetype>(file.lines.size())};
}

Outcome<AddMarginDone> ImportAdditionalMargin(Session& s, const AddMarginRequest& request) {
    if (request.exchange == "MCX") return ReadAdditionalMargin(s, AddMarginReader::Mcx, request);
    // Another exchange is no error: an empty result comes back and nothing is read or deleted.
    if (request.exchange != "NCDEX") return AddMarginDone{};
    // The layouts are told apart by the file's name; a folder of any name holds either.
    const QString name = QFileInfo(request.path).fileName();
    // The test is case-sensitive and only catches a name typical of the other layout.
    // NCDEX_CAM10_123_05032024.CSV passes as New and is refused as Old; a name with neither mark
    // goes on to the reader chosen.
    if (request.format == AddMarginFormat::New && name.contains("ADMG")) return message("Plz Select New Format File!");
    if (request.format == AddMarginFormat::Old && name.contains("CAM")) return message("Plz Select Old Format File!");
    return ReadAdditionalMargin(s, request.format == AddMarginFormat::New ? AddMarginReader::NcdexNew : AddMarginReader::NcdexOld,
                                request);
}

std::vector<AddMarginRow> ShowAdditionalMargin(Session& s, const AddMarginKey& key) {
    // The left join keeps rows without a client, so that they can be corrected in the grid.
    // DISTINCT ON takes one name per account; several PARTYMST rows for one code would otherwise
    // repeat the margin row and inflate the total.
    std::vector<AddMarginRow> rows;
    // The order they were imported: the file's order.
    for (const Row& r : s.con3.rows("SELECT a.CLIENTCD, p.PAR_NAME, a.ACTUALCODE, a.INSTRUMENT_TYPE, a.SYMBOL, a.MARGIN,"
                                    " a.ROW_ID FROM " + s.table("ADDMARGIN") + " a LEFT JOIN (SELECT DISTINCT ON (PAR_CODE)"
                                    " PAR_CODE, PAR_NAME FROM " + s.table("PARTYMST") + " ORDER BY PAR_CODE) p ON"
                                    " p.PAR_CODE = a.CLIENTCD WHERE a.WDATE = $1::date AND a.EXCHANGE = $2::text"
                                    " ORDER BY a.ROW_ID",
                                    {key.day, key.exchange.trimmed()}))
        rows.push_back({.clientCode = r.text("CLIENTCD"),
                        .name = r.text("PAR_NAME"),
                        .actualCode = r.text("ACTUALCODE"),
                        .instrument = r.text("INSTRUMENT_TYPE"),
                        .symbol = r.text("SYMBOL"),
                        .margin = r.text("MARGIN"),
                        .rowId = r.integer("ROW_ID")});
    return rows;
}

QString AddMarginTotalText(const std::vector<AddMarginRow>& rows) {
    Decimal total;
    // A margin that cannot be read as a number adds 0.
    for (const AddMarginRow& row : rows) total += Decimal::fromVariant(row.margin).value_or(Decimal());
    const Decimal shown = total.rounded(2, RoundingMode::HalfAwayFromZero);
    // The sum is rounded, not the rows: 0.004 and 0.004 give "0.01 ". The sign is tested before
    // rounding, so 0.004 alone shows "0.00 ", while a zero or negative total shows a single space.
    return total > Decimal() ? shown.toText(2) + " " : QStringLiteral(" ");
}

Outcome<QString> UpdateAdditionalMargin(Session& s, const AddMarginKey& shown, const std::vector<AddMarginClient>& rows) {
    if (rows.empty()) return Refusal{.text = "No record for updation."};
    const QString exchange = shown.exchange.trimmed();
    if (exchange != "NCDEX" && exchange != "MCX")
        return Refusal{.text = "Nothing was written: additional margins are kept for NCDEX and MCX only."};
    // Empty codes are left out here and in the check below: clearing a row's client is allowed.
    QStringList codes;
    for (const AddMarginClient& row : rows)
        if (!row.clientCode.isEmpty()) codes << row.clientCode;
    // One query fetches the accounts that exist, then each row is checked against the set. An
    // unknown code is thus reported with its grid row before the day is locked or anything
    // written.
    QSet<QString> accounts;
    for (const Row& r : s.con3.rows("SELECT PAR_CODE FROM " + s.table("PARTYMST") + " WHERE PAR_CODE = ANY($1::text[])",
                                    {TextArrayParameter(codes)}))
        accounts.insert(r.text(0));
    for (const AddMarginClient& row : rows)
        if (!row.clientCode.isEmpty() && !accounts.contains(row.clientCode))
            return Refusal{.text = QStringLiteral("Row %1: Invalid Client Code! Nothing written.").arg(row.gridRow),
                           .caption = "Validate",
                           .icon = MsgIcon::Information,
                           .field = "MSF",
                           .row = row.gridRow};

    const DayLock dayLock(s, DayUse::Trades, exchange, shown.day, shown.day, "Additional Margin");
    if (auto busy = DayInUse(dayLock)) return *busy;
    // One transaction for all the rows: a refusal at the third returns before the commit, so the
    // first two are not kept either.
    Transaction tx(s.con3);
    if (!AdditionalMarginNotPosted(s, shown.day, exchange)) return ValidateRefusal(kPosted);
    for (const AddMarginClient& row : rows) {
        // Every row is written as the grid holds it: one whose client was changed elsewhere since would lose it.
        const int changed = s.con3.execAffected("UPDATE " + s.table("ADDMARGIN") + " SET CLIENTCD = $1::text WHERE"
                                                " ROW_ID = $2::bigint AND EXCHANGE = $3::text AND WDATE = $4::date"
                                                " AND COALESCE(CLIENTCD, '') = COALESCE($5::text, '')",
                                                {row.clientCode, row.rowId, exchange, shown.day, row.shownClient});
        // The update matches only while the row still has the client the grid showed; NULL and
        // empty count as equal there, since an unresolved row holds NULL. If the grid showed C001
        // and another user has set C002, nothing is updated but the row is found here, so it was
        // changed.
        if (changed == 0 && s.con3.firstRow("SELECT 1 FROM " + s.table("ADDMARGIN") +
                                                " WHERE ROW_ID = $1::bigint AND EXCHANGE = $2::text AND WDATE = $3::date",
                                            {row.rowId, exchange, shown.day}))
            return Refusal{.text = QStringLiteral("Row %1 was changed on another workstation after the Display! Nothing"
                                                  " written: Display again.")
                                       .arg(row.gridRow),
                           .caption = "Validate",
                           .icon = MsgIcon::Information};
        // Not found at all: a new import deletes the set and inserts it afresh, so the ids held by
        // the grid no longer lead to a row.
        if (changed == 0)
            return Refusal{.text = QStringLiteral("Row %1 is no longer among the additional margins of %2 for %3 (imported "
                                                  "again?)! Nothing written: Display again.")
                                       .arg(row.gridRow)
                                       .arg(exchange, dateText(shown.day)),
                           .caption = "Validate",
                           .icon = MsgIcon::Information};
    }
    tx.commit();
    return QStringLiteral("Updation complete.");
}

}  // namespace tarvex::margins
