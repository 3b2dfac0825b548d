/*
 * Keeps the player's records per level and shows them in a popup when a run ends. Show drives it:
 * it enters the run, with any score reported beforehand, saves the file, closes an earlier popup
 * and builds the new one. ReportScore must therefore come before Show for a time or coins to
 * count. A tap on the card leads to Close, which shrinks the card, destroys the popup and then
 * calls the completion. Show, Find and path() go through Follow first, so they work on the folder
 * the preference store uses now.
 */
#include "platform/services/Leaderboard.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/sequence/Tween.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Engine {

namespace {

constexpr const char* kFileName = "leaderboard.json";
constexpr int kSortingOrder = 1000; // over every canvas of the game
constexpr float kOpenSeconds = 0.35f;
constexpr float kRowDelay = 0.12f;
constexpr float kCloseSeconds = 0.25f;

// The card takes the tap that closes the popup.
class LeaderboardCard : public Component, public IPointerDownHandler {
public:
    void OnPointerDown(const PointerEventData&) override { Leaderboard::Instance().Close(); }
};

RectTransform& Rect(Object& object, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return rect;
}

Text& Label(World& world, Object& parent, const char* name, std::string text, float size,
            Text::Alignment alignment, Rgba color, bool bold) {
    Object& o = world.CreateObject(name, &parent.transform());
    // The side the text keeps to, as a fraction of the width: left 0, centre 0.5, right 1. Anchors
    // and pivot share it, so the label's own edge lines up with the parent's.
    float x = alignment == Text::Alignment::Left ? 0.0f : alignment == Text::Alignment::Right ? 1.0f : 0.5f;
    Rect(o, {x, 0}, {x, 1}, {0, 0}, {700, 0}).pivot = {x, 0.5f};
    auto& label = o.AddComponent<Text>();
    label.text = std::move(text);
    label.fontSize = size;
    label.alignment = alignment;
    label.color = color;
    label.bold = bold;
    label.raycastTarget = false;
    return label;
}

// Formats whole seconds as minutes and padded seconds: 125 gives 125 / 60 = 2 and 125 % 60 = 5, so
// "2:05". A negative time, the mark of no timed win, gives "--".
std::string Clock(int seconds) {
    if (seconds < 0) return "--";
    std::string s = std::to_string(seconds % 60);
    return std::to_string(seconds / 60) + ":" + (s.size() < 2 ? "0" + s : s);
}

void TraceShow(World& world, bool success, int level) {
    if (world.trace().Enabled())
        world.trace().Begin("leaderboard").Str("call", "Show").Bool("success", success).Int("level", level);
}

} // namespace

Leaderboard& Leaderboard::Instance() {
    static Leaderboard instance;
    return instance;
}

void Leaderboard::ResetForTests() {
    Close();
    records_.clear();
    pending_.reset();
    loaded_ = false;
    directory_.clear();
}

std::string Leaderboard::path() {
    Follow();
    return directory_.empty() ? std::string() : (std::filesystem::path(directory_) / kFileName).string();
}

void Leaderboard::Follow() {
    const PreferenceStore& prefs = PreferenceStore::Shared();
    std::string directory =
        prefs.persistent() ? std::filesystem::path(prefs.path()).parent_path().string() : "";
    if (loaded_ && directory == directory_) return;
    // Records kept in memory stay for the run when the store moves into memory too.
    if (loaded_ && directory.empty()) {
        directory_.clear();
        return;
    }
    // Reached on first use or when the store has moved to another folder. Load then replaces the
    // map with that folder's records; those gathered in memory are not merged in.
    directory_ = directory;
    loaded_ = true;
    Load();
}

void Leaderboard::Load() {
    records_.clear();
    if (directory_.empty()) return;
    std::string file = (std::filesystem::path(directory_) / kFileName).string();
    std::ifstream in(file, std::ios::binary);
    if (!in) return; // no records yet
    std::stringstream text;
    text << in.rdbuf();
    try {
        nlohmann::json j = nlohmann::json::parse(text.str());
        // Filled aside and moved in only once every level has been read, so an entry that throws
        // halfway leaves the map empty, not half filled.
        std::map<int, Record> read;
        for (auto& [key, value] : j.at("levels").items()) {
            Record r;
            // A missing field takes its default, but one of the wrong type throws, as do a missing
            // "levels" and a key stoi cannot read; the whole file then counts as damaged.
            r.plays = value.value("plays", 0);
            r.wins = value.value("wins", 0);
            r.bestSeconds = value.value("bestSeconds", -1);
            r.mostCoins = value.value("mostCoins", 0);
            read[std::stoi(key)] = r;
        }
        records_ = std::move(read);
    } catch (const std::exception&) {
        Log("leaderboard: " + file + ": damaged records, starting afresh");
    }
}

