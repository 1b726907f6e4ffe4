#include "corvel/ui/master/MasterFxBar.h"

#include "corvel/audio/MasterState.h"
#include "corvel/ui/mapping/MapRegistry.h"
#include "corvel/ui/master/MasterFxTexts.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
constexpr float kVolumeTop = 1.5f; // the fader's full travel
constexpr int kPillHeight = 13;
const juce::String kMasterGroup = "MASTER";

std::string upper(const std::string& s) { return juce::String(s).toUpperCase().toStdString(); }
} // namespace

MasterFxBar::MasterFxBar(MasterState& state) : master(state)
{
    const auto& p = theme::colours();
    auto& sc = addDevice("SIDECHAIN", "m.sc.", p.fxSidechain, 6);
    makeSwitch(sc, master.sidechainOn, p.green, "on", "ON", false);
    addKnobs(sc, { { "thr", "THR", -60.0f, 0.0f, -20.0f, &MasterState::scThresholdDb, fxtext::decibels },
                   { "ratio", "RATIO", 1.0f, 20.0f, 6.0f, &MasterState::scRatio, fxtext::ratio },
                   { "atk", "ATK", 0.1f, 100.0f, 3.0f, &MasterState::scAttackMs, fxtext::milliseconds },
                   { "rel", "REL", 5.0f, 2000.0f, 180.0f, &MasterState::scReleaseMs, fxtext::milliseconds } });
    makeMeter(sc, "KEY", &master.sidechainPeak, MeterMode::level);
    makeMeter(sc, "GR", &master.sidechainGainOut, MeterMode::gain);

    auto& filter = addDevice("FILTER", "m.filter.", p.fxFilter, 2);
    addKnobs(filter, { { "cutoff", "CUTOFF", -1.0f, 1.0f, 0.0f, &MasterState::filterPos, fxtext::filterPosition },
                       { "res", "RES", 0.0f, 1.0f, 0.5f, &MasterState::filterRes, fxtext::percent } });

    auto& delay = addDevice("DELAY", "m.delay.", p.fxDelay, 4);
    makeSwitch(delay, master.delaySync, delay.colour, "sync", "SYNC", false);
    {
        auto& feel = makePill(delay, "feel", fxtext::feelName(master.delayFeel.load()), delay.colour,
                              master.delayFeel.load() != 0, true);
        auto show = [this, &feel] {
            const int f = master.delayFeel.load();
            feel.setLit(f != 0);
            feel.setText(fxtext::feelName(f));
        };
        feel.onClick = [this, show] {
            master.delayFeel.store((master.delayFeel.load() + 1) % 3);
            show();
            repaint(); // the TIME text follows the feel
        };
        refreshers.push_back(show);
    }
    makeSwitch(delay, master.delayPingPong, delay.colour, "ping", "PING", false);
    makeKnob(delay, "time", "TIME", 0.0f, 1.0f, 0.5f,
             [this](float v) { return fxtext::delayTime(v, master.delaySync.load(), master.delayFeel.load()); });
    bindLast(delay, master.delayTimeNorm);
    addKnobs(delay, { { "fdbk", "FDBK", 0.0f, 0.95f, 0.35f, &MasterState::delayFeedback, fxtext::percent },
                      { "rtn", "RTN", 0.0f, 1.5f, 1.0f, &MasterState::delayReturn, fxtext::twoDecimals } });

    auto& reverb = addDevice("REVERB", "m.reverb.", p.fxReverb, 4);
    addKnobs(reverb, { { "size", "SIZE", 0.0f, 1.0f, 0.5f, &MasterState::reverbSize, fxtext::percent },
                       { "decay", "DECAY", 0.0f, 1.0f, 0.4f, &MasterState::reverbDecay, fxtext::decaySeconds },
                       { "damp", "DAMP", 0.0f, 0.85f, 0.3f, &MasterState::reverbDamp, fxtext::percent },
                       { "mix", "MIX", 0.0f, 1.5f, 1.0f, &MasterState::reverbReturn, fxtext::twoDecimals } });

    auto& clip = addDevice("CLIPPER", "m.clip.", p.fxDrive, 4);
    makeSwitch(clip, master.clipOn, p.green, "on", "ON", true);
    addKnobs(clip, { { "drive", "DRIVE", 0.0f, 18.0f, 0.0f, &MasterState::clipDriveDb, fxtext::decibels },
                     { "ceil", "CEIL", -12.0f, 0.0f, 0.0f, &MasterState::clipCeilingDb, fxtext::decibels },
                     { "soft", "SOFT", 0.0f, 1.0f, 0.35f, &MasterState::clipSoft, fxtext::percent } });
    makeMeter(clip, "CLIP", &master.chainMeters[2], MeterMode::decibels);

    auto& comp = addDevice("COMPRESSOR", "m.comp.", p.fxComp, 7);
    makeSwitch(comp, master.compOn, p.green, "on", "ON", true);
    addKnobs(comp, { { "thresh", "THRESH", -60.0f, 0.0f, -12.0f, &MasterState::compThresholdDb, fxtext::decibels },
                     { "ratio", "RATIO", 1.0f, 20.0f, 3.0f, &MasterState::compRatio, fxtext::ratio },
                     { "attack", "ATTACK", 0.1f, 100.0f, 10.0f, &MasterState::compAttackMs, fxtext::milliseconds },
                     { "release", "RELEASE", 5.0f, 2000.0f, 200.0f, &MasterState::compReleaseMs, fxtext::milliseconds },
                     { "makeup", "MAKEUP", 0.0f, 24.0f, 0.0f, &MasterState::compMakeupDb, fxtext::decibels },
                     { "mix", "MIX", 0.0f, 1.0f, 1.0f, &MasterState::compMix, fxtext::percent } });
    makeMeter(comp, "GR", &master.chainMeters[0], MeterMode::decibels);

    auto& limit = addDevice("LIMITER", "m.limit.", p.fxLimit, 3);
    makeSwitch(limit, master.limitOn, p.green, "on", "ON", true);
    addKnobs(limit, { { "ceil", "CEIL", -12.0f, 0.0f, -0.3f, &MasterState::limitCeilingDb, fxtext::decibels },
                      { "rel", "REL", 10.0f, 1000.0f, 120.0f, &MasterState::limitReleaseMs, fxtext::milliseconds } });
    makeMeter(limit, "GR", &master.chainMeters[1], MeterMode::decibels);

    fader = std::make_unique<Fader>(p.text);
    fader->setValue(juce::jlimit(0.0f, 1.0f, master.masterVolume.target() / kVolumeTop), false);
    fader->onChange = [this](float v) { master.masterVolume.set(v * kVolumeTop); };
    addAndMakeVisible(*fader);

    record = std::make_unique<RecordButton>();
    record->onClick = [this] {
        if (onRecord)
            onRecord();
    };
    addChildComponent(*record);

    format = std::make_unique<Pill>("WAV", p.text);
    format->onClick = [this] {
        mp3 = ! mp3 && mp3Available;
        format->setText(mp3 ? "MP3" : "WAV");
        if (onFormat)
            onFormat(mp3);
    };
    addChildComponent(*format);
}

