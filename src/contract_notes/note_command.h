#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tarvex {

class Session;

namespace contract_notes {

// tarvex-admin contract-notes: View, Dos Print or Export of the contract note window without a window. `args` are
// EXCHANGE DD-MM-YYYY DD-MM-YYYY and the switches. The producer's name goes to `out`, messages to `say`; no print
// script or viewer is started. Returns 0 when the producer ran, 1 on a refusal or failure (a refused charge too,
// the producer still run), 2 for arguments it cannot read.
int ContractNotesCommand(Session& s, const QStringList& args, const std::function<void(const QString&)>& out,
                         const std::function<void(const QString&)>& say);

inline constexpr const char* kContractNotesUsage =
    "tarvex-admin contract-notes OWNER EXCHANGE DD-MM-YYYY DD-MM-YYYY [--client CODE] [--branch CODE]"
    " [--type All|Normal|Digital] [--print | --export] [--post-charges | --delete-charges] [--user ID]";

}  // namespace contract_notes
}  // namespace tarvex
