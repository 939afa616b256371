#pragma once

#include <QString>

#include <vector>

namespace tarvex {

class Session;

// What the sub-branch window's boxes hold.
struct SubBranchForm {
    QString branchCode;              // Text1, MAINCODE
    QString subCode;                 // Text10, SUBCODE
    QString name;                    // Text2, SUBNAME
    QString manager;                 // Text3
    QString add1, add2, add3, add4;  // Text4 to Text7
    QString phnos;                   // Text8
    QString mail;                    // Text9
    QString password;                // Text11; empty keeps the stored password. Never filled from the table.
    QString active = "N";            // Combo1
};

// REF: every box but "Branch Code" empty, "Enable" at "N".
void ClearSubBranchForm(SubBranchForm& form);

// showbrdata: fills the form from the row of its two codes; without a row the form stays as it is. True when
// a row was found. The password box is never touched.
bool ShowSubBranchData(Session& s, SubBranchForm& form);

enum class SaveSubBranchResult { Ignored, Refused, Inserted, Updated };
// Inserts or updates the sub-branch of the two codes and says so in a "Message" box. A typed password is
// stored hashed; without one the stored password stays (hashed now when an older schema left it in the clear).
SaveSubBranchResult SaveSubBranch(Session& s, const SubBranchForm& form);

enum class DeleteSubBranchResult { Ignored, Deleted, NotFound };
// Deletes the sub-branch of the two codes; says "Sub Branch Successfully Deleted" only when a row went.
DeleteSubBranchResult DeleteSubBranch(Session& s, const QString& branchCode, const QString& subCode);

// The width a hashed password needs; the upgrade made BRANCHMST_SUB.PASSWORD narrower.
constexpr int kSubBranchPasswordWidth = 200;
// Widens BRANCHMST_SUB.PASSWORD to kSubBranchPasswordWidth when it is narrower.
void EnsureSubBranchPasswordWidth(Session& s);

// One line of the sub-branch picker.
struct SubBranchListRow {
    QString code, name;
};
// Sub-branches with a code, of the branch when it is not empty, whose name begins with the search text
// (case-sensitive; "%" and "_" match themselves), by name.
std::vector<SubBranchListRow> SubBranchList(Session& s, const QString& branch, const QString& search);

}  // namespace tarvex
