#pragma once

#include "support/test_company.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace tarvex::test {

// Runs `work` on `count` workstations at once, each a session of the company's owner on its own connection and
// thread (work gets its session and its workstation's number). Returns the database errors the workstations met:
// none when every one ran through.
std::vector<std::string> runOnWorkstationsAtOnce(TestCompany& c, int count, const QString& name,
                                                 const std::function<void(Session&, int)>& work);

}  // namespace tarvex::test
