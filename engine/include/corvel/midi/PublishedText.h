#pragma once
// A short text that one thread replaces and other threads read without a lock. Every value
// ever published stays alive, unchanged, until the owner goes, so a reader holding the old one
// never sees it change or vanish. Meant for names the musician picks now and then: equal
// values share one copy, so the kept set grows only with distinct names.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace corvel::ui
{
class PublishedText
{
public:
    PublishedText() { current.store(keep(std::string())); }
    PublishedText(const PublishedText&) = delete;
    PublishedText& operator=(const PublishedText&) = delete;

    /** One writer thread only. */
    void publish(const std::string& text)
    {
        if (*current.load(std::memory_order_relaxed) != text)
            current.store(keep(text), std::memory_order_release);
    }

    /** Any thread: the value as last published, valid for the owner's lifetime. */
    const std::string& get() const { return *current.load(std::memory_order_acquire); }

private:
    const std::string* keep(const std::string& text)
    {
        for (const auto& kept : values)
            if (*kept == text)
                return kept.get();
        values.push_back(std::make_unique<const std::string>(text));
        return values.back().get();
    }

    std::vector<std::unique_ptr<const std::string>> values; // writer only
    std::atomic<const std::string*> current{ nullptr };
};
} // namespace corvel::ui
