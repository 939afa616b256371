/*
 * Lists the vouchers not yet released, writes that list to a text file, and releases or cancels a
 * chosen voucher. The grid and the text file draw on one query, so a filter and order give the
 * same lines in both. A listed row id is first turned into a selection that names the voucher by
 * date, control number, type and exchange. Release and cancel then work inside a transaction: they
 * lock the live lines, refuse if none is left, make their changes and commit last, so a refusal on
 * the way leaves nothing committed.
 */
#include "accounts/voucher_release.h"

#include "accounts/voucher_entry.h"
#include "accounts/vouchers.h"
#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/text_report.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/session.h"

namespace tarvex {

namespace {

// A voucher counts as unreleased while its number is the word UnPosted. The IS NULL branch keeps
// lines that never had a status, since a comparison with NULL is not true. The text needs the
// alias v.
constexpr const char* kLiveUnposted = "v.VOUNO = 'UnPosted' AND (v.STATUS <> 'Cancel' OR v.STATUS IS NULL)";

// Used for the exchange and the user, where "All" means no filter. Type, client and branch are
// tested for empty alone, so an "All" there would be compared as a code.
bool isAll(const QString& value) { return value.isEmpty() || value == "All"; }

// A column name cannot be bound as a value, so the choice is mapped to fixed names here. An
// unknown or empty choice sorts by control number, which keeps the lines of a voucher together.
QString orderColumn(const QString& orderBy) {
    if (orderBy == "Client Code") return "p.PAR_CODE";
    if (orderBy == "Client Name") return "p.PAR_NAME";
    if (orderBy == "Debit") return "v.DEBIT";
    if (orderBy == "Credit") return "v.CREDIT";
    if (orderBy == "Cheque No") return "v.CHQNO";
    return "v.CONTROLNO";
}

Refusal invalidDate() { return Refusal{"Invalid Date", "Validate", MsgIcon::Exclamation, "Text1"}; }

// Lines of equal key keep the order they were entered in.
Outcome<std::vector<Row>> listedRows(Session& s, const ReleaseFilter& f) {
    // Conditions are added for the filters that are set; with none set, the live unposted lines of
    // all dates and exchanges are listed.
    SqlParams p;
    QString where = QString(" WHERE ") + kLiveUnposted;
    if (!isAll(f.exchange)) where += " AND v.EXCHANGE = " + p.bind("exchange", f.exchange, "text");
    if (!f.voucherType.isEmpty()) where += " AND v.VOUTYPE = " + p.bind("type", f.voucherType, "text");
    if (!f.voucherDate.isEmpty()) {
        const QDate date = QDate::fromString(f.voucherDate, kDateFormat);
        // Refused before the query runs, so a mistyped date is not taken for an empty list.
        if (!date.isValid()) return invalidDate();
        where += " AND v.VOUDATE = " + p.bind("date", date, "date");
    }
    // The client is looked for through the control number, so a voucher is listed whole. If a
    // journal debits A and credits B, filtering on A brings B's line too, and the user sees both
    // sides.
    if (!f.client.isEmpty())
        where += " AND v.CONTROLNO IN (SELECT DISTINCT c.CONTROLNO FROM " + s.table("VOUFILE") +
                 " c WHERE (c.STATUS <> 'Cancel' OR c.STATUS IS NULL) AND c.CLIENTCODE = " +
                 p.bind("client", f.client, "text") + ")";
    if (!f.branchCode.isEmpty()) where += " AND v.BRANCHID = " + p.bind("branch", f.branchCode, "text");
    if (!isAll(f.userId)) where += " AND upper(v.USERID) = upper(" + p.bind("user", f.userId, "text") + ")";
    // DESC belongs to the chosen column alone; ROW_ID rises in both directions.
    const QString order =
        " ORDER BY " + orderColumn(f.orderBy) + (f.descending ? " DESC" : "") + ", v.ROW_ID";
    // The inner join leaves out a line whose client code has no row in the master. A missing
    // cheque number is listed as 0.
    return s.con3.rows("SELECT v.VOUTYPE, v.VOUDATE, p.PAR_NAME, v.NARR, COALESCE(v.CHQNO, 0) AS CHQNO,"
                       " COALESCE(v.DEBIT, 0) AS DEBIT, COALESCE(v.CREDIT, 0) AS CREDIT, v.USERID, v.BRANCHID,"
                       " v.ROW_ID, v.CONTROLNO, v.CLIENTCODE, v.ACNO FROM " +
                           s.table("VOUFILE") + " v JOIN " + OneClientRows(s, "PAR_NAME") +
                           " p ON p.PAR_CODE = v.CLIENTCODE" + where + order,
                       p.values());
}

QString plainNumber(const Row& r, const char* column) { return standardNumberText(r.decimal(column)); }

// Cut to the width and padded with blanks to it.
QString fitted(const QString& text, int width) { return text.left(width).leftJustified(width, ' '); }
QString fittedRight(const QString& text, int width) { return text.left(width).rightJustified(width, ' '); }

// The month names are fixed and do not follow the workstation's language: 5 March 2024 gives
// "05-Mar-2024". The validity test must come first, as an invalid date has month 0 and would read
// before the start of the array.
QString monthDate(const QDate& d) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!d.isValid()) return {};
    return QString("%1-%2-%3").arg(d.day(), 2, 10, QChar('0')).arg(kMonths[d.month() - 1]).arg(d.year());
}

