/*
 * Helpers for a window that picks a date range from a combo box: a focus hook, a silent list fill
 * and an information message through the session.
 */
#include "charges/range_list_window.h"

#include "platform/session.h"

#include <QComboBox>
#include <QEvent>
#include <QVariant>


namespace tarvex::charges {

namespace {

// The widget is the hook's parent and deletes it, so onFocusIn keeps no pointer.
class FocusInHook : public QObject {
public:
    FocusInHook(QWidget* widget, std::function<void()> action) : QObject(widget), action_(std::move(action)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) action_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

}  // namespace

void onFocusIn(QWidget* widget, std::function<void()> action) { new FocusInHook(widget, std::move(action)); }

void showRanges(QComboBox* box, const QStringList& ranges) {
    // Selection handlers stay silent here, so the caller must load the selected range itself.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(ranges);
    box->setCurrentIndex(box->count() - 1);
}

void inform(Session& s, const QString& text, const QString& caption) {
    s.ui().message(text, caption, MsgIcon::Information);
}

}  // namespace tarvex::charges
