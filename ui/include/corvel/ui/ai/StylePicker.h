#pragma once
// The list of every style word under its four group headings, a click turning a word on or off.
// The picker only keeps the chosen words; its owner reads `selected` when its dialog is confirmed.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace corvel::ui
{
class StylePicker : public juce::Component, public juce::ListBoxModel
{
public:
    struct Group
    {
        const char* heading;
        int firstWord; // position in kStyleWords; the group runs to the next group's first word
    };
    /** The four groups in table order. */
    static const std::vector<Group>& groups();
    /** 138 words and 4 headings. */
    static constexpr int kRows = 142;

    StylePicker();

    /** After every click on a word: empty when the change was made, else why it was refused. */
    std::function<void(const juce::String&)> onChange;
    juce::ListBox list;
    std::vector<std::string> selected; // in the order chosen
    int maxWords = 5;                  // 0 or below: no limit

    /** Takes the words as they are (no check against the list or the limit). */
    void setSelected(std::vector<std::string> words);
    /** Removes a chosen word, or adds it while the limit allows; tells onChange either way. */
    void toggle(const std::string& word);
    /** The word of a row, or empty for a heading row and a row outside the list. */
    static std::string wordAtRow(int row);
    bool isChosen(const std::string& word) const;

    int getNumRows() override { return kRows; }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    void resized() override;
};
} // namespace corvel::ui
