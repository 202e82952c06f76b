// Every packaged asset the game addresses by path exists and loads with the
// library the game uses for it, in the shape the game relies on.

#include <gtest/gtest.h>

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include <librsvg/rsvg.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The environment variable wins over the directory compiled in, so one test binary can check
// another asset tree. An empty value counts as unset.
fs::path assets_dir() {
    if (const char* env = std::getenv("VELDAR_ASSETS"); env && *env) return env;
    return VELDAR_TEST_ASSETS_DIR;
}

fs::path asset(const std::string& rel) { return assets_dir() / rel; }

// Bare names: every_named_path and the icon test add the folder and the extension. An icon missing
// from this list is not checked by either.
const std::vector<std::string> ICONS = {
    "megaphone", "coins", "soccer-ball", "crown", "flame", "shield", "stars-stack", "whistle",
    "stadium", "handshake", "trophy-cup", "laurel-crown", "microphone", "medical-pack",
    "money-stack", "newspaper", "stopwatch", "podium-winner", "book-cover", "broken-heart",
    "sound-on", "sound-off",
};

const std::vector<std::string> PORTRAITS = {
    "baskan_demir", "kaptan_arda", "merve_kaya", "hoca_selim", "ultra_kerem", "dr_zeynep",
    "menajer_volkan", "hakan_bey", "hakem_tff", "genc_emre", "matchday_card",
};

const std::vector<std::string> PARTICLES = {
    "star_07", "star_08", "circle_05", "magic_05", "spark_04", "flare_01", "light_02",
};

const std::vector<std::string> SFX = {
    "tick", "tick_alt", "card_tilt", "card_snap", "card_flip", "card_rustle",
    "card_swipe_left", "card_swipe_right", "positive_chime", "trophy_fanfare", "danger_warn",
    "gameover_thud", "match_gong", "meter_up", "meter_down", "badge_pop", "ui_select",
    "ui_back", "ui_click", "whistle", "crowd_cheer",
};

// Kept out of SFX because it has limits of its own: 20 to 40 seconds, where an effect must stay
// under 4.
const char* MUSIC = "audio/ambience/korvessa_loop.wav";

// These faces must hold the Turkish letters themselves. The two fallback faces are tested for
// symbols and emoji instead.
const std::vector<std::string> PRIMARY_FONTS = {
    "fonts/PlayfairDisplay-Bold.ttf", "fonts/PlusJakartaSans.ttf",
    "fonts/BarlowCondensed-Bold.ttf", "fonts/BarlowCondensed-SemiBold.ttf",
};

// Paths are relative to the asset root. A file not listed here is not checked for existence,
// though it still counts towards the total size.
std::vector<std::string> every_named_path() {
    std::vector<std::string> out;
    for (auto& i : ICONS) out.push_back("icons/" + i + ".svg");
    for (auto& p : PORTRAITS) out.push_back("portraits/" + p + ".jpg");
    for (auto& p : PARTICLES) out.push_back("particles/" + p + ".png");
    for (auto& s : SFX) out.push_back("audio/sfx/" + s + ".wav");
    out.push_back(MUSIC);
    out.push_back("cards/card_back.jpg");
    out.push_back("backgrounds/stadium_bg.jpg");
    for (auto& f : PRIMARY_FONTS) out.push_back(f);
    out.push_back("fonts/DejaVuSans.ttf");
    out.push_back("fonts/NotoColorEmoji.ttf");
    return out;
}

// Pixels are packed without row padding, so channel c of pixel (x, y) lies at (y * w + x) *
// channels + c.
struct Image {
    int w = 0, h = 0, channels = 0;
    std::vector<unsigned char> px;
};

std::optional<Image> load_image(const fs::path& p) {
    Image img;
    // The final 0 keeps the channel count of the file instead of converting it, which lets the
    // particle test insist on a real alpha channel.
    unsigned char* data = stbi_load(p.c_str(), &img.w, &img.h, &img.channels, 0);
    if (!data) return std::nullopt;
    // Widening the first factor makes the whole product size_t. The copy lets the decoder's buffer
    // be freed at once, so Image owns its bytes.
    img.px.assign(data, data + static_cast<size_t>(img.w) * img.h * img.channels);
    stbi_image_free(data);
    return img;
}

// Needs at least one pixel and three channels. The result runs from 0 to 1 and weighs the stored
// values without undoing the sRGB curve: a flat grey of 51 gives 51 / 255 = 0.2, the limit used
// for the background.
double mean_luma(const Image& img) {
    double sum = 0;
    const size_t n = static_cast<size_t>(img.w) * img.h;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* p = &img.px[i * img.channels];
        sum += (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0;
    }
    return sum / n;
}

struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;  // interleaved
    // The sample count covers all channels: 88200 stereo samples at 44100 Hz last 1 second. A zero
    // channel count or rate gives 0 instead of a division by zero.
    double seconds() const { return channels && rate ? double(samples.size()) / channels / rate : 0; }
};

// Built byte by byte, so the result does not depend on the host's byte order: 44 AC 00 00 in hex
// gives 68 + 172 * 256 = 44100. The top byte is widened first, since shifting a value of 128 or
// more by 24 would not fit an int.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Walks the RIFF chunks, so files with extra chunks (LIST and the like) parse too.
std::optional<Wav> load_wav(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as empty and is turned away here. The size test comes
    // first so that both comparisons stay inside the buffer.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) return std::nullopt;
    Wav w;
    bool have_fmt = false, have_data = false;
    size_t pos = 12;
    // A chunk opens with a four-letter id and a 32-bit size, 8 bytes together. Fewer bytes than
    // that at the end are ignored.
    while (pos + 8 <= b.size()) {
        const uint32_t size = le32(&b[pos + 4]);
        const size_t body = pos + 8;
        // A chunk that claims more bytes than the file has rejects the file, which keeps the reads
        // below in range.
        if (body + size > b.size()) return std::nullopt;
        // The last field read sits at offset 14 and takes 2 bytes, hence the minimum of 16. A
        // shorter chunk is skipped, and the file then fails for want of a format.
        if (!std::memcmp(&b[pos], "fmt ", 4) && size >= 16) {
            w.format = le16(&b[body]);
            w.channels = le16(&b[body + 2]);
            w.rate = int(le32(&b[body + 4]));
            w.bits = le16(&b[body + 14]);
            have_fmt = true;
        } else if (!std::memcmp(&b[pos], "data", 4)) {
            // Reads the data as 16-bit samples whatever the format chunk says, so callers check
            // bits as well. An odd last byte is dropped.
            w.samples.resize(size / 2);
            std::memcpy(w.samples.data(), &b[body], w.samples.size() * 2);
            have_data = true;
        }
        // RIFF pads chunks to an even length without counting the pad byte: a 5-byte body at 20
        // puts the next chunk at 26.
        pos = body + size + (size & 1);
    }
    if (!have_fmt || !have_data) return std::nullopt;
    return w;
}

// Full scale is 0 dB, and half of it, 16384, is about -6. The floor keeps the logarithm finite for
// silence.
double dbfs(double v) { return 20.0 * std::log10(std::max(v, 1e-9) / 32768.0); }

struct Levels { double peak_db, rms_db; };

// RMS over the part that sounds (above -60 dB of the peak), so that a short
// click is compared by its body rather than by its silent tail.
Levels levels(const Wav& w) {
    double peak = 0;
    for (int16_t s : w.samples) peak = std::max(peak, std::abs(double(s)));
    double sum = 0;
    size_t n = 0;
    for (int16_t s : w.samples) {
        // With a peak of 20000, samples of 19 and below are left out. In a silent file none
        // passes, which is why the division below uses at least 1.
        if (std::abs(double(s)) > peak * 0.001) { sum += double(s) * s; ++n; }
    }
    return {dbfs(peak), dbfs(std::sqrt(sum / std::max<size_t>(n, 1)))};
}

class FreeType : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, so no test works with a library that did not
    // start.
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&lib), 0); }
    // Faces belong to the library, so they go first.
    void TearDown() override {
        for (FT_Face f : faces) FT_Done_Face(f);
        FT_Done_FreeType(lib);
    }
    // The fixture owns the face and the caller must not free it. A failed open records the failure
    // and returns null, so callers assert on the result before using it.
    FT_Face open(const std::string& rel) {
        FT_Face face = nullptr;
        EXPECT_EQ(FT_New_Face(lib, asset(rel).c_str(), 0, &face), 0) << rel;
        if (face) faces.push_back(face);
        return face;
    }
    FT_Library lib = nullptr;
    std::vector<FT_Face> faces;
};

