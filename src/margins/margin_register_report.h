#pragma once

#include "platform/report/report_layout.h"

#include <QString>

namespace tarvex {
class Session;
}

namespace tarvex::margins {

struct RegisterKey;

// The register as a report: its rows whose code has an account, 12 characters an inch, 60 lines a page.
report::Report MG13Rep(Session& s, const RegisterKey& key);
// The report as paginated text in report.txt of the program's folder; its path.
QString MarginExport(Session& s, const RegisterKey& key);

}  // namespace tarvex::margins
