#include "corvel/ai/TaggerTexts.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

using namespace corvel::ui;
using corvel::library::SampleTags;
using corvel::library::TagSource;
using corvel::library::tagField;
using corvel::library::UserVocab;

namespace
{
// The home folder decides which folder words are sent, so each test picks its own.
class HomeFolder
{
public:
    explicit HomeFolder(const juce::String& path)
    {
        if (const char* old = std::getenv("HOME"))
            old_ = old;
        setenv("HOME", path.toRawUTF8(), 1);
    }
    ~HomeFolder() { setenv("HOME", old_.c_str(), 1); }

private:
    std::string old_;
};

juce::File touch(const juce::File& dir, const juce::String& relative)
{
    const juce::File f = dir.getChildFile(relative);
    f.getParentDirectory().createDirectory();
    f.replaceWithText("x");
    return f;
}

UserVocab sampleVocab()
{
    UserVocab vocab;
    vocab.instruments.push_back({ "juno", 11, { "junobass", "jb" } });
    vocab.instruments.push_back({ "moog", 11, {} });
    corvel::library::UserWord word;
    word.name = "sunset";
    word.aliases = { "golden" };
    word.genre = "house";
    word.style = { "warm" };
    vocab.words.push_back(word);
    return vocab;
}
} // namespace

TEST(TaggerFiles, ListsAudioExtensionsSortedWithoutCase)
{
    const juce::File dir = corvel::test::makeTempFolder("corvel-tagger-list");
    ASSERT_TRUE(dir.isDirectory());
    for (const char* name : { "kick.WAV", "loop.Aiff", "notes.txt", "song.mp4", "b.wav", "A.wav", "C.flac", "wav",
                              "x.aif", "y.mp3", "z.OGG", "m.m4a", "Sub/deep.wav", "Sub/readme", ".hidden.wav" })
        touch(dir, name);
    // A link back up the tree is followed once, never round and round.
    ASSERT_EQ(::symlink("..", dir.getChildFile("Sub/up").getFullPathName().toRawUTF8()), 0);
    const juce::StringArray files = listAudioFiles(dir.getFullPathName());
    juce::StringArray names;
    for (const juce::String& f : files)
        names.add(f.fromFirstOccurrenceOf(dir.getFullPathName() + "/", false, false));
    EXPECT_EQ(names.joinIntoString("|"),
              ".hidden.wav|A.wav|b.wav|C.flac|kick.WAV|loop.Aiff|m.m4a|Sub/deep.wav|x.aif|y.mp3|z.OGG");
    EXPECT_TRUE(files[0].startsWith(dir.getFullPathName())) << "full paths";

    // Asked to stop, the walk ends at once instead of going through a whole large folder.
    int looks = 0;
    EXPECT_LE(listAudioFiles(dir.getFullPathName(), [&looks] { return ++looks > 2; }).size(), 2);
    EXPECT_LE(looks, 3);

    EXPECT_TRUE(listAudioFiles(dir.getChildFile("missing").getFullPathName()).isEmpty());
    EXPECT_TRUE(listAudioFiles(dir.getChildFile("kick.WAV").getFullPathName()).isEmpty());
    dir.deleteRecursively();
}

TEST(TaggerFiles, FileWordsDropTheExtension)
{
    EXPECT_EQ(fileWords("/a/Drums/Kick_Hard_124bpm.wav"), "Kick Hard 124bpm");
    EXPECT_EQ(fileWords("/a/Kick Vol.2.wav"), "Kick Vol");
    EXPECT_EQ(fileWords("/a/.wav"), "wav");
    EXPECT_EQ(fileWords("/a/___.wav"), "");
}

