#pragma once

class QComboBox;

namespace tarvex {

class Session;

// Empties the box and lists every exchange that has a PARA row, once each, in exchange order. Selects nothing: the caller
// sets the exchange in use.
void FillExchangeCombo(Session& s, QComboBox* box);

}  // namespace tarvex
