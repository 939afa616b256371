#include "common/lookups_window.h"

#include "common/controls_window.h"
#include "common/error_reporter.h"
#include "common/lookups.h"
#include "platform/session.h"

#include <QComboBox>
#include <QLineEdit>

namespace tarvex {

void FillExchangeCombo(Session& s, QComboBox* box) {
    const QStringList exchanges = ExchangeCodes(s);
    box->clear();
    box->addItems(exchanges);
}

void FillExchangeComboWithAll(Session& s, QComboBox* box) {
    FillExchangeCombo(s, box);
    box->addItem(kAllExchanges);
}

void ShowExchangesWithAll(Session& s, QComboBox* box) {
    RunShowingDbError(s, [&] { FillExchangeCombo(s, box); });
    box->addItem(kAllExchanges);
}

void FillBranchCombo(Session& s, QComboBox* box) { box->addItems(BranchCodes(s)); }

void FillSubBranchCombo(Session& s, QComboBox* box) { box->addItems(SubBranchCodes(s)); }

void FillGroupCombo(Session& s, QComboBox* box) { box->addItems(ClientGroups(s)); }

bool ClientBoxKnown(Session& s, QLineEdit* box) {
    const QString code = box->text().trimmed();
    if (code.isEmpty() || PartyExists(s, code)) return true;
    s.ui().message("Invalid Client Code!", "Validate", MsgIcon::Information);
    FocusLater(box);
    return false;
}

}  // namespace tarvex
