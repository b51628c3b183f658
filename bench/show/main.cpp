// show_bench: frame times of the show, section by section, against the pipeline's floor.
//
//   show_bench [--size WxH] [--every SECONDS] [--passes cpu|queries|off] [--chart FILE]
//              [--rounds N]
//
// Finds data/shaders as the executables do (the working directory, else the executable's
// directory; see main/offlineshow.h) and reads bench/show/floor beside it, so it runs from
// the repository root; it needs a display, e.g.
// xvfb-run -a -s "-screen 0 1280x720x24" build/bench/show/show_bench. --help prints the
// usage.
//
// 1. Start-up: wall time from constructing the production (window, context, every program
//    built from data/shaders) through its first update and render (glFinish).
// 2. The show: steps it from the start at 30 steps per second of show time and renders a
//    frame every SECONDS (default 0.25) of show time from -1 to 80; each rendered frame is
//    timed from the update through the render's swap to glFinish.
// 3. The floor: the same production with every program replaced by the minimal set in
//    bench/show/floor (same passes, clears, dispatches, UI pass and swap), stepped and timed
//    the same way in the same process.
// 4. The whole-layer floor: the floor again, with the scene passes clearing and drawing their
//    whole layers instead of only the part that is ever read, as the pipeline did before it
//    limited them: the reference for how far the show has come.
// Then prints, per section of the score and overall, the mean and 95th percentile of both,
// with the process CPU time per frame (all of the renderer's threads) as a second view
// that depends less on other load on the machine, and the budget verdicts; the show against
// the whole-layer floor per section; then the mean time of each pass per section, the
// show's next to the floor's; and writes an SVG chart of the frame times across the show
// (default show_bench.svg).
//
// Rounds: with --rounds N the three productions run N times in turn, and the figures pool
// all rounds. The machine's speed drifts over seconds, which moves a single run's ratios
// (the show, the floor and the whole-layer floor are measured some seconds apart), so a
// table of each section's ratios over the rounds follows: median, lowest and highest.
//
// Passes: with "cpu" (the default) each pass is timed on the CPU up to glFinish (wall and
// process CPU time); on a software renderer timer queries miss vertex processing and
// compute dispatches. The finishes between passes cost a little themselves, the same for
// show and floor. "queries" times them with GL_TIME_ELAPSED queries read two frames later
// (for a GPU; per-pass figures then lag the frames and leave out the last two); "off"
// times whole frames only.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/stats.h"
#include "main/demo.h"
#include "main/offlineshow.h"
#include "main/passtimer.h"
#include "main/showrenderer.h"
#include "timeline/timeline.h"
#include "score/compiledscore.h"
#include "show/benchcommandline.h"

