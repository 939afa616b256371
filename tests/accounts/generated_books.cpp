/*
 * Fills a test company's tables with books drawn from a seed and builds beside them, in
 * GeneratedBooks, the rows those tables should lead to. The expected ledger is worked out here and
 * not read back, so it can be held against what the program posts and reports. Accounts and
 * settings come first, then openings, vouchers entered and released or cancelled, bank clearing
 * dates, bills and margin postings, and last the margin and trade tables. The random choices share
 * one Rng, so adding, removing or reordering a draw changes whatever is drawn after it for the
 * same seed.
 */
#include "generated_books.h"

#include "accounts/opening_balances.h"
#include "accounts/postings.h"
#include "accounts/voucher_release.h"
#include "platform/db.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvex::test {

namespace {

// splitmix64: the same numbers on every machine and library, unlike the standard distributions.
class Rng {
public:
    // Any seed will do, zero included, because next() adds its step before mixing.
    explicit Rng(unsigned long long seed) : x_(seed) {}
    unsigned long long next() {
        // The arithmetic is unsigned, so overflow wraps by definition and is relied on. Changing a
        // constant or a shift gives other books for every seed.
        unsigned long long z = (x_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be above zero, since zero would divide by zero. The slight bias of
    // the remainder does not matter for ranges this small.
    int below(int n) { return static_cast<int>(next() % static_cast<unsigned long long>(n)); }
    // chance(80) holds for the draws 0 to 79, so 0 never holds and 100 always does. It uses up one
    // number whatever the answer.
    bool chance(int percent) { return below(100) < percent; }
    // The vector must not be empty. The result refers into it and lives no longer than it does.
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[static_cast<size_t>(below(static_cast<int>(v.size())))]; }
    // An amount in paise: mostly up to 25,000.00, now and then a paisa, a round figure or a crore.
    Decimal amount() {
        // Each of the three special kinds comes up once in twenty, the ordinary one 17 times in
        // twenty. The result is never zero; callers that want a zero choose it themselves.
        const int kind = below(20);
        if (kind == 0) return Decimal::fromText("0.01");
        if (kind == 1) return Decimal::fromInteger(1000 * (1 + below(9)));
        if (kind == 2) return Decimal::fromText("10000000.05");
        // 1 to 2,500,000 times 0.01 gives 0.01 to 25,000.00 without passing through a double.
        return Decimal::fromInteger(1 + below(2500000)) * Decimal::fromText("0.01");
    }

private:
    unsigned long long x_;
};

// An absent amount becomes a null string and stays distinct from a zero, which becomes "0.00".
QString opt(const std::optional<Decimal>& d) { return d ? d->toText(2) : QString(); }

}  // namespace

// Gives null for an unknown code. The pointer leads into accounts and is lost once that vector
// grows or is replaced.
const GenAccount* GeneratedBooks::account(const QString& code) const {
    for (const GenAccount& a : accounts)
        if (a.code == code) return &a;
    return nullptr;
}

QString GeneratedBooks::nameOf(const QString& code) const {
    const GenAccount* a = account(code);
    return a ? a->name : QString();
}

// Writes to the database and moves the session to its own user, exchange and year, so a caller
// that needs other session values must set them afterwards. The PARA table must already hold rows
// for both exchanges.
GeneratedBooks generateBooks(TestCompany& c, unsigned long long seed) {
    GeneratedBooks b;
    b.seed = seed;
    Rng rng(seed);
    Session& s = c.session();
    Db& db = c.db();
    // The session is set before anything is posted, because the opening, release and posting calls
    // below all work through it.
    s.exchange = "MCX";
    s.FinYearFrom = QDate(2024, 4, 1);
    s.FinYearTo = QDate(2025, 3, 31);
    s.LoginUserId = "Clerk1";
    s.MachineIp = "10.0.0.9";
    db.exec("INSERT INTO " + c.table("USERFILE") + " (USERID, RECORDID) VALUES ('Clerk1', '01')");
    b.shareDiffAccount = "SD1";
    // SD1 must agree with shareDiffAccount above and with the account of that code below.
    db.exec("UPDATE " + c.table("PARA") + " SET VOUCHERFLAG = 'Y', DATABLOCKDATE = NULL, SHDIFFACCOUNT = 'SD1'");
    for (const Row& r : db.rows("SELECT DISTINCT EXCHANGE FROM " + c.table("PARA") + " WHERE EXCHANGE IN ('MCX', 'NCDEX')"
                                " ORDER BY 1"))
        b.exchanges << r.text(0);
    // A mismatch is reported but does not stop the run: ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_EQ(b.exchanges, QStringList({"MCX", "NCDEX"}));

    const QString sdc = "Sundry Debtors/Creditors";
    // Codes are unique but names are not: EXP1 and EXP3 are both "Office Rent", under different
    // subgroups. Some branches, groups and subgroups are blank and LN1's group ends in a space, so
    // rows have to be matched by code.
    b.accounts = {
        {"C01", "Alpha Traders", sdc, sdc, "BR1", "G1"},   {"C02", "Beta Metals", sdc, sdc, "BR2", "G2"},
        {"C03", "Gamma Agro", sdc, sdc, "BR1", ""},        {"C04", "Delta Oils", sdc, sdc, "", "G1"},
        {"C05", "Eta Spices", sdc, sdc, "BR2", ""},        {"DM01", "DM-Alpha Traders", sdc, sdc, "BR1", ""},
        {"SM01", "SM-Alpha Traders", sdc, sdc, "BR1", ""}, {"DM02", "DM-Beta Metals", sdc, sdc, "BR2", ""},
        {"BANK1", "State Bank", "Current Assets", "Bank Accounts", "", ""},
        {"BANK2", "City Bank", "Current Assets", "Bank Accounts", "", ""},
        {"CASH1", "Cash in Hand", "Current Assets", "Cash", "", ""},
        {"EXP1", "Office Rent", "Expenditure", "Office", "", ""},
        {"EXP2", "brokerage PAID", "Expenditure", "Office", "", ""},
        {"EXP3", "Office Rent", "Expenditure", "Branch", "", ""},
        {"REV1", "brokerage income", "Revenue", "Income", "", ""},
        {"CAP1", "Partners Capital", "Capital", "", "", ""},
        {"LN1", "Bank Loan", "Loans ", "", "", ""},
        {"MGN1", "Margin Control", "Current Liabilities", "", "", ""},
        {"SD1", "Share Difference", "Current Liabilities", "", "", ""},
    };
    for (const GenAccount& a : b.accounts)
        db.exec("INSERT INTO " + c.table("PARTYMST") +
                    " (PAR_CODE, PAR_NAME, GROUPCODE, GROUPLEVEL1, BRANCHIND, GROUPCLIENT, PAR_ADD1, PAR_ADD3, PHNOS)"
                    " VALUES ($1::text, $2::text, $3::text, $4::text, $5::text, $6::text, $7::text, $8::text, $9::text)",
                {a.code, a.name, a.group, a.subGroup, a.branch, a.clientGroup, a.code + " Street", "Mumbai", "022-1"});

    // The clients' settings per exchange, their companion accounts, and the year's openings.
    b.fixes = {{"C01", "MCX", "DM01", "SM01", "", {}}, {"C02", "MCX", "DM02", "", "", {}},
               {"C02", "NCDEX", "DM02", "", "", {}},   {"C03", "NCDEX", "", "", "DM02", {}},
               {"C04", "MCX", "", "", "", {}},         {"C05", "MCX", "", "", "", {}},
               {"C05", "NCDEX", "", "", "", {}}};
    for (GenFixes& f : b.fixes) {
        // A negative opening is a debit. About 28 rows in 100 end with none: 20 are never given
        // one, and a tenth of the other 80 are set back to zero by the next line.
        if (rng.chance(80)) f.opening = rng.amount() * Decimal::fromInteger(rng.chance(50) ? -1 : 1);
        if (rng.chance(10)) f.opening = Decimal();
    }
    struct Opening {
        QString account, exchange;
        Decimal amount;
    };
    // Zero openings are left out here, so they get no ledger row, though their settings row is
    // still written with 0.00.
    std::vector<Opening> openings;
    for (const GenFixes& f : b.fixes)
        if (!f.opening.isZero()) openings.push_back({f.account, f.exchange, f.opening});
    for (const QString code : {"BANK1", "BANK2", "CASH1", "CAP1", "LN1", "DM01", "SM01", "DM02"}) {
        // The amount is drawn before the exchange, and DM01 and SM01 draw no exchange at all.
        const Decimal amount = rng.amount() * Decimal::fromInteger(rng.chance(50) ? -1 : 1);
        // C01's companions hold their openings where its settings name them.
        openings.push_back({code, code == "DM01" || code == "SM01" ? "MCX" : rng.chance(70) ? "MCX" : "NCDEX",
                            amount});
    }
    // The settings rows go in before the openings are set. OPBAL already carries the amount that
    // SetOpeningBalance is then given for the same account and exchange.
    for (const GenFixes& f : b.fixes)
        db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") +
                    " (PARTY_CD, EXCHANGE, DAILYMARGINACCOUNTCODE, CASHMARGINACCOUNTCODE, MTMACCOUNTCODE, OPBAL)"
                    " VALUES ($1::text, $2::text, $3::text, $4::text, $5::text, $6::numeric)",
                {f.account, f.exchange, f.dailyMargin, f.cashMargin, f.mtm, f.opening.toText(2)});
    for (const Opening& o : openings) {
        SetOpeningBalance(s, o.exchange, o.account, o.amount);
        GenLedgerRow r;
        r.account = o.account;
        // An opening is dated the day before the year begins. The sign picks the side: -125.00
        // becomes a debit of 125.00, and 125.00 a credit.
        r.date = r.valueDate = QDate(2024, 3, 31);
        r.narr = "Op.Balance";
        r.debit = o.amount.isNegative() ? -o.amount : Decimal();
        r.credit = o.amount.isNegative() ? Decimal() : o.amount;
        r.type = "O";
        r.exchange = o.exchange;
        b.ledger.push_back(r);
    }

