#include "schema/backup_window.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/error_reporter.h"
#include "common/controls_window.h"
#include "platform/print_route.h"
#include "schema/backup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace tarvex {

namespace {

QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

}  // namespace

backup::backup(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("backup");
    setWindowTitle("Backup of Database");

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    Text1 = lineEdit(this, "Text1");
    Text2 = lineEdit(this, "Text2");
    auto* label1 = new QLabel("Full path for backup file", this);
    label1->setObjectName("Label1");
    label1->setBuddy(Text1);
    auto* label2 = new QLabel("File Name (without Ext.)", this);
    label2->setObjectName("Label2");
    label2->setBuddy(Text2);
    fields->addWidget(label1, 0, 0);
    fields->addWidget(Text1, 0, 1);
    fields->addWidget(label2, 1, 0);
    fields->addWidget(Text2, 1, 1);
    Text1->setMinimumWidth(320);
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    Command1 = captionButton(this, "Command1", "&Start");
    Command3 = captionButton(this, "Command3", "&View Log");
    Command2 = captionButton(this, "Command2", "&Exit");
    Command3->setEnabled(false);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);

    // How the exports are getting on: they run by themselves, the window only watches.
    lblStatus = plainLabel(this, "lblStatus");
    lblStatus->setWordWrap(true);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblStatus);

    connect(Command1, &QPushButton::clicked, this, &backup::Start);
    connect(Command3, &QPushButton::clicked, this, &backup::ViewLog);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    EnterAsTabFilter::installOn(this);
}

void backup::Start() {
    const QString folder = Text1->text();
    const QString name = Text2->text();
    switch (checkBackupTarget(folder, name)) {
    case BackupTarget::MissingFolder:
        s_.ui().message("Specified Path Does not Exist", "Information", MsgIcon::Information);
        return;
    case BackupTarget::BadName:
        s_.ui().message("Specify a File Name without a path", "Validate", MsgIcon::Information);
        return;
    case BackupTarget::Ok:
        break;
    }
    const BackupFiles files = backupFiles(folder, name);
    if (backupRunningTo(files.schemaDump) || backupRunningTo(files.tablesDump)) {
        s_.ui().message("A backup into these files is still running", "Information", MsgIcon::Information);
        return;
    }
    // The exports belong to the application: they go on when the window closes.
    const BackupLaunch launch = startBackup(s_, folder, name, QCoreApplication::instance());
    for (const QPointer<BackupJob>& job : launch.jobs) {
        jobs_.push_back(job);
        connect(job.data(), &BackupJob::stateChanged, this, &backup::showStatus);
    }
    showStatus();
    if (launch.error) {
        ShowDbError(s_, std::runtime_error(launch.error->toStdString()));
        return;
    }
    Command3->setEnabled(true);
}

void backup::ViewLog() {
    const QString log = backupFiles(Text1->text(), Text2->text()).schemaLog;
    if (!QFileInfo(log).isFile()) {
        s_.ui().message("Specified File Does not Exist", "Information", MsgIcon::Information);
        return;
    }
    QString error;
    if (!OpenInTextViewer(log, &error)) ShowDbError(s_, std::runtime_error(error.toStdString()));
}

void backup::showStatus() {
    QStringList lines;
    for (const QPointer<BackupJob>& job : jobs_)
        if (job) lines << job->statusText();
    lblStatus->setText(lines.join('\n'));
}

}  // namespace tarvex
