#pragma once

// Owned GLib (not GObject) resources for the GTK-free core: the owning type
// shows in the declaration and each has its one release function.

#include <glib.h>
#include <memory>

namespace veyra {

struct GFreeDeleter {
    void operator()(void* pointer) const { g_free(pointer); }
};
struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GUriDeleter {
    void operator()(GUri* uri) const { g_uri_unref(uri); }
};

// The deleter of a type whose one release function is `release`.
template <auto release> struct ReleasedBy {
    template <typename T> void operator()(T* pointer) const { release(pointer); }
};

using GCharPtr = std::unique_ptr<char, GFreeDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
using GUriPtr = std::unique_ptr<GUri, GUriDeleter>;
// A main-loop source: once attached, its context holds a reference of its own.
using GSourcePtr = std::unique_ptr<GSource, ReleasedBy<g_source_unref>>;
// A list whose cells are owned, not the data they point to.
using GListPtr = std::unique_ptr<GList, ReleasedBy<g_list_free>>;

// Collects a GError out-parameter: `call(..., error.out())`.
class GErrorSlot {
public:
    GError** out() { return &m_error; }
    explicit operator bool() const { return m_error != nullptr; }
    const char* message() const { return m_error ? m_error->message : ""; }
    bool matches(GQuark domain, int code) const { return g_error_matches(m_error, domain, code); }
    ~GErrorSlot() {
        if (m_error)
            g_error_free(m_error);
    }

private:
    GError* m_error = nullptr;
};

} // namespace veyra
