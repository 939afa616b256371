#pragma once

#include "platform/ui_port.h"

#include <QString>

#include <vector>

namespace tarvex {

// Message boxes a piece of work has to show, kept until it has let go of the days it holds and ended its
// transaction: a box shown under them keeps every other workstation's posting, import and trade entry of those
// days out until someone presses OK.
class PendingMessages {
public:
    void say(const QString& text, const QString& caption = {}, MsgIcon icon = MsgIcon::None);
    // Each box in the order said; then none is pending.
    void show(UiPort& ui);

private:
    struct Box {
        QString text, caption;
        MsgIcon icon;
    };
    std::vector<Box> boxes_;
};

}  // namespace tarvex
