#include "import_fixture.h"
#include "support/seeded_random.h"
#include "support/temp_files.h"

#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>

// Generated trade files of the exchange layouts, imported through the Daily Trade Import's own run: every booked
// row, its mirror row, every staging row and the counts are compared with what is worked out here from the layout
// alone, in exact decimals.
using namespace tarvex;
using namespace tarvex::test;

namespace {

constexpr unsigned kSeeds[] = {20100115, 7, 4242};
const QDate kGeneratedDay(2010, 1, 15);
const QDate kDayBefore(2010, 1, 14);
constexpr const char* kNull = "~";
const QStringList kGeneratedAccounts = {"C100", "C200", "C300"};
const QString kTmid = "TM1";
// The terminal U1 is mapped to CL1, its pro client PC1, on every exchange; U2 only by its CTCL id 47, to CL2 and
// the pro client PC2; U3 has no row.
const QString kMappedUser = "U1";
const QString kCtclUser = "U2";

QString monthName(int m) {
    static const char* const names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    return names[m - 1];
}
QString twoDigits(int n) { return QString::number(n).rightJustified(2, '0'); }
QString generatedDdmonyyyy(const QDate& d) { return twoDigits(d.day()) + monthName(d.month()) + QString::number(d.year()); }
QString generatedIso(const QDate& d) { return d.toString("yyyy-MM-dd"); }
QString orNull(const QString& s) { return s.isEmpty() ? QString(kNull) : s; }
QString exact(const Decimal& d) { return d.toExactText(); }
QString number(const QString& text) { return exact(Decimal::fromText(text.trimmed())); }

enum class Kind { CsvFile, TextFile, TextM, Bfx, NcdexText, NcdexCsv, Cme, NewCsvR, NewCsv, OldNcdex };

// The window's choices of a run: the import basis, "CTCL Id Wise", and whether the exchange lists valid terminals
// ("A" codes U1, U2, BR1 and BR2).
struct Options {
    bool shortBasis = false;
    bool ctclIdWise = false;
    bool validTerminals = false;
};
const Options kPasses[] = {{false, false, false}, {true, true, false}, {false, true, true}};
const QStringList kGeneratedValidCodes = {"U1", "U2", "BR1", "BR2"};
// The short codes of C100 and C200 on every exchange.
const QHash<QString, QString> kShortCodes = {{"S100", "C100"}, {"S200", "C200"}};

struct GeneratedLayout {
    Kind kind;
    const char* name;
    const char* exchange;
    const char* fileType;
    const char* staging;
};
const GeneratedLayout kGeneratedLayouts[] = {
    {Kind::CsvFile, "Csv File", "DGCX", "Csv File", "DGCX15012010"},
    // Staged with DGCX's trades; no Pro Code, and no valid-terminal list but DGCX's.
    {Kind::CsvFile, "Csv File on SGX", "SGX", "Csv File", "DGCX15012010"},
    {Kind::CsvFile, "Csv File on DG", "DG", "Csv File", "DG15012010"},
    {Kind::TextFile, "Text File on VTQ", "VTQ", "Text File", "DGCX15012010"},
    {Kind::TextFile, "Text File", "DGCX", "Text File", "DGCX15012010"},
    // On DGCX, where a pro trade takes the pro client of its terminal's DGCX row whichever exchange's row is read.
    {Kind::TextM, "Text-M", "DGCX", "Text-M", "DGCX15012010"},
    {Kind::Bfx, "BFX", "BFX", "Csv File", "BFX15012010"},
    {Kind::NcdexText, "NCDEX text", "NCDEX", "Text File", "NCDEX15012010"},
    {Kind::NcdexCsv, "NCDEX Csv", "NCDEX", "Csv File", "NCDEX15012010"},
    {Kind::Cme, "CME", "CME", "Csv File", "CME15012010"},
    {Kind::NewCsvR, "New Csv-R", "DGCX", "New Csv-R", "DGCX15012010"},
    {Kind::NewCsv, "New Csv", "DGCX", "New Csv", "DGCX15012010"},
    // Each side straight into the book: no staging table, no mirror rows.
    {Kind::OldNcdex, "Old NCDEX Csv", "NCDEX", "Old NCDEX Csv", ""},
};
bool hasMirrors(Kind k) { return k != Kind::OldNcdex; }
// The layouts that list the day's disabled clients.
bool listsDisabledClients(Kind k) {
    return k == Kind::CsvFile || k == Kind::TextFile || k == Kind::Bfx || k == Kind::NewCsvR || k == Kind::NewCsv;
}
void PrintTo(const GeneratedLayout& l, std::ostream* os) { *os << l.name; }

// One side of an NCDEX Csv line.
struct GeneratedLeg {
    bool on = false;
    QString user, order, client, type, branch;
};

// One trade as the generator makes it, before a layout writes it.
struct Trade {
    QString tradeNo;           // the number the book keeps, as digits
    QString tradeNoText;       // as the layout writes it
    QDate date;
    QString time;
    QString instrument = "FUTCOM";
    QString symbol;            // as written, blanks and all
    QDate expiry;
    QString expiryText;        // as written
    QString strike, optionType;
    bool buy = true;
    QString sideText;
    QString qtyText;
    QString priceText;
    QString user, client, order, ctcl;
    QString status = "11";
    QString branch = "BR1";    // the code the valid-terminal list is compared with, where it is not the user id
    GeneratedLeg legs[2];
    int fields = 0;            // Text File: 9 or 14
    QString dateText;          // New Csv
};

// The book's columns compared, and how they read as text.
const QStringList kColumns = {
    "TRADENO", "TRADE_DATE", "EXCHANGE", "CLIENTCODE", "ORGCLIENTID", "ORDERNO", "TRADE_TIME", "INSTRUMENT_TYPE",
    "SYMBOL", "EXPIRYDATE", "STRIKEPRICE", "OPTIONTYPE", "SECURITYNAME", "TRN_QTY", "BUYSELLIND", "TRADEPRICE",
    "NETPRICE", "MULTIPLIER", "MULTI1", "MULTI2", "UNIT", "TRN_BROK", "BROKROUND", "BROKFLAG", "BROKRECAL",
    "TRADESTATUS", "POSTINGFLAG", "IMP_FLAG", "BOOKTYPE", "BOOKTYPENAME", "MKT_TYPE", "OPENCLOSFLAG", "BRANCHID",
    "USERID", "TMID", "CTCLID", "REMARK", "REVCODE"};
const QStringList kStagingColumns = {"TRADENO", "TRADE_DATE", "CLIENTCODE", "SECURITYNAME", "TRN_QTY", "MULTIPLIER",
                                     "UNIT", "BROKFLAG", "CTCLID", "IMP_FLAG"};
const QStringList kNumeric = {"TRADENO", "ORDERNO", "STRIKEPRICE", "TRN_QTY", "TRADEPRICE", "NETPRICE", "MULTIPLIER",
                              "MULTI1", "MULTI2", "UNIT", "TRN_BROK", "BROKROUND"};
const QStringList kDates = {"TRADE_DATE", "EXPIRYDATE"};

using Expected = std::map<QString, QString>;

QString rowText(const Expected& e, const QStringList& columns) {
    QStringList parts;
    for (const QString& c : columns) parts << c + "=" + (e.count(c) ? e.at(c) : QString(kNull));
    return parts.join(' ');
}

// The table's rows as text, sorted; or in serial order.
QStringList storedRows(TestCompany& c, const QString& table, const QStringList& columns, bool bySerial = false) {
    QStringList select;
    for (const QString& col : columns) {
        QString e = col;
        if (kNumeric.contains(col)) e = "trim_scale(" + col + ")::text";
        if (kDates.contains(col)) e = "to_char(" + col + ", 'YYYY-MM-DD')";
        select << "COALESCE(" + e + ", '" + kNull + "')";
    }
    QStringList rows;
    for (const Row& r : c.db().rows("SELECT " + select.join(", ") + " FROM " + c.table(table) +
                                    (bySerial ? " ORDER BY TRN_SLNO" : ""))) {
        QStringList parts;
        for (int i = 0; i < columns.size(); ++i) parts << columns[i] + "=" + r.text(i);
        rows << parts.join(' ');
    }
    if (!bySerial) std::sort(rows.begin(), rows.end());
    return rows;
}

// Quantities at and beside the halves, which the layouts of whole units refuse and the others book as written.
const std::vector<QString> kWholeQuantities = {"1", "7", "250", "100000", "12"};
const std::vector<QString> kFractionQuantities = {"2.5", "3.5", "0.5", "10.5", "1.4999", "2.5001", "11.5"};
// The widest price the book keeps has 16 digits before the point and 4 after.
const std::vector<QString> kPrices = {"16500", "16500.5", "0.0001", "1234.5678", "27000.25", "99999.9999",
                                      "0", "44.5", "0016500.25", "1", "9999999999999999.9999"};
const std::vector<QString> kSymbols = {"GOLD", "SILVER", "CRUDEOIL", "COPPER7", "NATGASXY"};
const std::vector<QDate> kGeneratedExpiries = {QDate(2010, 2, 5), QDate(2010, 2, 26), QDate(2010, 3, 5)};
const std::vector<QString> kGeneratedMultipliers = {"1", "100", "0.001", "2.5", "1000", "0.000000001", "30"};
const std::vector<QString> kCtcl = {"0", "", "123456789012", "12G345678901", "X12", "000", " 4711 ", "47", "47G1"};
const std::vector<QString> kUsers = {"U1", "U2", "U3"};

// Layouts that take their quantity as written; the others hold whole units.
bool quantityAsWritten(Kind k) {
    return k == Kind::NcdexCsv || k == Kind::Cme || k == Kind::NewCsv || k == Kind::OldNcdex;
}
// Layouts without a test of their own for repeats: identical lines of one file are trades of their own.
bool repeatsAreTrades(Kind k) { return k == Kind::TextFile || k == Kind::Cme || k == Kind::NewCsv; }

// The exchange files' CTCL id: trimmed, "0" when its leading number is 0.
QString ctclOf(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    while (i < t.size() && t[i].isDigit()) ++i;
    if (i == 0 || Decimal::fromText(t.left(i)).isZero()) return "0";
    return t;
}

QString signedQty(const Trade& t, bool buy) {
    const Decimal q = Decimal::fromText(t.qtyText);
    return exact(buy ? q : -q);
}

QString dateTimeText(const QDate& d, const QString& time, const QString& sep, bool monthByName) {
    const QString month = monthByName ? monthName(d.month()) : twoDigits(d.month());
    return twoDigits(d.day()) + sep + month + sep + QString::number(d.year()) + " " + time;
}

class Generator {
public:
    Generator(Kind kind, unsigned seed, const Options& o) : kind_(kind), o_(o), r_(seed) {}

