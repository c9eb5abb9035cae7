#pragma once

#include "access/families/menu_family.h"

#include <memory>

namespace family_test {

using namespace veyra;

// A window shell without windows: decoding an icon gives a 1 x 1 image whose
// pixel is the first four bytes, and nothing is ever shown.
class FakeMenuShell final : public MenuShell {
public:
    Status set_window_menu(std::shared_ptr<MenuNode>, const MenuWindow&) override { return {}; }
    Status set_app_menu(std::shared_ptr<MenuNode>) override { return {}; }
    Status popup(std::shared_ptr<MenuNode>, const MenuWindow&, std::optional<MenuPoint>) override {
        return {};
    }
    Result<std::shared_ptr<Image>> decode_icon(const Bytes& encoded) override {
        if (encoded.size() < 4)
            return Error{"not an image"};
        auto image = std::make_shared<Image>();
        image->width = image->height = 1;
        image->rgba.assign(encoded.begin(), encoded.begin() + 4);
        return image;
    }
    void menus_changed() override {}
};

} // namespace family_test
