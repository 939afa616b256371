/*
 * Queues message boxes for later; show() empties the queue before the first box opens, so a say()
 * made meanwhile waits for the next show().
 */
#include "common/pending_messages.h"

#include <utility>

namespace tarvex {

void PendingMessages::say(const QString& text, const QString& caption, MsgIcon icon) {
    boxes_.push_back({text, caption, icon});
}

void PendingMessages::show(UiPort& ui) {
    const std::vector<Box> boxes = std::exchange(boxes_, {});
    for (const Box& b : boxes) ui.message(b.text, b.caption, b.icon);
}

}  // namespace tarvex
