// A static-duration object whose destructor never runs, for a service over SDL.
//
// The process can end from inside a window-system call: when the display goes away, Xlib's handler
// of the lost connection calls exit() from within whatever SDL call found it. Destructors of static
// objects run then, and one that called SDL would talk to the dead connection again, deep inside the
// call that was interrupted: it crashes in the graphics driver or waits forever for an event that
// never comes. So these objects are never destroyed; the engine closes them itself on every orderly
// path, and the operating system takes back the rest.
#pragma once

#include <new>
#include <utility>

namespace platform {

template <typename T>
class NoDestructor {
 public:
  template <typename... Args>
  explicit NoDestructor(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;

  T& operator*() { return *get(); }
  T* operator->() { return get(); }
  T* get() { return std::launder(reinterpret_cast<T*>(storage_)); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace platform