    Trade next(int index, bool firstLine) {
        Trade t;
        t.tradeNo = QString::number(100000 + index * 7 + r_.pick(0, 6));
        // Trade numbers up to the book's 20 digits.
        if (r_.chance(10)) t.tradeNo = "9" + t.tradeNo.rightJustified(19, '0');
        t.tradeNoText = t.tradeNo;
        t.date = !firstLine && r_.chance(10) ? kDayBefore : kGeneratedDay;
        t.time = QString("%1:%2:%3").arg(twoDigits(r_.pick(9, 23)), twoDigits(r_.pick(0, 59)), twoDigits(r_.pick(0, 59)));
        t.symbol = r_.among(kSymbols);
        t.expiry = r_.among(kGeneratedExpiries);
        t.expiryText = generatedDdmonyyyy(t.expiry);
        t.buy = r_.chance(50);
        t.sideText = t.buy ? "1" : "2";
        t.qtyText = r_.among(kWholeQuantities);
        if (quantityAsWritten(kind_) && r_.chance(15)) t.qtyText = r_.among(kFractionQuantities);
        t.priceText = r_.among(kPrices);
        t.user = r_.among(kUsers);
        t.client = r_.among(std::vector<QString>{"C100", "C200", "C300", " C100 ", "ZZ9", "NOACC", kTmid, "S100", " S200"});
        t.branch = r_.among(std::vector<QString>{"BR1", "BR2", "BR3"});
        t.order = r_.chance(8) ? QString() : QString::number(r_.pick(1, 99999999));
        // Order numbers of 19 and 20 digits, past what a 64-bit integer holds.
        if (r_.chance(8)) t.order = QString::number(r_.pick(1, 9)) + QString::number(index).rightJustified(18 + r_.pick(0, 1), '0');
        t.ctcl = r_.among(kCtcl);
        // The terminal known by its CTCL id trades often on the member's own account, often from that id.
        if (t.user == kCtclUser) {
            if (r_.chance(50)) t.client = kTmid;
            if (r_.chance(40)) t.ctcl = r_.among(std::vector<QString>{"47", " 47 ", "4711", "47G1"});
        }
        const bool padded = r_.chance(15);
        switch (kind_) {
        case Kind::CsvFile:
            t.instrument = r_.chance(12) ? "OPTCOM" : "FUTCOM";
            if (padded) t.symbol = " " + t.symbol + " ";
            break;
        case Kind::TextFile: {
            // The trade number in "-" pieces: the second to fourth joined, a leading piece of 0 included.
            const QString a = r_.chance(20) ? "0" : QString::number(r_.pick(1, 99));
            const QString b = QString::number(r_.pick(0, 999));
            const QString c = QString::number(index).rightJustified(4, '0');
            t.tradeNoText = "X-" + a + "-" + b + "-" + c + (r_.chance(20) ? "-9" : "");
            t.tradeNo = number(a + b + c);
            t.client =
                r_.among(std::vector<QString>{"c100 ", " C200", "C300", "zz9", "OWN", "own", "U1", "U2", "NOACC", "s100"});
            t.buy = r_.chance(50);
            t.sideText = r_.among(t.buy ? std::vector<QString>{"B", "Buy", "BUY"} : std::vector<QString>{"S", "Sell"});
            // With a valid-terminal list a line must write the branch code it is told by.
            t.fields = o_.validTerminals || r_.chance(30) ? 14 : 9;
            break;
        }
        case Kind::TextM: {
            const int pick = r_.pick(1, 100);
            t.instrument = pick <= 75 ? "FUTCOM" : pick <= 90 ? "OPTCOM" : "FUTIDX";
            if (t.instrument == "OPTCOM") {
                t.strike = r_.among(std::vector<QString>{"16000", "16000.5", "27000.25", ""});
                t.optionType = r_.among(std::vector<QString>{"CE", "PE", ""});
            }
            if (padded) t.symbol = " " + t.symbol;
            break;
        }
        case Kind::Bfx: {
            const int pick = r_.pick(1, 100);
            t.instrument = pick <= 60 ? "FUTCOM" : pick <= 75 ? "FUTCUR" : pick <= 90 ? "FUTIDX" : "FUTSTK";
            if (r_.chance(20)) t.expiryText = t.expiryText.toLower();
            if (padded) t.symbol = t.symbol + "  ";
            break;
        }
        case Kind::NcdexText:
            t.instrument = r_.chance(12) ? "OPTCOM" : "FUTCOM";
            t.status = r_.among(std::vector<QString>{"11", " 11", "12"});
            if (padded) t.symbol = " " + t.symbol + " ";
            break;
        case Kind::Cme:
            t.tradeNo = "1111";
            t.client = r_.among(std::vector<QString>{"C100", "C200", "C300", "NOACC"});
            t.legs[0].client = r_.among(std::vector<QString>{"CP1", "CP2", ""});  // the counterparty
            t.legs[0].order = r_.among(std::vector<QString>{"desk one", "N", "", "late fill"});  // the remark
            t.sideText = t.buy ? "B" : "S";
            t.expiryText = r_.chance(20) ? t.expiry.toString("dd-MMM-yyyy") : t.expiry.toString("dd-MM-yyyy");
            t.fields = r_.chance(20) ? 1 : 0;  // fields written in double quotes
            break;
        case Kind::NewCsvR:
            t.instrument = r_.chance(12) ? "OPTCOM" : "FUTCOM";
            t.expiryText = r_.chance(25) ? t.expiry.toString("dd-MMM-yy") : t.expiry.toString("dd-MM-yy");
            break;
        case Kind::NewCsv:
            t.tradeNo = "111111";
            t.legs[0].branch = r_.among(std::vector<QString>{"", "DGCX", "DGCX", "NDF"});  // the line's exchange
            t.dateText = r_.chance(30) ? t.date.toString("dd/MM/yyyy") : t.date.toString("dd-MM-yyyy");
            break;
        case Kind::OldNcdex:
        case Kind::NcdexCsv: {
            t.tradeNoText = "NCDX0000" + t.tradeNo;
            t.instrument = r_.chance(20) ? "OPTCOM" : "FUTCOM";
            t.strike = t.instrument == "OPTCOM" ? r_.among(std::vector<QString>{"2100", "2100.5", ""}) : QString();
            t.optionType = t.instrument == "OPTCOM" ? r_.among(std::vector<QString>{"CE", "PE"}) : QString("FX");
            const int sides = r_.pick(1, 3);  // 1 purchase, 2 sale, 3 both
            for (int s = 0; s < 2; ++s) {
                GeneratedLeg& l = t.legs[s];
                l.on = (sides & (1 << s)) != 0;
                l.user = r_.among(kUsers);
                l.order = r_.chance(8) ? QString() : QString::number(r_.pick(1, 99999999));
                l.client = r_.among(std::vector<QString>{"C100", "C200", "ZZ9", "C300", "S100"});
                l.type = r_.chance(25) ? "P" : "C";
                l.branch = r_.among(std::vector<QString>{"BR1", "BR2", ""});
            }
            break;
        }
        }
        return t;
    }

