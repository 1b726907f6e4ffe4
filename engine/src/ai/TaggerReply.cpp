#include "corvel/ai/TaggerReply.h"

#include "corvel/library/TagReply.h"

namespace corvel::ui
{
std::vector<corvel::library::TagAnswer> readTaggerReply(const juce::String& reply, int count,
                                                        const corvel::library::UserVocab& vocab)
{
    const std::string bytes = reply.toStdString();
    return corvel::library::readTagAnswers(bytes, count, vocab);
}

bool answerSaysAnything(const corvel::library::TagAnswer& a)
{
    return a.kind || a.bpm || a.root || a.scale || a.voicing || a.instrument || a.genre || a.genre2 || a.notes
           || ! a.style.empty();
}

int draftFieldsAnswered(const corvel::library::TagAnswer& a)
{
    return int(a.kind.has_value()) + int(a.bpm.has_value()) + int(a.root || a.scale) + int(a.instrument.has_value());
}
} // namespace corvel::ui
