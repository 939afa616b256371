#include "common/refusal.h"

namespace tarvex {

void ShowRefusal(UiPort& ui, const Refusal& refusal) { ui.message(refusal.text, refusal.caption, refusal.icon); }

}  // namespace tarvex
