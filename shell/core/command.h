#pragma once

#include "shell/core/call.h"
#include "shell/core/command_arguments.h"
#include "shell/core/main_thread_dispatcher.h"
#include "shell/core/result.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace veyra {

// Where a command runs: on the thread that delivered the request, or on the
// main thread (every command that touches toolkit or web-engine objects).
enum class RunsOn { any_thread, main_thread };

// The command has taken its responder and answers later.
struct AnswerLater {};

// What a command answers: a JSON value, a body already made (raw bytes or
// JSON text), a failure whose value is not a text, or nothing yet.
class Answer {
public:
    Answer(nlohmann::json value) : m_value(std::move(value)) {}
    Answer(Bytes bytes) : m_value(AnswerBody(std::move(bytes))) {}
    Answer(JsonText text) : m_value(AnswerBody(std::move(text))) {}
    Answer(AnswerBody body) : m_value(std::move(body)) {}
    Answer(AnswerLater later) : m_value(later) {}
    static Answer failure(nlohmann::json value) { return Answer(Failure{std::move(value)}); }

    // Hands the answer to the responder. JSON from the system (paths above
    // all) need not be UTF-8; bytes that are not become replacement
    // characters rather than a failed answer.
    void deliver(Responder& responder) &&;

private:
    struct Failure {
        nlohmann::json value;
    };
    explicit Answer(Failure failure) : m_value(std::move(failure)) {}

    std::variant<nlohmann::json, AnswerBody, Failure, AnswerLater> m_value;
};

// One call of a command: the request, its arguments and its responder.
class CommandCall {
public:
    explicit CommandCall(Invocation invocation);
    // The arguments point into the call's own request.
    CommandCall(const CommandCall&) = delete;
    CommandCall& operator=(const CommandCall&) = delete;

    const std::string& command() const { return m_invocation.command_name; }
    // The label of the web view that sent the request.
    const std::string& sender() const { return m_invocation.webview_label; }
    // The document in that web view that sent it.
    DocumentId sender_document() const { return m_invocation.request.document; }
    const Request& request() const { return m_invocation.request; }
    const CommandArguments& arguments() const { return m_arguments; }

    // For a command that answers later (from another thread, say); the
    // command then returns `AnswerLater{}`.
    Responder take_responder() { return std::move(m_invocation.responder); }
    // Answers with the result: its value, or its error's text.
    void finish(Result<Answer> result);

private:
    Invocation m_invocation;
    CommandArguments m_arguments;
};

// One argument a command reads: its name and how it is read.
template <typename T> struct Argument {
    using Value = T;
    std::string_view name;
    std::function<Result<T>(const CommandArguments&, std::string_view)> read;
};

// A member the command needs, converted by the JSON library.
template <typename T> Argument<T> argument(std::string_view name) {
    return {name, [](const CommandArguments& arguments, std::string_view member) {
                return arguments.required<T>(member);
            }};
}

// A member that may be absent or null.
template <typename T> Argument<std::optional<T>> optional_argument(std::string_view name) {
    return {name, [](const CommandArguments& arguments, std::string_view member) {
                return arguments.optional<T>(member);
            }};
}

// A member read by a reader of its own (a size, a colour, an image, ...).
template <typename Reader>
auto argument_read_by(std::string_view name, Reader reader) -> Argument<
    typename std::invoke_result_t<Reader, const CommandArguments&, std::string_view>::value_type> {
    return {name, std::move(reader)};
}

// The member as it is, or null when absent; never fails.
Argument<nlohmann::json> any_argument(std::string_view name);

// A command: its name, where it runs, and what runs it. `run` reads every argument before the
// handler, so an argument error always comes before the handler's own.
struct Command {
    std::string_view name;
    RunsOn runs_on = RunsOn::any_thread;
    std::function<Result<Answer>(CommandCall&)> run;
};