// Ink of one glyph at 64 px: the sum of its coverage bitmap.
double ink(FT_Face face, char32_t ch) {
    // A failure gives -1, so a check for more than 0 catches both an error and a blank glyph. The
    // pixel size set here stays on the face.
    if (FT_Set_Pixel_Sizes(face, 0, 64) || FT_Load_Char(face, ch, FT_LOAD_RENDER)) return -1;
    const FT_Bitmap& bm = face->glyph->bitmap;
    double sum = 0;
    // Rows lie pitch bytes apart, which can be more than the visible width.
    for (unsigned y = 0; y < bm.rows; ++y)
        for (unsigned x = 0; x < bm.width; ++x) sum += bm.buffer[y * bm.pitch + x];
    return sum;
}

}  // namespace

TEST(PackagedAssets, EveryNamedPathExistsAndIsNotEmpty) {
    for (const auto& rel : every_named_path()) {
        SCOPED_TRACE(rel);
        // Fatal because file_size throws for a missing file. The first missing path therefore ends
        // the test.
        ASSERT_TRUE(fs::is_regular_file(asset(rel)));
        EXPECT_GT(fs::file_size(asset(rel)), 0u);
    }
}

TEST(PackagedAssets, WholeTreeStaysUnderTwentyFiveMegabytes) {
    // Counts each regular file under the root, named in the lists or not, against a decimal limit
    // of 25,000,000 bytes.
    uintmax_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(assets_dir()))
        if (e.is_regular_file()) total += e.file_size();
    EXPECT_LT(total, 25u * 1000 * 1000) << total << " bytes";
}

// The game tints icons by multiplying, so every drawn pixel must be white
// (premultiplied r = g = b = a) and the shape must actually cover something.
TEST(Icons, ParseWithLibrsvgAndRenderAsOneWhiteShape) {
    for (const auto& name : ICONS) {
        SCOPED_TRACE(name);
        GError* err = nullptr;
        RsvgHandle* h = rsvg_handle_new_from_file(asset("icons/" + name + ".svg").c_str(), &err);
        ASSERT_NE(h, nullptr) << (err ? err->message : "");
        gdouble iw = 0, ih = 0;
        ASSERT_TRUE(rsvg_handle_get_intrinsic_size_in_pixels(h, &iw, &ih));
        EXPECT_GT(iw, 0);
        EXPECT_DOUBLE_EQ(iw, ih);

        const int size = 48;
        cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(surf);
        RsvgRectangle vp{0, 0, double(size), double(size)};
        ASSERT_TRUE(rsvg_handle_render_document(h, cr, &vp, &err)) << (err ? err->message : "");
        // Cairo may hold back drawing, so the surface has to be flushed before its memory is read
        // directly.
        cairo_surface_flush(surf);
        const unsigned char* data = cairo_image_surface_get_data(surf);
        const int stride = cairo_image_surface_get_stride(surf);
        int covered = 0, off_white = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // ARGB32 pixels are 32-bit words in the host's byte order. Copying into a uint32_t
                // and shifting finds alpha at the top on any host.
                uint32_t px;
                std::memcpy(&px, data + y * stride + x * 4, 4);
                const int a = px >> 24, r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
                if (a > 0) ++covered;
                // White at half cover is 128 in all four values. A difference of 1 is allowed for
                // rounding, while opaque black differs by 255 and is counted.
                if (std::abs(r - a) > 1 || std::abs(g - a) > 1 || std::abs(b - a) > 1) ++off_white;
            }
        }
        // Out of 48 * 48 = 2304 pixels, between 116 and 2187 must be touched, so neither an empty
        // drawing nor a filled square passes.
        EXPECT_GT(covered, size * size / 20);
        EXPECT_LT(covered, size * size * 19 / 20);
        EXPECT_EQ(off_white, 0);
        cairo_destroy(cr);
        cairo_surface_destroy(surf);
        g_object_unref(h);
    }
}

// Portraits are drawn "cover" on a 468 x 524 card: the same proportions keep
// faces uncropped, and twice the size keeps them sharp on dense screens.
TEST(Images, PortraitsDecodeAtTwiceTheCardInItsProportions) {
    for (const auto& name : PORTRAITS) {
        SCOPED_TRACE(name);
        auto img = load_image(asset("portraits/" + name + ".jpg"));
        ASSERT_TRUE(img.has_value()) << stbi_failure_reason();
        EXPECT_GE(img->w, 2 * 468);
        EXPECT_GE(img->h, 2 * 524);
        // The card's ratio is about 0.893, so widths over heights from about 0.883 to 0.903 pass.
        EXPECT_NEAR(double(img->w) / img->h, 468.0 / 524.0, 0.01);
    }
}

TEST(Images, BackgroundIsLargePortraitAndDarkEnoughForCreamText) {
    auto img = load_image(asset("backgrounds/stadium_bg.jpg"));
    ASSERT_TRUE(img.has_value()) << stbi_failure_reason();
    EXPECT_GE(img->w, 1440);
    EXPECT_GE(img->h, 2560);
    EXPECT_LT(mean_luma(*img), 0.2);
}

