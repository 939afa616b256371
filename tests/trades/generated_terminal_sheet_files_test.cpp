// Every trading-terminal and sheet layout on generated files: each line written from the layout's field list, the
// file imported as the window imports it, and every booked row (the trade and its mirror) compared column by column
// with what the layout's rules give, worked out here. A broken line refuses the whole file with its line number.
#include "import_fixture.h"

#include "support/seeded_random.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace tarvex;
using namespace tarvex::test;

namespace {

constexpr unsigned kSeed = 20261221;

// Numbers are kept here as ten-thousandths, the places the book keeps of prices and quantities.
using Units = long long;
constexpr Units kOne = 10000;

// As the database's trim_scale writes it.
QString canon(Units u) {
    const bool negative = u < 0;
    const Units a = negative ? -u : u;
    QString text = QString::number(a / kOne);
    if (const Units frac = a % kOne) {
        QString places = QString::number(frac).rightJustified(4, '0');
        while (places.endsWith('0')) places.chop(1);
        text += "." + places;
    }
    return negative && a != 0 ? "-" + text : text;
}

int placesOf(Units u) {
    int places = 4;
    for (Units a = u < 0 ? -u : u; places > 0 && a % 10 == 0; a /= 10) --places;
    return places;
}

// The text a file writes for an unsigned value, with at least its own places.
QString written(Units u, int places) {
    QString text = QString::number(u / kOne);
    if (places > 0) text += "." + QString::number(u % kOne).rightJustified(4, '0').left(places).leftJustified(places, '0');
    return text;
}

const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
QString mon(const QDate& d) { return kMonths[d.month() - 1]; }
QString ddmonyyyy(const QDate& d) {
    return d.isValid() ? QString("%1%2%3").arg(d.day(), 2, 10, QChar('0')).arg(mon(d)).arg(d.year()) : QString();
}
QString iso(const QDate& d) { return d.isValid() ? d.toString("yyyy-MM-dd") : QString(); }
QString two(int n) { return QString("%1").arg(n, 2, 10, QChar('0')); }

const QDate kSheetDay(2010, 3, 5);
const QString kDayText = "05-03-2010";

// The masters every company of the test holds, on the exchange of the window and on DGCX.
const QStringList kAccounts = {"C01", "C02", "C03", "CL1", "PR1", "CL3", "PR3"};  // PRO and CLR from PARA
const QString kShortCode = "S2";  // C02's short code
const QString kDisabled = "C03";

// One generated trade, before a layout writes it.
struct Leg {
    int line = 0;
    bool buy = true;
    Units qty = 0;
    QString qtyText;
    Units price = 0;
    QString priceText;
    QString symbol;
    QDate expiry;
    bool option = false;
    Units strike = 0;
    QString strikeText;
    QString kind;  // "C" or "P"
    QString user, client, tmid, ctcl;
    QString terminal;  // the code the valid-terminal list is asked for, where the layout writes one of its own
    long long tradeNo = 0, orderNo = 0;
    QString time;
    QDate day = kSheetDay;  // the line's own date
    int variant = 0;   // a layout's choice among the ways it writes a field
};

// One booked row, every column the readers set, as text ("" is NULL).
struct SheetBooked {
    QString tradeNo, tradeDate, instrument = "FUTCOM", symbol, expiry, strike = "0", optionType = "FX", price, time,
        qty, branch, user, orderNo, org, client, name, exchange = "DGCX", net, status = "11", multiplier,
        // No brokerage asked for: 0, where some layouts' rules leave the columns empty; every later step reads the
        // two alike.
        brok = "0", brokRound = "0", tmid, multi1 = "1", multi2 = "1", ctcl;
    QString text() const {
        QStringList v{tradeNo, tradeDate, instrument, symbol, expiry, strike, optionType, price, time, qty, branch,
                      user, orderNo, org, client, name, "RL", "RL", "01", "OPEN", exchange, net, QString(), status,
                      multiplier, brok, brokRound, tmid, multi1, multi2, ctcl};
        for (QString& s : v)
            if (s.isEmpty()) s = "~";
        return v.join('|');
    }
};

const char* const kBookColumns =
    "concat_ws('|', COALESCE(TRADENO::text, '~'), COALESCE(to_char(TRADE_DATE, 'YYYY-MM-DD'), '~'),"
    " COALESCE(INSTRUMENT_TYPE, '~'), COALESCE(SYMBOL, '~'), COALESCE(to_char(EXPIRYDATE, 'YYYY-MM-DD'), '~'),"
    " COALESCE(trim_scale(STRIKEPRICE)::text, '~'), COALESCE(OPTIONTYPE, '~'), COALESCE(trim_scale(TRADEPRICE)::text, '~'),"
    " COALESCE(TRADE_TIME, '~'), COALESCE(trim_scale(TRN_QTY)::text, '~'), COALESCE(BRANCHID, '~'), COALESCE(USERID, '~'),"
    " COALESCE(ORDERNO::text, '~'), COALESCE(ORGCLIENTID, '~'), COALESCE(CLIENTCODE, '~'), COALESCE(SECURITYNAME, '~'),"
    " COALESCE(BOOKTYPE, '~'), COALESCE(BOOKTYPENAME, '~'), COALESCE(MKT_TYPE, '~'), COALESCE(OPENCLOSFLAG, '~'),"
    " COALESCE(EXCHANGE, '~'), COALESCE(trim_scale(NETPRICE)::text, '~'), COALESCE(IMP_FLAG, '~'), COALESCE(TRADESTATUS, '~'),"
    " COALESCE(trim_scale(MULTIPLIER)::text, '~'), COALESCE(trim_scale(TRN_BROK)::text, '~'),"
    " COALESCE(trim_scale(BROKROUND)::text, '~'), COALESCE(TMID, '~'), COALESCE(trim_scale(MULTI1)::text, '~'),"
    " COALESCE(trim_scale(MULTI2)::text, '~'), COALESCE(CTCLID, '~'))";

SheetBooked mirrorOf(SheetBooked r, const QString& clearing) {
    r.qty = r.qty.startsWith('-') ? r.qty.mid(1) : (r.qty == "0" ? r.qty : "-" + r.qty);
    r.client = clearing;
    r.brok = "0";
    r.brokRound = "0";
    return r;
}

// The run's world: the window's exchange and basis, and the contract master with each contract's multiplier.
struct World {
    QString exchange = "DGCX";
    bool actual = true;
    bool oldFormat = false, odin = false, ctclIdWise = false;
    bool validTerminals = false;  // the company lists valid terminals ("A" rows)
    QString memberClient;         // the client TMMASTER gives the member TM1's trades on the exchange
    bool brokerage = false;       // "Calculate Brokerage"
    QString firm = TestCompany::kDefaultFirm;  // the company's name, whose first letters pick a firm's rules
    bool firmIs(const char* prefix) const { return firm.startsWith(prefix); }
    bool namedFirm() const { return firmIs("TESK") || firmIs("KAV") || firmIs("WEMO") || firmIs("SIRT"); }
    std::map<QString, QString> contracts;  // (exchange + "|" + name) -> multiplier
    QString multiplier(const QString& exchange, const QString& name) const {
        const auto it = contracts.find(exchange + "|" + name);
        return it == contracts.end() ? QString() : it->second;
    }
    QString account(const QString& code) const {
        return kAccounts.contains(code) || code == "PRO" || code == "CLR" ? code : QString();
    }
    QString shortCodeClient(const QString& code) const { return code == kShortCode ? "C02" : QString(); }
    QString basis(const QString& code) const { return actual ? account(code) : shortCodeClient(code); }
};

// The terminals: U1 maps to CL1 (pro PR1) without CTCL id; U3 only through the CTCL id "ZZ" (to CL3, pro PR3); U2 has
// no mapping row. The TT report's CTCL id is its account: on U1 the account C03 maps to C01.
bool plainMapped(const QString& user) { return user == "U1"; }
bool anyMapping(const QString& user) { return user == "U1" || user == "U3"; }

// U1 also maps the CTCL id 1234567 to C01 (pro PR4) in the layouts whose rows carry CTCL ids.
const QString kMappedCtcl = "1234567";
// A pro CTCL pass on the first `n` characters: U1's row agrees with the trade's CTCL id.
bool proCtclMatch(const Leg& g, const QString& id, int n) {
    return g.user == "U1" && !id.isEmpty() && id.left(n) == kMappedCtcl.left(n);
}

// "CTCL Id Wise": an id without "G" becomes its first two characters, one with a "G" the nine from its first "G".
QString ctclIdWise(const QString& id) {
    if (id.isEmpty()) return id;
    const qsizetype g = id.indexOf('G');
    return g < 0 ? id.left(2) : id.mid(g, 9);
}

// The EOS chain: the member's client, the terminal's CTCL row on seven characters, its plain row, the pro CTCL pass of the firm, the
// basis and the account code (for the firms not named), the terminal's pro client, the pro code.
QString eosChain(const World& w, const Leg& g, const QString& id, bool pro) {
    QString c = w.memberClient;
    if (proCtclMatch(g, id, 7)) c = "C01";
    if (c.isEmpty() && plainMapped(g.user)) c = "CL1";
    const bool every = w.firmIs("TESK") || w.firmIs("KAV") || w.firmIs("WEMO");
    const int n = w.firmIs("TESK") || w.firmIs("WEMO") ? 6 : (w.firmIs("KAV") ? 5 : 7);
    if (pro && (every || c.isEmpty()) && proCtclMatch(g, id, n)) c = "PR4";
    if (w.firmIs("SIRT") && pro && proCtclMatch(g, id, 4)) c = "PR4";
    if (!w.namedFirm()) {
        if (!anyMapping(g.user)) c = w.actual ? (c.isEmpty() ? w.account(g.client) : c) : w.shortCodeClient(g.client);
        if (c.isEmpty()) c = w.account(g.client);
    }
    if (pro && c.isEmpty() && plainMapped(g.user)) c = "PR1";
    if (pro && c.isEmpty() && !plainMapped(g.user)) c = "PRO";
    return c;
}

// The Quorva chain: the whole CTCL id on the terminal's CTCL row, its plain row, the firm's pro CTCL pass, the
// basis and the account code (for the firms not named), the terminal's pro client, the pro code.
QString quorvaChain(const World& w, const Leg& g, bool pro) {
    const QString id = g.ctcl.trimmed();
    QString c;
    if (g.user == "U1" && id == kMappedCtcl) c = "C01";
    if (c.isEmpty() && anyMapping(g.user)) c = plainMapped(g.user) ? "CL1" : QString();
    if (w.firmIs("TESK") || w.firmIs("KAV") || w.firmIs("WEMO")) {
        if (pro && proCtclMatch(g, id, w.firmIs("KAV") ? 5 : 6)) c = "PR4";
    } else {
        if (pro && c.isEmpty() && g.user == "U1" && id == kMappedCtcl) c = "PR4";
        if (w.firmIs("SIRT") && pro && proCtclMatch(g, id, 4)) c = "PR4";
    }
    if (!w.namedFirm()) {
        if (!anyMapping(g.user)) c = w.actual ? (c.isEmpty() ? w.account(g.client) : c) : w.shortCodeClient(g.client);
        if (c.isEmpty()) c = w.account(g.client);
    }
    if (pro && c.isEmpty() && plainMapped(g.user)) c = "PR1";
    if (pro && c.isEmpty() && !plainMapped(g.user)) c = "PRO";
    return c;
}

// The Terminal and Algo chain: the account-code step runs last over every row, so the file's code wins when it is
// an account and nothing is left otherwise; the firm's pro CTCL pass then reaches every pro trade; a pro trade
// still without client takes the terminal's pro client, else the pro code.
QString accountChain(const World& w, const Leg& g, const QString& id, bool pro) {
    QString c = w.account(g.client);
    const int n = w.firmIs("TESK") ? 6 : (w.firmIs("KAV") ? 5 : (w.firmIs("WEMO") ? 4 : 7));
    if (pro && proCtclMatch(g, id, n)) c = "PR4";
    if (c.isEmpty() && pro) c = plainMapped(g.user) ? "PR1" : "PRO";
    return c;
}

// The "V" codes a firm whose name begins "KAV" imports.
const QStringList kValidCodes = {"C01", "C02", "OWN", "TM1"};

// The terminal's client, else the basis for terminals without mapping; a terminal mapped only by a CTCL id that
// the trade does not carry leaves it without client.
QString terminalOrBasis(const World& w, const QString& user, const QString& code) {
    if (plainMapped(user)) return "CL1";
    if (anyMapping(user)) return {};
    return w.basis(code);
}


// One layout: how its lines are written and what each books.
struct Layout {
    const char* reader = "";
    const char* fileType = "";
    QString exchange = "DGCX";
    bool software = false;
    QString tmid;                 // the member id of the file's pro trades, when the layout has one
    bool tmidIsUser = false;      // the pro condition compares the client with the terminal user id
    bool userIsClient = false;    // the client field is also the user id
    bool optionLines = false;     // futures and options
    bool otherDays = false;       // a later line may carry its own date
    bool rejectsRepeats = false;  // a repeated line is a reject
    bool noExpiry = false;        // a line may name an expiry the calendar lacks
    bool wholeUnits = false;      // the quantity counts whole units, so the file writes no fraction
    bool ctclRow = false;         // U1 also has a mapping row for a CTCL id
    bool firmRules = false;       // the firm's name picks rules
    int terminalFilter = 0;       // a company's valid terminals keep a line: 1 by its user id, 2 by a field of its own
    QStringList symbols = {"GOLD", "SILVER", "CRUDE"};
    QStringList ctclIds;
    QStringList header;  // lines before the trades
    int qtyField = 0, priceField = 0, dateField = 0, shortKeep = 0;  // where a broken line breaks
    QString badDate;
    std::function<QString(const Leg&, const World&)> line;
    std::function<QStringList(SeededRandom&, const World&)> noise;  // lines the layout passes over
    std::function<SheetBooked(const Leg&, const World&)> expect;
    std::function<bool(const Leg&, const World&)> kept;  // a trade the firm's rules do not delete
};

Layout layout(const char* reader, const char* fileType, const QString& exchange = "DGCX") {
    Layout l;
    l.reader = reader;
    l.fileType = fileType;
    l.exchange = exchange;
    return l;
}

QString join(const QStringList& f) { return f.join(','); }
QStringList fields(int n) { return QStringList(n, QString()); }
void set(QStringList& f, int number, const QString& text) { f[number - 1] = text; }

QString name(const QString& instrument, const QString& symbol, const QDate& expiry) {
    return instrument + symbol + ddmonyyyy(expiry);
}

// "t-1-02-345": the 2nd to 4th pieces joined give the number, its leading zeros dropped.
QString pieces(long long n, const char* first) {
    const QString digits = QString::number(n).rightJustified(6, '0');
    return QString("%1-%2-%3-%4").arg(first, digits.left(1), digits.mid(1, 2), digits.mid(3));
}

SheetBooked base(const Leg& g, const World& w) {
    SheetBooked r;
    r.tradeDate = iso(kSheetDay);
    r.symbol = g.symbol;
    r.expiry = iso(g.expiry);
    r.price = r.net = canon(g.price);
    r.qty = canon(g.buy ? g.qty : -g.qty);
    r.exchange = w.exchange;
    r.name = name("FUTCOM", g.symbol, g.expiry);
    return r;
}

// The expiry codes of the TT and B layouts ("Mar 10" and the like): the calendar's code is them without blanks in
// capitals.
QString expiryCode(const QDate& d) { return mon(d) + two(d.year() % 100); }
QString expiryCodeText(const QDate& d, int variant) {
    const QString month = QString(mon(d)).left(1) + QString(mon(d)).mid(1).toLower();
    switch (variant % 3) {
        case 0: return month + " " + two(d.year() % 100);
        case 1: return QString(mon(d)).toLower() + two(d.year() % 100);
        default: return " " + mon(d) + " " + two(d.year() % 100);
    }
}

// The Pronto and Greek exports: now and then an empty line, and a leg booked by its terminal user id with its own
// trade and order numbers, the unmapped terminal U3 under CL3.
QStringList blankLineNoise(SeededRandom& r, const World&) {
    return r.chance(40) ? QStringList{QString()} : QStringList{};
}
SheetBooked exportLegBooked(const Leg& g, const World& w) {
    SheetBooked r = base(g, w);
    r.tradeNo = QString::number(g.tradeNo);
    r.user = g.user;
    r.orderNo = QString::number(g.orderNo);
    r.org = g.client;
    r.client = g.user == "U3" ? "CL3" : terminalOrBasis(w, g.user, g.client);
    r.multiplier = w.multiplier(w.exchange, r.name);
    r.brok = "0";
    return r;
}

std::vector<Layout> layouts() {
    std::vector<Layout> all;

    {  // TT fill report: DGCX lines, report lines passed over, expiries by the calendar's codes.
        Layout l = layout("ttnewcsv", "TT");
        l.priceField = 13;
        l.optionLines = true;
        l.noExpiry = true;
        l.symbols << "DINR";
        l.qtyField = 12;
        l.shortKeep = 10;
        l.line = [](const Leg& g, const World& w) {
            QStringList f = fields(17);
            set(f, 2, w.oldFormat ? g.client : (g.variant % 2 ? "X-" + g.client + "-Y" : "AB-" + g.client));
            set(f, 3, g.option ? "O" : "F");
            set(f, 4, g.variant % 5 == 1 ? " DGCX " : (g.variant % 5 == 2 ? QString() : "DGCX"));
            set(f, 5, g.symbol);
            set(f, 6, g.expiry.isValid() ? expiryCodeText(g.expiry, g.variant) : "Zz 99");
            if (g.option) {
                set(f, 7, g.strikeText);
                set(f, 8, g.kind);
            }
            set(f, 10, "x");
            set(f, 11, g.buy ? "B" : "S");
            set(f, 12, g.qtyText);
            // A first price of 0, or none, gives way to the second.
            if (g.variant % 4 == 3) {
                set(f, 13, g.variant % 8 == 3 ? "0" : QString());
                set(f, 14, g.priceText);
            } else {
                set(f, 13, g.priceText);
                set(f, 14, "7");
            }
            set(f, 17, g.user);
            return join(f);
        };
        l.noise = [](SeededRandom& r, const World&) {
            QStringList lines;
            if (r.chance(30)) lines << "Report_Date,05-03-2010";
            if (r.chance(30)) lines << ",X-C01,F,SGX,GOLD,Mar 10,,,,,B,5,1100,,,,U1";
            return lines;
        };
        l.expect = [](const Leg& g, const World& w) {
            SheetBooked r = base(g, w);
            r.tradeNo = "111111";
            r.instrument = g.option ? "OPTCOM" : "FUTCOM";
            r.symbol = g.option ? g.symbol + "O" : g.symbol;
            r.strike = g.option ? canon(g.strike) : "0";
            r.optionType = g.option ? g.kind + "E" : "FX";
            r.name = name(r.instrument, r.symbol, g.expiry);
            r.user = g.user;
            r.org = g.client;
            // The CTCL pass comes first: on U1 the account C03 is C01's.
            r.client = g.user == "U1" && g.client == kDisabled ? "C01" : terminalOrBasis(w, g.user, g.client);
            r.exchange = "DGCX";
            r.multiplier = w.multiplier("DGCX", r.name);
            r.brok = "0";
            return r;
        };
        all.push_back(l);
    }

    {  // EOS trade report: the member's trades, the terminal's CTCL ids, the first line's date.
        Layout l = layout("eosimp", "EOS");
        l.wholeUnits = true;
        l.priceField = 17;
        l.terminalFilter = 1;
        l.tmid = "TM1";
        l.optionLines = true;
        l.otherDays = true;
        l.rejectsRepeats = true;
        l.ctclIds = {"1234567AB", "", "9876543 extra", "\"5550001\"", "90G817263541", "1234"};
        l.ctclRow = true;
        l.firmRules = true;
        l.kept = [](const Leg& g, const World& w) { return !w.firmIs("KAV") || kValidCodes.contains(g.client); };
        l.qtyField = 16;
        l.dateField = 6;
        l.badDate = "31-02-2010";
        l.shortKeep = 20;
        l.line = [](const Leg& g, const World& w) {
            QStringList f = fields(26);
            set(f, 1, QString::number(g.tradeNo));
            set(f, 4, g.option ? "OPTION" : "FUTURES");
            set(f, 5, g.variant % 2 ? g.symbol + "-X" : g.symbol);
            set(f, 6, g.variant % 3 ? QString("%1-%2-%3").arg(two(g.expiry.day()), QString(mon(g.expiry)).left(1) + QString(mon(g.expiry)).mid(1).toLower()).arg(g.expiry.year())
                                    : g.expiry.toString("dd-MM-yyyy"));
            if (g.option) {
                set(f, 7, g.strikeText);
                set(f, 8, g.kind + "E");
            }
            set(f, 13, g.tmid);
            set(f, 14, g.user);
            set(f, 15, g.buy ? "1" : "2");
            set(f, 16, g.qtyText);
            set(f, 17, g.priceText);
            set(f, 19, w.odin ? g.client : (g.variant % 2 ? "DG-" + g.client + "-X" : "DG-" + g.client));
            set(f, 24, QString("%1-%2-%3 %4").arg(two(g.day.day()), QString(mon(g.day)).left(1) + QString(mon(g.day)).mid(1).toLower()).arg(g.day.year()).arg(g.time));
            set(f, 25, QString::number(g.orderNo));
            set(f, 26, g.ctcl);
            return join(f);
        };
        l.noise = [](SeededRandom& r, const World&) {
            QStringList lines;
            if (r.chance(30)) lines << "0,MANUAL_TRADE_REPORT,,,,,,,,,,,,,,,,,,,,,,05-Mar-2010 09:00:00,,";
            if (r.chance(30)) lines << "9,,,SPREAD,GOLD,26-Feb-2010,,,,,,,TM1,U1,1,2,1100,,DG-C01,,,,,05-Mar-2010 10:00:01,1,";
            return lines;
        };
        l.expect = [](const Leg& g, const World& w) {
            SheetBooked r = base(g, w);
            r.tradeNo = QString::number(g.tradeNo);
            r.tradeDate = iso(g.day);
            r.instrument = g.option ? "OPTCOM" : "FUTCOM";
            r.strike = g.option ? canon(g.strike) : "0";
            r.optionType = g.option ? g.kind + "E" : "FX";
            r.name = name(r.instrument, g.symbol, g.expiry);
            r.time = g.time;
            r.user = g.user;
            r.orderNo = QString::number(g.orderNo);
            r.org = g.client;
            QString ctcl = g.ctcl.section(' ', 0, 0);
            ctcl.remove('"');
            if (w.ctclIdWise) ctcl = ctclIdWise(ctcl);
            r.ctcl = ctcl;
            r.client = eosChain(w, g, ctcl, g.client == "OWN" || g.client == g.tmid);
            r.tmid = g.tmid;
            // A leg of another day takes its multiplier too, or that day's bill posting could not value it.
            r.multiplier = w.multiplier(w.exchange, r.name);
            return r;
        };
        all.push_back(l);
    }

    {  // NEO export: 58 fields, the line's own day, DGCX lines write user id and trade number in pieces.
        Layout l = layout("neo", "NEO");
        l.priceField = 15;
        l.qtyField = 11;
        l.dateField = 2;
        l.badDate = "20100231";
        l.shortKeep = 40;
        l.line = [](const Leg& g, const World& w) {
            QStringList f = fields(58);
            const bool dgcx = g.variant % 4 != 1;
            const bool pieces = dgcx && !w.oldFormat;
            set(f, 1, g.variant % 2 ? g.symbol + " X" : g.symbol);
            set(f, 2, g.expiry.toString("yyyyMMdd"));
            set(f, 4, pieces ? g.user.left(1) + "-" + g.user.mid(1) : g.user);
            set(f, 5, dgcx ? "DGCX" : "NCDEX");
            set(f, 7, kSheetDay.toString("yyyyMMdd"));
            set(f, 11, g.buy ? g.qtyText : "0");
            set(f, 12, g.buy ? "0" : g.qtyText);
            set(f, 15, g.priceText);
            const QString number = QString::number(g.tradeNo);
            set(f, 37, pieces ? "T-" + number.left(2) + "-" + number.mid(2) : number);
            set(f, 58, g.client);
            if (g.variant % 3 == 0)
                for (QString& field : f) field = "\"" + field + "\"";
            return join(f);
        };
        l.noise = [](SeededRandom& r, const World&) {
            QStringList lines;
            if (r.chance(40)) lines << "\"Symbol\",\"Expiry\",\"X\",\"User\",\"Exchange\",\"Y\",\"Date\"";
            QStringList f = fields(58);
            set(f, 1, "GOLD");
            set(f, 2, "20100331");
            set(f, 4, "U1");
            set(f, 5, "CME");
            set(f, 7, "20100305");
            set(f, 11, "1");
            set(f, 15, "1100");
            set(f, 37, "77");
            set(f, 58, "C01");
            if (r.chance(40)) lines << join(f);
            set(f, 5, "DGCX");
            set(f, 7, "20100304");
            if (r.chance(40)) lines << join(f);
            return lines;
        };
        l.expect = [](const Leg& g, const World& w) {
            SheetBooked r = base(g, w);
            r.tradeNo = QString::number(g.tradeNo);
            r.user = g.user;
            r.org = g.client;
            // The file's code when it is an account, then the terminal's client by any mapping row.
            r.client = g.user == "U1" ? "CL1" : (g.user == "U3" ? "CL3" : w.account(g.client));
            r.multi1 = r.multi2 = QString();
            r.multiplier = w.multiplier(w.exchange, r.name);
            r.brok = "0";
            return r;
        };
        all.push_back(l);
    }

    {  // Terminal export: every line a trade under the window's date; numbers in "-" pieces.
        Layout l = layout("term", "Terminal");
        l.wholeUnits = true;
        l.priceField = 3;
        l.terminalFilter = 2;
        l.tmidIsUser = true;
        l.rejectsRepeats = true;
        l.symbols << "NICKEL";  // five letters and six
        l.qtyField = 4;
        l.dateField = 1;
        l.badDate = "GOLD-20100231";
        l.shortKeep = 12;
        l.line = [](const Leg& g, const World&) {
            QStringList f = fields(17);
            set(f, 1, g.symbol + "-" + g.expiry.toString("yyyyMMdd") + (g.variant % 2 ? "-X" : ""));
            static const QStringList buys{"B", "BUY", "Buy"}, sells{"S", "SELL", "Sell"};
            set(f, 2, (g.buy ? buys : sells)[g.variant % 3]);
            set(f, 3, g.priceText);
            set(f, 4, g.qtyText);
            set(f, 8, g.client);
            set(f, 11, pieces(g.orderNo, "o"));
            set(f, 13, g.user);
            set(f, 14, g.terminal);
            // One blank or two between the date and the time.
            set(f, 15, g.day.toString("dd-MM-yyyy") + (g.variant % 2 ? " " : "  ") + g.time);
            set(f, 17, pieces(g.tradeNo, "t") + (g.variant % 3 == 2 ? "-9" : ""));
            return join(f);
        };
        l.expect = [](const Leg& g, const World& w) {
            SheetBooked r = base(g, w);
            r.tradeNo = QString::number(g.tradeNo);
            // The time follows the date's year and its blanks, the reading the trade time of these layouts got when
            // a date of ten characters and one blank lost the hour's first digit.
            r.time = g.time;
            r.user = r.tmid = g.user;
            r.orderNo = QString::number(g.orderNo);
            r.org = g.client;
            r.client = accountChain(w, g, {}, g.client == g.user || g.client == "OWN");
            // Every symbol's name carries its expiry, six letters too: without it the contract could never be
            // found for its multiplier.
            r.multiplier = w.multiplier(w.exchange, r.name);
            return r;
        };
        all.push_back(l);
    }

    {  // Algo export: "XX" marks the trades, in field 11 the futures; the client behind its first "-".
        Layout l = layout("algo", "Algo");
        l.wholeUnits = true;
        l.priceField = 17;
        l.terminalFilter = 2;
        l.tmid = "TM1";
        l.optionLines = true;
        l.rejectsRepeats = true;
        l.ctclIds = {"\"123456789012\"", "1234 VOV", "AB C", "", "KAV10ABC", "90G817263541"};
        l.ctclRow = true;
        l.firmRules = true;
        // A firm whose name begins "KAV" keeps the trades of its "V" codes, and its own ("OWN") only of CTCL ids
        // that begin KAV10 (or none).
        l.kept = [](const Leg& g, const World& w) {
            if (!w.firmIs("KAV")) return true;
            QString id = g.ctcl.size() > 4 ? g.ctcl.section(' ', 0, 0) : g.ctcl;
            id.remove('"');
            if (w.ctclIdWise) id = ctclIdWise(id);
            return kValidCodes.contains(g.client) && (g.client != "OWN" || id.isEmpty() || id.startsWith("KAV10"));
        };
        l.qtyField = 18;
        l.dateField = 9;
        l.badDate = "31-02-2010";
        l.shortKeep = 20;
        l.line = [](const Leg& g, const World& w) {
            QStringList f = fields(34);
            set(f, 3, g.user);
            if (g.option) set(f, 4, "XX");
            set(f, 5, pieces(g.orderNo, "o"));
            set(f, 6, pieces(g.tradeNo, "t"));
            set(f, 8, !g.option && g.variant % 2 ? g.symbol + "-X" : g.symbol);
            set(f, 9, g.expiry.toString("dd-MM-yyyy"));
            set(f, 10, g.option ? g.strikeText : "5");
            set(f, 11, g.option ? g.kind + "E" : "XX");
            set(f, 14, g.terminal);
            set(f, 15, g.buy ? "BUY" : "SELL");
            set(f, 17, g.priceText);
            set(f, 18, g.qtyText);
            set(f, 25, kSheetDay.toString("MM/dd/yyyy") + "  " + g.time);
            set(f, 27, w.odin ? g.client : "X-" + g.client);
            set(f, 29, g.tmid);
            set(f, 34, g.ctcl);
            return join(f);
        };
        l.noise = [](SeededRandom& r, const World&) {
            QStringList lines;
            if (r.chance(50)) lines << ",,U1,,,,,,,,,,,,,,,,,,,,,,03/05/2010  10:00:01,,,,,,,,,";
            return lines;
        };
        l.expect = [](const Leg& g, const World& w) {
            SheetBooked r = base(g, w);
            r.tradeNo = QString::number(g.tradeNo);
            r.instrument = g.option ? "OPTCOM" : "FUTCOM";
            r.strike = g.option ? canon(g.strike) : "0";
            r.optionType = "FX";  // on option lines too
            r.name = name(r.instrument, g.symbol, g.expiry);
            r.time = g.time;
            r.user = g.user;
            r.orderNo = QString::number(g.orderNo);
            r.org = g.client;
            r.tmid = g.tmid;
            QString ctcl = g.ctcl.size() > 4 ? g.ctcl.section(' ', 0, 0) : g.ctcl;
            ctcl.remove('"');
            if (w.ctclIdWise) ctcl = ctclIdWise(ctcl);
            r.ctcl = ctcl;
            r.client = accountChain(w, g, ctcl, g.client == g.tmid || g.client == "OWN");
            r.multiplier = w.multiplier(w.exchange, r.name);
            return r;
        };
        all.push_back(l);
    }

    {  // Odin export ("Csv File" with "Odin"): futures of the pro code, the line's own date.
        Layout l = layout("WMIT", "Csv File");
        l.wholeUnits = true;
        l.priceField = 8;
        l.terminalFilter = 2;
        l.otherDays = true;
        l.qtyField = 6;
        l.dateField = 2;
        l.badDate = "31-FEB-10";
        l.shortKeep = 10;
        l.line = [](const Leg& g, const World&) {
            QStringList f = fields(16);
            set(f, 1, g.variant % 2 ? " " + g.symbol + " " : g.symbol);
            set(f, 2, QString("%1-%2-%3").arg(two(g.expiry.day()), mon(g.expiry), two(g.expiry.year() % 100)));
            set(f, 4, g.buy ? "Buy" : "Sell");
            set(f, 6, g.qtyText);
            set(f, 8, g.priceText);
            set(f, 14, g.terminal);
            set(f, 16, g.day.toString("dd-MM-yyyy") + " " + g.time);
            return join(f);
        };
        l.noise = [](SeededRandom& r, const World&) {
            QStringList lines;
            if (r.chance(50)) lines << "SILVER,05-MAR-10,,,,3,,20.5,,,,,,U9,,05-03-2010 10:00:03";
            return lines;
        };
        l.expect = [](const Leg& g, const World& w) {
            SheetBooked r = base(g, w);
            r.tradeNo = "1111";
            r.tradeDate = iso(g.day);
            r.time = g.time;  // what follows the date, as this file writes it
            r.user = "22222";
            r.orderNo = "121212";
            r.org = "PRO";
            r.client = w.basis("PRO");
            r.multiplier = w.multiplier(w.exchange, r.name);
            return r;
        };
        all.push_back(l);
    }

    {  // JNEW combined export: DGCX lines (or none named), the client code is the user id.
        Layout l = layout("wmcomb", "JNEW");
        l.wholeUnits = true;
        l.priceField = 20;
        l.terminalFilter = 1;
        l.userIsClient = true;
        l.otherDays = true;
        l.qtyField = 19;
        l.dateField = 13;
        l.badDate = "31/02/2010";
        l.shortKeep = 15;
        l.line = [](const Leg& g, const World&) {
            QStringList f = fields(20);
            set(f, 2, kSheetDay.toString("dd/MM/yyyy") + " 09:00");
            set(f, 4, g.day.toString("dd/MM/yyyy") + " " + g.time.left(5));
            set(f, 6, g.variant % 2 ? " " + g.client + " " : g.client);
            set(f, 8, g.variant % 7 == 3 ? QString() : (g.variant % 2 ? " DGCX " : "DGCX"));
            set(f, 9, g.symbol);
            set(f, 13, g.expiry.toString("dd/MM/yyyy"));
            set(f, 14, g.buy ? "Buy" : "Sell");
            set(f, 19, g.qtyText);
            set(f, 20, g.priceText);
            return join(f);
        };
        l.noise = [](SeededRandom& r, const World&) {
            QStringList lines;
            if (r.chance(40)) lines << ",05/03/2010 09:00,,05/03/2010 10:00,,C01,,MCX,GOLD,,,,31/03/2010,Buy,,,,,2,1100";
            if (r.chance(40)) lines << ",05/03/2010 09:00,,,,C01,,DGCX,GOLD,,,,31/03/2010,Buy,,,,,2,1100";
            return lines;
        };
        l.expect = [](const Leg& g, const World& w) {
            SheetBooked r = base(g, w);
            r.tradeNo = "1111";
            r.tradeDate = iso(g.day);
            r.user = r.org = g.client;
            r.orderNo = "121212";
            // A line that names no exchange is a DGCX line, not a trade booked without exchange and client.
            r.client = terminalOrBasis(w, g.client, g.client);
            r.multiplier = w.multiplier("DGCX", r.name);
            return r;
        };
        all.push_back(l);
    }

    {  // Pronto export: every line dated; the client five characters from the third of field 18.
        Layout l = layout("ATMK", "Pronto");
        l.priceField = 17;
        l.qtyField = 16;
        l.dateField = 5;
        l.badDate = "GOLD-20100231";
        l.shortKeep = 20;
        l.line = [](const Leg& g, const World&) {
            QStringList f = fields(24);
            set(f, 1, pieces(g.tradeNo, "t"));
            set(f, 5, g.symbol + "-" + g.expiry.toString("yyyyMMdd"));
            set(f, 10, g.buy ? "BUY" : "SELL");
            set(f, 13, g.user);
            set(f, 16, g.qtyText);
            set(f, 17, g.priceText);
            set(f, 18, "XX" + (g.variant % 2 ? g.client.leftJustified(5) + "Y" : g.client));
            set(f, 23, g.variant % 5 == 4 ? QString() : kDayText);
            set(f, 24, pieces(g.orderNo, "o"));
            return join(f);
        };
        l.noise = blankLineNoise;
        l.expect = exportLegBooked;
        all.push_back(l);
    }

    {  // Greek export: the side a number, every line dated "dd mm yyyy".
        Layout l = layout("greek", "Greek");
        l.priceField = 14;
        l.qtyField = 13;
        l.dateField = 5;
        l.badDate = "31FEB2010";
        l.shortKeep = 20;
        l.line = [](const Leg& g, const World&) {
            QStringList f = fields(26);
            set(f, 4, g.symbol);
            set(f, 5, ddmonyyyy(g.expiry));
            set(f, 12, g.buy ? "1" : "2");
            set(f, 13, g.qtyText);
            set(f, 14, g.priceText);
            set(f, 16, g.user);
            set(f, 17, g.client);
            set(f, 20, g.variant % 5 == 4 ? QString() : "05 03 2010");
            set(f, 25, pieces(g.orderNo, "o"));
            set(f, 26, pieces(g.tradeNo, "t"));
            return join(f);
        };
        l.noise = blankLineNoise;
        l.expect = exportLegBooked;
        all.push_back(l);
    }

    // The desks' sheets: the date as written, the client up to its first blank, a signed quantity.
    const auto sheetLine = [](const Leg& g, bool withClose, const QString& exchangeField) {
        QStringList f = fields(8);
        set(f, 1, kDayText);
        set(f, 2, g.variant % 2 && !g.client.isEmpty() ? g.client + " Client name" : g.client);
        set(f, 3, g.symbol + " " + QString(mon(g.expiry)) + two(g.expiry.year() % 100));
        set(f, 4, (g.buy ? "" : "-") + g.qtyText);
        set(f, 5, g.priceText);
        set(f, 6, exchangeField);
        if (withClose) set(f, 7, g.ctcl);  // the contract's closing price
        set(f, 8, g.expiry.toString("dd-MM-yyyy"));
        return join(f);
    };
    const auto sheetRow = [](const Leg& g, const World& w) {
        SheetBooked r = base(g, w);
        r.tradeNo = "111111";
        // Nothing sold is a purchase of nothing.
        r.qty = canon(g.buy || g.qty == 0 ? g.qty : -g.qty);
        r.org = g.client;
        r.client = g.client.isEmpty() ? "PRO" : w.basis(g.client);
        r.multiplier = w.multiplier(w.exchange, r.name);
        r.brok = "0";
        return r;
    };
    const auto sheetNoise = [](SeededRandom& r, const World&) {
        QStringList lines;
        if (r.chance(40)) lines << "Date,Client,Contract,Qty,Price,Exchange,Close,Expiry";
        if (r.chance(40)) lines << "04-03-2010,C01,GOLD MAR10,2,1100,DGCX,1100,31-03-2010";
        if (r.chance(40)) lines << "05-03-2010,C01,GOLD MAR10,2,1100,dgcx,1100,31-03-2010";
        return lines;
    };
    {
        Layout l = layout("MANUALCSV", "Mannual");
        l.priceField = 5;
        l.qtyField = 4;
        l.dateField = 8;
        l.badDate = "31-02-2010";
        l.shortKeep = 6;
        l.line = [sheetLine](const Leg& g, const World&) { return sheetLine(g, false, g.variant % 3 ? "DGCX" : "NDF"); };
        l.noise = sheetNoise;
        l.expect = sheetRow;
        all.push_back(l);
    }
    {
        Layout l = layout("ndf", "Mannual", "NDF");
        l.priceField = 5;
        l.symbols = {"INR", "USDINR", "EURINR"};
        l.qtyField = 4;
        l.dateField = 8;
        l.badDate = "31-02-2010";
        l.shortKeep = 6;
        l.line = [sheetLine](const Leg& g, const World&) { return sheetLine(g, true, g.variant % 3 ? "NDF" : "DGCX"); };
        l.noise = sheetNoise;
        l.expect = sheetRow;
        all.push_back(l);
    }
    {  // The NDF sheet written by software: the symbol in two fields, a side word, a line priced 0 carries nothing.
        Layout l = layout("ndfsoft", "Mannual", "NDF");
        l.priceField = 14;
        l.software = true;
        l.userIsClient = true;
        l.symbols = {"USDINR", "EURINR"};
        l.qtyField = 13;
        l.dateField = 9;
        l.badDate = "31-02-2010";
        l.shortKeep = 12;
        l.line = [](const Leg& g, const World&) {
            QStringList f = fields(14);
            set(f, 1, kDayText);
            set(f, 3, "xx");
            set(f, 6, g.client);
            set(f, 9, g.expiry.isValid() ? g.expiry.toString("dd-MM-yyyy") : QString());
            set(f, 10, g.symbol.left(3));
            set(f, 11, g.symbol.mid(3));
            static const QStringList buys{"B", "Buy"}, sells{"S", "Sell"};
            set(f, 12, (g.buy ? buys : sells)[g.variant % 2]);
            set(f, 13, g.qtyText);
            set(f, 14, g.priceText);
            return join(f);
        };
        l.noise = [](SeededRandom& r, const World&) {
            QStringList lines;
            if (r.chance(40)) lines << "Date,a,b,c,d,Client,e,f,Expiry,S1,S2,Side,Qty,Price";
            if (r.chance(40)) lines << "05-03-2010,,,,,C01,,,31-03-2010,USD,INR,B,5,0.00";
            if (r.chance(40)) lines << "06-03-2010,,,,,C01,,,31-03-2010,USD,INR,B,5,1";
            return lines;
        };
        l.expect = [](const Leg& g, const World& w) {
            SheetBooked r = base(g, w);
            r.tradeNo = "111111";
            r.name = g.expiry.isValid() ? name("FUTCOM", g.symbol, g.expiry) : "FUTCOM" + g.symbol;
            r.user = r.org = g.client;
            r.client = g.client.isEmpty() ? "PRO" : terminalOrBasis(w, g.client, g.client);
            r.multiplier = w.multiplier(w.exchange, r.name);
            r.brok = "0";
            return r;
        };
        l.noExpiry = true;
        all.push_back(l);
    }

    {  // "B": every line a trade of the exchange it names; the expiry a code of the calendar under the symbol.
        Layout l = layout("BTMK", "B");
        l.priceField = 13;
        l.userIsClient = true;
        l.noExpiry = true;
        l.qtyField = 12;
        l.shortKeep = 14;
        l.line = [](const Leg& g, const World& w) {
            QStringList f = fields(18);
            set(f, 1, QString::number(g.line));
            set(f, 2, g.client);
            set(f, 3, "x");
            // With SGX chosen every line but DGCX's is the exchange's, written with the exchange's symbols.
            if (w.exchange == "SGX") {
                set(f, 4, g.variant % 3 == 1 ? QString() : (g.variant % 3 == 2 ? "CME" : "SGX"));
                set(f, 5, g.symbol == "CRUDE" ? "SCRUDEX" : "S" + g.symbol);
            } else {
                set(f, 4, g.variant % 3 == 1 ? QString() : "DGCX");
                set(f, 5, g.symbol);
            }
            set(f, 6, g.expiry.isValid() ? expiryCodeText(g.expiry, g.variant) : "Zz 99");
            set(f, 10, "x");
            set(f, 11, g.buy ? "B" : "S");
            set(f, 12, g.qtyText);
            set(f, 13, g.priceText);
            return join(f);
        };
        l.noise = [](SeededRandom& r, const World& w) {
            if (!r.chance(50)) return QStringList{};
            return QStringList{w.exchange == "SGX" ? "9,C01,x,DGCX,GOLD,MAR10,,,,x,S,3,16510,,,,,"
                                                   : "9,C01,x,SGX,SGOLD,MAR10,,,,x,S,3,16510,,,,,"};
        };
        l.expect = [](const Leg& g, const World& w) {
            SheetBooked r = base(g, w);
            r.tradeNo = "111111";
            // The user id is stored as the mapping rows write it, without the blanks the layout puts around it.
            r.user = g.client;
            // An SGX symbol the symbol master does not map becomes empty, and so finds no expiry.
            if (w.exchange == "SGX" && g.symbol == "CRUDE") {
                r.symbol = r.expiry = QString();
                r.name = "FUTCOM";
            }
            r.org = g.client;
            r.client = plainMapped(g.client) ? "CL1" : w.basis(g.client);
            r.multiplier = w.multiplier(w.exchange, r.name);
            r.brok = "0";
            return r;
        };
        all.push_back(l);
    }

    {  // "R": futures lines only, one trade number for all, the order number of field 2's pieces.
        Layout l = layout("Tolmerk_new", "R");
        l.wholeUnits = true;
        l.priceField = 8;
        l.terminalFilter = 2;
        l.userIsClient = true;
        l.rejectsRepeats = true;
        l.qtyField = 9;
        l.dateField = 4;
        l.badDate = "02/31/2010 10:00:01";
        l.shortKeep = 8;
        l.line = [](const Leg& g, const World&) {
            QStringList f = fields(14);
            set(f, 1, QString::number(g.line));
            set(f, 2, pieces(g.orderNo, "A"));
            set(f, 3, g.variant % 2 ? g.symbol + "-FUT" : g.symbol);
            set(f, 4, g.expiry.toString("MM/dd/yyyy") + " " + g.time);
            set(f, 5, "x");
            set(f, 6, "FUTURE");
            set(f, 7, g.buy ? "1" : "2");
            set(f, 8, g.priceText);
            set(f, 9, g.qtyText);
            set(f, 10, kDayText + " 10:00:01");
            set(f, 11, "x");
            set(f, 12, g.variant % 3 == 1 ? g.client + " " : g.client);
            set(f, 14, g.terminal);
            return join(f);
        };
        l.noise = [](SeededRandom& r, const World&) {
            return r.chance(50) ? QStringList{"9,A-07-1-9,GOLD,03/31/2010 10:00:01,x,OPTION,1,1100,2,05-03-2010,x,C01,x,B1"}
                                : QStringList{};
        };
        l.expect = [](const Leg& g, const World& w) {
            SheetBooked r = base(g, w);
            r.tradeNo = "11111";
            r.time = g.time;
            r.user = r.org = g.client;
            r.orderNo = QString::number(g.orderNo);
            r.client = terminalOrBasis(w, g.client, g.client);
            r.multiplier = w.multiplier(w.exchange, r.name);
            return r;
        };
        all.push_back(l);
    }

    {  // "Open_New": a header line, futures lines ("F"), the order number as written.
        Layout l = layout("OPEN_NEW", "Open_New");
        l.wholeUnits = true;
        l.priceField = 13;
        l.terminalFilter = 2;
        // A repeat is told by its order number and quantity, as in the "R" files: the layout's own test looked for
        // a trade number its rows never carry.
        l.rejectsRepeats = true;
        l.header = {"Date,Account,Type,x,Symbol,Expiry,,,,,Side,Qty,Price,Branch,,,Order"};
        l.qtyField = 12;
        l.dateField = 6;
        l.badDate = "31FEB2010";
        l.shortKeep = 10;
        l.line = [](const Leg& g, const World&) {
            QStringList f = fields(17);
            set(f, 1, "20100305");
            set(f, 2, g.client);
            set(f, 3, "F");
            set(f, 4, "x");
            set(f, 5, g.variant % 3 == 1 ? g.symbol.toLower() : g.symbol);
            set(f, 6, ddmonyyyy(g.expiry));
            set(f, 11, g.buy ? "1" : "2");
            set(f, 12, g.qtyText);
            set(f, 13, g.priceText);
            set(f, 14, g.terminal);
            set(f, 17, QString::number(g.orderNo).rightJustified(9, '0'));
            return join(f);
        };
        l.noise = [](SeededRandom& r, const World&) {
            return r.chance(50) ? QStringList{"20100305,C01,O,x,GOLD,31MAR2010,,,,,1,2,1100,B1,,,77"} : QStringList{};
        };
        l.expect = [](const Leg& g, const World& w) {
            SheetBooked r = base(g, w);
            r.tradeNo = "1";
            r.symbol = g.variant % 3 == 1 ? g.symbol.toLower() : g.symbol;
            r.orderNo = QString::number(g.orderNo);
            r.org = g.client;
            r.client = w.basis(g.client);
            r.multiplier = w.multiplier(w.exchange, r.name);
            return r;
        };
        all.push_back(l);
    }

    {  // Quorva export: the columns taken as written, the member's pro trades.
        Layout l = layout("Quorva", "Quorva");
        l.wholeUnits = true;
        l.priceField = 16;
        l.terminalFilter = 1;
        l.tmid = "TM1";
        l.rejectsRepeats = true;
        l.ctclIds = {"1234567AB", "999", "", "1234567", " 1234567 ", "1234"};
        l.ctclRow = true;
        l.firmRules = true;
        l.qtyField = 15;
        l.dateField = 5;
        l.badDate = "31-FEB-2010";
        l.shortKeep = 20;
        l.line = [](const Leg& g, const World&) {
            QStringList f = fields(26);
            set(f, 1, QString::number(g.tradeNo));
            set(f, 2, "11");
            set(f, 3, "FUTCOM");
            set(f, 4, g.symbol);
            set(f, 5, QString("%1-%2-%3").arg(two(g.expiry.day()), mon(g.expiry)).arg(g.expiry.year()));
            set(f, 6, "0");
            set(f, 7, "FX");
            set(f, 8, name("FUTCOM", g.symbol, g.expiry));
            set(f, 12, g.user);
            set(f, 14, g.buy ? "1" : "2");
            set(f, 15, g.qtyText);
            set(f, 16, g.priceText);
            set(f, 18, g.variant % 2 ? " " + g.client + " " : g.client);
            set(f, 19, g.tmid);
            set(f, 23, "05-Mar-2010 " + g.time);
            set(f, 25, QString::number(g.orderNo));
            set(f, 26, g.ctcl);
            return join(f);
        };
        l.expect = [](const Leg& g, const World& w) {
            SheetBooked r = base(g, w);
            r.tradeNo = QString::number(g.tradeNo);
            r.time = g.time;
            r.user = g.user;
            r.orderNo = QString::number(g.orderNo);
            r.org = g.client;
            r.client = quorvaChain(w, g, g.client == "OWN" || g.client == g.tmid);
            r.tmid = g.tmid;
            r.ctcl = g.ctcl;
            r.multiplier = w.multiplier(w.exchange, r.name);
            return r;
        };
        all.push_back(l);
    }
    return all;
}

const std::vector<QDate> kExpiries = {QDate(2010, 3, 31), QDate(2010, 4, 28), QDate(2010, 2, 26), QDate(2010, 12, 31),
                                      QDate(2011, 6, 30)};
const QStringList kMultipliers = {"1", "100", "0.5", "12.345678912", "1000", "2.5"};

bool is(const Layout& l, const char* reader) { return QString(l.reader) == reader; }

// A quantity or price at the places the book keeps, often at a half or a last place.
Units amount(SeededRandom& r, int wholeFrom, int wholeTo) {
    const Units whole = r.pick(wholeFrom, wholeTo) * kOne;
    switch (r.pick(0, 6)) {
        case 0: return whole + kOne / 2;
        case 1: return whole + kOne / 4;
        case 2: return whole + r.pick(1, 9999);
        case 3: return whole + r.pick(1, 9) * 1000;
        case 4: return whole + 1;
        default: return whole;
    }
}

// The text of a value, now and then with trailing zeros or a leading point.
QString amountText(SeededRandom& r, Units u) {
    const int places = placesOf(u);
    if (u < kOne && u > 0 && r.chance(20)) return written(u, places).mid(1);  // ".5"
    return written(u, r.chance(20) ? std::min(4, places + 1) : places);
}

struct Closing {
    long long micros;  // millionths
    QString text;
};

struct Generated {
    std::vector<Leg> legs;
    QStringList lines;                // the file
    std::vector<int> legLine;         // the file's line of each leg
    std::vector<bool> repeated;       // a leg that repeats the leg before it
};

Generated generate(SeededRandom& r, const Layout& l, const World& w, std::map<QString, Closing>& closings) {
    Generated out;
    out.lines = l.header;
    const int count = r.pick(25, 45);
    long long tradeNo = r.pick(1000, 5000), orderNo = r.pick(100000, 400000);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && r.chance(6)) {  // the line before, once more, or with another quantity
            Leg again = out.legs.back();
            const bool same = !r.chance(30);
            if (!same) {
                again.qty += 2 * kOne;  // another quantity, whole where the first was
                again.qtyText = written(again.qty, placesOf(again.qty));
            }
            out.lines << l.line(again, w);
            again.line = static_cast<int>(out.lines.size());
            out.legs.push_back(again);
            out.legLine.push_back(again.line);
            out.repeated.push_back(same);
            continue;
        }
        Leg g;
        g.variant = r.pick(0, 209);
        g.buy = r.chance(50);
        g.qty = r.chance(4) ? 0 : l.wholeUnits ? r.pick(1, 400) * kOne : amount(r, 0, 400);
        if (g.qty == 0 && !r.chance(30)) g.qty = kOne;
        g.qtyText = amountText(r, g.qty);
        const bool zeroPrice = !is(l, "ttnewcsv") && !is(l, "ndfsoft") && r.chance(4);
        g.price = zeroPrice ? 0 : amount(r, 1, 99999);
        g.priceText = zeroPrice ? "0" : amountText(r, g.price);
        g.symbol = l.symbols[r.pick(0, static_cast<int>(l.symbols.size()) - 1)];
        g.expiry = kExpiries[static_cast<std::size_t>(r.pick(0, static_cast<int>(kExpiries.size()) - 1))];
        if (l.noExpiry && r.chance(10)) g.expiry = QDate();
        if (l.optionLines && r.chance(35)) {
            g.option = true;
            g.strike = amount(r, 0, 3000);
            g.strikeText = amountText(r, g.strike);
            g.kind = r.chance(50) ? "C" : "P";
            if (is(l, "ttnewcsv") && r.chance(15)) {  // an empty strike is 0
                g.strike = 0;
                g.strikeText.clear();
            }
        }
        g.user = QStringList{"U1", "U2", "U3"}[r.pick(0, 2)];
        QStringList clients{"C01", "C02", "C03", kShortCode, "ZZ9", "OWN"};
        if (l.userIsClient) clients = {"U1", "U2", "U3", "C01", "C02", "C03", kShortCode, "ZZ9"};
        if (!l.tmid.isEmpty()) clients << l.tmid << l.tmid;
        if (l.tmidIsUser) clients << "@user" << "@user";
        if (QString(l.fileType) == "Mannual") clients << QString();
        g.client = clients[r.pick(0, static_cast<int>(clients.size()) - 1)];
        if (g.client == "@user") g.client = g.user;
        if (l.userIsClient) g.user = g.client;
        g.terminal = QStringList{"U1", "U2", "U3"}[r.pick(0, 2)];
        if (l.terminalFilter && r.chance(12)) {  // a terminal the company does not list
            g.terminal = "U5";
            if (l.terminalFilter == 1) g.user = "U5";
            if (l.terminalFilter == 1 && l.userIsClient) g.client = "U5";
        }
        g.tmid = l.tmid;
        if (!l.ctclIds.isEmpty()) g.ctcl = l.ctclIds[r.pick(0, static_cast<int>(l.ctclIds.size()) - 1)];
        tradeNo += r.pick(1, 40);
        orderNo += r.pick(1, 40);
        g.tradeNo = tradeNo;
        g.orderNo = orderNo;
        g.time = QString("%1:%2:%3").arg(two(r.pick(9, 16)), two(r.pick(0, 59)), two(r.pick(0, 59)));
        if (l.otherDays && i > 0 && r.chance(15)) g.day = kSheetDay.addDays(1);
        if (is(l, "ndf")) {
            const QString contract = name("FUTCOM", g.symbol, g.expiry);
            if (!closings.count(contract)) {
                long long micros = r.pick(40, 90) * 1000000LL + r.pick(0, 999999);
                if (r.chance(50)) micros = micros / 10 * 10 + 5;  // at the half of the fifth place
                closings[contract] = {micros, QString("%1.%2").arg(micros / 1000000).arg(micros % 1000000, 6, 10, QChar('0'))};
            }
            g.ctcl = closings[contract].text;
        }
        out.lines << l.line(g, w);
        g.line = static_cast<int>(out.lines.size());
        out.legs.push_back(g);
        out.legLine.push_back(g.line);
        out.repeated.push_back(false);
        if (i > 0 && l.noise)
            for (const QString& extra : l.noise(r, w)) out.lines << extra;
    }
    return out;
}

