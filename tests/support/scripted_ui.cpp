/*
 * Stands in for the user: each call is recorded in the public lists, then answered from queues or
 * handlers the test filled beforehand. Queued answers are used up in call order, so a test must
 * queue them in the order the code asks.
 */
#include "support/scripted_ui.h"

#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

namespace tarvex::test {

void ScriptedUi::message(const QString& text, const QString& caption, MsgIcon icon) {
    messages.push_back({text, caption, icon});
    if (whileTelling_) whileTelling_();
}

bool ScriptedUi::question(const QString& text, const QString&, MsgIcon) {
    questions << text;
    // Runs before the queue is checked, so the callback may still supply the answer.
    if (whileAsking_) whileAsking_();
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

QString ScriptedUi::openFileName(const QString&, const QString&, const QString&) {
    // Unlike a question, a file request with nothing queued does not fail the test; it returns an
    // empty path.
    if (files_.empty()) return {};
    const QString f = files_.front();
    files_.pop_front();
    return f;
}

QString ScriptedUi::saveFileName(const QString& caption, const QString& folder, const QString& filter) {
    // Open, save and folder requests all draw on the one queue of paths.
    return openFileName(caption, folder, filter);
}

QString ScriptedUi::existingFolder(const QString& caption, const QString& folder) {
    return openFileName(caption, folder, {});
}

int ScriptedUi::runModal(QDialog& dialog) {
    modalsShown << dialog.objectName();
    const auto it = modalHandlers_.find(dialog.objectName());
    if (it == modalHandlers_.end()) return QDialog::Rejected;
    return it->second(dialog);
}

void ScriptedUi::showModeless(QWidget* window) { modelessShown.push_back(window); }

namespace {

class RecordedProgress : public ProgressFrame {
public:
    // Keeps an index, not a reference to the frame, because opening another frame may move the
    // vector's elements. The frame must already be in the list, and the list must not be cleared
    // while this object is in use.
    RecordedProgress(std::vector<ShownProgress>& frames, int cancelAt)
        : frames_(frames), index_(frames.size() - 1), cancelAt_(cancelAt) {}
    bool step(int done, int total) override {
        std::vector<std::pair<int, int>>& steps = frames_[index_].steps;
        steps.emplace_back(done, total);
        // With cancelAt 3, steps one and two return true, the third and later ones false.
        return cancelAt_ == 0 || static_cast<int>(steps.size()) < cancelAt_;
    }

private:
    std::vector<ShownProgress>& frames_;
    size_t index_;
    int cancelAt_;
};

}  // namespace

std::unique_ptr<ProgressFrame> ScriptedUi::progressFrame(const QString& text) {
    frames.push_back({text, {}});
    return std::make_unique<RecordedProgress>(frames, cancelAtStep_);
}

QStringList ScriptedUi::texts() const {
    QStringList out;
    for (const ShownMessage& m : messages) out << m.text;
    return out;
}

// Clears only what was recorded; queued answers and paths, handlers, callbacks and the cancel step
// stay in force.
void ScriptedUi::clear() {
    messages.clear();
    questions.clear();
    modalsShown.clear();
    modelessShown.clear();
    frames.clear();
}

}  // namespace tarvex::test