    SeededRandom& random() { return r_; }

private:
    Kind kind_;
    Options o_;
    SeededRandom r_;
};

// The line the layout writes for the trade.
QStringList fieldsOf(Kind k, const Trade& t) {
    QStringList f;
    switch (k) {
    case Kind::CsvFile:
    case Kind::NewCsvR: {
        // The same fields; the date and time written "15 JAN 2010 10:15:32" in the Csv File, "15-01-2010 10:15:32"
        // in New Csv-R.
        const bool csvFile = k == Kind::CsvFile;
        f = QStringList(26);
        f[0] = t.tradeNoText; f[1] = "A"; f[2] = "B"; f[3] = t.instrument; f[4] = t.symbol; f[5] = t.expiryText;
        f[12] = kTmid; f[13] = t.user; f[14] = t.sideText; f[15] = t.qtyText; f[16] = t.priceText;
        f[18] = t.client; f[23] = dateTimeText(t.date, t.time, csvFile ? " " : "-", csvFile); f[24] = t.order;
        f[25] = t.ctcl;
        break;
    }
    case Kind::TextFile:
        f = QStringList(t.fields);
        f[0] = t.symbol + "-" + t.expiry.toString("yyyyMMdd"); f[1] = t.sideText; f[2] = t.priceText;
        f[3] = t.qtyText; f[4] = t.tradeNoText; f[6] = t.client;
        f[8] = t.date.toString("MM-dd-yyyy") + " " + t.time;
        if (t.fields > 13) f[13] = t.branch;
        break;
    case Kind::TextM:
        f = QStringList(26);
        f[0] = t.tradeNoText; f[3] = t.instrument; f[4] = t.symbol; f[5] = t.expiryText; f[6] = t.strike;
        f[7] = t.optionType; f[12] = t.branch; f[13] = t.user; f[14] = t.sideText; f[15] = t.qtyText;
        f[16] = t.priceText; f[18] = t.client; f[19] = kTmid;
        f[23] = dateTimeText(t.date, "", "-", false).trimmed(); f[24] = dateTimeText(t.date, t.time, "-", false);
        f[25] = t.order;
        break;
    case Kind::Bfx:
        f = QStringList(29);
        f[0] = t.tradeNoText; f[3] = t.instrument; f[4] = t.symbol; f[5] = t.expiryText; f[13] = t.user;
        f[15] = t.sideText; f[16] = t.qtyText; f[17] = t.priceText; f[19] = t.client; f[22] = kTmid;
        f[23] = dateTimeText(t.date, "09:00:00", " ", true); f[24] = dateTimeText(t.date, t.time, " ", true);
        f[26] = t.order; f[28] = t.ctcl;
        break;
    case Kind::NcdexText:
        f = QStringList(24);
        f[0] = t.tradeNoText; f[1] = t.status; f[2] = t.instrument; f[3] = t.symbol; f[4] = t.expiryText;
        f[11] = t.user; f[13] = t.sideText; f[14] = t.qtyText; f[15] = t.priceText; f[17] = t.client;
        f[18] = kTmid; f[21] = dateTimeText(t.date, "", " ", true).trimmed();
        f[22] = dateTimeText(t.date, t.time, " ", true); f[23] = t.order;
        break;
    case Kind::Cme: {
        f = QStringList{t.date.toString("dd-MM-yyyy"), " " + t.qtyText + " ", t.sideText, t.symbol, t.expiryText,
                        t.priceText, t.client, t.legs[0].client, t.legs[0].order};
        if (t.fields == 1)
            for (QString& field : f) field = "\"" + field + "\"";
        break;
    }
    case Kind::NewCsv:
        f = QStringList(15);
        f[0] = t.dateText; f[4] = t.user; f[5] = t.legs[0].branch;
        f[7] = "FUT " + t.symbol + " " + t.expiry.toString("yyMM");
        f[9] = (t.buy ? "" : "-") + t.qtyText; f[12] = t.priceText;
        break;
    case Kind::OldNcdex:
    case Kind::NcdexCsv: {
        f = QStringList(k == Kind::OldNcdex ? 36 : 42);
        const QString day = twoDigits(t.date.day()) + "-" + monthName(t.date.month()) + "-" + QString::number(t.date.year());
        f[0] = t.tradeNoText; f[1] = day; f[4] = t.instrument; f[5] = t.symbol;
        f[6] = twoDigits(t.expiry.day()) + "-" + monthName(t.expiry.month()) + "-" + QString::number(t.expiry.year());
        f[7] = t.strike; f[8] = t.optionType; f[12] = t.priceText; f[13] = day + " " + t.time; f[14] = t.qtyText;
        const int marker[] = {10, 11}, branch[] = {16, 19}, user[] = {30, 31}, order[] = {32, 33},
                  client[] = {34, 35}, type[] = {40, 41};
        for (int s = 0; s < 2; ++s) {
            const GeneratedLeg& l = t.legs[s];
            if (!l.on) continue;
            f[marker[s]] = s == 0 ? "B" : "S";
            f[branch[s]] = l.branch; f[user[s]] = l.user; f[order[s]] = l.order; f[client[s]] = l.client;
            if (k == Kind::NcdexCsv) f[type[s]] = l.type;
        }
        break;
    }
    }
    return f;
}

// "CTCL Id Wise": the id from its first capital G, 9 characters, or else its first 2.
QString generatedCtclIdWise(const QString& id) {
    const qsizetype g = id.indexOf('G');
    return g >= 0 ? id.mid(g, 9) : id.left(2);
}

// The client of a staged trade after the pipeline's client steps, as each layout's steps give it; `ctcl` is the
// trade's CTCL id as staged.
QString clientOf(Kind k, const Options& o, const QString& exchange, const QString& user, const QString& code,
                 const QString& tmid, const QString& ctcl) {
    const bool mapped = user == kMappedUser;
    // U2's one row carries a CTCL id: it gives no client of its own where the steps take the row without one.
    const bool byCtcl = user == kCtclUser;
    const bool pro = code == tmid;
    // The file's code by the import basis: an account ("Actual") or an account's short code on the exchange.
    const auto isAccount = [&](const QString& c) {
        return o.shortBasis ? kShortCodes.contains(c) : kGeneratedAccounts.contains(c);
    };
    const auto account = [&](const QString& c) { return o.shortBasis ? kShortCodes.value(c) : c; };
    switch (k) {
    case Kind::CsvFile:  // the terminal's client, else the code when an account; pro without terminal: Pro Code
        if (mapped) return "CL1";
        // A pro trade of the whole CTCL id (cut first with "CTCL Id Wise") takes its pro client.
        if (byCtcl) return pro && (o.ctclIdWise ? generatedCtclIdWise(ctcl) : ctcl) == "47" ? "PC2" : kNull;
        if (isAccount(code)) return account(code);
        return pro && exchange == "DGCX" ? "PRO" : kNull;
    case Kind::TextFile:  // the user id is the file's client code; "OWN" is the member's own
        if (mapped) return "CL1";
        if (isAccount(code)) return account(code);
        // A client still without code takes its file code when that is an account, whatever the basis.
        if (kGeneratedAccounts.contains(code)) return code;
        return code == "OWN" ? "PRO" : kNull;
    case Kind::TextM:
    case Kind::NcdexText:  // a pro trade takes its terminal's pro client, or the Pro Code, whatever client it had
        if (pro) return mapped ? "PC1" : byCtcl ? "PC2" : "PRO";
        if (mapped) return "CL1";
        if (byCtcl) return "CL2";
        return isAccount(code) ? account(code) : kNull;
    case Kind::Bfx:  // every trade is in the pro steps: without client and terminal row, the Pro Code
        if (mapped) return "CL1";
        // The terminal's row of the trade's first six CTCL characters; else, without a row lacking a CTCL id, the
        // Pro Code.
        if (byCtcl) return ctcl.left(6) == "47" ? "PC2" : "PRO";
        return isAccount(code) ? account(code) : "PRO";
    case Kind::NewCsvR:  // a pro trade whose terminal has no row takes the Pro Code whatever client it had
        if (mapped) return "CL1";
        if (byCtcl) return pro && ctcl.left(2) == "47" ? "PC2" : kNull;  // the trade's first two CTCL characters
        if (pro) return "PRO";
        return isAccount(code) ? account(code) : kNull;
    case Kind::Cme:  // the file's code when it is an account, whatever the basis
    case Kind::OldNcdex:
        return kGeneratedAccounts.contains(code) ? code : kNull;
    case Kind::NewCsv:  // no client code in the file: only a mapped terminal gives one
        return mapped ? "CL1" : kNull;
    case Kind::NcdexCsv:
        break;
    }
    return kNull;
}

// The client rows the trade books, and the legs the valid-terminal list refuses that count as rejects.
struct GeneratedBooked {
    std::vector<Expected> rows;
    int refusedRejects = 0;
};

GeneratedBooked booked(Kind k, const Options& o, const GeneratedLayout& layout, const Trade& t,
              const QHash<QString, QString>& multipliers, const QHash<QString, QDate>& monthExpiries) {
    Expected e;
    e["TRADENO"] = t.tradeNo;
    e["TRADE_DATE"] = generatedIso(t.date);
    e["EXCHANGE"] = layout.exchange;
    e["TRADE_TIME"] = t.time;
    e["INSTRUMENT_TYPE"] = t.instrument;
    e["SYMBOL"] = t.symbol.trimmed();
    e["EXPIRYDATE"] = generatedIso(t.expiry);
    e["STRIKEPRICE"] = "0";
    e["OPTIONTYPE"] = "FX";
    e["TRN_QTY"] = signedQty(t, t.buy);
    e["TRADEPRICE"] = number(t.priceText);
    e["NETPRICE"] = e["TRADEPRICE"];
    // No brokerage yet: the import leaves it to the recalculation.
    e["TRN_BROK"] = "0";
    e["BROKROUND"] = "0";
    e["TRADESTATUS"] = "11";
    e["BOOKTYPE"] = "RL";
    e["BOOKTYPENAME"] = "RL";
    e["MKT_TYPE"] = "01";
    e["OPENCLOSFLAG"] = "OPEN";
    e["USERID"] = orNull(t.user.trimmed());
    e["ORGCLIENTID"] = orNull(t.client.trimmed());
    e["ORDERNO"] = t.order.trimmed().isEmpty() ? QString(kNull) : number(t.order);
    e["MULTI1"] = "1";
    e["MULTI2"] = "1";
    e["TMID"] = kTmid;
    const QString name = t.instrument + t.symbol.trimmed() + t.expiryText.trimmed();
    e["SECURITYNAME"] = name;
    GeneratedBooked out;
    // A line whose terminal (or branch) code is not on the exchange's list is passed over uncounted.
    const auto refused = [&](const QString& code) { return o.validTerminals && !kGeneratedValidCodes.contains(code); };
    switch (k) {
    case Kind::CsvFile:
        // The list applies only where DGCX keeps one.
        if (t.instrument != "FUTCOM" || (refused(t.user) && QString(layout.exchange) == "DGCX")) return {};
        break;
    case Kind::TextFile: {
        if (refused(t.branch)) return {};
        const QString code = t.client.trimmed().toUpper();
        e["USERID"] = code;
        e["ORGCLIENTID"] = code;
        e["ORDERNO"] = "1";
        e.erase("TMID");
        e["TRN_QTY"] = signedQty(t, t.buy);
        // Named with its expiry whatever the symbol's length (an intended change: a symbol of eight letters kept
        // no expiry and found no contract in the master).
        e["SECURITYNAME"] = "FUTCOM" + t.symbol + generatedDdmonyyyy(t.expiry);
        break;
    }
    case Kind::TextM:
        if ((t.instrument != "FUTCOM" && t.instrument != "OPTCOM") || refused(t.branch)) return {};
        e["STRIKEPRICE"] = t.strike.isEmpty() ? "0" : number(t.strike);
        e["OPTIONTYPE"] = t.optionType.isEmpty() ? "FX" : t.optionType;
        e["BUYSELLIND"] = t.sideText;
        break;
    case Kind::Bfx:
        if (t.instrument == "FUTSTK" || refused(t.user)) return {};
        e["SECURITYNAME"] = name.toUpper();
        e["CTCLID"] = ctclOf(t.ctcl);
        break;
    case Kind::NcdexText:
        if (t.instrument != "FUTCOM" || refused(t.user)) return {};
        e["TRADESTATUS"] = t.status.trimmed();
        e["BUYSELLIND"] = t.sideText;
        e.erase("MULTI1");
        e.erase("MULTI2");
        break;
    case Kind::Cme:
        // Only the lines of the window's day are trades.
        if (t.date != kGeneratedDay) return {};
        e.erase("MULTI1");
        e.erase("MULTI2");
        e.erase("TMID");
        e["TRADE_TIME"] = kNull;
        e["ORDERNO"] = kNull;
        e["USERID"] = t.client;
        e["SECURITYNAME"] = "FUTCOM" + t.symbol + generatedDdmonyyyy(t.expiry);
        e["REVCODE"] = orNull(t.legs[0].client);
        e["REMARK"] = orNull(t.legs[0].order);
        break;
    case Kind::NewCsvR:
        if (t.instrument != "FUTCOM" || refused(t.user)) return {};
        // Every trade takes the window's day; the contract name is completed from the expiry.
        e["TRADE_DATE"] = generatedIso(kGeneratedDay);
        e["SECURITYNAME"] = "FUTCOM" + t.symbol.trimmed() + generatedDdmonyyyy(t.expiry);
        break;
    case Kind::NewCsv: {
        if (t.date != kGeneratedDay || t.legs[0].branch == "NDF") return {};
        e["TRADENO"] = "111111";
        e["TRADE_TIME"] = kNull;
        e["ORDERNO"] = kNull;
        e["ORGCLIENTID"] = kNull;
        e.erase("TMID");
        // The expiry is the master's contract of the symbol in the month the line names.
        const QString month = t.symbol + " " + t.expiry.toString("yyMM");
        const QDate expiry = monthExpiries.value(month);
        e["EXPIRYDATE"] = expiry.isValid() ? generatedIso(expiry) : QString(kNull);
        e["SECURITYNAME"] = "FUTCOM" + t.symbol + (expiry.isValid() ? generatedDdmonyyyy(expiry) : QString());
        break;
    }
    case Kind::OldNcdex:
    case Kind::NcdexCsv: {
        e.erase("MULTI1");
        e.erase("MULTI2");
        e.erase("TMID");
        e["STRIKEPRICE"] = t.strike.isEmpty() ? "0" : number(t.strike);
        e["OPTIONTYPE"] = t.optionType;
        e["SECURITYNAME"] = t.instrument + t.symbol + generatedDdmonyyyy(t.expiry);
        for (int s = 0; s < 2; ++s) {
            const GeneratedLeg& l = t.legs[s];
            if (!l.on) continue;
            if (refused(l.user)) {
                // A sale leg the list refuses is counted a reject; a purchase leg nowhere (and in the older
                // file no side).
                if (s == 1 && k == Kind::NcdexCsv) ++out.refusedRejects;
                continue;
            }
            Expected leg = e;
            leg["TRN_QTY"] = signedQty(t, s == 0);
            leg["BRANCHID"] = orNull(l.branch);
            leg["USERID"] = l.user;
            leg["ORDERNO"] = l.order.isEmpty() ? QString(kNull) : number(l.order);
            leg["ORGCLIENTID"] = l.client;
            if (k == Kind::OldNcdex) {
                // Straight into the book: the side's client id when it is an account; no status, multiplier,
                // brokerage; the time as the field writes it after the date.
                leg["CLIENTCODE"] = clientOf(k, o, layout.exchange, l.user, l.client, {}, {});
                leg["TRADESTATUS"] = kNull;
                leg["TRN_BROK"] = kNull;
                leg["BROKROUND"] = kNull;
                leg["TRADE_TIME"] = " " + t.time;
                out.rows.push_back(leg);
                continue;
            }
            if (l.type == "P")
                leg["CLIENTCODE"] = l.user == kMappedUser ? "PC1" : l.user == kCtclUser ? "PC2" : "PRO";
            else
                leg["CLIENTCODE"] = l.user == kMappedUser ? "CL1"
                                    : l.user == kCtclUser   ? "CL2"
                                    : o.shortBasis          ? kShortCodes.value(l.client, kNull)
                                    : kGeneratedAccounts.contains(l.client) ? l.client
                                                                  : QString(kNull);
            leg["MULTIPLIER"] = multipliers.value(leg["SECURITYNAME"], kNull);
            out.rows.push_back(leg);
        }
        return out;
    }
    }
    e["CLIENTCODE"] = clientOf(k, o, layout.exchange, e["USERID"], e["ORGCLIENTID"], kTmid, ctclOf(t.ctcl));
    e["MULTIPLIER"] = multipliers.value(e["SECURITYNAME"], kNull);
    out.rows.push_back(e);
    return out;
}

// The mirror of a client row: under the clearing account, the quantity negated, no brokerage, the side turned.
Expected mirrorOf(const Expected& e) {
    Expected m = e;
    // A CME trade's mirror stands under its counterparty.
    m["CLIENTCODE"] = e.at("EXCHANGE") == "CME" ? e.at("REVCODE") : QString("CLR");
    m["TRN_QTY"] = exact(-Decimal::fromText(e.at("TRN_QTY")));
    m["TRN_BROK"] = "0";
    m["BROKROUND"] = "0";
    if (m.count("BUYSELLIND")) m["BUYSELLIND"] = m["BUYSELLIND"] == "1" ? "2" : "1";
    return m;
}

// The staging row of a client row: the columns the book does not carry besides the booked ones.
Expected stagedOf(Kind k, const Options& o, const Trade& t, const Expected& e) {
    Expected s = e;
    s["IMP_FLAG"] = "Y";
    // The CME rows too are staged "NN", which the book does not take; New Csv stages none.
    s["BROKFLAG"] = k == Kind::NewCsv ? kNull : "NN";
    s.erase("CTCLID");
    if (k == Kind::CsvFile || k == Kind::TextFile || k == Kind::Bfx || k == Kind::NewCsvR) s["UNIT"] = e.at("TRN_QTY");
    if (k == Kind::CsvFile || k == Kind::Bfx || k == Kind::NewCsvR) s["CTCLID"] = ctclOf(t.ctcl);
    // The BFX reader does not cut its ids.
    if (k == Kind::CsvFile && o.ctclIdWise) s["CTCLID"] = generatedCtclIdWise(s["CTCLID"]);
    return s;
}

// A taken line made unreadable four ways: a price that is no number, a day that is none, a line cut short, a side
// (or NCDEX client type) the layout has no code for.
QString spoiled(Kind k, QStringList f, int how) {
    struct At {
        int price, date, side;
        const char* badDate;
        const char* badSide;
    };
    At at{};
    switch (k) {
    case Kind::CsvFile: at = {16, 23, 14, "32 JAN 2010 10:00:00", "3"}; break;
    case Kind::TextFile: at = {2, 8, 1, "13-32-2010 10:00:00", "X"}; break;
    case Kind::TextM: at = {16, 23, 14, "32-01-2010", "3"}; break;
    case Kind::Bfx: at = {17, 24, 15, "32 JAN 2010 10:00:00", "3"}; break;
    case Kind::NcdexText: at = {15, 21, 13, "32 JAN 2010", "3"}; break;
    case Kind::NcdexCsv: at = {12, 1, 40, "32-JAN-2010", "Q"}; break;
    case Kind::Cme: at = {5, 0, 2, "32-01-2010", "X"}; break;
    case Kind::NewCsvR: at = {16, 5, 14, "32-01-10", "3"}; break;
    case Kind::NewCsv: at = {12, 0, 7, "32-01-2010", "FUT GOLD"}; break;  // a contract without its month
    case Kind::OldNcdex: at = {12, 1, 14, "32-JAN-2010", "x"}; break;      // a quantity that is no number
    }
    if (k == Kind::NcdexCsv && how == 3) f[10] = "B";
    switch (how) {
    case 0: f[at.price] = "12a"; break;
    case 1: f[at.date] = at.badDate; break;
    case 2: f = f.mid(0, 5); break;
    case 3: f[at.side] = at.badSide; break;
    case 4: f[at.price] = "16500.12345"; break;  // more places than the book keeps
    }
    return f.join(',');
}

struct GeneratedFile {
    QByteArray text;
    std::vector<Expected> clientRows;  // booked, in no order
    std::vector<Expected> stagingRows;
    int staged = 0, rejected = 0;
    std::vector<int> takenLines;       // line numbers (from 1) of lines the layout takes
    std::vector<QStringList> takenFields;
};

// The contracts of the masters: multipliers by contract name (kNull: none), and the New Csv expiries by symbol and
// month ("GOLD 1002").
struct Contracts {
    QHash<QString, QString> multipliers;
    QHash<QString, QDate> monthExpiries;
};

GeneratedFile generate(const GeneratedLayout& layout, const Options& o, Generator& g, Contracts& contracts, int lines,
                       int firstIndex) {
    QHash<QString, QString>& multipliers = contracts.multipliers;
    GeneratedFile out;
    std::vector<QString> written;
    std::vector<GeneratedBooked> bookedOf;
    std::vector<Trade> trades;
    const auto take = [&](const Trade& t, const GeneratedBooked& b) {
        for (const Expected& e : b.rows) {
            out.clientRows.push_back(e);
            out.stagingRows.push_back(stagedOf(layout.kind, o, t, e));
        }
        out.staged += static_cast<int>(b.rows.size());
        out.rejected += b.refusedRejects;
    };
    for (int i = 0; i < lines; ++i) {
        // A repeat of an earlier line the layout took, now and then.
        if (!out.takenLines.empty() && g.random().chance(8)) {
            const int pick = g.random().pick(0, static_cast<int>(out.takenLines.size()) - 1);
            const size_t from = static_cast<size_t>(out.takenLines[static_cast<size_t>(pick)] - 1);
            written.push_back(written[from]);
            const GeneratedBooked& again = bookedOf[from];
            if (repeatsAreTrades(layout.kind)) {
                take(trades[from], again);
            } else {
                out.rejected += static_cast<int>(again.rows.size()) + again.refusedRejects;
            }
            bookedOf.push_back({});
            trades.push_back(trades[from]);
            continue;
        }
        Trade t = g.next(firstIndex + i, i == 0);
        if (layout.kind == Kind::NewCsv) {
            // A month's contract is settled at first sight: in the master with its expiry, or missing.
            const QString month = t.symbol + " " + t.expiry.toString("yyMM");
            if (!contracts.monthExpiries.contains(month))
                contracts.monthExpiries.insert(month, g.random().chance(75) ? t.expiry : QDate());
            if (contracts.monthExpiries.value(month).isValid()) t.expiry = contracts.monthExpiries.value(month);
        }
        for (const QString& name : {t.instrument + t.symbol.trimmed() + t.expiryText.trimmed(),
                                    (t.instrument + t.symbol.trimmed() + t.expiryText.trimmed()).toUpper(),
                                    t.instrument + t.symbol.trimmed() + generatedDdmonyyyy(t.expiry)})
            // Settled at first sight, so that no later trade changes an earlier one's contract.
            // Every CME contract must stand in the master.
            if (!multipliers.contains(name))
                multipliers.insert(name, layout.kind == Kind::Cme || g.random().chance(75) ? g.random().among(kGeneratedMultipliers) : QString(kNull));
        const QStringList f = fieldsOf(layout.kind, t);
        written.push_back(f.join(','));
        const GeneratedBooked b = booked(layout.kind, o, layout, t, multipliers, contracts.monthExpiries);
        if (!b.rows.empty()) {
            out.takenLines.push_back(i + 1);
            out.takenFields.push_back(f);
        }
        take(t, b);
        bookedOf.push_back(b);
        trades.push_back(t);
    }
    for (const QString& l : written) out.text += l.toLatin1() + "\r\n";
    return out;
}

void addMasters(TestCompany& c, const GeneratedLayout& layout, const Options& o, const Contracts& contracts) {
    const QHash<QString, QString>& multipliers = contracts.multipliers;
    addExchange(c, layout.exchange, "CLR", "PRO");
    for (const QString& code : kGeneratedAccounts) addAccount(c, code);
    for (auto it = kShortCodes.begin(); it != kShortCodes.end(); ++it)
        addClientSettings(c, it.value(), layout.exchange, it.key());
    addClientSettings(c, "C300", layout.exchange, {}, "N");  // disabled
    if (o.validTerminals)
        for (const QString& code : kGeneratedValidCodes) addTerminal(c, layout.exchange, code, {}, {}, {}, "A");
    for (const char* code : {"CL1", "PC1", "CL2", "PC2"}) addAccount(c, code);
    addTerminal(c, layout.exchange, kMappedUser, "CL1", "PC1");
    addTerminal(c, layout.exchange, kCtclUser, "CL2", "PC2", "47");
    if (layout.kind == Kind::Cme) {
        // The CME run finds its contracts by symbol and expiry and its clients by their settings on CME.
        for (const QString& symbol : kSymbols)
            for (const QDate& expiry : kGeneratedExpiries)
                c.db().exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, "
                            "COMULTIPLIER) VALUES ('CME', $1::text, $2::text, $3::date, $4::numeric)",
                            {"FUTCOM" + symbol + generatedDdmonyyyy(expiry), symbol, expiry,
                             multipliers.value("FUTCOM" + symbol + generatedDdmonyyyy(expiry), "1")});
        addClientSettings(c, "NOACC", "CME");
        addAccount(c, "CP1");
        return;
    }
    if (layout.kind == Kind::NewCsv) {
        for (auto it = contracts.monthExpiries.begin(); it != contracts.monthExpiries.end(); ++it) {
            if (!it.value().isValid()) continue;
            const QString symbol = it.key().section(' ', 0, 0);
            const QString name = "FUTCOM" + symbol + generatedDdmonyyyy(it.value());
            const QString multiplier = multipliers.value(name, kNull);
            c.db().exec("INSERT INTO " + c.table("COCONTRACTS") + " (EXCHANGE, CONTNAME, SYMBOL, EXPIRYDATE, "
                        "COMULTIPLIER) VALUES ('DGCX', $1::text, $2::text, $3::date, $4::numeric)",
                        {name, symbol, it.value(), multiplier == kNull ? QVariant() : QVariant(multiplier)});
        }
        return;
    }
    for (auto it = multipliers.begin(); it != multipliers.end(); ++it)
        if (it.value() != kNull) addContractRow(c, layout.exchange, it.key(), it.value());
}

