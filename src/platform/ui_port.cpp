#include "platform/ui_port.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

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

}  // namespace tarvex
