#pragma once

#include "common/column_widths.h"
#include "platform/db.h"
#include "platform/ui_port.h"
#include "trades/reader.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tarvex {
class HeldCharacters;
class Session;
struct ExchangeDay;
}

namespace tarvex::trades {

// What the import window (or the command line) hands a run.
struct ImportRequest {
    QString exchange;    // Combo1, as typed
    QString tradeDate;   // Text1, dd-mm-yyyy
    QString file;        // Text2
    QString fileType;    // the "File Type" option's caption
    QString proCode;     // Text4
    QString exchangeCode;  // Text5: the client of the mirror rows
    bool actual = true;    // Option1 "Actual"; else "Short"
    bool calculateBrokerage = false;  // Check1
    bool ctclIdWise = false;          // Check2
    bool oldFormat = false;           // Check3
    bool software = false;            // Check4
    bool odin = false;                // Check5
    bool afterBilling = false;        // the user agreed to import into a day already billed
    QString userId;                   // who imports: the data lock is the user's
};

// The run's progress, called on the run's own thread; a window passes it on to its controls.
class ImportProgress {
public:
    virtual ~ImportProgress() = default;
    virtual void step(const QString& /*text*/) {}                 // Label8
    virtual void lines(int /*count*/) {}                          // Label4, for a reader that counts its lines
    virtual void counts(int /*staged*/, int /*rejected*/) {}       // Text3, Text6
    virtual void share(int /*done*/, int /*total*/) {}             // the bar
    virtual bool cancelled() const { return false; }               // "Cancel": the run rolls back
};

// How a run ended: the one message it shows and what the window lists.
struct ImportResult {
    bool completed = false;  // the trades are booked (also when there were none to book)
    QString message, caption;
    MsgIcon icon = MsgIcon::Information;
    int staged = 0, rejected = 0, clientsPriced = 0;
    bool brokeragePriced = false;  // "Calculate Brokerage" ran: "Imp. Records" ends with the clients priced
    int withoutClient = 0;        // trades booked with an empty client, left for Trade Entry
    bool billedDay = false;       // refused: the day is billed and the user did not agree to import into it
    QStringList disabledClients;  // grid1
    struct MissingContract {
        QString contract, symbol;
        QDate expiry;
        QString expiryText;  // in place of the expiry, for a line that has none
    };
    std::vector<MissingContract> missingContracts;  // grid2
    QStringList lineErrors;       // "Line N: reason", when the file could not be read
    QStringList passedOver;       // "Line N: reason", each line (or leg) the run read but books nothing from
    QString stagingTable;
};

// A run that ends with the message alone, booking nothing.
ImportResult RefusedImport(const QString& message, const QString& caption = "Information",
                           MsgIcon icon = MsgIcon::Information);
// A run the server's error ended, with the message the shared error box gives for it (a lost connection, a
// collision with another workstation, several rows where one was due), else the server's own text.
ImportResult FailedImport(const Session& s, const DbError& error);

// Opens another connection to the company, on the thread that calls it.
using ConnectionOpener = std::function<Db()>;

// Prices brokerage in memory on the legs given (of one exchange and trade date, each with its client), inside the
// caller's transaction on the session's connection, and returns how many clients had legs priced. The brokerage
// engines provide it from a layer above both.
using BrokeragePricer =
    std::function<int(Session& s, const QString& exchange, const QDate& tradeDate, std::vector<BookRow*>& legs)>;

// What a run uses beside the session: the staging rows' own connection (none: the session's, in the book's
// transaction) and the brokerage pricing ("Calculate Brokerage" is refused without it).
struct ImportServices {
    ConnectionOpener staging;
    BrokeragePricer brokerage;
};

// One run of the reader over the file. The book's client and mirror rows are one transaction on the session's
// connection; the staging rows are written alongside on a second connection when `staging` opens one (else in the
// same transaction), under a run record that the book's transaction marks done: rows of a run that did not
// complete never count as imported. One import per company at a time.
ImportResult RunTradeImport(Session& s, const Reader& reader, const ImportRequest& request,
                            ImportProgress& progress, const ImportServices& services = {});
// The reader the window's dispatch chooses; a result without message when the dispatch runs nothing.
ImportResult RunTradeImport(Session& s, const ImportRequest& request, ImportProgress& progress,
                            const ImportServices& services = {});

// The message of a run over a file with unreadable lines.
inline constexpr const char* kUnreadableLinesMessage = "The file has lines that cannot be read; nothing was imported.";
inline constexpr const char* kImportRunningMessage =
    "Another user is importing trades into this company. Import again when that import has finished.";
inline constexpr const char* kCancelledMessage = "Import cancelled; nothing was imported.";
inline constexpr const char* kMissingExpiriesMessage = "Open Following Contracts  ,Then Imp Again ";
inline constexpr const char* kNoTradesOfDateMessage = "No trades of the given date in the file.";
// The refusal of a file none of whose lines holds a trade of the file type, such as another exchange's file.
QString NoTradeLinesMessage(const QString& file);
// What a completed run adds to its message when it booked trades with an empty client.
QString WithoutClientNote(int trades);

// The steps of a run that show a progress text in Label8.
enum class ImportStep {
    ReadingFile, Clients, ProClientByCtclId, ProClientByUserId, ProClientCode, Multiplier, Brokerage, Transfer,
    MirrorRows
};
// The step's text for the reader; empty where the reader shows none.
QString StepText(const ReaderSettings& settings, ImportStep step);

// The latest bill date of the exchange's bills of the trade date, when that day is already billed.
std::optional<QDate> DayBilledOn(Session& s, const QString& exchange, const QDate& day);
// The latest bill date of the exchange's bills of the request's trade date (the exchange the reader books under),
// when that day is already billed.
std::optional<QDate> BilledOn(Session& s, const ImportRequest& request);
// The refusal of a run into a billed day of the exchange without the user's agreement; nothing when the day is
// not billed or the user agreed. A run asks again once it holds the day: a posting may end meanwhile.
std::optional<ImportResult> RefuseBilledDay(Session& s, const QString& exchange, const QDate& day, bool afterBilling);
// The refusal of a run whose file books into a day the lock date closes, the window's own day or another (named);
// nothing when every day is open. Tested under the days' lock: the window's day is tested before the file is read
// too.
std::optional<ImportResult> RefuseLockedDays(Session& s, const std::vector<ExchangeDay>& days, const QDate& windowDay,
                                             const QString& userId);
// The refusal's message and the window's question.
QString BilledDayMessage(const QString& exchange, const QDate& tradeDate, const QDate& billDate);
QString BilledDayQuestion(const QString& exchange, const QDate& tradeDate, const QDate& billDate);
// Trade Entry's save question on a billed day.
QString BilledDaySaveQuestion(const QString& exchange, const QDate& tradeDate, const QDate& billDate,
                              const QString& saveQuestion);

// The lock name of the company's one trade import at a time.
QString ImportLockKey(const Session& s);

// A text of the row the company's database cannot store (a LATIN1 database holds no "₹") is refused with the
// file's line and the character, before the server would refuse the whole file in its own words.
void CheckHeldCharacters(HeldCharacters& held, const BookRow& r, int line, QStringList& errors);

// The trade book's column widths. A value wider than its column is refused with its line, before the server would
// refuse the row, and so is a number with more decimal places than its column keeps, which the server would round;
// the client code is left to the mapping, which takes it from the masters.
class BookWidths {
public:
    explicit BookWidths(const Session& s);
    // Adds "Line N: ..." to `errors` for each value of the row too wide for its column. Safe on several threads.
    void check(const BookRow& r, int line, QStringList& errors) const;

private:
    // The bounded columns only, each read once: a million rows are checked.
    struct TextLimit {
        const char* column;
        QString BookRow::*field;
        int most;
    };
    struct NumberLimit {
        const char* column;
        const char* what;
        Decimal BookRow::*field;
        ColumnWidth width;
    };
    std::vector<TextLimit> texts_;
    std::vector<NumberLimit> numbers_;
    ColumnWidth order_;
    int tradeNoDigits_ = -1;
};

// One line through the reader, with its number and tokens: what the fuzz target and the window's list use.
std::vector<PreTrade> ParseLine(const Reader& reader, const TextLine& line, QStringList& errors);

}  // namespace tarvex::trades
