#pragma once
// The one write path of the files kept on disk (the profile, the run file,
// the settings): a whole-file write that a kill cannot tear, the removal of
// the temporary files killed writers left, a rename that never replaces, and
// the UTC stamp of a dated backup name.
//
// No state is shared beyond the counter of temporary names, so any thread
// may write (each file from one thread at a time).

#include <filesystem>
#include <string>

namespace veldar::stored {

// Replaces `target` with `text`: written to a temporary file beside it that
// is this process's and this write's alone ("<target>.tmp.<pid>.<n>"),
// flushed to disk, read back and compared, renamed over `target`, and the
// directory flushed. On failure the temporary file is removed, `target` is as
// it was, and the errno of the failing step is returned (EIO when what was
// read back differs); 0 on success. The directory must exist.
int write_file_atomically(const std::filesystem::path& target, const std::string& text);

// Removes the temporary files beside `target` that no live writer owns: those
// of processes that are gone and the old shared name "<target>.tmp". Another
// live process's file is its write in progress and stays.
void remove_stale_temp_files(const std::filesystem::path& target);

// Renames without replacing an existing file; false (errno set) when the
// target exists or the rename fails.
bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// "2026-12-30-145912", for the names of dated backups.
std::string utc_stamp();

}  // namespace veldar::stored
