/*
 * Recognises a section name that looks meant as a dialog header but is not read as one, and gives
 * the number it likely meant with one reason. It trims outer blanks and drops inner ones. It then
 * splits the rest into a run of letters, an optional sign, digits and a tail of at most two bytes.
 * The name is accepted only when the letters are within two edits of "dialog" and the number fits
 * below the int32 maximum. The reason names the first difference found, in a fixed order.
 */
#include "check/misnamed_dialog.h"

#include <limits>

#include "check/name_distance.h"
#include "story/ini_document.h"
#include "story/story_loader.h"

namespace {

constexpr std::string_view kDialogWord = "dialog";
// "dialgo", "dialogue" and "dilaog" are near; "dial" and "dig" are not.
constexpr std::size_t kNearSpelling = 2;
// "dialog5a" is meant as dialog 5; "dialog5 notes" is no dialog at all.
constexpr std::size_t kLongestTail = 2;

bool IsBlank(char c) {
    // Spaces and control bytes count as blanks; bytes 0x80 and above do not, because of the
    // unsigned cast.
    return static_cast<unsigned char>(c) <= 0x20;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::optional<MisnamedDialog> MeantDialogOf(std::string_view sectionName) {
    // A name the reader already takes as a dialog is not misnamed.
    if (DialogNumberOf(sectionName)) {
        return std::nullopt;
    }
    std::size_t begin = 0;
    std::size_t end = sectionName.size();
    while (begin < end && IsBlank(sectionName[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(sectionName[end - 1])) {
        --end;
    }
    const bool blankOutside = begin != 0 || end != sectionName.size();
    // The name with its blanks left out.
    std::string packed;
    for (std::size_t at = begin; at < end; ++at) {
        if (!IsBlank(sectionName[at])) {
            packed += sectionName[at];
        }
    }
    // The sizes differ exactly when blanks stood between the first and last non-blank bytes.
    const bool blankInside = packed.size() != end - begin;
    std::size_t at = 0;
    while (at < packed.size() && IsAsciiLetter(packed[at])) {
        ++at;
    }
    const std::string_view word = std::string_view(packed).substr(0, at);
    const bool sign = at < packed.size() && (packed[at] == '+' || packed[at] == '-');
    if (sign) {
        ++at;
    }
    const std::size_t digitsAt = at;
    while (at < packed.size() && IsDigit(packed[at])) {
        ++at;
    }
    const std::string_view digits = std::string_view(packed).substr(digitsAt, at - digitsAt);
    const std::string_view tail = std::string_view(packed).substr(at);
    // Example: "dialog5 notes" packs to "dialog5notes", whose tail "notes" is longer than two, so
    // nothing is returned. "dig7" is refused because "dig" is 3 edits from "dialog".
    if (digits.empty() || tail.size() > kLongestTail ||
        FoldedDistance(word, kDialogWord) > kNearSpelling) {
        return std::nullopt;
    }
    // Leading zeros are cut so the length test counts significant digits: "dialog007" gives "7",
    // and "dialog000" gives "0".
    const std::size_t significant = digits.find_first_not_of('0');
    const std::string_view number =
        significant == std::string_view::npos ? std::string_view("0") : digits.substr(significant);
    // More than ten digits is refused before std::stoll sees it, so the conversion cannot
    // overflow. The int32 maximum itself is refused too, because the test is >=.
    if (number.size() > 10 ||
        std::stoll(std::string(number)) >= std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    MisnamedDialog meant;
    meant.number = static_cast<std::int32_t>(std::stoll(std::string(number)));
    // The checks run in this order, so a name with several differences gets the first. "[
    // dialog+04 ]" is reported for its outer blanks.
    if (!IniNamesMatch(word, kDialogWord)) {
        meant.reason = "a dialog section is named dialog and its number";
    } else if (blankOutside) {
        meant.reason = "blanks inside the brackets belong to the name";
    } else if (blankInside) {
        meant.reason = "no blank may stand between dialog and its number";
    } else if (sign) {
        meant.reason = "a dialog number has no sign";
    } else if (number.size() != digits.size()) {
        meant.reason = "a dialog number has no leading zeros";
    } else {
        // At this point the remaining difference is the tail of one or two bytes after the digits.
        meant.reason = "nothing may follow the number";
    }
    return meant;
}
