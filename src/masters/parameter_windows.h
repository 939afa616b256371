#pragma once

namespace tarvex {

class WindowRegistry;

// Adds the parameters window "PARAM1" and the posting parameters window "Posting_Para" to the registry.
void registerParameterWindows(WindowRegistry& registry);

}  // namespace tarvex
