#include "billing/bills.h"

#include "common/brokerage_method.h"
#include "common/exchange_params.h"
#include "common/failures.h"
#include "billing/bill_posting.h"
#include "common/date_format.h"
#include "common/logo.h"
#include "common/report_msg.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/mail_port.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/report/paginator.h"
#include "platform/report/pdf_renderer.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <QFileInfo>
#include <QPrinterInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

namespace tarvex::billing {

namespace {

constexpr size_t kWorkers = 8;

// Firms whose bills carry the logo: the company name begins with one of these, case as written.
const QStringList kFirmsWithLogo = {QStringLiteral("XUQ")};

const QStringList kDefaultFields = {
    "flag",        "ReportMsg",  "exchange",     "gr",         "billdate",        "company",   "ADD1",
    "Address",     "par_code",   "par_name",     "CL_ADD1",    "cl_address",      "billno",    "bdate",
    "Contract",    "trade_date", "OPTIONTYPE",   "MULTIPLIER", "trn_qty",         "tradeprice", "netprice",
    "tradestatus", "diff",       "PVALUE",       "SVALUE",     "stax",            "nsetax",    "Stamp",
    "stax_turn",   "stax_stamp", "Stampdutynarr", "trade_time", "tax1",           "STAX_TAX1", "Slno",
    "Turnover",    "TAX1NARR",   "TOTMINBROK",   "STAX_TOTMINBROK", "TOTNARR",    "postchrg",  "Postnarr"};

const QStringList kFormat1Fields = {
    "ReportMsg",  "flag",        "exchange",   "gr",        "billdate",   "company",   "add1",     "add2",
    "add3",       "add4",        "par_code",   "par_name",  "par_add1",   "par_add2",  "par_add3", "par_add4",
    "itaxno",     "billno",      "bdate",      "strikeprice", "Contract", "trade_date", "OPTIONTYPE",
    "MULTIPLIER", "trn_qty",     "tradeprice", "netprice",  "tradestatus", "diff",     "PVALUE",   "SVALUE",
    "stax",       "nsetax",      "Stamp",      "stax_nsetax", "stax_stamp", "Stampdutynarr", "trade_time",
    "tax1",       "STAX_TAX1",   "Slno",       "Turnover",  "TAX1NARR",   "TOTMINBROK", "MG13_Margin",
    "STAX_TOTMINBROK", "TOTNARR", "postchrg",  "Postnarr"};

const QStringList kExpiryFields = {
    "flag",       "ReportMsg",  "exchange",   "gr",        "billdate",   "company",   "add1",     "add2",
    "add3",       "add4",       "par_code",   "par_name",  "par_add1",   "par_add2",  "par_add3", "par_add4",
    "billno",     "bdate",      "Contract",   "trade_date", "optiontype", "MULTIPLIER", "trn_qty", "tradeprice",
    "netprice",   "diff",       "PVALUE",     "SVALUE",    "STAX",       "tradestatus", "NSETAX",  "stamp",
    "stax_turn",  "stax_stamp", "stampdutynarr", "tax1",   "STAX_TAX1",  "Slno",      "Turnover", "TOTMINBROK",
    "STAX_TOTMINBROK", "TOTNARR", "postchrg",  "Postnarr"};

QString orEmpty(const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; }

// What one select computes differently, as data.
struct SelectRules {
    int kind = 1;
    bool currencyFactor = false;  // values times MULTI1 (the "Default" design of every window)
    bool rawBrokerage = false;    // the expiry window: TRN_BROK as it stands, an empty one left empty
};

QString expressionOf(const QString& field, const SelectRules& r, const BillInputs& in, const BillTexts& texts,
                     SqlParams& p) {
    const QString f = field.toLower();
    const QString value = "t.TRADEPRICE * t.TRN_QTY * t.MULTIPLIER" +
                          QString(r.currencyFactor ? " * COALESCE(t.MULTI1, 1)" : "");
    const QString brokerage = r.rawBrokerage ? "t.TRN_BROK" : "COALESCE(t.TRN_BROK, 0)";
    // Each line's value at the paisa it prints, so that the bill's total is the sum of the lines above it. The
    // method is read as bill posting charged it: a client without one pays the brokerage its net holds.
    const QString side = [&](const char* sign) {
        return QString("CASE WHEN t.TRN_QTY %1 0 THEN round(CASE WHEN %4 IN ('Pay', 'Charge') THEN"
                       " abs(%2 + %3) ELSE abs(%2) END, 2) ELSE 0 END")
            .arg(sign, value, brokerage, BrokerageMethodSql("f.BROKERAGEMETHOD"));
    }("%1");
    static const QHash<QString, QString> plain = {
        {"exchange", "t.EXCHANGE"},
        {"gr", "concat(to_char(b.BDATE, 'YYYYMMDD'), t.CLIENTCODE)"},
        {"billdate", "b.BILLDATE"},
        {"company", "x.COMPANY"},
        {"add1", "x.ADD1"},
        {"add2", "x.ADD2"},
        {"add3", "x.ADD3"},
        {"add4", "x.ADD4"},
        {"address", "concat(x.ADD3, ' ', x.ADD4)"},
        {"par_code", "t.CLIENTCODE"},
        {"par_name", "m.PAR_NAME"},
        {"cl_add1", "concat(m.PAR_ADD1, ' ', m.PAR_ADD2)"},
        {"cl_address", "concat(m.PAR_ADD3, ' ', m.PAR_ADD4)"},
        {"par_add1", "m.PAR_ADD1"},
        {"par_add2", "m.PAR_ADD2"},
        {"par_add3", "m.PAR_ADD3"},
        {"par_add4", "m.PAR_ADD4"},
        {"itaxno", "m.ITAXNO"},
        {"billno", "b.BILLNO"},
        {"bdate", "b.BDATE"},
        {"strikeprice", "t.STRIKEPRICE"},
        {"contract", "concat(t.INSTRUMENT_TYPE, t.SYMBOL, to_char(t.EXPIRYDATE, 'DDMONYYYY'))"},
        {"trade_date", "t.TRADE_DATE"},
        {"multiplier", "t.MULTIPLIER"},
        {"trn_qty", "t.TRN_QTY"},
        {"tradeprice", "t.TRADEPRICE"},
        {"netprice", "t.NETPRICE"},
        {"tradestatus", "t.TRADESTATUS"},
        {"stax", "COALESCE(b.STAX, 0)"},
        {"nsetax", "COALESCE(b.NSETAX, 0)"},
        {"stamp", "COALESCE(b.STAMP, 0)"},
        {"stax_turn", "COALESCE(b.STAX_TURN, 0)"},
        {"stax_nsetax", "COALESCE(b.STAX_TURN, 0)"},
        {"stax_stamp", "COALESCE(b.STAX_STAMP, 0)"},
        {"stampdutynarr", "COALESCE(x.STAMPDUTYNARR, 'StampDuty')"},
        {"trade_time", "t.TRADE_TIME"},
        {"tax1", "COALESCE(b.TAX1, 0)"},
        {"stax_tax1", "COALESCE(b.STAX_TAX1, 0)"},
        {"slno", "CASE t.TRADESTATUS WHEN 'BF' THEN 1 WHEN 'CF' THEN 3 ELSE 2 END"},
        {"totminbrok", "COALESCE(b.TOTMINBROK, 0)"},
        {"stax_totminbrok", "COALESCE(b.STAX_TOTMINBROK, 0)"},
        {"postchrg", "COALESCE(b.POSTCHRG, 0)"},
        {"mg13_margin", "COALESCE(g.TOTALMGN, 0)"},
    };
    // The "Default" design's ADD1 holds the firm's first two address lines, as its Address holds the last two;
    // the designs that print the lines apart name them add1 to add4.
    if (field == "ADD1") return "concat(x.ADD1, ' ', x.ADD2)";
    if (f == "flag") return p.shared(QString("flag%1").arg(r.kind), r.kind, "integer");
    if (f == "reportmsg") return p.shared("footer", texts.footer, "text");
    if (f == "tax1narr") return p.shared("tax1narr", orEmpty(texts.tax1Narr, "Clg. Chrg"), "text");
    if (f == "totnarr") return p.shared("totnarr", texts.totNarr, "text");
    if (f == "postnarr") return p.shared("postnarr", texts.postNarr, "text");
    if (f == "optiontype") return in.window == BillWindow::Expiry ? "t.TRADESTATUS" : "t.OPTIONTYPE";
    if (f == "diff") return r.rawBrokerage ? "t.TRN_BROK" : "abs(COALESCE(t.TRN_BROK, 0))";
    if (f == "pvalue") return side.arg(">");
    if (f == "svalue") return side.arg("<");
    // The leg's value without its sign: a close-out at a settlement below zero (crude oil at -2,884) adds to the
    // turnover as any other leg does, as the user-id summary's turnover takes it. (The client's bill from the
    // ledger keeps the price's sign in its purchase and sale columns: they are values that net to its MTM.)
    if (f == "turnover")
        return "CASE WHEN t.TRADESTATUS IN ('BF', 'CF') THEN 0 ELSE abs(t.TRN_QTY * t.TRADEPRICE * t.MULTIPLIER" +
               QString(r.currencyFactor ? " * COALESCE(t.MULTI1, 1)" : "") + ") END";
    const auto found = plain.find(f);
    if (found == plain.end()) throw std::logic_error("no expression for the bill field " + field.toStdString());
    return *found;
}

// The bills' numbers a kind takes: "DLYMTM", or the expiry family ("DLYEXP" with its older prefix).
QString billNumberCondition(BillKind which, SqlParams& p) {
    if (which == BillKind::DailyMtm) return "b.BILLNO LIKE " + p.shared("daily", "DLYMTM%", "text");
    return "(b.BILLNO LIKE " + p.shared("expiry", "DLYEXP%", "text") + " OR b.BILLNO LIKE " +
           p.shared("expiryfamily", secondPrefix("DLYEXP") + "%", "text") + ")";
}

// The branch, group and client conditions of every list and data set (alias m the client, `code` its code).
QStringList clientConditions(const BillInputs& in, SqlParams& p, const QString& code) {
    QStringList where;
    if (!in.branch.isEmpty()) where << "m.BRANCHIND = " + p.shared("branch", in.branch, "text");
    if (!in.group.isEmpty()) where << "m.GROUPCLIENT = " + p.shared("group", in.group, "text");
    if (in.clients) {
        where << code + " = ANY(" + p.shared("clients", TextArrayParameter(*in.clients), "text[]") + ")";
    } else if (!in.firstClient.isEmpty()) {
        where << code + " BETWEEN " + p.shared("firstclient", in.firstClient, "text") + " AND " +
                     p.shared("lastclient", in.lastClient, "text");
    }
    return where;
}

BillDesign designOf(const BillInputs& in) { return in.window == BillWindow::Expiry ? BillDesign::Default : in.design; }

// The daily bill's own order inside a select; for a union, and for the windows that name no order, the output columns.
// A per-client run reads each client's rows together, each client's in that same order.
QString orderOf(const BillInputs& in, bool joined) {
    const QString order = in.clients ? QStringLiteral(" ORDER BY \"par_code\", ") : QStringLiteral(" ORDER BY ");
    if (joined || in.window != BillWindow::DailyMtm)
        return order + "\"gr\", \"Slno\", \"Contract\", \"trn_qty\", \"tradeprice\", \"diff\"";
    if (designOf(in) == BillDesign::Format1) return order + "b.BDATE, \"Slno\", t.TRADE_TIME, t.TRN_SLNO";
    return order + "\"Slno\", t.TRADE_TIME, t.TRN_SLNO";
}

// A bill's data sets print the logo from LOGO, read once by the caller.
QString stampOf(const QDate& d) { return d.toString("ddMMyyyy"); }

std::vector<Row> rowsOfStatement(Session& s, const BillStatement& st) { return s.con3.rows(st.sql, st.params.values()); }

// One read-only snapshot for a report's statements, unless the caller holds a transaction.
class Snapshot {
public:
    explicit Snapshot(Session& s) {
        if (s.con3.inTransaction()) return;
        tx_.emplace(s.con3);
        s.con3.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
    }

private:
    std::optional<Transaction> tx_;
};

report::Report reportOf(const BillInputs& in, std::vector<Row> rows, const BillLook& look) {
    return BillReporter(in, designOf(in), look)(std::move(rows));
}

QString billFilePrefix(const BillInputs& in) { return in.window == BillWindow::Expiry ? "ExpBill_" : "Bill_"; }

QString mailSubject(const BillInputs& in, const QString& client) {
    if (in.window == BillWindow::Expiry)
        return "Expiry Bill-(" + dateText(in.from) + ")(" + in.exchange + ")";
    return "Daily MTM Bill of " + in.exchange + " Segment-" + client;
}

QString mailDoneMessage(const BillInputs& in) {
    return in.window == BillWindow::Expiry ? "Expiry Bills Emailed to Clients Successfully"
                                           : "MTM Bills Emailed to Clients Successfully";
}

// Every listed client's rows from one statement, read in one snapshot and ordered by client: each client's rows
// are handed on as soon as the last of them has come.
void forEachClientsRows(Session& s, BillInputs in, const std::vector<BillAddressee>& list,
                        const std::function<void(const QString& client, std::vector<Row> rows)>& take) {
    QStringList codes;
    for (const BillAddressee& a : list) codes << a.client;
    in.clients = codes;
    const Snapshot snapshot(s);
    const BillStatement st = BillDataSet(s, in, ReadBillTexts(s, in.exchange));
    QString client;
    std::vector<Row> rows;
    int code = -1;
    s.con3.forEach(st.sql, st.params.values(), [&](const Row& r) {
        if (code < 0) code = r.columns().indexOf(QStringLiteral("par_code"));
        QString next = r.text(code);
        if (next != client && !rows.empty()) take(client, std::exchange(rows, {}));
        client = std::move(next);
        rows.push_back(r);
    });
    if (!rows.empty()) take(client, std::move(rows));
}

// The bills of a per-client run waiting for a worker, handed in as their rows come. A waiting worker is woken
// once a few bills wait, not for each: waking a worker per bill costs the reading thread, which the run waits
// on, a system call and a switch of threads a bill.
class BillQueue {
public:
    void push(size_t bill) {
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            ready_.push_back(bill);
            wake = ready_.size() >= kWakeAt;
        }
        if (wake) wake_.notify_one();
    }
    // No more bills come; with `dropWaiting` (a run that failed) those still waiting are not written either.
    void close(bool dropWaiting = false) {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
            if (dropWaiting) ready_.clear();
        }
        wake_.notify_all();
    }
    // A laid-out bill's rows, handed back to be freed by the reading thread, whose memory they are: freed by a
    // worker, each would wait on the reading thread's heap while it reads.
    void spent(std::vector<Row> rows) {
        const std::lock_guard lock(mutex_);
        spent_.push_back(std::move(rows));
    }
    std::vector<std::vector<Row>> takeSpent() {
        const std::lock_guard lock(mutex_);
        return std::exchange(spent_, {});
    }
    // The next bill; nothing once the queue is closed and empty.
    std::optional<size_t> pop() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return closed_ || !ready_.empty(); });
        if (ready_.empty()) return std::nullopt;
        const size_t bill = ready_.front();
        ready_.pop_front();
        return bill;
    }

