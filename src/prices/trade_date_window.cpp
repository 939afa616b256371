#include "prices/trade_date_window.h"

#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "platform/session.h"

#include <QLineEdit>

namespace tarvex {

std::optional<QDate> TradeDateOf(Session& s, QLineEdit* box, const QString& missingMessage) {
    QString text = box->text().trimmed();
    if (text.isEmpty()) {
        s.ui().message(missingMessage, "Validate", MsgIcon::Information);
        FocusLater(box);
        return std::nullopt;
    }
    if (!FixDateText(s, text)) {
        s.ui().message("Invalid Date", "Validate", MsgIcon::Information);
        FocusLater(box);
        return std::nullopt;
    }
    box->setText(text);
    return QDate::fromString(text, kDateFormat);
}

}  // namespace tarvex
