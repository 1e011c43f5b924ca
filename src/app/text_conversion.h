#pragma once

#include <QString>
#include <string>
#include <string_view>

// UTF-8 text of the system as the widgets show it: every byte that does not
// belong to a valid UTF-8 sequence shows as "?".
QString ToDisplayText(std::string_view utf8);

// A widget's text in the system's UTF-8.
std::string FromDisplayText(const QString& text);
