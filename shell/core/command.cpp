/*
 * Runs commands and turns what they return into answers. A CommandTable keeps its commands in a
 * vector, with a sorted map from name to position. run_command either executes on the calling
 * thread or posts the invocation to the main thread. execute wraps the invocation in a CommandCall
 * and turns any thrown exception into an Error. finish then either rejects with the error's text
 * or delivers the Answer, whose variant holds a JSON value, a ready body, a failure value, or
 * nothing when the command kept the responder.
 */
#include "shell/core/command.h"

#include "shell/core/fatal.h"

#include <exception>

namespace veyra {

void Answer::deliver(Responder& responder) && {
    // An indent of -1 gives compact single-line JSON text.
    if (auto* value = std::get_if<nlohmann::json>(&m_value))
        responder.respond(Outcome::ok(
            JsonText{value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)}));
    else if (auto* body = std::get_if<AnswerBody>(&m_value))
        responder.respond(Outcome::ok(std::move(*body)));
    else if (auto* failure = std::get_if<Failure>(&m_value))
        responder.respond(Outcome::failure(std::move(failure->value)));
    // AnswerLater: the command holds the responder.
}

CommandCall::CommandCall(Invocation invocation)
    : m_invocation(std::move(invocation)),
      m_arguments(m_invocation.command_name, m_invocation.request.body) {}

void CommandCall::finish(Result<Answer> result) {
    if (!result)
        m_invocation.responder.reject(result.error().message);
    else
        std::move(*result).deliver(m_invocation.responder);
}

Argument<nlohmann::json> any_argument(std::string_view name) {
    return {name, [](const CommandArguments& arguments, std::string_view member) {
                const nlohmann::json* value = arguments.find(member);
                return Result<nlohmann::json>(value ? *value : nlohmann::json());
            }};
}

CommandTable::CommandTable(std::vector<Command> commands) {
    for (auto& command : commands)
        add(std::move(command));
}

void CommandTable::add(Command command) {
    // Two rows with one name is a mistake in the program: the second would
    // silently hide the first.
    if (!m_index.try_emplace(command.name, m_commands.size()).second)
        fatal("the command " + std::string(command.name) + " is in its table twice");
    // The index stored above was size() before this push, so it is this command's position; the
    // third command added gets 2.
    m_commands.push_back(std::move(command));
}

const Command* CommandTable::find(std::string_view name) const {
    auto found = m_index.find(name);
    return found == m_index.end() ? nullptr : &m_commands[found->second];
}

std::vector<std::string_view> CommandTable::names() const {
    std::vector<std::string_view> names;
    // Names come out in sorted order because the index is a std::map, not in the order the
    // commands were added.
    for (const auto& [name, index] : m_index)
        names.push_back(name);
    return names;
}

namespace {

void execute(const Command& command, Invocation invocation) {
    CommandCall call(std::move(invocation));
    // Every path below reassigns this before finish reads it.
    Result<Answer> result = Error{""};
    try {
        result = command.run(call);
    } catch (const std::exception& error) {
        result = Error{error.what()};
    } catch (...) {
        result = Error{"the command " + std::string(command.name) + " failed"};
    }
    // finish runs after the catch blocks, so a command that throws still gets exactly one answer.
    call.finish(std::move(result));
}

} // namespace

void run_command(const Command& command, Invocation invocation, MainThreadDispatcher& main_thread,
                 std::shared_ptr<const void> keep_alive) {
    if (command.runs_on == RunsOn::any_thread) {
        execute(command, std::move(invocation));
        return;
    }
    auto pending = std::make_shared<Invocation>(std::move(invocation));
    // The command is captured by reference; keep_alive holds its owner until the posted task has
    // run, so that reference stays valid.
    main_thread.post([&command, pending, keep_alive = std::move(keep_alive)] {
        execute(command, std::move(*pending));
    });
}

} // namespace veyra
