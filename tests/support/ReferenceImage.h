// Compares a rendered frame with a reference PNG made by the same renderer. Small differences
// (driver rounding) pass; a changed picture fails. SS_UPDATE_REFERENCE_IMAGES=1 rewrites the
// reference instead. The frame under test is always kept in `outDir` for a look.
#pragma once

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

inline void ExpectMatchesReference(const std::vector<uint8_t>& px, int w, int h,
                                   const std::filesystem::path& ref, const std::filesystem::path& outDir,
                                   const std::function<bool(const std::string&)>& saveFrame,
                                   const char* howToRegenerate) {
    if (std::getenv("SS_UPDATE_REFERENCE_IMAGES")) {
        ASSERT_TRUE(saveFrame(ref.string()));
        GTEST_SKIP() << "reference written: " << ref;
    }
    std::filesystem::create_directories(outDir);
    const std::filesystem::path out = outDir / ref.filename();
    saveFrame(out.string());
    int rw = 0, rh = 0, rc = 0;
    stbi_uc* refPx = stbi_load(ref.string().c_str(), &rw, &rh, &rc, 4);
    ASSERT_NE(refPx, nullptr) << "missing reference image " << ref << ". " << howToRegenerate;
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    double total = 0;
    size_t off = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int d = std::abs(static_cast<int>(px[i + c]) - static_cast<int>(refPx[i + c]));
            total += d;
            worst = std::max(worst, d);
        }
        if (worst > 24) ++off;
    }
    stbi_image_free(refPx);
    double mean = total / (static_cast<double>(w) * h * 3);
    double offShare = static_cast<double>(off) / (static_cast<double>(w) * h);
    EXPECT_LT(mean, 1.5) << "mean difference per channel; this frame is in " << out << ". "
                         << howToRegenerate;
    EXPECT_LT(offShare, 0.005) << "share of clearly different pixels; this frame is in " << out << ". "
                               << howToRegenerate;
}

}  // namespace testsupport
