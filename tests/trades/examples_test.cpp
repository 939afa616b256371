#include "import_fixture.h"

#include "platform/identifiers.h"

#include "support/seed_script.h"
#include "support/temp_files.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tarvex;
using namespace tarvex::test;

namespace {

QString examplesFile(const QString& name) { return QString(TARVEX_TESTS_DIR) + "/../examples/trades/" + name; }

QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

void seed(TestCompany& c) { RunSeedScript(c, "trades/seed.sql"); }

// The samples, one line of index.tsv each after its header.
std::vector<QString> indexLines() {
    const QStringList lines = readText(examplesFile("index.tsv")).split('\n', Qt::SkipEmptyParts);
    return {lines.begin() + std::min<qsizetype>(1, lines.size()), lines.end()};
}

// A sample's import as its line of the index asks for it, over the sample's bytes as `change` leaves them.
struct ExampleBooked {
    trades::ImportResult result;
    QStringList rows;  // the book's rows, every column a reader fills
};
ExampleBooked importSample(const QStringList& f, const std::function<QByteArray(QByteArray)>& change = {}) {
    TestCompany c;
    seed(c);
    trades::ImportRequest r = request(f[1], f[2], f[3], {});
    r.file = examplesFile(f[0]);
    QTemporaryDir dir;
    if (change) {
        QFile sample(r.file);
        EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
        r.file = writeTempFile(dir, f[0], change(sample.readAll()));
    }
    const QStringList options = f[4].split(' ', Qt::SkipEmptyParts);
    if (options.contains("--pro")) r.proCode = options[options.indexOf("--pro") + 1];
    if (options.contains("--odin")) r.odin = true;
    if (options.contains("--software")) r.software = true;
    if (options.contains("--exchange-code")) r.exchangeCode = options[options.indexOf("--exchange-code") + 1];
    ExampleBooked booked{runImport(c, r), {}};
    booked.rows = bookRows(c, "CLIENTCODE, ORGCLIENTID, TRADENO, ORDERNO, TRADE_DATE, TRADE_TIME, SECURITYNAME, SYMBOL,"
                              " EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, TRADEPRICE, NETPRICE, TRN_QTY, USERID, TMID,"
                              " CTCLID, MULTIPLIER, TRN_BROK");
    return booked;
}

// The line of the index that books the sample under the file type.
QStringList indexLineOf(const QString& sample, const QString& fileType) {
    for (const QString& line : indexLines()) {
        const QStringList f = line.split('\t');
        if (f.size() == 6 && f[0] == sample && f[3] == fileType && f[5] != "refused") return f;
    }
    ADD_FAILURE() << "no index line books " << sample.toStdString() << " as " << fileType.toStdString();
    return {};
}

// The file's lines, each as `edit` leaves it (given its number from 1), their line ends kept.
std::function<QByteArray(QByteArray)> eachLine(std::function<QByteArray(int, QByteArray)> edit) {
    return [edit](QByteArray bytes) {
        QList<QByteArray> lines = bytes.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].isEmpty()) continue;
            const bool cr = lines[i].endsWith('\r');
            if (cr) lines[i].chop(1);
            lines[i] = edit(static_cast<int>(i) + 1, lines[i]) + (cr ? "\r" : "");
        }
        return lines.join('\n');
    };
}
// A spreadsheet's save: the lines named written out to the sheet's last column (`empty` cells more), the others
// ending at their last cell.
std::function<QByteArray(QByteArray)> paddedLines(std::initializer_list<int> padded, int empty) {
    const std::vector<int> lines(padded);
    return eachLine([lines, empty](int number, QByteArray line) {
        return std::find(lines.begin(), lines.end(), number) != lines.end() ? line + QByteArray(empty, ',') : line;
    });
}
std::function<QByteArray(QByteArray)> replaced(const char* from, const char* to) {
    return [from, to](QByteArray bytes) { return bytes.replace(from, to); };
}

// A ragged sample and the booking it must make: the sample's own, with `bookedFrom` read `bookedAs` in its rows.
struct Ragged {
    const char* sample;
    const char* fileType;
    const char* why;
    std::function<QByteArray(QByteArray)> change;
    const char* bookedFrom = nullptr;
    const char* bookedAs = nullptr;
};

