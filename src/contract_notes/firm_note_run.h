#pragma once

#include "common/form_page_frame.h"
#include "contract_notes/cont_note.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

class Session;

namespace contract_notes {

// ---- A firm layout as data -------------------------------------------------------------------------------

// What a piece of a line shows.
enum class NoteValue {
    Blanks,   // `width` blanks
    Literal,  // `text` as it stands
    // the note
    ContNo, PartyCode, PartyName, Address1, Address2, Address3, Address4, NoteDate, TaxNo, PageNumber,
    NameAndCode,     // PAR_NAME, "  -  ", the trimmed PARTY_CD
    PanLine,         // "PAN No. -" and ITAXNO, trimmed; empty without a PAN
    PanNumberLine,   // "PAN No. -" and the trimmed ITAXNO; empty without a PAN
    TaxNoTrimmed,    // ITAXNO without blanks around it
    ShortCode,       // the client's SHORTCODE on the exchange (needs `shortCode`), PARTY_CD when null
    City, PinCode,   // as stored
    OfficerName, OfficerPhone, OfficerEmail,  // the firm's compliance officer (needs `complianceOfficer`)
    // the client's branch (needs `clientBranch`); empty when the client's code names no branch
    BranchName, BranchAddress1, BranchAddress2, BranchAddress3, BranchAddress4,
    // the trade being written
    OrderField,      // the layout's order field, padded by it
    OrderNo, TradeNo, TradeTime, Contract,
    TradeDate,       // dd-mm-yyyy
    Side,            // "BUY" or "SELL"
    Quantity,        // absolute, as text
    Price, Value,    // absolute, "0.00"
    Brokerage,       // with its sign, "0.00"
    BrokerageAbs,    // absolute, "0.00"
    Amount,          // absolute, "0.00"
    NetPrice,        // absolute, "0.00"
    ContractQty, PriceUnit,  // the contract master's QTY and PRICEUNIT as text; empty without its row
    PriceText, ValueText, BrokerageText, AmountText,  // as stored, with their signs, as text
    // the note's sums, as text
    BuyQuantity, BuyAmount, SellQuantity, SellAmount, BrokerageSum, TradeDifference, NetAmount,
    TotalQuantity,   // bought and sold together
    // the sums of the contract in hand (since the last contract total), as text
    ContractBuyQuantity, ContractBuyAmount, ContractSellQuantity, ContractSellAmount,
    BillColumn,      // the daily bill's column `text`, a null as 0, as text
};

enum class Pad { None, End, Front };  // none, Lpad (blanks after), rpad (blanks in front)
enum class Half { Both, Buy, Sell };  // a trade line's half: blanks of its width on the other side's trades

struct Piece {
    NoteValue value = NoteValue::Literal;
    QString text{};
    Pad pad = Pad::None;
    int width = 0;
    int from = 0;   // above 0: only the characters from this position on (counted from 1)
    int first = 0;  // above 0: only the first this many characters
    int last = 0;   // above 0: only the last this many characters
    Half half = Half::Both;
    bool trim = false;  // blanks at both ends removed, before the cut
};

// A written line, or a run of empty lines.
struct NoteLine {
    std::vector<Piece> pieces{};
    int emptyLines = 0;  // above 0: this many empty lines in place of the pieces
    FormPageFrame::Count count = FormPageFrame::Count::Tested;
    bool shortFoot = false;  // a page broken at this line's test ends with the layout's shortFoot
};

// The order number's field: a number longer than `longerThan` shows its last `longTake` characters (its first,
// with `longKeepsStart`) in `longWidth`, a shorter one its first `shortTake` in `shortWidth`.
struct OrderField {
    int longerThan = 8;
    int longTake = 8;
    bool longKeepsStart = false;
    int longWidth = 15;
    int shortTake = 10;
    int shortWidth = 10;
};

enum class NoteOrder { ContNo, ContSlNo };

struct FirmNoteLayout {
    QString name{};
    NoteOrder order = NoteOrder::ContNo;
    bool tradesWithContract = false;   // Query_NEW's columns in place of Query's
    QString billExchange{};            // the "DLYMTM" bills of this exchange; empty: the selection's
    // The note selection beyond the note and the client's master row.
    bool shortCode = false;            // only clients with settings for the exchange; the others are named
    bool branchFilter = false;         // the selection's branch, when not empty
    bool contractTypeFilter = false;   // the selection's type unless "All"; a blank type is "Normal"
    bool complianceOfficer = false;    // PARAMETERS' officer; refused when PARAMETERS has no row
    bool clientBranch = false;         // the client's BRANCHMST row, an outer join
    int topBlankLines = 0;             // before the header, on every page
    std::vector<NoteLine> firstHeader{};
    std::vector<NoteLine> continuationHeader{};
    int bodyLimit = 0;
    std::vector<NoteLine> foot{};
    std::vector<NoteLine> shortFoot{};  // for a page broken at a line marked shortFoot
    OrderField orderField{};
    std::vector<Piece> tradeLine{};
    // Before the first trade of the next contract: the total of the one before, then its sums start again.
    std::vector<NoteLine> contractTotal{};
    std::vector<NoteLine> afterTrades{};
    std::vector<NoteLine> charges{};    // written when the note has a daily bill
    // Bill columns taken from the trade difference for the net amount; the minimum top-up and its tax are taken
    // off every note's net besides.
    QStringList chargesDeducted{};
    FormPageFrame::Count extraStep = FormPageFrame::Count::Counted;  // the step without a line before the fill
    bool condensed = false;             // characters 15 and 18 around the file
    bool printScript = false;           // the contract print script after the message
};

// Pieces for the layouts' tables.
Piece blanks(int n);
Piece literal(const QString& text);
QString spaces(int n);  // n blanks, for a literal's text
Piece field(NoteValue value, Pad pad = Pad::None, int width = 0, Half half = Half::Both);
Piece billColumn(const QString& column, Pad pad = Pad::None, int width = 0);
NoteLine emptyLines(int n, FormPageFrame::Count count = FormPageFrame::Count::Uncounted);
NoteLine lineOf(std::vector<Piece> pieces, FormPageFrame::Count count = FormPageFrame::Count::Uncounted);
NoteLine withShortFoot(NoteLine line);

// ---- The run ---------------------------------------------------------------------------------------------

inline constexpr const char* kNotesGenerated = "Contract Notes  Genrated";

// The notes of the selection in the layout, into report.txt saved whole. Three statements for the whole run
// (notes, trades, bills), then memory. A trade without a value the layout prints is refused before anything
// is saved, and so is a selection without a note to write; database and file failures are thrown, and the
// previous report.txt stays.
LayoutResult RunFirmNotes(Session& s, const NoteSelection& selection, const FirmNoteLayout& layout);
// The same text without saving it; `leftOut` gets the clients whose notes the selection could not take, `notes`
// how many notes the text holds.
QByteArray FirmNotesText(Session& s, const NoteSelection& selection, const FirmNoteLayout& layout,
                         std::optional<Refusal>* refusal = nullptr, QStringList* leftOut = nullptr,
                         qsizetype* notes = nullptr);

// The layouts built so far, by their producer names.
const FirmNoteLayout& jovLayout();
const FirmNoteLayout& vuneLayout();
const FirmNoteLayout& yuxpelLayout();
const FirmNoteLayout& ktvarnMcxLayout();
const FirmNoteLayout& ktvarnNcdexLayout();
const FirmNoteLayout& mdzefortLayout();
const FirmNoteLayout& felsinLayout();
const FirmNoteLayout& zeqLayout();
const FirmNoteLayout& felsinNcdexLayout();
const FirmNoteLayout& zqNcdexLayout();
const FirmNoteLayout& zqMcxLayout();
const FirmNoteLayout& wezLayout();
const FirmNoteLayout& garnoLayout();
const FirmNoteLayout& voqelLayout();
QHash<QString, FirmLayout> builtInFirmLayouts();

}  // namespace contract_notes
}  // namespace tarvex
