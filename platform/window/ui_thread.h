// Every widget belongs to the user-interface thread. A control method called on
// another thread runs its body there and waits for it; on that thread it runs
// directly. The user-interface thread never waits for another thread.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>

bool IsUiThread();

// Runs `fn` on the user-interface thread and waits until it has finished.
void RunOnUiThreadAndWait(const std::function<void()>& fn);

template <class Fn>
auto RunOnUiThread(Fn&& fn) -> std::invoke_result_t<Fn&>
{
    using Result = std::invoke_result_t<Fn&>;
    if (IsUiThread()) return fn();
    if constexpr (std::is_void_v<Result>) {
        RunOnUiThreadAndWait(fn);
    } else {
        std::optional<Result> result;
        RunOnUiThreadAndWait([&] { result.emplace(fn()); });
        return std::move(*result);
    }
}