// The eleven runs add up to 232 characters and the ten blanks between them make 242, the length of
// a line from listLine. Change a width in both places.
QString ruleLine() {
    QStringList runs;
    for (int width : {15, 16, 19, 40, 50, 15, 15, 15, 15, 17, 15}) runs << QString(width, '=');
    return runs.join(' ');
}

constexpr const char* kTitles =
    " Vou Type       Date             CODE                  Name                                    Narr      "
    "                                          ChqNo                   Debit          Credit UserId          "
    "Branch            A/c No  ";

// Most widths here include the blank after the column, such as 41 for the name against a run of 40
// in ruleLine. The amounts are set to the right, so their blanks are added separately.
QString listLine(const Row& r) {
    return " " + fitted(r.text("VOUTYPE"), 14) + " " + fitted(monthDate(r.date("VOUDATE")), 17) +
           fitted(r.text("CLIENTCODE"), 20) + fitted(r.text("PAR_NAME"), 41) + fitted(r.text("NARR"), 51) +
           fitted(r.text("CHQNO"), 16) + fittedRight(plainNumber(r, "DEBIT"), 15) + " " +
           fittedRight(plainNumber(r, "CREDIT"), 15) + " " + fitted(r.text("USERID"), 16) +
           fitted(r.text("BRANCHID"), 18) + fitted(r.text("ACNO"), 15);
}

// The voucher's lines still unposted and live, locked until the transaction ends; a line released or cancelled
// by another workstation meanwhile is no longer among them once its transaction has committed.
std::vector<Row> lockLiveLines(Session& s, const SelectedVoucher& v, bool typeToo) {
    SqlParams p;
    QString where = " WHERE v.VOUDATE = " + p.bind("date", v.date, "date") +
                    " AND v.CONTROLNO = " + p.bind("controlNo", v.controlNo, "numeric") +
                    " AND v.EXCHANGE = " + p.bind("exchange", v.exchange, "text");
    // A release narrows the lines to the selected type; a cancel leaves this out and takes all
    // live lines under the control number.
    if (typeToo) where += " AND v.VOUTYPE = " + p.bind("type", v.type, "text");
    // The locks last as long as the transaction, so the caller must have one open. Taking them in
    // ROW_ID order lets two workstations lock the same voucher in the same sequence, where one
    // waits for the other instead of both waiting on each other.
    return s.con3.rows("SELECT v.ROW_ID, v.VOUTYPE FROM " + s.table("VOUFILE") + " v" + where + " AND " +
                           kLiveUnposted + " ORDER BY v.ROW_ID FOR UPDATE",
                       p.values());
}

