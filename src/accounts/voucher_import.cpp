#include "accounts/voucher_import.h"

#include "common/column_widths.h"
#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "platform/db.h"
#include "platform/delimited_file.h"
#include "platform/session.h"
#include "platform/strict_number.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <map>
#include <stdexcept>
#include <utility>

namespace tarvex {

namespace {

constexpr int kFields = 5;
// What VOUFILE keeps: a narration of 150 characters, amounts of twelve whole digits.
constexpr ColumnWidth kNarration{.characters = 150};

// For each line, its refusal when the company's database cannot store a character of it (a LATIN1 database holds
// no "₹"), so that none of its texts reaches the server; empty for the others.
std::vector<QString> unstorableLines(Session& s, const std::vector<DelimitedLine>& lines) {
    std::vector<QString> refusals(lines.size());
    HeldCharacters held(s.con3);
    if (held.holdsAll()) return refusals;
    for (size_t i = 0; i < lines.size(); ++i)
        for (const QString& field : lines[i].fields)
            if (std::optional<QString> refused = held.refusal(lines[i].number, field)) {
                refusals[i] = std::move(*refused);
                break;
            }
    return refusals;
}

// The names of the codes the file's storable lines hold, in one query.
QHash<QString, QString> accountNames(Session& s, const std::vector<DelimitedLine>& lines,
                                     const std::vector<QString>& unstorable) {
    QSet<QString> codes;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].blank && unstorable[i].isEmpty()) codes.insert(lines[i].fields.value(0));
    QHash<QString, QString> names;
    if (codes.isEmpty()) return names;
    for (const Row& r : s.con3.rows("SELECT PAR_CODE, PAR_NAME FROM " + s.table("PARTYMST") +
                                        " WHERE PAR_CODE = ANY($1::text[])",
                                    {TextArrayParameter(QStringList(codes.begin(), codes.end()))}))
        names.insert(r.text(0), r.text(1));
    return names;
}

Refusal plain(const QString& text) { return Refusal{text, "", MsgIcon::None}; }

// An amount field: empty is 0; anything else a plain number the books can keep to the paisa.
std::optional<Decimal> amountField(const QString& field) {
    if (field.trimmed().isEmpty()) return Decimal();
    const std::optional<Decimal> value = ReadStrictNumber(field, SignRule::Allowed);
    if (!value || *value != value->rounded(2, RoundingMode::HalfAwayFromZero)) return std::nullopt;
    static const Decimal kTooLarge = Decimal::fromText("1000000000000");
    if (!(value->abs() < kTooLarge)) return std::nullopt;
    return value;
}

}  // namespace

Outcome<VoucherImportGrid> closimport(Session& s, const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return Refusal{"Not A valid File Name", "Validate", MsgIcon::Exclamation};
    std::vector<DelimitedLine> lines;
    try {
        lines = ReadDelimitedFile(path, ',', 0);
    } catch (const std::runtime_error& e) {
        return Refusal{QString::fromUtf8(e.what()), "Validate", MsgIcon::Exclamation};
    }
    if (lines.empty()) return Refusal{"The file " + path + " holds no line, not even its heading.", "Validate",
                                      MsgIcon::Exclamation};
    lines.erase(lines.begin());  // the heading, whatever it holds
    const std::vector<QString> unstorable = unstorableLines(s, lines);
    const QHash<QString, QString> names = accountNames(s, lines, unstorable);
    VoucherImportGrid grid;
    grid.rows.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const DelimitedLine& l = lines[i];
        ++grid.linesRead;
        if (l.blank) continue;
        if (!unstorable[i].isEmpty()) {
            grid.refusals << unstorable[i];
            continue;
        }
        const QString code = l.fields.value(0);
        const auto name = names.constFind(code);
        // Each refusal names its line, so that it can be found in a file of thousands.
        const QString line = QString("Line %1: ").arg(l.number);
        if (name == names.cend()) {
            grid.refusals << line + "Invalid Client Code At " + code;
            continue;
        }
        if (l.fields.value(3).isEmpty()) {
            grid.refusals << line + "Narration Should Not Blank.";
            continue;
        }
        if (const std::optional<QString> tooLong = LongerThanKept(l.fields.value(3), kNarration,
                                                                  "the narration holds %1 characters; at most %2 are kept.")) {
            grid.refusals << line + *tooLong;
            continue;
        }
        if (l.fields.size() < kFields) {
            grid.refusals << QString("Line %1 holds fewer than five fields.").arg(l.number);
            continue;
        }
        const std::optional<Decimal> debit = amountField(l.fields[1]);
        const std::optional<Decimal> credit = amountField(l.fields[2]);
        if (!debit || !credit) {
            grid.refusals << QString("Line %1: the %2 \"%3\" is not an amount in rupees and paise.")
                                 .arg(l.number)
                                 .arg(debit ? "credit" : "debit", debit ? l.fields[2] : l.fields[1]);
            continue;
        }
        ImportedVoucherLine row;
        row.fileLine = l.number;
        row.code = code;
        row.name = *name;
        row.debit = *debit;
        row.credit = *credit;
        row.narration = l.fields[3];
        row.date = l.fields[4];
        grid.rows.push_back(std::move(row));
    }
    return grid;
}