void expectBookedAsTheSample(const std::vector<Ragged>& cases) {
    for (const Ragged& k : cases) {
        SCOPED_TRACE(std::string(k.sample) + ": " + k.why);
        const QStringList f = indexLineOf(k.sample, k.fileType);
        if (f.isEmpty()) continue;
        QStringList expected = importSample(f).rows;
        if (k.bookedFrom) expected.replaceInStrings(k.bookedFrom, k.bookedAs);
        const ExampleBooked ragged = importSample(f, k.change);
        EXPECT_TRUE(ragged.result.completed) << ragged.result.message.toStdString() << "\n"
                                             << ragged.result.lineErrors.join('\n').toStdString();
        if (!ragged.result.completed) continue;
        EXPECT_FALSE(ragged.rows.isEmpty());
        EXPECT_EQ(ragged.rows.join('\n').toStdString(), expected.join('\n').toStdString());
    }
}

// A case is named by its line number in the index, which is what the parameter is.
}  // namespace

class TradeExamples : public ::testing::TestWithParam<int> {};

// Each sample of examples/trades books what its line of index.tsv says, on the masters of seed.sql.
TEST_P(TradeExamples, BooksWhatTheIndexSays) {
    const QString line = indexLines().at(GetParam() - 2);
    SCOPED_TRACE(line.toStdString());
    const QStringList f = line.split('\t');
    ASSERT_EQ(f.size(), 6);
    const ExampleBooked booked = importSample(f);
    const trades::ImportResult& result = booked.result;
    if (f[5] == "refused") {
        EXPECT_FALSE(result.completed);
        EXPECT_TRUE(booked.rows.isEmpty());
        return;
    }
    ASSERT_TRUE(result.completed) << result.message.toStdString();
    EXPECT_EQ(QString::number(result.staged), f[5]);
    EXPECT_EQ(booked.rows.size(), 2 * f[5].toLongLong());
}

// A number of the sample's last line written with its thousands ("16,500", "1,25,000") moves every field after it:
// the file is refused naming that line, or books what the sample books where no field read comes after it.
TEST_P(TradeExamples, ANumberWrittenWithItsThousandsIsRefusedWithItsLine) {
    const QStringList f = indexLines().at(GetParam() - 2).split('\t');
    ASSERT_EQ(f.size(), 6);
    if (f[5] == "refused") return;
    QFile sample(examplesFile(f[0]));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    const QList<QByteArray> lines = bytes.trimmed().split('\n');
    const int last = static_cast<int>(lines.size());
    const QList<QByteArray> fields = lines.back().trimmed().split(',');
    const QStringList booked = importSample(f).rows;
    static const QRegularExpression number("^(-?)(\\d{4,})(\\.\\d+)?$");
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QRegularExpressionMatch m = number.match(QString::fromLatin1(fields[i]));
        if (!m.hasMatch()) continue;
        const QString digits = m.captured(2);
        // Grouped in thousands, and, where the number reaches a lakh, as an Indian sheet groups it.
        QStringList written;
        QString western = digits;
        for (qsizetype at = western.size() - 3; at > 0; at -= 3) western.insert(at, ',');
        written << western;
        if (digits.size() >= 6) {
            QString indian = digits;
            for (qsizetype at = indian.size() - 3; at > 0; at -= 2) indian.insert(at, ',');
            written << indian;
        }
        for (const QString& w : written) {
            QList<QByteArray> moved = fields;
            moved[i] = (m.captured(1) + w + m.captured(3)).toLatin1();
            SCOPED_TRACE((f[0] + " field " + QString::number(i + 1) + ": " + moved[i]).toStdString());
            const QByteArray line = moved.join(',');
            const ExampleBooked b = importSample(f, [&](QByteArray text) {
                return text.replace(text.lastIndexOf(lines.back().trimmed()), lines.back().trimmed().size(), line);
            });
            if (b.result.completed) {
                EXPECT_EQ(b.rows.join('\n').toStdString(), booked.join('\n').toStdString());
                continue;
            }
            EXPECT_TRUE(b.rows.isEmpty());
            EXPECT_TRUE(std::any_of(b.result.lineErrors.begin(), b.result.lineErrors.end(), [&](const QString& e) {
                return e.startsWith(QString("Line %1: ").arg(last));
            })) << b.result.message.toStdString() << "\n" << b.result.lineErrors.join('\n').toStdString();
        }
    }
}