// Told from what the voucher's lines now say: the same refusal meets a voucher this window released or cancelled
// and one another workstation did, and must not name the one for the other.
Refusal goneMeanwhile(Session& s, const SelectedVoucher& v) {
    // The row id is searched as well, because a single entry release gives a line a new control
    // number and the old one no longer finds it. False sorts before true, so a released line comes
    // first, then a cancelled one, then a line still unposted and live; the first decides the
    // message.
    const auto line = s.con3.firstRow("SELECT VOUNO, COALESCE(STATUS, '') AS STATUS FROM " + s.table("VOUFILE") +
                                          " WHERE ROW_ID = $4::bigint OR (VOUDATE = $1::date"
                                          " AND CONTROLNO = $2::numeric AND EXCHANGE = $3::text)"
                                          " ORDER BY VOUNO = 'UnPosted', COALESCE(STATUS, '') <> 'Cancel', ROW_ID"
                                          " LIMIT 1",
                                      {v.date, v.controlNo, v.exchange, v.rowId});
    QString text;
    if (line && line->text("VOUNO") != "UnPosted")
        text = "Voucher already released as " + line->text("VOUNO") + ".";
    else if (line && line->text("STATUS") == "Cancel")
        text = "Voucher already cancelled.";
    else
        text = "Voucher no longer held on " + v.date.toString(kDateFormat) +
               ": it was changed or deleted since it was listed.";
    return Refusal{text + " Show the list again.", "Validate", MsgIcon::Exclamation};
}

// Puts a refusal into the result type, so that callers need to look at one outcome whether the
// voucher was released or turned down.
ReleaseResult refused(Refusal r) {
    ReleaseResult result;
    result.outcome = ReleaseResult::Refused;
    result.refusal = std::move(r);
    return result;
}

}  // namespace

Outcome<std::vector<UnreleasedLine>> UnreleasedLines(Session& s, const ReleaseFilter& filter) {
    const Outcome<std::vector<Row>> rows = listedRows(s, filter);
    if (rows.refused()) return rows.refusal();
    std::vector<UnreleasedLine> lines;
    lines.reserve(rows.value().size());
    for (const Row& r : rows.value()) {
        UnreleasedLine l;
        l.type = r.text("VOUTYPE");
        l.date = r.date("VOUDATE");
        l.code = r.text("CLIENTCODE");
        // The grid's name is cut to 30 characters here, while the text file has room for 41 from
        // the same column.
        l.name = r.text("PAR_NAME").left(30);
        l.narration = r.text("NARR");
        l.chequeNo = r.text("CHQNO");
        l.debit = plainNumber(r, "DEBIT");
        l.credit = plainNumber(r, "CREDIT");
        l.userId = r.text("USERID");
        // The row id is what SelectVoucherLine needs to find the voucher again from a listed line.
        l.rowId = r.integer("ROW_ID");
        l.branch = r.text("BRANCHID");
        l.acNo = r.text("ACNO");
        l.controlNo = r.integer("CONTROLNO");
        lines.push_back(std::move(l));
    }
    return lines;
}

namespace {

// The shared body of the byte form and the export. With no rows it still gives the titles and the
// end mark, so an empty list is not a refusal.
Outcome<TextReport> unreleasedList(Session& s, const ReleaseFilter& filter) {
    const Outcome<std::vector<Row>> rows = listedRows(s, filter);
    if (rows.refused()) return rows.refusal();
    TextReport file(0);
    file.addLine(ruleLine());
    file.addLine(QString(kTitles));
    file.addLine(ruleLine());
    for (const Row& r : rows.value()) file.addLine(listLine(r));
    file.addLine(QString(105, ' ') + "**** End ****" + QString(9, ' '));
    return file;
}

}  // namespace

Outcome<QByteArray> UnreleasedVoucherList(Session& s, const ReleaseFilter& filter) {
    const Outcome<TextReport> list = unreleasedList(s, filter);
    if (list.refused()) return list.refusal();
    return list.value().bytes();
}

std::optional<Refusal> ExportUnreleasedVouchers(Session& s, const ReleaseFilter& filter) {
    const Outcome<TextReport> list = unreleasedList(s, filter);
    if (list.refused()) return list.refusal();
    const QString path = programFile(kUnreleasedListFile);
    QString error;
    // The file has to be saved before the viewer is started on it. Either failure comes back as a
    // refusal with its error text, and an empty optional means that both steps worked.
    if (!list.value().save(path, &error)) return Refusal{error, "Error", MsgIcon::Critical};
    if (!OpenInTextViewer(path, &error)) return Refusal{error, "Error", MsgIcon::Critical};
    return std::nullopt;
}

