/*
 * Places interface rectangles on the screen, gives buttons and sliders their behaviour, and
 * carries the pointer to them. Sizes and screen maps are worked out afresh at each call by walking
 * up to the root, so nothing needs refreshing after a field changes. Each frame BeginFrame turns
 * the input's state into Press, Release and Drag; Press finds a graphic with Raycast, then a
 * handler at or above it, and remembers that handler weakly for the release. Hit tests use the
 * layout's own map, inverted.
 */
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace Engine {

// ---- layout ----

Affine2 Affine2::Inverse() const {
    // A map that flattens the plane, such as one with a zero scale, has no inverse; the identity
    // comes back instead of a division by nearly nothing.
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The shift is undone after the linear part: scale 2 with tx 10 sends 10 to 30, and the
    // inverse, 0.5 with tx -5, sends 30 back to 10.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

void RectTransform::Describe(FieldList<RectTransform>& f) {
    f.Add("anchorMin", &RectTransform::anchorMin)
        .Add("anchorMax", &RectTransform::anchorMax)
        .Add("pivot", &RectTransform::pivot)
        .Add("anchoredPosition", &RectTransform::anchoredPosition)
        .Add("sizeDelta", &RectTransform::sizeDelta);
}

const RectTransform* RectTransform::ParentRect() const {
    Transform* parent = transform().parent();
    return parent ? parent->object().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
    return object().GetComponentInParent<Canvas>();
}

// Recurses up to the root, whose canvas gives the full size. Elsewhere the anchors' share of the
// parent and sizeDelta add up: anchors 0.25 and 0.75 in a parent 800 wide with a sizeDelta of 20
// give 420. With equal anchors the size is sizeDelta alone.
Vec2 RectTransform::size() const {
    Vec2 parentSize;
    if (const RectTransform* parent = ParentRect())
        parentSize = parent->size();
    else if (Canvas* c = object().GetComponent<Canvas>())
        return c->size();
    return {(anchorMax.x - anchorMin.x) * parentSize.x + sizeDelta.x,
            (anchorMax.y - anchorMin.y) * parentSize.y + sizeDelta.y};
}

Affine2 RectTransform::LocalToScreen() const {
    const RectTransform* parent = ParentRect();
    if (!parent) {
        // The canvas itself: canvas units to pixels.
        Canvas* c = object().GetComponent<Canvas>();
        float s = c ? c->scaleFactor() : 1.0f;
        return {s, 0, 0, s, 0, 0};
    }
    Vec2 parentSize = parent->size();
    Vec2 mySize = size();
    // The anchors' reference point blends with the pivot across a stretched area.
    Vec2 anchorRef{(anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x) * parentSize.x,
                   (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y) * parentSize.y};
    Vec2 pivotInParent = anchorRef + anchoredPosition;
    Vec3 scale = transform().localScale();
    float angle = transform().localEulerAngles().z * 3.14159265358979f / 180.0f;
    float cs = std::cos(angle), sn = std::sin(angle);
    Affine2 local{cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, pivotInParent.x, pivotInParent.y};
    // Moves the pivot to the origin first, so that scale and rotation act about it and not about
    // the corner.
    Affine2 fromCorner{1, 0, 0, 1, -pivot.x * mySize.x, -pivot.y * mySize.y};
    // Applied from right to left: corner to pivot, then scale, turn and place in the parent, then
    // the parent's own map up to pixels.
    return parent->LocalToScreen() * local * fromCorner;
}

void RectTransform::GetScreenCorners(Vec2 out[4]) const {
    Affine2 m = LocalToScreen();
    Vec2 s = size();
    out[0] = m.Apply({0, 0});
    out[1] = m.Apply({0, s.y});
    out[2] = m.Apply({s.x, s.y});
    out[3] = m.Apply({s.x, 0});
}

RectTransform::Rect RectTransform::ScreenRect() const {
    Vec2 c[4];
    GetScreenCorners(c);
    float minX = std::min({c[0].x, c[1].x, c[2].x, c[3].x}),
          maxX = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float minY = std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
          maxY = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return {minX, minY, maxX - minX, maxY - minY};
}

// Takes the point back into local units, where the rectangle is upright, so a turned one needs no
// special case. Points on the edges count as inside.
bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    Vec2 local = LocalToScreen().Inverse().Apply(screen);
    Vec2 s = size();
    return local.x >= 0 && local.y >= 0 && local.x <= s.x && local.y <= s.y;
}

void Canvas::Describe(FieldList<Canvas>& f) {
    f.Add("referenceResolution", &Canvas::referenceResolution)
        .Add("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Add("expand", &Canvas::expand)
        .Add("sortingOrder", &Canvas::sortingOrder);
}

void Canvas::Awake() {
    world().System<UiSystem>();
}

Vec2 Canvas::screenSize() const {
    Input& input = world().System<Input>();
    return {static_cast<float>(input.screenWidth()), static_cast<float>(input.screenHeight())};
}

// Blends the width and height ratios as powers of two, so that doubling one and halving the other
// cancel out at a match of 0.5. A screen of 2000 by 2000 against a reference of 1000 by 2000 gives
// logs 1 and 0, and a match of 0.5 yields about 1.41.
float Canvas::scaleFactor() const {
    Vec2 screen = screenSize();
    float lw = std::log2(screen.x / referenceResolution.x);
    float lh = std::log2(screen.y / referenceResolution.y);
    // The smaller ratio wins, so the canvas does not get smaller than the reference on either
    // axis; in that example the factor is 1.
    if (expand) return std::exp2(std::min(lw, lh));
    return std::exp2(lw + (lh - lw) * matchWidthOrHeight);
}

Vec2 Canvas::size() const {
    return screenSize() / scaleFactor();
}

void CanvasGroup::Describe(FieldList<CanvasGroup>& f) {
    f.Add("alpha", &CanvasGroup::alpha)
        .Add("interactable", &CanvasGroup::interactable)
        .Add("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Add("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

// Folds the groups from the object itself upward: alphas multiply, so 0.5 inside 0.5 gives 0.25,
// and one false flag on the way makes the result false.
GroupState GroupStateOf(const Object& object) {
    GroupState state;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const CanvasGroup* group = t->object().GetComponent<CanvasGroup>();
        if (!group || !group->enabled()) continue;
        state.alpha *= group->alpha;
        state.interactable = state.interactable && group->interactable;
        state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
        // Tested last, so the group that cuts off its parents still counts itself.
        if (group->ignoreParentGroups) break;
    }
    return state;
}

// ---- graphics and controls ----

void Image::Describe(FieldList<Image>& f) {
    DescribeGraphic(f);
    f.Add("sprite", &Image::sprite)
        .Add("type", &Image::type)
        .Add("fillAmount", &Image::fillAmount)
        .Add("preserveAspect", &Image::preserveAspect);
}

void Text::Describe(FieldList<Text>& f) {
    DescribeGraphic(f);
    f.Add("text", &Text::text)
        .Add("fontSize", &Text::fontSize)
        .Add("alignment", &Text::alignment)
        .Add("bold", &Text::bold);
}

void Button::Describe(FieldList<Button>& f) {
    f.Add("interactable", &Button::interactable);
}

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && GroupStateOf(object()).interactable;
}

// A press on a button that is off cannot become a click, even if the button is switched on before
// the release.
void Button::OnPointerDown(const PointerEventData&) {
    pressed_ = IsInteractable();
}

void Button::OnPointerUp(const PointerEventData& event) {
    bool wasPressed = pressed_;
    pressed_ = false;
    auto* rect = object().GetComponent<RectTransform>();
    // Asked again because the button or a group may have been switched off since the press.
    // Without a RectTransform the release counts wherever it lands.
    if (wasPressed && IsInteractable() && (!rect || rect->ContainsScreenPoint(event.position)))
        onClick.Invoke();
}

void Button::Click() {
    if (IsInteractable()) onClick.Invoke();
}

void Slider::Describe(FieldList<Slider>& f) {
    f.Add("minValue", &Slider::minValue)
        .Add("maxValue", &Slider::maxValue)
        .Add("wholeNumbers", &Slider::wholeNumbers)
        .Add("interactable", &Slider::interactable)
        .Add("value", &Slider::value_)
        .Add("fillRect", &Slider::fillRect)
        .Add("handleRect", &Slider::handleRect);
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    if (RectTransform* fill = fillRect.Get()) fill->anchorMax.x = t;
    if (RectTransform* handle = handleRect.Get()) handle->anchorMin.x = handle->anchorMax.x = t;
}

void Slider::SetValue(float v) {
    // The bounds are ordered first because std::clamp needs low before high, so minValue may lie
    // above maxValue.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    // An unchanged value tells no one, which also ends the loop when a listener sets the same
    // value again.
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero. The signs cancel in a reversed range: from 10 to 0, a
    // value of 7.5 gives 0.25.
    return maxValue == minValue ? 0 : (value_ - minValue) / (maxValue - minValue);
}

void Slider::OnPointerDown(const PointerEventData& event) {
    dragging_ = interactable && GroupStateOf(object()).interactable;
    if (dragging_) Drag(event.position);
}

void Slider::OnPointerUp(const PointerEventData&) {
    dragging_ = false;
}

void Slider::Drag(Vec2 screen) {
    auto* rect = object().GetComponent<RectTransform>();
    // UiSystem drags the slider it holds even if the press was refused; dragging_ turns those
    // calls away.
    if (!rect || !dragging_) return;
    Vec2 local = rect->LocalToScreen().Inverse().Apply(screen);
    float width = rect->size().x;
    if (width <= 0) return;
    // Only the position along the width counts, and past an end the value rests at the limit. At
    // 50 of 200 units in a range of 0 to 10 the value is 2.5.
    SetValue(minValue + (maxValue - minValue) * std::clamp(local.x / width, 0.0f, 1.0f));
}

// ---- pointer delivery ----

namespace {
// Climbs from the hit object to the root and takes the first enabled component with the handler's
// interface, so a press on a button's label reaches the button.
template <class Handler> Component* FindHandler(Object& hit) {
    for (Transform* t = &hit.transform(); t; t = t->parent())
        for (const auto& c : t->object().components())
            if (dynamic_cast<Handler*>(c.get()) && c->isActiveAndEnabled()) return c.get();
    return nullptr;
}
} // namespace

UiSystem::UiSystem(World& world) : world_(world) {
    // Room for an interface's worth, so a press in play does not grow them.
    canvases_.reserve(32);
    graphics_.reserve(512);
}

Graphic* UiSystem::Raycast(Vec2 screen) {
    canvases_.clear();
    world_.FindObjectsOfType(canvases_);
    // Highest sorting order first, ties in scene order: an insertion sort is stable without the
    // buffer std::stable_sort would allocate, and there are a handful of canvases.
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t j = i; j > 0 && canvases_[j]->sortingOrder > canvases_[j - 1]->sortingOrder; --j)
            std::swap(canvases_[j], canvases_[j - 1]);
    for (Canvas* canvas : canvases_) {
        if (canvas->transform().parent() &&
            canvas->transform().parent()->object().GetComponentInParent<Canvas>())
            continue; // nested canvases are walked with their root
        auto* raycaster = canvas->object().GetComponent<GraphicRaycaster>();
        if (!canvas->isActiveAndEnabled() || !raycaster || !raycaster->enabled()) continue;
        graphics_.clear();
        canvas->object().GetComponentsInChildren(graphics_);
        // The last drawn is on top.
        for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {
            Graphic* g = *it;
            if (!g->isActiveAndEnabled() || !g->raycastTarget) continue;
            auto* rect = g->object().GetComponent<RectTransform>();
            if (!rect || !rect->ContainsScreenPoint(screen)) continue;
            if (!GroupStateOf(g->object()).blocksRaycasts) continue;
            return g;
        }
    }
    return nullptr;
}

void UiSystem::Press(Vec2 screen) {
    // Forgotten first, so that the early returns below leave no element waiting for the release.
    pressed_.Reset();
    // The scene is on its way out (a click asked for the next one): its elements take no more.
    if (world_.sceneLoadPending()) return;
    Graphic* hit = Raycast(screen);
    if (!hit) return;
    PointerEventData data{screen};
    // An element whose start step has not run is not ready for the pointer (its references are
    // still unset): the press is dropped, not passed on to an element behind or above it. So is a
    // press of a scene's first frame, which was made while the scene loaded.
    if (Component* handler = FindHandler<IPointerDownHandler>(hit->object())) {
        if (!handler->started()) return;
        pressed_ = Weak<Component>(handler, handler->life());
        dynamic_cast<IPointerDownHandler*>(handler)->OnPointerDown(data);
    } else if (Component* up = FindHandler<IPointerUpHandler>(hit->object())) {
        if (!up->started()) return;
        pressed_ = Weak<Component>(up, up->life());
    }
}

void UiSystem::Release(Vec2 screen) {
    Component* pressed = pressed_.Get();
    // Dropped before the calls below, so a release is delivered once. With nothing pressed the
    // pointer is null and both casts give null.
    pressed_.Reset();
    if (auto* slider = dynamic_cast<Slider*>(pressed))
        slider->Drag(screen); // the last move comes with the release
    if (auto* handler = dynamic_cast<IPointerUpHandler*>(pressed))
        handler->OnPointerUp(PointerEventData{screen});
}

void UiSystem::BeginFrame() {
    Input& input = world_.System<Input>();
    // A release and a press in one frame: still held at its end means the release came first.
    bool releaseFirst = input.wentUp() && input.wentDown() && input.held();
    if (releaseFirst) Release(input.releasePosition());
    if (input.wentDown()) Press(input.position());
    if (input.held())
        if (auto* slider = dynamic_cast<Slider*>(pressed_.Get())) slider->Drag(input.position());
    // A quick tap, down and up with nothing held at the end, is pressed above and released here in
    // the same frame.
    if (input.wentUp() && !releaseFirst) Release(input.releasePosition());
}

} // namespace Engine
