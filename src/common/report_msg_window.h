#pragma once

#include <QDialog>

class QComboBox;
class QKeyEvent;
class QPlainTextEdit;
class QPushButton;

namespace tarvex {

class Session;

// "Report Message": the footer of each kind of report.
class ReportMsg : public QDialog {
    Q_OBJECT
public:
    explicit ReportMsg(Session& s, QWidget* parent = nullptr);

    QComboBox* Combo1;
    QPlainTextEdit* Text1;
    QPushButton* Command1;
    QPushButton* Command2;

protected:
    // The window sees the keys before its controls: F9 saves wherever the focus is.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showFooter();
    void save();

    Session& s_;
};

}  // namespace tarvex
