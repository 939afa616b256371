/*
 * Lists the bank payment lines of a date and prints the ticked ones as cheques or transfer
 * advices. ListChequeLines builds the lines with one query; PrintCheques takes the ticked ones
 * back, compares them with VOUFILE again, prepares payee and words for them, refills a scratch
 * table, and prints from the cheque layout or from a report over that table. These steps share one
 * connection and one transaction, so marks, scratch rows and lock end together. report.txt lies
 * outside the transaction: a rollback does not bring back its former text.
 */
#include "accounts/cheque_print.h"

#include "accounts/cheque_layout.h"
#include "common/amount_words.h"
#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "common/form_writer.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/identifiers.h"
#include "platform/import_file.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/report/paginator.h"
#include "platform/report/report_table.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "platform/strict_number.h"
#include "platform/text_codec.h"

#include <QDate>
#include <QFileInfo>
#include <QSet>

namespace tarvex {

namespace {

QString shownOrBlank(const QString& value) { return value.isEmpty() ? QStringLiteral(" ") : value; }

// Has three results: a null QVariant for a blank text (no bound), the number for a whole one, and
// nullopt for a text that is no number or has a fraction. The caller must therefore test the
// optional before it uses the value.
std::optional<QVariant> wholeNumberOrNull(const QString& text) {
    if (text.trimmed().isEmpty()) return QVariant();
    const std::optional<Decimal> n = ReadStrictNumber(text, SignRule::None);
    if (!n || !(n->rounded(0, RoundingMode::Truncate) == *n)) return std::nullopt;
    return QVariant(n->toSqlText());
}

Refusal plainBox(const QString& text, const QString& field = {}) { return {text, {}, MsgIcon::None, field}; }

// The second text names the box at fault; the window finds the widget of that name and puts the
// cursor in it.
std::optional<Refusal> dateRefusal(const QString& date) {
    if (date.trimmed().isEmpty()) return plainBox("Date is mandatory.", "Text2");
    if (!isDateText(date.trimmed())) return plainBox("Invalid Date", "Text2");
    return std::nullopt;
}

// Written as a PostgreSQL array literal, so one parameter carries all the rows: rows 12 and 15
// give "{12,15}". No lines give "{}", which matches no row.
QString rowIdArray(const std::vector<ChequeLine>& lines) {
    QStringList ids;
    for (const ChequeLine& l : lines) ids << QString::number(l.rowId);
    return "{" + ids.join(',') + "}";
}

QString lineName(const ChequeLine& l) {
    return "Cheque No " + (l.chequeNo.isEmpty() ? QStringLiteral("(none)") : l.chequeNo) + " of " + l.clientCode;
}

// Under the print lock, the ticked lines as they stand now: a line printed, cancelled or altered since "&Show"
// would otherwise be printed twice or on another amount.
std::optional<Refusal> tickedLinesChanged(Session& s, const ChequePrintRequest& r) {
    QHash<long long, Row> now;
    // FOR UPDATE keeps these rows locked until the transaction ends, so what is compared here
    // still holds when the lines are marked. Without it another workstation could cancel a line in
    // between.
    for (const Row& row : s.con3.rows("SELECT ROW_ID, COALESCE(CHQPRINT, 'N') AS PRINTED, COALESCE(STATUS, '') AS"
                                      " STATUS, COALESCE(DEBIT, 0) AS DEBIT, CHQNO, VOUTYPE FROM " +
                                          s.table("VOUFILE") + " WHERE ROW_ID = ANY($1::bigint[]) FOR UPDATE",
                                      {rowIdArray(r.ticked)}))
        now.insert(row.integer("ROW_ID"), row);
    for (const ChequeLine& l : r.ticked) {
        const auto found = now.constFind(l.rowId);
        // A row deleted since Show is absent from the map and counts as changed. The printed mark
        // must agree with the mode: a first print expects it unset, a reprint expects "Y". Debit
        // and cheque number are compared with the values that were listed, because those are what
        // gets printed.
        const bool same = found != now.constEnd() && found->text("VOUTYPE") == "BPV" &&
                          found->text("STATUS") != "Cancel" &&
                          (found->text("PRINTED") == "Y") == r.reprint && found->decimal("DEBIT") == l.debit &&
                          found->text("CHQNO") == l.chequeNo;
        if (!same)
            return Refusal{lineName(l) + " was printed, cancelled or changed on another workstation after Show. "
                                         "Press Show again; nothing was printed.",
                           "Validate", MsgIcon::Exclamation};
    }
    return std::nullopt;
}

// The line is a pointer into the request's ticked list, so the request must outlive the prepared
// lines and its list must not be changed meanwhile.
struct PreparedLine {
    const ChequeLine* line = nullptr;
    QString payee;
    QString words;
};

// Works out every line before a table or file is touched, so one amount that getstr refuses stops
// the whole print and names its cheque.
Outcome<std::vector<PreparedLine>> prepare(const ChequePrintRequest& r) {
    std::vector<PreparedLine> out;
    for (const ChequeLine& l : r.ticked) {
        const Outcome<QString> words = getstr(l.amount);
        if (words.refused()) {
            Refusal refusal = words.refusal();
            refusal.text = lineName(l) + ": " + refusal.text + " Nothing was printed.";
            return refusal;
        }
        // An advice is made out to the client's own name; the payee rule is the cheque's.
        const QString payee = r.route == ChequeRoute::Cheque ? PayeeName(l, r.payee) : l.clientName;
        out.push_back({&l, payee, words.value()});
    }
    return out;
}

void fillChequeTable(Session& s, const QDate& date,
                     const std::vector<PreparedLine>& lines) {
    // Emptied first, so that the report, which reads the whole table, shows this print's cheques
    // only. The deletion belongs to the caller's transaction and is undone with it.
    s.con3.exec("DELETE FROM " + s.table("CHEQUE"));
    // The branch comes from a subquery held to one row, since a client code may have several in
    // PARTYMST; NULLS LAST prefers a row that has a branch. AMT is stored as text with its stars,
    // such as "***250.00***", and a missing cheque number as NULL, because an empty text is no
    // numeric.
    for (const PreparedLine& p : lines)
        s.con3.exec("INSERT INTO " + s.table("CHEQUE") +
                        " (CODE, DT, NAME, WORD, AMT, CHQNO, BRANCH) SELECT $1::text, $2::date, $3::text, $4::text,"
                        " $5::text, $6::numeric, (SELECT BRANCHIND FROM " + s.table("PARTYMST") +
                        " WHERE PAR_CODE = $1::text ORDER BY BRANCHIND NULLS LAST LIMIT 1)",
                    {p.line->clientCode, date, p.payee, p.words, "***" + p.line->amount + "***",
                     p.line->chequeNo.isEmpty() ? QVariant() : QVariant(p.line->chequeNo)});
}

// The advice's counterpart of the cheque table, refilled the same way. It carries the client's
// bank details in place of the cheque number.
void fillAdviceTable(Session& s, const QDate& date, const std::vector<PreparedLine>& lines) {
    s.con3.exec("DELETE FROM " + s.table("NEFT"));
    for (const PreparedLine& p : lines)
        s.con3.exec("INSERT INTO " + s.table("NEFT") +
                        " (CODE, DT, NAME, WORD, AMT, IFSC, ACNUMBER, ACNAME, BRANCH) SELECT $1::text, $2::date,"
                        " $3::text, $4::text, $5::text, $6::text, $7::text, $8::text, (SELECT BRANCHIND FROM " +
                        s.table("PARTYMST") + " WHERE PAR_CODE = $1::text ORDER BY BRANCHIND NULLS LAST LIMIT 1)",
                    {p.line->clientCode, date, p.payee, p.words, "***" + p.line->amount + "***", p.line->ifsc,
                     p.line->acNo, p.line->bankName});
}

// Must run after the scratch table is filled and on the same connection: the rows are not
// committed yet, and no other connection would see them. For advices the remitter's account and
// the cash text are the same on every row, so they are added as query columns and not stored.
report::Report scratchReport(Session& s, const ChequePrintRequest& r) {
    if (r.route == ChequeRoute::Cheque)
        return {"Cheque Printing",
                report::ReportTable::fromQuery(s.con3, "SELECT * FROM " + s.table("CHEQUE") + " ORDER BY CHQNO"),
                ChequeReportLayout()};
    // No order was ever asked of the advices; by client code, so that a print comes out the same each time.
    return {"NEFT Advice",
            report::ReportTable::fromQuery(s.con3,
                                           "SELECT CODE, DT, NAME, WORD, AMT, IFSC, ACNUMBER, ACNAME, BRANCH,"
                                           " $1::text AS ACNO, $2::text AS DEP FROM " + s.table("NEFT") +
                                               " ORDER BY CODE, AMT",
                                           {r.remitterAcNo, r.cashDeposited}),
            AdviceReportLayout()};
}

// The report as one unbroken text: no page length, so nothing breaks a cheque across a form feed.
QByteArray unbrokenText(const report::Report& report) {
    // The lines are taken from the document's continuous flow, not from its pages; each gets its
    // own line end.
    const report::Document doc = report::paginate(report);
    FormWriter out;
    for (const report::PrintedLine& line : doc.flow) {
        out.text(report::lineText(line));
        out.endLine();
    }
    return out.bytes();
}

// Lines are passed on unaltered, because a section's opening and closing lines are compared
// exactly.
QStringList layoutLines(const QString& path) {
    QStringList lines;
    const QString text = fromWindows1252(ReadImportFile(path));
    for (QStringView line : TextLines(text)) lines << line.toString();
    return lines;
}

Refusal fileRefusal(const QString& error) {
    return {"report.txt could not be written: " + error + ". Nothing was marked printed.", "Validate",
            MsgIcon::Critical};
}

}  // namespace

// Only a lone zero before the point is dropped: 0.50 becomes .50, -0.50 becomes -.50 and 0 becomes
// .00, while 10.50 stays as it is.
QString ListAmountText(const Decimal& amount) {
    QString text = amount.toText(2);
    if (text.startsWith("0.")) text.remove(0, 1);
    else if (text.startsWith("-0.")) text.remove(1, 1);
    return text;
}

QString PayeeName(const ChequeLine& line, const PayeeOptions& options) {
    const QString base = options.altName ? line.altName : line.clientName;
    if (!options.acNoWithName) return base;
    // Tested trimmed, because a listed line holds a single blank where the client has no account
    // number. The brackets are left out then, and the client's own name is used.
    if (line.acNo.trimmed().isEmpty()) return line.clientName;
    if (!line.bankName.trimmed().isEmpty() || options.bankName) return base + "(" + line.acNo + "/" + line.bankName + ")";
    return base + "(" + line.acNo + ")";
}

Outcome<std::vector<ChequeLine>> ListChequeLines(Session& s, const ChequeListFilter& f) {
    if (std::optional<Refusal> refused = dateRefusal(f.date)) return *refused;
    QVariant from, to;
    // The range counts only when both boxes hold something; with one filled, from and to stay null
    // and the query's number condition is switched off.
    if (!f.chequeFrom.isEmpty() && !f.chequeTo.isEmpty()) {
        const std::optional<QVariant> a = wholeNumberOrNull(f.chequeFrom);
        if (!a) return plainBox("Chq. No. From is not a cheque number.", "Text1");
        const std::optional<QVariant> b = wholeNumberOrNull(f.chequeTo);
        if (!b) return plainBox("Chq. No. To is not a cheque number.", "Text4");
        from = *a;
        to = *b;
    }
    std::vector<ChequeLine> lines;
    // The inner join leaves out a payment whose client code has no client row. A missing CHQPRINT
    // reads as 'N', so such a line is listed for printing and not for reprinting. ROW_ID as second
    // sort key fixes the order of lines that share a cheque number or have none.
    for (const Row& r : s.con3.rows(
             "SELECT A.ROW_ID, A.CLIENTCODE, B.PAR_NAME, COALESCE(A.DEBIT, 0) AS DEBIT, A.CHQNO, B.BANKACNO1,"
             " B.BANKNAME1, COALESCE(B.ALTNAME, B.PAR_NAME) AS ALTNAME, B.IFSC, B.BANKADD11, B.EMAILNO FROM " +
                 s.table("VOUFILE") + " A JOIN " +
                 OneClientRows(s, "PAR_NAME, BANKACNO1, BANKNAME1, ALTNAME, IFSC, BANKADD11, EMAILNO") +
                 " B ON B.PAR_CODE = A.CLIENTCODE"
                 " WHERE A.VOUTYPE = 'BPV' AND A.VOUDATE = $1::date AND A.EXCHANGE = $2::text"
                 " AND COALESCE(A.STATUS, '') <> 'Cancel'"
                 " AND ($3::text IS NULL OR A.BANKCASHCD = $3::text) AND ($4::text IS NULL OR A.CLIENTCODE = $4::text)"
                 " AND ($5::numeric IS NULL OR A.CHQNO BETWEEN $5::numeric AND $6::numeric)"
                 " AND COALESCE(A.CHQPRINT, 'N') = $7::text ORDER BY A.CHQNO, A.ROW_ID",
             {QDate::fromString(f.date.trimmed(), kDateFormat), f.exchange, f.bankCode.trimmed(),
              f.clientCode.trimmed(), from, to, f.reprint ? "Y" : "N"})) {
        ChequeLine l;
        l.rowId = r.integer("ROW_ID");
        l.clientCode = r.text("CLIENTCODE");
        l.clientName = r.text("PAR_NAME");
        l.debit = r.decimal("DEBIT");
        // Both forms are kept: the text is what gets printed and put into words, the decimal is
        // what the print later compares with the table.
        l.amount = ListAmountText(l.debit);
        l.chequeNo = r.text("CHQNO");
        l.acNo = shownOrBlank(r.text("BANKACNO1"));
        l.bankName = shownOrBlank(r.text("BANKNAME1"));
        l.altName = shownOrBlank(r.text("ALTNAME"));
        l.ifsc = shownOrBlank(r.text("IFSC"));
        l.bankAddress = shownOrBlank(r.text("BANKADD11"));
        l.email = shownOrBlank(r.text("EMAILNO"));
        lines.push_back(l);
    }
    return lines;
}

QStringList ChequeTypes() { return {"HDFC", "ICICI", "AXIS", "IDBI", "BOI", "UTI"}; }

// The setting is a comma-separated list, compared without regard to case or surrounding blanks:
// "hdfc, AXIS" covers HDFC and AXIS but not ICICI. An empty setting covers no type.
bool ChequeTypeHasLayout(Session& s, const QString& chequeType) {
    const QString types = s.con3.scalarText("SELECT CHQLAYOUTTYPES FROM " + s.table("PARAMETERS") + " LIMIT 1");
    for (const QString& t : types.split(',', Qt::SkipEmptyParts))
        if (t.trimmed().compare(chequeType, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The order of the steps matters: lock, check, prepare, fill, confirm, mark, print, commit. Each
// refusal returns before the commit, which leaves the lines unmarked; only the two early returns
// of 0 commit, and they come before any marking.
Outcome<int> PrintCheques(Session& s, const ChequePrintRequest& r, const ChequePrintDialogs& dialogs) {
    if (std::optional<Refusal> refused = dateRefusal(r.date)) return *refused;
    const QDate date = QDate::fromString(r.date.trimmed(), kDateFormat);
    const bool cheques = r.route == ChequeRoute::Cheque;
    const bool textRoute = !r.windowsPrint;

    // The lock below belongs to this transaction and is released by its commit or rollback, so no
    // path has to free it. The try form answers at once instead of waiting for the other
    // workstation.
    Transaction tx(s.con3);
    // One print at a time per company: the scratch tables and report.txt are shared by every workstation.
    if (!s.con3.scalar("SELECT pg_try_advisory_xact_lock(hashtextextended($1::text, 0))",
                       {"tarvex cheque print " + schemaNameOf(s.USER)})
             .toBool())
        return Refusal{"A cheque print is running on another workstation. Print again when it has finished.",
                       "Validate", MsgIcon::Exclamation};
    // Only cheques on the text route need the layout file, so its absence stops neither advices
    // nor a windows print.
    const QString layoutPath = programFile(kChequeLayoutFile);
    if (cheques && textRoute && !QFileInfo(layoutPath).isFile())
        return Refusal{"Cheque configuration file not found.", {}, MsgIcon::Critical};
    if (std::optional<Refusal> changed = tickedLinesChanged(s, r)) return *changed;
    const Outcome<std::vector<PreparedLine>> prepared = prepare(r);
    if (prepared.refused()) return prepared.refusal();
    const std::vector<PreparedLine>& lines = prepared.value();
    if (cheques) fillChequeTable(s, date, lines);
    else fillAdviceTable(s, date, lines);

    // The text route writes the layout's cheques first; a cheque whose bank has no section prints nothing.
    QSet<long long> printed;
    if (cheques && textRoute) {
        const QStringList layout = layoutLines(layoutPath);
        FormWriter out;
        // Only cheques for which a section was found are noted as printed; the others must stay
        // unmarked unless the report prints them below.
        for (const PreparedLine& p : lines)
            if (WriteChequeFromLayout(out, layout, r.bankCode, {r.date.trimmed(), p.payee, p.words, p.line->amount}))
                printed.insert(p.line->rowId);
        QString error;
        if (!out.save(reportTextPath(), &error)) return fileRefusal(error);
    }

    if (!dialogs.confirmPrint()) {
        tx.commit();  // the scratch table keeps this print's rows; nothing is marked
        return 0;
    }

    // Advices have a report whatever the cheque type; for cheques the PARAMETERS setting decides.
    const bool hasReport = !cheques || ChequeTypeHasLayout(s, r.chequeType);
    if (!hasReport) {
        dialogs.tell("Cheque File Not Found.");
        if (!textRoute) printed.clear();  // nothing is shown, so nothing is printed
    } else {
        // The report contains every prepared line, so all ticked lines count as printed, including
        // those whose bank has no layout section.
        printed.clear();
        for (const ChequeLine& l : r.ticked) printed.insert(l.rowId);
    }
    if (printed.isEmpty()) {
        tx.commit();
        return 0;
    }
    // Marked before the print starts and committed after it has: a marking that fails prints nothing, a print
    // that fails is rolled back with its marks.
    std::vector<ChequeLine> marked;
    for (const ChequeLine& l : r.ticked)
        if (printed.contains(l.rowId)) marked.push_back(l);
    // The number returned is that of the rows really updated. The conditions on voucher type and
    // status repeat the earlier check, so the update by itself cannot mark a cancelled line.
    const int count = s.con3.execAffected("UPDATE " + s.table("VOUFILE") +
                                              " SET CHQPRINT = 'Y' WHERE ROW_ID = ANY($1::bigint[]) AND VOUTYPE = 'BPV'"
                                              " AND COALESCE(STATUS, '') <> 'Cancel'",
                                          {rowIdArray(marked)});
    if (hasReport) {
        const report::Report report = scratchReport(s, r);
        if (r.windowsPrint) {
            // The transaction stays open while the window is shown, so the print lock and the row
            // locks last until the user closes it. An exception from the window skips the commit.
            dialogs.showReport(report);
        } else {
            // The report's text replaces the layout's: the installation chose the report for this cheque type.
            QString error;
            if (!writeFileAtomically(reportTextPath(), unbrokenText(report), &error)) return fileRefusal(error);
        }
    }
    // The script starts after report.txt has its final text, whether from the layout or from the
    // report. A start that fails returns before the commit, so the marks set above are dropped.
    if (textRoute) {
        const StartResult started = StartPrintScript(PrintScript::Print);
        if (!started.started())
            return Refusal{"The print did not start (" + started.program + "): " + started.error +
                               ". Nothing was marked printed.",
                           "Validate", MsgIcon::Critical};
    }
    tx.commit();
    return count;
}

}  // namespace tarvex
