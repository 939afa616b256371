#pragma once

namespace tarvex {

class WindowRegistry;

// The closing-price windows: the import "clos_imp", the rate entries "rateentry" and "rateentryEXP", and the
// conversion rates "convprice".
void registerPriceWindows(WindowRegistry& registry);

}  // namespace tarvex
