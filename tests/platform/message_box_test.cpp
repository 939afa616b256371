#include "platform/ui_port.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// The width of the box the port shows, read while it is open and then closed.
int shownWidth(const std::function<void()>& show) {
    int width = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        width = box->width();
        box->done(QMessageBox::No);
    });
    show();
    return width;
}

TEST(MessageBox, IsWideEnoughForItsCaption) {
    WidgetUi ui;
    const QString caption = "Are You Sure to remove Data Lock Date for this Exchange";
    // A title bar shows its caption in bold, beside its buttons.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int titleButtons = 100;
    const int captionWidth = QFontMetrics(bold).horizontalAdvance(caption) + titleButtons;
    EXPECT_GT(shownWidth([&] { ui.message("Done", caption, MsgIcon::Information); }), captionWidth);
    EXPECT_GT(shownWidth([&] { ui.question("Sure?", caption, MsgIcon::Question); }), captionWidth);
}

}  // namespace
}  // namespace tarvex
