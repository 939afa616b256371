#include "app/trade_brokerage.h"

#include "brokerage/engines.h"

namespace tarvex {

trades::BrokeragePricer TradeBrokeragePricer() {
    return [](Session& s, const QString& exchange, const QDate& tradeDate, std::vector<trades::BookRow*>& legs) {
        std::vector<brokerage::Trade> rows;
        rows.reserve(legs.size());
        for (const trades::BookRow* leg : legs) {
            brokerage::Trade t;
            t.tradeDate = leg->tradeDate;
            t.clientCode = leg->clientCode;
            t.tradeStatus = leg->tradeStatus;
            t.securityName = leg->securityName;
            t.symbol = leg->symbol;
            t.remark = leg->remark;
            t.qty = leg->qty;
            t.tradePrice = leg->tradePrice;
            t.multiplier = leg->multiplier;
            t.trnBrok = leg->trnBrok;
            t.netPrice = leg->netPrice;
            t.brokRound = leg->brokRound;
            t.brokFlag = leg->brokFlag;
            rows.push_back(std::move(t));
        }
        PriceTrades(s, exchange, tradeDate, rows);
        for (size_t i = 0; i < rows.size(); ++i) {
            const brokerage::Trade& t = rows[i];
            trades::BookRow& leg = *legs[i];
            if (t.trnBrok) leg.trnBrok = *t.trnBrok;
            if (t.netPrice) leg.netPrice = *t.netPrice;
            if (t.brokRound) leg.brokRound = *t.brokRound;
            leg.brokType = t.brokType;
            leg.brokRecal = t.brokRecal;
        }
    };
}

}  // namespace tarvex
