#pragma once

#include <QDate>
#include <QString>

namespace tarvex {

// The per-exchange values that several windows read right after LoadExchangeParams. They keep their contents
// between calls: a caller loads them for its own exchange and reads them at once.
struct ExchangeParamStore {
    QString StaxTurnActivate;     // "N" when not set
    QString StaxChargeCode;
    QString TrnFeeControlAc;
    QString StaxTurnControlAc;
    QString StaxStampControlAc;
    QString ReportSize;           // "Maximum" when not set
    QString TradeOrderEditable;   // "N" when not set
    bool VoucherReleaseOn = false;
    QDate SttOnBillDate;          // kept from the latest exchange that had one
    bool SttOnBillDateSet = false;
    QString StampDutyNarr;        // "StampDuty" when not set
    QString PhyContNarr;          // "Physical Contract Note" when not set
    QString PhyContControlAc;
    QString PhyContCharges;       // decimal text, "0" when not set
    QString ClientVerifyOn;       // "N" when not set
    QString StockDbLink;          // set by GetStockDbLink
};

}  // namespace tarvex
