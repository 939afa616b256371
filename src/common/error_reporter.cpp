#include "common/error_reporter.h"

#include "platform/session.h"
#include "platform/db.h"
#include "common/registered_window.h"

namespace tarvex {

namespace {

bool isDataCollectionFailure(const QString& text) {
    const QString upper = text.toUpper();
    return upper.contains(QLatin1String("CRYSTAL")) || upper.contains(QLatin1String("DATA NECESSARY")) ||
           upper.contains(QLatin1String("REPORT ENGINE"));
}

}  // namespace

void ShowDbError(Session& s, const DbError& error) {
    UiPort& ui = s.ui();
    ui.setBusy(false);
    const QString& text = error.text();
    if (isDataCollectionFailure(text)) {
        ui.message(QStringLiteral("Error occured while collecting data!"), QStringLiteral("Error"),
                   MsgIcon::Information);
    } else if (error.isConnectionFailure()) {
        ui.message(QStringLiteral("Database Service Not Started!"), QStringLiteral("Validate"), MsgIcon::Information);
    } else if (error.isMoreThanOneRow()) {
        ui.message(QStringLiteral("Duplicate Entry Exist in Data!"), QStringLiteral("Validate"),
                   MsgIcon::Information);
        RunRegisteredWindow(s, QStringLiteral("Duplicate"));
    } else {
        ui.message(text, QStringLiteral("Error"), MsgIcon::Information);
    }
}

void ShowDbError(Session& s, const std::exception& error) {
    if (const auto* db = dynamic_cast<const DbError*>(&error)) {
        ShowDbError(s, *db);
        return;
    }
    // Without a SQLSTATE only the fixed texts of a failed connect can name a connection failure.
    ShowDbError(s, DbError(QString(), QString::fromUtf8(error.what())));
}

bool RunShowingDbError(Session& s, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const DbError& e) {
        ShowDbError(s, e);
        return false;
    }
}

}  // namespace tarvex
