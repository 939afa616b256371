#pragma once

#include "platform/report/report_layout.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

// The five lists COBRANCHFILE holds, one record type each.
enum class UserIdType {
    BranchId,      // Option1 "Branch Id": terminal user ids, RECORDTYPE null
    ValidBranch,   // Option2 "Valid Branch/TM": "A"
    Prefix,        // Option3 "Prefix In ClientCode": "P"
    ValidPrefix,   // Option4 "Valid Prefix": "V"
    MarginPrefix,  // Option5 "Prefix For Margin File": "M"
};

// The RECORDTYPE of the list: "" for terminal user ids, else "A", "P", "V" or "M".
QString recordTypeCode(UserIdType type);

// What the terminal user id window's boxes hold.
struct UserIdForm {
    QString exchange;    // Combo1
    QString code;        // Text1 "Branch User Id"; compared and stored without surrounding blanks
    QString ctclId;      // Text6 "CTCL Id", as typed
    QString clientId;    // Text2 "A/C Code"
    QString clientName;  // Text3, the account's name
    QString proClient;   // Text4 "Pro Client Code"
    QString idName;      // Text5 "ID Name", as typed
};

// REF: empties the account boxes, the name and "ID Name"; exchange, code and CTCL id stay.
void ClearUserIdDetails(UserIdForm& form);

// ShowData: the form after looking up the row of the codes on screen. A found row fills the boxes its record type
// shows (trimmed); a missing one clears them as REF does. The two valid lists change nothing.
UserIdForm ShowUserIdData(Session& s, UserIdType type, const UserIdForm& form);

// What a save did. A save writes nothing when the exchange or the code is empty, when a valid code is already
// listed, or when an account box the record type writes names no account.
enum class SaveUserIdResult { Ignored, Inserted, Updated, AlreadyListed, Refused };
// Saves the row of the chosen record type, and says "Successfully Updated" when a row was written; a valid code
// saved again is reported as already there; "A/C Code" or "Pro Client Code" holding a code no account holds is
// refused ("Invalid Client Code"), as leaving the box refuses it. A value its column cannot hold raises the
// server's error and writes nothing.
SaveUserIdResult SaveUserId(Session& s, UserIdType type, const UserIdForm& form);

// Deletes the rows the boxes name in the exchange (for terminal user ids narrowed by the filled account boxes and
// the CTCL id); the number removed. An empty code or exchange removes nothing. Shows nothing.
int DeleteUserId(Session& s, UserIdType type, const UserIdForm& form);

// One line of the window's list.
struct UserIdListRow {
    QString code, ctclId, clientId, proClient, recordType;
};
// The list right after a record type is chosen (and at opening): the exchange's rows of that one type.
std::vector<UserIdListRow> UserIdTypeList(Session& s, UserIdType type, const QString& exchange);
// IDSHOW: for terminal user ids every row of the exchange whatever its type; for the other types the exchange's
// rows of that type. Ordered by code.
std::vector<UserIdListRow> UserIdRefreshList(Session& s, UserIdType type, const QString& exchange);

// One line of the user-id list window.
struct UserIdHelpRow {
    QString code, clientId, recordType, proClient, idName;
};
enum class UserIdSearch { None, UserId, ProCode };
// The column box's text as a search column: "UserID" and "ProCode" search, any other text does not.
UserIdSearch userIdSearchOf(const QString& columnBoxText);
// The exchange's rows of the record type ("" for terminal user ids), narrowed to those whose searched column
// begins with the search text, compared in upper case ("%" and "_" match themselves). An empty exchange lists nothing.
std::vector<UserIdHelpRow> UserIdHelpList(Session& s, const QString& exchange, const QString& recordType,
                                          UserIdSearch search, const QString& text);

// -- The user-id list report --

// Every COBRANCHFILE row of every exchange with the name of its account (empty when it has none), one line a row,
// sorted by exchange, record type and code; laid out at 12 characters an inch, 60 lines a page.
report::Report UserIdReport(Session& s);
// useridExport: the report as paginated text, replacing report.txt in the program's folder; its path. Throws
// DbError or std::runtime_error.
QString ExportUserIdReport(Session& s);

// -- The terminal's client codes mapped to accounts (COBRANCHFILE_CLIENT) --

struct UserIdMapping {
    QString userId, orgClient, mappedClient;  // BRANCHCODE, CLIENTID, PROCLIENT
};
// The exchange's mappings whose user id (or, with searchOnUserId false, terminal's client code) begins with the
// search text ("%" and "_" match themselves); an empty text lists every mapping whose searched column is not empty.
std::vector<UserIdMapping> MappingList(Session& s, const QString& exchange, bool searchOnUserId,
                                       const QString& search);
// The list has 15 rows, and one more than the mappings from 15 mappings on: the last row is always empty.
int MappingGridRows(int mappings);

enum class MappingField { None, UserId, OrgClient, MapTo };
enum class SaveMappingResult { Refused, Inserted, Updated };
struct SaveMappingOutcome {
    SaveMappingResult result = SaveMappingResult::Refused;
    MappingField focus = MappingField::None;
};
// The save's checks in their order ("Validate" boxes), then the pair's row of the exchange added or given its new
// account, and "Userid Details Saved Successfully".
SaveMappingOutcome SaveMapping(Session& s, const QString& exchange, const UserIdMapping& mapping);
// After "Are you Sure to Remove Userid Detail": removes the pair in the exchange only and says so, or says that
// nothing matched. The number removed; -1 when the user said No.
int DeleteMapping(Session& s, const QString& exchange, const QString& userId, const QString& orgClient);

// -- The depository id skip list (DPC9_SKIPID) --

// Creates the table in the company's schema when it lacks one; true when it was created.
bool EnsureSkipTable(Session& s);

struct SkipEntry {
    QString dpType, dpId, dpClientId, acNo;
};
// The entries of the DP type; an empty type lists the entries saved without one.
std::vector<SkipEntry> SkipList(Session& s, const QString& dpType);
// The list has 9 rows, and one more than the entries from 9 entries on.
int SkipGridRows(int entries);

enum class SkipField { None, DpId, DpClientId, AcNo };
enum class SkipResult { Refused, Written, Unchanged };
struct SkipOutcome {
    SkipResult result = SkipResult::Refused;
    SkipField focus = SkipField::None;
    int rows = 0;  // rows added or removed
};
// Checks the boxes ("Validate" boxes) and adds the entry unless the same four values are already there. Shows
// nothing on success.
SkipOutcome SaveSkip(Session& s, const SkipEntry& entry);
// Checks "DP ID" and "DP ClientID", removes the entries of the four values and says "Details Deleted
// Successfully", or that nothing matched.
SkipOutcome DeleteSkip(Session& s, const SkipEntry& entry);

}  // namespace tarvex
