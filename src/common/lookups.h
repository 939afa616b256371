#pragma once

#include <QStringList>

class QComboBox;

namespace tarvex {

class Session;

// Every exchange that has a PARA row, once each, in exchange order.
QStringList ExchangeCodes(Session& s);

// Empties the box and lists every exchange that has a PARA row, once each, in exchange order. Selects nothing: the caller
// sets the exchange in use.
void FillExchangeCombo(Session& s, QComboBox* box);

}  // namespace tarvex
