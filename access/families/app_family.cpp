/*
 * Builds the command table of the "app" family, which reports the application's identity and
 * forwards application-wide requests to an AppControl. Most commands answer from the AppFacts held
 * by the family; show, hide and theme commands run on the main thread and call the control. The
 * data-store commands report no stores, and removing any store fails. The exit command delivers
 * its empty answer through the call's responder before it asks the control to end the run.
 */
#include "access/families/app_family.h"

#include "access/core/window_values.h"
#include "access/families/image_family.h"

namespace veyra {
namespace {

constexpr std::size_t uuid_length = 16;

// Writes two lowercase hex digits per byte and a hyphen before bytes 4, 6, 8 and 10, so 16 bytes
// give groups of 8, 4, 4, 4 and 12 digits.
std::string uuid_text(const Bytes& uuid) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += hex[uuid[i] >> 4];
        text += hex[uuid[i] & 0xF];
    }
    return text;
}

// The identifier of a data store: 16 bytes.
Result<Bytes> data_store_uuid(const CommandArguments& arguments, std::string_view member) {
    VEYRA_ASSIGN_OR_RETURN(uuid, arguments.required<Bytes>(member));
    // The length is checked before any use, so uuid_text always receives exactly 16 bytes from
    // this reader.
    if (uuid.size() != uuid_length)
        return arguments.fail(member, "invalid length " + std::to_string(uuid.size()) +
                                          ", expected an array of 16 bytes");
    return std::move(uuid);
}

// A theme by its name; absent or null follows the desktop.
Result<std::optional<Theme>> theme_choice(const CommandArguments& arguments,
                                          std::string_view member) {
    VEYRA_ASSIGN_OR_RETURN(name, arguments.optional<std::string>(member));
    if (!name)
        return std::optional<Theme>();
    if (auto theme = theme_named(*name))
        return theme;
    // The failure names the rejected text; absent and null have already succeeded as "follow the
    // desktop".
    return arguments.fail(member, "unknown variant `" + *name + "`, expected `light` or `dark`");
}

} // namespace

AppFamily::AppFamily(AppFacts facts, ResourceTable& resources, std::shared_ptr<AppControl> control)
    : m_facts(std::move(facts)), m_resources(resources), m_control(std::move(control)) {
    // The lambdas capture references to the members m_facts and m_control, not copies, so they
    // read the family's own values at call time.
    const AppFacts& known = m_facts;
    // The control is reached when a command runs: a family made without one
    // (in tests) has commands that never touch it.
    const std::shared_ptr<AppControl>& shell = m_control;
    m_commands = CommandTable({
        command("version", RunsOn::any_thread,
                [&known](CommandCall&) { return nlohmann::json(known.version); }),
        command("name", RunsOn::any_thread,
                [&known](CommandCall&) { return nlohmann::json(known.name); }),
        command("identifier", RunsOn::any_thread,
                [&known](CommandCall&) { return nlohmann::json(known.identifier); }),
        command("veyra_version", RunsOn::any_thread,
                [](CommandCall&) { return nlohmann::json(shell_version); }),
        command("bundle_type", RunsOn::any_thread,
                [&known](CommandCall&) {
                    // An unpackaged program answers null instead of a string.
                    return known.bundle_type ? nlohmann::json(*known.bundle_type)
                                             : nlohmann::json();
                }),
        command("supports_multiple_windows", RunsOn::any_thread,
                [](CommandCall&) { return nlohmann::json(true); }),
        command("app_show", RunsOn::main_thread,
                [&shell](CommandCall&) {
                    shell->show_windows();
                    return nlohmann::json();
                }),
        command("app_hide", RunsOn::main_thread,
                [&shell](CommandCall&) {
                    shell->hide_windows();
                    return nlohmann::json();
                }),
        command("default_window_icon", RunsOn::any_thread,
                [this](CommandCall&) { return default_window_icon(); }),
        // Each application keeps one web-data store here, which has no
        // identifier.
        command("fetch_data_store_identifiers", RunsOn::any_thread,
                [](CommandCall&) { return nlohmann::json::array(); }),
        command(
            "remove_data_store", RunsOn::any_thread,
            [](CommandCall&, const Bytes& uuid) {
                // No store has an identifier, so every uuid is reported as missing, in line with
                // the empty list that fetch_data_store_identifiers returns.
                return Error{"the data store " + uuid_text(uuid) + " does not exist"};
            },
            argument_read_by("uuid", data_store_uuid)),
        command(
            "exit", RunsOn::any_thread,
            [this](CommandCall& call, std::int32_t code) { return exit(call, code); },
            argument<std::int32_t>("code")),
        command(
            "set_app_theme", RunsOn::main_thread,
            [&shell](CommandCall&, const std::optional<Theme>& theme) {
                shell->set_theme(theme);
                return nlohmann::json();
            },
            argument_read_by("theme", theme_choice)),
        // The desktops this program runs on have no dock entry to hide.
        command(
            "set_dock_visibility", RunsOn::any_thread,
            [](CommandCall&, bool) { return nlohmann::json(); }, argument<bool>("visible")),
    });
}

nlohmann::json AppFamily::default_window_icon() {
    // Without an icon in the facts the answer is null; otherwise it is the value m_resources.add
    // returns for the converted image.
    if (!m_facts.default_window_icon)
        return nlohmann::json();
    return nlohmann::json(m_resources.add(image_from(*m_facts.default_window_icon)));
}

AnswerLater AppFamily::exit(CommandCall& call, std::int32_t code) {
    // The answer goes first: the page may still see it before the process ends.
    Responder responder = call.take_responder();
    Answer(nlohmann::json()).deliver(responder);
    m_control->request_exit(code);
    return AnswerLater{};
}

} // namespace veyra
