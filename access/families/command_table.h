#pragma once

#include "access/core/authorization.h"
#include "shell/core/command_arguments.h"
#include "shell/core/command_family.h"
#include "shell/core/result.h"

#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

namespace veyra {

// One call of a family command: its named arguments and the invocation whose
// responder answers the page.
class FamilyCall {
public:
    explicit FamilyCall(Invocation& invocation)
        : m_invocation(invocation), m_arguments(invocation.command_name, invocation.request.body) {}

    const CommandArguments& arguments() const { return m_arguments; }
    Invocation& invocation() { return m_invocation; }

    // Answers with the value as JSON, or with the error's text.
    void answer(const Result<nlohmann::json>& result);
    // Answers with raw bytes, or with the error's text.
    void answer_bytes(Result<Bytes> result);
    void fail(std::string text) { m_invocation.responder.reject(std::move(text)); }
    // For a command that answers later (from the main thread, say).
    Responder take_responder() { return std::move(m_invocation.responder); }

private:
    Invocation& m_invocation;
    CommandArguments m_arguments;
};

// One command of a family: its name and what runs it.
template <typename Family> struct FamilyCommand {
    std::string_view name;
    void (*run)(Family&, FamilyCall&);
};

// The commands of a family, found from their names in one lookup.
template <typename Family> class FamilyCommandTable {
public:
    FamilyCommandTable(std::initializer_list<FamilyCommand<Family>> commands) {
        for (const auto& command : commands)
            m_commands.emplace(command.name, command.run);
    }

    // Hands the invocation to the command of its name; not handled when the
    // family has no command of that name. A failure inside a command becomes
    // its answer, so nothing is thrown across the bridge.
    Handled run(Family& family, Invocation& invocation) const {
        auto command = m_commands.find(std::string_view(invocation.command_name));
        if (command == m_commands.end())
            return Handled::no;
        try {
            FamilyCall call(invocation);
            command->second(family, call);
        } catch (const std::exception& error) {
            invocation.responder.reject(error.what());
        }
        return Handled::yes;
    }

    std::vector<std::string_view> names() const {
        std::vector<std::string_view> names;
        for (const auto& [name, run] : m_commands)
            names.push_back(name);
        return names;
    }

private:
    std::map<std::string_view, void (*)(Family&, FamilyCall&), std::less<>> m_commands;
};

namespace detail {
template <typename> struct MemberOf;
template <typename C, typename R, typename... A> struct MemberOf<R (C::*)(A...)> {
    using type = C;
};
template <typename C, typename R, typename... A> struct MemberOf<R (C::*)(A...) const> {
    using type = C;
};
} // namespace detail

// Runs a command that reads its arguments and gives a JSON result at once:
// `{"join", answer_from<&PathFamily::join>}`.
template <auto Method>
void answer_from(typename detail::MemberOf<decltype(Method)>::type& family, FamilyCall& call) {
    call.answer((family.*Method)(call.arguments()));
}

} // namespace veyra
