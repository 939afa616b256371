/*
 * Holds the table of what sets the tax register windows apart, and the steps they share: checking
 * a period, finding the default one, filtering by client, running the statement and exporting the
 * text. The row builders put clientRangeCondition into their SQL and hand the same SqlParams'
 * values to readRegister, so text and parameters must stay together. Bad dates come back as a
 * Refusal value, while an unknown window name throws.
 */
#include "registers/tax_register_frame.h"

#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/named_sql.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <optional>
#include <stdexcept>

namespace tarvex::registers {

namespace {

using F = RegisterFrame;

// A field left out takes its default from RegisterFrame: Staxreg names no cpi and so prints at 12,
// and FormST3 names no defaults and so starts without a period. The table is built during static
// initialisation, so no other file's static initialiser may rely on it.
const std::vector<RegisterFrame> kFrames = {
    {.window = "ServiceTaxRegNew", .caption = "Service Tax Register(New)", .period = F::PeriodBoxes::Texts,
     .defaults = F::DefaultPeriod::FinancialYear, .clientRange = false, .viewer = F::Viewer::Shared,
     .sharedCaption = "Service Tax Register", .layout = "ServiceTaxNew", .cpi = 15,
     .exportMessage = "Report Exported Successfully", .messageCaptioned = true, .escExits = false},
    {.window = "StampReg", .caption = "Stampduty Register", .period = F::PeriodBoxes::Pickers,
     .defaults = F::DefaultPeriod::ExchangeRow, .viewer = F::Viewer::Shared, .sharedCaption = "Stampduty Register",
     .layout = "StampRg", .cpi = 15, .exportMessage = "Export Successfully."},
    {.window = "TurnTaxReg", .caption = "Transaction Tax Register", .period = F::PeriodBoxes::Pickers,
     .defaults = F::DefaultPeriod::ExchangeRow, .layout = "TTaxReg", .exportMessage = "Export Successfully."},
    {.window = "FormST3", .caption = "Form ST3", .clientRange = false, .viewer = F::Viewer::Shared,
     .sharedCaption = "Form ST3", .layout = "RptFormST3", .exportMessage = "Report Exported Successfully!",
     .messageCaptioned = true, .escExits = false},
    {.window = "Staxreg", .caption = "Service Tax Liability(Clientwise)", .defaults = F::DefaultPeriod::NcdexRow,
     .layout = "staxL", .exportMessage = "Export Successfully.", .viewNeedsPeriod = true},
    {.window = "staxsm", .caption = "Service Tax Summarized-Date Wise", .defaults = F::DefaultPeriod::NcdexRow,
     .clientRange = false, .layout = "staxsumm", .exportMessage = "Export Successfully.", .viewNeedsPeriod = true},
    {.window = "Staxreg1", .caption = "Service Tax Register", .period = F::PeriodBoxes::Pickers,
     .defaults = F::DefaultPeriod::ExchangeRow, .layout = "staxrg", .exportMessage = "Exported Successfully."},
};

Refusal invalidDate() { return Refusal{.text = "Invalid Date", .caption = "", .icon = MsgIcon::None}; }

}  // namespace

const std::vector<RegisterFrame>& registerFrames() { return kFrames; }

const RegisterFrame& frameOf(const QString& window) {
    // The match is exact and case-sensitive.
    for (const RegisterFrame& f : kFrames)
        if (f.window == window) return f;
    throw std::out_of_range("no register window " + window.toStdString());
}

Outcome<Period> readPeriod(const QDate& from, const QDate& to) {
    // Equal dates pass as a period of one day. With either end null there is no order to check,
    // and the period goes through as it is.
    if (from.isValid() && to.isValid() && from > to)
        return Refusal{.text = "From Date cannot be after To Date.", .caption = "Validate", .icon = MsgIcon::Information};
    return Period{from, to};
}

Outcome<Period> readPeriod(const QString& fromText, const QString& toText) {
    Period p;
    // Each pair ties a text to the field of p it fills. The start is read first, so when both
    // texts are bad the start's refusal is the one returned.
    for (auto [text, day] : {std::pair{fromText, &p.from}, std::pair{toText, &p.to}}) {
        const QString normal = normaliseDateText(text.trimmed());
        if (normal.isEmpty()) continue;
        if (!isDateText(normal)) return invalidDate();
        *day = QDate::fromString(normal, kDateFormat);
    }
    // The QDate arguments pick the other overload, so typed and picked periods share one order
    // check.
    return readPeriod(p.from, p.to);
}

Period defaultPeriod(Session& s, const RegisterFrame& frame, const QString& exchangeInBox) {
    if (frame.defaults == RegisterFrame::DefaultPeriod::None) return {};
    if (frame.defaults == RegisterFrame::DefaultPeriod::FinancialYear) return {s.FinYearFrom, s.FinYearTo};
    // The exchange box counts only for ExchangeRow; NcdexRow ignores it.
    const QString exchange =
        frame.defaults == RegisterFrame::DefaultPeriod::NcdexRow ? QString(kDefaultPeriodExchange) : exchangeInBox;
    // PARA has one row per exchange; of several, the first stored stands.
    const std::optional<Row> row =
        s.con3.firstRow("SELECT FINYRFROM, FINYRTO FROM " + s.table("PARA") +
                            " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
                        {exchange});
    if (!row) return {};
    return {row->value("FINYRFROM").toDate(), row->value("FINYRTO").toDate()};
}

// The old client-to is overwritten even when client-from is empty, so clearing the first clears
// both.
ClientRange afterClientFromLeft(const ClientRange& range) { return {range.from, range.from}; }

ClientRange afterPicker(const std::optional<QString>& chosen) {
    if (!chosen) return {};
    return {*chosen, *chosen};
}

QString clientRangeCondition(SqlParams& p, const QString& column, const ClientRange& range) {
    // Leaving before the binds keeps p free of values the statement would never mention.
    if (range.from.trimmed().isEmpty()) return {};
    // The column goes into the SQL as it stands, so it must be a name fixed in code; only the
    // codes are bound.
    return " AND " + column + " >= " + p.bind("clientFrom", range.from.trimmed(), "text") + " AND " + column +
           " <= " + p.bind("clientTo", range.to.trimmed(), "text");
}

QString periodHeading(const QString& from, const QString& to) { return "(From " + from + " To " + to + ")"; }

QString exchangeHeading(const QString& exchange) { return "Exchange: " + exchange; }

report::ReportTable readRegister(Session& s, const QString& sql, const QVariantList& params, int places) {
    std::optional<Transaction> snapshot;
    // Inside a caller's transaction the read simply joins it: no settings are changed and the
    // commit is left to the caller.
    if (!s.con3.inTransaction()) {
        snapshot.emplace(s.con3);
        // PostgreSQL accepts the isolation level only before the transaction's first query, so
        // this comes first. The SET LOCAL values below end with the transaction and do not linger
        // on the session's connection.
        s.con3.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
        // The statements are wide: compiling their expressions costs the server more than running them.
        s.con3.exec("SET LOCAL jit = off");
        // Room to group a year's lines by client in memory rather than on disk.
        s.con3.exec("SET LOCAL work_mem = '64MB'");
    }
    const report::ReportTable read = report::ReportTable::fromQuery(s.con3, sql, params);
    if (snapshot) snapshot->commit();

    report::ReportTable rounded(read.columns());
    for (int r = 0; r < read.rowCount(); ++r) {
        QVariantList values = read.row(r);
        for (size_t c = 0; c < read.columns().size(); ++c) {
            QVariant& v = values[static_cast<qsizetype>(c)];
            // A null amount stays null rather than becoming 0.
            if (read.columns()[c].type != report::ColumnType::Number || v.isNull()) continue;
            // Rounding goes line by line: at two places, two amounts of 1.005 become 1.01 each and
            // add up to 2.02, where their raw sum would give 2.01. A value that does not convert
            // to Decimal stays unchanged.
            if (const std::optional<Decimal> d = Decimal::fromVariant(v))
                v = d->rounded(places, RoundingMode::HalfAwayFromZero).toText(places);
        }
        rounded.addRow(std::move(values));
    }
    return rounded;
}

// The path is returned only after the write has succeeded, so a caller holding one can report the
// export as done.
QString exportRegisterText(const report::Report& report) {
    const QString path = reportTextPath();
    report::writeText(report::paginate(report), path);
    return path;
}

}  // namespace tarvex::registers
