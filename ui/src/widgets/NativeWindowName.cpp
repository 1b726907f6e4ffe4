#include "corvel/ui/widgets/NativeWindowName.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

namespace corvel::ui
{
namespace
{
/** The name last written to each native window, so a window is written to once per name. */
std::map<::Window, juce::String>& written()
{
    static std::map<::Window, juce::String> names;
    return names;
}

/** A connection of our own: JUCE keeps its display to itself. Opened for each batch of writes,
    which come only when a window appears or changes its name. */
class Connection
{
public:
    Connection() : display(XOpenDisplay(nullptr)) {}
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay(display); // flushes the writes
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool write(::Window window, const juce::String& name)
    {
        if (display == nullptr)
            return false;
        const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        const char* text = name.toRawUTF8();
        XChangeProperty(display, window, netName, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text), (int) std::strlen(text));
        return true;
    }

private:
    Display* display;
};
} // namespace

void nameNativeWindows()
{
    auto& names = written();
    std::map<::Window, juce::String> live;
    std::unique_ptr<Connection> connection;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent(i);
        auto* peer = window != nullptr ? window->getPeer() : nullptr;
        if (peer == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) == 0)
            continue;
        const auto handle = (::Window) reinterpret_cast<std::uintptr_t>(peer->getNativeHandle());
        if (handle == 0)
            continue;
        const auto name = window->getName();
        if (const auto known = names.find(handle); known != names.end() && known->second == name)
        {
            live[handle] = name;
            continue;
        }
        if (connection == nullptr)
            connection = std::make_unique<Connection>();
        if (connection->write(handle, name))
            live[handle] = name;
    }
    names = std::move(live); // windows that went are forgotten, so a reused id is written again
}

void wakeWindowEvents(juce::ComponentPeer& peer)
{
    const auto handle = (::Window) reinterpret_cast<std::uintptr_t>(peer.getNativeHandle());
    if (handle == 0)
        return;
    // An empty append to a property of our own: nothing changes but the event it brings.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    const Atom wake = XInternAtom(display, "_CORVEL_WAKE", False);
    XChangeProperty(display, handle, wake, XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
    XCloseDisplay(display); // flushes the request
}

NativeWindowNames::NativeWindowNames() { juce::Desktop::getInstance().addFocusChangeListener(this); }

NativeWindowNames::~NativeWindowNames() { juce::Desktop::getInstance().removeFocusChangeListener(this); }

void NativeWindowNames::globalFocusChanged(juce::Component*) { nameNativeWindows(); }
} // namespace corvel::ui
