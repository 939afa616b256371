#pragma once

namespace tarvex {

class WindowRegistry;

// The bill posting window "posting".
void registerBillingWindows(WindowRegistry& registry);

}  // namespace tarvex
