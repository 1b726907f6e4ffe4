#include "TempAppData.h"

#include "TempFolder.h"

#include <cstdlib>
#include <string>

namespace corvel::test
{
namespace
{
void remember(const char* name, juce::String& value, bool& had)
{
    const char* v = std::getenv(name);
    had = v != nullptr;
    value = had ? juce::String::fromUTF8(v) : juce::String();
}

void restore(const char* name, const juce::String& value, bool had)
{
    if (had)
        setenv(name, value.toRawUTF8(), 1);
    else
        unsetenv(name);
}
} // namespace

TempAppData::TempAppData()
{
    root = makeTempFolder("corvel-test");
    home().createDirectory();
    remember("XDG_CONFIG_HOME", oldConfig, hadConfig);
    remember("HOME", oldHome, hadHome);
    remember("XDG_DATA_HOME", oldData, hadData);
    setenv("XDG_CONFIG_HOME", base().getFullPathName().toRawUTF8(), 1);
    setenv("HOME", home().getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", dataHome().getFullPathName().toRawUTF8(), 1);
}

TempAppData::~TempAppData()
{
    restore("XDG_CONFIG_HOME", oldConfig, hadConfig);
    restore("HOME", oldHome, hadHome);
    restore("XDG_DATA_HOME", oldData, hadData);
    root.deleteRecursively();
}
} // namespace corvel::test
