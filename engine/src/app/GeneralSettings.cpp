#include "corvel/app/GeneralSettings.h"

#include "corvel/io/AppData.h"
#include "corvel/io/TextFiles.h"
#include "corvel/project/JsonGetters.h"
#include "corvel/project/SettingsFile.h"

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
    const auto parsed = project::readSettingsFile(f);
    if (! project::isJsonObject(parsed))
        return;
    const project::SettingsFields fields(parsed, f.getFullPathName());
    editRowOpen = fields.flag("editRowOpen", editRowOpen);
    gridIndex = juce::jlimit(0, 5, fields.integer("gridIndex", gridIndex));
    bounceMp3 = fields.flag("bounceMp3", bounceMp3);
    bounceFolder = fields.text("bounceFolder", bounceFolder);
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
