#pragma once

#include "common/refusal.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace tarvex {
class Session;
}

namespace tarvex::reports {

// What the terminal's file holds: the open positions with the client code or the short name as "BO CODE",
// or the terminal user ids with their clients.
enum class OpenPositionContent { ActualCode, ShortName, UserIds };

struct OpenPositionRequest {
    QString exchange{};
    QDate day{};
    QString path{};  // without the extension: ".CSV" is appended
    OpenPositionContent content{OpenPositionContent::ActualCode};
};

// The path the window suggests: the program's folder, the exchange, "_" and the date as ddmmyyyy.
QString openPositionDefaultPath(const QString& exchange, const QDate& day);

// The file's bytes: UTF-16 little-endian with a byte-order mark, CR LF line ends. Throws DbError, and
// std::invalid_argument when a value holds a comma or a line break (the file has no quoting).
QByteArray OpenPositionFile(Session& s, const OpenPositionRequest& request);

// Writes the file at path + ".CSV" through a save file and returns the message to show, or the refusal of the
// path ("Not A Valid File Name", "Not A Valid File Path") or of a value holding a comma or a line break, naming it
// (nothing written). Throws DbError; a file that cannot be written is a std::runtime_error naming it.
Outcome<QString> ExportOpenPositions(Session& s, const OpenPositionRequest& request);

}  // namespace tarvex::reports
