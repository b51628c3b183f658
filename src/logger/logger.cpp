#include "logger/logger.h"

#include <ctime>
#include <iostream>

#include "platform/platform.h"

uint32_t locationWidth = 0;

namespace {

struct LevelStyle {
    const char* tag;
    const std::string* tagColor;
    const std::string* messageColor;
};

const LevelStyle* styleOf(int32_t level) {
    static const LevelStyle styles[] = {
        {"DEBUG  ", &LogColor::BrightBlack, &LogColor::BrightBlack},
        {"VERBOSE", &LogColor::BrightWhite, &LogColor::Reset},
        {"INFO   ", &LogColor::BrightWhite, &LogColor::Reset},
        {"WARNING", &LogColor::BrightYellow, &LogColor::Yellow},
        {"ERROR  ", &LogColor::BrightRed, &LogColor::Red},
    };
    if (level < 0 || level > 4) return nullptr;
    return &styles[level];
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string Logger::shortFileName(const std::string& file) {
    size_t last = file.find_last_of("\\/");
    if (last == std::string::npos) return file;
    // Keep the directory before the last separator too.
    size_t start = last;
    while (start > 0 && !isSeparator(file[start - 1])) --start;
    return file.substr(start);
}

Logger::Logger(const char* function, const char* file, int32_t line, int32_t level) {
    if (locationWidth == 0) {
        if (!prepareConsole()) {
            std::cerr << "Warning: Logger could not enable Virtual Terminal mode." << std::endl;
        }
        locationWidth = 1;
    }

    std::tm local = localTime(std::time(nullptr));
    char stamp[26];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    *this << stamp << ": ";

    const LevelStyle* style = styleOf(level);
    if (style) *this << *style->tagColor << style->tag << LogColor::Reset;

    if (level == static_cast<int32_t>(LogLevel::Debug)) {
        std::ostringstream location;
        location << " (" << function << "():" << shortFileName(file) << ":" << line << ")";
        std::string text = location.str();
        if (text.size() > locationWidth) locationWidth = static_cast<uint32_t>(text.size());
        text.append(locationWidth - text.size(), ' ');
        *this << LogColor::Blue << text << LogColor::Reset;
    }

    *this << ' ';
    if (style) *this << *style->messageColor;
}

Logger::~Logger() {
    std::string text = str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    std::cerr << text << LogColor::Reset << std::endl;
}
