#include "corvel/ui/settings/AboutPage.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/ui/settings/UpdateCheck.h"
#include "corvel/ui/widgets/SystemSeam.h"
#include "corvel/ui/widgets/Theme.h"

namespace corvel::ui
{
namespace
{
const char* const kCheckCaption = "CHECK FOR UPDATES";

// What this build holds: the libraries it links, the two it loads when needed, and no more.
const char* const kNotices[] = {
    "CORVEL",
    "  Copyright (c) the Corvel authors.",
    "  Free software under the GNU General Public License, version 3.",
    "",
    "This application includes or loads the software listed below.",
    "",
    "JUCE 7.0.5",
    "  Copyright (c) Raw Material Software Limited.",
    "  Used under the GNU General Public License, version 3.",
    "  https://juce.com",
    "",
    "RUBBER BAND LIBRARY  --  the time-stretch engine",
    "  Copyright (c) Particular Programs Ltd.",
    "  Licensed under the GNU General Public License, version 2 or later.",
    "  https://breakfastquay.com/rubberband/",
    "",
    "LAME  --  the MP3 encoder behind the master recorder's MP3 option",
    "  Copyright (c) the LAME authors.",
    "  Licensed under the GNU Library General Public License, version 2 or later.",
    "  LAME is not built into Corvel: it is the system's own shared library",
    "  (libmp3lame.so.0), loaded only when an MP3 is saved. You may replace it",
    "  with your own build of LAME. It is used as its authors released it, and its",
    "  complete source is available from your system's package sources.",
    "  https://www.gnu.org/licenses/old-licenses/lgpl-2.0.html",
    "",
    "LIBSODIUM  --  seals the API keys for your user",
    "  Copyright (c) Frank Denis.",
    "  Licensed under the ISC License.",
    "",
    "THE OTHER LIBRARIES IT LINKS:",
    "  libcurl (curl licence), Copyright (c) Daniel Stenberg and contributors.",
    "  FLAC, Ogg and Vorbis (BSD-style licences), Copyright (c) Xiph.Org Foundation.",
    "  zlib (zlib licence), Copyright (c) Jean-loup Gailly and Mark Adler.",
    "  libpng (libpng licence), Copyright (c) the PNG Reference Library authors.",
    "  libjpeg (IJG licence), Copyright (c) the Independent JPEG Group.",
    "  FreeType (FreeType licence), Copyright (c) the FreeType Project.",
    "  ALSA library and JACK (GNU Lesser General Public License, version 2.1),",
    "  Copyright (c) their authors; JACK is loaded only when its server runs.",
    "",
    "YOUR SAMPLES AND YOUR MUSIC ARE YOURS.",
    "  No audio ever leaves your machine. When the AI features are switched on, only",
    "  file names are sent -- to the provider whose API key you entered, never to us.",
    "",
    "Licence agreement, privacy policy and how to reach us:",
};
} // namespace

juce::String AboutPage::noticesText()
{
    juce::StringArray lines;
    for (const char* line : kNotices)
        lines.add(line);
    const auto home = UpdateCheck::homePage();
    lines.add(home.isNotEmpty() ? "  " + home : juce::String("  the LICENSE file that came with this build."));
    return lines.joinIntoString("\n");
}

AboutPage::AboutPage()
{
    aboutText.setMultiLine(true, false);
    aboutText.setReadOnly(true);
    aboutText.setScrollbarsShown(true);
    aboutText.setCaretVisible(false);
    aboutText.setFont(theme::monoFont(10.0f, juce::Font::plain));
    const auto& p = theme::colours();
    aboutText.setColour(juce::TextEditor::backgroundColourId, p.field);
    aboutText.setColour(juce::TextEditor::textColourId, p.textDim);
    aboutText.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    aboutText.setText(noticesText(), false);
    addAndMakeVisible(aboutText);
    addAndMakeVisible(copyButton);
    addAndMakeVisible(logButton);
    addChildComponent(checkButton);

    checkButton.onClick = [this] { startCheck(); };
    copyButton.onClick = [this] { copyDiagnostics(); };
    logButton.onClick = [this] { showLogFile(); };
}

void AboutPage::setCheckForUpdates(std::function<void(std::function<void()>)> fn)
{
    onCheckForUpdates = std::move(fn);
    checkButton.setVisible(onCheckForUpdates != nullptr);
}

void AboutPage::startCheck()
{
    if (checking || ! onCheckForUpdates)
        return;
    checking = true;
    checkButton.setText("CHECKING...");
    onCheckForUpdates([page = juce::Component::SafePointer<AboutPage>(this)] {
        if (page == nullptr)
            return;
        page->checking = false;
        page->checkButton.setText(kCheckCaption);
    });
}

void AboutPage::copyDiagnostics()
{
    const auto text = diagnostics::readAll();
    systemSeam().copyToClipboard(text);
    const auto support = UpdateCheck::supportAddress();
    if (text.isEmpty())
        diagnosticsNote = "nothing logged yet";
    else if (support.isNotEmpty())
        diagnosticsNote = "copied - paste it into an email to " + support;
    else
        diagnosticsNote = "copied";
    repaint();
}

void AboutPage::showLogFile()
{
    const auto file = diagnostics::logFile();
    if (file == juce::File())
        return;
    systemSeam().revealInFileManager(file.existsAsFile() ? file : file.getParentDirectory());
}

void AboutPage::resized()
{
    const int a = juce::jmax(getWidth() - 32, 0);
    const int b = juce::jmax(getHeight() - 28, 0);
    headerBox = { 16, 14, a, juce::jmin(b, 70) };
    checkButton.setBounds(headerBox.getRight() - 388, headerBox.getY() + 8, 190, 30);

    int left = b - headerBox.getHeight();
    const int gap = juce::jmin(left, 6);
    left -= gap;
    diagnosticsBox = { 16, headerBox.getBottom() + gap, a, juce::jmin(left, 46) };
    left -= diagnosticsBox.getHeight();

    const int e = juce::jmin(a, 170);
    logButton.setBounds(16 + a - e, diagnosticsBox.getY(), e, 26);
    const int r = a - e - juce::jmin(a - e, 8);
    const int copyWidth = juce::jmin(r, 170);
    copyButton.setBounds(16 + r - copyWidth, diagnosticsBox.getY(), copyWidth, 26);

    const int textGap = juce::jmin(left, 8);
    const int top = diagnosticsBox.getBottom() + textGap;
    aboutText.setBounds(16, top, a, juce::jmax(0, 14 + b - top));
}

void AboutPage::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    g.fillAll(p.window);

