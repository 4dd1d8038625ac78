#pragma once
// A multicast notification hook without arguments: handlers subscribe and
// unsubscribe from any thread; raising calls every handler in subscription
// order. Each change swaps the whole handler list atomically, retrying until
// its swap wins, so a raise always sees one consistent list.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

template <class Tag>
class AdHook {
 public:
  using Handler = std::function<void()>;

  int subscribe(Handler h) {
    const int token = ++lastToken_;
    change([&](List& l) { l.emplace_back(token, h); });
    return token;
  }
  void unsubscribe(int token) {
    change([&](List& l) { std::erase_if(l, [token](const auto& e) { return e.first == token; }); });
  }
  void raise() const {
    auto list = handlers_.load();
    if (!list) return;
    for (const auto& [token, h] : *list)
      if (h) h();
  }
  std::size_t count() const {
    auto list = handlers_.load();
    return list ? list->size() : 0;
  }

 private:
  using List = std::vector<std::pair<int, Handler>>;
  template <class F>
  void change(F&& edit) {
    auto current = handlers_.load();
    while (true) {
      auto next = std::make_shared<List>(current ? *current : List{});
      edit(*next);
      std::shared_ptr<const List> desired = std::move(next);
      if (handlers_.compare_exchange_weak(current, desired)) return;
    }
  }
  std::atomic<std::shared_ptr<const List>> handlers_;
  std::atomic<int> lastToken_{0};
};
