#pragma once

#include <QDate>
#include <QString>

#include <optional>

class QLineEdit;

namespace tarvex {

class Session;

// The date of a rate window's date box for Show or Save: an empty box gets `missingMessage`, a text that is no
// date "Invalid Date" (both caption "Validate"), and the box the focus back.
std::optional<QDate> TradeDateOf(Session& s, QLineEdit* box, const QString& missingMessage);

}  // namespace tarvex
