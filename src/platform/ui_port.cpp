#include "platform/ui_port.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QSpacerItem>

#include <algorithm>

namespace tarvex {

QString applicationTitle() { return "Tarvex"; }

namespace {

UiPort*& applicationPort() {
    static UiPort* port = nullptr;
    return port;
}

}  // namespace

void setApplicationUi(UiPort* ui) { applicationPort() = ui; }
UiPort* applicationUi() { return applicationPort(); }

namespace {

QMessageBox::Icon boxIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information: return QMessageBox::Information;
        case MsgIcon::Question: return QMessageBox::Question;
        case MsgIcon::Exclamation: return QMessageBox::Warning;
        case MsgIcon::Critical: return QMessageBox::Critical;
        case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QString captionOr(const QString& caption) { return caption.isEmpty() ? applicationTitle() : caption; }

// A short text would leave the box narrower than its caption, and the title bar, in its bold font and with its
// buttons, would cut the caption. The box sizes itself to its layout, so the width goes in as a spacer.
void widenForCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    QFont title = box.font();
    title.setBold(true);
    const int titleButtons = 120;
    const int width = QFontMetrics(title).horizontalAdvance(box.windowTitle()) + titleButtons;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

void WidgetUi::message(const QString& text, const QString& caption, MsgIcon icon) {
    QMessageBox box(boxIcon(icon), captionOr(caption), text, QMessageBox::Ok, QApplication::activeWindow());
    widenForCaption(box);
    showsTextAsTyped(box);
    box.exec();
}

bool WidgetUi::question(const QString& text, const QString& caption, MsgIcon icon) {
    QMessageBox box(boxIcon(icon), captionOr(caption), text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    widenForCaption(box);
    showsTextAsTyped(box);
    return box.exec() == QMessageBox::Yes;
}

void showsTextAsTyped(QMessageBox& box) { box.setTextFormat(Qt::PlainText); }

QString WidgetUi::openFileName(const QString& caption, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
}

QString WidgetUi::saveFileName(const QString& caption, const QString& folder, const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, folder, filter);
}

QString WidgetUi::existingFolder(const QString& caption, const QString& folder) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, folder);
}

int WidgetUi::runModal(QDialog& dialog) {
    // The hourglass never stays over a window that waits for input.
    setBusy(false);
    return dialog.exec();
}

void WidgetUi::showModeless(QWidget* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
}

void WidgetUi::setBusy(bool busy) {
    // Like the screen's mouse pointer: one state, not a stack.
    if (busy && !busy_) QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!busy && busy_) QApplication::restoreOverrideCursor();
    busy_ = busy;
}

namespace {

// A Show over in a moment never flashes a frame.
constexpr qint64 kFrameDelayMs = 400;
// The screen is brought up to date this often: a repaint for each grid row would cost more than the rows.
constexpr qint64 kFrameStepMs = 100;

class DialogProgress : public ProgressFrame {
public:
    explicit DialogProgress(QString text) : text_(std::move(text)) { started_.start(); }
    ~DialogProgress() override { delete dialog_.data(); }

    bool step(int done, int total) override {
        if (dialog_ && dialog_->wasCanceled()) cancelled_ = true;
        if (cancelled_) return false;
        if (!opened_ && !started_.hasExpired(kFrameDelayMs)) return true;
        if (opened_ && !shown_.hasExpired(kFrameStepMs) && done < total) return true;
        if (!opened_) open();
        if (!dialog_) return true;  // gone with the window it stood over
        dialog_->setMaximum(std::max(total, 0));
        dialog_->setValue(std::clamp(done, 0, std::max(total, 0)));
        // Paints the frame and takes a click on Cancel; the frame is modal, so nothing else is taken.
        QCoreApplication::processEvents();
        shown_.start();
        cancelled_ = dialog_ && dialog_->wasCanceled();
        return !cancelled_;
    }

private:
    void open() {
        opened_ = true;
        dialog_ = new QProgressDialog(text_, "Cancel", 0, 0, QApplication::activeWindow());
        dialog_->setWindowTitle(applicationTitle());
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        dialog_->show();
    }

    QString text_;
    QElapsedTimer started_, shown_;
    QPointer<QProgressDialog> dialog_;
    bool opened_ = false;
    bool cancelled_ = false;
};

// Nobody at the screen to cancel.
class SilentProgress : public ProgressFrame {
public:
    bool step(int, int) override { return true; }
};

}  // namespace

std::unique_ptr<ProgressFrame> WidgetUi::progressFrame(const QString& text) {
    return std::make_unique<DialogProgress>(text);
}

std::unique_ptr<ProgressFrame> CollectingUi::progressFrame(const QString&) { return std::make_unique<SilentProgress>(); }

}  // namespace tarvex
