/*
 * Runs the contract notes from command-line arguments: reads them into a selection, a command and
 * a charge mode, refuses combinations that do not go together, then hands all three to RunNotes
 * and turns its result into messages and an exit code. Nothing is run until every switch has been
 * read.
 */
#include "contract_notes/note_command.h"

#include "common/date_format.h"
#include "contract_notes/cont_note.h"
#include "platform/db.h"

#include <stdexcept>

namespace tarvex::contract_notes {

int ContractNotesCommand(Session& s, const QStringList& args, const std::function<void(const QString&)>& out,
                         const std::function<void(const QString&)>& say) {
    if (args.size() < 3) {
        say(QString("usage: ") + kContractNotesUsage);
        return 2;
    }
    NoteSelection selection;
    selection.exchange = args[0].toUpper();
    selection.from = QDate::fromString(args[1], kDateFormat);
    selection.to = QDate::fromString(args[2], kDateFormat);
    NoteCommand command = NoteCommand::View;
    ChargeMode charge = ChargeMode::None;
    for (int i = 3; i < args.size(); ++i) {
        const QString& a = args[i];
        // A value switch standing last has no value and falls through to the error below.
        // Otherwise the next argument is taken whatever it looks like, even another switch.
        const bool valued = i + 1 < args.size();
        if (a == "--client" && valued) selection.client = args[++i].toUpper();
        else if (a == "--branch" && valued) selection.branch = args[++i];
        else if (a == "--type" && valued) selection.contractType = args[++i];
        else if (a == "--print" && command == NoteCommand::View) command = NoteCommand::DosPrint;
        else if (a == "--export" && command == NoteCommand::View) command = NoteCommand::Export;
        else if (a == "--post-charges" && charge == ChargeMode::None) charge = ChargeMode::Post;
        else if (a == "--delete-charges" && charge == ChargeMode::None) charge = ChargeMode::Remove;
        else {
            say("contract-notes: unknown or repeated argument " + a);
            return 2;
        }
    }
    if (charge != ChargeMode::None && command != NoteCommand::View) {
        say("contract-notes: the charge goes with View only, not with --print or --export");
        return 2;
    }
    // The comparison is case-sensitive, so "normal" is refused.
    if (!QStringList{"All", "Normal", "Digital"}.contains(selection.contractType)) {
        say("contract-notes: the type is All, Normal or Digital");
        return 2;
    }
    try {
        // Set from inside RunNotes by the callback and read after it returns; it stays false when
        // no charge is reported.
        bool chargeRefused = false;
        const NoteRunResult result = RunNotes(s, command, selection, charge, [&](const Outcome<QString>& done) {
            chargeRefused = done.refused();
            say(chargeRefused ? done.refusal().text : done.value());
        });
        if (result.refusal) {
            say(result.refusal->text);
            return 1;
        }
        out(result.producer);
        if (!result.message.isEmpty()) say(result.message);
        if (!result.notice.isEmpty()) say(result.notice);
        // The notes were made, but a batch must not take the charge it asked for as posted.
        return chargeRefused ? 1 : 0;
    } catch (const DbError& e) {
        // DbError is caught ahead of the general handler so that its own text is shown; both then
        // reach the return 1 below.
        say(e.text());
    } catch (const std::exception& e) {
        say(QString::fromUtf8(e.what()));
    }
    return 1;
}

}  // namespace tarvex::contract_notes
