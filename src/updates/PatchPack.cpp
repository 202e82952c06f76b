/*
 * Builds a patch pack from a folder and writes the manifest that offers it, signed when a key is
 * given. make_patch drives the work: write_pack zips the folder and adds PNGs drawn from its SVGs,
 * the finished file is read back for its digest and size, and make_manifest puts both into the
 * JSON that is then signed and written. A failing step ends the run with an empty result and the
 * reason in error. list_pack stands apart and reads entry names back from an archive.
 */
#include "updates/PatchPack.h"

#include <stb_image_write.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <set>

#include "foundation/ResourceSource.h"
#include "platform/VectorImage.h"
#include "updates/FileDigest.h"
#include "updates/ManifestSigning.h"

namespace veldar::ota {

namespace fs = std::filesystem;

namespace {

// The browser build has no SVG rasteriser: it draws each icon from PNGs made
// beside its file, as tools/assets/rasterize_icons.sh makes them for the
// packaged assets. A pack that brings an SVG therefore brings its PNGs too, or
// the icon would not show in a browser.

// The PNGs of one SVG, named as the browser build looks for them; nothing
// when the SVG cannot be drawn.
std::optional<std::vector<std::pair<std::string, std::string>>> rasterise_icon(const fs::path& file,
                                                                               const std::string& name) {
    const auto text = read_whole_file(file);
    if (!text) return std::nullopt;
    int natural_w = 0, natural_h = 0;
    vector_image::Handle* handle = vector_image::open(name, *text, natural_w, natural_h);
    if (!handle) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> out;
    std::vector<std::uint8_t> rgba;
    for (const int size : vector_image::RASTER_SIZES) {
        // Scales the longer side to size and keeps the proportions: a 48x24 drawing at size 64
        // gives k = 1.333 and a 64x32 picture. The floor of 1 is for thin drawings: 200x1 at 64
        // would round to a height of 0.
        const double k = static_cast<double>(size) / std::max(natural_w, natural_h);
        const int w = std::max(1, static_cast<int>(std::lround(natural_w * k)));
        const int h = std::max(1, static_cast<int>(std::lround(natural_h * k)));
        std::string png;
        // The PNG writer takes a plain C callback, so the lambda captures nothing and gets its
        // target string through context. It appends because the data may come in several pieces.
        const auto append = [](void* context, void* data, int n) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(n));
        };
        if (!vector_image::rasterize(handle, w, h, rgba) ||
            !stbi_write_png_to_func(append, &png, w, h, 4, rgba.data(), w * 4)) {
            // One size that fails drops the whole set, and the handle must be closed on this path
            // too.
            vector_image::close(handle);
            return std::nullopt;
        }
        out.emplace_back(vector_image::raster_name(name, size), std::move(png));
    }
    vector_image::close(handle);
    return out;
}

// Binary mode matters for the manifest: a translated line ending would change the signed bytes.
bool write_file(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing here brings a late write error, such as a full disk, into the result; the
    // destructor would swallow it.
    return static_cast<bool>(out.flush());
}

}  // namespace

