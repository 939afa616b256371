#pragma once
#include <QStringList>
namespace tarvex::schema {
// Statements that create the base tables, the sequence SYSDBSEQUENCE and the trigger TRN_BROK of a new company.
// Each names the company's schema with the token {OWNER} (replaced by the quoted schema name by the caller).
const QStringList& baseTableStatements();
// Seed rows every company needs before first use (VOUTYPE, GROUPMAST main and sub groups, BRANCHMST "HO").
// PARA rows are NOT here (company creation writes them with the firm's name and year).
const QStringList& baseSeedStatements();
// DDL for the shared "system" schema's tables (SYSTEM.DBMAST), using the literal schema name system; idempotent (IF NOT EXISTS).
const QStringList& systemSchemaStatements();
}