// One case a sample, so the samples run side by side; named by their line of the index.
INSTANTIATE_TEST_SUITE_P(Index, TradeExamples, ::testing::Range(2, int(indexLines().size()) + 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "Line" + std::to_string(info.param); });

TEST(TradeExamplesIndex, ListsTheSamples) { EXPECT_GT(indexLines().size(), 1u); }

// Lines of a day's file differ in width for reasons of their own, and the file books what the sample books: a
// spreadsheet writes some rows out to the sheet's last column and ends the others at their last cell, and a
// layout may write its last field or leave it off. The exchanges' own files:
TEST(RaggedFiles, ExchangeFilesBookWhatTheSampleBooks) {
    expectBookedAsTheSample({
        {"dgcx_csv_15012010.csv", "Csv File", "two rows out to the sheet's last column", paddedLines({1, 4}, 3)},
        {"dgcx_newcsv_29012010.csv", "New Csv", "a row out to the sheet's last column", paddedLines({2}, 4)},
        {"dgcx_text_29012010.txt", "Text File", "a line that writes the terminal's 14th field",
         replaced("01-29-2010 10:15:32", "01-29-2010 10:15:32,,,,,X-1")},
        {"ncdex_text_15012010.txt", "Text File", "a row out to the sheet's last column", paddedLines({2}, 2)},
        {"ncdex_csv_15012010.csv", "Csv File", "a row out to the sheet's last column", paddedLines({1}, 5)},
        {"bfx_15012010.csv", "Csv File", "a row out to the sheet's last column", paddedLines({3}, 2)},
        {"cme_15012010.csv", "Csv File", "a quoted row out to the sheet's last column", paddedLines({2}, 2)},
        {"vtq_textm_15012010.txt", "Text-M", "a row out to the sheet's last column", paddedLines({1}, 1)},
    });
}

// The trading terminals' exports; the algorithmic system's and EOS's quoted CTCL id is one field, its commas too.
TEST(RaggedFiles, TerminalExportsBookWhatTheSampleBooks) {
    expectBookedAsTheSample({
        {"algo_05032010.csv", "Algo", "a quoted CTCL id holding a comma", replaced("\"123456789012\"", "\"123456,789012\""),
         "123456789012", "123456,789012"},
        {"algo_05032010.csv", "Algo", "a row out to the sheet's last column", paddedLines({3}, 2)},
        {"eos_05032010.csv", "EOS", "a quoted CTCL id holding a comma", replaced("1234567AB extra", "\"12345,67AB extra\""),
         "1234567AB", "12345,67AB"},
        {"tt_05032010.csv", "TT", "a row out to the sheet's last column", paddedLines({3}, 3)},
        {"terminal_05032010.csv", "Terminal", "a row out to the sheet's last column", paddedLines({4}, 1)},
        {"jnew_05032010.csv", "JNEW", "rows out to the sheet's last column", paddedLines({1, 2}, 2)},
        {"pronto_05032010.csv", "Pronto", "a row out to the sheet's last column", paddedLines({1}, 2)},
        {"greek_05032010.csv", "Greek", "a row out to the sheet's last column", paddedLines({2}, 2)},
        {"odin_05032010.csv", "Csv File", "a row out to the sheet's last column", paddedLines({1}, 3)},
        {"neo_05032010.csv", "NEO", "rows out to the sheet's last column", paddedLines({2, 5}, 2)},
    });
}

// The desks' sheets and the further layouts; an "R" line writes its branch code (the 14th field) or leaves it off.
TEST(RaggedFiles, SheetsAndOtherLayoutsBookWhatTheSampleBooks) {
    const auto withoutBranch = eachLine([](int number, QByteArray line) {
        return number == 1 || number == 4 ? line : line.left(line.lastIndexOf(",x,"));
    });
    expectBookedAsTheSample({
        {"r_05032010.csv", "R", "lines of 12 fields and of 14", withoutBranch},
        {"manual_05032010.csv", "Mannual", "rows out to the sheet's last column", paddedLines({2, 3}, 2)},
        {"b_05032010.csv", "B", "a row out to the sheet's last column", paddedLines({2}, 3)},
        {"ndf_05032010.csv", "Mannual", "a row out to the sheet's last column", paddedLines({3}, 1)},
        {"ndfsoft_05032010.csv", "Mannual", "rows out to the sheet's last column", paddedLines({1, 2}, 2)},
        {"quorva_05032010.csv", "Quorva", "a row out to the sheet's last column", paddedLines({1}, 2)},
        {"open_new_05032010.csv", "Open_New", "rows out to the sheet's last column", paddedLines({2, 3}, 2)},
    });
}

