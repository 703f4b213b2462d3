#include "verify/JobReport.h"

#include <algorithm>

JobReport JobReport::NotVerified(int slot, int row, int siteCount) {
    return {slot, row, 0, QList<SiteOutcome>(std::clamp(siteCount, 0, kMaxJobSites))};
}
