#include "charges/range_list_window.h"

#include "platform/session.h"
#include "platform/window_registry.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QVariant>

#include <memory>

namespace tarvex::charges {

namespace {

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
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(ranges);
    box->setCurrentIndex(box->count() - 1);
}

void inform(Session& s, const QString& text, const QString& caption) {
    s.ui().message(text, caption, MsgIcon::Information);
}

std::optional<QString> ShowSymbolHelp(Session& s, QWidget* parent, const QString& exchange) {
    std::unique_ptr<QWidget> window(windowRegistry().create("symbolhelp", s, parent));
    auto* picker = qobject_cast<QDialog*>(window.get());
    if (!picker) return std::nullopt;
    picker->setProperty("V_Exch", exchange);
    s.ui().runModal(*picker);
    const QString symbol = picker->property("V_symbol").toString();
    if (symbol.isEmpty()) return std::nullopt;
    return symbol;
}

}  // namespace tarvex::charges
