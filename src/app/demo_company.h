#pragma once

#include <QString>

namespace tarvex {

class Session;

// What a new company needs before a day can be billed, for the demo company: a bank head (the clearing bank) and
// the control accounts of the charges, both named in every exchange's parameters. One transaction; an account or a
// parameter already there is kept. (The guest user of the settings comes with the schema upgrade.)
void AddDemoMasters(Session& s);

}  // namespace tarvex
