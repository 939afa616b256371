#pragma once

namespace tarvex {

class WindowRegistry;

// The windows of the utilities: backup, data tuning, daily tasks, recent changes, the query builder and the
// trial difference check.
void registerSchemaWindows(WindowRegistry& registry);

}  // namespace tarvex
