#include "common/lookups.h"

#include "platform/session.h"

#include <QComboBox>

namespace tarvex {

QStringList ExchangeCodes(Session& s) {
    // An exchange whose PARA row was copied is still listed once.
    QStringList codes;
    for (const Row& r : s.con3.rows("SELECT DISTINCT EXCHANGE FROM " + s.table("PARA") +
                                    " WHERE EXCHANGE IS NOT NULL ORDER BY EXCHANGE"))
        codes << r.text("EXCHANGE");
    return codes;
}

void FillExchangeCombo(Session& s, QComboBox* box) {
    // Read before the box is touched, so a failing query leaves it as it was.
    const QStringList codes = ExchangeCodes(s);
    box->clear();
    box->addItems(codes);
}

}  // namespace tarvex
