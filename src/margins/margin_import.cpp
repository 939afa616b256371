#include "margins/margin_import.h"

#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/voucher_numbers.h"
#include "margins/margin_table.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/session.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

#include <stdexcept>

namespace tarvex::margins {

namespace {

// The text columns of FOMARGIN: a field longer than its column refuses its line, never the whole COPY.
constexpr int kImportCodeLength = 20;
constexpr int kMemberLength = 10;
constexpr int kMirrorLength = 500;
// numeric(16,2): fourteen digits before the point.
constexpr int kAmountDigits = 14;

FieldRule amount(const char* name, int field) {
    return {.name = name, .field = field, .kind = FileFieldKind::Amount, .wholeDigits = kAmountDigits};
}

const QString kLineEnds = QStringLiteral("Nothing imported.");

}  // namespace

const FileLayout& DgcxLayout() {
    // The date is the first eleven characters of field 1 (a time may follow); the client field opens with two
    // characters of the member's own, the code is the ten after them.
    static const FileLayout layout{
        .name = "DGCX",
        .separator = u',',
        .headingLines = 0,
        .fewestFields = 11,
        .dateMask = DateMask::DD_MON_YYYY_D,
        .fields = {{.name = "WDATE", .field = 1, .kind = FileFieldKind::Date, .length = 11},
                   {.name = "TMCODE", .field = 3, .kind = FileFieldKind::Text, .maxLength = kMemberLength},
                   {.name = "ACTUALCODE", .field = 5, .kind = FileFieldKind::Text, .from = 3, .length = 10},
                   amount("MARGIN", 11)},
    };
    return layout;
}

const FileLayout& NcdexLayout() {
    static const FileLayout layout{
        .name = "NCDEX",
        .separator = u',',
        .headingLines = 0,
        .fewestFields = 6,
        .dateMask = DateMask::DD_MM_YYYY,
        .fields = {{.name = "WDATE", .field = 1, .kind = FileFieldKind::Date},
                   {.name = "ACTUALCODE", .field = 2, .kind = FileFieldKind::Text, .maxLength = kImportCodeLength},
                   amount("MARGIN", 3), amount("INITMARGIN", 5), amount("MTMVALUE", 6)},
    };
    return layout;
}

MarginReader ReaderFor(const QString& exchange) {
    if (exchange == "DG" || exchange == "DGCX") return MarginReader::Dgcx;
    if (exchange == "NCDEX") return MarginReader::Ncdex;
    return MarginReader::None;
}

std::optional<QString> DefaultMarginFile(const QString& folder, const QString& memberId, const QString& exchange,
                                         const QString& dateText) {
    QString digits = dateText;
    digits.remove(u'-');
    QString name;
    if (exchange == "NCDEX") name = "NCDEX_MG13_" + memberId + "_" + digits + ".LIS";
    else if (exchange == "MCX")
        name = "MCX_MARGIN_" + memberId + "_" + digits.mid(4, 4) + digits.mid(2, 2) + digits.left(2) + ".CSV";
    else return std::nullopt;
    return safeFilePath(folder, name);
}

std::optional<RefusedLine> LineOfAnotherWidth(const std::vector<ImportedLine>& lines, QChar separator) {
    if (lines.empty()) return std::nullopt;
    const auto widthOf = [separator](const ImportedLine& line) { return line.line().count(separator) + 1; };
    QHash<qsizetype, qsizetype> linesOfWidth;
    for (const ImportedLine& line : lines) ++linesOfWidth[widthOf(line)];
    qsizetype width = widthOf(lines.front());
    for (auto it = linesOfWidth.constBegin(); it != linesOfWidth.constEnd(); ++it)
        if (it.value() > linesOfWidth.value(width)) width = it.key();
    for (const ImportedLine& line : lines)
        if (widthOf(line) != width)
            return RefusedLine{line.number(), QStringLiteral("%1 fields where the file's lines have %2 (a number written"
                                                             " with a comma?)")
                                                  .arg(widthOf(line))
                                                  .arg(width)};
    return std::nullopt;
}

ImportBasis BasisOf(const QString& comboText) { return comboText == "ACTUAL" ? ImportBasis::Actual : ImportBasis::Short; }

namespace {

// What sets the two readers apart.
struct ImportReaderRules {
    const FileLayout* layout;
    QString otherDateMessage;
    QString doneMessage;
    QString readingLabel;
    QString resolvingLabel;
    bool dropZeroMargins;
    bool memberFallback;
    bool totalWithMtm;  // the total column holds the margin and the MTM value together
};

ImportReaderRules importRulesOf(MarginReader reader) {
    if (reader == MarginReader::Dgcx)
        return {&DgcxLayout(), "FILE DOES NOT BELONGS TO GIVEN TRADE DATE", "Margin File Imported Successfully",
                "Import From File", "Updating Client Codes", true, true, false};
    return {&NcdexLayout(), "File Does not Belong to Give Date!", "Margin File Imported Successfully!",
            "IMPORTING FILE", "UPDATING CLIENT CODE", false, false, true};
}

// The day's rows of this import: the trade date $1, the exchange $2, "MG13".
const QString kDayRows = QStringLiteral(" WDATE = $1::date AND EXCHANGE = $2::text AND FILETYPE = 'MG13'");

void deleteDayImport(Session& s, const QDate& day, const QString& exchange) {
    s.con3.exec("DELETE FROM " + s.table("FOMARGIN") + " WHERE" + kDayRows, {day, exchange});
}

// Each code's account, from a lookup of (code, account) rows in the order of the code. A code that finds two rows is
// the database's "more than one row": the resolution names it and picks none. Where `sameAccountTwice` says so, two
// rows of one account (a client an old company stores twice) are that account.
using AccountOf = QHash<QString, QString>;

AccountOf accountsOf(Session& s, const QString& lookup, const QVariantList& params, const QString& what,
                     bool sameAccountTwice = false) {
    AccountOf accounts;
    for (const Row& r : s.con3.rows(lookup, params)) {
        const QString code = r.text(0);
        const auto known = accounts.constFind(code);
        if (known != accounts.constEnd() && sameAccountTwice && *known == r.text(1)) continue;
        if (known != accounts.constEnd())
            throw DbError("21000",
                          QStringLiteral("more than one row returned by a subquery used as an expression: %1 %2")
                              .arg(what, code));
        accounts.insert(code, r.text(1));
    }
    return accounts;
}

// The codes as one bound array.
QString codesParameter(const QSet<QString>& codes) {
    return TextArrayParameter(QStringList(codes.begin(), codes.end()));
}

// The lines' accounts by the import's basis: the code as the account code, or as the client's short code at the
// exchange.
AccountOf accountsByBasis(Session& s, ImportBasis basis, const QString& exchange, const QSet<QString>& codes) {
    if (basis == ImportBasis::Actual)
        return accountsOf(s, "SELECT PAR_CODE, PAR_CODE FROM " + s.table("PARTYMST") +
                                 " WHERE PAR_CODE = ANY($1::text[]) ORDER BY 1",
                          {codesParameter(codes)}, "account", true);
    return accountsOf(s, "SELECT SHORTCODE, PARTY_CD FROM " + s.table("PARTYMST_FIXES") +
                             " WHERE EXCHANGE = $1::text AND SHORTCODE = ANY($2::text[]) ORDER BY 1",
                      {exchange, codesParameter(codes)}, "short code", true);
}

// The members' own accounts, for the rows still without a client.
AccountOf accountsOfMembers(Session& s, const QSet<QString>& members) {
    return accountsOf(s, "SELECT TMID, CLIENTID FROM " + s.table("TMMASTER") +
                             " WHERE TMID = ANY($1::text[]) ORDER BY 1",
                      {codesParameter(members)}, "trading member");
}

// Every kept line's client: by the basis, then (where the reader says so) the member's own account for a line
// still without one. Only the lines of this import are resolved, before they are written.
std::vector<QString> resolveClients(Session& s, const std::vector<const ImportedLine*>& kept, ImportBasis basis,
                                    const QString& exchange, bool memberFallback) {
    // An empty code is stored as NULL and matches nothing.
    QSet<QString> codes;
    for (const ImportedLine* line : kept)
        if (!line->text("ACTUALCODE").isEmpty()) codes.insert(line->text("ACTUALCODE"));
    const AccountOf byBasis = accountsByBasis(s, basis, exchange, codes);
    std::vector<QString> clients;
    clients.reserve(kept.size());
    QSet<QString> members;
    for (const ImportedLine* line : kept) {
        clients.push_back(byBasis.value(line->text("ACTUALCODE")));
        if (memberFallback && clients.back().isEmpty() && !line->text("TMCODE").isEmpty())
            members.insert(line->text("TMCODE"));
    }
    if (members.isEmpty()) return clients;
    const AccountOf byMember = accountsOfMembers(s, members);
    for (size_t i = 0; i < kept.size(); ++i)
        if (clients[i].isEmpty()) clients[i] = byMember.value(kept[i]->text("TMCODE"));
    return clients;
}

std::vector<long long> drawSerials(Session& s, qsizetype count) {
    std::vector<long long> serials;
    serials.reserve(static_cast<size_t>(count));
    for (const Row& r : s.con3.rows("SELECT nextval($1::regclass) FROM generate_series(1, $2::int)",
                                    {s.table("SYSDBSEQUENCE"), static_cast<int>(count)}))
        serials.push_back(r.integer(0));
    return serials;
}

const QStringList kColumns{"WDATE",      "EXCHANGE", "FILETYPE", "CLIENTCD", "ACTUALCODE", "MARGIN",
                           "TOTALMGN",   "INITMARGIN", "MTMVALUE", "TMCODE",  "SLNO",       "RECORDMIRROR"};

QVariant amountOf(const ImportedLine& line, const char* name) { return line.amount(name).toSqlText(); }

// An amount as its column keeps it: to the paisa, halves away from zero.
Decimal keptAmount(const ImportedLine& line, const char* name) {
    return line.amount(name).rounded(2, RoundingMode::HalfAwayFromZero);
}

// NCDEX's total is its SPAN margin and its exposure margin as the row keeps them, so it is their sum to the paisa.
Decimal ncdexTotal(const ImportedLine& line) { return keptAmount(line, "MARGIN") + keptAmount(line, "MTMVALUE"); }

QVariantList rowOf(const ImportedLine& line, MarginReader reader, const QString& exchange, const QString& client,
                   long long serial) {
    const bool dgcx = reader == MarginReader::Dgcx;
    return {line.date("WDATE"),
            exchange,
            kMarginFileType,
            client,
            line.text("ACTUALCODE"),
            amountOf(line, "MARGIN"),
            // The total that the posting debits: NCDEX's is its SPAN margin and its exposure margin together.
            dgcx ? amountOf(line, "MARGIN") : QVariant(ncdexTotal(line).toSqlText()),
            dgcx ? QVariant(QString()) : amountOf(line, "INITMARGIN"),
            dgcx ? QVariant(QString()) : amountOf(line, "MTMVALUE"),
            dgcx ? QVariant(line.text("TMCODE")) : QVariant(QString()),
            serial,
            line.line()};
}

// The margin and the MTM value each fit their columns; their total must fit its own.
bool totalFits(const ImportedLine& line) {
    static const Decimal bound = Decimal::fromText(QStringLiteral("1") + QString(kAmountDigits, u'0'));
    return ncdexTotal(line).abs() < bound;
}

QString lineRefusal(const RefusedLine& refused) { return RefusedLineText(refused) + "\n" + kLineEnds; }

// The refusal of a file that is read but not whole: a bad line, a line of another date, a line too long to keep or
// holding a character the database cannot store (the row keeps the whole line).
std::optional<Refusal> checkLines(const ParsedFile& file, const ImportReaderRules& rules, const QDate& day,
                                  HeldCharacters& held) {
    if (file.lines.empty() && file.refused.empty()) return ValidateRefusal("The margin file holds no line!\n" + kLineEnds, "Text3");
    const bool firstRefused = !file.refused.empty() && (file.lines.empty() || file.refused[0].number < file.lines[0].number());
    if (!firstRefused && file.lines[0].date("WDATE") != day) return ValidateRefusal(rules.otherDateMessage, "Text1");
    if (!file.refused.empty()) return ValidateRefusal(lineRefusal(file.refused[0]), "Text3");
    if (const auto uneven = LineOfAnotherWidth(file.lines, rules.layout->separator))
        return ValidateRefusal(lineRefusal(*uneven), "Text3");
    for (const ImportedLine& line : file.lines) {
        if (line.date("WDATE") != day)
            return ValidateRefusal(lineRefusal({line.number(), "dated " + line.date("WDATE").toString(kDateFormat) +
                                                                   ", not the trade date"}),
                                   "Text3");
        if (rules.totalWithMtm && !totalFits(line)) {
            const QString why = QStringLiteral("fields 3 and 6 are too large together: \"%1\" and \"%2\"")
                                    .arg(line.text("MARGIN"), line.text("MTMVALUE"));
            return ValidateRefusal(lineRefusal({line.number(), why}), "Text3");
        }
        if (line.line().size() > kMirrorLength)
            return ValidateRefusal(lineRefusal({line.number(), QStringLiteral("longer than %1 characters").arg(kMirrorLength)}),
                                   "Text3");
        if (const std::optional<QString> unheld = held.refusal(line.line()))
            return ValidateRefusal(lineRefusal({line.number(), *unheld}), "Text3");
    }
    return std::nullopt;
}

QString lockKey(const Session& s, const QString& exchange, const QDate& day) {
    return "FOMARGIN MG13 " + s.USER + " " + exchange + " " + day.toString(Qt::ISODate);
}

void tell(const std::function<void(const QString&)>& to, const QString& text) {
    if (to) to(text);
}

}  // namespace

Outcome<MarginImportDone> ImportMarginFile(Session& s, const MarginImportRequest& request,
                                           const MarginImportProgress& progress) {
    QString dateText = request.tradeDate.trimmed();
    if (dateText.isEmpty()) return ValidateRefusal("Trade Date Missing", "Text1");
    if (!FixDateText(s, dateText)) return ValidateRefusal("Invalid Date", "Text1");
    if (!request.deleteOnly && (request.path.isEmpty() || !QFileInfo(request.path).isFile()))
        return ValidateRefusal("Missing or Invalid File!", "Text3");
    const MarginReader reader = ReaderFor(request.exchange);
    if (reader == MarginReader::None)
        return ValidateRefusal("No margin file reader for the exchange " + request.exchange + "! Nothing imported.", "Combo1");
    const QDate day = QDate::fromString(dateText, kDateFormat);
    const ImportReaderRules rules = importRulesOf(reader);

    // The day's margin is read by the postings of the day: never rewritten while one of them runs.
    const DayLock dayLock(s, DayUse::Trades, request.exchange, day, day, "Margin File Import");
    if (auto busy = DayInUse(dayLock)) return *busy;
    Transaction tx(s.con3);
    // One import of a company's exchange and day at a time; the second user is told, not kept waiting.
    if (!s.con3.scalar("SELECT pg_try_advisory_xact_lock(hashtextextended($1::text, 0))",
                       {lockKey(s, request.exchange, day)})
             .toBool())
        return ValidateRefusal("The margin file of " + request.exchange + " for " + dateText +
                               " is being imported at another workstation! Try again later.");
    if (!MarginNotPosted(s, dateText, request.exchange)) return ValidateRefusal("Margin Posted for this Date! Can't Delete Now!");
    if (request.deleteOnly) {
        deleteDayImport(s, day, request.exchange);
        tx.commit();
        return MarginImportDone{.message = "Import Deleted Successfully", .caption = "Message"};
    }
    ParsedFile file;
    try {
        file = ParseFile(*rules.layout, request.path);
    } catch (const std::runtime_error& e) {
        return Refusal{.text = QString::fromStdString(e.what()), .caption = "Import", .icon = MsgIcon::Critical, .field = "Text3"};
    }
    HeldCharacters held(s.con3);
    if (auto refused = checkLines(file, rules, day, held)) return *refused;

    tell(progress.label, rules.readingLabel);
    deleteDayImport(s, day, request.exchange);
    std::vector<const ImportedLine*> kept;
    kept.reserve(file.lines.size());
    for (const ImportedLine& line : file.lines)
        if (!rules.dropZeroMargins || !line.amount("MARGIN").isZeroAt(2)) kept.push_back(&line);
    tell(progress.label, rules.resolvingLabel);
    tell(progress.status, "MG13 Import : Updating Clients");
    const std::vector<QString> clients = resolveClients(s, kept, request.basis, request.exchange, rules.memberFallback);
    const auto unresolved = std::count_if(clients.begin(), clients.end(), [](const QString& c) { return c.isEmpty(); });
    const std::vector<long long> serials = drawSerials(s, static_cast<qsizetype>(kept.size()));
    size_t next = 0;
    s.con3.copyIn(s.table("FOMARGIN"), kColumns, [&](QVariantList& row) {
        if (next == kept.size()) return false;
        row = rowOf(*kept[next], reader, request.exchange, clients[next], serials[next]);
        ++next;
        return true;
    });
    if (progress.records) progress.records(static_cast<qsizetype>(file.lines.size()));
    tx.commit();
    tell(progress.status, QStringLiteral("MG13 Import : %1 rows, %2 without client").arg(kept.size()).arg(unresolved));
    return MarginImportDone{.message = rules.doneMessage,
                            .caption = "Message",
                            .lines = static_cast<qsizetype>(file.lines.size()),
                            .written = static_cast<qsizetype>(kept.size()),
                            .unresolved = static_cast<qsizetype>(unresolved)};
}

}  // namespace tarvex::margins
