#pragma once

namespace tarvex::test {

class TestCompany;

// Turns a company of base tables only into one a firm brings from its earlier system: the base tables as they
// were there, without the row identities and keys this program's company creation gives them and at the older
// widths, holding a posted day at the end of the year 2023-24 with the odd rows old data has.
void makeOlder(TestCompany& c);

}  // namespace tarvex::test
