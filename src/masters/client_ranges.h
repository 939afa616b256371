#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tarvex {

class Session;

// The legs' tests (of alias t) that split the clients into three ranges of their codes, of about equal numbers of
// accounts, one range for each process a statement has on the server by default (two workers and the leader). A
// position is one client's, so each range is grouped whole by one process and no partial groups are combined; the
// range tests come first, so a leg of another range is passed over on them. `bind` gives the
// statement's placeholder of a bound code. One test, "true", while the accounts are too few to split. Reads
// PARTYMST.
// A statement that joins each leg to its account lists no leg without a code: it asks for none, and each range is
// then one span of the codes, which the server reads through the index of the day's legs rather than by testing
// every leg of the table.
enum class CodelessLegs { Listed, Dropped };
QStringList clientRanges(Session& s, const std::function<QString(const QString& name, const QString& code)>& bind,
                         CodelessLegs codeless = CodelessLegs::Listed);

}  // namespace tarvex
