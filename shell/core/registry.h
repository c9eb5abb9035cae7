#pragma once

#include "shell/core/result.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

namespace veyra {

// Entries keyed by label, behind the registry's own lock. Callers get shared
// references, so an entry stays valid while it is used outside the lock.
template <typename T> class LabeledRegistry {
public:
    // Adds an entry; false when the label is already taken.
    bool insert(const std::string& label, std::shared_ptr<T> entry) {
        std::lock_guard guard(m_lock);
        return m_entries.emplace(label, std::move(entry)).second;
    }
    bool contains(const std::string& label) const {
        std::lock_guard guard(m_lock);
        return m_entries.count(label) != 0;
    }
    std::shared_ptr<T> find(const std::string& label) const {
        std::lock_guard guard(m_lock);
        auto entry = m_entries.find(label);
        return entry == m_entries.end() ? nullptr : entry->second;
    }
    // Removes an entry and hands it back; returns how many are left.
    std::size_t remove(const std::string& label, std::shared_ptr<T>* removed = nullptr) {
        std::lock_guard guard(m_lock);
        auto entry = m_entries.find(label);
        if (entry != m_entries.end()) {
            if (removed)
                *removed = std::move(entry->second);
            m_entries.erase(entry);
        }
        return m_entries.size();
    }
    // Removes the entry only while the label still names this one (a later
    // entry may have taken the label).
    bool remove_entry(const std::string& label, const T* entry) {
        std::lock_guard guard(m_lock);
        auto found = m_entries.find(label);
        if (found == m_entries.end() || found->second.get() != entry)
            return false;
        m_entries.erase(found);
        return true;
    }
    std::size_t size() const {
        std::lock_guard guard(m_lock);
        return m_entries.size();
    }
    std::vector<std::shared_ptr<T>> snapshot() const {
        std::lock_guard guard(m_lock);
        std::vector<std::shared_ptr<T>> entries;
        for (auto& [label, entry] : m_entries)
            entries.push_back(entry);
        return entries;
    }

private:
    mutable std::mutex m_lock;
    std::map<std::string, std::shared_ptr<T>> m_entries;
};

// An object that a command created and handed to the page by number (an
// image, a menu, a menu item).
class Resource {
public:
    virtual ~Resource() = default;
};

// The text with which a command refuses a resource id the table does not hold.
inline std::string invalid_resource_text(std::uint32_t id) {
    return "The resource id " + std::to_string(id) + " is invalid.";
}

// Resources by id, behind the table's own lock. Ids are numbers handed out in
// increasing order from 1; once the counter comes round, 0 and the ids still
// in use are passed over.
class ResourceTable {
public:
    std::uint32_t add(std::shared_ptr<Resource> resource) {
        std::lock_guard guard(m_lock);
        // Skips ids still in use once the counter has come round.
        while (m_resources.count(m_next_id) != 0 || m_next_id == 0)
            ++m_next_id;
        auto id = m_next_id++;
        m_resources.emplace(id, std::move(resource));
        return id;
    }
    // The resource with the id when it is of the kind asked for; an id that
    // names nothing or another kind of object is invalid.
    template <typename T> Result<std::shared_ptr<T>> get(std::uint32_t id) const {
        std::shared_ptr<Resource> entry;
        {
            std::lock_guard guard(m_lock);
            auto found = m_resources.find(id);
            if (found != m_resources.end())
                entry = found->second;
        }
        if (auto typed = std::dynamic_pointer_cast<T>(entry))
            return typed;
        return Error{invalid_resource_text(id)};
    }
    // Removes the entry; the object goes once nobody else holds it.
    Status close(std::uint32_t id) {
        std::shared_ptr<Resource> released;
        {
            std::lock_guard guard(m_lock);
            auto found = m_resources.find(id);
            if (found == m_resources.end())
                return Error{invalid_resource_text(id)};
            released = std::move(found->second);
            m_resources.erase(found);
        }
        return {};
    }
    // Empties the table. The objects are released outside the lock, so that
    // their destructors may use the table.
    void clear() {
        std::map<std::uint32_t, std::shared_ptr<Resource>> released;
        {
            std::lock_guard guard(m_lock);
            released.swap(m_resources);
        }
    }
    std::size_t size() const {
        std::lock_guard guard(m_lock);
        return m_resources.size();
    }

private:
    mutable std::mutex m_lock;
    std::uint32_t m_next_id = 1;
    std::map<std::uint32_t, std::shared_ptr<Resource>> m_resources;
};

// Values shared by type (one of each), read by command handlers.
class SharedValues {
public:
    template <typename T> void put(std::shared_ptr<T> value) {
        std::lock_guard guard(m_lock);
        m_values[std::type_index(typeid(T))] = std::move(value);
    }
    template <typename T> std::shared_ptr<T> get() const {
        std::lock_guard guard(m_lock);
        auto entry = m_values.find(std::type_index(typeid(T)));
        return entry == m_values.end() ? nullptr : std::static_pointer_cast<T>(entry->second);
    }

private:
    mutable std::mutex m_lock;
    std::map<std::type_index, std::shared_ptr<void>> m_values;
};

} // namespace veyra
