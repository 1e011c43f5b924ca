/*
 * Wraps one Qt text-to-speech engine as a Speaker, switching its voice to the requested language
 * only when that language changes between calls.
 */
#include "app/qt_speaker.h"

#include <QTextToSpeech>

std::unique_ptr<QtSpeaker> QtSpeaker::Open(QString& whyNot) {
    // Without any engine plugin, no engine object is made at all.
    if (QTextToSpeech::availableEngines().isEmpty()) {
        whyNot = QStringLiteral("no text-to-speech engine is installed");
        return nullptr;
    }
    auto engine = std::make_unique<QTextToSpeech>();
    // An engine that failed to start reports the Error state right after construction; a generic
    // reason stands in when it gives no text.
    if (engine->state() == QTextToSpeech::Error) {
        whyNot = engine->errorString().isEmpty() ? QStringLiteral("the speech engine did not start")
                                                 : engine->errorString();
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<QtSpeaker>(new QtSpeaker(std::move(engine)));
}

QtSpeaker::QtSpeaker(std::unique_ptr<QTextToSpeech> engine) : engine_(std::move(engine)) {
    // Under the C locale the engine picks the first voice of a language Qt
    // does not know (with speech-dispatcher's espeak-ng: Bishnupriya
    // Manipuri); C's own texts are English.
    if (engine_->locale().language() == QLocale::C) {
        engine_->setLocale(QLocale(QLocale::English));
    }
    // Recorded after the C-locale correction, so AnyLanguage returns to English rather than to the
    // C locale's voice.
    defaultLocale_ = engine_->locale();
}

QtSpeaker::~QtSpeaker() = default;

void QtSpeaker::Say(const QString& text, QLocale::Language language) {
    UseVoiceFor(language);
    engine_->say(text);
}

void QtSpeaker::Stop() {
    engine_->stop(QTextToSpeech::BoundaryHint::Immediate);
}

void QtSpeaker::UseVoiceFor(QLocale::Language language) {
    // Skips setLocale when the language is unchanged, so successive Says in one language do not
    // reset the engine.
    if (voiceLanguage_ == language) {
        return;
    }
    voiceLanguage_ = language;
    QLocale chosen = defaultLocale_;
    if (language != QLocale::AnyLanguage) {
        // The first available locale of that language, in the engine's order, is chosen; with
        // none, the default voice is kept.
        for (const QLocale& locale : engine_->availableLocales()) {
            if (locale.language() == language) {
                chosen = locale;
                break;
            }
        }
    }
    engine_->setLocale(chosen);
}
