#pragma once

#include "positions/net_position_options.h"
#include "positions/net_position_query.h"
#include "support/test_company.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tarvex::test {

// A small trade book worked out by hand (the figures are in net_position_book.cpp):
//   A001 "Charge" (service tax "Charge", stamp "C"), branch empty, group G1;
//   B001 "Pay" (service tax "Pay", stamp "P"), branch BR1, group G2;
//   C001 another method, branch HO, group G1; MCXCLR the exchange's clearing account, with no settings row.
// GOLD futures of March and April (multiplier 10), a EURINR future (multiplier 1000) at factors 1.1 and 1.2;
// trades of 10-03-2026 (the new service-tax date) and 11-03-2026; prices of 10-03 and 11-03.
void makeNetPositionBook(TestCompany& c);

// The options of a fresh window: MCX, as on 11-03-2026, prices of 11-03-2026.
positions::NetPositionOptions openingOptions();

// The statement's rows, one text each: the named columns joined by "|", numbers rounded to two places.
QStringList statementRows(TestCompany& c, const positions::Statement& st, const QStringList& columns);

// The forms a future's closing price is stored in beside the imported strike 0 and "FX": Closing Rate Entry stores
// a typed one without a strike, the type as typed.
struct FuturePriceForm {
    const char* name;
    QVariant strike, type;
};
const std::vector<FuturePriceForm>& futurePriceForms();
// Stores the price rows of the contracts named in that form.
void storeFuturePricesAs(TestCompany& c, const FuturePriceForm& form, const QStringList& contracts);

}  // namespace tarvex::test
