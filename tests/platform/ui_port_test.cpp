#include "platform/ui_port.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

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

QProgressDialog* shownFrame() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<QProgressDialog*>(w); frame && frame->isVisible()) return frame;
    return nullptr;
}

// A Show over in a moment shows no frame; a longer one shows how far it has come, modal, until its Cancel is pressed,
// and the frame goes with the work.
TEST(WidgetUi, AProgressFrameShowsOnceTheWorkLastsAndTellsOfItsCancel) {
    WidgetUi ui;
    {
        std::unique_ptr<ProgressFrame> frame = ui.progressFrame("Showing the ledger...");
        EXPECT_TRUE(frame->step(0, 10));
        EXPECT_EQ(shownFrame(), nullptr) << "no frame flashes over quick work";
        QThread::msleep(450);
        EXPECT_TRUE(frame->step(3, 10));
        QProgressDialog* shown = shownFrame();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->labelText(), "Showing the ledger...");
        EXPECT_EQ(shown->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(shown->maximum(), 10);
        EXPECT_EQ(shown->value(), 3);
        shown->cancel();
        EXPECT_FALSE(frame->step(4, 10));
        EXPECT_FALSE(frame->step(5, 10)) << "a cancel stands";
    }
    EXPECT_EQ(shownFrame(), nullptr);
}

}  // namespace
}  // namespace tarvex
