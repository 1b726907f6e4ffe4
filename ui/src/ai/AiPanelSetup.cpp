// The AI tab's setup section: provider, models, the key field and the one-time unlock.
#include "corvel/ui/ai/AiPanel.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/ui/ai/LocalAuth.h"
#include "corvel/ui/widgets/Theme.h"

namespace corvel::ui
{
namespace
{
constexpr juce::uint32 kAmber = 0xFFF3AC49, kRed = 0xFFED5A6D, kLabel = 0xFF938AAD;

AiProvider asProvider(int p) { return static_cast<AiProvider>(p); }
} // namespace

void AiPanel::lightProvider(int p)
{
    for (int i = 0; i < kProviderCount; ++i)
        providerButtons[i]->setLit(i == p);
}

void AiPanel::loadKeyField(int p)
{
    keyLoaded = true;
    keyFieldProvider = p;
    aiSettings.ensureKey(asProvider(p));
    keyField.setText(aiSettings.key(asProvider(p)), false);
}

void AiPanel::loadModelFields()
{
    tagModelField.setText(aiSettings.model(Job::tagger), false);
    aiModelField.setText(aiSettings.model(Job::producer), false);
}

void AiPanel::selectProvider(int p)
{
    if (keyLoaded)
        commitKey(); // a key typed for the old provider is kept
    aiSettings.setProvider(asProvider(p));
    lightProvider(p);
    loadKeyField(p);
    loadModelFields();
    updateRunState();
    repaint();
}

juce::PopupMenu AiPanel::modelMenu(Job job)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&look);
    const auto choices = modelCatalogue(aiSettings.provider);
    const auto current = fieldFor(job).getText().trim();
    const auto sep = juce::String::fromUTF8("  ·  ");
    for (int i = 0; i < choices.size(); ++i)
    {
        const auto& choice = choices.getReference(i);
        juce::String text = juce::String(choice.id) + sep + juce::String::fromUTF8(choice.label);
        if (choice.needsIdCheck)
            text << sep << "needs ID check";
        menu.addItem(i + 1, text, true, current == choice.id);
    }
    return menu;
}

void AiPanel::modelPicked(Job job, int r)
{
    const auto choices = modelCatalogue(aiSettings.provider);
    if (r < 1 || r > choices.size())
        return;
    const juce::String id = choices.getReference(r - 1).id;
    fieldFor(job).setText(id, false);
    aiSettings.setModel(job, id);
    repaint();
}

void AiPanel::pickModel(Job job)
{
    if (modelCatalogue(aiSettings.provider).isEmpty())
        return;
    juce::Component::SafePointer<AiPanel> safe(this);
    modelMenu(job).showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&pickFor(job)), [safe, job](int r) {
        if (safe != nullptr)
            safe->modelPicked(job, r);
    });
}

bool AiPanel::commitModel(Job job)
{
    auto& field = fieldFor(job);
    if (! looksLikeApiKey(field.getText()))
    {
        aiSettings.setModel(job, field.getText().trim());
        return true;
    }
    field.setText(aiSettings.model(job), false);
    setStatus(juce::String::fromUTF8("that looks like an API key — paste it into the key field"), juce::Colour(kRed),
              false);
    return false;
}

int AiPanel::commitKey()
{
    const auto cleaned = cleanKey(keyField.getText());
    const int p = keyFieldProvider;
    aiSettings.ensureKey(asProvider(p));
    if (cleaned == aiSettings.key(asProvider(p)))
        return p;
    const auto guessed = guessKeyProvider(cleaned);
    const int t = guessed ? static_cast<int>(*guessed) : p;
    runSummary.clear();
    if (! aiSettings.setKey(asProvider(t), cleaned))
    {
        runSummary = juce::String::fromUTF8(
            "the key store would not save the key — quit and reopen Corvel, then paste it again");
        runSummaryColour = juce::Colour(kRed);
        diagnostics::log(juce::String("ai settings: the key store refused the ") + providerName(asProvider(t))
                         + " key");
    }
    return t;
}

void AiPanel::keyEdited()
{
    if (! keyLoaded)
        return;
    const int p = static_cast<int>(aiSettings.provider);
    const int t = commitKey();
    if (t == p)
    {
        updateRunState();
        repaint();
        return;
    }
    selectProvider(t);
    const juce::String name = providerName(asProvider(t));
    setStatus("that is a " + name + " key " + juce::String::fromUTF8("—") + " switched to " + name,
              juce::Colour(kAmber), false);
}

void AiPanel::requestUnlock()
{
    if (unlocked || unlockPending)
        return;
    unlockPending = true;
    setStatus({}, juce::Colour(kLabel), false);
    repaint();
    juce::Component::SafePointer<AiPanel> safe(this);
    localauth::authenticate("open the AI settings, where your API key is", [safe](bool ok) {
        if (safe == nullptr)
            return;
        safe->unlockPending = false;
        if (ok)
        {
            safe->unlocked = true;
            safe->applyLockState();
            safe->activate();
        }
        else
        {
            diagnostics::log("ai settings: unlock refused or cancelled");
            safe->repaint();
        }
    });
}

void AiPanel::activate()
{
    if (! unlocked)
    {
        requestUnlock();
        return;
    }
    if (keyLoaded)
        return;
    loadKeyField(static_cast<int>(aiSettings.provider));
    updateRunState();
    repaint();
}
} // namespace corvel::ui