MasterFxBar::~MasterFxBar() = default;

void MasterFxBar::addKnobs(Device& device, std::initializer_list<KnobRow> rows)
{
    for (const auto& row : rows)
    {
        makeKnob(device, row.suffix, row.label, row.min, row.max, row.defaultValue, row.text);
        bindLast(device, master.*row.field);
    }
}

MasterFxBar::Device& MasterFxBar::addDevice(juce::String name, std::string prefix, juce::Colour colour, int weight)
{
    auto device = std::make_unique<Device>();
    device->name = std::move(name);
    device->prefix = std::move(prefix);
    device->colour = colour;
    device->weight = weight;
    devices.push_back(std::move(device));
    return *devices.back();
}

Knob& MasterFxBar::makeKnob(Device& device, const std::string& suffix, juce::String label, float min, float max,
                            float defaultValue, std::function<juce::String(float)> text)
{
    device.knobIds.push_back(device.prefix + suffix);
    auto knob = std::make_unique<Knob>(std::move(label), min, max, defaultValue, device.colour);
    knob->fastDrag = true;
    knob->valueText = std::move(text);
    addAndMakeVisible(*knob);
    device.knobs.push_back(std::move(knob));
    return *device.knobs.back();
}

void MasterFxBar::bindLast(Device& device, Param<float>& param)
{
    auto& knob = *device.knobs.back();
    knob.setValue(param.target(), false);
    knob.onChange = [&param](float v) { param.set(v); };
    refreshers.push_back([&knob, &param] { knob.setValue(param.target(), false); });
}

