/*
 * Resolves the score's path once, and watches, reads and tests for the file through that one
 * string.
 */
#include "editor/scorefilewatch.h"

#include <filesystem>
#include <system_error>

#include "platform/paths.h"

ScoreFileWatch::ScoreFileWatch(const std::string& logicalPath) : file(nativePath(logicalPath)) { watcher.watch({file}); }

ScoreParse ScoreFileWatch::read() const { return readScoreFile(file); }

bool ScoreFileWatch::present() const {
    // With an error code passed, a failed query gives false instead of throwing.
    std::error_code error;
    return std::filesystem::exists(file, error);
}

std::optional<ScoreParse> ScoreFileWatch::poll(double now) {
    if (watcher.poll(now).empty()) return std::nullopt;
    return read();
}
