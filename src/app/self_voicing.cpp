/*
 * Reads replies aloud through a Speaker, in a voice chosen from the reply's letters, and silences
 * it when a key is pressed in a watched object. Read stops the current speech before starting the
 * next one. The filter installed by StopOnKeysOf stops speech without taking the key.
 */
#include "app/self_voicing.h"

#include <QEvent>

QLocale::Language LanguageOfText(const QString& text) {
    int latin = 0;
    int cyrillic = 0;
    int greek = 0;
    for (const uint c : text.toUcs4()) {
        switch (QChar::script(c)) {
            case QChar::Script_Latin:
                ++latin;
                break;
            case QChar::Script_Cyrillic:
                ++cyrillic;
                break;
            case QChar::Script_Greek:
                ++greek;
                break;
            default:
                break;
        }
    }
    // Ties between Cyrillic and Greek go to Russian when Cyrillic outnumbers Latin: 3 Cyrillic, 3
    // Greek and 1 Latin gives Russian. Equal Cyrillic and Latin, as 2 and 2, gives AnyLanguage.
    if (cyrillic > latin && cyrillic >= greek) {
        return QLocale::Russian;
    }
    if (greek > latin && greek > cyrillic) {
        return QLocale::Greek;
    }
    return QLocale::AnyLanguage;
}

SelfVoicing::SelfVoicing(Speaker& speaker, QObject* parent) : QObject(parent), speaker_(speaker) {}

void SelfVoicing::Read(const QString& reply) {
    speaker_.Stop();
    speaker_.Say(reply, LanguageOfText(reply));
}

void SelfVoicing::StopOnKeysOf(QObject& input) {
    input.installEventFilter(this);
}

bool SelfVoicing::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        speaker_.Stop();
    }
    // The base filter returns false here, so the key still reaches the input after speech stops.
    return QObject::eventFilter(watched, event);
}
