#include "editor/scorefilewatch.h"

#include "platform/paths.h"

ScoreFileWatch::ScoreFileWatch(const std::string& logicalPath) : file(nativePath(logicalPath)) { watcher.watch({file}); }

ScoreParse ScoreFileWatch::read() const { return readScoreFile(file); }

std::optional<ScoreParse> ScoreFileWatch::poll(double now) {
    if (watcher.poll(now).empty()) return std::nullopt;
    return read();
}
