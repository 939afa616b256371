#pragma once

#include <QStringList>

#include <vector>

namespace tarvex::schema {

class UpgradeRun;

// An index for the reads of the books and masters that every later window makes: an account's ledger over
// dates, a day's ledger, trades, bills and stock lines of a day or client, a client's master and settings rows.
struct ReadPathIndex {
    QString name;
    QString table;
    QStringList columns;
    QString condition{};  // the rows a partial index holds; the statements that use it repeat it word for word
};
const std::vector<ReadPathIndex>& readPathIndexes();

// Makes the read-path indexes a company lacks. Run at the end of every upgrade, so company creation ends with
// them too.
void addReadPathIndexes(UpgradeRun& run);

}  // namespace tarvex::schema
