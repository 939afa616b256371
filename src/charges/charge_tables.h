#pragma once

#include "charges/taxes.h"

#include <QHash>

#include <optional>
#include <vector>

namespace tarvex::charges {

// What the calculator reads for one run, once: the trades and settings of its clients and the exchange's rates
// valid on the trade date. Members are named as their columns; an empty text is NULL.
struct Trade {
    QDate tradeDate;
    QDate expiry;
    QString instrument;
    QString symbol;
    QString status;
    QString brokflag;
    Decimal qty;
    Decimal price;       // NULL is 0: the row adds nothing
    Decimal multiplier;  // NULL is 0: the row adds nothing
    Decimal multi1;      // NULL is 1
    Decimal brok;
};

struct Fixes {
    QString STAXMETHOD, TRANSACTIONFEEAPPLIED, STAMPDUTYAPPLIED, TAX1APPLIED;
    QString STAXTURNFLAG, STAXSTAMPFLAG, STAXTAX1FLAG;
};

struct Party {
    std::optional<Decimal> STAMPDUTYPER;
    QString BRANCHIND;
    QString STATECODE;
    bool branchFound = false;  // the client's branch ("HO" for none) has a BRANCHMST row
    std::optional<Decimal> BRSTAMPDUTYPER;
    Decimal STAMP_MAX;
};

// A TAXMASTER row valid on the trade date.
struct RateRow {
    long long ROW_ID = 0;
    QString TAXTYPE, CLIENTCD, CODETYPE, SYMBOL;
    std::optional<Decimal> TAXPER;
    Decimal MAX_TAX;
};

// A MARGINTABLE row valid on the trade date, of type "NORMAL" or "SAME DAY".
struct FeeRow {
    long long ROW_ID = 0;
    QString CLIENTCODE, SYMBOL, TYPE;
    std::optional<Decimal> PERUNIT;
};

struct Detail {
    bool found = false;
    QString ROUNDOFF, ONEXP, CONTROLAC;
};

struct ChargeContext {
    BillRun run;
    bool ownStaxFlags = false;  // the firm keeps a service-tax switch per charge
    // PARA of the exchange (the row stored first) and PARAMETERS.
    bool paraFound = false;
    std::optional<Decimal> STAXPER, STAXPER_OLD;
    QDate NEWSTAXDATE;
    QString NSETAXCD, STAMPDUTYCONTROL, STAMPDUTY_ROUND;
    std::optional<Decimal> PARA_STAMPDUTYPER;
    QString TURNTAXONEXP;
    Detail tax1Detail, stampDetail;
    // STAXMST percentages on the trade date, by the charge's control account.
    Decimal staxTurnRate, staxStampRate, staxTax1Rate;
    std::vector<RateRow> rates;  // highest ROW_ID first
    // The fee rows, highest ROW_ID first: the common ones (no client) and each client's own.
    std::vector<FeeRow> commonFees;
    QHash<QString, std::vector<FeeRow>> ownFees;
    QHash<QString, Fixes> fixes;
    QHash<QString, Party> parties;
    QHash<QString, std::vector<Trade>> trades;
};

// The exchange's PARA values only.
ChargeContext LoadExchangeRates(Session& s, const QString& exchange);

// Everything for the run's clients. With staxTurn the exchange's shared values are loaded (LoadExchangeParams)
// and the service-tax rate on transaction charges is read under their TrnFeeControlAc.
ChargeContext LoadChargeContext(Session& s, const BillRun& run, const QStringList& clients, bool staxTurn);

}  // namespace tarvex::charges
