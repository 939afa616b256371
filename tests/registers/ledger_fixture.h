#pragma once

#include "platform/report/report_table.h"
#include "support/test_company.h"

#include <QString>
#include <QStringList>

namespace tarvex::test {

// One ledger of two exchanges for the tax registers, in May 2024 (Form ST3's lines around the year end):
//  NCDEX: C1's bills with brokerage (one traded the day before it was posted), C2's brokerage without service
//  tax, the control rows of every charge naming their clients (transaction "NTAX", demat "DEMAT", stamp "STAMPN",
//  TAX1 "T1CTL" of "DLYMTM" and "DLYEXP"), the service-tax account's "F&OSTM" entry, ETAX's day totals;
//  MCX: C1's brokerage; bills with stamp duty; trades with their mirror rows.
void addTaxLedger(TestCompany& c);

// The rows as texts, the fields joined by "|": numbers as the register gives them, dates dd-MM-yyyy, NULL empty.
QStringList rowTexts(const report::ReportTable& table);
QStringList columnNames(const report::ReportTable& table);  // upper case

}  // namespace tarvex::test
