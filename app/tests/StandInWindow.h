#pragma once
// The main window on a stand-in rig: a real transport and engine rendered block by block on the
// test's thread, no device. Samples are generated WAV files.

#include "SettleLoads.h"
#include "TempAppData.h"
#include "TestWav.h"
#include "mainwindow/MainComponent.h"

#include "corvel/rig/Rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvel::test
{
struct StandInRig : public corvel::Rig
{
    StandInRig() { prepareForDevice(48000.0, kBlock, 0, 0); }
    juce::String statusText() const override { return "no audio device"; }
    static constexpr int kBlock = 256;
};

struct StandInWindow : public ::testing::Test
{
    corvel::test::TempAppData appData;
    StandInRig rig;
    MainComponent window{ rig };
    std::vector<float> left, right;

    juce::File samples() const
    {
        auto folder = appData.home().getChildFile("samples");
        folder.createDirectory();
        return folder;
    }

    juce::File wav(const juce::String& name, int frames = 24000)
    {
        auto file = samples().getChildFile(name + ".wav");
        EXPECT_TRUE(corvel::test::writeSineWav(file, 48000.0, 2, frames));
        return file;
    }

    /** A short WAV with its library row: the instrument, loop (0) or one-shot (1), and a root. */
    juce::String taggedWav(const juce::String& name, int instrument, int kind = 1, const char* root = "D")
    {
        const auto file = wav(name, 4800);
        corvel::library::SampleTags row;
        row.path = file.getFullPathName().toStdString();
        row.instrument.value = instrument;
        row.kind.value = kind;
        row.root.value = root;
        window.tagLibrary().upsert({ row });
        return file.getFullPathName();
    }

    /** Renders blocks the way the device would; `input`, when given, feeds every block's first channel. */
    void render(int blocks, const float* input = nullptr)
    {
        std::vector<float> l(StandInRig::kBlock), r(StandInRig::kBlock);
        const float* inputs[1] = { input };
        for (int b = 0; b < blocks; ++b)
        {
            rig.renderBlock(input != nullptr ? inputs : nullptr, input != nullptr ? 1 : 0, l.data(), r.data(),
                            StandInRig::kBlock, nullptr, nullptr);
            rig.transport.advance(StandInRig::kBlock);
            left.insert(left.end(), l.begin(), l.end());
            right.insert(right.end(), r.begin(), r.end());
        }
    }

    /** The window's 8 ms tick without waiting for it. */
    void tick() { window.timerTick(); }

    /** Ticks until the loader has brought every sample and onset map the window waits for (a
        build by name's picks, an opened project's samples); false after 20 s. */
    bool settleLoads() { return corvel::test::settleLoads(window); }
};
} // namespace corvel::test
