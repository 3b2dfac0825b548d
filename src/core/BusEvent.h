#pragma once

#include "core/Handler.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace Managers {

class EventManager;

// One named event of the bus and its subscribers, in subscription order. The list is shared and
// never edited: a change builds a new list and swaps it in, and a raise walks the list it took
// when it began. So handlers that subscribe, unsubscribe or reset during a raise change only
// later raises, and a raise allocates nothing. Raising goes through the bus's raise functions.
template <class... Args> class BusEvent {
public:
    using HandlerType = Handler<Args...>;

    explicit BusEvent(std::string_view name) : name_(name) {}
    BusEvent(const BusEvent&) = delete;
    BusEvent& operator=(const BusEvent&) = delete;

    [[nodiscard]] std::string_view name() const { return name_; }
    [[nodiscard]] size_t subscriberCount() const { return list_ ? list_->size() : 0; }

    // Appends, duplicates included: a handler subscribed twice runs twice.
    template <class D, class C, class... P> void Subscribe(D* object, void (C::*method)(P...)) {
        Subscribe(HandlerType::Bind(object, method));
    }
    void Subscribe(const HandlerType& handler) {
        auto next = list_ ? std::make_shared<List>(*list_) : std::make_shared<List>();
        next->push_back(handler);
        list_ = std::move(next);
    }

    // Removes the most recent equal entry; a handler that is not subscribed changes nothing.
    template <class D, class C, class... P> void Unsubscribe(D* object, void (C::*method)(P...)) {
        Unsubscribe(HandlerType::Bind(object, method));
    }
    void Unsubscribe(const HandlerType& handler) {
        if (!list_) return;
        auto last = std::find(list_->rbegin(), list_->rend(), handler);
        if (last == list_->rend()) return;
        auto removed = std::prev(last.base());
        auto next = std::make_shared<List>();
        next->reserve(list_->size() - 1);
        next->insert(next->end(), list_->begin(), removed);
        next->insert(next->end(), std::next(removed), list_->end());
        list_ = next->empty() ? nullptr : std::move(next);
    }

    void Clear() { list_.reset(); }

private:
    friend class EventManager;
    using List = std::vector<HandlerType>;

    void Invoke(Args... args) const {
        // A copy of the pointer, not of the list: it keeps the list alive while its handlers run.
        std::shared_ptr<const List> list = list_;
        if (!list) return;
        for (const HandlerType& handler : *list)
            handler(args...);
    }

    std::string_view name_;
    std::shared_ptr<const List> list_;
};

} // namespace Managers
