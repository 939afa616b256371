#include "common/lookups.h"

#include "platform/session.h"

#include <QComboBox>

namespace tarvex {

void FillExchangeCombo(Session& s, QComboBox* box) {
    // Read before the box is touched, so a failing query leaves it as it was. An exchange whose PARA row was
    // copied is still listed once.
    const std::vector<Row> rows = s.con3.rows("SELECT DISTINCT EXCHANGE FROM " + s.table("PARA") +
                                              " WHERE EXCHANGE IS NOT NULL ORDER BY EXCHANGE");
    box->clear();
    for (const Row& r : rows) box->addItem(r.text("EXCHANGE"));
}

}  // namespace tarvex
