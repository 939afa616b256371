#pragma once

namespace tarvex {

class WindowRegistry;

// The brokerage windows: the recalculation "brokcal", the lot brokerage "Lotbrokcal", the check "brokcheck", the
// slab master "brokslab", the slab query "FOBrokQuery", the list "BrokHelp", the schemes "Schememst" and the
// ad-hoc charges "Adhocmst".
void registerBrokerageWindows(WindowRegistry& registry);

}  // namespace tarvex
