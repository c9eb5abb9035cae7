/*
 * Builds the compiled-in description of the product that the shell starts from: make_context
 * gathers the identity and settings from the two functions here, then the asset table, the default
 * window icon and the built-in access policy. Identity and settings share one product name and one
 * version text; only the identity holds the version parsed, so an unreadable version text makes
 * make_context throw before anything else is built.
 */
#include "config/app_config.h"

#include "access/core/access_policy.h"
#include "assets/product_assets.h"
#include "config/product_version.h"

#include <stdexcept>

namespace quendal {
namespace {

constexpr std::string_view product_name = "quendal-app";

} // namespace

veyra::AppIdentity make_app_identity() {
    auto version = veyra::parse_version(product_version);
    // The compiled-in text is always valid; a broken build must not start.
    if (!version)
        throw std::runtime_error("invalid version text: " + std::string(product_version));
    veyra::AppIdentity identity;
    identity.name = std::string(product_name);
    identity.version = *version;
    identity.authors = "you";
    identity.description = "A Veyra App";
    // The package name is the product name, the same text the settings carry.
    identity.package_name = std::string(product_name);
    return identity;
}

veyra::AppSettings make_app_settings() {
    veyra::AppSettings settings;
    settings.product_name = std::string(product_name);
    settings.version = std::string(product_version);
    settings.identifier = "de.quendal.lumo";
    settings.frontend_location = {veyra::FrontendLocation::Kind::directory, "../webview"};
    settings.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                             "icons/icon.icns", "icons/icon.ico"};
    return settings;
}

veyra::Context make_context() {
    veyra::Context context;
    context.identity = make_app_identity();
    context.settings = make_app_settings();
    // The table and the access policy are held through shared pointers to const, so every holder
    // of the context shares one read-only copy.
    context.assets = std::make_shared<const veyra::AssetTable>(make_asset_table());
    context.default_window_icon = default_window_icon();
    context.access_policy =
        std::make_shared<const veyra::AccessPolicy>(veyra::builtin_access_policy());
    return context;
}

} // namespace quendal
