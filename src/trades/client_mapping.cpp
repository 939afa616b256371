/*
 * Completes staged trades for the book: it gives each leg its contract expiry and name, its client
 * and its multiplier, all looked up in the ImportMasters passed in. Every public step writes
 * straight into the leg's row, gathers the codes that have more than one answer, and throws a
 * single DuplicateEntry once all legs are seen, so the rows are already changed when it is thrown.
 * The client is worked out in four passes that hand on their result in clientCode and in a pro
 * flag kept for each leg. The multiplier is looked up by securityName, which the two contract
 * functions write, so they have to run before it.
 */
#include "trades/client_mapping.h"

#include "platform/ordered_work.h"

namespace tarvex::trades {

// The message text is fixed; the codes concerned travel apart from it, so a handler that shows
// only what() does not name them.
DuplicateEntry::DuplicateEntry(QStringList codes)
    : std::runtime_error("Duplicate Entry Exist in Data!"), codes_(std::move(codes)) {}

// Legs without a contract month are left as they are, so legs completed by expiry code can share
// the list.
void CompleteContractsByMonth(const ImportMasters& masters, const IndirectList<PreTrade>& legs) {
    QStringList duplicates;
    for (PreTrade& t : legs) {
        if (t.contractMonth.isEmpty()) continue;
        const QList<QDate> expiries = masters.expiriesByMonth.value(t.row.symbol + '|' + t.contractMonth);
        if (expiries.size() > 1 && !duplicates.contains("contract month " + t.row.symbol + " " + t.contractMonth))
            duplicates << "contract month " + t.row.symbol + " " + t.contractMonth;
        // With no expiry known, value(0) gives a null date, which clears whatever date the row
        // held.
        t.row.expiryDate = expiries.value(0);
        // Without an expiry the name is only type and symbol joined, for example FUTCOM and GOLD
        // give FUTCOMGOLD. With several, the first one is used, but the run is refused below.
        t.row.securityName = expiries.isEmpty() ? t.row.instrumentType + t.row.symbol
                                                : TradeContractName(t.row.instrumentType, t.row.symbol, expiries[0]);
    }
    if (!duplicates.isEmpty()) throw DuplicateEntry(duplicates);
}

// Works as the completion by month does, but looks up by the leg's expirySymbol, while the name is
// still built from the symbol of the row.
void CompleteContractsByExpiryCode(const ImportMasters& masters, const IndirectList<PreTrade>& legs) {
    QStringList duplicates;
    for (PreTrade& t : legs) {
        if (t.expiryCode.isEmpty()) continue;
        // Case and spaces are dropped, so "20 Dec 24" is looked up as 20DEC24. The keys of
        // expiriesByCode must have that form too or the leg finds nothing.
        const QString code = t.expiryCode.toUpper().remove(' ');
        // A leg without symbol is of no row: a row without symbol is the reader's own symbol's, or none.
        const QList<QDate> expiries =
            t.expirySymbol.isEmpty() ? QList<QDate>() : masters.expiriesByCode.value(t.expirySymbol + '|' + code);
        if (expiries.size() > 1 && !duplicates.contains("expiry code " + t.expirySymbol + " " + code))
            duplicates << "expiry code " + t.expirySymbol + " " + code;
        t.row.expiryDate = expiries.value(0);
        t.row.securityName = expiries.isEmpty() ? t.row.instrumentType + t.row.symbol
                                                : TradeContractName(t.row.instrumentType, t.row.symbol, expiries[0]);
    }
    if (!duplicates.isEmpty()) throw DuplicateEntry(duplicates);
}

// Nine characters from the first capital G, or the first two characters when there is none:
// 00G12345678999 becomes G12345678, and 12345 becomes 12. A shorter id gives what it has.
QString NormalisedCtclId(const QString& ctclId) {
    if (ctclId.isEmpty()) return ctclId;
    const qsizetype g = ctclId.indexOf('G');
    return g < 0 ? ctclId.left(2) : ctclId.mid(g, 9);
}

namespace {

// Empty text is NULL in the files' world: it equals nothing, itself included.
bool sameText(const QString& a, const QString& b) { return !a.isEmpty() && a == b; }

// Names a code with two answers once, in the order found; the run is refused after all rows are seen.
void nameDuplicate(QStringList& duplicates, const QString& what) {
    if (!duplicates.contains(what)) duplicates << what;
}

// Runs `step(duplicates, begin, end)` over the legs a piece at a time side by side: a leg's answer depends on its
// own values only. What the pieces find twice is named in the legs' order, as one pass over them would name it.
template <typename Step>
void inPiecesOfLegs(size_t count, QStringList& duplicates, const Step& step) {
    constexpr size_t kLegsPerPiece = 20000;
    // One list for each piece, rounded up: 45000 legs give 64999 / 20000 = 3 lists, and no legs
    // give none.
    std::vector<QStringList> found((count + kLegsPerPiece - 1) / kLegsPerPiece);
    // Each piece writes to its own list, so no lock is needed. This rests on pieces beginning at
    // multiples of kLegsPerPiece and on all of them being finished before the lists are merged
    // below.
    InPieces(count, kLegsPerPiece, [&](size_t begin, size_t end) { step(found[begin / kLegsPerPiece], begin, end); });
    for (const QStringList& piece : found)
        for (const QString& what : piece) nameDuplicate(duplicates, what);
}

// The masters as one piece of legs sees them. The methods are const yet add to the duplicates list
// through its reference, so an instance must not share that list with another piece running at the
// same time.
class Lookups {
public:
    Lookups(const ImportMasters& m, QStringList& duplicates) : m_(m), duplicates_(duplicates) {}

