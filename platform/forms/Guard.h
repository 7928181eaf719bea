#pragma once
// Slots that can throw. An exception must never travel through Qt's signal
// delivery, so a slot that calls the database or other throwing code runs in
// a guard: the exception is caught where the slot runs and shown in the
// application's standard error message.
#include <concepts>
#include <functional>
#include <utility>

// Runs the action; an exception it throws is shown in the standard error
// message and goes no further.
void RunGuarded(const std::function<void()>& action);

// The callable for connect(): each call runs inside RunGuarded. Takes the
// arguments the signal gives as far as the callable wants them.
template <class F> auto Guarded(F f)
{
    return [f = std::move(f)](auto&&... args) mutable
        requires std::invocable<F&, decltype(args)...>
    {
        RunGuarded([&] { std::invoke(f, std::forward<decltype(args)>(args)...); });
    };
}

// A member function of the object as a guarded callable.
template <class T, class R, class... A> auto Guarded(T* object, R (T::*method)(A...))
{
    return Guarded([object, method](A... args) { (object->*method)(std::forward<A>(args)...); });
}
