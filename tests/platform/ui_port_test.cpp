#include "platform/ui_port.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// The real boxes quote stored and typed text as it stands; the box is read and closed while it waits.
TEST(WidgetUi, BoxesShowTheirTextAsPlainText) {
    WidgetUi ui;
    const QString text = "Client <b>C1</b> &lt;x&gt; not found";
    for (const bool asQuestion : {false, true}) {
        SCOPED_TRACE(asQuestion ? "question" : "message");
        Qt::TextFormat format = Qt::RichText;
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            format = box->textFormat();
            shown = box->text();
            box->done(QMessageBox::No);
        });
        if (asQuestion)
            EXPECT_FALSE(ui.question(text, "Confirm", MsgIcon::Question));
        else
            ui.message(text, "Message", MsgIcon::Information);
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(shown, text);
    }
}

}  // namespace
}  // namespace tarvex
