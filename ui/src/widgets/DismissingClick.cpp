#include "corvel/ui/widgets/DismissingClick.h"

#include <algorithm>
#include <vector>

namespace corvel::ui
{
namespace
{
/** The modal stand-in. A press that closed a menu is re-checked by the framework right after the
    menu went: with this component modal, the press (and the drags and release that follow) is
    still blocked and reaches nothing. It has no window and paints nothing. */
class ClickHolder : public juce::Component,
                    private juce::ComponentListener,
                    private juce::Timer,
                    private juce::DeletedAtShutdown
{
public:
    ClickHolder() { setInterceptsMouseClicks(false, false); }

    ~ClickHolder() override
    {
        stopTimer();
        for (auto* popup : watched)
            popup->removeComponentListener(this);
        clearSingletonInstance();
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(ClickHolder)

    void watch(juce::Component& popup)
    {
        if (std::find(watched.begin(), watched.end(), &popup) != watched.end())
            return;
        watched.push_back(&popup);
        popup.addComponentListener(this);
    }

    bool holding() const { return isCurrentlyModal(false); }

private:
    static constexpr int kPollMs = 15;
    /** How long the system may say every button is up while the framework still counts one down
        (a release it never heard), before the holder lets go anyway. */
    static constexpr juce::uint32 kStaleButtonMs = 1000;

    std::vector<juce::Component*> watched;
    juce::uint32 upSince = 0;

    /** As the framework counts it: the buttons of the events it has handed out so far. */
    static bool buttonDown()
    {
        for (const auto& source : juce::Desktop::getInstance().getMouseSources())
            if (source.isDragging())
                return true;
        return false;
    }

    void componentVisibilityChanged(juce::Component& popup) override
    {
        if (! popup.isVisible())
            popupGone(&popup);
    }

    void componentBeingDeleted(juce::Component& popup) override
    {
        popup.removeComponentListener(this);
        watched.erase(std::remove(watched.begin(), watched.end(), &popup), watched.end());
        popupGone(nullptr);
    }

    void popupGone(const juce::Component* gone)
    {
        // A sub-menu replaced while the pointer drags through its menu is no dismissal: only the
        // last pop-up going counts, or the holder would sit above the menu still open.
        for (auto* popup : watched)
            if (popup != gone && popup->isVisible())
                return;
        if (! buttonDown() || holding())
            return;
        upSince = 0;
        enterModalState(false);
        startTimer(kPollMs);
    }

    // The framework asks the top modal component what a blocked press should do: nothing.
    void inputAttemptWhenModal() override {}

    void timerCallback() override
    {
        if (buttonDown() && ! releaseNeverCame())
            return;
        stopTimer();
        exitModalState(0);
    }

    bool releaseNeverCame()
    {
        if (juce::ComponentPeer::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        {
            upSince = 0;
            return false;
        }
        const auto now = juce::Time::getMillisecondCounter();
        if (upSince == 0)
            upSince = now;
        return now - upSince >= kStaleButtonMs;
    }
};

JUCE_IMPLEMENT_SINGLETON(ClickHolder)
} // namespace

void closeOnlyOnDismissingClick(juce::Component& popup) { ClickHolder::getInstance()->watch(popup); }

bool isHoldingDismissingClick()
{
    auto* holder = ClickHolder::getInstanceWithoutCreating();
    return holder != nullptr && holder->holding();
}

juce::CallOutBox& launchCallOut(std::unique_ptr<juce::Component> content, juce::Rectangle<int> screenArea)
{
    auto& box = juce::CallOutBox::launchAsynchronously(std::move(content), screenArea, nullptr);
    closeOnlyOnDismissingClick(box);
    return box;
}
} // namespace corvel::ui
