#include "brokerage/master_ranges.h"

#include "common/date_format.h"
#include "platform/session.h"

namespace tarvex::brokerage {

namespace {

QDate dayOf(const QString& text) {
    if (text.size() != 10) return {};
    return QDate::fromString(text, kDateFormat);
}

}  // namespace

QString DateRange::text() const { return rangeText(from, to); }

QString rangeText(const QDate& from, const QDate& to) {
    return from.toString(kDateFormat) + "-" + to.toString(kDateFormat);
}

std::optional<DateRange> rangeOfText(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() != 21 || t[10] != '-') return std::nullopt;
    DateRange r{dayOf(t.left(10)), dayOf(t.mid(11, 10))};
    if (!r.from.isValid() || !r.to.isValid()) return std::nullopt;
    return r;
}

bool writesChosenRange(const QString& newFrom, const QString& newTo) {
    return newFrom.trimmed().isEmpty() && newTo.trimmed().isEmpty();
}

NewRangeCheck checkNewRange(const DateRange& chosen, const QString& newFrom, const QString& newTo) {
    if (writesChosenRange(newFrom, newTo)) return NewRangeCheck::None;
    const QDate from = dayOf(newFrom.trimmed());
    // A start past the chosen range's last day would stretch that range on and leave the new one ending first.
    if (!from.isValid() || from <= chosen.from || from > chosen.to || newTo.trimmed() != kOpenEndText)
        return NewRangeCheck::Invalid;
    return NewRangeCheck::Valid;
}

QString auditUser(const Session& s) { return s.LoginUserId.toUpper(); }

QString auditMachine(const Session& s) { return s.MachineIp + "(" + s.MachineName + ")"; }

}  // namespace tarvex::brokerage