namespace {

// The sections of the score the program plays; a frame at show time t belongs to the
// section with from < t <= to.
const std::vector<ScoreSection> sections = scoreSections(compiledScore(), timeline::showEnd);
const size_t sectionCount = sections.size();

constexpr double budgetMeanMs = 40.0;
constexpr double budgetP95Ms = 60.0;
constexpr double budgetStartupMs = 1000.0;

struct Sample {
    double time;  // show time of the frame
    double wallMs;
    double cpuMs;
    // Per pass: wall time (cpu method) or GPU time (queries); empty when passes are off or
    // the figures did not arrive.
    std::optional<PassTimes> passes;
};

struct Figures {
    size_t frames = 0;
    double mean = 0;
    double p95 = 0;
    double cpuMean = 0;
};

Figures figuresOf(const std::vector<Sample>& samples) {
    Figures f;
    f.frames = samples.size();
    if (samples.empty()) return f;
    std::vector<double> wall;
    std::vector<double> cpu;
    for (const Sample& s : samples) {
        wall.push_back(s.wallMs);
        cpu.push_back(s.cpuMs);
    }
    f.mean = benchstats::mean(wall);
    f.cpuMean = benchstats::mean(cpu);
    f.p95 = benchstats::percentile(wall, 0.95);
    return f;
}

// A production's frames, per section of the score.
using PerSection = std::vector<std::vector<Sample>>;

std::vector<Sample> allOf(const PerSection& frames) {
    std::vector<Sample> all;
    for (const std::vector<Sample>& section : frames) all.insert(all.end(), section.begin(), section.end());
    return all;
}

// The frames of all rounds, per section.
PerSection pooled(const std::vector<PerSection>& rounds) {
    PerSection pool(sectionCount);
    for (const PerSection& round : rounds)
        for (size_t s = 0; s < sectionCount; ++s) pool[s].insert(pool[s].end(), round[s].begin(), round[s].end());
    return pool;
}

double processCpuMs() { return 1000.0 * benchstats::processCpuSeconds(); }

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Frame times per section, from rendering the show from its start with the programs
// currently loaded in `demo`.
PerSection timeShow(Demo& demo, double every, PassTimer* timer) {
    PerSection perSection(sectionCount);
    ShowRenderer renderer(demo);
    renderer.measureWith(timer);
    // Frames by the timer's number, so figures that arrive late (timer queries) find their
    // frame: section and index in it.
    std::map<uint64_t, std::pair<size_t, size_t>> byFrame;
    // One frame in the pre-roll first: the software renderer compiles its pipeline variants
    // for the state the passes leave behind on first use, a one-off that belongs to neither
    // section.
    renderer.renderAt(-2.0);
    const double rate = renderer.stepsPerSecond();
    for (double t = sections[0].from + every * 0.5; t < sections[sectionCount - 1].to; t += every) {
        // Frames are taken on grid steps, so each rendered step is one ordinary frame.
        const double onGrid = std::round((t - renderer.showStart()) * rate) / rate + renderer.showStart();
        if (onGrid <= renderer.showTime() || onGrid > renderer.showEnd()) continue;
        renderer.advanceTo(onGrid);
        const double cpuStart = processCpuMs();
        renderer.renderAt(onGrid);
        const Sample sample{onGrid, renderer.lastFrameSeconds() * 1000.0, processCpuMs() - cpuStart, std::nullopt};
        for (size_t s = 0; s < sectionCount; ++s)
            if (onGrid > sections[s].from && onGrid <= sections[s].to) {
                perSection[s].push_back(sample);
                if (timer) byFrame[timer->framesClosed() - 1] = {s, perSection[s].size() - 1};
            }
        if (timer && timer->latest()) {
            const auto found = byFrame.find(timer->latest()->frame);
            if (found != byFrame.end()) perSection[found->second.first][found->second.second].passes = timer->latest();
        }
    }
    return perSection;
}

// A row of the table against the whole-layer floor.
void printWholeRow(const std::string& label, const Figures& show, const Figures& whole) {
    std::printf("%-10s %6zu %11.1f %10.1f %9.1f %11.2f %10.2f\n", label.c_str(), whole.frames, whole.mean, whole.p95,
                whole.cpuMean, show.mean / whole.mean, show.p95 / whole.p95);
}

void printRow(const std::string& label, const Figures& show, const Figures& floor) {
    std::printf("%-10s %6zu %10.1f %9.1f %9.1f %11.1f %10.1f %9.1f\n", label.c_str(), show.frames, show.mean,
                show.p95, show.cpuMean, floor.mean, floor.p95, floor.cpuMean);
}

const char* verdict(bool ok) { return ok ? "within budget" : "OVER BUDGET"; }

// Mean per pass over the frames that have figures, and the mean rest of the frame (its
// wall time less the passes'); `cpu` picks the passes' process CPU time instead of wall.
struct PassMeans {
    size_t frames = 0;
    std::array<double, productionPassCount> ms{};
    double rest = 0;
};

PassMeans passMeansOf(const std::vector<Sample>& samples, bool cpu) {
    PassMeans m;
    for (const Sample& s : samples) {
        if (!s.passes) continue;
        ++m.frames;
        double sum = 0;
        for (size_t k = 0; k < productionPassCount; ++k) {
            const double v = cpu ? s.passes->cpuMs[k] : s.passes->ms[k];
            m.ms[k] += v;
            sum += v;
        }
        m.rest += (cpu ? s.cpuMs : s.wallMs) - sum;
    }
    if (m.frames == 0) return m;
    for (double& v : m.ms) v /= static_cast<double>(m.frames);
    m.rest /= static_cast<double>(m.frames);
    return m;
}

void printPassRow(const std::string& label, const PassMeans& show, const PassMeans& floor) {
    std::printf("%-11s", label.c_str());
    for (size_t k = 0; k < productionPassCount; ++k) std::printf(" %5.1f /%5.1f", show.ms[k], floor.ms[k]);
    std::printf(" %5.1f /%5.1f\n", show.rest, floor.rest);
}

// Colours of the passes in the chart, then of the rest of the frame.
constexpr const char* passColours[productionPassCount + 1] = {"#e4572e", "#f3a712", "#29335c", "#4a90d9",
                                                    "#669bbc", "#a8c686", "#bbbbbb"};

// The frame times across the show as an SVG chart: the show's frames as stacked bars (its
// passes, then the rest of the frame), the floor's frame times as a line over them, the
// whole-layer floor's as a dashed grey line, and the sections of the score marked. False
// when the file cannot be written.
bool writeChart(const std::string& path, const std::vector<Sample>& show, const std::vector<Sample>& floor,
                const std::vector<Sample>& wholeFloor, double every, int width, int height,
                const std::string& load) {
    std::ofstream out(path);
    if (!out) return false;
    const double chartW = 1000, chartH = 360, left = 50, top = 40, bottom = 70;
    double yMax = 10;
    for (const auto* set : {&show, &floor, &wholeFloor})
        for (const Sample& s : *set) yMax = std::max(yMax, s.wallMs);
    // About eight gridlines, at a round number of milliseconds apart.
    const double gridStep = std::max(10.0, std::ceil(yMax / 8.0 / 10.0) * 10.0);
    yMax = std::ceil(yMax / gridStep) * gridStep;
    const double t0 = sections[0].from, t1 = sections[sectionCount - 1].to;
    const auto x = [&](double t) { return left + (t - t0) / (t1 - t0) * chartW; };
    const auto y = [&](double ms) { return top + chartH - ms / yMax * chartH; };
    char buf[512];
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << left + chartW + 20 << "\" height=\""
        << top + chartH + bottom << "\" font-family=\"sans-serif\" font-size=\"11\">\n";
    out << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    std::snprintf(buf, sizeof buf,
                  "<text x=\"%g\" y=\"16\" font-size=\"13\">Frame time across the show at %dx%d (ms, update + "
                  "render to glFinish); load average %s</text>\n",
                  left, width, height, load.c_str());
    out << buf;
    for (double ms = 0; ms <= yMax; ms += gridStep) {
        std::snprintf(buf, sizeof buf,
                      "<line x1=\"%g\" x2=\"%g\" y1=\"%.1f\" y2=\"%.1f\" stroke=\"#eeeeee\"/><text x=\"%g\" "
                      "y=\"%.1f\" text-anchor=\"end\">%g</text>\n",
                      left, left + chartW, y(ms), y(ms), left - 4, y(ms) + 4, ms);
        out << buf;
    }
    const double barW = std::max(1.0, every / (t1 - t0) * chartW - 0.5);
    for (const Sample& s : show) {
        double base = 0;
        for (size_t k = 0; k <= productionPassCount; ++k) {
            double v = 0;
            if (k < productionPassCount) {
                v = s.passes ? s.passes->ms[k] : 0.0;
            } else {
                v = s.wallMs - base;
            }
            if (v <= 0) continue;
            std::snprintf(buf, sizeof buf, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"/>\n",
                          x(s.time) - barW / 2, y(base + v), barW, y(base) - y(base + v), passColours[k]);
            out << buf;
            base += v;
        }
    }
    out << "<polyline fill=\"none\" stroke=\"black\" stroke-width=\"1.5\" points=\"";
    for (const Sample& s : floor) out << x(s.time) << "," << y(s.wallMs) << " ";
    out << "\"/>\n";
    out << "<polyline fill=\"none\" stroke=\"#777777\" stroke-width=\"1.5\" stroke-dasharray=\"5,3\" points=\"";
    for (const Sample& s : wholeFloor) out << x(s.time) << "," << y(s.wallMs) << " ";
    out << "\"/>\n";
    for (size_t k = 0; k < sectionCount; ++k) {
        std::snprintf(buf, sizeof buf,
                      "<line x1=\"%.1f\" x2=\"%.1f\" y1=\"%g\" y2=\"%g\" stroke=\"#555555\" stroke-dasharray=\"3,3\"/>"
                      "<text x=\"%.1f\" y=\"%g\" text-anchor=\"middle\">%g</text>\n",
                      x(sections[k].from), x(sections[k].from), top, top + chartH, x(sections[k].from),
                      top + chartH + 14, sections[k].from);
        out << buf;
    }
    std::snprintf(buf, sizeof buf, "<text x=\"%g\" y=\"%g\" text-anchor=\"end\">%g s</text>\n", left + chartW,
                  top + chartH + 14, t1);
    out << buf;
    // Legend.
    double lx = left;
    const double ly = top + chartH + 34;
    for (size_t k = 0; k <= productionPassCount; ++k) {
        const char* name = k < productionPassCount ? passName(static_cast<Pass>(k)) : "rest of frame";
        std::snprintf(buf, sizeof buf,
                      "<rect x=\"%g\" y=\"%g\" width=\"12\" height=\"12\" fill=\"%s\"/><text x=\"%g\" y=\"%g\">show: "
                      "%s</text>\n",
                      lx, ly, passColours[k], lx + 16, ly + 10, name);
        out << buf;
        lx += 125;
    }
    std::snprintf(buf, sizeof buf,
                  "<line x1=\"%g\" x2=\"%g\" y1=\"%g\" y2=\"%g\" stroke=\"black\" stroke-width=\"1.5\"/><text x=\"%g\" "
                  "y=\"%g\">floor: whole frame</text>\n",
                  left, left + 20, ly + 28, ly + 28, left + 26, ly + 32);
    out << buf;
    std::snprintf(buf, sizeof buf,
                  "<line x1=\"%g\" x2=\"%g\" y1=\"%g\" y2=\"%g\" stroke=\"#777777\" stroke-width=\"1.5\" "
                  "stroke-dasharray=\"5,3\"/><text x=\"%g\" y=\"%g\">whole-layer floor: whole frame. Dashed "
                  "lines: sections of the score (show time, s)</text>\n",
                  left + 150, left + 170, ly + 28, ly + 28, left + 176, ly + 32);
    out << buf;
    out << "</svg>\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    showbench::Options options;
    const commandline::Outcome line = showbench::parseCommandLine(argc, argv, options);
    if (line.action != commandline::Outcome::Action::Run) return commandline::report(line, std::cout, std::cerr);
    const int width = options.width;
    const int height = options.height;
    const double every = options.every;
    const std::string& passes = options.passes;
    const std::string& chartPath = options.chartPath;
    const int rounds = options.rounds;
    // The chart is the user's file, relative to where the benchmark was started; finding the
    // data may change the working directory.
    std::error_code error;
    std::filesystem::path chartFile = std::filesystem::absolute(chartPath, error);
    if (error) chartFile = chartPath;
    if (!enterShowData()) return 1;
    if (!std::filesystem::is_directory("bench/show/floor")) {
        std::cerr << "show_bench: no bench/show/floor beside the data folder; run it from the repository root\n";
        return 1;
    }
    const std::string loadAtStart = benchstats::loadAverage();

    double constructionMs = 0.0;
    double startupMs = 0.0;
    // The show, the floor and the whole-layer floor, each in a production of its own built
    // from its own shader directory, one after the other in this process; their frames per
    // round.
    struct Production {
        const char* directory;
        bool limitLayerPasses;
    };
    const Production productions[] = {
        {"data\\shaders", true}, {"bench\\show\\floor", true}, {"bench\\show\\floor", false}};
    std::array<std::vector<PerSection>, std::size(productions)> runs;
    for (int round = 0; round < rounds; ++round) {
        for (size_t p = 0; p < std::size(productions); ++p) {
            const Production& production = productions[p];
            const auto startupBegin = std::chrono::steady_clock::now();
            const std::unique_ptr<Demo> opened = openOfflineShow("show_bench", width, height, production.directory);
            if (!opened) return 1;
            Demo& demo = *opened;
            demo.limitLayerPasses = production.limitLayerPasses;
            if (p == 0 && round == 0) {
                constructionMs = msSince(startupBegin);
                // The first frame of the show: its first step, rendered and presented.
                ShowRenderer first(demo);
                first.renderAt(first.showStart());
                startupMs = msSince(startupBegin);
            }
            std::optional<PassTimer> timer;
            if (passes != "off")
                timer.emplace(passes == "cpu" ? PassTimer::Method::FinishCpu : PassTimer::Method::TimerQueries);
            runs[p].push_back(timeShow(demo, every, timer ? &*timer : nullptr));
            if (rounds > 1)
                std::fprintf(stderr, "show_bench: round %d of %d: %s%s done\n", round + 1, rounds, production.directory,
                             production.limitLayerPasses ? "" : " (whole layers)");
        }
    }
    const PerSection show = pooled(runs[0]);
    const PerSection floor = pooled(runs[1]);
    const PerSection wholeFloor = pooled(runs[2]);
    const std::vector<Sample> allShow = allOf(show);
    const std::vector<Sample> allFloor = allOf(floor);
    const std::vector<Sample> allWhole = allOf(wholeFloor);

    std::printf("\nShow benchmark at %dx%d: a frame every %.3g s of show time, 30 simulation steps/s%s\n", width,
                height, every, rounds > 1 ? (", " + std::to_string(rounds) + " rounds pooled").c_str() : "");
    std::printf("Load average (1 min) at start: %s, at end: %s. Times in ms per update + render (to glFinish);\n",
                loadAtStart.c_str(), benchstats::loadAverage().c_str());
    std::printf("cpu = process CPU time per frame, all renderer threads.\n\n");
    std::printf("%-10s %6s %10s %9s %9s %11s %10s %9s\n", "section", "frames", "show mean", "show p95", "show cpu",
                "floor mean", "floor p95", "floor cpu");
    for (size_t s = 0; s < sectionCount; ++s) {
        char label[32];
        std::snprintf(label, sizeof label, "%g..%g", sections[s].from, sections[s].to);
        printRow(label, figuresOf(show[s]), figuresOf(floor[s]));
    }
    const Figures overall = figuresOf(allShow);
    const Figures overallFloor = figuresOf(allFloor);
    printRow("overall", overall, overallFloor);
    size_t heaviest = 0;
    for (size_t s = 0; s < sectionCount; ++s)
        if (figuresOf(show[s]).mean > figuresOf(show[heaviest]).mean) heaviest = s;
    const Figures heavyShow = figuresOf(show[heaviest]);
    const Figures heavyFloor = figuresOf(floor[heaviest]);
    std::printf("\nShow / floor: mean %.2f, p95 %.2f, cpu %.2f overall; heaviest section %g..%g: mean %.2f, p95 %.2f\n",
                overall.mean / overallFloor.mean, overall.p95 / overallFloor.p95, overall.cpuMean / overallFloor.cpuMean,
                sections[heaviest].from, sections[heaviest].to, heavyShow.mean / heavyFloor.mean,
                heavyShow.p95 / heavyFloor.p95);

    std::printf("\nAgainst the whole-layer floor (its scene passes clear and draw whole layers, as the pipeline did\n"
                "before it limited them to the part that is read):\n");
    std::printf("%-10s %6s %11s %10s %9s %11s %10s\n", "section", "frames", "floor mean", "floor p95", "floor cpu",
                "show/floor", "p95 ratio");
    for (size_t s = 0; s < sectionCount; ++s) {
        if (show[s].empty()) continue;  // a step longer than the section
        char label[32];
        std::snprintf(label, sizeof label, "%g..%g", sections[s].from, sections[s].to);
        printWholeRow(label, figuresOf(show[s]), figuresOf(wholeFloor[s]));
    }
    const Figures overallWhole = figuresOf(allWhole);
    printWholeRow("overall", overall, overallWhole);
    const Figures heavyWhole = figuresOf(wholeFloor[heaviest]);
    std::printf("\nShow / whole-layer floor: mean %.2f, p95 %.2f, cpu %.2f overall; heaviest section %g..%g: mean %.2f, "
                "p95 %.2f\n",
                overall.mean / overallWhole.mean, overall.p95 / overallWhole.p95, overall.cpuMean / overallWhole.cpuMean,
                sections[heaviest].from, sections[heaviest].to, heavyShow.mean / heavyWhole.mean,
                heavyShow.p95 / heavyWhole.p95);

    if (rounds > 1) {
        // A round's figures in section s, or overall for s = sectionCount.
        const auto figuresAt = [](const PerSection& round, size_t s) {
            return figuresOf(s < sectionCount ? round[s] : allOf(round));
        };
        // Median, lowest and highest over the rounds of the show's ratio to production p.
        const auto spread = [&](size_t p, size_t s, bool p95) {
            std::vector<double> r;
            for (int k = 0; k < rounds; ++k) {
                const Figures a = figuresAt(runs[0][k], s);
                const Figures b = figuresAt(runs[p][k], s);
                r.push_back(p95 ? a.p95 / b.p95 : a.mean / b.mean);
            }
            const benchstats::Spread ratio = benchstats::spreadOf(r);
            char cell[48];
            std::snprintf(cell, sizeof cell, "%.2f (%.2f-%.2f)", ratio.median, ratio.low, ratio.high);
            return std::string(cell);
        };
        std::printf("\nRatios over the %d rounds, median (lowest-highest):\n", rounds);
        std::printf("%-10s %-19s %-19s %-19s %-19s\n", "section", "show/floor mean", "p95", "show/whole mean", "p95");
        for (size_t s = 0; s <= sectionCount; ++s) {
            if (s < sectionCount && show[s].empty()) continue;
            char label[32];
            if (s < sectionCount)
                std::snprintf(label, sizeof label, "%g..%g", sections[s].from, sections[s].to);
            else
                std::snprintf(label, sizeof label, "overall");
            std::printf("%-10s %-19s %-19s %-19s %-19s\n", label, spread(1, s, false).c_str(), spread(1, s, true).c_str(),
                        spread(2, s, false).c_str(), spread(2, s, true).c_str());
        }
    }

    if (passes != "off") {
        std::printf("\nMean ms per pass, show / floor (%s); rest = the frame less its passes:\n",
                    passes == "cpu" ? "wall time to glFinish" : "GPU time from timer queries");
        std::printf("%-11s", "section");
        for (size_t k = 0; k < productionPassCount; ++k) std::printf(" %12s", passName(static_cast<Pass>(k)));
        std::printf(" %12s\n", "rest");
        for (size_t s = 0; s < sectionCount; ++s) {
            char label[32];
            std::snprintf(label, sizeof label, "%g..%g", sections[s].from, sections[s].to);
            printPassRow(label, passMeansOf(show[s], false), passMeansOf(floor[s], false));
        }
        printPassRow("overall", passMeansOf(allShow, false), passMeansOf(allFloor, false));
        if (passes == "cpu") printPassRow("overall cpu", passMeansOf(allShow, true), passMeansOf(allFloor, true));
        std::printf("against the whole-layer floor:\n");
        printPassRow("overall", passMeansOf(allShow, false), passMeansOf(allWhole, false));
        if (passes == "cpu") printPassRow("overall cpu", passMeansOf(allShow, true), passMeansOf(allWhole, true));
    }
    const std::string loadAtEnd = benchstats::loadAverage();
    // The chart shows the first round.
    if (writeChart(chartFile.string(), allOf(runs[0][0]), allOf(runs[1][0]), allOf(runs[2][0]), every, width, height, loadAtStart + " .. " + loadAtEnd)) {
        std::printf("\nChart: %s\n", chartPath.c_str());
    } else {
        std::cerr << "show_bench: cannot write the chart to " << chartPath << "\n";
    }

    std::printf("\nStart-up to the first presented frame: %.0f ms (construction %.0f ms, first frame %.0f ms)\n",
                startupMs, constructionMs, startupMs - constructionMs);
    std::printf("Budget: overall mean %.1f ms <= %.0f ms: %s; p95 %.1f ms <= %.0f ms: %s; start-up %.0f ms < %.0f ms: %s\n",
                overall.mean, budgetMeanMs, verdict(overall.mean <= budgetMeanMs), overall.p95, budgetP95Ms,
                verdict(overall.p95 <= budgetP95Ms), startupMs, budgetStartupMs, verdict(startupMs < budgetStartupMs));
    return 0;
}
