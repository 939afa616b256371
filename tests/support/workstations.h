#pragma once

#include "support/test_company.h"

#include <QString>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace tarvex::test {

// Runs `work` on `count` workstations at once, each a session of the company's owner on its own connection and
// thread (work gets its session and its workstation's number). Returns the database errors the workstations met:
// none when every one ran through.
std::vector<std::string> runOnWorkstationsAtOnce(TestCompany& c, int count, const QString& name,
                                                 const std::function<void(Session&, int)>& work);

// Returns once a session of the company's database waits for a lock, or once `done` (the other side finished
// without waiting). Each look sees the sessions afresh.
void untilASessionWaitsForALock(Session& ws, const std::atomic<bool>& done);

}  // namespace tarvex::test