Pill& MasterFxBar::makePill(Device& device, const std::string& suffix, juce::String caption, juce::Colour colour,
                            bool lit, bool press)
{
    device.pillIds.push_back({ device.prefix + suffix, press });
    auto pill = std::make_unique<Pill>(std::move(caption), colour);
    pill->setLit(lit);
    addAndMakeVisible(*pill);
    device.pills.push_back(std::move(pill));
    return *device.pills.back();
}

void MasterFxBar::makeSwitch(Device& device, std::atomic<bool>& flag, juce::Colour colour, const std::string& suffix,
                             juce::String caption, bool tellsState)
{
    auto& pill = makePill(device, suffix, caption, colour, flag.load(), false);
    auto show = [&pill, &flag, tellsState] {
        const bool on = flag.load();
        pill.setLit(on);
        if (tellsState)
            pill.setText(on ? "ON" : "OFF");
    };
    show();
    pill.onClick = [this, &flag, show] {
        flag.store(! flag.load());
        show();
        repaint(); // the DELAY TIME text follows SYNC
    };
    refreshers.push_back(show);
}

void MasterFxBar::makeMeter(Device& device, juce::String label, const std::atomic<float>* source, MeterMode mode)
{
    Meter meter;
    meter.label = std::move(label);
    meter.source = source;
    meter.mode = mode;
    device.meters.push_back(meter);
}

float MasterFxBar::meterHeight(MeterMode mode, float value)
{
    if (std::isnan(value))
        return -1.0f;
    switch (mode)
    {
    case MeterMode::level:
        return value;
    case MeterMode::gain:
        return 1.0f - value;
    case MeterMode::decibels:
        break;
    }
    return -value / 12.0f;
}

MasterFxBar::Device& MasterFxBar::section(const juce::String& name)
{
    for (auto& d : devices)
        if (d->name == name)
            return *d;
    jassertfalse;
    return *devices.front();
}

Knob& MasterFxBar::knob(const std::string& id)
{
    for (auto& d : devices)
        for (std::size_t i = 0; i < d->knobIds.size(); ++i)
            if (d->knobIds[i] == id)
                return *d->knobs[i];
    jassertfalse;
    return *devices.front()->knobs.front();
}

Pill& MasterFxBar::pill(const std::string& id)
{
    for (auto& d : devices)
        for (std::size_t i = 0; i < d->pillIds.size(); ++i)
            if (d->pillIds[i].id == id)
                return *d->pills[i];
    jassertfalse;
    return *format;
}

void MasterFxBar::refresh()
{
    for (auto& r : refreshers)
        r();
    fader->setValue(juce::jlimit(0.0f, 1.0f, master.masterVolume.target() / kVolumeTop), false);
    repaint();
}

void MasterFxBar::tick()
{
    fader->setMeter(master.outputPeak.load(std::memory_order_relaxed));
    if (recording && elapsed)
    {
        const int s = static_cast<int>(elapsed());
        if (s != shownSeconds)
        {
            shownSeconds = s;
            repaint(elapsedBox);
        }
    }
    for (auto& d : devices)
        for (auto& m : d->meters)
        {
            if (m.source == nullptr)
                continue;
            const float v = meterHeight(m.mode, m.source->load(std::memory_order_relaxed));
            if (std::abs(v - m.shown) > 0.02f)
            {
                m.shown = v;
                repaint(m.area);
            }
        }
}

void MasterFxBar::setRecording(bool on)
{
    if (on == recording)
        return;
    recording = on;
    shownSeconds = -1;
    if (record->recording != on || record->armed || record->count != 0)
    {
        record->recording = on;
        record->armed = false;
        record->count = 0;
        record->repaint();
    }
    repaint(elapsedBox);
}