std::optional<std::size_t> write_pack(const fs::path& from_dir, const fs::path& zip_path, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(from_dir, ec)) {
        error = "not a directory: " + from_dir.string();
        return std::nullopt;
    }
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(from_dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    // A failed open or step ends the loop with ec set, so a partial listing is not packed.
    if (ec) {
        error = "cannot read " + from_dir.string() + ": " + ec.message();
        return std::nullopt;
    }
    if (files.empty()) {
        error = "no files under " + from_dir.string();
        return std::nullopt;
    }
    // Directory iteration has no fixed order; sorting gives the same folder the same entry order
    // each time.
    std::sort(files.begin(), files.end());

    fs::remove(zip_path, ec);
    int zip_error = 0;
    zip_t* archive = zip_open(zip_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zip_error);
    if (!archive) {
        error = "cannot create " + zip_path.string();
        return std::nullopt;
    }
    std::set<std::string> names;
    for (const auto& file : files) names.insert(file.lexically_relative(from_dir).generic_string());
    // The rasterised icons live here until the archive is written.
    std::deque<std::string> made;
    std::size_t added = 0;
    // On success the archive owns the source; on failure it is still ours to free. The error text
    // belongs to the archive, so it is read before zip_discard, after which callers may only
    // return.
    const auto add = [&](const std::string& name, zip_source_t* source) {
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (source) zip_source_free(source);
            error = "cannot add " + name + ": " + zip_strerror(archive);
            zip_discard(archive);
            return false;
        }
        ++added;
        return true;
    };
    for (const auto& file : files) {
        const std::string name = file.lexically_relative(from_dir).generic_string();
        // Start 0 and length -1 take the whole file. libzip reads it in zip_close, so the folder
        // must stay unchanged until then.
        if (!add(name, zip_source_file(archive, file.c_str(), 0, -1))) return std::nullopt;
        if (!name.ends_with(".svg") || !name.starts_with("assets/")) continue;
        const auto pngs = rasterise_icon(file, name);
        if (!pngs) {
            error = "cannot draw " + name + " (the browser build needs its pictures)";
            zip_discard(archive);
            return std::nullopt;
        }
        for (const auto& [png_name, bytes] : *pngs) {
            // Adding it anyway would replace the entry of that name and count it twice in added.
            if (names.count(png_name)) continue;  // the folder brings its own
            // libzip neither copies nor frees this buffer (last argument 0), and a deque leaves
            // its elements in place as it grows, so earlier pointers stay valid.
            made.push_back(bytes);
            if (!add(png_name, zip_source_buffer(archive, made.back().data(), made.back().size(), 0))) return std::nullopt;
        }
    }
    // The archive is written here. A failed close leaves it open, hence the discard.
    if (zip_close(archive) != 0) {
        error = "cannot write " + zip_path.string() + ": " + zip_strerror(archive);
        zip_discard(archive);
        return std::nullopt;
    }
    return added;
}

std::optional<std::vector<std::string>> list_pack(const fs::path& zip_path) {
    int zip_error = 0;
    zip_t* archive = zip_open(zip_path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zip_error);
    if (!archive) return std::nullopt;
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0)) names.emplace_back(name);
    // Nothing was changed, so the archive is dropped without a write.
    zip_discard(archive);
    return names;
}

// The ordered JSON type keeps the fields in the order they are set here. Empty expires and notes
// are left out, not written as empty strings.
nlohmann::ordered_json make_manifest(const ManifestFields& fields, std::int64_t size_bytes, const std::string& sha256) {
    nlohmann::ordered_json m;
    m["version"] = fields.version;
    m["version_code"] = fields.version_code;
    if (!fields.expires.empty()) m["expires"] = fields.expires;
    m["min_apk_version_code"] = fields.min_apk_version_code;
    m["force"] = fields.force;
    if (!fields.notes.empty()) m["notes"] = fields.notes;
    m["pck_url"] = fields.pck_url;
    m["pck_size_bytes"] = size_bytes;
    m["pck_sha256"] = sha256;
    return m;
}

std::optional<PatchInfo> make_patch(const fs::path& from_dir, const ManifestFields& fields, const fs::path& out_dir,
                                    const fs::path& signing_key, std::string& error) {
    std::error_code ec;
    fs::create_directories(out_dir / "ota", ec);
    PatchInfo info;
    info.pack = out_dir / "ota" / ("patch-" + fields.version + ".pck");
    info.manifest = out_dir / "ota" / "version.json";
    const auto files = write_pack(from_dir, info.pack, error);
    if (!files) return std::nullopt;
    info.files = *files;
    const auto digest = sha256_file_hex(info.pack);
    info.size_bytes = static_cast<std::int64_t>(fs::file_size(info.pack, ec));
    // file_size clears ec when it succeeds, so an error left by create_directories does not count
    // here.
    if (!digest || ec) {
        error = "cannot read back " + info.pack.string();
        return std::nullopt;
    }
    info.sha256 = *digest;
    const std::string manifest = make_manifest(fields, info.size_bytes, info.sha256).dump(2) + '\n';
    std::optional<std::string> signature;
    // Signing comes before either file is touched, so a failure leaves an earlier version.json and
    // its signature as they were.
    if (!signing_key.empty()) {
        signature = sign_manifest(manifest, signing_key, error);
        if (!signature) return std::nullopt;
    }
    // The signature covers these exact bytes: a stale one must not stay beside them.
    const fs::path sig_path = out_dir / "ota" / "version.json.sig";
    fs::remove(sig_path, ec);
    if (!write_file(info.manifest, manifest)) {
        error = "cannot write " + info.manifest.string();
        return std::nullopt;
    }
    if (signature) {
        if (!write_file(sig_path, *signature)) {
            error = "cannot write " + sig_path.string();
            return std::nullopt;
        }
        info.signature = sig_path;
    }
    return info;
}

}  // namespace veldar::ota
