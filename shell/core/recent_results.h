#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veyra {

// Remembers what a pure function of a text gave for the last few distinct
// texts. A page sends the same origin with every request, and parsing it
// anew (with GLib's URI parser) was a large part of each request's cost.
// One instance per thread (declare it `thread_local`): there is no lock.
template <typename Value, std::size_t Capacity = 4> class RecentResults {
public:
    RecentResults() { m_entries.reserve(Capacity); } // references stay where they are

    // The value for `key`: remembered, or made by `compute()` and remembered
    // in place of the oldest entry. The reference holds until the next call
    // on this instance.
    template <typename Compute> const Value& get(std::string_view key, Compute&& compute) {
        for (Entry& entry : m_entries)
            if (entry.key == key)
                return entry.value;
        Value value = compute(); // if this throws, nothing is remembered
        if (m_entries.size() < Capacity) {
            m_entries.push_back(Entry{std::string(key), std::move(value)});
            return m_entries.back().value;
        }
        Entry& oldest = m_entries[m_next];
        m_next = (m_next + 1) % Capacity;
        oldest.key.assign(key);
        oldest.value = std::move(value);
        return oldest.value;
    }

private:
    struct Entry {
        std::string key;
        Value value;
    };
    std::vector<Entry> m_entries; // at most `Capacity`
    std::size_t m_next = 0;       // the oldest entry, once all are used
};

} // namespace veyra