private:
    static constexpr size_t kWakeAt = 4;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<size_t> ready_;
    std::vector<std::vector<Row>> spent_;
    bool closed_ = false;
};

// Workers taking bills from the queue until it closes. A run that fails on the way closes it at once; either way
// the workers are joined before the run's results are read.
class BillWorkers {
public:
    BillWorkers(BillQueue& queue, const std::function<void(size_t)>& write) : queue_(queue), write_(write) {
        const size_t count = std::min<size_t>(std::max(QThread::idealThreadCount(), 1), kWorkers);
        for (size_t w = 1; w < count; ++w) {
            try {
                pool_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;  // no more threads: the ones there write the rest
            }
        }
    }
    ~BillWorkers() {
        queue_.close(true);
        join();
    }
    BillWorkers(const BillWorkers&) = delete;
    BillWorkers& operator=(const BillWorkers&) = delete;
    void work() {
        while (const std::optional<size_t> bill = queue_.pop()) write_(*bill);
    }
    // This thread works too once every bill is queued.
    void finish() {
        queue_.close();
        work();
        join();
    }

private:
    void join() {
        for (std::thread& t : pool_)
            if (t.joinable()) t.join();
    }

    BillQueue& queue_;
    const std::function<void(size_t)>& write_;
    std::vector<std::thread> pool_;
};

