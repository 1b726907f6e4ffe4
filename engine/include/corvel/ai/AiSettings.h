#pragma once
// What the musician chose for the AI features, kept in "ai.json" in the app-data folder: the
// provider, each provider's model per job and the avoid-repeats switch. Keys live in the key
// store; ai.json holds one only when an older version wrote it, and it is moved out from there.

#include "corvel/ai/KeyChecks.h"
#include "corvel/ai/ModelCatalogue.h"
#include "corvel/ai/Providers.h"

#include <array>

namespace corvel::ui
{
class AiSettings
{
public:
    /** OpenAI, default models, no keys fetched, avoid-repeats off; then loaded from ai.json. */
    AiSettings();

    /** Reads ai.json; a missing, unreadable or malformed file leaves the record as it is. A model
        name that looks like an API key is read as none and dropped from the file at once. */
    void load();

    /** Writes the whole record to ai.json (CR LF). Reports nothing. */
    void save();

    /** Fetches the provider's key once per record: from the key store, else from an older ai.json,
        in which case it moves into the key store. */
    void ensureKey(AiProvider provider);

    juce::String key(AiProvider provider);

    /** Cleans and stores a key (empty removes it); false when the key store refused it. */
    bool setKey(AiProvider provider, const juce::String& key);

    /** The current provider's model for the job, or its default. */
    juce::String model(Job job) const;
    /** Stores the trimmed name (the default as none) and saves; false, storing nothing, for a
        name that looks like an API key. */
    bool setModel(Job job, const juce::String& name);

    void setProvider(AiProvider provider);
    void setAvoidRepeats(bool on);

    /** Whether the current provider has a key (fetched first). */
    bool hasKey();

    /** The provider's key came from an older ai.json and the key store refused it, so it stays
        there in the clear. */
    bool keyLeftInAiJson(AiProvider provider) const;

    AiProvider provider = AiProvider::openAI;
    std::array<juce::String, 2 * kProviderCount> models;
    std::array<juce::String, kProviderCount> keys;
    std::array<bool, kProviderCount> keyFetched{};
    bool avoidRepeats = false;

private:
    // A key taken from an older ai.json that the key store refused: its entry there is carried over
    // at every save, so it is not lost, until the key store takes a key for that provider.
    std::array<bool, kProviderCount> legacyKeyUnmoved{};
};

/** appDataFolder()/"ai.json". */
juce::File aiSettingsFile();

/** Moves plain-text keys of an older ai.json into the key store, and drops those the key store
    already holds a key for. A key the store refuses stays in ai.json, with a line in the
    diagnostics log naming its provider (never the key). Run once at start-up, by the main
    window; does nothing when ai.json holds no key. */
void migrateLegacyKeys();
} // namespace corvel::ui
