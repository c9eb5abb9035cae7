#pragma once

#include "shell/core/command.h"
#include "shell/core/lifecycle.h"
#include "shell/core/result.h"
#include "shell/core/window_definition.h"

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// Whether a command handler took a request (and answers it through its
// responder) or left it alone.
enum class Handled { yes, no };

// A family of built-in commands, registered by name. Families are told, in
// registration order, of every window, web view, navigation and lifecycle
// event; a family may offer one script for every page.
class CommandFamily {
public:
    virtual ~CommandFamily() = default;

    virtual std::string_view name() const = 0;
    virtual std::optional<PageScript> page_script() const { return std::nullopt; }

    virtual Status initialize(const nlohmann::json& /*settings*/) { return {}; }
    virtual void window_created(const std::string& /*label*/) {}
    virtual void webview_created(const std::string& /*label*/) {}
    // Returns false to refuse the navigation.
    virtual bool navigation_allowed(const std::string& /*webview_label*/,
                                    const std::string& /*url*/) {
        return true;
    }
    virtual void lifecycle_event(const LifecycleEvent&) {}
    // The family's commands; none for a family that only holds its name.
    virtual const CommandTable* commands() const { return nullptr; }
};

// The families in registration order, behind their own lock.
class FamilyRegistry {
public:
    void add(std::shared_ptr<CommandFamily> family) {
        std::lock_guard guard(m_lock);
        m_families.push_back(std::move(family));
    }
    std::vector<std::shared_ptr<CommandFamily>> snapshot() const {
        std::lock_guard guard(m_lock);
        return m_families;
    }
    // The scripts the families offer for every page, in registration order.
    // They are asked with the lock held, so the list matches one state of
    // the registry.
    std::vector<PageScript> page_scripts() const {
        std::lock_guard guard(m_lock);
        std::vector<PageScript> scripts;
        for (auto& family : m_families)
            if (auto script = family->page_script())
                scripts.push_back(std::move(*script));
        return scripts;
    }
    // Hands an invocation to the first family with the name; nothing when no
    // family has the name. The lock is released before the family runs, so a
    // command may build or close windows, which tells every family.
    std::optional<Handled> dispatch(std::string_view name, Invocation& invocation,
                                    MainThreadDispatcher& main_thread) const {
        auto family = find(name);
        if (!family)
            return std::nullopt;
        const CommandTable* table = family->commands();
        const Command* command = table ? table->find(invocation.command_name) : nullptr;
        if (!command)
            return Handled::no;
        run_command(*command, std::move(invocation), main_thread, family);
        return Handled::yes;
    }
    std::shared_ptr<CommandFamily> find(std::string_view name) const {
        std::lock_guard guard(m_lock);
        for (auto& family : m_families)
            if (family->name() == name)
                return family;
        return nullptr;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<CommandFamily>> m_families;
};

} // namespace veyra