QStringList texts(const std::vector<Expected>& rows, const QStringList& columns) {
    QStringList out;
    for (const Expected& e : rows) out << rowText(e, columns);
    std::sort(out.begin(), out.end());
    return out;
}

// The first rows where the two sorted lists part, both shown.
void expectSameRows(const QStringList& expected, const QStringList& actual, const QString& what) {
    EXPECT_EQ(expected.size(), actual.size()) << what.toStdString();
    int shown = 0;
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()) && shown < 4; ++i)
        if (expected.value(i) != actual.value(i)) {
            ADD_FAILURE() << what.toStdString() << " row " << i << "\n expected: " << expected.value(i).toStdString()
                          << "\n   stored: " << actual.value(i).toStdString();
            ++shown;
        }
}

trades::ImportResult importText(TestCompany& c, QTemporaryDir& dir, const GeneratedLayout& layout, const Options& o,
                                const QString& name, const QByteArray& text) {
    trades::ImportRequest r = request(layout.exchange, "15-01-2010", layout.fileType, {});
    r.actual = !o.shortBasis;
    r.ctclIdWise = o.ctclIdWise;
    r.file = writeTempFile(dir, name, text);
    return runImport(c, r);
}

class GeneratedTradeFiles : public ::testing::TestWithParam<GeneratedLayout> {};