void addMasters(TestCompany& c, const Layout& l, World& w, SeededRandom& r) {
    QStringList exchanges{w.exchange};
    if (w.exchange != "DGCX") exchanges << "DGCX";
    for (const QString& ex : exchanges) addExchange(c, ex, "CLR", "PRO");
    for (const QString& code : kAccounts) addAccount(c, code);
    for (const QString& ex : exchanges) {
        addClientSettings(c, "C02", ex, kShortCode);
        addClientSettings(c, kDisabled, ex, {}, "N");
        addTerminal(c, ex, "U1", "CL1", "PR1");
        addTerminal(c, ex, "U3", "CL3", "PR3", "ZZ");
    }
    if (is(l, "ttnewcsv")) addTerminal(c, "DGCX", "U1", "C01", {}, kDisabled);
    if (l.ctclRow) addTerminal(c, w.exchange, "U1", "C01", "PR4", kMappedCtcl);
    if (w.validTerminals)
        for (const char* code : {"U1", "U2", "U3", "C01", "C02", "C03", "S2", "ZZ9"})
            for (const QString& ex : exchanges) addTerminal(c, ex, code, {}, {}, {}, "A");
    if (w.firmIs("KAV"))
        for (const QString& code : kValidCodes) addTerminal(c, w.exchange, code, {}, {}, {}, "V");
    // Each contract of the layout's symbols and expiries in the master or not, at a multiplier of its own.
    QStringList symbols = l.symbols;
    if (is(l, "ttnewcsv"))
        for (const QString& s : l.symbols) symbols << s + "O";
    for (const QString& instrument : l.optionLines ? QStringList{"FUTCOM", "OPTCOM"} : QStringList{"FUTCOM"})
        for (const QString& symbol : symbols) {
            std::vector<QDate> expiries = kExpiries;
            expiries.push_back(QDate());  // the name without expiry
            for (const QDate& expiry : expiries) {
                if (!r.chance(70)) continue;
                const QString contract = name(instrument, symbol, expiry);
                const QString multiplier = kMultipliers[r.pick(0, static_cast<int>(kMultipliers.size()) - 1)];
                // The TT report's trades are DGCX trades whatever the window's exchange.
                const QString exchange = is(l, "ttnewcsv") ? QString("DGCX") : w.exchange;
                addContractRow(c, exchange, contract, multiplier);
                w.contracts[exchange + "|" + contract] = multiplier;
            }
        }
    for (const char* symbol : {"GOLD", "SILVER"})
        c.db().exec("INSERT INTO " + c.table("SYMBOLMST") + " (SYMBOL1, SYMBOL2, EXCHANGE) VALUES ($1::text, $2::text, 'SGX')",
                    {QString("S") + symbol, QString(symbol)});
    if (is(l, "ttnewcsv") || is(l, "BTMK"))
        for (const QString& symbol : l.symbols)
            for (const QDate& expiry : kExpiries)
                c.db().exec("INSERT INTO " + c.table("EXPMASTER") +
                                " (EXPCODE, EXSYMBOL, EXPIRYDATE) VALUES ($1::text, $2::text, $3::date)",
                            {expiryCode(expiry), symbol == "DINR" ? QString() : symbol, expiry});
}