QStringList ReleaseBranchNames(Session& s) {
    QStringList names;
    // Branches without a code are left out because the chosen name has to lead back to a code
    // through BranchCodeOfName, and an empty branch code in the filter means no filter at all.
    for (const Row& r : s.con3.rows("SELECT NAME FROM " + s.table("BRANCHMST") +
                                    " WHERE COALESCE(CODE, '') <> '' AND COALESCE(NAME, '') <> '' ORDER BY CODE, NAME"))
        names << r.text(0);
    return names;
}

QStringList ReleaseUserIds(Session& s) {
    QStringList out;
    for (const Row& r : s.con3.rows("SELECT USERID FROM " + s.table("USERFILE") +
                                    " WHERE COALESCE(USERID, '') <> '' ORDER BY USERID"))
        out << r.text(0);
    return out;
}

// Of doubled names, the lowest code wins.
QString BranchCodeOfName(Session& s, const QString& name) {
    return s.con3.scalarText("SELECT CODE FROM " + s.table("BRANCHMST") + " WHERE NAME = $1::text ORDER BY CODE LIMIT 1",
                             {name});
}

// Descriptions may be doubled; the lowest type code is then taken, so the answer does not change
// from one call to the next.
QString VoucherTypeCodeOf(Session& s, const QString& description) {
    return s.con3.scalarText("SELECT VOU_TYPE FROM " + s.table("VOUTYPE") +
                                 " WHERE VOU_DES = $1::text ORDER BY VOU_TYPE LIMIT 1",
                             {description});
}

// Says nothing of whether the line is still live: it may have been released or cancelled since it
// was listed, which the locking step finds out. Empty when the row itself is gone.
std::optional<SelectedVoucher> SelectVoucherLine(Session& s, long long rowId) {
    const auto r = s.con3.firstRow("SELECT VOUDATE, CLIENTCODE, BANKCASHCD, CONTROLNO, VOUTYPE, EXCHANGE FROM " +
                                       s.table("VOUFILE") + " WHERE ROW_ID = $1::bigint",
                                   {rowId});
    if (!r) return std::nullopt;
    SelectedVoucher v;
    v.date = r->date("VOUDATE");
    v.code = r->text("CLIENTCODE");
    v.bankCash = r->text("BANKCASHCD");
    v.controlNo = r->integer("CONTROLNO");
    v.type = r->text("VOUTYPE");
    v.exchange = r->text("EXCHANGE");
    v.rowId = rowId;
    return v;
}

ReleaseResult ReleaseVoucher(Session& s, const SelectedVoucher& voucher, bool singleEntry) {
    // An incomplete selection gives back an untouched result before the database is asked
    // anything.
    if (!voucher.complete()) return {};
    // As voucher entry: one left unreleased since the year moved on would post into a day no book covers.
    if (auto outside = OutsideFinancialYear(s, voucher.date, "Voucher Date")) return refused(*outside);
    Transaction tx(s.con3);
    if (VoucherLocked(s, voucher.exchange, voucher.date, s.LoginUserId))
        return refused(Refusal{kDataLockedMessage, "Validate", MsgIcon::Critical});
    // From here on the lines are held until the transaction ends, so what is checked below still
    // stands when the voucher is posted.
    const std::vector<Row> lines = lockLiveLines(s, voucher, true);
    if (lines.empty()) return refused(goneMeanwhile(s, voucher));
    long long controlNo = voucher.controlNo;
    if (singleEntry) {
        // Posting one side of a journal alone would leave the books out of balance.
        if (voucher.type == "JV")
            return refused(Refusal{"A journal voucher is released whole: Single Entry Release would post one side "
                                   "of it alone.",
                                   "Validate", MsgIcon::Exclamation});
        // Other lines of the voucher may still be live while the clicked one is already gone, so a
        // lock that found something is not enough.
        bool clickedLive = false;
        for (const Row& r : lines) clickedLive = clickedLive || r.integer("ROW_ID") == voucher.rowId;
        if (!clickedLive) return refused(goneMeanwhile(s, voucher));
        controlNo = NextSequence(s);
        s.con3.exec("UPDATE " + s.table("VOUFILE") + " SET CONTROLNO = $1::numeric WHERE ROW_ID = $2::bigint",
                    {controlNo, voucher.rowId});
    }
    ReleaseResult result;
    result.voucherNo = PostVoucher(s, voucher.date, voucher.type, voucher.exchange, controlNo);
    result.controlNo = controlNo;
    tx.commit();
    // Set after the commit, so an error thrown while posting or committing cannot leave a result
    // that reads as released.
    result.outcome = ReleaseResult::Released;
    return result;
}

