/*
 * Provides the exchange box, the date box handling and the show-then-write step that the final
 * accounts windows share. DateBoxes works as an event filter on the boxes it is given, and
 * showThenWrite runs a window's own display function before it touches the report file.
 */
#include "accounts/final_accounts_window.h"

#include "accounts/trial_balance.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "platform/ui_port.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

#include <algorithm>
#include <stdexcept>

namespace tarvex {

QComboBox* exchangeBoxWithAll(Session& s, QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    ShowExchangesWithAll(s, box);
    // findText gives -1 when the session's exchange is not listed; the first entry is chosen then.
    box->setCurrentIndex(std::max(0, box->findText(s.exchange)));
    return box;
}

QDate dateIn(const QLineEdit* box) { return QDate::fromString(box->text().trimmed(), kDateFormat); }

// The window becomes the Qt parent, so the filter is deleted along with it.
DateBoxes::DateBoxes(Session& s, QWidget* window, std::vector<QLineEdit*> boxes)
    : QObject(window), s_(s), boxes_(std::move(boxes)) {
    for (QLineEdit* box : boxes_) box->installEventFilter(this);
}

bool DateBoxes::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && std::find(boxes_.begin(), boxes_.end(), box) != boxes_.end()) {
        if (event->type() == QEvent::FocusIn) SelectAllText(box);
        if (LeftByUser(event)) FixDateBox(s_, box);
    }
    // The event is passed on, so the box still does its own focus handling.
    return QObject::eventFilter(watched, event);
}

void showThenWrite(Session& s, bool print, const std::function<report::Document()>& show) {
    const bool done = RunShowingDbError(s, [&] {
        // show() runs first, so if it throws, the text file is not written.
        report::writeText(show(), reportTextPath());
        if (!print) return;
        const StartResult started = StartPrintScript(PrintScript::Print);
        if (!started.started())
            throw std::runtime_error(("The report could not be printed: " + started.error).toStdString());
    });
    if (done && !print) s.ui().message(kReportExportedMessage, "Message", MsgIcon::Information);
}

}  // namespace tarvex
