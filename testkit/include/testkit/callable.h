// A copyable callable for the tests' case tables. A lambda given to a
// std::function instantiates its manager, invoker and constructors, and a
// table of a few hundred cases spent most of its compile time there; this
// holds the lambda behind two plain function pointers instead.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace zvt {

template <class Sig>
class Callable;

template <class R, class... A>
class Callable<R(A...)> {
 public:
  Callable() = default;
  Callable(std::nullptr_t) {}  // NOLINT: implicit, as std::function
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callable> &&
                                              !std::is_same_v<std::decay_t<F>, std::nullptr_t>>>
  Callable(F f) : held_(new F(std::move(f))), keep_(&keep<F>), call_(&call<F>) {}  // NOLINT: implicit, as std::function
  Callable(const Callable& other)
      : held_(other.held_ != nullptr ? other.keep_(other.held_, false) : nullptr),
        keep_(other.keep_),
        call_(other.call_) {}
  Callable(Callable&& other) noexcept
      : held_(std::exchange(other.held_, nullptr)), keep_(other.keep_), call_(other.call_) {}
  Callable& operator=(Callable other) noexcept {
    std::swap(held_, other.held_);
    std::swap(keep_, other.keep_);
    std::swap(call_, other.call_);
    return *this;
  }
  ~Callable() {
    if (held_ != nullptr) keep_(held_, true);
  }

  explicit operator bool() const { return held_ != nullptr; }
  R operator()(A... args) const { return call_(held_, std::forward<A>(args)...); }

 private:
  // Copies the held callable, or destroys it.
  template <class F>
  static void* keep(void* held, bool destroy) {
    if (destroy) {
      delete static_cast<F*>(held);
      return nullptr;
    }
    return new F(*static_cast<const F*>(held));
  }
  template <class F>
  static R call(void* held, A... args) {
    return (*static_cast<F*>(held))(std::forward<A>(args)...);
  }

  void* held_ = nullptr;
  void* (*keep_)(void*, bool) = nullptr;
  R (*call_)(void*, A...) = nullptr;
};

}  // namespace zvt