QString runSummary(const char* what, int done, const QStringList& failed) {
    return QStringLiteral("%1 %2; not done: %3").arg(done).arg(what, failed.join(", "));
}

}  // namespace

BillTexts ReadBillTexts(Session& s, const QString& exchange) {
    const auto narration = [&](const char* type) {
        // The table has no key: of several rows of a type, the one stored first wins.
        return s.con3.scalarText("SELECT NARRATION FROM " + s.table("TAX_DETAIL") +
                                     " WHERE EXCHANGE = $1::text AND TAXTYPE = $2::text ORDER BY ctid LIMIT 1",
                                 {exchange, QString(type)});
    };
    BillTexts t;
    t.footer = ReportFooter(s, "Bill");
    t.tax1Narr = narration("TAX1");
    t.totNarr = narration("TOTMINBROK");
    t.postNarr = narration("POSTAGE");
    return t;
}

QStringList BillFields(BillWindow window, BillDesign design) {
    if (window == BillWindow::Expiry) return kExpiryFields;
    QStringList fields = design == BillDesign::Format1 ? kFormat1Fields : kDefaultFields;
    if (window == BillWindow::All && design == BillDesign::Format1) fields.swapItemsAt(0, 1);  // flag first
    return fields;
}

BillStatement BILL(const Session& s, BillStatement lead, int kind, BillKind which, const BillInputs& in,
                   const BillTexts& texts) {
    SqlParams& p = lead.params;
    const BillDesign design = designOf(in);
    SelectRules rules;
    rules.kind = kind;
    // A currency pair's values at its factor, as the bill's gross and net took them, in the daily and expiry bills
    // as in All Bills; "Format-I" prints them unconverted.
    rules.currencyFactor = design == BillDesign::Default;
    rules.rawBrokerage = in.window == BillWindow::Expiry;
    QStringList select;
    for (const QString& field : BillFields(in.window, design))
        select << expressionOf(field, rules, in, texts, p) + " AS \"" + field + "\"";
    // The bill's own net amount, after the design's fields: the "Net Amount" a bill prints is what it posted.
    select << "b.NETAMT AS \"" + QString(kBillNetField) + "\"";
    // A leg whose client has no master row still prints under its code.
    // One master row and one settings row of a client, so that a code stored twice repeats no line.
    QString from = " FROM " + s.table("COTRNMAST") + " t LEFT JOIN " +
                   OneClientRows(s, "PAR_NAME, PAR_ADD1, PAR_ADD2, PAR_ADD3, PAR_ADD4, ITAXNO, BRANCHIND, GROUPCLIENT") +
                   " m ON m.PAR_CODE = t.CLIENTCODE JOIN " + s.table("COBILL") +
                   " b ON b.CLIENTID = t.CLIENTCODE AND b.BDATE = t.TRADE_DATE AND b.EXCHANGE = t.EXCHANGE JOIN " +
                   OneClientSettingsRows(s, "BROKERAGEMETHOD") +
                   " f ON f.PARTY_CD = t.CLIENTCODE AND f.EXCHANGE = t.EXCHANGE JOIN " +
                   LatestParaRows(s, "COMPANY, ADD1, ADD2, ADD3, ADD4, STAMPDUTYNARR") + " x ON x.EXCHANGE = t.EXCHANGE";
    if (design == BillDesign::Format1) {
        // The day's "MG13" rows of a client summed, so that two rows never repeat the bill's lines.
        from += " LEFT JOIN (SELECT WDATE, EXCHANGE, CLIENTCD, sum(TOTALMGN) AS TOTALMGN FROM " + s.table("FOMARGIN") +
                " WHERE COALESCE(FILETYPE, 'MG13') = 'MG13' GROUP BY WDATE, EXCHANGE, CLIENTCD) g"
                " ON g.WDATE = t.TRADE_DATE AND g.EXCHANGE = t.EXCHANGE AND g.CLIENTCD = t.CLIENTCODE";
    }
    QStringList where;
    if (in.window == BillWindow::Expiry) {
        where << "t.TRADE_DATE = " + p.shared("from", in.from, "date");
    } else {
        where << "t.TRADE_DATE BETWEEN " + p.shared("from", in.from, "date") + " AND " + p.shared("to", in.to, "date");
    }
    where << "t.EXCHANGE = " + p.shared("exchange", in.exchange, "text");
    if (which == BillKind::DailyMtm) {
        where << "t.TRADE_DATE IS DISTINCT FROM t.EXPIRYDATE";
    } else {
        where << "t.TRADE_DATE = t.EXPIRYDATE";
    }
    where << billNumberCondition(which, p);
    // The futures bills take futures legs alone, in every design and kind: the day's option legs, and the options
    // expiring with them, are the option bills'.
    where << "t.INSTRUMENT_TYPE LIKE " + p.shared("futures", "FUT%", "text");
    where << clientConditions(in, p, "t.CLIENTCODE");
    lead.sql += "SELECT " + select.join(", ") + from + " WHERE " + where.join(" AND ");
    return lead;
}

