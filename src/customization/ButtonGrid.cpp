/*
 * Rebuilds the button layout from scratch each frame, so adding, hiding or removing a child closes
 * the gaps without any notification.
 */
#include "customization/ButtonGrid.h"

#include "platform/core/Object.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

void ButtonGrid::Describe(Engine::FieldList<ButtonGrid>& f) {
    f.Add("cellSize", &ButtonGrid::cellSize)
        .Add("spacing", &ButtonGrid::spacing)
        .Add("columns", &ButtonGrid::columns);
}

void ButtonGrid::LateUpdate() {
    std::vector<Engine::RectTransform*>& cells = cells_;
    cells.clear();
    for (Engine::Transform* child : transform().children()) {
        Engine::Object& o = child->object();
        if (o.activeSelf() && !o.destroyPending())
            if (auto* rect = o.GetComponent<Engine::RectTransform>()) cells.push_back(rect);
    }
    // A column count of zero or less counts as one, which keeps the divisions below valid.
    int perRow = std::max(columns, 1);
    int count = static_cast<int>(cells.size());
    for (int i = 0; i < count; ++i) {
        int row = i / perRow;
        int inRow = std::min(perRow, count - row * perRow);
        // Offsets the cell from its own row's centre. With 6 buttons in 4 columns the last row
        // holds 2, at -0.5 and 0.5, so the default sizes put them at x -112 and 112, y -224.
        float column = static_cast<float>(i % perRow) - static_cast<float>(inRow - 1) * 0.5f;
        Engine::RectTransform& rect = *cells[static_cast<size_t>(i)];
        rect.anchorMin = rect.anchorMax = {0.5f, 1};
        rect.pivot = {0.5f, 1};
        rect.sizeDelta = cellSize;
        rect.anchoredPosition = {column * (cellSize.x + spacing.x),
                                 -static_cast<float>(row) * (cellSize.y + spacing.y)};
    }
}