namespace detail {
inline Result<Answer> to_answer(Result<Answer> result) {
    return result;
}
template <typename T> Result<Answer> to_answer(Result<T> result) {
    if (!result)
        return result.error();
    return Answer(std::move(*result));
}
inline Result<Answer> to_answer(Status status) {
    if (!status)
        return status.error();
    return Answer(nlohmann::json());
}
inline Result<Answer> to_answer(Error error) {
    return error;
}
template <typename T> Result<Answer> to_answer(T value) {
    return Answer(std::move(value));
}

// Reads the arguments in order into `values`; the first error stops it.
template <typename Values, typename Arguments, std::size_t... I>
std::optional<Error> read_all(const CommandArguments& arguments, const Arguments& declared,
                              Values& values, std::index_sequence<I...>) {
    std::optional<Error> failure;
    // Unused by a command without arguments.
    [[maybe_unused]] auto read_one = [&](auto& slot, const auto& argument) {
        if (failure)
            return;
        auto value = argument.read(arguments, argument.name);
        if (!value)
            failure = value.error();
        else
            slot.emplace(std::move(*value));
    };
    (read_one(std::get<I>(values), std::get<I>(declared)), ...);
    return failure;
}
} // namespace detail

// Makes a command whose handler gets the call and the values of its
// arguments, all read first: `command("join", RunsOn::any_thread, join,
// argument<std::vector<std::string>>("paths"))`. The handler returns a
// result (of JSON, an answer, or nothing) or a value.
template <typename Handler, typename... Values>
Command command(std::string_view name, RunsOn runs_on, Handler handler,
                Argument<Values>... arguments) {
    Command made{name, runs_on, nullptr};
    made.run = [handler = std::move(handler), declared = std::make_tuple(std::move(arguments)...)](
                   CommandCall& call) -> Result<Answer> {
        std::tuple<std::optional<Values>...> values;
        if (auto failure = detail::read_all(call.arguments(), declared, values,
                                            std::index_sequence_for<Values...>{}))
            return *failure;
        return std::apply(
            [&](auto&... value) { return detail::to_answer(handler(call, *value...)); }, values);
    };
    return made;
}

// Makes a command that acts on one target (a window, a web view) on the main
// thread. It reads `label` and then its own arguments; `find(call, label)`
// then looks the target up (the sender's own when the label is absent), and
// the operation, a member function of the target or a function of it and the
// values, runs on it. What the operation returns is the answer (null when it
// returns nothing). An operation that answers later also takes the call,
// after the target, to take its responder.
template <typename Find, typename Operation, typename... Values>
Command target_command(std::string_view name, Find find, Operation operation,
                       Argument<Values>... arguments) {
    return command(
        name, RunsOn::main_thread,
        [find = std::move(find), operation = std::move(operation)](
            CommandCall& call, const std::optional<std::string>& label,
            Values&... values) -> Result<Answer> {
            VEYRA_ASSIGN_OR_RETURN(target, find(call, label));
            auto run = [&]() -> decltype(auto) {
                if constexpr (std::is_invocable_v<const Operation&, decltype(*target), CommandCall&,
                                                  Values&...>)
                    return std::invoke(operation, *target, call, values...);
                else
                    return std::invoke(operation, *target, values...);
            };
            if constexpr (std::is_void_v<decltype(run())>) {
                run();
                return Answer(nlohmann::json());
            } else {
                return detail::to_answer(run());
            }
        },
        optional_argument<std::string>("label"), std::move(arguments)...);
}

// The commands of a family, found by name.
class CommandTable {
public:
    CommandTable() = default;
    CommandTable(std::vector<Command> commands);

    const Command* find(std::string_view name) const;
    std::vector<std::string_view> names() const;
    void add(Command command);

private:
    std::vector<Command> m_commands;
    std::map<std::string_view, std::size_t, std::less<>> m_index;
};

// Runs the command for the invocation, on the main thread when it says so.
// Every failure, thrown or returned, becomes the call's answer: nothing a
// page sends may end the program. `keep_alive` holds what owns the command
// until it has run.
void run_command(const Command& command, Invocation invocation, MainThreadDispatcher& main_thread,
                 std::shared_ptr<const void> keep_alive);

} // namespace veyra