    // Null both for an unknown user and for one with an empty list, so a caller with a non-null
    // result may count on at least one row.
    const std::vector<TerminalMapping>* rowsOf(const QString& userId) const {
        const auto it = m_.terminals.constFind(userId);
        return it == m_.terminals.constEnd() || it->empty() ? nullptr : &*it;
    }
    // Rows that give only a pro client do not count here; such a terminal is mapped, but has no
    // client row.
    bool hasClientRow(const QString& userId) const {
        if (const auto* rows = rowsOf(userId))
            for (const TerminalMapping& r : *rows)
                if (!r.clientId.isEmpty()) return true;
        return false;
    }
    // The one row meeting the test; nothing when none does; two are refused.
    template <typename Test>
    const TerminalMapping* oneRow(const QString& userId, const Test& test) const {
        // The first match is kept and returned even when more follow; the others only record the
        // duplicate, and the refusal comes at the end of ResolveClients.
        const TerminalMapping* found = nullptr;
        if (const auto* rows = rowsOf(userId))
            for (const TerminalMapping& r : *rows) {
                if (!test(r)) continue;
                if (!found)
                    found = &r;
                else
                    duplicate("terminal user id " + userId);
            }
        return found;
    }
    QString memberClient(const QString& tmid) const {
        const QStringList clients = m_.memberClients.value(tmid);
        if (clients.size() > 1) duplicate("trading member id " + tmid);
        return clients.value(0);
    }
    // Gives the code back when it is an account, else empty text, which callers take as no client.
    QString accountOf(const QString& code) const { return m_.accounts.contains(code) ? code : QString(); }
    QString shortCodeAccount(const QString& code) const {
        const QStringList accounts = m_.accountsByShortCode.value(code);
        if (accounts.size() > 1) duplicate("short code " + code);
        return accounts.value(0);
    }
    void duplicate(const QString& what) const { nameDuplicate(duplicates_, what); }

private:
    const ImportMasters& m_;
    QStringList& duplicates_;
};

// Since sameText refuses empty text, a row with neither client code nor member id is not pro under
// TmidEqual, but is under TmidEqualOrNoCode. ClientTypeP can only hold where the policy has
// clientTypeLegs, as clientType is empty otherwise.
bool isProRow(ProRows rule, const BookRow& r, const QString& clientType) {
    switch (rule) {
    case ProRows::TmidEqual: return sameText(r.orgClientId, r.tmid);
    case ProRows::TmidOrOwn: return sameText(r.orgClientId, r.tmid) || r.orgClientId == "OWN";
    case ProRows::ClientTypeP: return clientType == "P";
    case ProRows::Every: return true;
    case ProRows::TmidEqualOrNoCode: return r.orgClientId.isEmpty() || sameText(r.orgClientId, r.tmid);
    case ProRows::None: return false;
    }
    return false;
}

// With chars 4 and row id 123456, mapping 12345 meets FirstChars, as both are cut to 1234, but not
// RowPrefix, which compares the whole mapping with the cut row. RowPrefix also cuts the untrimmed
// id, so leading spaces count. With chars 0 neither matches.
bool ctclMatches(const ClientPolicy& s, int chars, const QString& mapping, const QString& row) {
    const QString trimmed = row.trimmed();
    switch (s.proCtclPass) {
    case ProCtclPass::None: return false;
    case ProCtclPass::TrimmedEqual: return sameText(mapping, trimmed);
    case ProCtclPass::FirstChars: return sameText(mapping.left(chars), trimmed.left(chars));
    case ProCtclPass::RowPrefix: return sameText(mapping, row.left(chars));
    }
    return false;
}

// The terminal's client, else the file code; the account fallback. Whether the leg is pro is told before, from
// the staged client code where that is a client type.
void resolveClient(const ClientPolicy& s, const Lookups& look, const MappingOptions& o, BookRow& r,
                   const QString& clientType) {
    // Where the staged code is a client type, a leg of another type than C skips the mapping and
    // keeps that type in clientCode until a later rule replaces it.
    const bool mapsAsClient = !s.clientTypeLegs || clientType == "C";
    if (mapsAsClient) {
        if (look.hasClientRow(r.userId)) {
            // PlainRow takes only a row without CTCL id, so a terminal whose client rows all carry
            // one leaves the client empty here.
            const TerminalMapping* row =
                s.terminalClient == TerminalClient::PlainRow
                    ? look.oneRow(r.userId, [](const TerminalMapping& m) { return !m.clientId.isEmpty() && m.ctclId.isEmpty(); })
                    : look.oneRow(r.userId, [](const TerminalMapping& m) { return !m.clientId.isEmpty(); });
            r.clientCode = row ? row->clientId : QString();
        }
        if (!look.hasClientRow(r.userId) || (s.basisAfterTerminal && r.clientCode.isEmpty()))
            r.clientCode = o.actual ? look.accountOf(r.orgClientId) : look.shortCodeAccount(r.orgClientId);
    }
    if (s.accountFallback && r.clientCode.isEmpty()) r.clientCode = look.accountOf(r.orgClientId);
    // Overrides all of the above, also with empty text when the file's code is not an account.
    if (s.accountCodeWins) r.clientCode = look.accountOf(r.orgClientId);
}

void proCtclPass(const ClientPolicy& s, const Lookups& look, const MappingOptions& o, BookRow& r) {
    if (s.proCtclPass == ProCtclPass::None) return;
    const TerminalMapping* row =
        look.oneRow(r.userId, [&](const TerminalMapping& m) { return ctclMatches(s, o.proCtclChars, m.ctclId, r.ctclId); });
    // A match replaces the client found before, even by an empty proClient; no match leaves it
    // alone.
    if (row) r.clientCode = row->proClient;
}

void proPlainPass(const ClientPolicy& s, const Lookups& look, BookRow& r) {
    const bool mapped = look.rowsOf(r.userId) != nullptr;
    switch (s.proPlainPass) {
    case ProPlainPass::None: break;
    case ProPlainPass::PlainRowWhenEmpty:
        if (r.clientCode.isEmpty() && mapped) {
            const TerminalMapping* row = look.oneRow(r.userId, [](const TerminalMapping& m) { return m.ctclId.isEmpty(); });
            r.clientCode = row ? row->proClient : QString();
        }
        break;
    case ProPlainPass::OnlyRow:
        // The pointer is not null: mapped means at least one row, and the test accepts any. With
        // several rows the first is used and the duplicate recorded.
        if (mapped) r.clientCode = look.oneRow(r.userId, [](const TerminalMapping&) { return true; })->proClient;
        break;
    }
}

void proCode(const ClientPolicy& s, const Lookups& look, const MappingOptions& o, BookRow& r, bool pro) {
    const bool mapped = look.rowsOf(r.userId) != nullptr;
    switch (s.proCodeRows) {
    case ProCodeRows::NoMappingOnDgcx:
        if (pro && r.exchange == "DGCX" && r.clientCode.isEmpty() && !mapped) r.clientCode = o.proCode;
        break;
    case ProCodeRows::NoPlainMappingWhenEmpty:
        // The row search comes last because it can record a duplicate, which must not happen for
        // legs this rule does not concern.
        if (pro && r.clientCode.isEmpty() &&
            !look.oneRow(r.userId, [](const TerminalMapping& m) { return m.ctclId.isEmpty(); }))
            r.clientCode = o.proCode;
        break;
    case ProCodeRows::NoMapping:
        if (pro && !mapped) r.clientCode = o.proCode;
        break;
    case ProCodeRows::NoMappingWhenEmpty:
        if (pro && !mapped && r.clientCode.isEmpty()) r.clientCode = o.proCode;
        break;
    case ProCodeRows::NoFileCode:
        // Goes by the file's code alone: the pro flag and a client already found play no part.
        if (r.orgClientId.isEmpty()) r.clientCode = o.proCode;
        break;
    }
}

// The terminal's client by CTCL id on the chain's width; TerminalByCtcl asks first for a client row of the whole id.
const TerminalMapping* terminalByCtcl(const ClientPolicy& s, const Lookups& look, const BookRow& r) {
    const QString ctcl = r.ctclId.trimmed();
    const int n = s.terminalCtclChars;
    if (n <= 0) return nullptr;
    if (s.chain == ClientChain::TradingMember)
        return look.oneRow(r.userId, [&](const TerminalMapping& m) { return sameText(m.ctclId.left(n), ctcl.left(n)); });
    // A row of the whole id only opens the way; the client comes from the cut comparison. With
    // width 6, rows 123456789 and 123456000 both match id 123456789 there, so the user is recorded
    // as a duplicate.
    if (!look.oneRow(r.userId, [&](const TerminalMapping& m) { return !m.clientId.isEmpty() && sameText(m.ctclId, ctcl); }))
        return nullptr;
    return look.oneRow(r.userId, [&](const TerminalMapping& m) {
        return !m.clientId.isEmpty() && sameText(m.ctclId.left(n), ctcl.left(n));
    });
}

// The member's client (TradingMember only), then the terminal's (its CTCL id, else its plain row).
void memberClient(const ClientPolicy& s, const Lookups& look, BookRow& r) {
    const bool member = s.chain == ClientChain::TradingMember;
    // Starts afresh, so a client code staged in the row is lost. Without a client row for the
    // terminal this value stands.
    r.clientCode = !member || r.tmid.isEmpty() ? QString() : look.memberClient(r.tmid);
    if (look.hasClientRow(r.userId)) {
        if (const TerminalMapping* byCtcl = terminalByCtcl(s, look, r)) r.clientCode = byCtcl->clientId;
        if (r.clientCode.isEmpty()) {
            // Without the member's client the plain row looked for is the one that gives a client.
            const TerminalMapping* plain = look.oneRow(r.userId, [member](const TerminalMapping& m) {
                return m.ctclId.isEmpty() && (member || !m.clientId.isEmpty());
            });
            r.clientCode = plain ? plain->clientId : QString();
        }
    }
}

// The pro CTCL pass by the firm's rule, then the file's code unless the firm names its clients only by terminal.
void memberProCtclAndCode(const ClientPolicy& s, const Lookups& look, const MappingOptions& o, BookRow& r, bool pro) {
    const FirmRule* firm = o.firm;
    const auto proCtclPass = [&](int chars) {
        const QString ctcl = r.ctclId.trimmed();
        const TerminalMapping* row =
            look.oneRow(r.userId, [&](const TerminalMapping& m) { return sameText(m.ctclId.left(chars), ctcl.left(chars)); });
        if (row) r.clientCode = row->proClient;
    };
    // everyProRow lets a match replace a client already found; otherwise only pro legs still
    // without one are tried.
    if (pro && ((firm && firm->everyProRow) || r.clientCode.isEmpty())) proCtclPass(o.proCtclChars);
    // Runs after the first pass and regardless of its result, so a match on this width wins.
    if (pro && firm && firm->againProCtclChars > 0) proCtclPass(firm->againProCtclChars);
    // Leaves out the account fallback at the end as well, not just the lookup by the file's code.
    if (firm && firm->noCodeResolution) return;
    if (!look.hasClientRow(r.userId)) {
        // Without shortCodeGuarded the short code replaces a client found earlier, a pro client
        // included, and empties it when the short code is unknown.
        if (!o.actual && (!s.shortCodeGuarded || r.clientCode.isEmpty()))
            r.clientCode = look.shortCodeAccount(r.orgClientId);
        else if (o.actual && r.clientCode.isEmpty())
            r.clientCode = look.accountOf(r.orgClientId);
    }
    if (s.accountFallback && r.clientCode.isEmpty()) r.clientCode = look.accountOf(r.orgClientId);
}

void memberProPlain(const Lookups& look, BookRow& r) {
    if (!look.rowsOf(r.userId)) return;
    const TerminalMapping* plain = look.oneRow(r.userId, [](const TerminalMapping& m) { return m.ctclId.isEmpty(); });
    r.clientCode = plain ? plain->proClient : QString();
}

// A plain row with an empty proClient still counts as found, so such a leg stays without a client
// instead of getting the pro code.
void memberProCode(const Lookups& look, const MappingOptions& o, BookRow& r) {
    if (!look.oneRow(r.userId, [](const TerminalMapping& m) { return m.ctclId.isEmpty(); })) r.clientCode = o.proCode;
}

}  // namespace

// Each step runs over every leg before the next, so that the progress shows the step at work; a leg's client
// depends on its own values only, so the order of the legs within a step does not matter.
void ResolveClients(const ReaderSettings& settings, const ImportMasters& masters, const MappingOptions& options,
                    const IndirectList<PreTrade>& legs, const std::function<void(ProClientStep)>& atStep) {
    const ClientPolicy& policy = settings.clients;
    const auto announce = [&](ProClientStep step) {
        if (atStep && policy.proRows != ProRows::None) atStep(step);
    };
    QStringList duplicates;
    // One step over every leg, with the lookups of its piece.
    const auto everyLeg = [&](const auto& step) {
        inPiecesOfLegs(legs.size(), duplicates, [&](QStringList& found, size_t begin, size_t end) {
            const Lookups look(masters, found);
            for (size_t i = begin; i < end; ++i) step(look, i, legs[i].row);
        });
    };
    // Char and not bool: vector<bool> packs flags into shared bytes, and pieces writing
    // neighbouring legs side by side would then race.
    std::vector<char> pro(legs.size());
    const bool byMember = policy.chain != ClientChain::FileCode;
    everyLeg([&](const Lookups& look, size_t i, BookRow& r) {
        // Must be read before the client is resolved, which overwrites clientCode.
        const QString clientType = policy.clientTypeLegs ? r.clientCode : QString();
        pro[i] = isProRow(policy.proRows, r, clientType);
        if (byMember)
            memberClient(policy, look, r);
        else
            resolveClient(policy, look, options, r, clientType);
    });
    announce(ProClientStep::ByCtclId);
    everyLeg([&](const Lookups& look, size_t i, BookRow& r) {
        if (byMember)
            memberProCtclAndCode(policy, look, options, r, pro[i]);
        else if (pro[i])
            proCtclPass(policy, look, options, r);
    });
    announce(ProClientStep::ByUserId);
    everyLeg([&](const Lookups& look, size_t i, BookRow& r) {
        if (!pro[i]) return;
        if (!byMember)
            proPlainPass(policy, look, r);
        else if (r.clientCode.isEmpty())
            memberProPlain(look, r);
    });
    announce(ProClientStep::ProCode);
    // The chain by file code passes on legs that are not pro too, since NoFileCode applies to
    // them; by member only pro legs still empty are concerned.
    everyLeg([&](const Lookups& look, size_t i, BookRow& r) {
        if (!byMember)
            proCode(policy, look, options, r, pro[i]);
        else if (pro[i] && r.clientCode.isEmpty())
            memberProCode(look, options, r);
    });
    if (!duplicates.isEmpty()) throw DuplicateEntry(duplicates);
}

void FillMultipliers(const ImportMasters& masters, const IndirectList<PreTrade>& legs) {
    QStringList duplicates;
    inPiecesOfLegs(legs.size(), duplicates, [&](QStringList& found, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            BookRow& r = legs[i].row;
            const auto it = masters.multipliers.constFind(r.securityName);
            if (it == masters.multipliers.constEnd()) {
                // An unknown contract clears the multiplier, so no earlier value stays in the row.
                r.multiplier.reset();
                continue;
            }
            if (it->size() > 1) nameDuplicate(found, "contract " + r.securityName);
            // An entry in the masters must hold at least one value, as front() on an empty list is
            // undefined.
            r.multiplier = it->front();
        }
    });
    if (!duplicates.isEmpty()) throw DuplicateEntry(duplicates);
}

}  // namespace tarvex::trades