    g.setColour(p.text);
    g.setFont(theme::monoFont(15.0f, juce::Font::bold));
    g.drawText(juce::String("CORVEL ") + CORVEL_VERSION_TEXT,
               juce::Rectangle<int>(headerBox.getX(), headerBox.getY(), juce::jmax(headerBox.getWidth() - 202, 0),
                                    juce::jmin(headerBox.getHeight(), 20)),
               juce::Justification::centredLeft, true);

    const int w = juce::jmax(diagnosticsBox.getWidth() - 360, 0);
    const int h1 = juce::jmin(diagnosticsBox.getHeight(), 30);
    g.setColour(p.textDim);
    g.setFont(theme::monoFont(10.0f, juce::Font::plain));
    g.drawFittedText("Something not working? COPY DIAGNOSTICS puts a short log of what the app did on the "
                     "clipboard - paste it into an email. Your key is never in it.",
                     { diagnosticsBox.getX(), diagnosticsBox.getY(), w, h1 }, juce::Justification::topLeft, 2);
    if (diagnosticsNote.isNotEmpty())
    {
        g.setColour(p.green);
        g.setFont(theme::monoFont(10.0f, juce::Font::bold));
        g.drawText(
            diagnosticsNote,
            juce::Rectangle<int>(diagnosticsBox.getX(), diagnosticsBox.getY() + h1, w, diagnosticsBox.getHeight() - h1),
            juce::Justification::topLeft, true);
    }
}
} // namespace corvel::ui
