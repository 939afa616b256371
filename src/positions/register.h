#pragma once

namespace tarvex {

class WindowRegistry;

// The net position window "conetpos".
void registerPositionWindows(WindowRegistry& registry);

}  // namespace tarvex
