#pragma once

#include "app/company_list.h"
#include "platform/db.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tarvex {

class Session;
class ShellView;

constexpr int kDbVersionRequired = 65;

enum class StartupOutcome {
    Ready,       // connected and checked: the sign-in comes next
    Failed,      // the error was shown; the company list stays open
    EndProgram,  // the program must end (all accounts refused, a schema of a newer program)
};

// Connects the chosen company with the account of `attempt` and the ones after it (a refused account moves on
// without a message), then runs the start-up checks. Every failure is shown here.
StartupOutcome LoginCode(Session& s, ShellView& view, const CompanyListRow& row, int& attempt);

// The start-up checks on an open connection (steps 7 to 27). Throws on a failure; ends with
// StartupOutcome::EndProgram for a schema that a newer program has marked.
StartupOutcome runStartupChecks(Session& s, ShellView& view);

// The firm's values of the company's first settings row into the session (name, address, financial year), the
// previous company's forgotten first; the row itself, or none when PARA has no row.
std::optional<Row> loadFirmValues(Session& s);

// A command of tarvex-admin works in the session the windows have after start-up and sign-in: the firm's values,
// the user, the workstation and the program's version, so that every firm rule holds there too.
void PrepareCommandSession(Session& s, const QString& userId);

// The newest bill-deletion notice, or the empty text.
QString billDeletionNotice(Session& s);
// Shows it on the status bar and the start-up picture window.
void status(Session& s, ShellView& view);

// "F Year : 01-04-2024 To 31-03-2025"
QString financialYearPanel(const QDate& from, const QDate& to);

}  // namespace tarvex
