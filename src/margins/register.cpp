/*
 * Fills the window registry with one factory per margin window, each under a name. The factories
 * are lambdas without captures that get the session and the parent when they are called, so
 * registering builds no window and needs no session. A window is made with new and handed to its
 * parent, which by Qt's rule deletes its children.
 */
#include "margins/register.h"

#include "margins/additional_margin_window.h"
#include "margins/daily_margin_window.h"
#include "margins/exposure_percent_window.h"
#include "margins/margin_import_window.h"
#include "margins/margin_percent_window.h"
#include "margins/margin_register_window.h"
#include "margins/span_mcx_window.h"
#include "margins/span_window.h"
#include "margins/symbol_margin_window.h"
#include "platform/window_registry.h"

namespace tarvex {

void registerMarginWindows(WindowRegistry& registry) {
    registry.add("frmmargin", [](Session& s, QWidget* parent) { return new frmmargin(s, parent); });
    registry.add("MarginEditNew", [](Session& s, QWidget* parent) { return new MarginEditNew(s, parent); });
    registry.add("AddMgnImp", [](Session& s, QWidget* parent) { return new AddMgnImp(s, parent); });
    registry.add("AddMgnUpd", [](Session& s, QWidget* parent) { return new AddMgnUpd(s, parent); });
    registry.add("mgn_mcx", [](Session& s, QWidget* parent) { return new mgn_mcx(s, parent); });
    registry.add("codlymargin", [](Session& s, QWidget* parent) { return new codlymargin(s, parent); });
    // This small dialog opens a SPAN_NEW of its own, so that window is reached both through its
    // own entry below and from here.
    registry.add("SpanCalculation", [](Session& s, QWidget* parent) { return new SpanCalculation(s, parent); });
    registry.add("ExpoMgnPer", [](Session& s, QWidget* parent) { return new ExpoMgnPer(s, parent); });
    registry.add("SPAN_NEW", [](Session& s, QWidget* parent) { return new SPAN_NEW(s, parent); });
    registry.add("SPAN_MCX", [](Session& s, QWidget* parent) { return new SPAN_MCX(s, parent); });
    registry.add("SPAN", [](Session& s, QWidget* parent) { return new SPAN(s, parent); });
    registry.add("SPAN_PER1", [](Session& s, QWidget* parent) { return new SPAN_PER1(s, parent); });
}

}  // namespace tarvex
