#pragma once

#include "trades/reader.h"

#include <vector>

// The reader records, one file each; the registry lists them.
namespace tarvex::trades::readers {

extern const Reader mcximportCSV;
extern const Reader mcximportTXT;
extern const Reader NcdeximportTXT;
extern const Reader ncdexdirectimportCSV;
extern const Reader newcsvimp;
extern const Reader newcsv;
extern const Reader mcxnewimptxt;
extern const Reader bfxcsvimp;
extern const Reader custom;
extern const Reader eosimp;
extern const Reader WMIT;
extern const Reader ttnewcsv;
extern const Reader term;
extern const Reader algo;
extern const Reader wmcomb;
extern const Reader ATMK;
extern const Reader greek;
extern const Reader neo;
extern const Reader Tolmerk_new;
extern const Reader OPEN_NEW;
extern const Reader Quorva;
extern const Reader MANUALCSV;
extern const Reader BTMK;
extern const Reader ndf;
extern const Reader ndfsoft;

std::vector<const Reader*> All();
// The trading terminals' readers, listed after the exchanges' own.
std::vector<const Reader*> TerminalReaders();
// The readers of the desks' sheets and the further file layouts, listed last.
std::vector<const Reader*> SheetReaders();
// The settings the "R" and "Open_New" layouts share.
ReaderSettings FileLayoutSettings();
// The settings of the desks' sheets.
ReaderSettings ManualSheetSettings();
// The settings the Pronto and Greek exports share: every line dated, each line a trade of its own.
ReaderSettings DatedExportSettings();

// Shared field forms of the readers.
// The field at `index`, or nothing when the line is shorter; `errors` names the missing field.
QString field(const QStringList& fields, int index, QStringList& errors);
// A price the whole field must be, without sign; a line error otherwise.
Decimal price(const QString& text, const char* what, QStringList& errors);
// A quantity the whole field must be, without sign (the side field signs it); a line error otherwise.
Decimal quantity(const QString& text, QStringList& errors, const char* what = "quantity");
// The same for a layout whose quantity is a whole number of units: a fraction is a line error, never rounded.
Decimal wholeQuantity(const QString& text, QStringList& errors);
// A quantity whose sign is its side (a sale negative); a line error for anything but a number.
Decimal signedQuantity(const QString& text, QStringList& errors);
// The side field: true for the layout's buy code, false for its sell code; a line error for any other text.
bool purchase(const QString& text, QStringView buy, QStringView sell, QStringList& errors);
// The same where the layout tells a side by its first letter ("B..." a buy, "S..." a sale).
bool purchaseByFirstLetter(const QString& text, QStringList& errors);
// A trade number of digits; a line error otherwise.
QString tradeNumber(const QString& text, QStringList& errors);
// A date in the mask; a line error otherwise.
QDate date(const QString& text, DateMask mask, const char* what, QStringList& errors);
// A date as a layout's "DD-MM-YYYY" field is read by the database, the month by number or by name; other masks as
// `date` reads them. Nothing, or a line error, when it is no date.
std::optional<QDate> layoutDate(const QString& text, DateMask mask);
QDate layoutDate(const QString& text, DateMask mask, const char* what, QStringList& errors);
// The trade time of a field that writes the date and, after its blanks, the time: what follows the date, whatever
// its width ("15-01-2010 10:15:32", "15-JAN-2010 10:15:32", "5 JAN 2010 10:15:32"). A field of no such form gives
// the text after its 12th character, where an 11-character date and its blank end. The leg keeps that earlier
// reading where the two differ.
void takeTradeTime(PreTrade& t, const QString& dateTime);
// A terminal's trade or order number: the second to fourth "-" pieces joined, a whole number; a line error otherwise.
QString reworkedNumber(const QString& text, const char* what, QStringList& errors);
// An order number as the layouts carry it, a plain number; nothing (stored NULL) when the field is empty, so it never
// matches another trade's. A line error for anything else, or for more digits than a number holds.
std::optional<Decimal> orderNumber(const QString& text, QStringList& errors);
// The layouts that drop double quotes split a line at every comma: a comma inside a quoted field ("1,100.50", as a
// spreadsheet writes a number with its thousands) would move every later field along. A line error naming the field
// where such a cut begins; nothing for a line without one.
void refuseCommaInQuotes(const QStringList& raw, QStringList& errors);
// The CTCL id as the exchange files carry it: trimmed, "0" when its leading number is 0.
QString ctclId(const QString& text);

// Where the fields of a comma-separated exchange file stand, counted from 0.
struct CsvFileColumns {
    int tradeNo;
    int instrumentType;  // a futures line holds "FUTCOM"
    int symbol;
    int expiry;
    int terminal;        // the member's terminal (TMID)
    int user;            // the terminal user id, also the filter's code
    int side;            // "1" a buy, "2" a sale
    int quantity;
    int price;
    int client;
    int dateTime;        // the date, a blank and the time
    int orderNo;
    int ctclId;
    int lineFields;      // fields every line holds
    int futuresFields;   // fields a futures line holds
};

// The exchange's "Csv File" columns.
inline constexpr CsvFileColumns kCsvFileColumns{.tradeNo = 0, .instrumentType = 3, .symbol = 4, .expiry = 5,
                                                .terminal = 12, .user = 13, .side = 14, .quantity = 15, .price = 16,
                                                .client = 18, .dateTime = 23, .orderNo = 24, .ctclId = 25,
                                                .lineFields = 16, .futuresFields = 26};

// A layout of the "Csv File" kind: one trade a line, futures taken, at the columns given. The layouts differ in
// their date forms, in whether a line's own date is its trade date, and in how the contract name is made.
struct CsvFilePositions {
    CsvFileColumns columns;
    DateMask fileDate;
    DateMask expiry;
    bool tradeDateOfTheLine;  // else the window's date, set by the pipeline
    bool nameFromTheFields;   // type, symbol and expiry text as written; else the name is completed from the expiry
};
ParsedLine parseCsvFilePositions(const QStringList& f, const CsvFilePositions& form);

}  // namespace tarvex::trades::readers
