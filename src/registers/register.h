#pragma once

namespace tarvex {

class WindowRegistry;

// The tax registers: "ServiceTaxRegNew", "StampReg", "TurnTaxReg", "FormST3" and the early "Staxreg", "staxsm",
// "Staxreg1".
void registerTaxRegisterWindows(WindowRegistry& registry);

}  // namespace tarvex
