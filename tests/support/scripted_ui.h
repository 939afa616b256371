#pragma once

#include "platform/ui_port.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tarvex::test {

struct ShownMessage {
    QString text;
    QString caption;
    MsgIcon icon;
};

// A progress frame a window opened: its text and every step reported, as (done, total).
struct ShownProgress {
    QString text;
    std::vector<std::pair<int, int>> steps;
};

// The UI port for tests: records every box, answers questions from a queue and runs modal windows through
// handlers registered by the window's object name (a window with no handler is rejected unseen).
class ScriptedUi : public UiPort {
public:
    void message(const QString& text, const QString& caption, MsgIcon icon) override;
    bool question(const QString& text, const QString& caption, MsgIcon icon) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString existingFolder(const QString& caption, const QString& folder) override;
    int runModal(QDialog& dialog) override;
    void showModeless(QWidget* window) override;
    void setBusy(bool busy) override { busy_ = busy; }
    std::unique_ptr<ProgressFrame> progressFrame(const QString& text) override;

    // Answers for the next questions, in order; a question with no answer left fails the test.
    void answer(bool yes) { answers_.push_back(yes); }
    void answerFile(const QString& path) { files_.push_back(path); }
    // Runs while each question is shown, before it is answered: what another user does meanwhile.
    void whileAsking(std::function<void()> meanwhile) { whileAsking_ = std::move(meanwhile); }
    // Runs while each message is shown, before it is dismissed.
    void whileTelling(std::function<void()> meanwhile) { whileTelling_ = std::move(meanwhile); }
    // The user cancels the next frames at their n-th step (counted from 1); 0 for never.
    void cancelAtStep(int n) { cancelAtStep_ = n; }
    void onModal(const QString& objectName, std::function<int(QDialog&)> handler) {
        modalHandlers_[objectName] = std::move(handler);
    }

    std::vector<ShownMessage> messages;
    QStringList questions;
    QStringList modalsShown;
    std::vector<QWidget*> modelessShown;
    std::vector<ShownProgress> frames;
    bool busy() const { return busy_; }
    // The texts of the boxes shown, in order.
    QStringList texts() const;
    void clear();

private:
    std::deque<bool> answers_;
    std::function<void()> whileAsking_;
    std::function<void()> whileTelling_;
    std::deque<QString> files_;
    std::map<QString, std::function<int(QDialog&)>> modalHandlers_;
    bool busy_ = false;
    int cancelAtStep_ = 0;
};

}  // namespace tarvex::test
