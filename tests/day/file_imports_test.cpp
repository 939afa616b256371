// The file imports beside the trade and voucher imports, each run on a small file of its own: in a company database
// in LATIN1, and with the byte-order mark a spreadsheet's "CSV UTF-8" begins with.

#include "billing/bk03_posting.h"
#include "margins/additional_margin.h"
#include "margins/margin_import.h"
#include "masters/contract_import.h"
#include "platform/db.h"
#include "platform/session.h"
#include "prices/price_import.h"
#include "support/temp_files.h"
#include "support/test_company.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace tarvex {
namespace {

using test::TestCompany;

QByteArray fixtureBytes(const QString& name) {
    QFile f(QString(TARVEX_TESTS_DIR) + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// What every import here needs of the company: the price exchanges, the BK03 accounts and a year holding their day.
void prepare(TestCompany& c) {
    c.session().LoginUserId = "ADMIN";
    c.session().exchange = "MCX";
    c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE) VALUES ('BFX'), ('CME')");
    c.db().exec("UPDATE " + c.table("PARA") + " SET FINYRFROM = '2009-04-01', FINYRTO = '2024-03-31'");
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('HDFCBK', 'Bank'),"
                " ('MCXCLG', 'Clearing Bank')");
}

QString said(TestCompany& c, const Refusal& refusal) { return refusal.text + c.ui().texts().join('\n'); }

QString marginFile(TestCompany& c, const QString& exchange, const QString& path) {
    const auto done = margins::ImportMarginFile(c.session(), {.exchange = exchange, .tradeDate = "05-01-2010", .path = path});
    return done.refused() ? said(c, done.refusal()) : done.value().message;
}

QString addMarginFile(TestCompany& c, const QString& exchange, margins::AddMarginFormat format, const QString& path) {
    const auto done = margins::ImportAdditionalMargin(
        c.session(), {.exchange = exchange, .marginDate = QDate(2010, 1, 5), .path = path, .format = format,
                      .basis = margins::ImportBasis::Actual});
    return done.refused() ? said(c, done.refusal()) : done.value().message;
}

QString priceFile(TestCompany& c, PriceReader reader, const QString& exchange, const QString& path) {
    PriceImportRequest r;
    r.reader = reader;
    r.exchange = exchange;
    r.day = QDate(2010, 2, 5);
    r.path = path;
    ImportClosingPrices(c.session(), r);
    return c.ui().texts().join('\n');
}

// The lines it skips as the import window lists them, then what it said.
QString contractFile(TestCompany& c, const QString& path) {
    const ContractImportOutcome done = ImportContractFile(c.session(), "MCX", path);
    QStringList lines;
    for (const SkippedContractLine& line : done.skipped) lines << QString("%1: %2").arg(line.lineNo).arg(line.reason);
    return lines.join('\n') + (lines.isEmpty() ? "" : "\n") + c.ui().texts().join('\n');
}

QString bk03File(TestCompany& c, const QString& path) {
    const billing::Bk03End end = billing::PostBk03(
        c.session(), {"MCX", "01-02-2024", "02-02-2024", path, "HDFCBK", "MCXCLG", false}, [](const QString&) { return true; });
    return end.committed ? QString("posted") : end.message.text;
}

// An import, the table it writes and the rows of it a case compares.
struct Import {
    const char* table;
    const char* listed;  // a text of each row
    std::function<QString(TestCompany&, const QString& path)> run;
};

const Import kDgcxMargin{"FOMARGIN", "RECORDMIRROR", [](TestCompany& c, const QString& p) { return marginFile(c, "DGCX", p); }};
const Import kNcdexMargin{"FOMARGIN", "RECORDMIRROR", [](TestCompany& c, const QString& p) { return marginFile(c, "NCDEX", p); }};
const char* const kAddMarginRow = "concat_ws('|', INSTRUMENT_TYPE, SYMBOL, ACTUALCODE, MARGIN)";
const Import kMcxAddMargin{"ADDMARGIN", kAddMarginRow, [](TestCompany& c, const QString& p) {
                               return addMarginFile(c, "MCX", margins::AddMarginFormat::New, p);
                           }};
const Import kNcdexNewAddMargin{"ADDMARGIN", kAddMarginRow, [](TestCompany& c, const QString& p) {
                                    return addMarginFile(c, "NCDEX", margins::AddMarginFormat::New, p);
                                }};
const Import kNcdexOldAddMargin{"ADDMARGIN", kAddMarginRow, [](TestCompany& c, const QString& p) {
                                    return addMarginFile(c, "NCDEX", margins::AddMarginFormat::Old, p);
                                }};
const char* const kPriceRow = "concat_ws('|', CONTNAME, OPTIONTYPE, CLOSPRICE)";
Import priceImport(PriceReader reader, const char* exchange) {
    return {"CODAILYPRICE", kPriceRow, [=](TestCompany& c, const QString& p) { return priceFile(c, reader, exchange, p); }};
}
const Import kContracts{"COCONTRACTS", "concat_ws('|', CONTNAME, MKTLOT)", contractFile};
const Import kBk03{"PARTYTRN", "concat_ws('|', PARTY_CD, DEBIT, CREDIT, NARR)", bk03File};

QStringList rowsOf(TestCompany& c, const Import& import) {
    QStringList rows;
    for (const Row& r : c.db().rows(QString("SELECT %1 FROM %2 ORDER BY 1").arg(import.listed, c.table(import.table))))
        rows << r.text(0);
    return rows;
}

// A sound file of an import, and one place of it written with a character LATIN1 lacks (Windows-1252 bytes).
struct ImportCase {
    const char* name;
    Import import;
    const char* fileName;  // the NCDEX additional margin's name carries its date
    QByteArray file;
    const char* written;
    const char* altered;
    const char* refusal;  // what the import says of the altered file
    int kept;             // rows an import that skips a refused line writes of the others
};

std::vector<ImportCase> importCases() {
    const QByteArray contracts = "INSTRUMENT_TYPE,SYMBOL,EXPIRYDATE,COMULTIPLIER,MKTLOT\r\nFUTCOM,GOLD,05-02-2025,1,100\r\n"
                                 "FUTCOM,ZINC,05-02-2025,1,5000\r\n";
    return {
        // The seventh field is not read, but the row keeps the whole line.
        {"MG13 of DGCX", kDgcxMargin, "dgcx_mg13.csv", fixtureBytes("margins/fixtures/dgcx_mg13.csv"),
         "XYSHORT1,FUT,GOLD", "XYSHORT1,FUT,GOLD\x80",
         "Line 2: \"05-JAN-2010,DGCX,TM01,F,XYSHORT1,FUT,GOLD\u20ac,5,1,1,250.25\" holds the character \"\u20ac\" (U+20AC),"
         " which the company's database (LATIN1) cannot store\nNothing imported.",
         0},
        {"MG13 of NCDEX", kNcdexMargin, "NCDEX_MG13_1234_05012010.LIS",
         fixtureBytes("margins/fixtures/NCDEX_MG13_1234_05012010.LIS"), "SHORT1", "SH\x92RT1",
         "Line 2: \"05-01-2010,SH\u2019RT1,0,0,0,0\" holds the character \"\u2019\" (U+2019), which the company's database"
         " (LATIN1) cannot store\nNothing imported.",
         0},
        {"MCX additional margin", kMcxAddMargin, "addmargin.txt", fixtureBytes("margins/fixtures/addmargin.txt"),
         "05-01-2010,SILVER,", "05-01-2010,SILV\x80R,",
         "Line 2: \"SILV\u20acR\" holds the character \"\u20ac\" (U+20AC), which the company's database (LATIN1) cannot"
         " store\nNothing imported.",
         0},
        {"NCDEX additional margin", kNcdexNewAddMargin, "NCDEX_CAM10_12345_05012010.CSV",
         fixtureBytes("margins/fixtures/NCDEX_CAM10_12345_05012010.CSV"), "SOYBEAN", "SOYB\x92" "AN",
         "Line 3: \"SOYB\u2019AN\" holds the character \"\u2019\" (U+2019), which the company's database (LATIN1) cannot"
         " store\nNothing imported.",
         0},
        {"NCDEX additional margin, old layout", kNcdexOldAddMargin, "ncdex_admg_old.csv",
         fixtureBytes("margins/fixtures/ncdex_admg_old.csv"), "GUARSEED,NOCODE", "GUARSEED,N\x80" "CODE",
         "Line 6: \"N\u20acCODE\" holds the character \"\u20ac\" (U+20AC), which the company's database (LATIN1) cannot"
         " store\nNothing imported.",
         0},
        {"MCX closing prices", priceImport(PriceReader::MCXImport, "MCX"), "mcx.csv",
         fixtureBytes("prices/fixtures/mcx.csv"), "FUTCOM,GOLD,05MAR2010", "FUTCOM,G\x80LD,05MAR2010",
         "Line 3 of the file: \"FUTCOMG\u20acLD05MAR2010\" holds the character \"\u20ac\" (U+20AC), which the company's"
         " database (LATIN1) cannot store. Nothing was imported.",
         0},
        {"BFX closing prices", priceImport(PriceReader::BFXIMPORT, "BFX"), "bfx.csv",
         fixtureBytes("prices/fixtures/bfx.csv"), "USDINR", "USD\x92INR",
         "Line 3 of the file: \"FUTCURUSD\u2019INR26FEB2010\" holds the character \"\u2019\" (U+2019), which the"
         " company's database (LATIN1) cannot store. Nothing was imported.",
         0},
        {"EOS closing prices", priceImport(PriceReader::MCXNEWIMP, "MCX"), "eos.csv",
         fixtureBytes("prices/fixtures/eos.csv"), "16000.00,CE", "16000.00,C\x80",
         "Line 4 of the file: \"C\u20ac\" holds the character \"\u20ac\" (U+20AC), which the company's database (LATIN1)"
         " cannot store. Nothing was imported.",
         0},
        {"web-site closing prices", priceImport(PriceReader::webimp, "MCX"), "web.csv",
         fixtureBytes("prices/fixtures/web.csv"), "SILVER", "SILV\x80R",
         "Line 2 of the file: \"FUTCOMSILV\u20acR05MAR2010\" holds the character \"\u20ac\" (U+20AC), which the company's"
         " database (LATIN1) cannot store. Nothing was imported.",
         0},
        {"CME closing prices", priceImport(PriceReader::custom, "CME"), "cme.csv",
         fixtureBytes("prices/fixtures/cme.csv"), " GOLD ", " G\x92LD ",
         "Line 2 of the file: \"FUTCOMG\u2019LD05FEB2010\" holds the character \"\u2019\" (U+2019), which the company's"
         " database (LATIN1) cannot store. Nothing was imported.",
         0},
        // A refused line is listed and the others are taken.
        {"contracts", kContracts, "contracts.csv", contracts, "ZINC", "Z\x80NC",
         "3: \"Z\u20acNC\" holds the character \"\u20ac\" (U+20AC), which the company's database (LATIN1) cannot store\n"
         "Contracts Imported.\nNew: 1\nUpdated: 0\nLines Skipped: 1",
         1},
        {"BK03", kBk03, "bk03.txt", fixtureBytes("billing/fixtures/bk03_payout.txt"), "PAYOUT", "PAY\x80OUT",
         "Line 1: \"PAY\u20acOUT\" holds the character \"\u20ac\" (U+20AC), which the company's database (LATIN1) cannot"
         " store",
         0},
    };
}

// What the import said, or the error it threw.
QString run(TestCompany& c, const ImportCase& k, const QString& path) {
    try {
        return k.import.run(c, path);
    } catch (const std::runtime_error& e) {
        return QString("thrown: ") + e.what();
    }
}

QByteArray altered(const ImportCase& k) {
    QByteArray bytes = k.file;
    const qsizetype at = bytes.indexOf(k.written);
    EXPECT_GE(at, 0) << k.written;
    if (at >= 0) bytes.replace(at, qsizetype(strlen(k.written)), k.altered);
    return bytes;
}

}  // namespace