// A sheet saved as text writes a row it once touched but left empty as its separators alone (",,,,,,,,,,"), with
// quotes, or as blanks: such a line holds no trade and is passed over as an empty line is, where in most layouts
// it refused the whole file ("Line 7: the line has 11 fields, a trade line at least 16").
TEST(RaggedFiles, RowsOfEmptyCellsArePassedOver) {
    const auto emptyRows = [](QByteArray text) {
        text.insert(text.indexOf('\n') + 1, ",,,,,,,,,,\r\n");
        if (!text.endsWith('\n')) text += "\r\n";
        return text + "   \r\n\"\",\"\", ,\t\r\n" + QByteArray(40, ',') + "\r\n";
    };
    std::vector<Ragged> cases;
    for (const auto& [sample, fileType] :
         {std::pair{"dgcx_csv_15012010.csv", "Csv File"}, {"dgcx_newcsv_29012010.csv", "New Csv"},
          {"dgcx_text_29012010.txt", "Text File"}, {"ncdex_csv_15012010.csv", "Csv File"},
          {"bfx_15012010.csv", "Csv File"}, {"cme_15012010.csv", "Csv File"}, {"vtq_textm_15012010.txt", "Text-M"},
          {"algo_05032010.csv", "Algo"}, {"eos_05032010.csv", "EOS"}, {"tt_05032010.csv", "TT"},
          {"terminal_05032010.csv", "Terminal"}, {"jnew_05032010.csv", "JNEW"}, {"neo_05032010.csv", "NEO"},
          {"r_05032010.csv", "R"}, {"manual_05032010.csv", "Mannual"}, {"b_05032010.csv", "B"},
          {"quorva_05032010.csv", "Quorva"}, {"open_new_05032010.csv", "Open_New"}})
        cases.push_back({sample, fileType, "rows of empty cells", emptyRows});
    expectBookedAsTheSample(cases);
}

namespace {

// Every line's field `index` (from 0) written with its thousands where it is a number of four digits or more, quotes
// around it kept.
std::function<QByteArray(QByteArray)> withThousands(int index) {
    return eachLine([index](int, QByteArray line) {
        QList<QByteArray> fields = line.split(',');
        if (index >= fields.size()) return line;
        static const QRegularExpression number("^(\"?-?)(\\d{4,})((?:\\.\\d+)?\"?)$");
        const QRegularExpressionMatch m = number.match(QString::fromLatin1(fields[index]));
        if (!m.hasMatch()) return line;
        QString digits = m.captured(2);
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, ',');
        fields[index] = (m.captured(1) + digits + m.captured(3)).toLatin1();
        return fields.join(',');
    });
}

}  // namespace

