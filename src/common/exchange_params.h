#pragma once

#include "platform/exchange_param_store.h"

#include <QString>

namespace tarvex {

class Db;
class Session;


// The values of one session; a new session starts empty.
ExchangeParamStore& exchangeParams(const Session& s);
// Drops a session's values, for a session that is going away.
void forgetExchangeParams(const Session& s);

// The latest PARA row of each exchange as a subquery in parentheses, to join under an alias: EXCHANGE and
// `columns`. The table has no key and may hold a copied row, which a plain join would count twice.
QString LatestParaRows(const Session& s, const QString& columns);

// An ORDER BY term that puts last a PARA row without firm and exchange: the earlier system could leave one (first,
// even) and the upgrade deletes it, so no reader may take it for the firm's row.
inline constexpr char kParaRowsOfTheFirmFirst[] = "(COALESCE(COMPANY, '') = '' AND COALESCE(EXCHANGE, '') = '')";
// The query of `columns` from "the first row" of PARA, the firm-wide values: the row stored first that has a firm
// or an exchange.
QString FirstParaRowQuery(const Session& s, const QString& columns);

// Loads the values for one exchange code, or for "All" (exact case): then only ReportSize and ClientVerifyOn.
// An exchange without a PARA row, an empty PARA for "All" or no PARAMETERS row raise DbError; values set
// before the failure keep their new contents. Returns the session's values as loaded.
ExchangeParamStore& LoadExchangeParams(const Session& s, const QString& exchange);

// Single settings. "First row" is the PARA row stored first. Where the exchange has no row, the getters that
// need one raise DbError.
QString GetDefaultExchange(const Session& s);                          // no PARA row: DbError
QString GetClearingBank(const Session& s, const QString& exchange);    // no row: DbError
QString GetCmId(const Session& s, const QString& exchange);            // no row: DbError
qint16 GetMtmDays(const Session& s, const QString& exchange);          // no row or not set: 0
QString GetImportFolder(const Session& s, const QString& exchange);    // no row: empty
QString GetTradingMemberId(const Session& s, const QString& exchange); // no row or not set: empty
QString GetSmtpUser(const Session& s);
// The firm's mail server ("host" or "host:port") of the same first row.
QString GetSmtpServer(const Session& s);
// The mail account's password in plain form, for handing to the mail server only: never show or log it.
QString GetSmtpPassword(const Session& s);
// The one reading of PARAMETERS.NEWBILL_STAMP, for the duty and for its accounts alike: only "Y" is the new stamp
// pattern; "N", not set or any other value the old one.
bool IsNewStampPattern(const QString& newBillStamp);
// Stamp-duty control accounts: from PARA under the old stamp pattern, from the exchange's "STAMPDUTY" row of
// TAX_DETAIL under the new one. A missing PARAMETERS row or source row raises DbError.
QString GetStampControlAc(const Session& s, const QString& exchange);
QString GetStampStaxControlAc(const Session& s, const QString& exchange);
// Sets StockDbLink: the link of the firm's separate NSE stock database, empty when there is none.
void GetStockDbLink(const Session& s);
// The first three characters of the firm's name, read on the given connection; empty without a PARA row or
// a name.
QString CompanyPrefix(const Session& s, const Db& connection);

}  // namespace tarvex
