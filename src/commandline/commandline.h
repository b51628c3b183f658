#pragma once
// The one way every command line of the project (the editor and the tools) behaves, on
// top of CLI11:
//   --help or -h   the usage on standard output, exit status 0;
//   a bad line     one line "<program>: <what is wrong>" and then the usage on standard
//                  error, exit status 2 (unknown option, missing or extra argument, an
//                  option given twice, a value that does not read or is out of range).
// Values that need more than CLI11's own checks (a size, a time within the show) are
// taken as text, read with the functions here after parsing, and refused with `refuse`,
// so every refusal names the option and the value at fault.
//
// GL-free and header-only: the synthesizer uses it without linking the engine.

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace commandline {

inline constexpr int exitHelp = 0;
inline constexpr int exitBadCommandLine = 2;

// What a command line asks for.
struct Outcome {
    enum class Action {
        Run,    // go ahead with the values the options were bound to
        Help,   // print `usage` on standard output, exit with exitHelp
        Error,  // print `error` and `usage` on standard error, exit with exitBadCommandLine
    };
    Action action = Action::Run;
    // "<program>: <what is wrong>", one line without its line feed; empty unless Error.
    std::string error;
    // The usage text, several lines ending with a line feed; always set.
    std::string usage;
};

namespace detail {

// CLI11 explanations may span lines; a refusal is one line.
inline std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace detail

// An Error outcome for `app` with `problem` (one line, without the program's name).
inline Outcome refuse(const CLI::App& app, const std::string& problem) {
    return {Outcome::Action::Error, app.get_name() + ": " + detail::oneLine(problem), app.help()};
}

// Parses `argv` (argv[0], the program's path, is skipped) into the options of `app`; their
// bound variables hold the values when the outcome is Run. Never throws, never prints.
inline Outcome parse(CLI::App& app, int argc, const char* const* argv) {
    // CLI11 takes the arguments last first.
    std::vector<std::string> args;
    for (int i = argc - 1; i >= 1; --i) args.emplace_back(argv[i]);
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp&) {
        return {Outcome::Action::Help, {}, app.help()};
    } catch (const CLI::ParseError& error) {
        return refuse(app, error.what());
    }
    return {Outcome::Action::Run, {}, app.help()};
}

// Prints what `outcome` asks for and returns the process's exit status: Help prints the
// usage on `out` (exitHelp); Error prints the error line and the usage on `err`
// (exitBadCommandLine); Run prints nothing and returns 0.
inline int report(const Outcome& outcome, std::ostream& out, std::ostream& err) {
    switch (outcome.action) {
        case Outcome::Action::Help:
            out << outcome.usage;
            return exitHelp;
        case Outcome::Action::Error:
            err << outcome.error << "\n" << outcome.usage;
            return exitBadCommandLine;
        case Outcome::Action::Run:
            break;
    }
    return 0;
}

// Reads "WxH" (two whole decimal numbers joined by 'x', nothing else) with each side in
// [minSide, maxSide]. Returns what is wrong, or an empty string on success; `width` and
// `height` are only meaningful on success.
inline std::string parseSize(const std::string& text, int minSide, int maxSide, int& width, int& height) {
    const auto whole = [](const std::string& part, int& value) {
        const char* end = part.data() + part.size();
        const auto [stop, error] = std::from_chars(part.data(), end, value);
        return !part.empty() && error == std::errc() && stop == end;
    };
    const std::string::size_type cross = text.find('x');
    if (cross == std::string::npos || !whole(text.substr(0, cross), width) || !whole(text.substr(cross + 1), height))
        return "expected WIDTHxHEIGHT, for instance 1280x720";
    if (width < minSide || height < minSide || width > maxSide || height > maxSide)
        return "each side must lie between " + std::to_string(minSide) + " and " + std::to_string(maxSide);
    return {};
}

// Reads a finite decimal number (a sign, digits, a point, an exponent; nothing else may
// follow). False when the text is not one.
inline bool parseNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    // from_chars takes no leading '+'; a number may well be written with one.
    const char* start = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    if (start == end || (*start == '-' && start != text.data())) return false;
    const auto [stop, error] = std::from_chars(start, end, value, std::chars_format::general);
    return error == std::errc() && stop == end && std::isfinite(value);
}

// A number as the usages and the errors show it (a default, a range's ends).
inline std::string numberText(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace commandline
