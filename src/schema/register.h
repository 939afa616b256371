#pragma once

namespace tarvex {

class WindowRegistry;

// The windows of the utilities: backup, data tuning, daily tasks, recent changes, the query builder, the trial
// difference check and the opening balance rebuild.
void registerSchemaWindows(WindowRegistry& registry);

}  // namespace tarvex
