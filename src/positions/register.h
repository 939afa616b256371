#pragma once

namespace tarvex {

class WindowRegistry;

// The net position window "conetpos" and the portfolio window "frmportfolio".
void registerPositionWindows(WindowRegistry& registry);

}  // namespace tarvex
