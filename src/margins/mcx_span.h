#pragma once

#include "common/refusal.h"
#include "margins/clientwise_margin.h"
#include "margins/span_work_tables.h"
#include "platform/decimal.h"

#include <QDate>
#include <QString>

#include <vector>

namespace tarvex {
class Session;
}

namespace tarvex::margins {

// The NETPOS column a scan values: the net lots, or the lots that a margin benefit offsets.
enum class QtyColumn { MKTLOT, MGN_QTY };

// The SPAN arithmetic of the MCX calculation, one client and symbol (or pair) a call, on the NETPOS and
// SYMBOLMARGIN rows of the run and REPCAT$_PARAM_FILE_MCX. The table may hold several days' parameters: each
// symbol is valued by the rows of its latest WDATE on or before the as-on date. An empty near expiry is a null
// date. The reads and writes run on the session's connection; errors go to the caller.
class McxSpan {
public:
    explicit McxSpan(Session& s) : s_(s) {}

    // The worst loss of the client's futures in the symbol over the sixteen scenarios, the near expiry's
    // contracts valued apart; never below 0.
    Decimal scan(const QString& client, const QString& symbol, const QDate& asOn, const QDate& nearExpiry,
                 QtyColumn qty) const;
    // The calendar spread charge: the symbol's spread rate for each lot long in one month against one short in
    // another (the near expiry left out), rounded to whole rupees.
    Decimal INTRA(const QString& client, const QString& symbol, const QDate& asOn, const QDate& nearExpiry) const;
    // scan plus INTRA, unrounded; INTRA always on the net lots.
    Decimal SpanMargin(const QString& client, const QString& symbol, const QDate& asOn, const QDate& nearExpiry,
                       QtyColumn qty) const;
    // The short-option minimum of the client's open option trades in the symbol (0 or below); no run uses it.
    Decimal SOM(const QString& client, const QString& symbol, const QDate& asOn) const;
    // The net option value of the client's open trades in the symbol; no run uses it.
    Decimal NOV(const QString& client, const QString& symbol, const QDate& asOn) const;
    // The exposure margin of the client and symbol (McxMTMValue); no run uses it.
    Outcome<Decimal> MTMValue(const QString& client, const QString& symbol, const QString& asOnDate,
                              const QString& nearExpiry) const;

    // A pair held exactly at LOTRATIO2 lots of symbol 2 to a lot of symbol 1, long against short: SPAN_BEN three
    // quarters of SPAN on the client's rows of both symbols, their NETPOS rows flagged. The first ratio is unused.
    void MarginBenCal(const QString& client, const QString& symbol1, const QString& symbol2, long long lotRatio1,
                      long long lotRatio2) const;
    // The client's unflagged opposite lots of a MARGINBENMST pair spread over the expiries in MGN_QTY. Adds to
    // what MGN_QTY holds, so run once per client and pair. A pair whose LOTRATIO2 is 0 or empty earns nothing.
    void MarginBenCal_Other(const QString& client, const QString& symbol1, const QString& symbol2,
                            long long lotRatio1, long long lotRatio2) const;

private:
    Session& s_;
};

// The exact-ratio rule of MarginBenCal: both net lots non-zero, of opposite signs, |l2| = ratio2 × |l1|.
bool ExactBenefitRatio(long long lots1, long long lots2, long long lotRatio2);

// One row of the benefit walk: its net lots and the lots the benefit already holds (empty is not set).
struct BenefitWalkRow {
    long long lots = 0;
    std::optional<long long> offset{};
};
// The walk over a symbol's rows in expiry order placing `toPlace` lots, each row up to its free lots, later rows
// 0 once all are placed; what each row's MGN_QTY becomes.
std::vector<long long> PlaceBenefitLots(const std::vector<BenefitWalkRow>& rows, long long toPlace);

struct McxSpanRequest {
    QString asOnDate{};       // as typed, dd-mm-yyyy
    QString client{};         // one client's code, empty for all
    QString nearExpiry{};     // dd-mm-yyyy or empty
    bool forPosting = false;  // "Generate Margin for Posting": replace the day's MCX margin rows with "SH13" rows
};

// The MCX SPAN calculation of the as-on date in one transaction under the margin run lock: the open MCX contracts
// in lots into NETPOS, each client and symbol's SPAN and margin benefit into SYMBOLMARGIN, computed in memory and
// written in a few statements, and when asked for posting the day's MCX margin rows (of the one client) replaced
// by one "SH13" row per client. The success message on commit.
Outcome<QString> CalculateMcxSpan(Session& s, const McxSpanRequest& request, const ReplaceQuestion& ask);

// The day's lines of the MCX readers: SPAN less the benefit, the exposure margin, clients with an account only,
// by code and symbol.
std::vector<SpanMarginLine> McxMarginLines(Session& s, const QDate& day, bool bySymbol);

}  // namespace tarvex::margins