    // Vouchers from the old year's last weeks to the new year's fifth month. Release refuses a date outside the
    // year, so those of the old year stay waiting or are cancelled.
    const QDate first(2024, 3, 10);
    // Both ends count: 10 March to 31 August is 174 days apart, so 175 days, and below(175) can
    // reach the last one.
    const int days = static_cast<int>(first.daysTo(QDate(2024, 8, 31))) + 1;
    const std::vector<QString> clients = {"C01", "C02", "C03", "C04", "C05"};
    const std::vector<QString> parties = {"C01", "C02", "C03", "C04", "C05", "EXP1", "EXP2", "EXP3", "REV1"};
    const std::vector<QString> journalAccounts = {"C01", "C02", "C03", "C04",  "C05", "DM01", "SM01", "DM02",
                                                  "EXP1", "EXP2", "EXP3", "REV1", "CAP1", "LN1",  "MGN1", "BANK2"};
    const std::vector<QString> narrations = {"Cheque received", "Payment made", "Rent for the month",
                                             "Brokerage", "Transfer", "Interest"};
    // Numbers run from 90001 to 90090, one to a voucher. They are what ties a voucher to its lines
    // in VOUFILE and to its ledger rows further down.
    long long controlNo = 90000;
    std::map<std::pair<QString, QDate>, int> drawn;  // running numbers per type and date
    for (int v = 0; v < 90; ++v) {
        GenVoucher g;
        const int t = rng.below(100);
        // Out of 100: 20 bank payments, 20 bank receipts, 12 cash payments, 12 cash receipts and
        // 36 journals.
        g.type = t < 20 ? "BPV" : t < 40 ? "BRV" : t < 52 ? "CPV" : t < 64 ? "CRV" : "JV";
        g.date = first.addDays(rng.below(days));
        // Entered on the voucher's date or up to two days later; a journal takes this day as its
        // value date.
        g.entryDate = g.date.addDays(rng.below(3));
        g.exchange = rng.chance(60) ? "MCX" : "NCDEX";
        g.controlNo = ++controlNo;
        const bool payment = g.type == "BPV" || g.type == "CPV";
        if (g.type == "JV") {
            // The last line squares the voucher (a zero line when the others already do).
            const int n = 2 + rng.below(3);
            for (int i = 0; i < n; ++i) {
                GenVoucherLine l;
                l.code = rng.pick(journalAccounts);
                l.narr = rng.chance(6) ? "Op.Bal transfer" : rng.pick(narrations);
                if (i + 1 < n) {
                    const Decimal a = rng.amount();
                    // The side not used is left absent half the time and set to zero otherwise, so
                    // both a null and a 0.00 reach the table.
                    const std::optional<Decimal> none = rng.chance(50) ? std::optional<Decimal>() : Decimal();
                    if (rng.chance(50)) l.debit = a, l.credit = none;
                    else l.credit = a, l.debit = none;
                }
                g.lines.push_back(l);
            }
            // Net is credits less debits of all lines but the last. With 300.00 credited and
            // 500.00 debited it is -200.00, and the last line is credited 200.00.
            Decimal net;
            for (size_t i = 0; i + 1 < g.lines.size(); ++i)
                net = net + g.lines[i].credit.value_or(Decimal()) - g.lines[i].debit.value_or(Decimal());
            GenVoucherLine& last = g.lines.back();
            if (net.isNegative()) last.credit = -net, last.debit = Decimal();
            else last.debit = net, last.credit = std::optional<Decimal>();
        } else {
            const bool bank = g.type[0] == 'B';
            // A type that starts with B runs through one of the banks, the others through cash.
            g.bankCash = bank ? (rng.chance(60) ? "BANK1" : "BANK2") : "CASH1";
            const int n = 1 + rng.below(3);
            for (int i = 0; i < n; ++i) {
                GenVoucherLine l;
                l.code = rng.pick(parties);
                // A transfer between the two banks now and then.
                if (bank && rng.chance(10)) l.code = g.bankCash == "BANK1" ? "BANK2" : "BANK1";
                l.narr = rng.pick(narrations);
                // Six digits, on bank vouchers only; the rest keep an empty cheque number.
                if (bank && rng.chance(60)) l.chq = QString::number(100000 + rng.below(900000));
                // Three lines in a hundred carry zero. Only the side that belongs to the type is
                // set; the other stays absent and is stored through opt() as a null string.
                const Decimal a = rng.chance(3) ? Decimal() : rng.amount();
                if (payment) l.debit = a;
                else l.credit = a;
                g.lines.push_back(l);
            }
        }
        const int fate = rng.below(100);
        g.fate = fate < 75 ? GenVoucher::Posted : fate < 88 ? GenVoucher::Waiting : GenVoucher::Cancelled;
        // A voucher of the old year cannot be released, so one drawn as posted waits instead. One
        // drawn as cancelled stays so.
        if (g.date < s.FinYearFrom && g.fate == GenVoucher::Posted) g.fate = GenVoucher::Waiting;
        // The same text is written to VOUNO below; a released voucher gets its real number later.
        g.number = "UnPosted";
        b.vouchers.push_back(g);
    }
    // All vouchers are entered before the first is released, so a release works among other
    // waiting vouchers. Lines are numbered from 1 within their voucher.
    for (GenVoucher& g : b.vouchers) {
        for (size_t i = 0; i < g.lines.size(); ++i) {
            const GenVoucherLine& l = g.lines[i];
            db.exec("INSERT INTO " + c.table("VOUFILE") +
                        " (EXCHANGE, VOUTYPE, VOUDATE, VOUNO, CLIENTCODE, NARR, CHQNO, DEBIT, CREDIT, BRANCHCODE,"
                        " ENTRYDATE, BANKCASHCD, CONTROLNO, USERID, BRANCHID, ENTRYSLNO) VALUES ($1::text, $2::text,"
                        " $3::date, 'UnPosted', $4::text, $5::text, $6::numeric, $7::numeric, $8::numeric, 'HO',"
                        " $9::date, $10::text, $11::numeric, 'Clerk1', 'HO', $12::numeric)",
                    {g.exchange, g.type, g.date, l.code, l.narr, l.chq, opt(l.debit), opt(l.credit), g.entryDate,
                     g.bankCash, g.controlNo, static_cast<int>(i + 1)});
        }
    }
    // Vouchers are released in the order of their control numbers, and the numbers worked out
    // below depend on that order.
    for (GenVoucher& g : b.vouchers) {
        if (g.fate == GenVoucher::Waiting) continue;
        if (g.fate == GenVoucher::Cancelled) {
            // CancelVoucher takes a line, so the voucher's first row stands for the whole of it.
            // Success is reported as Released here too.
            const long long rowId = db.scalar("SELECT min(ROW_ID) FROM " + c.table("VOUFILE") +
                                                  " WHERE CONTROLNO = $1::numeric",
                                              {g.controlNo})
                                        .toLongLong();
            const auto line = SelectVoucherLine(s, rowId);
            EXPECT_TRUE(line.has_value());
            if (line) {
                EXPECT_EQ(CancelVoucher(s, *line).outcome, ReleaseResult::Released) << g.controlNo;
            }
            continue;
        }
        const ReleaseResult r = ReleaseVoucherByControlNo(s, g.exchange, g.date, g.controlNo);
        // The seed and control number are printed so that a failing set of books can be drawn
        // again.
        EXPECT_EQ(r.outcome, ReleaseResult::Released)
            << "seed " << seed << " control " << g.controlNo << (r.refusal ? r.refusal->text.toStdString() : "");
        // Only released vouchers count, and both exchanges share one run. The second BPV released
        // for 15 June becomes "BPV2-1506".
        const int n = ++drawn[{g.type, g.date}];
        g.number = g.type + QString::number(n) + "-" + g.date.toString("ddMM");
        // A payment debits the line's account and credits the bank or cash account with the line's debit; a
        // receipt the other way with the line's credit; a journal line carries its own amounts.
        for (const GenVoucherLine& l : g.lines) {
            GenLedgerRow r;
            r.date = g.date;
            r.billNo = g.number;
            r.chq = l.chq;
            r.type = "V";
            r.flag = "V";
            r.exchange = g.exchange;
            r.controlNo = g.controlNo;
            // A journal line gives one ledger row and is valued on the entry date. The other types
            // give two rows for a line, valued on the voucher's date.
            if (g.type == "JV") {
                r.account = l.code;
                r.narr = l.narr;
                r.valueDate = g.entryDate;
                r.debit = l.debit.value_or(Decimal());
                r.credit = l.credit.value_or(Decimal());
                b.ledger.push_back(r);
                continue;
            }
            r.valueDate = g.date;
            const bool payment = g.type == "BPV" || g.type == "CPV";
            const Decimal a = payment ? l.debit.value_or(Decimal()) : l.credit.value_or(Decimal());
            // Both rows start as copies of the shared part. The bank or cash row takes the name of
            // the line's account as its narration, where the account's own row keeps the line's
            // text.
            GenLedgerRow own = r, other = r;
            own.account = l.code;
            own.narr = l.narr;
            other.account = g.bankCash;
            other.narr = b.nameOf(l.code);
            if (payment) own.debit = a, other.credit = a;
            else own.credit = a, other.debit = a;
            b.ledger.push_back(own);
            b.ledger.push_back(other);
        }
    }

