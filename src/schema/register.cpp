/*
 * Ties the names of the utility windows to functions that build them, so that a window can be
 * opened by name through the registry. Registering creates no window; each call of a stored
 * function makes a new one from the session and parent it is given.
 */
#include "schema/register.h"

#include "platform/session.h"
#include "platform/window_registry.h"
#include "schema/backup_window.h"
#include "schema/maintenance_window.h"
#include "schema/query_builder_window.h"
#include "schema/trial_check_window.h"

namespace tarvex {

void registerSchemaWindows(WindowRegistry& registry) {
    registry.add("backup", [](Session& s, QWidget* parent) -> QWidget* { return new backup(s, parent); });
    registry.add("DataTuning", [](Session& s, QWidget* parent) -> QWidget* { return new DataTuning(s, parent); });
    registry.add("dlytask", [](Session& s, QWidget* parent) -> QWidget* { return new dlytask(s, parent); });
    registry.add("Updations", [](Session& s, QWidget* parent) -> QWidget* { return new Updations(s, parent); });
    // These last lambdas return their own class's pointer, which converts to QWidget* only because
    // the full class definitions are included above.
    registry.add("querybld", [](Session& s, QWidget* parent) { return new querybld(s, parent); });
    registry.add("queryhelp", [](Session& s, QWidget* parent) { return new queryhelp(s, parent); });
    registry.add("TrialChk", [](Session& s, QWidget* parent) { return new TrialChk(s, parent); });
}

}  // namespace tarvex
