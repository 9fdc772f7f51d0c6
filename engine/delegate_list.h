// DelegateList: an engine's ordered list of the delegates that see the
// messages of the host's top-level window (the plug-ins register them through
// their registrar). Plain C++, shared by the engines of both platforms.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace quillet::engine {

// A delegate answers with a Result when it handled the message (nobody else
// sees it then), with nullopt otherwise.
template <typename Result, typename... Message>
class DelegateList {
 public:
  using Delegate = std::function<std::optional<Result>(Message...)>;

  // The id removes the delegate again.
  int add(Delegate delegate) {
    const int id = nextId_++;
    delegates_.emplace(id, std::move(delegate));
    return id;
  }

  void remove(int id) { delegates_.erase(id); }

  // Offers the message to each delegate in the order of their addition until
  // one handles it.
  std::optional<Result> dispatch(Message... message) const {
    // A snapshot: a delegate may add or remove delegates while it runs.
    const auto snapshot = delegates_;
    for (const auto& [id, delegate] : snapshot) {
      if (!delegates_.count(id)) continue;
      if (auto result = delegate(message...)) return result;
    }
    return std::nullopt;
  }

 private:
  int nextId_ = 1;
  std::map<int, Delegate> delegates_;
};

}  // namespace quillet::engine