void Leaderboard::Save() {
    if (directory_.empty()) return;
    nlohmann::json levels = nlohmann::json::object();
    for (const auto& [level, r] : records_)
        levels[std::to_string(level)] = {
            {"plays", r.plays}, {"wins", r.wins}, {"bestSeconds", r.bestSeconds}, {"mostCoins", r.mostCoins}};
    std::filesystem::path file = std::filesystem::path(directory_) / kFileName;
    // Written beside the file and moved over it, so a killed process leaves the old records whole.
    std::filesystem::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << nlohmann::json{{"levels", levels}}.dump(2) << "\n";
        // Buffered output may fail only at this point, on a full disk for instance. Returning
        // before the rename keeps the old records in place.
        if (!out.flush()) {
            Log("leaderboard: " + temporary.string() + ": cannot write the records");
            return;
        }
    }
    std::error_code ec;
    // The block above has closed the stream, which Windows needs before the file can be renamed.
    // This overload reports failure through ec and does not throw.
    std::filesystem::rename(temporary, file, ec);
    if (ec) Log("leaderboard: " + file.string() + ": cannot replace the records: " + ec.message());
}

std::optional<Leaderboard::Record> Leaderboard::Find(int level) {
    Follow();
    auto it = records_.find(level);
    if (it == records_.end()) return std::nullopt;
    return it->second;
}

void Leaderboard::ReportScore(const Score& score) {
    pending_ = score;
}

void Leaderboard::Show(bool success, std::function<void()> onComplete) {
    World& world = World::Current();
    int level = world.activeSceneIndex();
    TraceShow(world, success, level);
    Follow();
    Record& record = records_[level];
    ++record.plays;
    bool newBest = false;
    if (success) {
        ++record.wins;
        // A score reported for another level is not entered, though the win still counts.
        if (pending_ && pending_->level == level) {
            // An untimed run (-1) leaves the best time alone, and any timed one beats the initial
            // -1. With a best of 42, a run of 40 seconds is entered; another of 42 is no new best.
            if (pending_->seconds >= 0 &&
                (record.bestSeconds < 0 || pending_->seconds < record.bestSeconds)) {
                record.bestSeconds = pending_->seconds;
                newBest = true;
            }
            if (pending_->coins > record.mostCoins) {
                record.mostCoins = pending_->coins;
                newBest = true;
            }
        }
    }
    // Dropped whether or not it was used, so one report cannot count for two runs.
    pending_.reset();
    Save();
    // Must come before Build, which overwrites popup_ and closing_; Close first takes the earlier
    // popup's completion out, to run when that popup has shrunk.
    Close();
    Build(world, level, record, success, newBest, std::move(onComplete));
}

