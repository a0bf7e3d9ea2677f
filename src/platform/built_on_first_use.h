#pragma once
// A widget of a window that is built when it is first used instead of with
// the window: it reads like a pointer to the widget (using it builds it), and
// built() gives the widget only when it exists, for work that a widget not
// built yet does not need (hiding it, clearing it).
#include <functional>

template <class T>
class BuiltOnFirstUse {
public:
    // `build` makes the widget with its parent and wiring; it runs once.
    void setBuilder(std::function<T*()> build) { build_ = std::move(build); }

    T* get()
    {
        if (!widget_ && build_)
            widget_ = build_();
        return widget_;
    }
    T* built() const { return widget_; }

    T* operator->() { return get(); }
    operator T*() { return get(); }

private:
    std::function<T*()> build_;
    T* widget_ = nullptr;
};
