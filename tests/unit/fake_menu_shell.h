#pragma once

#include "access/families/menu_family.h"

#include <memory>

namespace family_test {

using namespace veyra;

// A window shell without windows: nothing is ever shown.
class FakeMenuShell final : public MenuShell {
public:
    Status set_window_menu(std::shared_ptr<MenuNode>, const MenuWindow&) override { return {}; }
    Status set_app_menu(std::shared_ptr<MenuNode>) override { return {}; }
    Status popup(std::shared_ptr<MenuNode>, const MenuWindow&, std::optional<MenuPoint>) override {
        return {};
    }
    void menus_changed() override {}
};

} // namespace family_test
