#pragma once

namespace tarvex {

class Session;

// "Refresh Client Master": the companion accounts (names starting DM-, CM-, MTM-) lose their short codes, so that
// no trade file maps a terminal's short code onto one of them.
void RefreshClientShortCodes(Session& s);

}  // namespace tarvex
