#pragma once

#include <QLocale>
#include <QString>
#include <memory>

#include "app/speaker.h"

class QTextToSpeech;

// Qt's text-to-speech (speech-dispatcher on Debian) as the player's voice.
class QtSpeaker : public Speaker {
  public:
    // The engine, or the reason there is none: no text-to-speech plugin, or
    // an engine that cannot start (no speech-dispatcher).
    static std::unique_ptr<QtSpeaker> Open(QString& whyNot);
    ~QtSpeaker() override;

    void Say(const QString& text, QLocale::Language language) override;
    void Stop() override;

  private:
    explicit QtSpeaker(std::unique_ptr<QTextToSpeech> engine);
    void UseVoiceFor(QLocale::Language language);

    std::unique_ptr<QTextToSpeech> engine_;
    QLocale defaultLocale_;
    // The engine starts with the system's default voice.
    QLocale::Language voiceLanguage_ = QLocale::AnyLanguage;
};
