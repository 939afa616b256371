/*
 * Puts window factories under their names into the shared registry, so that other code can open a
 * window without knowing its class. It must run before names are looked up: the user form, for
 * one, asks the registry while it is built.
 */
#include "app/all_windows.h"

#include "app/about_windows.h"
#include "app/frm_security.h"
#include "platform/window_registry.h"
#include "common/report_windows.h"
#include "masters/branch_windows.h"
#include "masters/parameter_windows.h"
#include "masters/user_id_windows.h"
#include "schema/utility_windows.h"
#include "schema/utility_windows2.h"

namespace tarvex {

void registerAllWindows() {
    WindowRegistry& r = windowRegistry();
    r.add("frmAbout", [](Session& s, QWidget* parent) { return new frmAbout(s, parent); });
    r.add("Information", [](Session& s, QWidget* parent) { return new Information(s, parent); });
    registerUserWindows(r);
    registerBranchWindows(r);
    registerUtilityWindows(r);
    registerUtilityWindows2(r);
    registerParameterWindows(r);
    registerReportWindows(r);
    registerUserIdWindows(r);
}

}  // namespace tarvex
