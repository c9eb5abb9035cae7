#include "access/families/app_family.h"

#include "access/families/image_family.h"

namespace veyra {
namespace {

constexpr std::size_t uuid_length = 16;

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

} // namespace

const FamilyCommandTable<AppFamily>& AppFamily::command_table() {
    static const FamilyCommandTable<AppFamily> table{
        {"version", answer_from<&AppFamily::version>},
        {"name", answer_from<&AppFamily::package_name>},
        {"identifier", answer_from<&AppFamily::identifier>},
        {"veyra_version", answer_from<&AppFamily::veyra_version>},
        {"bundle_type", answer_from<&AppFamily::bundle_type>},
        {"supports_multiple_windows", answer_from<&AppFamily::supports_multiple_windows>},
        {"app_show", answer_from<&AppFamily::app_show>},
        {"app_hide", answer_from<&AppFamily::app_hide>},
        {"default_window_icon", answer_from<&AppFamily::default_window_icon>},
        {"fetch_data_store_identifiers", answer_from<&AppFamily::fetch_data_store_identifiers>},
        {"remove_data_store", answer_from<&AppFamily::remove_data_store>},
        {"exit", [](AppFamily& family, FamilyCall& call) { family.exit(call); }},
        {"set_app_theme", answer_from<&AppFamily::set_app_theme>},
        {"set_dock_visibility", answer_from<&AppFamily::set_dock_visibility>},
    };
    return table;
}

Handled AppFamily::handle(Invocation& invocation) {
    return command_table().run(*this, invocation);
}

Result<nlohmann::json> AppFamily::version(const CommandArguments&) {
    return nlohmann::json(m_facts.version);
}

Result<nlohmann::json> AppFamily::package_name(const CommandArguments&) {
    return nlohmann::json(m_facts.name);
}

Result<nlohmann::json> AppFamily::identifier(const CommandArguments&) {
    return nlohmann::json(m_facts.identifier);
}

Result<nlohmann::json> AppFamily::veyra_version(const CommandArguments&) {
    return nlohmann::json(shell_version);
}

Result<nlohmann::json> AppFamily::bundle_type(const CommandArguments&) {
    return m_facts.bundle_type ? nlohmann::json(*m_facts.bundle_type) : nlohmann::json();
}

Result<nlohmann::json> AppFamily::supports_multiple_windows(const CommandArguments&) {
    return nlohmann::json(true);
}

Result<nlohmann::json> AppFamily::app_show(const CommandArguments&) {
    m_control->show_windows();
    return nlohmann::json();
}

Result<nlohmann::json> AppFamily::app_hide(const CommandArguments&) {
    m_control->hide_windows();
    return nlohmann::json();
}

Result<nlohmann::json> AppFamily::default_window_icon(const CommandArguments&) {
    if (!m_facts.default_window_icon)
        return nlohmann::json();
    return nlohmann::json(m_resources.add(image_from(*m_facts.default_window_icon)));
}

Result<nlohmann::json> AppFamily::fetch_data_store_identifiers(const CommandArguments&) {
    // Each application keeps one web-data store here, which has no identifier.
    return nlohmann::json::array();
}

Result<nlohmann::json> AppFamily::remove_data_store(const CommandArguments& arguments) {
    auto uuid = arguments.required<Bytes>("uuid");
    if (!uuid)
        return uuid.error();
    if (uuid->size() != uuid_length)
        return arguments.fail("uuid", "invalid length " + std::to_string(uuid->size()) +
                                          ", expected an array of 16 bytes");
    return Error{"the data store " + uuid_text(*uuid) + " does not exist"};
}

Result<nlohmann::json> AppFamily::set_app_theme(const CommandArguments& arguments) {
    auto theme = arguments.optional<std::string>("theme");
    if (!theme)
        return theme.error();
    std::optional<Theme> chosen;
    if (*theme) {
        if (**theme == "light")
            chosen = Theme::light;
        else if (**theme == "dark")
            chosen = Theme::dark;
        else
            return arguments.fail("theme",
                                  "unknown variant `" + **theme + "`, expected `light` or `dark`");
    }
    m_control->set_theme(chosen);
    return nlohmann::json();
}

Result<nlohmann::json> AppFamily::set_dock_visibility(const CommandArguments& arguments) {
    auto visible = arguments.required<bool>("visible");
    if (!visible)
        return visible.error();
    // The desktops this program runs on have no dock entry to hide.
    return nlohmann::json();
}

void AppFamily::exit(FamilyCall& call) {
    auto code = call.arguments().required<std::int32_t>("code");
    if (!code) {
        call.fail(code.error().message);
        return;
    }
    // The answer goes first: the page may still see it before the process ends.
    call.answer(nlohmann::json());
    m_control->request_exit(*code);
}

} // namespace veyra
