#include "common/error_reporter.h"

#include "platform/session.h"
#include "platform/window_registry.h"
#include "platform/db.h"

#include <QDialog>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace tarvex {

namespace {

bool isDataCollectionFailure(const QString& text) {
    const QString upper = text.toUpper();
    return upper.contains(QLatin1String("CRYSTAL")) || upper.contains(QLatin1String("DATA NECESSARY")) ||
           upper.contains(QLatin1String("REPORT ENGINE"));
}

// The duplicate-checking window, modal; nothing is set in it before and nothing read from it after.
void openDuplicateWindow(Session& s) {
    WindowRegistry& registry = windowRegistry();
    if (!registry.has(QStringLiteral("Duplicate"))) return;
    std::unique_ptr<QWidget> window(registry.create(QStringLiteral("Duplicate"), s, nullptr));
    if (!window) return;
    if (auto* dialog = qobject_cast<QDialog*>(window.get())) {
        s.ui().runModal(*dialog);
        return;
    }
    // A plain window is carried in a dialog of the same name so that it still runs modally through the port.
    QDialog holder;
    holder.setObjectName(window->objectName());
    holder.setWindowTitle(window->windowTitle());
    auto* layout = new QVBoxLayout(&holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window.release());
    s.ui().runModal(holder);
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
        openDuplicateWindow(s);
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
