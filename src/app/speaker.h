#pragma once

#include <QLocale>
#include <QString>

// A voice that reads text aloud and can be cut short.
class Speaker {
  public:
    virtual ~Speaker() = default;
    // Starts reading text in a voice for language (QLocale::AnyLanguage: the
    // system's default voice); returns at once.
    virtual void Say(const QString& text, QLocale::Language language) = 0;
    // Stops what is being read, if anything.
    virtual void Stop() = 0;
};