// A layout of a fixed count of fields refuses a file whose number column is written with its thousands on every
// line: no line stands out among the others, yet each fills more fields than the layout has, and would book the
// number's first group.
TEST(WholeColumns, ANumberColumnWrittenWithItsThousandsIsRefusedWithItsFirstTradeLine) {
    const auto unquoted = replaced("\"", "");
    const struct {
        const char* sample;
        const char* fileType;
        std::function<QByteArray(QByteArray)> change;
        int line;
        const char* number;
    } cases[] = {
        {"dgcx_newcsvr_29012010.csv", "New Csv-R", withThousands(24), 1, "9,001"},
        // Refused already for the trade number the cut moves: the field before it is empty.
        {"neo_05032010.csv", "NEO", [=](QByteArray b) { return withThousands(14)(unquoted(b)); }, 2, nullptr},
        // The expiry moves the trade date: no line reads as of the day, and beside the line of another day the file
        // booked nothing, every line passed over as holding no trade.
        {"neo_05032010.csv", "NEO", [=](QByteArray b) { return withThousands(1)(unquoted(b)); }, 2, "20,100,405"},
        // The same where the line quotes its fields, as the export may: the quotes go before the line is cut.
        {"neo_05032010.csv", "NEO", withThousands(1), 2, "\"20,100,405\""},
        {"cme_15012010.csv", "Csv File", [=](QByteArray b) { return withThousands(5)(unquoted(b)); }, 2, "1,105.40"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.sample) + " as " + k.fileType);
        const QStringList f = indexLineOf(k.sample, k.fileType);
        if (f.isEmpty()) continue;
        const ExampleBooked b = importSample(f, k.change);
        EXPECT_FALSE(b.result.completed);
        EXPECT_TRUE(b.rows.isEmpty());
        const QString named = k.number ? QString("Line %1: %2 is a number written with a thousands separator").arg(k.line).arg(k.number)
                                       : QString("Line %1: ").arg(k.line);
        EXPECT_TRUE(std::any_of(b.result.lineErrors.begin(), b.result.lineErrors.end(),
                                [&](const QString& e) { return e.startsWith(named); }))
            << b.result.message.toStdString() << "\n" << b.result.lineErrors.join('\n').toStdString();
    }
}

// A layout's further fields are not read: a sheet that carries a column of its own after them books as the sample.
TEST(RaggedFiles, AColumnAfterTheLayoutsFieldsIsNotRead) {
    const auto withRemark = eachLine([](int, QByteArray line) { return line + ",checked by RK"; });
    expectBookedAsTheSample({
        {"cme_15012010.csv", "Csv File", "a remark after the nine fields", withRemark},
        {"dgcx_newcsvr_29012010.csv", "New Csv-R", "a remark after the 26 fields", withRemark},
        {"neo_05032010.csv", "NEO", "a remark after the 58 fields", withRemark},
    });
}

// Most layouts stage a VTQ, SGX or NDF file into DGCX's table of the day, which the duplicate test reads. Exchanges
// number their trades each on its own, so a VTQ trade carrying a DGCX trade's numbers, quantity and time is a trade
// of its own: booked, where it was counted a repeat and lost. The DGCX file brought in again books nothing still.
TEST(SharedStaging, AnotherExchangesTradeIsNoRepeatOfADgcxTrade) {
    for (const auto& [sample, fileType] :
         {std::pair{"dgcx_csv_15012010.csv", "Csv File"}, {"eos_05032010.csv", "EOS"}, {"terminal_05032010.csv", "Terminal"},
          {"algo_05032010.csv", "Algo"}, {"r_05032010.csv", "R"}, {"quorva_05032010.csv", "Quorva"}}) {
        SCOPED_TRACE(std::string(sample) + " as " + fileType);
        const QStringList f = indexLineOf(sample, fileType);
        if (f.isEmpty()) continue;
        TestCompany c;
        seed(c);
        trades::ImportRequest dgcx = request("DGCX", f[2], fileType, {});
        dgcx.file = examplesFile(sample);
        const trades::ImportResult first = runImport(c, dgcx);
        ASSERT_TRUE(first.completed) << first.message.toStdString();
        ASSERT_GT(first.staged, 0);

        trades::ImportRequest vtq = dgcx;
        vtq.exchange = "VTQ";
        vtq.proCode = "VPRO";
        vtq.exchangeCode = "VCLR";
        const trades::ImportResult other = runImport(c, vtq);
        ASSERT_TRUE(other.completed) << other.message.toStdString();
        EXPECT_EQ(other.rejected, first.rejected);
        EXPECT_EQ(other.staged, first.staged);
        EXPECT_EQ(c.db().scalarText("SELECT count(*) FROM " + c.table("COTRNMAST") + " WHERE EXCHANGE = 'VTQ'"),
                  c.db().scalarText("SELECT count(*) FROM " + c.table("COTRNMAST") + " WHERE EXCHANGE = 'DGCX'"));

        const long long rows = rowCount(c, "COTRNMAST");
        const trades::ImportResult again = runImport(c, dgcx);
        ASSERT_TRUE(again.completed) << again.message.toStdString();
        EXPECT_EQ(again.staged, 0);
        EXPECT_EQ(rowCount(c, "COTRNMAST"), rows);
    }
}
