#pragma once

namespace tarvex {

class WindowRegistry;

// The rate windows: "TaxMaster", "Tax_Detail", "StaxMst" and "mgrtrnfee".
void registerChargeWindows(WindowRegistry& registry);

}  // namespace tarvex
