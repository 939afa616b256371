#include "import_fixture.h"

#include "trades/ncdex_import.h"
#include "trades/reader.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

using namespace tarvex;
using namespace tarvex::trades;

namespace {

// Mutations of a good line: characters changed, separators added or removed, the line cut short.
QString mutated(const QString& line, std::mt19937& random) {
    QString out = line;
    const int edits = 1 + static_cast<int>(random() % 6);
    static const QString alphabet = QString::fromUtf8(",- .0123456789AZaz:/\u00e9\t");
    for (int e = 0; e < edits && !out.isEmpty(); ++e) {
        const auto at = static_cast<qsizetype>(random() % static_cast<unsigned>(out.size()));
        switch (random() % 4) {
            case 0: out[at] = alphabet[static_cast<qsizetype>(random() % alphabet.size())]; break;
            case 1: out.insert(at, ','); break;
            case 2: out.remove(at, 1 + static_cast<qsizetype>(random() % 5)); break;
            case 3: out.truncate(at); break;
        }
    }
    return out;
}

const struct {
    const char* reader;
    const char* fixture;
} kFuzzLayouts[] = {{"mcximportCSV", "dgcx_15012010.csv"},
                {"mcximportTXT", "dgcx_text_29012010.txt"},
                {"NcdeximportTXT", "ncdex_15012010.txt"},
                {"ncdexdirectimportCSV", "ncdex_15012010.csv"},
                {"newcsvimp", "dgcx_newcsv_29012010.csv"},
                {"newcsv", "dgcx_newcsvr_29012010.csv"},
                {"mcxnewimptxt", "vtq_textm_15012010.txt"},
                {"bfxcsvimp", "bfx_15012010.csv"},
                {"custom", "cme_15012010.csv"},
                {"Tolmerk_new", "r_05032010.csv"},
                {"OPEN_NEW", "open_new_05032010.csv"},
                {"MANUALCSV", "manual_05032010.csv"},
                {"BTMK", "b_05032010.csv"},
                {"ndf", "ndf_05032010.csv"}};

// Where each layout writes the fields a trade is booked from; -1 where the layout has none (a signed quantity has
// no side; a trade dated by the window reads no date of its own).
struct TradeFields {
    const char* reader;
    const char* fixture;
    int quantity, side, price, date;
    bool signedQuantity = false;
    bool emptySideIsNoTrade = false;  // the layout marks a line without trade by an empty side
};
const TradeFields kTradeFields[] = {
    {"mcximportCSV", "dgcx_15012010.csv", 15, 14, 16, 23},
    {"mcximportTXT", "dgcx_text_29012010.txt", 3, 1, 2, 8},
    {"NcdeximportTXT", "ncdex_15012010.txt", 14, 13, 15, 21},
    {"ncdexdirectimportCSV", "ncdex_15012010.csv", 14, -1, 12, 1},
    {"newcsvimp", "dgcx_newcsv_29012010.csv", 9, -1, 12, 0, true},
    {"newcsv", "dgcx_newcsvr_29012010.csv", 15, 14, 16, 23},
    {"mcxnewimptxt", "vtq_textm_15012010.txt", 15, 14, 16, 23},
    {"bfxcsvimp", "bfx_15012010.csv", 16, 15, 17, 24},
    {"custom", "cme_15012010.csv", 1, 2, 5, 0},
    {"eosimp", "eos_05032010.csv", 15, 14, 16, 23},
    {"WMIT", "odin_05032010.csv", 5, 3, 7, 15, false, true},
    {"ttnewcsv", "tt_05032010.csv", 11, 10, 12, -1},
    {"term", "terminal_05032010.csv", 3, 1, 2, -1},
    {"algo", "algo_05032010.csv", 17, 14, 16, -1},
    {"wmcomb", "jnew_05032010.csv", 18, 13, 19, 3},
    {"ATMK", "pronto_05032010.csv", 15, 9, 16, -1},
    {"greek", "greek_05032010.csv", 12, 11, 13, -1},
    {"neo", "neo_05032010.csv", 10, -1, 14, 6},
    {"Tolmerk_new", "r_05032010.csv", 8, 6, 7, -1},
    {"OPEN_NEW", "open_new_05032010.csv", 11, 10, 12, -1},
    {"Quorva", "quorva_05032010.csv", 14, 13, 15, -1},
    {"MANUALCSV", "manual_05032010.csv", 3, -1, 4, 0, true},
    {"BTMK", "b_05032010.csv", 11, 10, 12, -1},
    {"ndf", "ndf_05032010.csv", 3, -1, 4, 0, true},
    {"ndfsoft", "ndfsoft_05032010.csv", 12, 11, 13, 0},
};

// Field values no layout may book from: read strictly, each is refused (or, for a date, the line is passed over
// as one of another day).
const char* const kUnreadable[] = {"", "abc", "1e3", "1,5", "-5", "123456789012345678901234567890"};

// The first line of the fixture the reader books a trade from.
std::optional<QStringList> firstTradeLine(const Reader& reader, const QString& fixture) {
    for (const TextLine& line : ReadTradeFile(test::tradeFixture(fixture))) {
        const QStringList fields = SplitFields(line.text);
        const ParsedLine parsed = reader.read(fields, {});
        if (parsed.errors.isEmpty() && !parsed.legs.empty()) return fields;
    }
    return std::nullopt;
}

}  // namespace

