#pragma once

#include "shell/core/context.h"
#include "shell/core/window_definition.h"

#include <string_view>

namespace quendal {

// The web application this client shows.
inline constexpr std::string_view web_application_origin = "https://lumo.quendal.de";

// The values with which the start-up hook builds the main window.
struct MainWindowDefinition {
    std::string_view label = "main";
    std::string_view url = web_application_origin;
    std::string_view title = "Quendal";
    double inner_width = 1200;
    double inner_height = 800;
};

veyra::AppIdentity make_app_identity();
veyra::AppSettings make_app_settings();

// The compiled-in context of the product: identity, settings and the rest.
veyra::Context make_context();

} // namespace quendal