void MasterFxBar::showRecordControls()
{
    recordControls = true;
    record->setVisible(true);
    format->setVisible(true);
    resized();
    repaint();
}

void MasterFxBar::setMp3Available(bool available)
{
    mp3Available = available;
    if (format->enabled != available)
    {
        format->enabled = available;
        format->repaint();
    }
    if (! available)
    {
        mp3 = false;
        format->setText("WAV");
    }
}

void MasterFxBar::setMp3(bool on)
{
    mp3 = on && mp3Available;
    format->setText(mp3 ? "MP3" : "WAV");
}

juce::String MasterFxBar::elapsedText() const { return fxtext::elapsed(shownSeconds, recording); }

void MasterFxBar::registerMapTargets(MapRegistry& registry)
{
    for (auto& d : devices)
    {
        const auto group = ("MASTER " + juce::String::fromUTF8("·") + " " + d->name).toStdString();
        for (std::size_t i = 0; i < d->pills.size(); ++i)
        {
            const auto& id = d->pillIds[i].id;
            const auto name = upper(id.substr(id.rfind('.') + 1));
            if (d->pillIds[i].press)
                registry.addPress(id, name, group, *d->pills[i]);
            else
                registry.addToggle(id, name, group, *d->pills[i]);
        }
        for (std::size_t i = 0; i < d->knobs.size(); ++i)
        {
            const auto& id = d->knobIds[i];
            registry.addKnob(id, upper(id.substr(d->prefix.size())), group, *d->knobs[i]);
        }
    }
    const auto masterGroup = kMasterGroup.toStdString();
    registry.addFader("m.volume", "MASTER VOLUME", masterGroup, *fader);
    if (! recordControls)
        return;
    registry.add(
        "m.record", "MASTER RECORD", masterGroup, MapTargetKind::Press,
        [this](float) {
            if (record->onClick)
                record->onClick();
        },
        {}, record.get());
    registry.addPress("m.format", "WAV / MP3", masterGroup, *format);
}

void MasterFxBar::resized()
{
    const int W = getWidth(), H = getHeight();
    const int m = juce::jmin(W, recordControls ? 86 : 52);
    const int a = W - m;
    masterBox = { a, 0, m, H };
    const int e = juce::jmax(0, m - 18);
    const int th = juce::jmin(juce::jmax(0, H - 14), 12);
    masterTitleBox = { a + 9, 7, e, th };
    const int c = juce::jmax(0, H - 14) - th;
    const int pillY = 7 + (th - kPillHeight) / 2;

    if (recordControls)
    {
        const int formatX = e < 32 ? a + 9 + (e - 32) / 2 : a + e - 23;
        format->setBounds(formatX, pillY, 32, kPillHeight);
        const int f = juce::jmin(e, 21);
        const int fh = juce::jmax(0, c - 4);
        fader->setBounds(a + 9 + e - f, th + 11, f, fh);
        const int s = juce::jmin(fh, 10);
        elapsedBox = { a + 9, th + 11 + fh - s, juce::jmax(0, juce::jmin(e - f, 32)), s };
        record->setBounds(a + 9 + (elapsedBox.getWidth() - 28) / 2, th + 11 + (fh - s - 28) / 2, 28, 28);
    }
    else
    {
        const int lift = juce::jmin(c, 2);
        fader->setBounds(a + 9 + (e - 21) / 2, th + 7 + lift, 21, c - lift);
        elapsedBox = {};
    }

    // Sections share what the MASTER column leaves, by weight, with 1 px gaps.
    const int n = static_cast<int>(devices.size());
    int total = 0;
    for (auto& d : devices)
        total += d->weight;
    int remaining = a - juce::jmin(a, 1);
    const int start = remaining;
    int x = 0;
    for (int i = 0; i < n; ++i)
    {
        auto& d = *devices[static_cast<std::size_t>(i)];
        const int share = i == n - 1 ? remaining : juce::jmax(0, (start - n + 1) * d.weight / juce::jmax(1, total));
        const int w = juce::jmin(remaining, share);
        d.bounds = { x, 0, w, H };
        x += w;
        remaining -= w;
        if (remaining > 0)
        {
            ++x;
            --remaining;
        }
        layoutSection(d, th, c);
    }
}