    // The bank clears some vouchers some days after their date: every row of the voucher gets the day.
    for (const GenVoucher& g : b.vouchers) {
        // The chance stands last, so a draw is used only for posted bank vouchers.
        if (g.fate != GenVoucher::Posted || g.type[0] != 'B' || !rng.chance(35)) continue;
        const QDate cleared = g.date.addDays(1 + rng.below(6));
        // Table and expected rows are changed by the same control number, one to six days after
        // the voucher's date.
        db.exec("UPDATE " + c.table("PARTYTRN") + " SET REALDATE = $2::date WHERE CONTROLNO = $1::numeric",
                {g.controlNo, cleared});
        for (GenLedgerRow& r : b.ledger)
            if (r.controlNo == g.controlNo) r.realDate = cleared;
    }

    // Daily bills with their stock side, and the day's margin postings with the margin control account.
    {
        // The three groups of rows below are collected first and posted together in one
        // transaction.
        Transaction tx(db);
        PostingBatch batch(s);
        std::vector<LedgerLine> lines;
        std::vector<StockLine> stockLines;
        for (int i = 0; i < 24; ++i) {
            const QString client = rng.pick(clients);
            const QDate day = QDate(2024, 4, 1).addDays(rng.below(150));
            const QString exchange = rng.chance(60) ? "MCX" : "NCDEX";
            const QString kind = rng.chance(80) ? "DLYMTM" : "DLYEXP";
            const Decimal amount = rng.amount();
            const bool owes = rng.chance(50);
            LedgerLine l;
            l.PARTY_CD = client;
            l.WDATE = l.VALUE_DATE = day;
            l.NARR = "Bill (" + exchange + ") - " + day.toString("dd-MM-yyyy");
            // Client, kind and day can come up again, so two bills may share a number such as
            // "DLYMTM/C01-1506", even on different exchanges.
            l.BILLNO = kind + "/" + client + "-" + day.toString("ddMM");
            l.TRN_TYPE = "F";
            l.TRN_FLAG = "S";
            l.EXCHANGE = exchange;
            l.DEBIT = owes ? amount : Decimal();
            l.CREDIT = owes ? Decimal() : amount;
            lines.push_back(l);
            StockLine st;
            st.WDATE = st.VALUE_DATE = day;
            st.CLIENTCODE = client;
            st.BILLNO = l.BILLNO;
            st.EXCHANGE = exchange;
            // The stock side mirrors the ledger: what the client is debited there is credited
            // here.
            st.DEBIT = l.CREDIT;
            st.CREDIT = l.DEBIT;
            stockLines.push_back(st);
            // Both sides were set above, the unused one to zero, so the optionals can be read.
            b.ledger.push_back({client, day, day, {}, l.NARR, l.BILLNO, {}, *l.DEBIT, *l.CREDIT, "F", exchange, 0, "S"});
            b.stock.push_back({day, client, l.BILLNO, *st.DEBIT, *st.CREDIT, exchange});
        }
        for (int i = 0; i < 12; ++i) {
            const QString client = rng.pick(clients);
            const QDate day = QDate(2024, 4, 1).addDays(rng.below(110));
            const QString exchange = rng.chance(60) ? "MCX" : "NCDEX";
            const Decimal amount = rng.amount();
            // Two rows of the same amount, the client debited and MGN1 credited, so these postings
            // balance between themselves.
            for (const bool clientSide : {true, false}) {
                LedgerLine l;
                l.PARTY_CD = clientSide ? client : "MGN1";
                l.WDATE = l.VALUE_DATE = day;
                l.NARR = "Margin " + day.toString("dd-MM-yyyy");
                l.BILLNO = "COMarg";
                l.TRN_TYPE = "M";
                l.EXCHANGE = exchange;
                l.DEBIT = clientSide ? amount : Decimal();
                l.CREDIT = clientSide ? Decimal() : amount;
                lines.push_back(l);
                b.ledger.push_back(
                    {l.PARTY_CD, day, day, {}, l.NARR, "COMarg", {}, *l.DEBIT, *l.CREDIT, "M", exchange, 0, {}});
            }
        }
        // Rows an older system left: no type, no narration, no exchange, a row flagged "X".
        struct Odd {
            const char* account;
            QDate day;
            const char* narr;
            const char* bill;
            const char* type;
            const char* flag;
            const char* exchange;
        };
        // These rows have no counterpart, and neither have the bills above, so total debits and
        // credits of the generated ledger need not agree.
        const Odd odd[] = {{"C02", QDate(2024, 4, 20), "Old bill", "DLYMTM/C02-2004", "", "", "MCX"},
                           {"C04", QDate(2024, 5, 5), "", "JV9-0505", "V", "V", "MCX"},
                           {"C03", QDate(2024, 6, 1), "Written off", "JV8-0106", "V", "X", "NCDEX"},
                           {"C05", QDate(2024, 6, 20), "No exchange", "", "", "", ""},
                           {"BANK1", QDate(2024, 5, 31), "Bank charges", "BC-3105", "", "", "MCX"},
                           {"EXP2", QDate(2024, 4, 25), "Old brokerage", "", "", "", "MCX"}};
        for (const Odd& o : odd) {
            const Decimal amount = rng.amount();
            const bool owes = rng.chance(50);
            LedgerLine l;
            l.PARTY_CD = o.account;
            l.WDATE = l.VALUE_DATE = o.day;
            l.NARR = o.narr;
            l.BILLNO = o.bill;
            l.TRN_TYPE = o.type;
            l.TRN_FLAG = o.flag;
            l.EXCHANGE = o.exchange;
            l.DEBIT = owes ? amount : Decimal();
            l.CREDIT = owes ? Decimal() : amount;
            lines.push_back(l);
            b.ledger.push_back({o.account, o.day, o.day, {}, o.narr, o.bill, {}, *l.DEBIT, *l.CREDIT, o.type,
                                o.exchange, 0, o.flag});
        }
        batch.postLedgerLines(lines);
        batch.postStockLines(stockLines);
        tx.commit();
    }

