#pragma once

// Ownership helpers for GLib and GObject resources: the owning type shows in
// the declaration, and nothing is unreferenced by hand in the logic.

#include "shell/core/glib_ptr.h"

#include <glib-object.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <memory>
#include <utility>
#include <webkit2/webkit2.h>

namespace veyra {

// A strong reference to a GObject. `adopt` takes over a reference the caller
// owns; `retain` adds one. Floating references are sunk on retain.
template <typename T> class GObjectPtr {
public:
    GObjectPtr() = default;
    GObjectPtr(std::nullptr_t) {}
    ~GObjectPtr() { reset(); }

    static GObjectPtr adopt(T* object) {
        GObjectPtr pointer;
        pointer.m_object = object;
        return pointer;
    }
    static GObjectPtr retain(T* object) {
        GObjectPtr pointer;
        if (object)
            pointer.m_object = reinterpret_cast<T*>(g_object_ref_sink(G_OBJECT(object)));
        return pointer;
    }

    GObjectPtr(const GObjectPtr& other) : m_object(other.m_object) {
        if (m_object)
            g_object_ref(m_object);
    }
    GObjectPtr(GObjectPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }

    void reset() {
        if (auto* object = std::exchange(m_object, nullptr))
            g_object_unref(object);
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

template <typename T> GObjectPtr<T> adopt_gobject(T* object) {
    return GObjectPtr<T>::adopt(object);
}
template <typename T> GObjectPtr<T> retain_gobject(T* object) {
    return GObjectPtr<T>::retain(object);
}

// Owned GLib resources the toolkit glue needs besides the core's.
struct GVariantDeleter {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
struct GBytesDeleter {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct GStrvDeleter {
    void operator()(char** strings) const { g_strfreev(strings); }
};

using GVariantPtr = std::unique_ptr<GVariant, GVariantDeleter>;
using GStrvPtr = std::unique_ptr<char*, GStrvDeleter>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;

// Reference-counted toolkit and engine types that are no GObjects.
using GtkTargetListPtr = std::unique_ptr<GtkTargetList, ReleasedBy<gtk_target_list_unref>>;
using WebKitUserScriptPtr = std::unique_ptr<WebKitUserScript, ReleasedBy<webkit_user_script_unref>>;
using WebKitApplicationInfoPtr =
    std::unique_ptr<WebKitApplicationInfo, ReleasedBy<webkit_application_info_unref>>;
using WebKitNetworkProxySettingsPtr =
    std::unique_ptr<WebKitNetworkProxySettings, ReleasedBy<webkit_network_proxy_settings_free>>;
using GdkEventPtr = std::unique_ptr<GdkEvent, ReleasedBy<gdk_event_free>>;

} // namespace veyra
