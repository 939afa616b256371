#pragma once

#include "common/refusal.h"
#include "platform/report/report_layout.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace tarvex {
class Session;
class SqlParams;
}

namespace tarvex::registers {

// What sets a register window apart from the others of its make: the rest of the window is the frame's.
struct RegisterFrame {
    enum class PeriodBoxes { Texts, Pickers };
    enum class DefaultPeriod { None, NcdexRow, ExchangeRow, FinancialYear };
    enum class Viewer { Own, Shared };

    QString window{};           // the window's name (objectName, registry name)
    QString caption{};
    PeriodBoxes period = PeriodBoxes::Texts;
    DefaultPeriod defaults = DefaultPeriod::None;
    bool clientRange = true;    // client-from and client-to boxes with the picker
    Viewer viewer = Viewer::Own;
    QString sharedCaption{};    // FrmMG13's caption when the viewer is the shared one
    QString layout{};           // the report's layout name
    int cpi = 12;
    QString exportMessage{};
    bool messageCaptioned = false;  // the export message with the information icon and the caption "Message"
    bool viewNeedsPeriod = false;   // View silently does nothing while a period box is empty
    bool escExits = true;           // Exit is the cancel button
};

// The seven register windows, in the order of their menu items.
const std::vector<RegisterFrame>& registerFrames();
// The frame of a window by name; std::out_of_range for another name.
const RegisterFrame& frameOf(const QString& window);

// A period as the window's boxes give it. An empty box gives a null date, which matches no row, so an empty
// register comes out; a text that is no date, or a start after the end, is refused before any statement runs.
struct Period {
    QDate from{};
    QDate to{};
};
Outcome<Period> readPeriod(const QString& fromText, const QString& toText);
Outcome<Period> readPeriod(const QDate& from, const QDate& to);

// The default period of the window: the PARA row of "NCDEX", of the exchange put into the exchange box, or the
// financial year; a missing row or a null end leaves that end invalid (the box keeps its initial value).
Period defaultPeriod(Session& s, const RegisterFrame& frame, const QString& exchangeInBox);

// The exchange whose row gives the default period of Staxreg and staxsm, whatever the exchange in use.
inline constexpr const char* kDefaultPeriodExchange = "NCDEX";

// A client range: an empty client-from means every client, whatever client-to holds; with a client-from, an
// empty client-to matches no client.
struct ClientRange {
    QString from{};
    QString to{};
};
// What leaving the client-from box does: client-to becomes the same code.
ClientRange afterClientFromLeft(const ClientRange& range);
// What the picker leaves: the chosen code in both boxes, both empty when it was left without a choice.
ClientRange afterPicker(const std::optional<QString>& chosen);
// " AND <column> >= from AND <column> <= to", bound; empty without a client-from.
QString clientRangeCondition(SqlParams& p, const QString& column, const ClientRange& range);

// The heading texts of the registers that carry them.
QString periodHeading(const QString& from, const QString& to);   // "(From " + from + " To " + to + ")"
QString exchangeHeading(const QString& exchange);                // "Exchange: " + exchange

// Runs a register's statement in one read-only snapshot on the session's connection and gives its rows with
// the amounts rounded to the places the layout prints, so a total is the sum of the printed lines.
report::ReportTable readRegister(Session& s, const QString& sql, const QVariantList& params, int places = 2);

// The export step's writing: the report as paginated text in report.txt of the program's folder, through a
// save file; its path. Throws std::runtime_error when the file cannot be written (the last good file stays).
QString exportRegisterText(const report::Report& report);

}  // namespace tarvex::registers
