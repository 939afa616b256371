#pragma once

#include "support/test_company.h"

#include <QString>

namespace tarvex::test {

// A seed under examples/ as psql runs it with -v owner=...: its statements in turn, the company's schema put in.
void RunSeedScript(TestCompany& c, const QString& examplesPath);

}  // namespace tarvex::test
