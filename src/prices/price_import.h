#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace tarvex {

class Session;

// The five closing-price file layouts and their readers.
enum class PriceReader {
    MCXImport,  // the MCX file
    MCXNEWIMP,  // the EOS file
    BFXIMPORT,  // the BFX file
    webimp,     // the web-site file
    custom,     // the CME file
};

// The reader the import window runs: BFX and CME by the exchange, then "EOS", then "WebSite", else the MCX file.
PriceReader ChooseReader(const QString& exchange, bool eosTicked, bool webSiteTicked);

// Fields of a line at its commas; the files know no quoting. The fields are views into the line.
QList<QStringView> SplitFields(QStringView line);

// A date of a price file: day, month and year in that order, the month as digits or as its three-letter English
// abbreviation (any case), day, month and year written together or separated by one "-", "/", "." or blank used
// alike ("05FEB2010", "05-Feb-2010", "05/02/2010", "05022010"). Invalid for any other text.
QDate ParseFileDate(QStringView text);

// One closing price as it is stored in CODAILYPRICE; numbers as exact decimal text.
struct ClosingPriceRow {
    QDate day;
    // Instrument, symbol and expiry: the names are completed as they are read, since the day holds no other rows
    // when they are stored.
    QString contractName;
    QString instrument;    // empty where the layout gives none
    QDate expiry;
    QString strikePrice;
    QString optionType;
    QString closingPrice;

    bool operator==(const ClosingPriceRow&) const = default;
};

// A price file read whole: its rows, or why it cannot be imported (the line named, counting from 1).
struct PriceFile {
    std::vector<ClosingPriceRow> rows;
    QString refusal;        // empty when the file can be imported
    bool otherDay = false;  // refused at the date line: the file is of another date
};

// The whole digits the day's price columns hold and the characters of the contract name, option type and settlement
// symbol (-1: no limit): a wider value refuses its line. So does a contract name or option type the company's
// database cannot store, in the words `unheld` gives for it (none: every text is stored).
struct PriceWidths {
    int priceDigits = -1, strikeDigits = -1;
    int nameCharacters = -1;
    int optionTypeCharacters = -1;
    int settlementSymbolCharacters = -1;
    std::function<std::optional<QString>(const QString&)> unheld{};
};

// Reads the text of a price file (lines as read from it) in the reader's layout, for the exchange's trading day.
// `rowRead` is told the count of rows taken so far, after each row. Prices are digits with at most one point:
// a sign, an exponent or a thousands separator refuses the line.
PriceFile ReadPriceFile(PriceReader reader, const QList<QStringView>& lines, const QDate& day,
                        const std::function<void(int)>& rowRead = {}, const PriceWidths& widths = {});
PriceFile ReadPriceFile(PriceReader reader, const QStringList& lines, const QDate& day,
                        const std::function<void(int)>& rowRead = {}, const PriceWidths& widths = {});

struct PriceImportRequest {
    PriceReader reader = PriceReader::MCXNEWIMP;
    QString exchange;
    QDate day;
    QString path;
    bool deletePrevious = false;      // "Delete Previous Import": the day's closing prices go, no file is read
    bool doubleClosingPrice = false;  // "Double Closing Price": the EOS reader drops contracts listed twice
};

enum class ImportOutcome { Imported, Deleted, Refused, NotReimported };

// Where the running count of an import is shown.
enum class CountShownIn { Text3, Label4 };
CountShownIn CountBoxOf(PriceReader reader);

// Runs one import through the session's UI port, asking and telling as the import window does: the checks, the
// reimport question, then the day's rows written, completed, cleaned and turned into settlement prices in one
// transaction, so that a failure leaves the day as it was. A database error is thrown, with nothing changed.
ImportOutcome ImportClosingPrices(Session& s, const PriceImportRequest& request,
                                  const std::function<void(int)>& rowRead = {});

}  // namespace tarvex