ReleaseResult CancelVoucher(Session& s, const SelectedVoucher& voucher) {
    if (!voucher.complete()) return {};
    Transaction tx(s.con3);
    if (lockLiveLines(s, voucher, false).empty()) return refused(goneMeanwhile(s, voucher));
    // Looked at again once held: the first look waits for a change saved meanwhile but finds only the lines it had
    // before, and a line the change added would stay live beside the cancelled ones.
    const std::vector<Row> lines = lockLiveLines(s, voucher, false);
    // The ids are fixed once, so the log and the update work on exactly the same rows.
    QStringList ids;
    for (const Row& r : lines) ids << r.text("ROW_ID");
    SqlParams p;
    // The ids travel as one array value: rows 7, 8 and 9 become "{7,8,9}".
    const QString idList = p.bind("ids", "{" + ids.join(',') + "}", "bigint[]");
    ColumnValues log = RemovedVoucherLineLog(s, p, "EXCHANGE");
    log.emplace_back("ACNO", "ACNO");
    // The log is copied from VOUFILE before the status changes, so it holds the lines as they
    // stood before the cancel. p.values() is read last, after RemovedVoucherLineLog has had the
    // same p.
    s.con3.exec(insertSelectSql(s.table("VOUFILE_LOG"), log,
                                " FROM " + s.table("VOUFILE") + " WHERE ROW_ID = ANY(" + idList + ") ORDER BY ROW_ID"),
                p.values());
    // The lines are marked and stay in the table. The condition on live lines hides them from then
    // on, and goneMeanwhile can still tell that they were cancelled.
    s.con3.exec("UPDATE " + s.table("VOUFILE") + " SET STATUS = 'Cancel' WHERE ROW_ID = ANY($1::bigint[])",
                {"{" + ids.join(',') + "}"});
    tx.commit();
    ReleaseResult result;
    // The same outcome value stands for success here too; a cancel sets no voucher number.
    result.outcome = ReleaseResult::Released;
    result.controlNo = voucher.controlNo;
    return result;
}

// Finds the first live line under the control number and releases its voucher whole. The type
// comes from that line, and ReleaseVoucher then takes the lines of that type.
ReleaseResult ReleaseVoucherByControlNo(Session& s, const QString& exchange, const QDate& date, long long controlNo) {
    // This look takes no lock and serves to find a row id; ReleaseVoucher checks again under the
    // lock whether the voucher is still live.
    const auto line = s.con3.firstRow("SELECT ROW_ID FROM " + s.table("VOUFILE") + " v WHERE v.EXCHANGE = $1::text"
                                      " AND v.VOUDATE = $2::date AND v.CONTROLNO = $3::numeric AND " +
                                          QString(kLiveUnposted) + " ORDER BY v.ROW_ID LIMIT 1",
                                      {exchange, date, controlNo});
    if (!line)
        return refused(Refusal{QString("No unreleased voucher has the control number %1 on %2 on %3.")
                                   .arg(controlNo)
                                   .arg(date.toString(kDateFormat), exchange),
                               "Validate", MsgIcon::Exclamation});
    const auto voucher = SelectVoucherLine(s, line->integer("ROW_ID"));
    // The row can be deleted between the two queries, so a line found a moment ago may already be
    // missing here.
    if (!voucher) return refused(goneMeanwhile(s, {.date = date, .exchange = exchange, .controlNo = controlNo}));
    return ReleaseVoucher(s, *voucher, false);
}

}  // namespace tarvex