// A trade line whose quantity, side, price or date cannot be read as its layout writes it books nothing: the line
// names the field, so the run refuses the file.
TEST(ParseFuzz, EveryReaderRefusesATradeFieldItCannotRead) {
    for (const TradeFields& layout : kTradeFields) {
        SCOPED_TRACE(layout.reader);
        const Reader* reader = FindReader(layout.reader);
        ASSERT_NE(reader, nullptr);
        const std::optional<QStringList> good = firstTradeLine(*reader, layout.fixture);
        ASSERT_TRUE(good);
        const struct {
            int index;
            const char* named;
        } fields[] = {{layout.quantity, "quantity"}, {layout.side, "side"}, {layout.price, "price"}, {layout.date, "date"}};
        for (const auto& field : fields) {
            if (field.index < 0) continue;
            for (const char* value : kUnreadable) {
                if (layout.signedQuantity && field.index == layout.quantity && QString(value) == "-5") continue;
                const bool noTrade = layout.emptySideIsNoTrade && field.index == layout.side && QString(value).isEmpty();
                SCOPED_TRACE(std::string(field.named) + " \"" + value + "\"");
                QStringList line = *good;
                ASSERT_LT(field.index, line.size());
                line[field.index] = value;
                const ParsedLine parsed = reader->read(line, {});
                if (parsed.errors.isEmpty()) {
                    // Only a date (or a side the layout leaves empty on purpose) may make the line one the reader
                    // passes over, and then it books nothing.
                    if (!noTrade) {
                        EXPECT_STREQ(field.named, "date");
                    }
                    EXPECT_TRUE(parsed.legs.empty() || (parsed.lineDate && !parsed.lineDate->isValid()) ||
                                std::none_of(parsed.legs.begin(), parsed.legs.end(),
                                             [](const PreTrade& t) { return t.row.tradeDate.isValid(); }))
                        << "booked from " << line.join(',').toStdString();
                    continue;
                }
                EXPECT_TRUE(parsed.errors.join(' ').contains(field.named)) << parsed.errors.join("; ").toStdString();
            }
        }
    }
}