TEST_P(GeneratedTradeFiles, BookEveryTradeWithItsMirrorAsTheLayoutReads) {
    const GeneratedLayout& layout = GetParam();
    for (int pass = 0; pass < 3; ++pass) {
        const unsigned seed = kSeeds[pass];
        const Options& o = kPasses[pass];
        SCOPED_TRACE(QString("%1, seed %2, short %3, CTCL Id Wise %4, valid terminals %5")
                         .arg(layout.name).arg(seed).arg(o.shortBasis).arg(o.ctclIdWise).arg(o.validTerminals)
                         .toStdString());
        Generator g(layout.kind, seed, o);
        Contracts contracts;
        const GeneratedFile file = generate(layout, o, g, contracts, 120, 0);
        const GeneratedFile later = generate(layout, o, g, contracts, 40, 1000);
        TestCompany c;
        addMasters(c, layout, o, contracts);
        QTemporaryDir dir;

        const trades::ImportResult run = importText(c, dir, layout, o, "day.txt", file.text);
        ASSERT_TRUE(run.completed) << run.message.toStdString() << "\n" << run.lineErrors.join("\n").toStdString();
        EXPECT_EQ(run.staged, file.staged);
        EXPECT_EQ(run.rejected, file.rejected);
        // Every client row, numbered before the run's mirror rows.
        std::vector<Expected> mirrors;
        if (hasMirrors(layout.kind))
            for (const Expected& e : file.clientRows) mirrors.push_back(mirrorOf(e));
        QStringList book = storedRows(c, "COTRNMAST", kColumns, true);
        const qsizetype clients = static_cast<qsizetype>(file.clientRows.size());
        QStringList clientPart = book.mid(0, clients), mirrorPart = book.mid(clients);
        std::sort(clientPart.begin(), clientPart.end());
        std::sort(mirrorPart.begin(), mirrorPart.end());
        expectSameRows(texts(file.clientRows, kColumns), clientPart, "client rows");
        expectSameRows(texts(mirrors, kColumns), mirrorPart, "mirror rows");
        if (*layout.staging)
            expectSameRows(texts(file.stagingRows, kStagingColumns), storedRows(c, layout.staging, kStagingColumns),
                           "staging");
        // What the run lists beside: the trades left without client, the disabled clients among the day's staged
        // rows (C300), and the contracts the master lacks.
        const auto without = [](const std::vector<Expected>& rows) {
            return static_cast<int>(std::count_if(rows.begin(), rows.end(),
                                                  [](const Expected& e) { return e.at("CLIENTCODE") == kNull; }));
        };
        EXPECT_EQ(run.withoutClient, without(file.clientRows));
        const auto disabled = [](const std::vector<Expected>& rows) {
            const bool any = std::any_of(rows.begin(), rows.end(), [](const Expected& e) { return e.at("CLIENTCODE") == "C300"; });
            return any ? QString("C300") : QString();
        };
        if (listsDisabledClients(layout.kind)) {
            EXPECT_EQ(run.disabledClients.join(' ').toStdString(), disabled(file.stagingRows).toStdString());
        } else {
            EXPECT_TRUE(run.disabledClients.isEmpty());
        }
        if (layout.kind == Kind::NewCsvR) {
            QStringList missing, listed;
            for (const Expected& e : file.stagingRows)
                if (e.at("MULTIPLIER") == kNull && !missing.contains(e.at("SECURITYNAME"))) missing << e.at("SECURITYNAME");
            for (const auto& m : run.missingContracts) listed << m.contract;
            std::sort(missing.begin(), missing.end());
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(listed.join(' ').toStdString(), missing.join(' ').toStdString());
        }

        // The same file again books nothing.
        const long long bookRowsBefore = rowCount(c, "COTRNMAST");
        const trades::ImportResult again = importText(c, dir, layout, o, "again.txt", file.text);
        EXPECT_TRUE(again.completed) << again.message.toStdString();
        EXPECT_EQ(rowCount(c, "COTRNMAST"), bookRowsBefore);
        EXPECT_EQ(again.staged, 0);
        // Where the layout tells repeats by their trades, each is counted under "Reject Records".
        if (!repeatsAreTrades(layout.kind)) {
            EXPECT_EQ(again.rejected, file.staged + file.rejected);
        }

        // A later file with one unreadable line is refused with that line, nothing of it booked.
        const int how = (pass + static_cast<int>(layout.kind)) % 5;
        const size_t pick = later.takenLines.size() / 2;
        const int badLine = later.takenLines[pick];
        QList<QByteArray> lines = later.text.split('\n');
        lines[badLine - 1] = spoiled(layout.kind, later.takenFields[pick], how).toLatin1() + "\r";
        const trades::ImportResult bad = importText(c, dir, layout, o, "bad.txt", lines.join('\n'));
        EXPECT_FALSE(bad.completed) << "spoiled " << how << " at line " << badLine;
        const QString prefix = QString("Line %1:").arg(badLine);
        EXPECT_TRUE(std::any_of(bad.lineErrors.begin(), bad.lineErrors.end(),
                                [&](const QString& e) { return e.startsWith(prefix); }))
            << "spoiled " << how << ": " << bad.message.toStdString() << "\n" << bad.lineErrors.join("\n").toStdString();
        EXPECT_EQ(rowCount(c, "COTRNMAST"), bookRowsBefore);
        if (*layout.staging) {
            EXPECT_EQ(countedStagingRows(c, layout.staging), static_cast<long long>(file.stagingRows.size()));
        }

        // Without the unreadable line the later file books its trades beside the first.
        const trades::ImportResult good = importText(c, dir, layout, o, "later.txt", later.text);
        ASSERT_TRUE(good.completed) << good.message.toStdString() << "\n" << good.lineErrors.join("\n").toStdString();
        std::vector<Expected> both = file.clientRows;
        both.insert(both.end(), later.clientRows.begin(), later.clientRows.end());
        std::vector<Expected> withMirrors = both;
        if (hasMirrors(layout.kind))
            for (const Expected& e : both) withMirrors.push_back(mirrorOf(e));
        expectSameRows(texts(withMirrors, kColumns), storedRows(c, "COTRNMAST", kColumns), "book after the later file");
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GeneratedTradeFiles, ::testing::ValuesIn(kGeneratedLayouts),
                         [](const ::testing::TestParamInfo<GeneratedLayout>& info) {
                             QString n = info.param.name;
                             n.remove(' ').remove('-');
                             return n.toStdString();
                         });

}  // namespace
