/*
 * Runs an example SQL script for a test company, with the owner variable replaced by the company's
 * quoted schema name.
 */
#include "support/seed_script.h"

#include "platform/db.h"
#include "platform/identifiers.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tarvex::test {

void RunSeedScript(TestCompany& c, const QString& examplesPath) {
    QFile f(QString(TARVEX_TESTS_DIR) + "/../examples/" + examplesPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << examplesPath.toStdString();
    QString sql = QString::fromUtf8(f.readAll());
    // Comment lines go before the split, so a semicolon that ends one cannot cut a statement in
    // two.
    sql.remove(QRegularExpression("^--[^\n]*\n", QRegularExpression::MultilineOption));
    sql.replace(":owner.", quoteIdentifier(schemaNameOf(c.owner())) + ".");
    for (const QString& statement : sql.split(QRegularExpression(";\\s*\n"), Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty()) c.db().exec(statement);
}

}  // namespace tarvex::test