void MasterFxBar::layoutSection(Device& d, int th, int c)
{
    const int x = d.bounds.getX();
    const int v = juce::jmax(0, d.bounds.getWidth() - 18);
    const int innerLeft = x + 9, innerRight = innerLeft + v;
    const int pillY = 7 + (th - kPillHeight) / 2;

    const auto& titleFont = theme::monoFont(8.0f, juce::Font::bold);
    const int titleWidth = static_cast<int>(std::ceil(titleFont.getStringWidthFloat(d.name)));
    const int zoneLeft = innerLeft + juce::jmin(v / 2, titleWidth + 8);
    const int B = innerRight - zoneLeft;
    const int k = static_cast<int>(d.pills.size());
    if (k > 0)
    {
        const int D = juce::jmax(0, juce::jmin(46, (B - 3 * k + 3) / k));
        int right = innerRight;
        for (int i = k - 1; i >= 0; --i)
        {
            d.pills[static_cast<std::size_t>(i)]->setBounds(right - D, pillY, D, kPillHeight);
            right -= D + 3;
        }
    }

    const int rowY = th + 7 + juce::jmin(c, 4);
    const int rowH = c - juce::jmin(c, 4);
    const int E = static_cast<int>(d.knobs.size() + d.meters.size());
    if (E == 0)
        return;
    const int slot = v / E;
    int left = innerLeft;
    for (auto& knob : d.knobs)
    {
        knob->setBounds(left + 1, rowY, juce::jmax(0, slot - 2), rowH);
        left += slot;
    }
    for (std::size_t i = 0; i < d.meters.size(); ++i)
    {
        const int width = i + 1 == d.meters.size() ? innerRight - left : slot;
        d.meters[i].area = { left + 2, rowY, juce::jmax(0, width - 4), rowH };
        left += slot;
    }
}

void MasterFxBar::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    g.fillAll(p.divider);
    const int H = getHeight();
    const int th = juce::jmin(juce::jmax(0, H - 14), 12);
    const auto& small = theme::monoFont(8.0f, juce::Font::bold);

    for (auto& d : devices)
    {
        const auto colour = theme::adapt(d->colour);
        g.setColour(p.panel);
        g.fillRect(d->bounds);
        g.setColour(colour);
        g.setFont(small);
        g.drawText(d->name, juce::Rectangle<int>(d->bounds.getX() + 9, 7, juce::jmax(0, d->bounds.getWidth() - 18), th),
                   juce::Justification::centredLeft, false);

        for (auto& m : d->meters)
        {
            auto area = m.area;
            const int t = juce::jmin(area.getHeight(), 10);
            const auto labelStrip = area.removeFromBottom(t);
            g.setColour(p.textFaint);
            g.setFont(small);
            g.drawText(m.label, labelStrip, juce::Justification::centred, false);

            const juce::Rectangle<int> well(area.getX() + (area.getWidth() - 6) / 2, area.getY(), 6, area.getHeight());
            g.setColour(p.field);
            g.fillRect(well);
            theme::outlineInside(g, well, p.line);
            const float value = m.source == nullptr ? 0.0f : m.shown;
            if (value >= 0.0f)
            {
                const float shown = juce::jmin(1.0f, value);
                if (shown > 0.001f)
                {
                    const int bar = static_cast<int>(static_cast<float>(well.getHeight()) * shown);
                    g.setColour(colour);
                    g.fillRect(well.withTop(well.getBottom() - bar));
                }
            }
        }
    }

    g.setColour(p.panel);
    g.fillRect(masterBox);
    g.setColour(p.text);
    g.setFont(small);
    g.drawText("MASTER", masterTitleBox,
               recordControls ? juce::Justification::centredLeft : juce::Justification::centred, false);
    if (recordControls)
    {
        g.setColour(recording ? p.red : p.textFaint);
        g.drawText(elapsedText(), elapsedBox, juce::Justification::centred, false);
    }
}
} // namespace corvel::ui
