#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

// One MARGINBENMST pair: LOTRATIO2 lots of SYMBOL2 earn the benefit against LOTRATIO1 lots of SYMBOL1. The
// ratios are whole numbers above 0, as typed.
struct MarginBenefitRow {
    QString exchange;   // EXCHANGE (the SPAN run does not read it)
    QString symbol1;    // SYMBOL1
    QString lotRatio1;  // LOTRATIO1
    QString symbol2;    // SYMBOL2
    QString lotRatio2;  // LOTRATIO2
};

std::vector<MarginBenefitRow> MarginBenefitList(Session& s, const QString& exchange);
std::optional<MarginBenefitRow> LookUpMarginBenefit(Session& s, const QString& exchange, const QString& symbol1,
                                                    const QString& symbol2);

// Adds the pair or gives it its new ratios. A refusal says why ("Validate"); false then, nothing written.
bool SaveMarginBenefit(Session& s, const MarginBenefitRow& row);
int DeleteMarginBenefit(Session& s, const QString& exchange, const QString& symbol1, const QString& symbol2);

}  // namespace tarvex