TEST(TaggerBatch, FolderLinesAndFileLines)
{
    const juce::File home = corvel::test::makeTempFolder("corvel-tagger-home");
    const HomeFolder useHome(home.getFullPathName());
    const juce::String root = home.getFullPathName() + "/Packs/Deep House Kit";
    const juce::String kicks = root + "/Drums/Kicks";

    SampleTags known;
    known.kind = tagField<int32_t>(0, 1.0f, TagSource::user);
    known.bpm = tagField<int32_t>(124, 0.95f, TagSource::filename);
    known.instrument = tagField<int32_t>(11, 0.6f, TagSource::folder);
    known.style = tagField<std::string>("dark warm", 0.5f, TagSource::filename);

    const std::vector<juce::String> paths = { kicks + "/Kick_Hard_124bpm.wav", kicks + "/Kick Soft.wav",
                                              root + "/Bass Loop.wav", kicks + "/Kick 3.wav", root + "/extra.wav" };
    const std::vector<SampleTags> rows = { SampleTags{}, SampleTags{}, known, SampleTags{} };
    EXPECT_EQ(taggerBatchText(paths, rows, root), "# Deep House Kit Drums Kicks\n"
                                                  "1 Kick Hard 124bpm\n"
                                                  "2 Kick Soft\n"
                                                  "# Deep House Kit\n"
                                                  "3 Bass Loop {k:loop b:124} ?{in:bass s:dark,warm}\n"
                                                  "# Deep House Kit Drums Kicks\n"
                                                  "4 Kick 3\n")
        << "a path without a row is left out";
    EXPECT_EQ(taggerBatchText({}, {}, root), "");

    EXPECT_EQ(folderWords(root, root + "/"), "Deep House Kit") << "a trailing slash names the same folder";
    EXPECT_EQ(wordsSentFor(kicks + "/Kick Soft.wav", root), "Deep House Kit Drums Kicks Kick Soft");

    // The home folder as the library folder: the path below it, and "(root)" for its own files.
    const juce::String h = home.getFullPathName();
    EXPECT_EQ(folderWords(h + "/Samples/Drums", h), "Samples Drums");
    EXPECT_EQ(taggerBatchText({ h + "/Loose Kick.wav", h + "/Samples/Hat.wav" }, { SampleTags{}, SampleTags{} }, h),
              "# (root)\n1 Loose Kick\n# Samples\n2 Hat\n");
    EXPECT_EQ(wordsSentFor(h + "/Samples/Hat.wav", h), "Samples Hat");
    home.deleteRecursively();
}

TEST(TaggerPrompt, InstrumentNamesAndLists)
{
    struct Case
    {
        int index;
        const char* name;
    };
    for (const Case& c : { Case{ 12, "keys_piano" }, Case{ 8, "top_loops" }, Case{ 9, "drum_loops" }, Case{ 10, "808" },
                           Case{ 0, "kick" }, Case{ 18, "" }, Case{ -1, "" } })
        EXPECT_EQ(taggerInstrumentName(c.index), c.name) << c.index;

    EXPECT_EQ(taggerInstrumentList({}), "kick,toms,snare,claps,percussion,hihat,shakers,cymbals,top_loops,drum_loops,"
                                        "808,bass,keys_piano,chords,leads,vocals,ambient,fx");
    EXPECT_TRUE(taggerInstrumentList(sampleVocab()).endsWith(",fx,juno,moog"));
    EXPECT_TRUE(taggerStyleList().startsWith("dark,bright,warm,"));
    EXPECT_TRUE(taggerStyleList().endsWith(",fill,roll,ghost"));
    EXPECT_EQ(juce::StringArray::fromTokens(taggerStyleList(), ",", "").size(), 138);
}

