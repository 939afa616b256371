/*
 * Registers two windows by name, each with a function that makes a new dialog for the session and
 * parent it is given.
 */
#include "common/report_windows.h"

#include "platform/window_registry.h"
#include "common/logo.h"
#include "common/report_msg.h"

namespace tarvex {

void registerReportWindows(WindowRegistry& registry) {
    registry.add(QStringLiteral("ReportMsg"), [](Session& s, QWidget* parent) { return new ReportMsg(s, parent); });
    registry.add(QStringLiteral("FrmLogo"), [](Session& s, QWidget* parent) { return new FrmLogo(s, parent); });
}

}  // namespace tarvex
