#pragma once

#include "platform/indirect_list.h"
#include "trades/reader.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tarvex::trades {

// A terminal user id's mapping row (COBRANCHFILE, record type empty).
struct TerminalMapping {
    QString clientId, proClient, ctclId;
};

// The masters a run looks its trades up in, read once.
struct ImportMasters {
    QHash<QString, std::vector<TerminalMapping>> terminals;  // by BRANCHCODE, of the rows' exchange
    bool filterTerminals = false;                            // the "A" list the reader consults is not empty
    QSet<QString> validTerminals;                            // "A" codes of the rows' exchange
    std::optional<QSet<QString>> validClientCodes;           // "V" codes, read only for a firm rule that needs them
    QSet<QString> accounts;                                  // PAR_CODEs among the codes a leg can take
    QHash<QString, QStringList> accountsByShortCode;         // PARTY_CD by SHORTCODE of the exchange
    QHash<QString, std::vector<std::optional<Decimal>>> multipliers;  // COMULTIPLIER by CONTNAME of the exchange
    QHash<QString, QList<QDate>> expiriesByMonth;  // EXPIRYDATE by SYMBOL and expiry month "YYMM", distinct
    QHash<QString, QList<QDate>> expiriesByCode;   // EXPIRYDATE by EXSYMBOL and EXPCODE (upper case), distinct
    QHash<QString, QStringList> memberClients;     // TMMASTER's CLIENTID by TMID (empty UCCODE) of the exchange
};

// A look-up with two answers where the trades need one: the run is refused naming the codes.
class DuplicateEntry : public std::runtime_error {
public:
    explicit DuplicateEntry(QStringList codes);
    const QStringList& codes() const { return codes_; }

private:
    QStringList codes_;
};

// What the client steps need to know of the window.
struct MappingOptions {
    bool actual = true;        // "Actual": file codes are account codes; else short codes
    QString proCode;           // "Pro Code"
    int proCtclChars = 7;      // the firm's width of the pro CTCL test
    const FirmRule* firm = nullptr;  // the company's firm rule, if any
};

// The three pro-client statements, announced as each begins.
enum class ProClientStep { ByCtclId, ByUserId, ProCode };

// The client of every staged leg, by the reader's settings in the steps' order: the terminal's client, the file
// code (as an account or a short code), the account fallback, then the pro passes, each announced to `atStep` when
// the reader runs them. Throws DuplicateEntry.
void ResolveClients(const ReaderSettings& settings, const ImportMasters& masters, const MappingOptions& options,
                    const IndirectList<PreTrade>& legs, const std::function<void(ProClientStep)>& atStep = {});

// The contract multiplier of every leg, a leg of another day in the file as well (empty for a contract the master
// lacks): each day's bill needs its trades' multipliers. Throws DuplicateEntry.
void FillMultipliers(const ImportMasters& masters, const IndirectList<PreTrade>& legs);

// The expiry and contract name of legs named by their contract month; none found leaves the name "FUTCOM" and the
// symbol. Two expiries for one month are refused (DuplicateEntry).
void CompleteContractsByMonth(const ImportMasters& masters, const IndirectList<PreTrade>& legs);

// The expiry and contract name of legs named by an expiry code: the code in upper case without blanks, under its
// symbol; none found leaves the name without date. Two expiries for one code are refused (DuplicateEntry).
void CompleteContractsByExpiryCode(const ImportMasters& masters, const IndirectList<PreTrade>& legs);

// "CTCL Id Wise": the 9 characters from the first capital G, or the first 2 when there is none.
QString NormalisedCtclId(const QString& ctclId);

}  // namespace tarvex::trades
