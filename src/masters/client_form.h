#pragma once

#include <QDate>
#include "masters/account_groups.h"
#include <QString>

#include <vector>

namespace tarvex {

// The settings grid of the client master (Grid1), for the exchange shown: every value cell by its setting.
struct ClientGrid {
    QString opBal;             // r1c2 "Opening Balance(+/-)", OPBAL
    QString brokMethod;        // r1c4 "Brokerage Method(Charge/Pay)", BROKERAGEMETHOD
    QString shortCode;         // r2c2 "Trading Short Code", SHORTCODE
    QString slabId;            // r2c4 "Brokerage Slab Id", BROKSLABID
    QString brokDecimal;       // r3c2 "Brokerage Calculation Upto Decimal(2-9)", BROKUPTODECIMAL
    QString contractGenerate;  // r3c4 "Contract Generate Enabled", CONTRACTGENERATE
    QString stampDuty;         // r4c2 "Stamp Duty Applied(C/P/N)", STAMPDUTYAPPLIED
    QString mtmPosting;        // r4c4 "Dly. Margin Posting(MG13/Span/G.Exp)(Y/N)", MTMPOSTINGAPPLIED_MG13
    QString transactionFee;    // r5c2 "Transaction Fee Applied(C/P/N)", TRANSACTIONFEEAPPLIED
    QString regularMargin;     // r5c4 "Regular(Exposure) Margin Applied(Y/N) ", REGULARMARGINAPPLIED
    QString specialMargin;     // r6c2 "Special Margin Applied(Y/N) ", SPECIALMARGINAPPLIED
    QString deliveryMargin;    // r6c4 "Delivery Margin Applied(Y/N) ", DELIVERYMARGINAPPLIED
    QString staxMethod;        // r7c2 "S. Tax Method(C-Charge,P-Pay,I-Ignore)", STAXMETHOD
    QString cashMarginCode;    // r7c4 "Cash Margin Account Code", CASHMARGINACCOUNTCODE
    QString mtmCode;           // r8c2 "Dly MTM Account Code", MTMACCOUNTCODE
    QString dailyMarginCode;   // r8c4 "Dly Margin Account Code", DAILYMARGINACCOUNTCODE
    QString dpId;              // r9c2 "DP ID", DPID (and DPCODE when the box is empty)
    QString dpClientId;        // r9c4 "DP Client ID", DPCLIENTID (and DPACCOUNTNO when the box is empty)
    QString introCode;         // r10c2 "Introducer Account Code", INTROCODE
    QString intRate;           // r10c4 "Interest on Debit Balance(Rate %)", INTRATEPER
    QString intMin;            // r11c2 "Interest On Debit Balance(Minimum)", INTMIN
    QString pan;               // r11c4 "PAN NO.": ITAXNO when the box is empty, and CLIENT_LIST.PANNO
    QString cstt;              // r12c2 "Commodity Transaction Tax(CTT)", CSTT
    QString introPer;          // r12c4 "Introducer %", INTROPER
    QString intAmt;            // r13c2 "Interest Amount (Slab)", INTAMT
    QString intAmtPer;         // r13c4 "Interest Percentage(Slab)", INTAMTPER
    QString introBy2;          // r14c2 "Introducer Code 2nd", INTROBY2
};

// One value cell of the grid: where it stands, its caption, and the settings column it loads from (empty for the
// PAN, which comes from the account row).
struct ClientGridCell {
    int row;
    int column;  // 2 or 4
    const char* caption;
    QString ClientGrid::*value;
    const char* settingsColumn;
    bool numeric = false;
};
// Every value cell in row order, the left before the right.
const std::vector<ClientGridCell>& ClientGridCells();
constexpr int kClientGridRows = 15;
constexpr int kClientGridColumns = 5;

// One bank account of the "Bank Detail" tab (BANKDETAILS), in SLNO order.
struct BankDetail {
    QString accountNo;  // BANKACNO
    QString bankName;   // BANKNAME
    QString address1, address2, address3;  // BANKADD1..BANKADD3
    QString micr;       // MICRNO
    QString ifsc;       // IFSC
    QString accountType;  // AC_TYPE
};

// The account's stored rows as a form was loaded from them, each as a digest (empty for a row that was not
// there), so that its save can tell a change another workstation made since.
struct ShownClientRows {
    QString code;
    QString exchange;  // the exchange of the settings row
    QString account;
    QString settings;
};

// What the client master shows: one member a control, "Y"/"N" for check boxes, dates as dd-mm-yyyy texts.
struct ClientForm {
    // Above the tabs.
    QString exchange;  // Combo6, the exchange whose settings the grid shows
    QString mcxActive = "Y", ncdexActive = "Y", nmceActive = "Y", icexActive = "Y", kotakActive = "Y";  // Check4..8