BillStatement BillDataSet(const Session& s, const BillInputs& in, const BillTexts& texts) {
    if (in.window == BillWindow::Expiry) {
        BillStatement st = BILL(s, {}, 1, BillKind::Expiry, in, texts);
        st.sql += orderOf(in, false);
        return st;
    }
    if (in.window == BillWindow::All && !in.kind) {
        BillStatement st = BILL(s, {}, 1, BillKind::DailyMtm, in, texts);
        st.sql += " UNION ALL ";
        st = BILL(s, std::move(st), 2, BillKind::Expiry, in, texts);
        st.sql += orderOf(in, true);
        return st;
    }
    BillStatement st = BILL(s, {}, 1, in.kind.value_or(BillKind::DailyMtm), in, texts);
    st.sql += orderOf(in, false);
    return st;
}

std::vector<Row> ReadBillRows(Session& s, const BillInputs& in) {
    const Snapshot snapshot(s);
    return rowsOfStatement(s, BillDataSet(s, in, ReadBillTexts(s, in.exchange)));
}

BillLook LoadBillLook(Session& s, const BillInputs& in) {
    BillLook look;
    if (designOf(in) == BillDesign::Default && FirmShowsLogo(s.CompanyName)) look.logo = LoadLogo(s);
    // The expiry window picks no printer; its sheet is longer.
    if (in.window != BillWindow::Expiry)
        if (const std::optional<QPrinterInfo> printer = reportPrinter()) look.print.printer = printer->printerName();
    look.print.paperMillimetres = in.window == BillWindow::Expiry ? QSizeF(240, 400) : QSizeF(240, 350);
    return look;
}

