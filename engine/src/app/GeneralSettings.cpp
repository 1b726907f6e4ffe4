#include "corvel/app/GeneralSettings.h"

#include "corvel/app/AppData.h"
#include "corvel/io/TextFiles.h"
#include "corvel/project/JsonGetters.h"
#include "corvel/project/JsonReading.h"

namespace corvel
{
GeneralSettings& GeneralSettings::get()
{
    static GeneralSettings instance = [] {
        GeneralSettings s;
        s.load();
        return s;
    }();
    return instance;
}

juce::File GeneralSettings::file()
{
    const auto folder = appDataFolder();
    return folder.getFullPathName().isEmpty() ? juce::File() : folder.getChildFile("general.json");
}

void GeneralSettings::load()
{
    *this = GeneralSettings{};
    const auto f = file();
    if (! f.existsAsFile())
        return;
    juce::var parsed;
    project::readJsonFile(f, parsed, project::kMaxTableBytes);
    auto* object = parsed.getDynamicObject();
    if (object == nullptr || parsed.isArray())
        return;

    if (object->hasProperty("editRowOpen"))
        editRowOpen = (bool) object->getProperty("editRowOpen");
    if (object->hasProperty("gridIndex"))
        gridIndex = juce::jlimit(0, 5, project::getInt(parsed, "gridIndex", gridIndex));
    if (object->hasProperty("bounceMp3"))
        bounceMp3 = (bool) object->getProperty("bounceMp3");
    if (object->hasProperty("bounceFolder"))
        bounceFolder = object->getProperty("bounceFolder").toString();
}

bool GeneralSettings::save() const
{
    const auto target = file();
    if (target.getFullPathName().isEmpty())
        return false;

    auto* object = new juce::DynamicObject();
    object->setProperty("editRowOpen", editRowOpen);
    object->setProperty("gridIndex", gridIndex);
    object->setProperty("bounceMp3", bounceMp3);
    object->setProperty("bounceFolder", bounceFolder);
    const juce::var root(object);
    return io::writeTextReplacing(target, io::toCrlf(juce::JSON::toString(root, false, 15)));
}
} // namespace corvel
