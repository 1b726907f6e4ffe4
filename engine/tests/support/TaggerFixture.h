#pragma once
// What the tagger's tests share: folders of small WAV files, an OpenAI-shaped fake provider on
// loopback, a key in the settings, and the waits (WaitUntil.h).

#include "FakeModelServer.h"
#include "TempAppData.h"
#include "TempFolder.h"
#include "TestWav.h"
#include "WaitUntil.h"

#include "corvel/ai/AiSettings.h"
#include "corvel/io/Diagnostics.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace corvel::test
{
inline const juce::String kTaggerKey = "sk-proj-Tg7wErTyUiOpAsDfGhJkLzXcVbNm1234567890";

/** `count` files "f0000.wav" ... of a tenth of a second each, made once per folder name. */
inline juce::File wavFolder(const juce::String& name, int count)
{
    struct Root
    {
        juce::File folder = makeTempFolder("corvel-tagger");
        ~Root() { folder.deleteRecursively(); }
    };
    static Root root;
    const juce::File folder = root.folder.getChildFile(name);
    if (folder.isDirectory())
        return folder;
    folder.createDirectory();
    const juce::File first = folder.getChildFile("f0000.wav");
    writeSineWav(first, 48000.0, 1, 4800);
    juce::MemoryBlock bytes;
    first.loadFileAsData(bytes);
    for (int i = 1; i < count; ++i)
        folder.getChildFile("f" + juce::String(i).paddedLeft('0', 4) + ".wav")
            .replaceWithData(bytes.getData(), bytes.getSize());
    return folder;
}

/** The batch a request carries: the file number of its first file over 60. */
inline int batchOf(const RecordedRequest& request)
{
    for (int b = 0; b < 40; ++b)
        if (request.body.contains("f" + juce::String(b * 60).paddedLeft('0', 4)))
            return b;
    return -1;
}

/** An OpenAI answer whose text is `text`. */
inline ScriptedReply modelText(const juce::String& text)
{
    ScriptedReply r;
    r.body = R"({"choices":[{"index":0,"message":{"role":"assistant","content":)" + juce::JSON::toString(text) + "}}]}";
    return r;
}

/** A reply answering files 1 .. answered with a genre. */
inline ScriptedReply genreAnswers(int answered, const char* genre = "house")
{
    juce::StringArray items;
    for (int n = 1; n <= answered; ++n)
        items.add("{\"n\":" + juce::String(n) + ",\"g\":\"" + genre + "\"}");
    return modelText("[" + items.joinIntoString(",") + "]");
}

inline ScriptedReply status(int code, const juce::String& body = "{\"error\":{\"message\":\"busy\"}}",
                            juce::StringArray headers = {})
{
    ScriptedReply r;
    r.status = code;
    r.body = body;
    r.headers = std::move(headers);
    return r;
}

/** The log's lines (without their time) that begin with `prefix`. */
inline juce::StringArray logLines(const juce::String& prefix)
{
    juce::StringArray lines, out;
    lines.addLines(diagnostics::readAll());
    for (const auto& line : lines)
    {
        const auto text = line.fromFirstOccurrenceOf("  ", false, false);
        if (text.startsWith(prefix))
            out.add(text);
    }
    return out;
}

class TaggerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.provider = ui::AiProvider::openAI;
        settings.keys[0] = kTaggerKey;
        settings.keyFetched[0] = true;
    }

    void serve(FakeModelServer::Script script)
    {
        server = std::make_unique<FakeModelServer>(std::move(script));
        ASSERT_TRUE(hooks.pointAt(server->baseAddress()));
    }

    TempAppData dir;
    ModelCallHooks hooks{ dir.home().getChildFile("exchange.dump") };
    ui::AiSettings settings;
    std::unique_ptr<FakeModelServer> server;
};
} // namespace corvel::test