TEST(Images, CardBackDecodesLargeEnoughForTheCardAndTheCrest) {
    auto img = load_image(asset("cards/card_back.jpg"));
    ASSERT_TRUE(img.has_value()) << stbi_failure_reason();
    EXPECT_GE(img->w, 2 * 452);
    EXPECT_GE(img->h, 2 * 396);
}

// Additive, tinted particles need white colour, real transparency and an
// edge that fades to nothing (a visible square edge would show as a box).
TEST(Images, ParticlesAreWhiteOnTransparentWithFadedEdges) {
    for (const auto& name : PARTICLES) {
        SCOPED_TRACE(name);
        auto img = load_image(asset("particles/" + name + ".png"));
        ASSERT_TRUE(img.has_value()) << stbi_failure_reason();
        // Fatal because the loop below steps through the pixels 4 bytes at a time.
        ASSERT_EQ(img->channels, 4);
        int edge_alpha = 0, max_alpha = 0, tinted = 0;
        for (int y = 0; y < img->h; ++y) {
            for (int x = 0; x < img->w; ++x) {
                const unsigned char* p = &img->px[(size_t(y) * img->w + x) * 4];
                max_alpha = std::max<int>(max_alpha, p[3]);
                if ((x == 0 || y == 0 || x == img->w - 1 || y == img->h - 1)) edge_alpha = std::max<int>(edge_alpha, p[3]);
                // PNG colour is not premultiplied, so white stays near 255 at any alpha, unlike in
                // the icon test. Pixels with an alpha of 8 or less are too faint for their colour
                // to matter.
                if (p[3] > 8 && (p[0] < 250 || p[1] < 250 || p[2] < 250)) ++tinted;
            }
        }
        EXPECT_GT(max_alpha, 200);
        EXPECT_LE(edge_alpha, 8);
        EXPECT_EQ(tinted, 0);
    }
}

TEST(Sounds, EffectsAreShortLevelled16BitPcm) {
    for (const auto& name : SFX) {
        SCOPED_TRACE(name);
        auto w = load_wav(asset("audio/sfx/" + name + ".wav"));
        ASSERT_TRUE(w.has_value());
        // Format 1 is plain PCM in a WAV header.
        EXPECT_EQ(w->format, 1);
        EXPECT_EQ(w->bits, 16);
        EXPECT_TRUE(w->rate == 44100 || w->rate == 48000) << w->rate;
        EXPECT_TRUE(w->channels == 1 || w->channels == 2);
        EXPECT_GT(w->seconds(), 0.02);
        EXPECT_LT(w->seconds(), 4.0);
        const Levels l = levels(*w);
        // On the 16-bit scale the peak must lie between about 3,300 (-20 dB) and 30,900 (-0.5 dB).
        EXPECT_LE(l.peak_db, -0.5) << "clips";
        EXPECT_GT(l.peak_db, -20.0) << "too quiet";
        EXPECT_GT(l.rms_db, -26.0);
        EXPECT_LT(l.rms_db, -14.0);
        // Starts and ends at rest: no click when a voice starts or is cut.
        EXPECT_LT(std::abs(int(w->samples.front())), 400);
        EXPECT_LT(std::abs(int(w->samples.back())), 400);
    }
}

// The music player loops from the last sample straight to the first: the
// step across the joint must look like any other step of the recording, and
// both ends sit at a zero crossing.
TEST(Sounds, MusicLoopJoinsWithoutAJump) {
    auto w = load_wav(asset(MUSIC));
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->format, 1);
    EXPECT_EQ(w->bits, 16);
    EXPECT_GE(w->seconds(), 20.0);
    EXPECT_LE(w->seconds(), 40.0);
    const int ch = w->channels;
    // A frame holds one sample for each channel, so sample i of channel c is at i * ch + c.
    const size_t frames = w->samples.size() / ch;
    ASSERT_GT(frames, 2u);
    for (int c = 0; c < ch; ++c) {
        std::vector<int> steps;
        steps.reserve(frames);
        for (size_t i = 1; i < frames; ++i) steps.push_back(std::abs(w->samples[i * ch + c] - w->samples[(i - 1) * ch + c]));
        // Finds the 99th percentile without a full sort: with 1000 steps it is the one at index
        // 990. Taking the maximum instead would let a single loud leap in the recording widen the
        // limit for the joint.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        const int p99 = steps[steps.size() * 99 / 100];
        const int first = w->samples[c];
        const int last = w->samples[(frames - 1) * ch + c];
        EXPECT_LE(std::abs(last - first), p99) << "channel " << c;
        EXPECT_LE(std::abs(first), p99) << "channel " << c;
        EXPECT_LE(std::abs(last), p99) << "channel " << c;
    }
    EXPECT_GT(levels(*w).rms_db, -40.0) << "near silent";
}

