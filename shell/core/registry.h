#pragma once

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

// Objects that command handlers create and hand back to the page by number.
class ResourceTable {
public:
    std::uint32_t add(std::shared_ptr<void> resource) {
        std::lock_guard guard(m_lock);
        auto id = m_next_id++;
        m_resources.emplace(id, std::move(resource));
        return id;
    }
    std::shared_ptr<void> get(std::uint32_t id) const {
        std::lock_guard guard(m_lock);
        auto entry = m_resources.find(id);
        return entry == m_resources.end() ? nullptr : entry->second;
    }
    bool remove(std::uint32_t id) {
        std::lock_guard guard(m_lock);
        return m_resources.erase(id) != 0;
    }
    void clear() {
        std::map<std::uint32_t, std::shared_ptr<void>> released;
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
    std::map<std::uint32_t, std::shared_ptr<void>> m_resources;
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