// The layouts' order numbers: an empty one is absent (stored NULL, so "Duplicate Trades" never pairs two trades by
// it); one too long for any number, or one that is no number, refuses the line instead of becoming 0 or its
// leading digits.
TEST(ParseFuzz, AnEmptyOrderNumberIsAbsentAndAnOverlongOrLetteredOneIsRefused) {
    const QString digits26(26, '7');
    const struct {
        const char* reader;
        const char* fixture;
        std::vector<int> orderFields;
        QString empty, overlong, lettered;
    } layouts[] = {
        {"mcximportCSV", "dgcx_15012010.csv", {24}, "", digits26, "80A1"},
        {"newcsv", "dgcx_newcsvr_29012010.csv", {24}, "", digits26, "80A1"},
        {"NcdeximportTXT", "ncdex_15012010.txt", {23}, "", digits26, "80A1"},
        {"ncdexdirectimportCSV", "ncdex_15012010.csv", {32, 33}, "  ", digits26, "80A1"},
        {"mcxnewimptxt", "vtq_textm_15012010.txt", {25}, "", digits26, "80A1"},
        {"bfxcsvimp", "bfx_15012010.csv", {26}, "", digits26, "80A1"},
        {"Tolmerk_new", "r_05032010.csv", {1}, "A---", "A-" + digits26 + "--", "A-80A1--"},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.reader);
        const Reader* reader = FindReader(layout.reader);
        ASSERT_NE(reader, nullptr);
        const std::optional<QStringList> good = firstTradeLine(*reader, layout.fixture);
        ASSERT_TRUE(good);
        const auto withOrder = [&](const QString& order) {
            QStringList line = *good;
            for (const int index : layout.orderFields) line[index] = order;
            return reader->read(line, {});
        };
        const ParsedLine absent = withOrder(layout.empty);
        EXPECT_TRUE(absent.errors.isEmpty()) << absent.errors.join("; ").toStdString();
        ASSERT_FALSE(absent.legs.empty());
        for (const PreTrade& t : absent.legs) EXPECT_EQ(t.row.orderNo, std::nullopt);
        const ParsedLine overlong = withOrder(layout.overlong);
        EXPECT_TRUE(overlong.errors.join(' ').contains("order number")) << overlong.errors.join("; ").toStdString();
        // Read by its leading digits, "80A1" and "80B1" would be one order, and the duplicate test would drop the
        // second trade of the same size.
        const ParsedLine letter = withOrder(layout.lettered);
        EXPECT_TRUE(letter.errors.join(' ').contains("order number \"80A1\" is not a number"))
            << letter.errors.join("; ").toStdString();
    }
}

// The older NCDEX file books each side of a line straight from its fields: the same values refuse it.
TEST(ParseFuzz, TheOlderNcdexFileRefusesATradeFieldItCannotRead) {
    const std::vector<TextLine> lines = ReadTradeFile(test::tradeFixture("ncdex_old_15012010.csv"));
    ASSERT_FALSE(lines.empty());
    const QStringList good = SplitFields(lines[0].text);
    QStringList errors;
    ncdex_buy(good, {}, errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(';').toStdString();
    const struct {
        int index;
        const char* named;
    } fields[] = {{14, "quantity"}, {12, "price"}, {1, "date"}};
    for (const auto& field : fields)
        for (const char* value : kUnreadable) {
            SCOPED_TRACE(std::string(field.named) + " \"" + value + "\"");
            QStringList line = good;
            line[field.index] = value;
            errors.clear();
            ncdex_buy(line, {}, errors);
            EXPECT_TRUE(errors.join(' ').contains(field.named)) << errors.join("; ").toStdString();
        }
}

// Whatever a line holds, a reader either reads it whole or names what is wrong; it never guesses a trade.
TEST(ParseFuzz, EveryReaderReadsALineWholeOrNamesItsFault) {
    std::mt19937 random(20100115);
    for (const auto& layout : kFuzzLayouts) {
        SCOPED_TRACE(layout.reader);
        const Reader* reader = FindReader(layout.reader);
        ASSERT_NE(reader, nullptr);
        const std::vector<TextLine> lines = ReadTradeFile(test::tradeFixture(layout.fixture));
        ASSERT_FALSE(lines.empty());
        for (int round = 0; round < 3000; ++round) {
            const TextLine& good = lines[static_cast<size_t>(round) % lines.size()];
            const TextLine line{good.number, mutated(good.text, random)};
            QStringList errors;
            std::vector<PreTrade> legs;
            ASSERT_NO_THROW(legs = ParseLine(*reader, line, errors)) << line.text.toStdString();
            if (!errors.isEmpty()) continue;
            for (const PreTrade& t : legs) {
                if (!reader->settings.lines.tradeDateOfTheWindow) {
                    EXPECT_TRUE(t.row.tradeDate.isValid()) << line.text.toStdString();
                }
                EXPECT_FALSE(t.row.tradeNo.isEmpty()) << line.text.toStdString();
                EXPECT_EQ(t.tokens, SplitFields(line.text));
                EXPECT_EQ(t.line, good.number);
            }
        }
    }
}
