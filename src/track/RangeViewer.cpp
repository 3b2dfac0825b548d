/*
 * Breaches any radius not proved within 0 to 100; the negated test makes NaN fail too.
 */
#include "track/RangeViewer.h"

#include "track/ContentValidator.h"

#include <string>

namespace Utilities {

void RangeViewer::Validate(const RangeViewer& viewer, ContentReport& report) {
    if (!(viewer.range >= 0 && viewer.range <= 100))
        report.Breach(viewer.object(), "range is " + std::to_string(viewer.range) + "; it must be 0 to 100");
}

} // namespace Utilities
