#pragma once

#include <QDialog>
#include <QPointer>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvex {

class BackupJob;
class Session;

// "Backup of Database": pg_dump of the company schema and of the firm's table list into a folder, in the
// background. Closing the window does not stop the exports.
class backup : public QDialog {
    Q_OBJECT
public:
    explicit backup(Session& s, QWidget* parent = nullptr);

    void Start();
    void ViewLog();

    // The exports started from this window, for the status line (empty pointers once the program ends them).
    const std::vector<QPointer<BackupJob>>& jobs() const { return jobs_; }

private:
    void showStatus();

    Session& s_;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QPushButton* Command1;
    QPushButton* Command3;
    QPushButton* Command2;
    QLabel* lblStatus;
    std::vector<QPointer<BackupJob>> jobs_;
};

}  // namespace tarvex