bool FirmShowsLogo(const QString& companyName) {
    for (const QString& prefix : kFirmsWithLogo)
        if (companyName.startsWith(prefix)) return true;
    return false;
}

report::Report showmbills(Session& s, const BillInputs& in) {
    std::vector<Row> rows = ReadBillRows(s, in);
    return reportOf(in, std::move(rows), LoadBillLook(s, in));
}

QString comtm_Export(Session& s, const BillInputs& in, const QString& target, bool batch) {
    std::optional<QString> path;
    if (target.isEmpty()) {
        path = reportTextPath();
    } else if (batch) {
        path = target;
    } else {
        path = safeFilePath(programFolder(), billFilePrefix(in) + target + ".txt");
    }
    if (!path) throw std::runtime_error("Client code cannot name a file: " + target.toStdString());
    report::writeText(report::paginate(showmbills(s, in)), *path);
    return *path;
}

QString comtm_Export_PDF(Session& s, const BillInputs& in, const QString& folder, const QString& client) {
    const std::optional<QString> path = safeFilePath(folder, "DailyBill_" + stampOf(in.from) + "_" + client + ".PDF");
    if (!path) throw std::runtime_error("Client code cannot name a file: " + client.toStdString());
    report::writePdf(report::paginate(showmbills(s, in)), *path);
    return *path;
}

