#pragma once

#include <functional>

namespace veyra {

// Carries work to the main thread, where every toolkit and web-engine call
// is made. The shell's main loop implements it; tests run the work at once.
class MainThreadDispatcher {
public:
    virtual ~MainThreadDispatcher() = default;
    // Queues work for the main thread; false when the loop is gone (the work
    // is then dropped).
    virtual bool post(std::function<void()> work) = 0;
};

} // namespace veyra
