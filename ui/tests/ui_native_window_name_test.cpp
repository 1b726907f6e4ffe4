// The titles window managers show: a titled window's name reaches X as _NET_WM_NAME in UTF-8,
// read back with xprop, and follows a change of name; a window without a title bar gets none.

#include "AudioTestEnv.h"
#include "support/WidgetTesting.h"

#include "corvel/ui/widgets/NativeWindowName.h"

#include <gtest/gtest.h>

namespace
{
/** What xprop says of the window's _NET_WM_NAME, as UTF-8. */
juce::String netWmName(juce::Component& window)
{
    const auto id = juce::String::toHexString((juce::pointer_sized_int) window.getPeer()->getNativeHandle());
    juce::ChildProcess xprop;
    if (! xprop.start(juce::StringArray{ "env", "LC_ALL=C.UTF-8", "xprop", "-id", "0x" + id, "_NET_WM_NAME" },
                      juce::ChildProcess::wantStdOut))
        return "no xprop";
    const auto bytes = xprop.readAllProcessOutput();
    xprop.waitForProcessToFinish(5000);
    return juce::String::fromUTF8(bytes.toRawUTF8()).trim();
}

struct Titled : public juce::DocumentWindow
{
    explicit Titled(const juce::String& title)
        : juce::DocumentWindow(title, juce::Colours::black, juce::DocumentWindow::closeButton, false)
    {
        setUsingNativeTitleBar(true);
        setSize(300, 200);
        addToDesktop();
        setVisible(true);
    }
};

TEST(NativeWindowName, ATitledWindowsNameReachesTheWindowManagerInUtf8AndFollowsAChange)
{
    CORVEL_NEEDS_DISPLAY();
    const auto title = juce::String::fromUTF8("Corvel — settings");
    Titled window(title);
    juce::Component untitled; // no title bar: left alone
    untitled.setBounds(10, 10, 100, 100);
    untitled.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    untitled.setVisible(true);
    corvel::ui::nameNativeWindows();
    EXPECT_EQ(netWmName(window), "_NET_WM_NAME(UTF8_STRING) = \"" + title + "\"");
    EXPECT_TRUE(netWmName(untitled).contains("not found")) << netWmName(untitled);

    window.setName(juce::String::fromUTF8("Corvel — später"));
    corvel::ui::nameNativeWindows();
    EXPECT_EQ(netWmName(window), "_NET_WM_NAME(UTF8_STRING) = \"" + window.getName() + "\"");
}

} // namespace
