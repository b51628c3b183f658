/*
 * Two flags say whose file is on disk: fileWaits for one left by an earlier run, written for this
 * run's own. Find must come before the first follow, since only fileWaits keeps new edits from
 * replacing the earlier file. After that, follow runs each frame, turns revision changes into
 * schedule changes, and writes or removes the file.
 */
#include "editor/scoreediting/scorerecovery.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "logger/logger.h"
#include "platform/durablefile.h"
#include "score/scorefile.h"

ScoreRecovery::ScoreRecovery(const std::string& scorePath) : file(scorePath + ".recovery") {}

RecoveryFound ScoreRecovery::find(const Score& opened) {
    std::string bytes;
    std::string error;
    switch (readWholeFile(file, bytes, error)) {
        case FileRead::Missing:
            return {};
        case FileRead::Failed:
            // The file waits without a waitingScore here, as it does after a failed parse below,
            // so take returns nothing and discardWaiting is the way to clear it.
            fileWaits = true;
            return {RecoveryFound::Kind::Unreadable, {error}};
        case FileRead::Read:
            break;
    }
    ScoreParse parse = parseScore(bytes, file);
    if (!parse.score) {
        fileWaits = true;
        return {RecoveryFound::Kind::Unreadable, std::move(parse.errors)};
    }
    if (*parse.score == opened) {
        LOG(Info) << file << " holds the score as opened: nothing to recover";
        remove();
        return {};
    }
    fileWaits = true;
    waitingScore = std::move(parse.score);
    return {RecoveryFound::Kind::Edits, {}};
}

std::optional<Score> ScoreRecovery::take() {
    if (!fileWaits || !waitingScore) return std::nullopt;
    fileWaits = false;
    // The file holds what is taken; once applied it is this run's unsaved edits.
    written = true;
    // The exchange also empties the member; a plain move would leave the optional holding a
    // moved-from score.
    return std::exchange(waitingScore, std::nullopt);
}

bool ScoreRecovery::discardWaiting(std::string& error) {
    if (!fileWaits) return true;
    std::error_code failure;
    // A file that is already gone gives no error, so it counts as discarded.
    std::filesystem::remove(file, failure);
    if (failure) {
        error = "cannot delete " + file + ": " + failure.message();
        return false;
    }
    fileWaits = false;
    waitingScore.reset();
    return true;
}

void ScoreRecovery::follow(const ScoreDocument& document, double now) {
    if (fileWaits) return;
    if (!document.unsaved()) {
        seenRevision = document.revision();
        schedule.settled();
        if (written) remove();
        return;
    }
    // Only a new revision restarts the quiet time. If every frame counted as a change, the edits
    // would never become quiet and each write would wait for the longest limit.
    if (document.revision() != seenRevision) {
        seenRevision = document.revision();
        schedule.changed(now);
    }
    if (schedule.due(now)) write(document);
}

void ScoreRecovery::keep(const ScoreDocument& document) {
    if (fileWaits || !document.unsaved()) return;
    // The first test catches an edit made since the last follow, the second one that follow has
    // seen but the schedule still holds back.
    if (document.revision() != seenRevision || schedule.pending()) write(document);
}

void ScoreRecovery::forget(const ScoreDocument& document) {
    // A waiting file is not this run's to remove, and it keeps anything from being written.
    if (fileWaits) return;
    seenRevision = document.revision();
    schedule.settled();
    if (written) remove();
}

void ScoreRecovery::write(const ScoreDocument& document) {
    seenRevision = document.revision();
    // Written or not, this state of the edits is dealt with: a failure is tried again
    // after the next edit rather than on every frame.
    schedule.settled();
    std::string error;
    if (!replaceFileDurably(file, printScore(document.score()), error)) {
        LOG(Error) << "Unsaved edits not kept for recovery: " << error;
        return;
    }
    written = true;
    LOG(Info) << "Unsaved edits kept in " << file;
}

void ScoreRecovery::remove() {
    std::error_code failure;
    std::filesystem::remove(file, failure);
    if (failure) {
        LOG(Warning) << "Cannot delete " << file << ": " << failure.message();
        // The flag stays set, so a later follow or forget tries the removal again.
        return;
    }
    written = false;
    LOG(Info) << "Removed " << file << ": nothing unsaved";
}
