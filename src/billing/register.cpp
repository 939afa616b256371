#include "billing/register.h"

#include "billing/bill_summary_window.h"
#include "billing/bills_window.h"
#include "billing/bk03_posting_window.h"
#include "billing/brokerage_transfer_window.h"
#include "billing/charge_post_window.h"
#include "billing/client_bill_window.h"
#include "billing/client_obligation_window.h"
#include "billing/delivery_deletion_window.h"
#include "billing/margin_posting_window.h"
#include "billing/mtm_summary_window.h"
#include "billing/option_posting_window.h"
#include "billing/posting_window.h"
#include "billing/stt_posting_window.h"
#include "platform/window_registry.h"

namespace tarvex {

void registerBillingWindows(WindowRegistry& registry) {
    registry.add("posting", [](Session& s, QWidget* parent) { return new posting(s, parent); });
    registry.add("marpos", [](Session& s, QWidget* parent) { return new marpos(s, parent); });
    registry.add("STTCAL", [](Session& s, QWidget* parent) { return new STTCAL(s, parent); });
    registry.add("STT_Post", [](Session& s, QWidget* parent) { return new STT_Post(s, parent); });
    registry.add("BK03_Post", [](Session& s, QWidget* parent) { return new BK03_Post(s, parent); });
    registry.add("BrokAcPost", [](Session& s, QWidget* parent) { return new BrokAcPost(s, parent); });
    registry.add("ChargePost", [](Session& s, QWidget* parent) { return new ChargePost(s, parent); });
    registry.add("FrmClntOblg", [](Session& s, QWidget* parent) { return new FrmClntOblg(s, parent); });
    registry.add("cmtmbills", [](Session& s, QWidget* parent) { return new cmtmbills(s, parent); });
    registry.add("cmtmexp", [](Session& s, QWidget* parent) { return new cmtmexp(s, parent); });
    registry.add("Bill_All", [](Session& s, QWidget* parent) { return new Bill_All(s, parent); });
    registry.add("clfinled_MTMEXP", [](Session& s, QWidget* parent) { return new clfinled_MTMEXP(s, parent); });
    registry.add("Option_Posting", [](Session& s, QWidget* parent) { return new Option_Posting(s, parent); });
    registry.add("delvedit", [](Session& s, QWidget* parent) { return new delvedit(s, parent); });
    registry.add("fosumm", [](Session& s, QWidget* parent) { return new fosumm(s, parent); });
    registry.add("MTM_Summary", [](Session& s, QWidget* parent) { return new MTM_Summary(s, parent); });
}

}  // namespace tarvex
