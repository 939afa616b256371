#include "common/lookups_window.h"

#include "common/lookups.h"

#include <QComboBox>

namespace tarvex {

void FillExchangeCombo(Session& s, QComboBox* box) {
    const QStringList exchanges = ExchangeCodes(s);
    box->clear();
    box->addItems(exchanges);
}

void FillBranchCombo(Session& s, QComboBox* box) { box->addItems(BranchCodes(s)); }

void FillSubBranchCombo(Session& s, QComboBox* box) { box->addItems(SubBranchCodes(s)); }

void FillGroupCombo(Session& s, QComboBox* box) { box->addItems(ClientGroups(s)); }

}  // namespace tarvex