TEST(TaggerPrompt, InstrumentSection)
{
    const juce::String plain = taggerInstrumentLines({});
    EXPECT_TRUE(plain.startsWith("\n- kick: the low drum on the downbeat. Also written: kick, kicks, bd, bassdrum, "
                                 "bassdrums, kik, kck, bdrum, kickdrum, bass drum, 808 kick, 808 kicks\n- toms: "));
    EXPECT_FALSE(plain.endsWithChar('\n'));
    EXPECT_TRUE(plain.contains(". Also written: lead, leads, arp,"));
    EXPECT_TRUE(plain.contains("guitar solo, guitar (usually), guitars (usually),"));
    EXPECT_TRUE(plain.contains("strings (usually), cello (usually)\n- fx: "));
    EXPECT_FALSE(plain.contains("musician's own words")) << "a vocabulary without words adds no line";

    const juce::String own = taggerInstrumentLines(sampleVocab());
    const juce::String bassLine
        = plain.fromFirstOccurrenceOf("\n- bass: ", true, false).upToFirstOccurrenceOf("\n- keys_piano:", false, false);
    EXPECT_TRUE(own.contains(bassLine
                             + "\n- juno: the musician's own word for a kind of bass (answer \"juno\" for it). Also "
                               "written: junobass, jb"
                               "\n- moog: the musician's own word for a kind of bass (answer \"moog\" for it)"
                               "\n- keys_piano: "));
    EXPECT_TRUE(own.endsWith("\n- the musician's own words, each a bundle of the genres and style words below; when "
                             "the words say one, answer its parts, never the word itself:"
                             "\n  sunset / golden = "
                             + juce::String(sampleVocab().words[0].describe())));
}

TEST(TaggerPrompt, SystemPromptHoldsItsFixedLinesInOrder)
{
    const UserVocab vocab = sampleVocab();
    const std::string prompt = taggerSystemPrompt(vocab).toStdString();
    const std::string pieces[] = {
        "You are a music sample librarian.",
        "FROM THE WORDS ALONE",
        "THE INSTRUMENTS.",
        taggerInstrumentLines(vocab).toStdString(),
        "\n\nVOICING decides between the three melodic buckets.",
        "Choose the instrument by that rule; voicing follows it.\n\nSTYLE is the sample's character: up to 5 words, "
        "each EXACTLY one of the list below.",
        "The list: [" + taggerStyleList().toStdString() + "]\n\nINPUT.",
        "\"# \"",
        "Anything in NEITHER group is unknown and open to you.\n\n",
        "OUTPUT. Reply with ONLY one JSON object keyed by file number: {\"1\":{...},\"2\":{...}}. For each file give:\n",
        "\"g\": the genre, the primary scene, exactly one of [house,techno,trance,drum-and-bass,garage,hip-hop,lo-fi,"
        "pop,rock,ambient,cinematic,world,trap,afrobeat,reggaeton,disco,funk,soul,dubstep]",
        "Leave it out only when the path genuinely suggests nothing;\n",
        "\"g2\": a SECOND genre from that same list only when the sample is a hybrid (afro house is house + afrobeat) "
        "— most files have none;\n",
        "\"s\": an array of style words to ADD from the list above, so that draft plus yours is at most 5 "
        "— never a word already shown for that file, never a word not on the list.",
        "\n\"t\": one or two free words for anything distinctive the style list has no word for — drop "
        "pack names, producer names, catalogue codes and any number the draft already holds; leave it out otherwise;\n",
        "and, for any key that is NOT a fact for that file, your own answer where the words support one — "
        "a correction of a ?guess, or a value nobody has: \"k\": loop or oneshot, \"b\": an integer 50-200, \"key\": "
        "written like Am, F# or Bbmaj, \"in\": exactly one of ["
            + taggerInstrumentList(vocab).toStdString() + "].\n\n",
        "NEVER answer a key shown as a FACT. NEVER repeat a guess you agree with. NEVER write null — leave "
        "the key out.\n",
        "Do not skip files to be brief: answer all of them. No prose, no code fence, nothing but the object.",
    };
    EXPECT_EQ(prompt.rfind(pieces[0], 0), 0u);
    size_t at = 0;
    for (const std::string& piece : pieces)
    {
        const size_t found = prompt.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece;
        at = found + piece.size();
    }
    EXPECT_EQ(at, prompt.size()) << "the closing line ends the prompt";
    EXPECT_EQ(prompt.find('\r'), std::string::npos);
    EXPECT_NE(prompt.find(",fx,juno,moog]"), std::string::npos) << "the musician's instruments are answer names";
}