QStringList sortedRows(TestCompany& c, const QString& query) {
    QStringList rows;
    for (const tarvex::Row& row : c.db().rows(query)) rows << row.text(0);
    rows.sort();
    return rows;
}

const char* const kColumnNames[] = {
    "TRADENO", "TRADE_DATE", "INSTRUMENT_TYPE", "SYMBOL", "EXPIRYDATE", "STRIKEPRICE", "OPTIONTYPE", "TRADEPRICE",
    "TRADE_TIME", "TRN_QTY", "BRANCHID", "USERID", "ORDERNO", "ORGCLIENTID", "CLIENTCODE", "SECURITYNAME", "BOOKTYPE",
    "BOOKTYPENAME", "MKT_TYPE", "OPENCLOSFLAG", "EXCHANGE", "NETPRICE", "IMP_FLAG", "TRADESTATUS", "MULTIPLIER",
    "TRN_BROK", "BROKROUND", "TMID", "MULTI1", "MULTI2", "CTCLID"};

// The rows one list holds that the other lacks: each expected row beside the booked row of its trade (same trade
// and order number, user and quantity), column by column, with its file line; the first few only.
QString difference(const QStringList& expected, const QStringList& booked, const std::map<QString, int>& lines) {
    QStringList rest = booked, missing;
    for (const QString& e : expected)
        if (!rest.removeOne(e)) missing << e;
    const auto key = [](const QString& row) {
        const QStringList f = row.split('|');
        return QStringList{f[0], f[9], f[11], f[12]}.join('|');
    };
    QString out;
    int shown = 0;
    for (const QString& e : missing) {
        if (++shown > 8) break;
        const auto it = lines.find(e);
        out += QString("\n  line %1:").arg(it == lines.end() ? 0 : it->second);
        const auto match = std::find_if(rest.begin(), rest.end(), [&](const QString& b) { return key(b) == key(e); });
        if (match == rest.end()) {
            out += " not booked: " + e;
            continue;
        }
        const QStringList ef = e.split('|'), bf = match->split('|');
        for (int i = 0; i < ef.size(); ++i)
            if (ef[i] != bf[i]) out += QString(" %1 expected %2 booked %3;").arg(kColumnNames[i], ef[i], bf[i]);
        rest.erase(match);
    }
    for (const QString& b : rest)
        if (++shown <= 8) out += "\n  booked, not expected: " + b;
    return out + QString("\n  (%1 rows differ)").arg(missing.size());
}

