#pragma once

#include "reports/contract_date_confirmation.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tarvex {

class MailPort;
class Session;

namespace report {
class ReportViewer;
}

// The mail server route of a run: its port, and whether the server itself has failed (the run then stops).
struct SmtpRoute {
    std::unique_ptr<MailPort> port{};
    std::function<bool()> serverFailed{};
};
// The firm's mail server ("host" or "host:port") signed in with the account, which is also the sender: TLS only,
// its certificate checked against the system's store (or caFile).
SmtpRoute smtpServerRoute(const QString& server, const QString& account, const QString& password,
                          const QString& caFile = {});
// Makes the route to the server signed in with the account and password.
using SmtpRouteMaker =
    std::function<SmtpRoute(const QString& server, const QString& account, const QString& password)>;

// "Trade Confirmation(Contract-Date wise)": one exchange's (or every exchange's) confirmations of a range of
// trade dates in the viewer on the window, exported as text, printed and mailed through the firm's mail server.
// The public operations read the boxes as they stand when they run.
class COCONF1 : public QDialog {
    Q_OBJECT
public:
    explicit COCONF1(Session& s, QWidget* parent = nullptr);

    QDateEdit *DTP1 = nullptr, *DTP2 = nullptr;
    QComboBox *Combo1 = nullptr, *Combo2 = nullptr;
    QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr, *Text5 = nullptr;
    QCheckBox *Check1 = nullptr, *Check2 = nullptr, *Check3 = nullptr, *Check4 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr,
                *Command5 = nullptr, *Command6 = nullptr, *Command8 = nullptr;
    QAction *m_full = nullptr, *m_view = nullptr, *m_print = nullptr, *m_export = nullptr, *m_exit = nullptr;
    report::ReportViewer* crv = nullptr;

    void rr1() {}
    // The window's confirmation, shown in the viewer; throws what the database throws.
    report::Report showcoconf();
    // showcoconf, then its text to report.txt in the program's folder; a confirmation without trades writes no file:
    // false.
    bool coconf_export();
    reports::ConfFilters filters() const;

    void View();
    void DosPrint();
    void Export();
    // Each client who takes mail its own confirmation through the firm's mail server.
    void EMail();
    // Full Screen: the viewer over the whole window below its menu, or back in its place below the boxes.
    void toggleFullScreen();

    // The mail server route, smtpServerRoute unless a test puts a spool in its place.
    SmtpRouteMaker smtpRoute;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    Session& s_;
    QVBoxLayout* layout_ = nullptr;
};

}  // namespace tarvex
