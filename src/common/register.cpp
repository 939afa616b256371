/*
 * Binds two window names to factories that build a new widget on each call, so that callers can
 * open these windows by name alone.
 */
#include "common/register.h"

#include "platform/window_registry.h"
#include "common/logo_window.h"
#include "common/report_msg_window.h"

namespace tarvex {

void registerCommonWindows(WindowRegistry& registry) {
    registry.add(QStringLiteral("ReportMsg"), [](Session& s, QWidget* parent) { return new ReportMsg(s, parent); });
    registry.add(QStringLiteral("FrmLogo"), [](Session& s, QWidget* parent) { return new FrmLogo(s, parent); });
}

}  // namespace tarvex
