#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Rgba.h"

class ContentReport;

namespace Utilities {

// A level-editing aid: the editor draws a solid sphere of radius `range` in `sphereColor` at the
// object while it is selected. Play ignores it.
class RangeViewer : public Engine::Component {
public:
    float range = 0; // world units, 0 to 100
    Rgba sphereColor{1, 0, 0, 1};

    static void Describe(Engine::FieldList<RangeViewer>& f) {
        f.Add("range", &RangeViewer::range).Add("sphereColor", &RangeViewer::sphereColor);
    }
    static void Validate(const RangeViewer& viewer, ContentReport& report);
};

} // namespace Utilities