std::vector<BillAddressee> BillMailingList(Session& s, const BillInputs& in, bool withMailOnly) {
    SqlParams p;
    QStringList where{"b.BDATE = " + p.bind("from", in.from, "date"), "b.EXCHANGE = " + p.bind("exchange", in.exchange, "text")};
    // The expiry window mails the "DLYEXP" bills alone, All Bills every bill of the date.
    if (in.window == BillWindow::DailyMtm) where << "b.BILLNO LIKE " + p.bind("type", "DLYMTM%", "text");
    if (in.window == BillWindow::Expiry) where << "b.BILLNO LIKE " + p.bind("type", "DLYEXP%", "text");
    if (withMailOnly) where << "COALESCE(m.EMAILNO, '') <> ''";
    BillInputs listed = in;
    listed.clients.reset();
    where << clientConditions(listed, p, "b.CLIENTID");
    std::vector<BillAddressee> out;
    for (const Row& r : s.con3.rows("SELECT b.CLIENTID, max(m.EMAILNO) FROM " + s.table("COBILL") + " b LEFT JOIN " +
                                        s.table("PARTYMST") + " m ON m.PAR_CODE = b.CLIENTID WHERE " +
                                        where.join(" AND ") + " GROUP BY b.CLIENTID ORDER BY b.CLIENTID",
                                    p.values()))
        out.push_back({r.text(0), r.text(1)});
    return out;
}

