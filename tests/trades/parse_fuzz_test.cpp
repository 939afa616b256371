#include "import_fixture.h"

#include "trades/reader.h"

#include <QFile>

#include <gtest/gtest.h>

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
} kLayouts[] = {{"mcximportCSV", "dgcx_15012010.csv"},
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

}  // namespace

// Whatever a line holds, a reader either reads it whole or names what is wrong; it never guesses a trade.
TEST(ParseFuzz, EveryReaderReadsALineWholeOrNamesItsFault) {
    std::mt19937 random(20100115);
    for (const auto& layout : kLayouts) {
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
                if (!reader->settings.tradeDateOfTheWindow) {
                    EXPECT_TRUE(t.row.tradeDate.isValid()) << line.text.toStdString();
                }
                EXPECT_FALSE(t.row.tradeNo.isEmpty()) << line.text.toStdString();
                EXPECT_EQ(t.tokens, SplitFields(line.text));
                EXPECT_EQ(t.line, good.number);
            }
        }
    }
}