    // The day's margins of a few days, now and then two sources for one client and day, and an exchange whose
    // margin no rule reads.
    const std::vector<QDate> marginDays = {QDate(2024, 3, 28), QDate(2024, 4, 2), QDate(2024, 5, 15),
                                           QDate(2024, 6, 10), QDate(2024, 6, 11), QDate(2024, 7, 31)};
    for (const QDate& day : marginDays)
        for (const QString& client : clients)
            for (const QString exchange : {"MCX", "NCDEX"}) {
                if (!rng.chance(55)) continue;
                // Each of the three values may be missing on its own. A braced list is evaluated
                // from left to right, so the draws keep one order on all compilers; an ordinary
                // function call would not promise that.
                const auto some = [&]() { return rng.chance(15) ? std::optional<Decimal>() : rng.amount(); };
                b.margins.push_back({day, exchange, "MG13", client, some(), some(), some()});
                // A second source appears only beside a first one, with values of its own.
                if (rng.chance(20)) b.margins.push_back({day, exchange, "SH13", client, some(), some(), some()});
            }
    b.margins.push_back({QDate(2024, 6, 10), "DGCX", "MG13", "C01", rng.amount(), rng.amount(), rng.amount()});
    for (const GenMargin& m : b.margins)
        db.exec("INSERT INTO " + c.table("FOMARGIN") +
                    " (WDATE, EXCHANGE, FILETYPE, CLIENTCD, TOTALMGN, MARGIN, MTMVALUE) VALUES ($1::date, $2::text,"
                    " $3::text, $4::text, $5::numeric, $6::numeric, $7::numeric)",
                {m.date, m.exchange, m.fileType, m.client, opt(m.totalMargin), opt(m.margin), opt(m.mtm)});

