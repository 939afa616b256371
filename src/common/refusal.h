#pragma once

#include "platform/ui_port.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <utility>

namespace tarvex {

// Why a piece of work said no: the message as the user sees it and where the window puts the cursor. Work
// returns it and writes nothing; the window shows it (ShowRefusal) and moves to the field.
struct Refusal {
    QString text{};
    QString caption{};
    MsgIcon icon = MsgIcon::None;
    QString field{};         // the control to focus, by the name the work's form gives it; empty for none
    int row = 0;             // in a grid, the row of the field (1 = the first), 0 for none
    bool editField = true;   // the field opens for editing, not only for the cursor
};

void ShowRefusal(UiPort& ui, const Refusal& refusal);

// The refusal most work gives: caption "Validate", the information icon unless told, on the field (and grid row)
// when one is given.
Refusal ValidateRefusal(const QString& text, const QString& field = {}, int row = 0,
                        MsgIcon icon = MsgIcon::Information);

// The first `shown` of `lines` for a message box, each on a line of its own after a line break, and how many
// more there are: a file's thousand refused lines make one box, not a thousand.
QString ListedLines(const QStringList& lines, int shown = 30);

// A period whose first day lies after its last: "From Date cannot be after To Date" (caption "Validate") on the
// first day's field; nothing for a period in order or a day missing. Such a period selects no day, and a run over
// it would report work it never did.
std::optional<Refusal> ReversedPeriod(const QDate& from, const QDate& to, const QString& field = {});
// A run holds each day of its range: a cancel open outside the year could be given decades of days and never end.
// More than 366 days is refused ("The range holds N days; at most 366 are taken at a time!") on the field.
std::optional<Refusal> LongPeriod(const QDate& from, const QDate& to, const QString& field = {});

class Session;
// Tells `text` at once in a "Validate" box with the exclamation icon, as the small masters' saves do before they
// answer that nothing was written; false.
bool TellRefused(Session& s, const QString& text);

class DayLock;
// The message box a window shows while another run holds the day the lock asked for; nothing when it is held.
std::optional<Refusal> DayInUse(const DayLock& lock);

// A posting's refusal of a date outside the financial year (InFinancialYear): "<box> should be in Financial
// Year!" (caption "Validate") on the box's field; nothing when the date lies inside. Rows dated outside the year
// land in no book the company keeps.
std::optional<Refusal> OutsideFinancialYear(Session& s, const QDate& date, const QString& box,
                                            const QString& field = {});

// A posting's refusal of an account code it would book rows to that no account holds: "<what> (<from>) is
// Missing!" for an empty code, "<what> CODE (<from>) is not in the Account Master!" for one without a PARTYMST row
// (caption "Validate", on the field; no brackets for an empty `from`); nothing when the account is there. `from`
// says where the code came from. Rows on no account fall out of every ledger and balance. Inside the caller's
// transaction the account's row is held to its end, so a deletion waits and then finds the rows.
std::optional<Refusal> NoAccount(Session& s, const QString& code, const QString& what, const QString& from = {},
                                 const QString& field = {});

// What a work function returns: its result, or the refusal that stopped it.
template <class T>
class Outcome {
public:
    Outcome(T value) : value_(std::move(value)) {}
    Outcome(Refusal refusal) : refusal_(std::move(refusal)) {}

    bool refused() const { return refusal_.has_value(); }
    const Refusal& refusal() const {
        if (!refusal_) throw std::logic_error("the work was not refused");
        return *refusal_;
    }
    const T& value() const {
        if (refusal_) throw std::logic_error("the work was refused: " + refusal_->text.toStdString());
        return *value_;
    }

private:
    std::optional<T> value_;
    std::optional<Refusal> refusal_;
};

}  // namespace tarvex