std::vector<BillFile> WriteBillFiles(Session& s, const BillInputs& in, const std::vector<BillAddressee>& list,
                                     const QString& folder, BillFileForm form) {
    const bool pdf = form == BillFileForm::Pdf;
    const BillLook look = LoadBillLook(s, in);
    const BillReporter laidOut(in, designOf(in), look);
    std::vector<BillFile> out;
    out.reserve(list.size());
    QHash<QString, size_t> at;  // each client's place in the list
    for (const BillAddressee& a : list) {
        at.insert(a.client, out.size());
        const QString name =
            pdf ? "DailyBill_" + stampOf(in.from) + "_" + a.client + ".PDF" : billFilePrefix(in) + a.client + ".txt";
        const std::optional<QString> path = safeFilePath(folder, name);
        out.push_back({a.client, path.value_or(QString()), path ? QString() : QStringLiteral("code cannot name a file")});
    }
    std::vector<std::vector<Row>> bills(out.size());
    BillQueue queue;
    const std::function<void(size_t)> write = [&](size_t i) {
        if (out[i].path.isEmpty()) return;
        out[i].failure = FailureText([&] {
            if (pdf) {
                report::writePdf(report::paginate(laidOut(std::exchange(bills[i], {}))), out[i].path);
                return;
            }
            QString error;
            const bool written = writeFileAtomicallyUnsynced(out[i].path, laidOut.text(bills[i]), &error);
            queue.spent(std::exchange(bills[i], {}));
            if (!written) throw std::runtime_error(error.toStdString());
        });
    };
    if (pdf) {
        // The PDF writer paints through the GUI's fonts: on this thread alone, once the rows are in.
        forEachClientsRows(s, in, list, [&](const QString& client, std::vector<Row> rows) {
            bills[at.value(client)] = std::move(rows);
        });
        for (size_t i = 0; i < out.size(); ++i) write(i);
        return out;
    }
    // The text bills are laid out by a few workers off the connection's thread, each client's as soon as its rows
    // are in. More than a few only queue on the folder, which takes one new file at a time.
    BillWorkers workers(queue, write);
    std::vector<bool> read(out.size());
    forEachClientsRows(s, in, list, [&](const QString& client, std::vector<Row> rows) {
        const size_t i = at.value(client);
        bills[i] = std::move(rows);
        read[i] = true;
        queue.push(i);
        queue.takeSpent();
    });
    // A client the statement sent no row gets the bill without lines.
    for (size_t i = 0; i < out.size(); ++i)
        if (!read[i]) queue.push(i);
    workers.finish();
    return out;
}

