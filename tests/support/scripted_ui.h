#pragma once

#include "platform/ui_port.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace tarvex::test {

struct ShownMessage {
    QString text;
    QString caption;
    MsgIcon icon;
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

    // Answers for the next questions, in order; a question with no answer left fails the test.
    void answer(bool yes) { answers_.push_back(yes); }
    void answerFile(const QString& path) { files_.push_back(path); }
    // Runs while each question is shown, before it is answered: what another user does meanwhile.
    void whileAsking(std::function<void()> meanwhile) { whileAsking_ = std::move(meanwhile); }
    // Runs while each message is shown, before it is dismissed.
    void whileTelling(std::function<void()> meanwhile) { whileTelling_ = std::move(meanwhile); }
    void onModal(const QString& objectName, std::function<int(QDialog&)> handler) {
        modalHandlers_[objectName] = std::move(handler);
    }

    std::vector<ShownMessage> messages;
    QStringList questions;
    QStringList modalsShown;
    std::vector<QWidget*> modelessShown;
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
};

}  // namespace tarvex::test