    // A day's trade legs: whole and part quantities, prices of four places, the statuses of bill posting.
    const std::vector<QString> statuses = {"11", "11", "11", "BF", "CF", "CL", "12"};
    const std::vector<QString> contracts = {"FUTCOMGOLD05AUG2024", "FUTCOMSILVER05SEP2024", "FUTCURDINREUR26JUN2024"};
    std::vector<long long> serials;
    for (int i = 0; i < 30; ++i) serials.push_back(5000 + i * 7);
    // The serials 5000, 5007 up to 5203 are swapped about, so they stay unique but do not follow
    // the order of insertion.
    for (int i = 0; i < 30; ++i) std::swap(serials[static_cast<size_t>(i)], serials[static_cast<size_t>(rng.below(30))]);
    for (int i = 0; i < 30; ++i) {
        GenTrade t;
        t.serial = serials[static_cast<size_t>(i)];
        t.date = rng.chance(85) ? QDate(2024, 6, 10) : QDate(2024, 6, 11);
        t.exchange = rng.chance(75) ? "MCX" : "NCDEX";
        // NOACCT is in no account list, so about one trade in twenty belongs to a client without
        // an account.
        t.client = rng.chance(95) ? rng.pick(clients) : QString("NOACCT");
        t.contract = rng.pick(contracts);
        const int q = rng.below(12);
        // One in twelve is zero, one in twelve is a half, the others are 1 to 50; half of them are
        // then made negative.
        t.qty = q == 0 ? Decimal() : q == 1 ? Decimal::fromText("0.5") : Decimal::fromInteger(1 + rng.below(50));
        if (rng.chance(50)) t.qty = -t.qty;
        // Gives 1.0000 to 900.9999. The next line replaces some by 1.0025, which needs all four
        // places.
        t.price = Decimal::fromInteger(10000 + rng.below(9000000)) * Decimal::fromText("0.0001");
        if (rng.chance(15)) t.price = Decimal::fromText("1.0025");
        // The temporary vector lives to the end of the statement, so the reference from pick() is
        // still good when it is used.
        t.multiplier = Decimal::fromInteger(rng.pick(std::vector<long long>{1, 10, 100, 3}));
        // Only the currency contract can have this value, and only seven times in ten; for the
        // others it is absent and no draw is used.
        if (t.contract.startsWith("FUTCUR") && rng.chance(70)) t.multi1 = Decimal::fromText("89.6125");
        t.brok = Decimal::fromInteger(rng.below(100000)) * Decimal::fromText("0.001");
        t.status = rng.pick(statuses);
        b.trades.push_back(t);
        // Exact text is used because toText(2) would lose places from a price such as 1.0025 and
        // from the three-place brokerage.
        db.exec("INSERT INTO " + c.table("COTRNMAST") +
                    " (TRN_SLNO, TRADE_DATE, EXCHANGE, CLIENTCODE, SECURITYNAME, TRN_QTY, TRADEPRICE, MULTIPLIER, MULTI1,"
                    " TRN_BROK, TRADESTATUS) VALUES ($1::numeric, $2::date, $3::text, $4::text, $5::text, $6::numeric,"
                    " $7::numeric, $8::numeric, $9::numeric, $10::numeric, $11::text)",
                {t.serial, t.date, t.exchange, t.client, t.contract, t.qty.toExactText(), t.price.toExactText(),
                 t.multiplier.toExactText(), t.multi1 ? t.multi1->toExactText() : QString(), t.brok.toExactText(),
                 t.status});
    }
    return b;
}

}  // namespace tarvex::test
