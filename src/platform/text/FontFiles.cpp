// Font files and their sized instances: the bytes of each file, read once,
// and a FreeType face with its HarfBuzz font for each weight and pixel size.

#include <fstream>
#include <optional>
#include <sstream>

#include "platform/ResourceFS.h"
#include "platform/text/FontFiles.h"

namespace veldar::text {

// Turns font paths into FreeType faces sized for shaping. load_file reads a file's bytes, checks
// them with a short-lived probe face and records the result in font_files(). instance_of then
// opens another face over those same bytes for a file, weight and size, and pairs it with a
// HarfBuzz font. FreeType reads the bytes in place, so a FontFile has to outlive its instances.
// The one FT_Library is made on the first call here and is null if FreeType fails to start.
FT_Library ft_library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

namespace {

std::optional<std::string> read_system_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

}  // namespace

std::map<std::string, std::unique_ptr<FontFile>>& font_files() {
    static std::map<std::string, std::unique_ptr<FontFile>> files;
    return files;
}

// Holds files dropped from the lookup. Keeping them also keeps their addresses taken, so a newly
// loaded file can't match an old entry in instance_of, which keys on the FontFile pointer.
std::vector<std::unique_ptr<FontFile>>& retired_font_files() {
    static std::vector<std::unique_ptr<FontFile>> retired;
    return retired;
}

FontFile* load_file(const std::string& path, bool system) {
    auto& files = font_files();
    // The prefix keeps a system file and a resource with the same path apart.
    const std::string key = (system ? "sys:" : "res:") + path;
    if (auto it = files.find(key); it != files.end()) return it->second.get();
    std::optional<std::string> bytes = system ? read_system_file(path) : ResourceFS::instance().read(path);
    FontFile* result = nullptr;
    if (bytes && ft_library()) {
        FT_Face probe = nullptr;
        if (FT_New_Memory_Face(ft_library(), reinterpret_cast<const FT_Byte*>(bytes->data()),
                               static_cast<FT_Long>(bytes->size()), 0, &probe) == 0) {
            auto file = std::make_unique<FontFile>();
            file->path = path;
            file->is_color = FT_HAS_COLOR(probe);
            FT_MM_Var* mm = nullptr;
            if (FT_HAS_MULTIPLE_MASTERS(probe) && FT_Get_MM_Var(probe, &mm) == 0) {
                for (FT_UInt i = 0; i < mm->num_axis; ++i)
                    if (mm->axis[i].tag == FT_MAKE_TAG('w', 'g', 'h', 't')) file->has_weight_axis = true;
                FT_Done_MM_Var(ft_library(), mm);
            }
            // The probe points into the string, so it is closed before the bytes move into the
            // FontFile.
            FT_Done_Face(probe);
            file->bytes = std::move(*bytes);
            result = file.get();
            files[key] = std::move(file);
            return result;
        }
    }
    // A failed load is stored as null, so the file isn't tried again until the table is cleared.
    files[key] = nullptr;
    return nullptr;
}

FaceInstance* instance_of(FontFile* file, float weight, float size) {
    struct Key {
        FontFile* file;
        std::uint32_t weight, size;
        bool operator<(const Key& o) const {
            return std::tie(file, weight, size) < std::tie(o.file, o.weight, o.size);
        }
    };
    static std::map<Key, std::unique_ptr<FaceInstance>> instances;
    if (!file || size <= 0) return nullptr;
    // Sizes 16 and 16.1 both become 64 and share one instance, which keeps the size of whichever
    // was asked for first.
    const Key key{file, quantize(weight), quantize(size)};
    if (auto it = instances.find(key); it != instances.end()) return it->second.get();

    auto inst = std::make_unique<FaceInstance>();
    inst->file = file;
    inst->weight = weight;
    inst->size = size;
    if (FT_New_Memory_Face(ft_library(), reinterpret_cast<const FT_Byte*>(file->bytes.data()),
                           static_cast<FT_Long>(file->bytes.size()), 0, &inst->face) != 0) {
        instances[key] = nullptr;
        return nullptr;
    }
    FT_Face f = inst->face;
    if (weight > 0 && file->has_weight_axis) {
        FT_MM_Var* mm = nullptr;
        if (FT_Get_MM_Var(f, &mm) == 0) {
            std::vector<FT_Fixed> coords(mm->num_axis);
            for (FT_UInt i = 0; i < mm->num_axis; ++i) {
                coords[i] = mm->axis[i].def;
                if (mm->axis[i].tag == FT_MAKE_TAG('w', 'g', 'h', 't')) {
                    // Design coordinates are 16.16 fixed point, so weight 700 becomes 45875200.
                    // The clamp holds it to the font's range; other axes keep their defaults.
                    const FT_Fixed w = static_cast<FT_Fixed>(weight * 65536.0f);
                    coords[i] = std::clamp(w, mm->axis[i].minimum, mm->axis[i].maximum);
                }
            }
            FT_Set_Var_Design_Coordinates(f, mm->num_axis, coords.data());
            FT_Done_MM_Var(ft_library(), mm);
        }
    }
    if (FT_IS_SCALABLE(f)) {
        // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: 16.5 gives 1056.
        FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0f)), 72, 72);
    } else if (f->num_fixed_sizes > 0) {
        // Colour emoji come as bitmap strikes: pick the nearest at or above the size.
        int best = 0;
        for (int i = 0; i < f->num_fixed_sizes; ++i) {
            const float h = static_cast<float>(f->available_sizes[i].y_ppem) / 64.0f;
            const float bh = static_cast<float>(f->available_sizes[best].y_ppem) / 64.0f;
            // With strikes of 20, 40 and 109 and a size of 32, best goes from 20 to 40 and stays
            // there. If none reaches the size, the largest wins.
            if ((h >= size && (bh < size || h < bh)) || (bh < size && h > bh)) best = i;
        }
        FT_Select_Size(f, best);
        inst->unit_scale = size / (static_cast<float>(f->available_sizes[best].y_ppem) / 64.0f);
    }
    // Made after the weight and size are set, because HarfBuzz takes its scale from the face. It
    // holds its own reference to the face.
    inst->hb = hb_ft_font_create_referenced(f);
    hb_ft_font_set_load_flags(inst->hb, FT_LOAD_NO_HINTING | (file->is_color ? FT_LOAD_COLOR : 0));
    hb_ft_font_changed(inst->hb);
    inst->ascent = static_cast<float>(f->size->metrics.ascender) / 64.0f * inst->unit_scale;
    // FreeType's descender is negative below the baseline; the sign is turned so that ascent plus
    // descent gives a height.
    inst->descent = -static_cast<float>(f->size->metrics.descender) / 64.0f * inst->unit_scale;
    FaceInstance* out = inst.get();
    instances[key] = std::move(inst);
    return out;
}

}  // namespace veldar::text

namespace veldar {

FaceInstance* face_at_size(FaceInstance* face, float pixel_size) {
    return face ? text::instance_of(face->file, face->weight, pixel_size) : nullptr;
}

}  // namespace veldar
