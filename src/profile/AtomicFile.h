#pragma once
// The file steps the profile and the run file share: a whole-file write that a
// kill cannot tear (temporary file, flush to disk, rename over the old one),
// a rename that never replaces, and the UTC stamp of a dated backup name.

#include <filesystem>
#include <string>

namespace veldar::stored {

// Writes `text` to `temp`, flushes it to disk, renames it over `target` and
// flushes the directory. On failure the temporary file is removed, `target`
// is as it was, and the errno of the failing step is returned; 0 on success.
// The temporary file must be beside the target (one file system).
int write_file_atomically(const std::filesystem::path& target, const std::filesystem::path& temp,
                          const std::string& text);

// Renames without replacing an existing file; false (errno set) when the
// target exists or the rename fails.
bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// "2026-12-30-145912", for the names of dated backups.
std::string utc_stamp();

}  // namespace veldar::stored
