// The platform's one way of reporting a problem: a report reaches the installed reporter,
// with its level and text, and nothing else; without a reporter it is one line on standard
// error.

#include "platform/report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "platform/filewatcher.h"
#include "tempdir.h"

namespace {

std::vector<std::pair<PlatformLevel, std::string>> received;

void receive(PlatformLevel level, const std::string& message) { received.emplace_back(level, message); }

// Installs `receive` for its lifetime, then puts back the reporter it replaced.
class ReceivedReports {
public:
    ReceivedReports() : previous(setPlatformReporter(receive)) { received.clear(); }
    ~ReceivedReports() { setPlatformReporter(previous); }
    ReceivedReports(const ReceivedReports&) = delete;
    ReceivedReports& operator=(const ReceivedReports&) = delete;

private:
    PlatformReporter previous;
};

TEST(PlatformReport, AFileWatchersWarningReachesTheInstalledReporterOnly) {
    TempDir tmp;
    tmp.write("a.glsl", "a");
    const std::string missing = (tmp.path() / "nowhere/x.glsl").string();
    StreamCapture err(std::cerr);
    {
        ReceivedReports reports;
        FileWatcher watcher;
        watcher.watch({missing, (tmp.path() / "a.glsl").string()});
    }
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, PlatformLevel::Warning);
    EXPECT_EQ(received[0].second, "Not watching 1 file(s) whose directory is missing, such as " + missing);
    EXPECT_EQ(err.text(), "");
}

TEST(PlatformReport, InstallingReturnsTheReporterItReplaces) {
    const PlatformReporter before = setPlatformReporter(receive);
    EXPECT_EQ(setPlatformReporter(before), receive);
}

TEST(PlatformReport, WithoutAReporterAReportIsOneLineOnStandardError) {
    const PlatformReporter before = setPlatformReporter(nullptr);
    StreamCapture err(std::cerr);
    reportPlatformProblem(PlatformLevel::Warning, "disk gone");
    setPlatformReporter(before);
    EXPECT_EQ(err.text(), "Warning: disk gone\n");
}

}  // namespace
