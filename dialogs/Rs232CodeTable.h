#pragma once
#include <QString>

#include <cstdint>
#include <span>

// The content of the RS-232 help windows: the serial settings, the frame layout with worked
// examples built by the real frame code, and the tables of command and reply codes, as rich
// text in English or Chinese. Kept apart from the windows so the text can be checked alone.
namespace Rs232CodeTable {

enum class Language { English, Chinese };

struct CommandRow {
    std::uint8_t code;
    const char* name;
    const char* dataEn; // payload, PC to processor
    const char* dataZh;
    const char* replyEn; // what the processor answers
    const char* replyZh;
};

struct ReplyRow {
    std::uint8_t code;
    const char* name;
    const char* contentEn;
    const char* contentZh;
};

std::span<const CommandRow> commands();
std::span<const ReplyRow> replies();

// Bytes of a frame as upper-case hex pairs separated by blanks ("10 02 00 01 01 10 10 03 03").
QString hexLine(std::span<const std::uint8_t> bytes);

// The whole help text as HTML (tables, no external resources).
QString helpHtml(Language language);

} // namespace Rs232CodeTable