void writeFile(const QString& path, const QStringList& lines, bool crlf) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((lines.join(crlf ? "\r\n" : "\n") + (crlf ? "\r\n" : "\n")).toLatin1());
}

trades::ImportRequest requestFor(const Layout& l, const World& w, const QString& file) {
    trades::ImportRequest q = request(w.exchange, kDayText, l.fileType, {});
    q.file = file;
    q.actual = w.actual;
    q.oldFormat = w.oldFormat;
    q.odin = w.odin;
    q.software = l.software;
    q.ctclIdWise = w.ctclIdWise;
    q.calculateBrokerage = w.brokerage;
    return q;
}

}  // namespace

class GeneratedTerminalAndSheetFiles : public ::testing::TestWithParam<int> {};

// Each layout: a generated file of a few dozen trades at the book's last place and at halves (whole units where the
// layout counts them), buys and sales, futures and options, mapped, unmapped and CTCL-mapped terminals, accounts, short
// codes, unknown codes and pro trades, contracts in the master and not, repeated lines and lines the layout passes
// over; first copies with one broken line each, then the file itself. The layouts of the firms' rules run once more
// under a named firm. A mismatch names the seed, the layout, the line and both rows.
TEST_P(GeneratedTerminalAndSheetFiles, BookEveryRowAsTheLayoutsRulesGiveIt) {
    const Layout l = layouts()[static_cast<std::size_t>(GetParam())];
    const unsigned seed = kSeed + static_cast<unsigned>(GetParam());
    SeededRandom random(seed);
    const QStringList firms{"TESKO Ltd", "KAVYA Trading", "WEMO Trade", "SIRTA"};
    const QString namedFirm = firms[random.pick(0, 3)];
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int pass = 0; pass < (l.firmRules ? 2 : 1); ++pass) {
        SCOPED_TRACE(QString("seed %1, reader %2").arg(seed).arg(l.reader).toStdString());
        World w;
        w.exchange = l.exchange;
        w.actual = random.chance(50);
        w.oldFormat = (is(l, "ttnewcsv") || is(l, "neo")) && random.chance(40);
        w.odin = is(l, "WMIT") || ((is(l, "eosimp") || is(l, "algo")) && random.chance(40));
        w.ctclIdWise = (is(l, "eosimp") || is(l, "algo")) && random.chance(30);
        w.validTerminals = random.chance(50);
        w.brokerage = random.chance(30);
        const bool memberRow = is(l, "eosimp") && random.chance(50);
        // A member row without exchange is NFO's, which gives no DGCX trade a client.
        const bool memberOfNfo = memberRow && random.chance(30);
        if (memberRow && !memberOfNfo) w.memberClient = "CLT";
        // The manual sheet of another exchange finds its clients and contracts on that exchange, where the sheet's
        // rules name DGCX: its trades would never find a client.
        if ((is(l, "ttnewcsv") || is(l, "BTMK") || is(l, "MANUALCSV")) && random.chance(50)) w.exchange = "SGX";
        if (pass == 1) w.firm = namedFirm;
        TestCompany c(w.firm);
        c.session().CompanyName = w.firm;
        addMasters(c, l, w, random);
        if (memberRow)
            c.db().exec("INSERT INTO " + c.table("TMMASTER") +
                            " (TMID, CLIENTID, EXCHANGE, UCCODE) VALUES ('TM1', 'CLT', $1::text, '')",
                        {memberOfNfo ? QString() : w.exchange});
        std::map<QString, Closing> closings;
        const Generated file = generate(random, l, w, closings);
        const QString path = dir.filePath(QString("%1_05032010.csv").arg(l.reader));
        const bool crlf = random.chance(50);

        // A line that cannot be read refuses the file with its number; nothing is booked.
        // A price of more places than the book keeps is refused too, not rounded by the server unseen.
        for (int kind = 0; kind < 4; ++kind) {
            if (kind == 1 && !l.dateField) continue;
            const std::size_t k = static_cast<std::size_t>(random.pick(0, static_cast<int>(file.legs.size()) - 1));
            QStringList lines = file.lines;
            QString& bad = lines[file.legLine[k] - 1];
            QStringList f = bad.split(',');
            if (kind == 0) f[l.qtyField - 1] = "1O0";
            if (kind == 1) f[l.dateField - 1] = l.badDate;
            if (kind == 3) f[l.priceField - 1] = "1100.12345";
            bad = kind == 2 ? QStringList(f.mid(0, l.shortKeep)).join(',') : f.join(',');
            writeFile(path, lines, crlf);
            const trades::ImportResult refused = runImport(c, requestFor(l, w, path));
            EXPECT_FALSE(refused.completed) << "broken line " << file.legLine[k] << ": " << bad.toStdString();
            const QString prefix = QString("Line %1:").arg(file.legLine[k]);
            EXPECT_TRUE(std::any_of(refused.lineErrors.begin(), refused.lineErrors.end(),
                                    [&](const QString& e) { return e.startsWith(prefix); }))
                << "broken line " << file.legLine[k] << " (" << bad.toStdString() << "): "
                << refused.message.toStdString() << " " << refused.lineErrors.join(" / ").toStdString();
            EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
        }

        writeFile(path, file.lines, crlf);
        const trades::ImportResult done = runImport(c, requestFor(l, w, path));
        ASSERT_TRUE(done.completed) << done.message.toStdString() << " " << done.lineErrors.join(" / ").toStdString();
        EXPECT_TRUE(done.message.startsWith(is(l, "wmcomb") ? "Imported" : "Trade Imported Successfully"))
            << done.message.toStdString();

        QStringList expected;
        std::map<QString, int> lineOf;
        // With "Calculate Brokerage" the engine's brokerage and net price are its own figures, checked by its tests:
        // here only that the mirror rows carry no brokerage and their trade's net price.
        const auto priced = [&](const QString& row) {
            if (!w.brokerage || is(l, "neo")) return row;
            QStringList f = row.split('|');
            f[21] = "*";
            if (f[14] != "CLR") f[25] = f[26] = "*";
            return f.join('|');
        };
        int rejected = 0;
        bool disabled = false;
        QStringList prices;
        for (std::size_t i = 0; i < file.legs.size(); ++i) {
            // A line the valid terminals keep out is not staged, so its repeat is no reject: it is kept out too.
            const bool keptOut = l.terminalFilter && w.validTerminals && file.legs[i].terminal == "U5";
            if (file.repeated[i] && l.rejectsRepeats && !keptOut) {
                ++rejected;
                continue;
            }
            if (keptOut || (l.kept && !l.kept(file.legs[i], w))) continue;
            const SheetBooked trade = l.expect(file.legs[i], w);
            const QString tradeText = priced(trade.text()), mirrorText = priced(mirrorOf(trade, "CLR").text());
            expected << tradeText << mirrorText;
            lineOf[tradeText] = lineOf[mirrorText] = file.legLine[i];
            disabled = disabled || trade.client == kDisabled;
            if (is(l, "ndf")) {
                const Closing& close = closings[trade.name];
                const long long rounded = (close.micros + 5) / 10;  // half away from zero, five places
                QString price = QString("%1.%2").arg(rounded / 100000).arg(rounded % 100000, 5, 10, QChar('0'));
                while (price.endsWith('0')) price.chop(1);
                if (price.endsWith('.')) price.chop(1);
                const QString row = QStringList{iso(kSheetDay), trade.name, price, trade.expiry, QString("NDF"), QString("0"), QString("FX")}.join('|');
                if (!prices.contains(row)) prices << row;
            }
        }
        expected.sort();
        const QStringList rows = sortedRows(c, QString("SELECT ") + kBookColumns + " FROM " + c.table("COTRNMAST"));
        QStringList booked;
        for (const QString& row : rows) booked << priced(row);
        booked.sort();
        EXPECT_EQ(booked.size(), expected.size());
        // Each mirror row carries its trade's net price, the brokerage priced into it included.
        QStringList trades, mirrors;
        for (const QString& row : rows) {
            QStringList f = row.split('|');
            const bool mirror = f[14] == "CLR";
            if (mirror) f[9] = f[9].startsWith('-') ? f[9].mid(1) : (f[9] == "0" ? f[9] : "-" + f[9]);
            f[14] = f[25] = f[26] = QString();
            (mirror ? mirrors : trades) << f.join('|');
        }
        trades.sort();
        mirrors.sort();
        EXPECT_EQ(trades, mirrors);
        EXPECT_TRUE(booked == expected) << "seed " << seed << ", " << l.reader << ", " << w.firm.toStdString() << ", "
                                        << w.exchange.toStdString() << (w.actual ? ", Actual" : ", Short")
                                        << (w.ctclIdWise ? ", CTCL Id Wise" : "")
                                        << (w.oldFormat ? ", Old Format" : "") << (w.odin ? ", Odin" : "")
                                        << difference(expected, booked, lineOf).toStdString();
        EXPECT_EQ(done.rejected, rejected);
        // The NEO export lists no disabled clients.
        EXPECT_EQ(done.disabledClients, disabled && !is(l, "neo") ? QStringList{kDisabled} : QStringList{});
        if (is(l, "ndf")) {
            prices.sort();
            const QStringList stored = sortedRows(
                c, "SELECT concat_ws('|', to_char(WDATE, 'YYYY-MM-DD'), CONTNAME, trim_scale(CLOSPRICE)::text,"
                   " COALESCE(to_char(EXPIRYDATE, 'YYYY-MM-DD'), ''), EXCHANGE, trim_scale(STRIKEPRICE)::text, OPTIONTYPE) FROM " +
                       c.table("CODAILYPRICE"));
            EXPECT_EQ(stored, prices);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GeneratedTerminalAndSheetFiles,
                         ::testing::Range(0, static_cast<int>(layouts().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(layouts()[static_cast<std::size_t>(info.param)].reader);
                         });
