#pragma once

namespace tarvex {

class WindowRegistry;

// The brokerage windows: the recalculation "brokcal", the lot brokerage "Lotbrokcal" and the check "brokcheck".
void registerBrokerageWindows(WindowRegistry& registry);

}  // namespace tarvex
