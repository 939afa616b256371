#include "positions/net_position_options.h"

namespace tarvex::positions {

void NetPositionOptions::chooseDates(DateSelection selection) {
    dates_ = selection;
    switch (selection) {
    case DateSelection::AsOnDate:
        dateTo.clear();
        dateToEnabled_ = false;
        firstBf_ = lastCf_ = false;
        firstBfEnabled_ = lastCfEnabled_ = false;
        autoBfEnabled_ = false;  // a tick it had stays: netposfo still fills the previous price date
        break;
    case DateSelection::DateRange:
        dateToEnabled_ = firstBfEnabled_ = lastCfEnabled_ = autoBfEnabled_ = true;
        break;
    case DateSelection::DateRangeWithTaxes:
        dateToEnabled_ = firstBfEnabled_ = lastCfEnabled_ = true;
        break;
    }
}

void NetPositionOptions::setIncludeBfCf(bool ticked) {
    // The first day's BF legs (or the last day's CF legs) would count twice.
    includeBfCf_ = ticked && !firstBf_ && !lastCf_;
}

void NetPositionOptions::setOpenOnly(bool ticked) {
    openOnly_ = ticked;
    if (ticked) zeroOnly_ = false;
}

void NetPositionOptions::setZeroOnly(bool ticked) {
    zeroOnly_ = ticked;
    if (ticked) openOnly_ = false;
}

void NetPositionOptions::setFirstBf(bool ticked) {
    firstBf_ = ticked;
    if (ticked) {
        includeBfCf_ = false;
    } else {
        lastCf_ = false;
    }
}

void NetPositionOptions::setLastCf(bool ticked) {
    lastCf_ = ticked;
    if (ticked) includeBfCf_ = false;
}

void NetPositionOptions::setAutoBf(bool ticked) { autoBf_ = ticked; }

}  // namespace tarvex::positions
