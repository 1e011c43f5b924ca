#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

#include "app/speaker.h"

// The language a reply is written in, as far as its letters tell: Cyrillic
// is read as Russian and Greek as Greek; anything else as the system's
// default (QLocale::AnyLanguage).
QLocale::Language LanguageOfText(const QString& text);

// quillmere --speak: reads each reply aloud, a new one cutting off the old,
// and stops reading at any key pressed in the input line, as screen readers
// do.
class SelfVoicing : public QObject {
    Q_OBJECT
  public:
    explicit SelfVoicing(Speaker& speaker, QObject* parent = nullptr);

    void Read(const QString& reply);
    // Any key pressed in input stops the reading.
    void StopOnKeysOf(QObject& input);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Speaker& speaker_;
};
