#include "corvel/ai/AiSettings.h"

#include "corvel/ai/KeyStore.h"
#include "corvel/io/AppData.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/io/TextFiles.h"
#include "corvel/project/SettingsFile.h"

namespace corvel::ui
{
namespace
{
constexpr AiProvider kProviders[] = { AiProvider::openAI, AiProvider::anthropic, AiProvider::gemini };

bool isKnown(AiProvider p) { return (int) p >= 0 && (int) p < kProviderCount; }

juce::String entry(AiProvider p, const char* suffix) { return juce::String(providerId(p)) + suffix; }

/** The parsed ai.json when it is a file holding a JSON object; void otherwise. */
juce::var readAiJson()
{
    const auto file = aiSettingsFile();
    return file.getFullPathName().isEmpty() ? juce::var() : project::readSettingsFile(file);
}

project::SettingsFields fieldsOf(const juce::var& root) { return { root, aiSettingsFile().getFullPathName() }; }

/** Only a text is a key: anything else would be sealed as its printed form. */
juce::String legacyKeyIn(const juce::var& root, AiProvider p)
{
    return fieldsOf(root).text(entry(p, "_key").toRawUTF8(), {}).trim();
}
} // namespace

juce::File aiSettingsFile()
{
    const auto folder = appDataFolder();
    return folder.getFullPathName().isEmpty() ? juce::File() : folder.getChildFile("ai.json");
}

AiSettings::AiSettings() { load(); }

void AiSettings::load()
{
    const auto root = readAiJson();
    if (! root.isObject())
        return;

    const auto fields = fieldsOf(root);
    const auto chosen = fields.text("provider", "openai");
    for (auto p : kProviders)
        if (chosen == providerId(p))
            provider = p;

    bool keyAsModel = false;
    const auto modelOrNone = [&keyAsModel](const juce::String& name) {
        if (! looksLikeApiKey(name))
            return name;
        keyAsModel = true;
        return juce::String();
    };
    for (auto p : kProviders)
    {
        // Older files kept one model per provider; it serves as the tagger's until rewritten.
        const auto older = fields.text(entry(p, "_model").toRawUTF8(), "");
        models[(size_t) modelSlot(p, Job::tagger)]
            = modelOrNone(fields.text(entry(p, "_tagger_model").toRawUTF8(), older));
        models[(size_t) modelSlot(p, Job::producer)]
            = modelOrNone(fields.text(entry(p, "_producer_model").toRawUTF8(), ""));
    }
    avoidRepeats = fields.flag("avoid_repeats", false);
    if (keyAsModel)
    {
        // A key typed into a model field by an earlier version sits there in the clear.
        save();
        corvel::diagnostics::log("ai settings: a model name that was an API key is no longer kept in ai.json");
    }
}

void AiSettings::save()
{
    auto* o = new juce::DynamicObject();
    juce::var record(o);
    o->setProperty("provider", providerId(provider));
    for (auto p : kProviders)
    {
        o->setProperty(entry(p, "_tagger_model"), models[(size_t) modelSlot(p, Job::tagger)]);
        o->setProperty(entry(p, "_producer_model"), models[(size_t) modelSlot(p, Job::producer)]);
    }
    o->setProperty("avoid_repeats", avoidRepeats);

    // A plain-text key of an older file stays only while it has not reached the key store.
    const auto old = readAiJson();
    if (old.isObject())
        for (auto p : kProviders)
        {
            const auto i = (size_t) p;
            if ((! keyFetched[i] || legacyKeyUnmoved[i]) && legacyKeyIn(old, p).isNotEmpty())
                o->setProperty(entry(p, "_key"), old.getProperty(entry(p, "_key"), {}));
        }

    const auto file = aiSettingsFile();
    if (file.getFullPathName().isEmpty())
        return;
    if (io::writeTextReplacing(file, io::toCrlf(juce::JSON::toString(record))) && ! file.hasWriteAccess())
        file.setReadOnly(false);
}

void AiSettings::ensureKey(AiProvider p)
{
    if (! isKnown(p))
        return;
    const auto i = (size_t) p;
    if (keyFetched[i])
        return;
    keyFetched[i] = true;

    keys[i] = readKey(providerId(p));
    if (keys[i].isNotEmpty())
        return;

    const auto legacy = legacyKeyIn(readAiJson(), p);
    if (legacy.isEmpty())
        return;
    keys[i] = legacy;
    legacyKeyUnmoved[i] = ! writeKey(providerId(p), legacy);
    if (! legacyKeyUnmoved[i])
        save();
}

juce::String AiSettings::key(AiProvider p)
{
    ensureKey(p);
    return isKnown(p) ? keys[(size_t) p] : juce::String();
}

bool AiSettings::setKey(AiProvider p, const juce::String& newKey)
{
    if (! isKnown(p))
        return false;
    const auto i = (size_t) p;
    const auto clean = cleanKey(newKey);
    if (keyFetched[i] && keys[i] == clean)
        return true;

    keys[i] = clean;
    keyFetched[i] = true;
    const bool stored = writeKey(providerId(p), clean);
    // While the store refuses keys, an older file's key is the only copy on disk: keep it.
    legacyKeyUnmoved[i] = ! stored;
    save();
    return stored;
}

juce::String AiSettings::model(Job job) const
{
    if (! isKnown(provider))
        return {};
    const auto stored = models[(size_t) modelSlot(provider, job)].trim();
    if (stored.isEmpty() || ! isUsableModelId(stored))
        return defaultModel(provider, job);
    return stored;
}

bool AiSettings::setModel(Job job, const juce::String& name)
{
    if (! isKnown(provider) || looksLikeApiKey(name))
        return false;
    const auto trimmed = name.trim();
    models[(size_t) modelSlot(provider, job)] = trimmed == defaultModel(provider, job) ? juce::String() : trimmed;
    save();
    return true;
}

void AiSettings::setProvider(AiProvider p)
{
    if (! isKnown(p))
        return;
    provider = p;
    save();
}

void AiSettings::setAvoidRepeats(bool on)
{
    avoidRepeats = on;
    save();
}

bool AiSettings::hasKey()
{
    ensureKey(provider);
    return isKnown(provider) && keys[(size_t) provider].trim().isNotEmpty();
}

bool AiSettings::keyLeftInAiJson(AiProvider p) const { return isKnown(p) && legacyKeyUnmoved[(size_t) p]; }

void migrateLegacyKeys()
{
    const auto root = readAiJson();
    if (! root.isObject())
        return;
    bool anyKey = false;
    for (auto p : kProviders)
        anyKey = anyKey || legacyKeyIn(root, p).isNotEmpty();
    if (! anyKey)
        return;

    AiSettings settings;
    for (auto p : kProviders)
    {
        settings.ensureKey(p);
        if (settings.keyLeftInAiJson(p))
            corvel::diagnostics::log(
                juce::String("ai settings: the ") + providerName(p)
                + " key in ai.json could not be sealed into the key store; it stays there until it can");
    }
    // A provider whose key the store already held saved nothing above: its old entry goes now.
    settings.save();
}
} // namespace corvel::ui
