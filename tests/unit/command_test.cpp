/*
 * Checks how run_command runs a command built with command(). Arguments are read in their declared
 * order, and the first read that fails answers with an error before the handler runs. Anything the
 * handler throws becomes the failure value, and main-thread commands wait until posted work is
 * drained. Each run builds an Invocation whose responder writes into a shared Delivered. A
 * QueuedMainThread holds posted work until the test drains it, so a test can look at the answer
 * both before and after the main loop's turn. The last tests cover CommandTable's refusal of a
 * duplicate name and FamilyRegistry's dispatch, including a command that reads and extends the
 * registry while it runs.
 */
#include "shell/core/command.h"
#include "shell/core/command_family.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <future>
#include <stdexcept>
#include <thread>

namespace {

using namespace veyra;

// What reached the page: the JSON text of a success, or the failure's value.
struct Delivered {
    // Set by the responder on any outcome, so a test can tell a call that was never answered from
    // one that failed.
    bool answered = false;
    bool success = false;
    // Filled only on success, and failure only on failure; the other keeps its default.
    std::string text;
    nlohmann::json failure;
};

// Builds an invocation for the web view labelled "main". Its responder copies the outcome into
// delivered, and the captured shared_ptr keeps the record alive as long as the responder exists.
Invocation invocation_of(std::string command, nlohmann::json body,
                         std::shared_ptr<Delivered> delivered) {
    Invocation invocation;
    invocation.webview_label = "main";
    invocation.command_name = std::move(command);
    invocation.request.body = std::move(body);
    invocation.responder = Responder([delivered](Outcome outcome) {
        delivered->answered = true;
        delivered->success = outcome.success;
        // A successful body is read as JsonText, and std::get throws if the body holds another
        // alternative.
        if (outcome.success)
            delivered->text = std::get<JsonText>(outcome.body).text;
        else
            delivered->failure = std::move(outcome.failure_value);
    });
    return invocation;
}

// Runs the work it is given only when the test drains it, as a main loop
// would on its next turn.
struct QueuedMainThread final : MainThreadDispatcher {
    std::deque<std::function<void()>> work;
    // Never runs the work here and always reports it as accepted, so run_command sees a working
    // main thread that has not yet had its turn.
    bool post(std::function<void()> next) override {
        work.push_back(std::move(next));
        return true;
    }
    void drain() {
        // Loops until the queue is empty, so work posted by work being run also runs within this
        // call.
        while (!work.empty()) {
            // Taken off the queue before it runs, so anything it posts lands behind the rest and
            // the entry cannot run twice.
            auto next = std::move(work.front());
            work.pop_front();
            next();
        }
    }
};

// Runs a command to its answer the way a page call would. Main-thread work is drained at once, so
// the returned copy holds the final answer whichever thread the command asks for.
Delivered run(const Command& command, nlohmann::json body) {
    QueuedMainThread main_thread;
    auto delivered = std::make_shared<Delivered>();
    run_command(command, invocation_of(std::string(command.name), std::move(body), delivered),
                main_thread, nullptr);
    main_thread.drain();
    return *delivered;
}

// An argument read by a reader that notes it was asked.
Argument<int> noted(std::string_view name, std::vector<std::string>& reads) {
    // The reader captures reads by reference, so the vector must outlive the Argument. It records
    // the member name before reading, so a read that throws is still noted.
    return {name, [&reads](const CommandArguments& arguments, std::string_view member) {
                reads.emplace_back(member);
                return arguments.required<int>(member);
            }};
}

TEST(Command, ReadsArgumentsInOrderAndTheFirstBadOneAnswersBeforeTheHandler) {
    struct Case {
        const char* body;
        std::vector<std::string> reads;
        bool handler_ran;
        const char* answer; // the JSON text, or the error text
    };
    // Member order in the body does not matter, since reads follow the declared arguments. The
    // second case lacks first, the third has second as a string and the fourth has both as
    // strings. Reading stops at the first failure, so the fourth case reads only first and answers
    // with first's error. The error text puts the argument and command names in front of the JSON
    // library's exception message.
    const Case cases[] = {
        {R"({"second":2,"first":1})", {"first", "second"}, true, "3"},
        {R"({"second":2})",
         {"first"},
         false,
         "invalid args `first` for command `add`: [json.exception.out_of_range.403] key 'first' "
         "not found"},
        {R"({"first":1,"second":"2"})",
         {"first", "second"},
         false,
         "invalid args `second` for command `add`: [json.exception.type_error.302] type must be "
         "number, but is string"},
        {R"({"first":"1","second":"2"})",
         {"first"},
         false,
         "invalid args `first` for command `add`: [json.exception.type_error.302] type must be "
         "number, but is string"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> reads;
        bool handler_ran = false;
        Command add = command(
            "add", RunsOn::any_thread,
            [&](CommandCall&, int first, int second) {
                handler_ran = true;
                return nlohmann::json(first + second);
            },
            noted("first", reads), noted("second", reads));
        // run invokes the command under its own name, which is why `add` appears in the expected
        // error text.
        auto delivered = run(add, nlohmann::json::parse(c.body));
        EXPECT_EQ(reads, c.reads) << c.body;
        EXPECT_EQ(handler_ran, c.handler_ran) << c.body;
        // A success is expected exactly when the handler ran, because a failed read answers
        // without calling it.
        EXPECT_EQ(delivered.success, c.handler_ran) << c.body;
        // A failure's value is a JSON string holding the error text.
        EXPECT_EQ(delivered.success ? delivered.text : delivered.failure.get<std::string>(),
                  c.answer)
            << c.body;
    }
}

TEST(Command, WhateverAHandlerThrowsBecomesTheAnswersErrorText) {
    struct Case {
        RunsOn runs_on;
        std::function<void()> fault;
        const char* answer;
    };
    // An exception derived from std::exception gives its what() text. Anything else, such as an
    // int or a string literal, gives a fixed text naming the command. Both RunsOn values appear,
    // so the same conversion is checked on the path that posts work to the main thread.
    const Case cases[] = {
        {RunsOn::any_thread, [] { throw std::runtime_error("the disk is gone"); },
         "the disk is gone"},
        {RunsOn::main_thread, [] { throw std::out_of_range("index 9"); }, "index 9"},
        {RunsOn::any_thread, [] { throw 42; }, "the command fragile failed"},
        {RunsOn::main_thread, [] { throw "a text"; }, "the command fragile failed"},
    };
    for (const auto& c : cases) {
        Command fragile = command("fragile", c.runs_on, [&c](CommandCall&) {
            c.fault();
            return nlohmann::json();
        });
        Delivered delivered;
        // The throw must be caught inside run_command or inside the drained work, never passed to
        // the caller.
        EXPECT_NO_THROW(delivered = run(fragile, nlohmann::json::object())) << c.answer;
        EXPECT_TRUE(delivered.answered) << c.answer;
        EXPECT_FALSE(delivered.success) << c.answer;
        EXPECT_EQ(delivered.failure, nlohmann::json(c.answer));
    }
}

TEST(Command, AMainThreadCommandRunsOnlyWhenTheMainThreadTakesItsWork) {
    QueuedMainThread main_thread;
    int runs = 0;
    Command on_main = command("on_main", RunsOn::main_thread, [&runs](CommandCall&) {
        ++runs;
        return nlohmann::json("done");
    });
    Command anywhere = command("anywhere", RunsOn::any_thread, [&runs](CommandCall&) {
        ++runs;
        return nlohmann::json("done");
    });
    auto first = std::make_shared<Delivered>();
    // An any_thread command runs inside run_command itself. By the time the call returns, the
    // handler has run, nothing was posted and the answer is recorded.
    run_command(anywhere, invocation_of("anywhere", nlohmann::json::object(), first), main_thread,
                nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(main_thread.work.empty());
    EXPECT_EQ(first->text, R"("done")");

    auto second = std::make_shared<Delivered>();
    // A main_thread command only posts one item; both the handler and the answer wait for drain.
    run_command(on_main, invocation_of("on_main", nlohmann::json::object(), second), main_thread,
                nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(second->answered);
    ASSERT_EQ(main_thread.work.size(), 1u);
    main_thread.drain();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(second->text, R"("done")");
}

TEST(Command, JsonWithInvalidUtf8ArrivesWithReplacementCharacters) {
    Command listing = command("listing", RunsOn::any_thread, [](CommandCall&) {
        // None of these strings is valid UTF-8 in full. The expected text holds each invalid byte
        // as the encoded replacement character, so two bad bytes give two replacements instead of
        // a failed answer.
        return nlohmann::json{{"name", "caf\xE9.txt"}, {"parts", {"ok", "\xFF\xFE"}}};
    });
    auto delivered = run(listing, nlohmann::json::object());
    ASSERT_TRUE(delivered.success);
    EXPECT_EQ(delivered.text,
              "{\"name\":\"caf\xEF\xBF\xBD.txt\",\"parts\":[\"ok\",\"\xEF\xBF\xBD\xEF\xBF\xBD\"]}");
}

TEST(CommandTableDeathTest, ASecondRowWithANameAlreadyInTheTableEndsTheProgram) {
    auto answering = [](int value) {
        return command("same", RunsOn::any_thread, [value](CommandCall&) { return value; });
    };
    // find returns a pointer into the table. The first check shows a table of distinct names
    // answers before the duplicates are tried.
    CommandTable table(
        {answering(1), command("other", RunsOn::any_thread, [](CommandCall&) { return 0; })});
    EXPECT_EQ(run(*table.find("same"), nlohmann::json::object()).text, "1");
    // A repeated name ends the process rather than replacing or skipping the row. This holds both
    // for add and for a table built from a list that holds the name twice.
    EXPECT_EXIT(table.add(answering(2)), testing::ExitedWithCode(101),
                "the command same is in its table twice");
    EXPECT_EXIT(CommandTable({answering(1), answering(2)}), testing::ExitedWithCode(101),
                "the command same is in its table twice");
}

// A family of one table, for the registry's tests.
class TableFamily final : public CommandFamily {
public:
    // Holds the name as a string_view, so the text passed in must outlive the family; the tests
    // pass string literals.
    TableFamily(std::string_view name, CommandTable commands)
        : m_name(name), m_commands(std::move(commands)) {}
    std::string_view name() const override { return m_name; }
    // Returns a pointer to the family's own table, valid as long as the family lives.
    const CommandTable* commands() const override { return &m_commands; }

private:
    std::string_view m_name;
    CommandTable m_commands;
};

TEST(FamilyRegistry, UnknownFamiliesAndCommandsAreLeftAlone) {
    QueuedMainThread main_thread;
    FamilyRegistry registry;
    registry.add(std::make_shared<TableFamily>(
        "known", CommandTable({command("present", RunsOn::any_thread,
                                       [](CommandCall&) { return nlohmann::json(); })})));
    auto delivered = std::make_shared<Delivered>();
    auto invocation = invocation_of("absent", nlohmann::json::object(), delivered);
    // dispatch tells a known family that lacks the command (Handled::no) apart from a family it
    // does not know at all (no value).
    EXPECT_EQ(registry.dispatch("known", invocation, main_thread), Handled::no);
    EXPECT_EQ(registry.dispatch("unknown", invocation, main_thread), std::nullopt);
    // The responder stays with the caller, which answers for itself.
    EXPECT_FALSE(invocation.responder.answered());
    EXPECT_FALSE(delivered->answered);
}

TEST(FamilyRegistry, ACommandMayUseTheRegistryWhileItRuns) {
    auto registry = std::make_shared<FamilyRegistry>();
    auto main_thread = std::make_shared<QueuedMainThread>();
    // The command holds the registry through a weak_ptr, so the command does not keep its own
    // registry alive.
    registry->add(std::make_shared<TableFamily>(
        "windows", CommandTable({command(
                       "open", RunsOn::any_thread, [weak = std::weak_ptr(registry)](CommandCall&) {
                           // Building a window tells every family, which reads the registry.
                           auto registry = weak.lock();
                           bool found = registry->find("windows") != nullptr;
                           // Adds a family while a dispatch is under way; the check at the end
                           // finds it, so the addition took effect.
                           registry->add(std::make_shared<TableFamily>("late", CommandTable()));
                           return nlohmann::json(found);
                       })})));
    auto delivered = std::make_shared<Delivered>();
    // The thread takes its own shared copies of the registry, main thread and record, so they stay
    // alive even if the test gives up while the thread is blocked.
    std::promise<void> finished;
    auto done = finished.get_future();
    // On a thread of its own: a lock held across the command would block it
    // for good rather than end the test.
    std::thread([registry, main_thread, delivered, finished = std::move(finished)]() mutable {
        auto invocation = invocation_of("open", nlohmann::json::object(), delivered);
        registry->dispatch("windows", invocation, *main_thread);
        finished.set_value();
    }).detach();
    // Ten seconds is the limit after which the dispatch counts as blocked.
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the registry's lock is held while a command runs";
    // true means find saw the windows family from inside that family's own command.
    EXPECT_EQ(delivered->text, "true");
    EXPECT_NE(registry->find("late"), nullptr);
}

} // namespace