BillRun MailBills(Session& s, const BillInputs& in, MailPort& port) {
    BillRun run;
    const std::vector<BillAddressee> list = BillMailingList(s, in, false);
    if (list.empty()) {
        run.message = QStringLiteral("No bill found to mail");
        return run;
    }
    // The files live only for the run; the port keeps its own copies.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("No temporary folder for the bills: " + folder.errorString().toStdString());
    std::vector<BillAddressee> mailed;
    for (const BillAddressee& a : list) {
        if (mailAddresses(a.email).isEmpty()) {
            run.failed << a.client + " (no mail address)";
        } else {
            mailed.push_back(a);
        }
    }
    const std::vector<BillFile> files = WriteBillFiles(s, in, mailed, folder.path(), BillFileForm::ScratchText);
    for (size_t i = 0; i < files.size(); ++i) {
        QString failure = files[i].failure;
        if (failure.isEmpty()) {
            const MailResult sent = MailFileViaOutlook(port, mailed[i].email, files[i].path, mailSubject(in, mailed[i].client));
            if (!sent) failure = sent.error;
            QFile::remove(files[i].path);
        }
        if (failure.isEmpty()) {
            ++run.done;
        } else {
            run.failed << files[i].client + " (" + failure + ")";
        }
    }
    run.failed.sort();
    run.lastClient = list.back().client;
    run.message = run.failed.isEmpty() ? mailDoneMessage(in) : runSummary("mailed", run.done, run.failed);
    return run;
}

BillRun ExportBillsToFolder(Session& s, const BillInputs& in, const QString& folder) {
    BillRun run;
    if (folder.isEmpty()) {
        run.refusal = Refusal{"Export Path is Missing", "Validate", MsgIcon::Information, "Text5"};
        return run;
    }
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable()) {
        run.refusal = Refusal{"Export Path does not exist or cannot be written: " + folder, "Validate",
                              MsgIcon::Information, "Text5"};
        return run;
    }
    const std::vector<BillAddressee> list = BillMailingList(s, in, true);
    if (list.empty()) {
        run.message = QStringLiteral("No bill of a client with a mail address found: no file was written.");
        return run;
    }
    for (const BillFile& f : WriteBillFiles(s, in, list, folder, BillFileForm::Pdf)) {
        if (f.failure.isEmpty()) {
            ++run.done;
        } else {
            run.failed << f.client + " (" + f.failure + ")";
        }
    }
    if (!list.empty()) run.lastClient = list.back().client;
    run.message = run.failed.isEmpty() ? QStringLiteral("Daily MTM Bills Exported to Folder Successfully")
                                       : runSummary("exported", run.done, run.failed);
    return run;
}

}  // namespace tarvex::billing