TEST_F(FreeType, PrimaryFacesHoldEveryTurkishLetter) {
    const char32_t turkish[] = U"çğıİöşüÇĞÖŞÜ";
    for (const auto& rel : PRIMARY_FONTS) {
        SCOPED_TRACE(rel);
        FT_Face face = open(rel);
        ASSERT_NE(face, nullptr);
        // The u32string stops at the literal's terminator. The index is checked because an absent
        // character maps to glyph 0, which can still draw a box and so leave ink.
        for (char32_t c : std::u32string(turkish)) EXPECT_NE(FT_Get_Char_Index(face, c), 0u) << "U+" << std::hex << uint32_t(c);
        EXPECT_GT(ink(face, U'ğ'), 0);
    }
}

// Medium and bold are one file set by the "wght" axis; a static file would
// draw both weights alike.
TEST_F(FreeType, SansWeightAxisDrawsBoldHeavierThanMedium) {
    FT_Face face = open("fonts/PlusJakartaSans.ttf");
    ASSERT_NE(face, nullptr);
    ASSERT_TRUE(FT_HAS_MULTIPLE_MASTERS(face));
    FT_MM_Var* mm = nullptr;
    ASSERT_EQ(FT_Get_MM_Var(face, &mm), 0);
    int wght = -1;
    for (FT_UInt i = 0; i < mm->num_axis; ++i)
        if (mm->axis[i].tag == FT_MAKE_TAG('w', 'g', 'h', 't')) wght = int(i);
    ASSERT_GE(wght, 0);
    // Axis limits are 16.16 fixed-point numbers, so 500 is stored as 500 << 16.
    EXPECT_LE(mm->axis[wght].minimum, 500 << 16);
    EXPECT_GE(mm->axis[wght].maximum, 700 << 16);
    // Copied out because the description is freed on the next line, while the lambda below still
    // needs the count.
    const FT_UInt axes = mm->num_axis;
    FT_Done_MM_Var(lib, mm);

    auto ink_at = [&](double weight) {
        std::vector<FT_Fixed> coords(axes, 0);
        // Converts the weight to 16.16. The setting stays on the face, so each call measures the
        // weight it has just set.
        coords[wght] = FT_Fixed(weight * 65536);
        EXPECT_EQ(FT_Set_Var_Design_Coordinates(face, axes, coords.data()), 0);
        return ink(face, U'ş') + ink(face, U'İ');
    };
    const double medium = ink_at(500);
    const double bold = ink_at(700);
    EXPECT_GT(medium, 0);
    // A face that ignored the axis would give equal sums and fail this.
    EXPECT_GT(bold, medium * 1.15);
}

TEST_F(FreeType, FallbackFacesHoldTheSymbolsAndTheFireEmoji) {
    FT_Face sym = open("fonts/DejaVuSans.ttf");
    ASSERT_NE(sym, nullptr);
    for (char32_t c : std::u32string(U"★☆•→−≤►◄●⚠⚡✓✕«»…–—")) EXPECT_NE(FT_Get_Char_Index(sym, c), 0u) << "U+" << std::hex << uint32_t(c);

    FT_Face emoji = open("fonts/NotoColorEmoji.ttf");
    ASSERT_NE(emoji, nullptr);
    EXPECT_TRUE(FT_HAS_COLOR(emoji));
    ASSERT_GT(emoji->num_fixed_sizes, 0);
    // A colour bitmap face comes in fixed sizes, so one of them is selected instead of asking for
    // a pixel height as ink does.
    ASSERT_EQ(FT_Select_Size(emoji, 0), 0);
    ASSERT_EQ(FT_Load_Char(emoji, U'\U0001F525', FT_LOAD_COLOR), 0);
    EXPECT_EQ(emoji->glyph->bitmap.pixel_mode, FT_PIXEL_MODE_BGRA);
    EXPECT_GT(emoji->glyph->bitmap.width, 0u);
    // The subset keeps the face small enough to ship.
    EXPECT_LT(fs::file_size(asset("fonts/NotoColorEmoji.ttf")), 1000u * 1000);
}
