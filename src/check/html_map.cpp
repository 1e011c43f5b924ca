/*
 * Builds the whole map page as one string: a content policy, the fixed style, header controls, a
 * stage holding each drawn part's SVG in a box placed by its own coordinates, the empty side
 * lists, a JSON data block and the fixed script. StoryData turns the check into per-dialog
 * messages and part numbers plus the lists of flagged dialogs, and ScriptSafeJson makes that JSON
 * fit inside a script element. The policy admits the inline script only by a SHA-256 hash of
 * kHtmlMapScript, so the script must be pasted unchanged, byte for byte, after that hash is taken.
 */
#include "check/html_map.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "check/html_map_page.h"
#include "check/terminal_text.h"

namespace {

// Each number is cast to qint64 because QJsonArray stores no unsigned 64-bit values.
QJsonArray Numbers(const std::vector<std::size_t>& numbers) {
    QJsonArray array;
    for (const std::size_t number : numbers) {
        array.append(static_cast<qint64>(number));
    }
    return array;
}

// What the page's script needs: each dialog's message and part (0 when it is
// not drawn), and the dialogs the lists name.
QJsonObject StoryData(const StoryCheck& check, const std::vector<std::vector<std::size_t>>& parts) {
    // Every index in parts must be below the dialog count, or partOf is written out of range.
    // Parts are numbered from 1 so that 0 can mean not drawn: parts {{0, 2}, {1}} give partOf [1,
    // 2, 1]. A dialog listed in two parts keeps the later one.
    const std::size_t count = check.dialogs.size();
    std::vector<std::size_t> partOf(count, 0);
    for (std::size_t part = 0; part < parts.size(); ++part) {
        for (const std::size_t at : parts[part]) {
            partOf[at] = part + 1;
        }
    }
    QJsonArray messages;
    std::vector<std::size_t> unreachable, trapped, errors;
    for (std::size_t at = 0; at < count; ++at) {
        messages.append(QString::fromStdString(TerminalText(check.dialogs[at].message)));
        // graph.reachable, graph.trapped and hasError are read by dialog index, so each needs at
        // least count entries.
        if (!check.graph.reachable[at]) {
            unreachable.push_back(at);
        }
        if (check.graph.trapped[at]) {
            trapped.push_back(at);
        }
        if (check.hasError[at]) {
            errors.push_back(at);
        }
    }
    return QJsonObject{{"messages", messages},
                       {"part", Numbers(partOf)},
                       {"parts", static_cast<qint64>(parts.size())},
                       {"unreachable", Numbers(unreachable)},
                       {"trapped", Numbers(trapped)},
                       {"errors", Numbers(errors)}};
}

// JSON that can stand inside a <script> element: no "<" can close it, and
// nothing in it reads as markup.
std::string ScriptSafeJson(const QJsonObject& data) {
    // The compact form keeps the string short. The escapes below turn only the characters listed,
    // leaving everything else as Qt wrote it.
    const std::string json = QJsonDocument(data).toJson(QJsonDocument::Compact).toStdString();
    std::string safe;
    safe.reserve(json.size());
    for (std::size_t at = 0; at < json.size(); ++at) {
        const char c = json[at];
        if (c == '<') {
            safe += "\\u003c";
        } else if (c == '>') {
            safe += "\\u003e";
        } else if (c == '&') {
            safe += "\\u0026";
        } else if (json.compare(at, 3, "\xE2\x80\xA8") == 0 ||
                   json.compare(at, 3, "\xE2\x80\xA9") == 0) {
            // U+2028 and U+2029, which older script parsers take as line ends.
            safe += json[at + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            // This skips the other two bytes of the three-byte sequence; the loop's own step moves
            // past the first.
            at += 2;
        } else {
            safe += c;
        }
    }
    return safe;
}

// A box placed in the stage, one pixel to a point of the drawing.
std::string Box(double x, double y, double width, double height) {
    // std::to_string writes six decimals, so 12.5 becomes "12.500000px". The script later reads
    // the stage's width and height back with parseFloat.
    return " style=\"left:" + std::to_string(x) + "px;top:" + std::to_string(y) +
           "px;width:" + std::to_string(width) + "px;height:" + std::to_string(height) + "px\"";
}

// The base64 SHA-256 of the script's exact bytes, the form a "sha256-" source in a content policy
// expects.
std::string ScriptHash(const char* script) {
    return QCryptographicHash::hash(QByteArray(script), QCryptographicHash::Sha256)
        .toBase64()
        .toStdString();
}

}  // namespace

std::string HtmlMapPage(const StoryCheck& check, const std::vector<std::vector<std::size_t>>& parts,
                        const MapDrawing& drawing) {
    // Only the page's own script may run, and the page may load nothing.
    const std::string policy =
        "default-src 'none'; style-src 'unsafe-inline'; script-src 'sha256-" +
        ScriptHash(kHtmlMapScript) + "'";
    std::string page;
    // Only a capacity hint: 64 bytes per dialog for the JSON, 16384 for the fixed markup, style
    // and script, and each part's SVG plus 128 for its wrapper. The string still grows if the
    // guess is short.
    std::size_t size = 64 * check.dialogs.size() + 16384;
    for (const DrawnPart& part : drawing.parts) {
        size += part.svg.size() + 128;
    }
    page.reserve(size);
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // The policy holds single quotes only, so it cannot end this double-quoted attribute.
    page += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + policy + "\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    page += "<title>Story map</title>\n<style>";
    page += kHtmlMapStyle;
    page +=
        "</style>\n</head>\n<body>\n"
        "<header>\n"
        "<input id=\"search\" type=\"search\" autocomplete=\"off\" "
        "placeholder=\"Dialog number or words of its message\" aria-label=\"Find a dialog\">\n"
        "<button id=\"zoom-in\" type=\"button\" title=\"Zoom in\">+</button>\n"
        "<button id=\"zoom-out\" type=\"button\" title=\"Zoom out\">&minus;</button>\n"
        "<button id=\"fit\" type=\"button\" title=\"The whole map\">Fit</button>\n"
        "<span id=\"status\" role=\"status\"></span>\n"
        "</header>\n<main>\n<div id=\"view\" tabindex=\"0\" aria-label=\"Story map\">";
    // The stage's box size is the drawing size the script uses for fitting and for working out the
    // visible area.
    page += "<div id=\"stage\"" + Box(0, 0, drawing.width, drawing.height) + ">\n";
    // Each part in a box of its own, which the browser skips while it is out
    // of sight.
    for (const DrawnPart& part : drawing.parts) {
        // The part's SVG goes in verbatim. The script finds dialogs in it by the ids "dialog<N>"
        // and parts by "part<N>".
        page += "<div class=\"part\"" + Box(part.x, part.y, part.width, part.height) + ">";
        page += part.svg;
        page += "</div>\n";
    }
    page +=
        "</div></div>\n<aside id=\"side\">\n"
        "<section><h2>Found</h2><ol id=\"results\"></ol></section>\n"
        "<section><h2>Unreachable</h2><ul id=\"unreachable\"></ul></section>\n"
        "<section><h2>Trapped</h2><ul id=\"trapped\"></ul></section>\n"
        "<section><h2>With errors</h2><ul id=\"errors\"></ul></section>\n"
        "<section><h2>Parts</h2><ul id=\"index\"></ul></section>\n"
        "</aside>\n</main>\n<script type=\"application/json\" id=\"story-data\">";
    // A script of type application/json is never run, so script-src does not cover it. The page's
    // script reads it through textContent.
    page += ScriptSafeJson(StoryData(check, parts));
    page += "</script>\n<script>";
    // The hash is computed from this same constant at run time, so a change to the script keeps
    // matching the policy without other edits.
    page += kHtmlMapScript;
    page += "</script>\n</body>\n</html>\n";
    return page;
}
