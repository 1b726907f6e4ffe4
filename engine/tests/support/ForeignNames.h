#pragma once
// Files and folders under names given as raw bytes, such as a Latin-1 name another program wrote,
// which no juce::File can name. They are removed with the system's own calls when the object goes,
// before any JUCE folder walk (deleteRecursively of a test's temporary folder) meets them: JUCE's
// Linux folder iterator writes past the end of the heap on such a name.

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace corvel::test
{
class ForeignNames
{
public:
    ForeignNames() = default;
    ~ForeignNames()
    {
        for (auto made = paths.rbegin(); made != paths.rend(); ++made)
        {
            std::error_code ignored;
            std::filesystem::remove_all(*made, ignored);
        }
    }
    ForeignNames(const ForeignNames&) = delete;
    ForeignNames& operator=(const ForeignNames&) = delete;

    /** Something already there that holds such names, removed last. */
    void removeAtEnd(const std::string& path) { paths.push_back(path); }

    bool folder(const std::string& path)
    {
        paths.push_back(path);
        return ::mkdir(path.c_str(), 0755) == 0;
    }

    /** An empty file. */
    bool file(const std::string& path)
    {
        paths.push_back(path);
        std::FILE* made = std::fopen(path.c_str(), "wb");
        return made != nullptr && std::fclose(made) == 0;
    }

private:
    std::vector<std::string> paths;
};
} // namespace corvel::test
