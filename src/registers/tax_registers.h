#pragma once

#include "registers/tax_register_frame.h"
#include "platform/report/report_layout.h"

#include <QDate>
#include <QString>

namespace tarvex {
class Session;
}

namespace tarvex::registers {

// The fixed accounts of the registers: the service tax on brokerage and the service tax return's account. The
// early registers and Form ST3 read the exchange's own service-tax account (STAXCD) beside them.
inline constexpr const char* kBrokerageStaxAccount = "ETAX";
inline constexpr const char* kServiceTaxAccount = "SERTAX";
// The service-tax account's own entries that count as other charges.
inline constexpr const char* kServiceTaxEntryType = "F&OSTM";
// The exchange whose PARA row gives the service tax register's stamp-duty narration, and its default.
inline constexpr const char* kNarrationExchange = "MCX";
inline constexpr const char* kDefaultNarration = "Stampduty";
// The stamp duty register's exchange box entry for every exchange.
inline constexpr const char* kAllExchangesStamp = "ALL";

// ---- Service Tax Register(New) ----
struct ServiceTaxRequest {
    bool byClient = false;       // "Client" against "Date "
    bool tradeDate = false;      // "Trade" against "Posting"
    QString fromText{};          // the date boxes as typed (dd-mm-yyyy), into FDATE and TDATE
    QString toText{};
    Period period{};
    QString exchange{};          // a code or "All"
    QString client{};            // empty: every client
    QString branch{};
    QString subBranch{};
    bool includeZeroStax = false;  // "Include Stax=0 Entries"
    bool showTurnover = false;     // "Show Turnover"
    QString narration{};           // copied into every row
};
// The 20 columns of the register, by day or by client.
report::ReportTable serviceTaxRows(Session& s, const ServiceTaxRequest& r);
// The narration of the "MCX" row, "Stampduty" when null; empty without such a row.
QString stampDutyNarration(Session& s);

// ---- Stampduty Register ----
struct StampRequest {
    enum class Form { BranchClient, BranchDate, StateClient, StateDate };
    QString exchange{};          // a code or "ALL"
    Period period{};
    ClientRange clients{};
    QString branch{};            // empty: every branch
    Form form = Form::BranchClient;
    bool tradeDate = false;      // "Trx Date" against "Posting Date"
    bool includeClosed = true;   // "Include CL ( For Turnover)"
    bool clientWise() const { return form == Form::BranchClient || form == Form::StateClient; }
    bool byState() const { return form == Form::StateClient || form == Form::StateDate; }
};
report::ReportTable stampRows(Session& s, const StampRequest& r);

// ---- Transaction Tax Register ----
struct TransactionTaxRequest {
    QString exchange{};
    Period period{};
    ClientRange clients{};
};
report::ReportTable transactionTaxRows(Session& s, const TransactionTaxRequest& r);

// ---- Form ST3 ----
struct FormSt3Request {
    QString exchange{};
    Period period{};
    QString registrationNo{};
};
// "Date is invalid or blank." for a start that is no date; the end as the frame reads it.
Outcome<Period> readFormSt3Period(const QString& fromText, const QString& toText);
report::ReportTable formSt3Rows(Session& s, const FormSt3Request& r);
// The two heading lines, the colon in column 36 and two blanks after it.
QString categoryLine();
QString registrationLine(const QString& number);

// ---- The early service tax registers ----
struct EarlyRequest {
    QString exchange{};
    Period period{};
    ClientRange clients{};  // not in staxsm
};
report::ReportTable liabilityRows(Session& s, const EarlyRequest& r);   // Staxreg
report::ReportTable summaryRows(Session& s, const EarlyRequest& r);     // staxsm
report::ReportTable billRegisterRows(Session& s, const EarlyRequest& r);  // Staxreg1

// ---- The layouts (tax_registers_report.cpp): the rows and heading texts made a report ----
struct Headings {
    QString period{};    // periodHeading()
    QString exchange{};  // exchangeHeading()
};
report::Report ServiceTaxNew(report::ReportTable rows, bool byClient);
report::Report StampRg(report::ReportTable rows, const StampRequest& r, const Headings& h);
report::Report TTaxReg(report::ReportTable rows, const Headings& h);
report::Report RptFormST3(report::ReportTable rows, const QString& registrationNo);
report::Report staxL(report::ReportTable rows, const Headings& h);
report::Report staxsumm(report::ReportTable rows, const Headings& h);
report::Report staxrg(report::ReportTable rows, const Headings& h);

}  // namespace tarvex::registers
