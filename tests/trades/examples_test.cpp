#include "import_fixture.h"

#include "platform/identifiers.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

QString examplesFile(const QString& name) { return QString(TARVEX_TESTS_DIR) + "/../examples/trades/" + name; }

QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// seed.sql as psql runs it with -v owner=...: its statements, the owner put in.
void seed(TestCompany& c) {
    QString sql = readText(examplesFile("seed.sql"));
    sql.remove(QRegularExpression("^--[^\n]*\n", QRegularExpression::MultilineOption));
    sql.replace(":owner.", quoteIdentifier(schemaNameOf(c.owner())) + ".");
    for (const QString& statement : sql.split(QRegularExpression(";\\s*\n"), Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty()) c.db().exec(statement);
}

// The samples, one line of index.tsv each after its header.
std::vector<QString> indexLines() {
    const QStringList lines = readText(examplesFile("index.tsv")).split('\n', Qt::SkipEmptyParts);
    return {lines.begin() + std::min<qsizetype>(1, lines.size()), lines.end()};
}

// A case is named by its line number in the index, which is what the parameter is.
class TradeExamples : public ::testing::TestWithParam<int> {};

}  // namespace

// Each sample of examples/trades books what its line of index.tsv says, on the masters of seed.sql.
TEST_P(TradeExamples, BooksWhatTheIndexSays) {
    const QString line = indexLines().at(GetParam() - 2);
    SCOPED_TRACE(line.toStdString());
    const QStringList f = line.split('\t');
    ASSERT_EQ(f.size(), 6);
    TestCompany c;
    seed(c);
    trades::ImportRequest r = request(f[1], f[2], f[3], {});
    r.file = examplesFile(f[0]);
    const QStringList options = f[4].split(' ', Qt::SkipEmptyParts);
    if (options.contains("--pro")) r.proCode = options[options.indexOf("--pro") + 1];
    if (options.contains("--odin")) r.odin = true;
    if (options.contains("--software")) r.software = true;
    if (options.contains("--exchange-code")) r.exchangeCode = options[options.indexOf("--exchange-code") + 1];
    const trades::ImportResult result = runImport(c, r);
    if (f[5] == "refused") {
        EXPECT_FALSE(result.completed);
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
        return;
    }
    ASSERT_TRUE(result.completed) << result.message.toStdString();
    EXPECT_EQ(QString::number(result.staged), f[5]);
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 2 * f[5].toLongLong());
}

// One case a sample, so the samples run side by side; named by their line of the index.
INSTANTIATE_TEST_SUITE_P(Index, TradeExamples, ::testing::Range(2, int(indexLines().size()) + 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "Line" + std::to_string(info.param); });

TEST(TradeExamplesIndex, ListsTheSamples) { EXPECT_GT(indexLines().size(), 1u); }
