#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QDialog;
class QMessageBox;
class QWidget;

namespace tarvex {

enum class MsgIcon { None, Information, Question, Exclamation, Critical };

// How far a long piece of work on the window's own thread has come: a frame with the work's text, a bar and a
// Cancel button, shown only once the work has lasted a moment. While it stands nothing else takes input.
class ProgressFrame {
public:
    virtual ~ProgressFrame() = default;
    // `done` of `total` steps (a total of 0 while the size is not known). False once the user has cancelled: the
    // work then stops and leaves nothing of its own half-shown.
    virtual bool step(int done, int total) = 0;
};

// Every message box, question, file dialog and modal window of the system goes through this port, so that
// tests answer them without a person. An empty caption means the application's own title.
class UiPort {
public:
    virtual ~UiPort() = default;

    virtual void message(const QString& text, const QString& caption = {}, MsgIcon icon = MsgIcon::None) = 0;
    // Yes/No question; true for Yes.
    virtual bool question(const QString& text, const QString& caption = {}, MsgIcon icon = MsgIcon::Question) = 0;
    virtual QString openFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString existingFolder(const QString& caption, const QString& folder) = 0;
    // Shows a window modally and returns its result (QDialog::Accepted or Rejected).
    virtual int runModal(QDialog& dialog) = 0;
    // Shows a window without waiting; the window deletes itself when closed.
    virtual void showModeless(QWidget* window) = 0;
    // The hourglass: on or off, not nested.
    virtual void setBusy(bool busy) = 0;
    // The frame of a long Show; it goes when the object does.
    virtual std::unique_ptr<ProgressFrame> progressFrame(const QString& text) = 0;
};

// The port for people: real message boxes and dialogs.
class WidgetUi : public UiPort {
public:
    void message(const QString& text, const QString& caption, MsgIcon icon) override;
    bool question(const QString& text, const QString& caption, MsgIcon icon) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString existingFolder(const QString& caption, const QString& folder) override;
    int runModal(QDialog& dialog) override;
    void showModeless(QWidget* window) override;
    void setBusy(bool busy) override;
    std::unique_ptr<ProgressFrame> progressFrame(const QString& text) override;

private:
    bool busy_ = false;
};

// A port for work without a person at the screen (command-line tools): boxes are collected, questions are
// answered No and windows are not shown.
class CollectingUi : public UiPort {
public:
    void message(const QString& text, const QString&, MsgIcon) override { messages_ << text; }
    bool question(const QString& text, const QString&, MsgIcon) override {
        messages_ << text;
        return false;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString existingFolder(const QString&, const QString&) override { return {}; }
    int runModal(QDialog&) override { return 0; }
    void showModeless(QWidget*) override {}
    void setBusy(bool) override {}
    std::unique_ptr<ProgressFrame> progressFrame(const QString& text) override;

    const QStringList& messages() const { return messages_; }
    void clear() { messages_.clear(); }

private:
    QStringList messages_;
};

// The application's title, shown where a box has no caption of its own.
QString applicationTitle();

// The port of the running program, for the helpers that a window installs on its boxes without being handed the
// session (the guard against a NUL in typed text). The program sets its own at start, a test its own; without
// one, those helpers show nothing.
void setApplicationUi(UiPort* ui);
UiPort* applicationUi();

// Boxes show their text as plain text: a message that quotes a stored name or a typed value never turns it into
// markup.
void showsTextAsTyped(QMessageBox& box);

}  // namespace tarvex
