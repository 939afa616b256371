#pragma once

#include <QString>

namespace tarvex::positions {

enum class DateSelection { AsOnDate, DateRange, DateRangeWithTaxes };
enum class ReportOrder { ClientCode, ClientName, BranchGroupClient };

// The settings of the "Net Position" window, one member a control (its name beside it). The window binds its
// boxes to a value of this type; the batch export of reports builds one of its own. The defaults are the
// window's opening state, except the dates and the exchange, which the opener fills.
//
// The option interlocks are the operations below: whoever sets an option (a click, a key, code) goes through
// them, so "1st BF" and "Include BF/CF" are never both ticked by a setter.
class NetPositionOptions {
public:
    // Boxes read as they stand: dates are dd-mm-yyyy texts, an empty box sets no filter.
    QString exchange;             // Combo1: a code or "All"
    QString branch;               // Combo2
    QString group;                // Combo3
    QString marginType = "MG13";  // Combo4
    QString dateFrom;             // Text1
    QString dateTo;               // Text2
    QString closPriceDate;        // Text3
    QString clientTo;             // Text4
    QString expiryDate;           // Text5
    QString clientFrom;           // Text6
    QString contract;             // Text7
    QString userId;               // Text8
    QString symbol;               // Text9
    QString prevPriceDate;        // Text10: the latest price date before Date From, for "Auto BF"
    QString orgCode;              // Text11
    QString ctclId;               // Text13
    ReportOrder order = ReportOrder::ClientCode;  // Option2, Option3, Option4

    // Check boxes whose setting no interlock touches.
    bool includeCl = false;         // Check2 "Include CL Trxn."
    bool showExchange = false;      // Check7 "Show Exchange"
    bool mktRateBasis = false;      // Check8 "Mkt Rate Basis"
    bool showFinancialBal = false;  // Check9 "Show Financial Bal"
    bool symbolwise = false;        // Check12 "Symbolwise"
    bool clientwisePageBreak = false;  // Check14 "Clientwise Page Break"
    bool useridWise = false;        // Check11 "Userid Wise"
    bool formatI = false;           // Check16 "Format-I"
    bool exportInPdf = false;       // Check13 "Export In PDF"

    DateSelection dates() const { return dates_; }
    bool includeBfCf() const { return includeBfCf_; }  // Check1
    bool openOnly() const { return openOnly_; }        // Check3
    bool zeroOnly() const { return zeroOnly_; }        // Check4
    bool firstBf() const { return firstBf_; }          // Check5
    bool lastCf() const { return lastCf_; }            // Check6
    bool autoBf() const { return autoBf_; }            // Check10
    bool dateToEnabled() const { return dateToEnabled_; }
    bool firstBfEnabled() const { return firstBfEnabled_; }
    bool lastCfEnabled() const { return lastCfEnabled_; }
    bool autoBfEnabled() const { return autoBfEnabled_; }

    // "As on Date" empties Date To and clears "1st BF" and "Last CF", all three disabled; "Auto BF" is disabled
    // but keeps its tick. "Date Range" enables all four; "Date Range(With Taxes)" all but "Auto BF".
    void chooseDates(DateSelection selection);
    // Ticked back clear at once while "1st BF" or "Last CF" is ticked.
    void setIncludeBfCf(bool ticked);
    void setOpenOnly(bool ticked);  // ticked clears "Zero Position Only"
    void setZeroOnly(bool ticked);  // ticked clears "Open Position Only"
    void setFirstBf(bool ticked);   // ticked clears "Include BF/CF"; cleared clears "Last CF"
    void setLastCf(bool ticked);    // ticked clears "Include BF/CF"
    void setAutoBf(bool ticked);

private:
    DateSelection dates_ = DateSelection::AsOnDate;  // Option6, Option7, Option1
    bool includeBfCf_ = false;
    bool openOnly_ = false;
    bool zeroOnly_ = false;
    bool firstBf_ = false;
    bool lastCf_ = false;
    bool autoBf_ = false;
    bool dateToEnabled_ = false;
    bool firstBfEnabled_ = false;
    bool lastCfEnabled_ = false;
    bool autoBfEnabled_ = false;
};

}  // namespace tarvex::positions