void Leaderboard::Build(World& world, int level, const Record& record, bool success, bool newBest,
                        std::function<void()> onComplete) {
    Object& root = world.CreateObject("LeaderboardPopup");
    auto& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = kSortingOrder;
    canvas.expand = true;
    root.AddComponent<RectTransform>();
    root.AddComponent<GraphicRaycaster>();
    popup_ = root.weak();

    const Rgba ink{0.16f, 0.22f, 0.36f, 1};
    const Rgba accent = success ? Rgba{0.16f, 0.58f, 1.0f, 1} : Rgba{1.0f, 0.42f, 0.36f, 1};

    // Has to stay the root's first child, since Close finds it with GetChild(0).
    Object& card = world.CreateObject("Card", &root.transform());
    Rect(card, {0.5f, 0.4f}, {0.5f, 0.4f}, {0, 0}, {860, 640});
    card.AddComponent<Image>().color = {0.97f, 0.99f, 1.0f, 0.97f};
    card.AddComponent<LeaderboardCard>();
    card.transform().SetLocalScale(Vec3::Zero());

    Object& header = world.CreateObject("Header", &card.transform());
    Rect(header, {0, 1}, {1, 1}, {0, 0}, {0, 140}).pivot = {0.5f, 1};
    header.AddComponent<Image>().color = accent;
    header.GetComponent<Image>()->raycastTarget = false;
    Label(world, header, "Title", "LEVEL " + std::to_string(level) + (success ? " CLEARED" : " RECORDS"), 64,
          Text::Alignment::Center, {1, 1, 1, 1}, true);

    struct Row {
        const char* name;
        const char* label;
        std::string value;
    };
    const Row rows[] = {
        {"BestTime", "BEST TIME", Clock(record.bestSeconds)},
        {"MostCoins", "MOST COINS", std::to_string(record.mostCoins)},
        {"Wins", "WINS", std::to_string(record.wins) + " of " + std::to_string(record.plays)},
    };
    // Rows sit at -200, -310 and -420 and start to grow at 0.35, 0.47 and 0.59 seconds, the first
    // as the card finishes opening. The badge follows at 0.71.
    float y = -200;
    float delay = kOpenSeconds;
    for (const Row& row : rows) {
        Object& o = world.CreateObject(row.name, &card.transform());
        Rect(o, {0, 1}, {1, 1}, {0, y}, {-120, 100});
        Label(world, o, "Label", row.label, 48, Text::Alignment::Left, ink, false);
        Label(world, o, "Value", row.value, 56, Text::Alignment::Right, accent, true);
        o.transform().SetLocalScale(Vec3::Zero());
        Tween::Scale(o, Vec3::One(), 0.3f).SetEase(Ease::OutBack).SetDelay(delay).SetUnscaled();
        y -= 110;
        delay += kRowDelay;
    }
    if (newBest) {
        Object& badge = world.CreateObject("NewBest", &card.transform());
        Rect(badge, {0.5f, 0}, {0.5f, 0}, {0, 130}, {700, 90});
        Label(world, badge, "Text", "NEW BEST!", 60, Text::Alignment::Center, {1.0f, 0.72f, 0.1f, 1}, true);
        badge.transform().SetLocalScale(Vec3::Zero());
        Tween::Scale(badge, Vec3::One(), 0.3f).SetEase(Ease::OutBack).SetDelay(delay).SetUnscaled();
        // Holds the pulse back until the growth has ended, at 0.71 + 0.3 = 1.01 seconds, because
        // both tweens drive the same scale.
        delay += 0.3f;
        Tween::Scale(badge, Vec3{1.08f, 1.08f, 1.08f}, 0.5f)
            .SetEase(Ease::InOutQuad)
            .SetDelay(delay)
            .SetLoops(0, LoopType::PingPong)
            .SetUnscaled();
    }
    Object& hint = world.CreateObject("Hint", &card.transform());
    Rect(hint, {0.5f, 0}, {0.5f, 0}, {0, 50}, {700, 60});
    Label(world, hint, "Text", "tap to close", 34, Text::Alignment::Center, {0.5f, 0.56f, 0.66f, 1}, false);

    Tween::Scale(card, Vec3::One(), kOpenSeconds).SetEase(Ease::OutBack).SetUnscaled();
    // Also replaces the completion left by a popup that a scene load removed, so it cannot run on
    // a tap in this one.
    closing_ = std::move(onComplete);
}

void Leaderboard::Close() {
    Object* root = popup_.Get();
    if (!root) return;
    // Cleared before the tween starts, so a second tap during the shrinking finds no popup and the
    // completion cannot run twice. isShowing() is false from here on.
    popup_.Reset();
    Object& card = root->transform().GetChild(0)->object();
    // Stops the opening tween when the tap comes early; otherwise two tweens would pull the card's
    // scale in opposite directions.
    Tween::CancelAll(card);
    std::function<void()> done = std::move(closing_);
    closing_ = nullptr;
    Weak<Object> closingRoot = root->weak();
    Tween::Scale(card, Vec3::Zero(), kCloseSeconds)
        .SetEase(Ease::InBack)
        .SetUnscaled()
        .OnComplete([closingRoot, done] {
            // The root goes before the completion runs, so a completion that opens another popup
            // does not meet this one.
            if (Object* gone = closingRoot.Get()) gone->world().Destroy(*gone);
            if (done) done();
        });
}

} // namespace Engine