// A LATIN1 database holds no "€" or "’": the server would refuse the whole run in its own words. The line is refused
// naming the character, as the trade import refuses it, and nothing of a refused file is written.
TEST(FileImportsLatin1, ALineTheDatabaseCannotStoreIsRefusedWithItsLine) {
    QTemporaryDir dir;
    for (const ImportCase& k : importCases()) {
        SCOPED_TRACE(k.name);
        TestCompany c(TestCompany::Layout::UpgradedLatin1);
        prepare(c);
        const QString path = test::writeTempFile(dir, k.fileName, altered(k));
        EXPECT_EQ(run(c, k, path).toStdString(), k.refusal);
        EXPECT_EQ(rowsOf(c, k.import).size(), k.kept);
    }
}

// A spreadsheet's "CSV UTF-8" begins with a byte-order mark, which is no part of the file's first line: each file
// with one is read as it is without.
TEST(FileImports, AByteOrderMarkIsNoPartOfTheFirstLine) {
    QTemporaryDir dir;
    for (const ImportCase& k : importCases()) {
        SCOPED_TRACE(k.name);
        QString told[2];
        QStringList rows[2];
        for (const int marked : {0, 1}) {
            TestCompany c;
            prepare(c);
            const QString path = test::writeTempFile(dir, k.fileName, (marked ? "\xEF\xBB\xBF" : "") + k.file);
            told[marked] = run(c, k, path);
            rows[marked] = rowsOf(c, k.import);
        }
        EXPECT_FALSE(rows[0].isEmpty()) << told[0].toStdString();
        EXPECT_EQ(told[1], told[0]);
        EXPECT_EQ(rows[1], rows[0]);
    }
}

}  // namespace tarvex
