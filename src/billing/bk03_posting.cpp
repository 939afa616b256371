#include "billing/bk03_posting.h"

#include "accounts/postings.h"
#include "billing/bill_posting.h"
#include "common/column_widths.h"
#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/lookups.h"
#include "platform/db.h"
#include "platform/import_file.h"
#include "platform/session.h"
#include "platform/strict_number.h"
#include "platform/text_codec.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <vector>

namespace tarvex::billing {

namespace {

// The rows of every BK03 posting of the trade date and exchange.
const char* kPostedRows =
    "PARTYTRN.BILLNO LIKE 'BK03%' AND PARTYTRN.TR_DATE = $1::date AND PARTYTRN.EXCHANGE = $2::text";

std::optional<Refusal> checkBoxes(Session& s, const Bk03Request& r) {
    if (r.fileName.trimmed().isEmpty()) return ValidateRefusal("Please Specify The File Name", {}, 0, MsgIcon::Exclamation);
    if (!QFileInfo(r.fileName).isFile()) return ValidateRefusal("File Doesn't Exist", {}, 0, MsgIcon::Exclamation);
    if (r.bankCode.trimmed().isEmpty()) return ValidateRefusal("Bank Code is Missing!", "Text1");
    if (r.exchangeCode.trimmed().isEmpty())
        return ValidateRefusal("Exchange Code is Missing!", "Text2");
    if (!PartyExists(s, r.bankCode.trimmed()))
        return ValidateRefusal("Bank Code " + r.bankCode.trimmed() + " is not in the Account Master!", "Text1");
    if (!PartyExists(s, r.exchangeCode.trimmed()))
        return ValidateRefusal("Exchange Code " + r.exchangeCode.trimmed() + " is not in the Account Master!", "Text2");
    return std::nullopt;
}

QDate requiredDate(const QString& text, const char* box) {
    const QDate date = QDate::fromString(text.trimmed(), kDateFormat);
    if (!date.isValid()) throw Bk03FileError(QString("%1 holds no date").arg(box).toStdString());
    return date;
}

LedgerLine lineOf(Session& s, const Bk03Request& r, const Bk03Line& file, const QDate& trade, const QDate& posting,
                  long long control) {
    LedgerLine l;
    l.WDATE = posting;
    l.NARR = file.narration;
    l.BILLNO = "BK03/" + trade.toString("ddMMyyyy");
    l.CBILLNO = l.BILLNO;
    l.SBILLNO = l.BILLNO;
    l.CHQNO = 0;
    l.TRN_TYPE = "F";
    l.TR_DATE = trade;
    l.VALUE_DATE = posting;
    l.USERID = s.LoginUserId.toUpper();
    l.CONTROLNO = control;
    l.EXCHANGE = r.exchange;
    return l;
}

// More whole digits or characters than the ledger keeps, or a character the company's database cannot store, would
// fail the post with the database's error; a cancel writes neither.
std::optional<Refusal> refuseUnkept(Session& s, const Bk03Line& file) {
    HeldCharacters held(s.con3);
    if (const std::optional<QString> unheld = held.refusal(1, file.narration))
        return ValidateRefusal(*unheld, {}, 0, MsgIcon::Exclamation);
    const QHash<QString, ColumnWidth> ledger = ColumnWidths(s, "PARTYTRN");
    if (const std::optional<QString> tooLong = LongerThanKept(file.narration, ledger.value("NARR"),
                                                              "Field 4 of the first line holds %1 characters; the ledger keeps %2"))
        return ValidateRefusal(*tooLong, {}, 0, MsgIcon::Exclamation);
    const int wholeDigits = ledger.value("DEBIT").wholeDigits;
    if (!HoldsWholeDigits(file.amount, wholeDigits))
        return ValidateRefusal(QString("Field 8 of the first line, %1, is more than the %2 whole digits the ledger keeps")
                                   .arg(file.amount.toExactText())
                                   .arg(wholeDigits),
                               {}, 0, MsgIcon::Exclamation);
    return std::nullopt;
}

}  // namespace

Bk03Line ReadBk03Line(const QString& path) {
    // Read as every import file is: a byte-order mark dropped, CR, LF and CR LF each ending a line.
    QByteArray bytes;
    try {
        bytes = ReadImportFile(path);
    } catch (const std::runtime_error& e) {
        throw Bk03FileError(e.what());
    }
    std::vector<LineStretch> lines;
    FindLines(bytes, 0, NextLineStart(bytes, 0), lines);
    const QByteArrayView first = lines.empty() ? QByteArrayView() : QByteArrayView(bytes).sliced(lines[0].begin, lines[0].length);
    if (first.isEmpty()) throw Bk03FileError("The file's first line is empty");
    const QStringList fields = fromWindows1252(first).split(',');
    if (fields.size() < 9)
        throw Bk03FileError(QString("The file's first line has %1 fields, not nine").arg(fields.size()).toStdString());
    Bk03Line line;
    line.settlement = QDate::fromString(fields[0].left(8), "ddMMyyyy");
    if (!line.settlement.isValid())
        throw Bk03FileError("Field 0 of the first line holds no date ddmmyyyy: " + fields[0].toStdString());
    line.narration = fields[4];
    line.payout = fields[5] == "C";
    // The direction is field 5's; an amount that is no plain number is refused, never posted as 0.
    if (fields[8].trimmed().isEmpty()) return line;
    // Unquoted, an amount written with its thousands ("1,250.50") is cut at each separator: its first group alone
    // would be posted.
    static const QRegularExpression lead("^\\s*\\d{1,3}\\s*$"), group("^\\s*\\d{2,3}(\\.\\d*)?\\s*$");
    if (fields.size() > 9 && lead.match(fields[8]).hasMatch() && group.match(fields[9]).hasMatch()) {
        QString written = fields[8];
        for (qsizetype i = 9; i < fields.size() && group.match(fields[i]).hasMatch(); ++i) {
            written += "," + fields[i];
            if (fields[i].contains('.')) break;
        }
        throw Bk03FileError("Field 8 of the first line is an amount written with a thousands separator, which cuts it"
                            " into fields: " + written.toStdString());
    }
    const std::optional<Decimal> amount = ReadStrictNumber(fields[8], SignRule::None);
    // The ledger keeps paise: a third place would be posted rounded.
    if (!amount || amount->rounded(2, RoundingMode::HalfAwayFromZero) != *amount) throw Bk03FileError("Field 8 of the first line is not an amount: " + fields[8].toStdString());
    line.amount = *amount;
    return line;
}

QDate Bk03PostingDate(Session& s, const QDate& tradeDate) { return PostingDateOf(s, "NCDEX", tradeDate); }

Bk03End PostBk03(Session& s, const Bk03Request& r, const Bk03Confirm& confirm) {
    if (auto refused = checkBoxes(s, r)) return {*refused};
    const Bk03Line file = ReadBk03Line(r.fileName);
    if (!r.deleteOnly)
        if (auto refused = refuseUnkept(s, file)) return {*refused};
    const QDate trade = requiredDate(r.tradeDate, "Trade Date");
    if (trade != file.settlement)
        return {ValidateRefusal("File does not belong to given date", "Text3")};
    const QDate posting = r.deleteOnly && r.postingDate.trimmed().isEmpty() ? QDate()
                                                                             : requiredDate(r.postingDate, "Posting Date");
    // The rows carry both dates; a cancel may still take out what an earlier run left outside the year.
    if (!r.deleteOnly) {
        if (auto refused = OutsideFinancialYear(s, trade, "Trade Date", "Text3")) return {*refused};
        if (auto refused = OutsideFinancialYear(s, posting, "Posting Date", "Text4")) return {*refused};
    }

    // A second workstation on the same day is refused at once, not left waiting behind an open "Confirm".
    const DayLock day(s, DayUse::Posting, {{r.exchange, trade}}, "Payin/Payout Posting");
    if (!day.held()) return {Refusal{day.refusal(), "Message", MsgIcon::Information, {}}};
    const QVariantList dayParams{trade, r.exchange};
    // The ledger dates the run writes or removes, each under the exchange's data lock.
    QList<QDate> dates;
    if (posting.isValid()) dates.push_back(posting);
    for (const Row& row : s.con3.rows("SELECT DISTINCT WDATE FROM " + s.table("PARTYTRN") + " PARTYTRN WHERE " +
                                          kPostedRows + " AND WDATE IS NOT NULL",
                                      dayParams))
        dates.push_back(row.date(0));
    // A change of the lock date closing an earlier ledger date alone is held off to the commit, the confirmation
    // between.
    const DayLock earlier(s, DayUse::Trades, LedgerDaysBefore(r.exchange, trade, dates), day);
    if (!earlier.held()) return {Refusal{earlier.refusal(), "Message", MsgIcon::Information, {}}};
    for (const QDate& date : dates)
        if (DataLocked(s, date, s.LoginUserId, r.exchange))
            return {ValidateRefusal(kDataLockedMessage, "Text4", 0, MsgIcon::Critical)};

    Transaction tx(s.con3);
    PostingBatch books(s);
    const int removed = books.removeLedgerLines(kPostedRows, dayParams);
    if (r.deleteOnly) {
        if (removed == 0)
            return {ValidateRefusal("No Payin/Payout Posting for " + trade.toString(kDateFormat) +
                                    " to cancel: nothing was cancelled.")};
        tx.commit();
        return {ValidateRefusal("Posting Cancelled Successfully"), true};
    }
    const long long control = NextSequence(s);
    LedgerLine bank = lineOf(s, r, file, trade, posting, control), exchange = bank;
    const Decimal zero;
    bank.PARTY_CD = r.bankCode.trimmed();
    bank.DEBIT = file.payout ? file.amount : zero;
    bank.CREDIT = file.payout ? zero : file.amount;
    exchange.PARTY_CD = r.exchangeCode.trimmed();
    exchange.DEBIT = bank.CREDIT;
    exchange.CREDIT = bank.DEBIT;
    books.postLedgerLines({bank, exchange});
    books.requireBalanced();
    const Decimal net = file.payout ? zero - file.amount : file.amount;
    if (!(confirm && confirm("Amount: " + net.toText(2) + " Posted "))) return {};
    tx.commit();
    return {{}, true};
}

}  // namespace tarvex::billing
