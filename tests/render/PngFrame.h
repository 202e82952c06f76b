#pragma once
// A frame the game wrote as a PNG, read back for pixel checks in the render
// tests.

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include <stb_image.h>

namespace veldar::testing {

struct Png {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    bool load(const std::string& path) {
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
        if (!data) return false;
        rgb.assign(data, data + static_cast<std::size_t>(w) * h * 3);
        stbi_image_free(data);
        return true;
    }
    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // Whether some pixel within `r` of (x, y) passes the test.
    template <typename Test>
    bool near(int x, int y, int r, Test test) const {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < w && py < h && test(at(px, py))) return true;
            }
        return false;
    }
};

inline bool close_to(const std::array<int, 3>& p, int r, int g, int b, int tolerance) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

}  // namespace veldar::testing