Outcome<long long> postimport(Session& s, VoucherImportGrid& grid, const QString& exchange, const QDate& entryDate) {
    if (grid.rows.empty()) return plain("No Voucher Found For Post.");
    if (grid.posted)
        return plain("This import is posted already. Import the file again to post it once more.");
    // The file goes into the books whole or not at all: a voucher without its refused lines is not the journal.
    if (!grid.refusals.isEmpty())
        return plain(QString("%1\n%2 line(s) of the file were refused. Mend the file and import it again.")
                         .arg(kImportFailedMessage)
                         .arg(grid.refusals.size()));
    if (!entryDate.isValid()) return Refusal{"Please specify the Date", "Validate", MsgIcon::Exclamation, "Text5"};
    // Lines of no exchange could never be released.
    if (exchange.trimmed().isEmpty())
        return Refusal{"Please select the Exchange", "Validate", MsgIcon::Exclamation, "Combo1"};
    Decimal debit, credit;
    std::vector<QDate> dates;
    dates.reserve(grid.rows.size());
    std::map<QDate, bool> inYear, closed;
    for (size_t i = 0; i < grid.rows.size(); ++i) {
        const ImportedVoucherLine& r = grid.rows[i];
        const QDate date = QDate::fromString(r.date, "dd-MM-yyyy");
        if (!date.isValid())
            return plain(QString("%1\nRow %2 (line %3 of the file): the date \"%4\" is not dd-mm-yyyy.")
                             .arg(kImportFailedMessage)
                             .arg(i + 1)
                             .arg(r.fileLine)
                             .arg(r.date));
        // Release posts a line on its own date: one outside the year would stand in the ledger outside the
        // year's books, as voucher entry and copy refuse.
        const auto known = inYear.find(date);
        const bool inside = known != inYear.end() ? known->second : inYear.emplace(date, InFinancialYear(s, date)).first->second;
        if (!inside)
            return plain(QString("%1\nRow %2 (line %3 of the file): the date %4 is outside the financial year.")
                             .arg(kImportFailedMessage)
                             .arg(i + 1)
                             .arg(r.fileLine)
                             .arg(r.date));
        // Nor may it stand in a period the books have closed: release would refuse it ever after.
        const auto locked = closed.find(date);
        if (locked != closed.end() ? locked->second
                                   : closed.emplace(date, VoucherLocked(s, exchange, date, s.LoginUserId)).first->second)
            return plain(QString("%1\nRow %2 (line %3 of the file): %4")
                             .arg(kImportFailedMessage)
                             .arg(i + 1)
                             .arg(r.fileLine)
                             .arg(kDataLockedMessage));
        dates.push_back(date);
        debit += r.debit;
        credit += r.credit;
    }
    // A journal that does not balance would put a difference into the books on release.
    if (debit != credit)
        return plain(QString("%1\nThe total debit %2 differs from the total credit %3.")
                         .arg(kImportFailedMessage, debit.toExactText(), credit.toExactText()));
    // Release posts the lines of one voucher date at a time: each date's lines must balance on their own, or the
    // voucher could never be released.
    std::map<QDate, std::pair<Decimal, Decimal>> byDate;
    for (size_t i = 0; i < grid.rows.size(); ++i) {
        byDate[dates[i]].first += grid.rows[i].debit;
        byDate[dates[i]].second += grid.rows[i].credit;
    }
    for (const auto& [date, sums] : byDate)
        if (sums.first != sums.second)
            return plain(QString("%1\nThe lines dated %2 do not balance: debit %3, credit %4.")
                             .arg(kImportFailedMessage, date.toString(kDateFormat), sums.first.toExactText(),
                                  sums.second.toExactText()));
    Transaction tx(s.con3);
    // Once more within the transaction, which holds the lock date to its commit: a date set since the test above.
    for (const auto& [date, locked] : closed)
        if (VoucherLocked(s, exchange, date, s.LoginUserId))
            return plain(QString("%1\nThe lines dated %2: %3").arg(kImportFailedMessage, date.toString(kDateFormat),
                                                                  kDataLockedMessage));
    // The accounts read with the file are held shared to the commit and looked for again: one deleted since would
    // leave the voucher on an account that is gone.
    QSet<QString> codes;
    for (const ImportedVoucherLine& r : grid.rows) codes.insert(r.code);
    QSet<QString> stored;
    for (const Row& r : s.con3.rows("SELECT PAR_CODE FROM " + s.table("PARTYMST") +
                                        " WHERE PAR_CODE = ANY($1::text[]) FOR KEY SHARE",
                                    {TextArrayParameter(QStringList(codes.begin(), codes.end()))}))
        stored.insert(r.text(0));
    for (size_t i = 0; i < grid.rows.size(); ++i)
        if (!stored.contains(grid.rows[i].code))
            return plain(QString("%1\nRow %2 (line %3 of the file): the account %4 is no longer in the account master.")
                             .arg(kImportFailedMessage)
                             .arg(i + 1)
                             .arg(grid.rows[i].fileLine)
                             .arg(grid.rows[i].code));
    const long long controlNo = NextSequence(s);
    // The day's midnight as a wall time: in the workstation's zone it may be a time its clocks skip.
    const QDateTime entry(entryDate, QTime(0, 0), Qt::UTC);
    // The user upper-cased, as voucher entry writes a new voucher's lines: one user's vouchers list under one id.
    const QString user = s.LoginUserId.toUpper();
    size_t next = 0;
    s.con3.copyIn(s.table("VOUFILE"),
                  {"VOUTYPE", "VOUDATE", "VOUNO", "CLIENTCODE", "NARR", "CHQNO", "DEBIT", "CREDIT", "CONTROLNO",
                   "ENTRYSLNO", "ENTRYDATE", "EXCHANGE", "USERID"},
                  [&](QVariantList& row) {
                      if (next == grid.rows.size()) return false;
                      const ImportedVoucherLine& r = grid.rows[next];
                      row << "JV" << dates[next] << "UnPosted" << r.code << r.narration << 0
                          << r.debit.toExactText() << r.credit.toExactText() << controlNo
                          << static_cast<long long>(2 * next + 1) << entry << exchange << user;
                      ++next;
                      return true;
                  });
    tx.commit();
    grid.posted = true;
    return controlNo;
}

}  // namespace tarvex
