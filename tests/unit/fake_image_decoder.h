#pragma once

#include "access/core/image.h"

#include <memory>
#include <string>

namespace family_test {

using namespace veyra;

// A decoder of a made-up format: four bytes or more are a 1 x 1 image whose
// pixel is the first four; fewer are refused with a reason, none without
// one. No file can be loaded.
class FakeImageDecoder final : public ImageDecoder {
public:
    Result<std::shared_ptr<Image>> decode(const Bytes& encoded) override {
        if (encoded.empty())
            return Error{""};
        if (encoded.size() < 4)
            return Error{"not an image"};
        auto image = std::make_shared<Image>();
        image->width = image->height = 1;
        image->rgba.assign(encoded.begin(), encoded.begin() + 4);
        return image;
    }
    Result<std::shared_ptr<Image>> load(const std::string& path) override {
        return Error{"no file " + path};
    }
};

} // namespace family_test