    // Client Detail.
    QString code;        // Text1 "Client Code*", PAR_CODE (trimmed)
    QString name;        // Text2 "Name*", PAR_NAME
    QString add1, add2, add3, add4;              // Text3..Text6 "Address"
    QString permAdd1, permAdd2, permAdd3, permAdd4;  // par_add11..par_add41 "Permanent Address"
    QString pinCode;     // Text13, PINCODE
    QString dob;         // Text16 "DOB", DOB
    QString phones;      // Text7 "Phone Nos.", PHNOS
    QString email;       // Text8 "Email", EMAILNO
    QString category = "CLIENT";  // Combo1 "Category", CATG
    QString group;       // Text10 "Group", GROUPCLIENT
    QString lst;         // Text9 "L.S.T. No", LST
    QString cst;         // Text11 "C.S.T No", CST
    QString branch = "HO";  // Text12 "Branch Code", BRANCHIND
    QString subBranch;   // Text20 "Sub Branch", BRANCHIND_SUB
    QString recordFileNo;  // Text21 "Record File No", RECORD_FILENO
    QDate openDate;      // DTP1 "A/c Open Date", INTRODATE
    QString emailEnabled;  // Combo2 "Enabled Email", EMAILENABLED
    QString adjustment;  // Text14 "Adjustment", ADJUSTAMT
    QString contractType;  // Combo4 "Contract Type", CONTRACT_TYPE
    QString totMinBrok;  // Combo11 "TOTMINBROK", TOTMINBROK
    QString subGroup;    // Combo5, GROUPLEVEL1
    QString mainGroup;   // Text15 "A/c Group*", GROUPCODE
    QString pan;         // itaxno "Pan No", ITAXNO
    QString dpCode;      // dpcode, DPCODE and DPID
    QString dpAccountNo;  // dpaccountno, DPACCOUNTNO and DPCLIENTID
    QString groupCd, groupAdmin;            // Groupcd, Groupadmin "Group CD(MCX)", "Group Admin(MCX)"
    QString groupCdNcdex, groupAdminNcdex;  // Text27, Text28
    QString remarks;     // Text18 "Remarks", REMARKS
    QString rmCode;      // TXTRMCODE "RM Code", RMCODE
    QString mobile;      // Text22 "Mobile No", MOBILENOS
    QString city;        // Text23 "City", CITY
    QString state;       // Text24 "State", STATE
    QString stateCode;   // Text29 "State Code", STATECODE
    QString country = "INDIA";  // Text25 "Country", COUNTRY
    QString chequeName;  // Text30 "Chq. Printing Name", ALTNAME
    QString clientEnabled = "Y";  // Combo8 "Client Enable", CL_ENABLED
    QString reason;      // Text17 "Reason", REASON
    QString dealer;      // Text19 "Dealer", DEALER
    QString marginAmount, marginPercent;  // Maramt, marper, MARAMT, MARPER

    // Exchange Parameters.
    QString internetOpenDate;  // inetfo "I-Net Opening Date", INTERNET_INTRODATE_FO
    QString stampDutyPercent;  // Text26 "StampDuty %", STAMPDUTYPER
    QString uccFlag = "N";     // Check1 "UCC Flag", UCCFLAG
    QString staxTurnFlag;      // Combo7 "STAX on TurnTax", STAXTURNFLAG
    QString staxStampFlag;     // Combo13 "STAX on StampDuty", STAXSTAMPFLAG
    QString staxTax1Flag;      // Combo14 "STAX on Clearing Charges", STAXTAX1FLAG
    QString tax1Applied;       // Combo3, TAX1APPLIED
    QString tax2Applied;       // Combo15, TAX2APPLIED
    QString interestApplied;   // Combo9 "Interest Applied", INTAPPL
    QString positionExport;    // Combo10 "Position Export", POSEXP
    ClientGrid grid;           // Grid1

    // Company Registration Details.
    QString incorpDate;  // Text48 "InCorporation Date", INCORPDATE
    QString rocRegNo, rocAuth, rocPlace;                // Text47, Text46, Text45
    QString rocContPerson, rocContDesg, rocContAdd;     // Text44, Text43, Text42
    QString rocDrName, rocDrAdd, rocDrPhone, rocDrPan, rocDrEmail;  // Text37..Text41

    // Bank Detail.
    std::vector<BankDetail> bankDetails;

    ShownClientRows shown;  // what was stored when the form was loaded
};

// Names of companion accounts begin so: "SM-" cash margin, "DM-" daily margin; "CM-" is what some readers write.
inline constexpr const char* kCashMarginPrefix = "SM-";
inline constexpr const char* kDailyMarginPrefix = "DM-";
bool IsCompanionName(const QString& name);

// Widths of the account row's code and name.
constexpr int kAccountCodeLength = 10;
constexpr int kAccountNameLength = 50;

}  // namespace tarvex
