#pragma once

#include <QString>

#include <vector>

namespace tarvex {

class Session;

// One symbol of a client's open NCDEX positions valued under the sixteen SPAN risk scenarios.
struct ScenarioQtyRow {
    QString clientCode;
    QString clientName;
    QString symbol;
    QString largest;  // the largest of the sixteen scenario values, as decimal text
};

// The client's NCDEX positions in contracts expiring after the date (dd-mm-yyyy), one row per symbol in symbol
// order; an empty symbol takes every symbol. Each contract is valued with its risk parameters of the latest
// date on or before the given date, so parameter files of several days never add up.
std::vector<ScenarioQtyRow> ScenarioQtyRows(const Session& s, const QString& clientCode, const QString& symbol,
                                            const QString& date);

}  // namespace tarvex
