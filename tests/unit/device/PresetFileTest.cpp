/*
 * Exercises preset (.prs) and unit (.unt) files around LUnitControl. A model's preset is saved and
 * then opened into another model, which rewrites that model's image and sends the preset to a
 * RecordingSink as a stream of command frames. Other tests check that damaged files are refused
 * with no side effects, how output names are formed, how unit files of thirty 612-byte records are
 * built and parsed, and that failed writes are reported. Each fixture test gets a fresh temporary
 * directory and a model wired to its own sink. The last test lowers the process file-size limit so
 * that a save fails part-way.
 */
#include "device/PresetFile.h"
#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "tests/unit/device/RecordingSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

// These are channel indices into the model: inputs start at 0 and outputs at 2, so Out3 is 4 and
// Out6 is 7.
constexpr int InA = 0, Out1 = 2, Out3 = 4, Out6 = 7;

std::string tempPath(const QTemporaryDir& dir, const char* name) {
    return (dir.path() + "/" + name).toStdString();
}

// Reads at most 1 << 20 bytes. A failed read counts as a test failure carrying the error text, and
// the buffer is returned anyway.
BSTM readAll(const std::string& path) {
    BSTM out;
    const FileResult r = ReadFileBytes(path, 1 << 20, out);
    EXPECT_TRUE(r.ok()) << r.text;
    return out;
}

// A fatal assertion in a void helper returns only from this helper, not from the calling test.
void writeAll(const std::string& path, const BSTM& bytes) {
    const FileResult r = WriteFileBytes(path, bytes);
    ASSERT_TRUE(r.ok()) << r.text;
}

// File offset of image byte o in a preset file.
int prsOffset(int imageOffset) {
    // The file body starts at BodyOffset and holds the image from ImageOffset on, so an image
    // offset is shifted by the difference of the two.
    return PresetFile::BodyOffset + imageOffset - PresetFile::ImageOffset;
}

// A model whose settings differ from the factory image in every kind of field.
void editEverything(LUnitControl& m, RecordingSink& s) {
    // Edits made while bulk is set leave no frames in the sink's record, as the frame counts in
    // StreamSetsTheFilesDifferingLinkMasksFirst show; the flag is cleared again before returning.
    s.bulk = true;
    const std::uint8_t name[] = {'S', 'h', 'o', 'w', ' ', '1'};
    const std::uint8_t chName[] = {'K', 'i', 'c', 'k'};
    m.SetPresetName(name);
    m.SetChannelName(Out3, chName);
    m.SetGate(InA, GateRecord{3, 120, 40, 60});
    m.SetPeqBand(InA, 2, PeqBandRecord{100, 150, 60, 2}, 1);
    m.SetPeqBand(Out6, 6, PeqBandRecord{200, 300, 100, 6}, 1);
    m.SetHighPass(Out1, CrossoverRecord{80, 0, 12, 0});
    m.SetLowPass(Out1, CrossoverRecord{0, 210, 0, 20});
    m.SetCompressor(Out3, CompressorRecord{15, 12, 998, 2999, 0});
    m.SetGain(Out6, 400);
    m.SetPolarity(Out1, 1);
    m.SetDelay(InA, 65280);
    m.SetMute(Out3, 1);
    m.SetMatrix(Out1, 3);
    m.SetLinkMask(Out6, 0x20);
    m.SetTestMode(2);
    m.SetEqBypassMask(Out1, 0b11);
    s.bulk = false;
}

// The 132 command codes of an applied preset, in order.
std::vector<std::uint8_t> expectedStreamCodes() {
    // The stream holds two preset-name frames, eight frames per input and nine per output (outputs
    // add MATRIX and COMP, inputs GATE), eight mutes, and 2*5 + 6*7 = 52 PEQ bands: 2 + 16 + 54 +
    // 8 + 52 = 132.
    std::vector<std::uint8_t> codes = {Mcs::PRESETNAME, Mcs::PRESETNAME};
    for (int ch = 0; ch < 2; ++ch)
        codes.insert(codes.end(), {Mcs::CHANNEL_NAME, Mcs::GATE, Mcs::HIGH_PASS, Mcs::LOW_PASS,
                                   Mcs::GAIN, Mcs::POLARITY, Mcs::DELAY, Mcs::MCS_LINK_MASK});
    for (int ch = 2; ch < 8; ++ch)
        codes.insert(codes.end(),
                     {Mcs::CHANNEL_NAME, Mcs::MATRIX, Mcs::HIGH_PASS, Mcs::LOW_PASS, Mcs::COMP,
                      Mcs::GAIN, Mcs::POLARITY, Mcs::DELAY, Mcs::MCS_LINK_MASK});
    codes.insert(codes.end(), 8, Mcs::MUTE);
    codes.insert(codes.end(), 2 * 5 + 6 * 7, Mcs::PEQ);
    return codes;
}

// Members are built in declaration order, so sink exists before model is constructed from it.
// SetUp stops the test if no temporary directory could be made.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
    RecordingSink sink;
    LUnitControl model{sink};
};

} // namespace

TEST_F(FileTest, SavedPresetOpensToTheSameImageAndSends132Frames) {
    editEverything(model, sink);
    const FileResult saved = model.SavePresetFile(tempPath(dir, "show"));
    ASSERT_TRUE(saved.ok()) << saved.text;
    const BSTM file = readAll(tempPath(dir, "show.prs"));
    // The serialized preset is 614 bytes with the 16-byte tag first, and CR LF at 614 and 615
    // brings the file to 616 bytes.
    ASSERT_EQ(file.size(), 616u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 16), "***ZX417V010****");
    EXPECT_EQ(file[614], 0x0D);
    EXPECT_EQ(file[615], 0x0A);

    RecordingSink otherSink;
    otherSink.bulk = true; // the stream is sent whatever the bulk flag says
    LUnitControl other(otherSink);
    other.SetSineIndex(9); // bytes 600..609 are not in the file and must stay
    const PresetImage before = other.GetImage();
    const FileResult opened = other.OpenPresetFile(tempPath(dir, "show.prs"), {});
    ASSERT_TRUE(opened.ok()) << opened.text;

    const PresetImage& a = model.GetImage();
    const PresetImage& b = other.GetImage();
    // Image bytes 2..599 come from the file. Byte 0 and bytes 600 onward keep the opening model's
    // values, which is why the sine index set beforehand survives.
    EXPECT_TRUE(std::equal(a.begin() + 2, a.begin() + 600, b.begin() + 2));
    EXPECT_TRUE(std::equal(before.begin() + 600, before.end(), b.begin() + 600));
    EXPECT_EQ(b[0], before[0]);
    EXPECT_EQ(other.GetSineIndex(), 9);

    // Opening sends all 132 frames in the order expectedStreamCodes lists, each with queue flag 1
    // and mode 1.
    ASSERT_EQ(otherSink.sent.size(), 132u);
    const std::vector<std::uint8_t> codes = expectedStreamCodes();
    for (std::size_t i = 0; i < codes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(otherSink.sent[i].code, codes[i]);
        EXPECT_EQ(otherSink.sent[i].queueFlag, 1);
        EXPECT_EQ(otherSink.sent[i].mode, 1);
    }
    EXPECT_EQ(otherSink.sent[0].wire, otherSink.sent[1].wire);
    EXPECT_EQ(otherSink.sent[0].wire,
              "10 02 00 01 0F 26 53 68 6F 77 20 31 20 20 20 20 20 20 20 20 10 03 1B");
    // Out6's link mask, then its last band with the bypass bit as stored.
    EXPECT_EQ(otherSink.sent[71].wire, "10 02 00 01 03 3B 07 20 10 03 1F");
    // The index 71 above is 2 + 2*8 + 6*9 - 1, the ninth and last setting frame of Out6. Index 131
    // is the last of the 52 PEQ frames, which also belongs to Out6.
    EXPECT_EQ(otherSink.sent[131].wire, "10 02 00 01 0A 33 07 06 C8 00 2C 01 64 06 01 10 03 BE");
}

// Every channel-addressed frame of the stream names the channels in order.
TEST_F(FileTest, StreamFramesNameTheirChannels) {
    // The body is the serialization without its 16-byte tag, copied into the fixed-size body type.
    // Applying the model's own factory settings must leave its image equal to the factory block.
    PresetFileBody body;
    const BSTM serial = model.SerializePreset();
    std::copy(serial.begin() + 16, serial.end(), body.begin());
    ASSERT_TRUE(model.ApplyPresetStream(body, {}).ok());
    std::vector<int> channels;
    for (std::size_t i = 2; i < sink.sent.size(); ++i)
        channels.push_back(std::stoi(sink.sent[i].wire.substr(18, 2), nullptr, 16));
    std::vector<int> expected;
    // The expected order is each channel's 8 or 9 setting frames, then one mute per channel, then
    // 5 or 7 PEQ bands per channel.
    for (int ch = 0; ch < 8; ++ch)
        expected.insert(expected.end(), ch < 2 ? 8 : 9, ch);
    for (int ch = 0; ch < 8; ++ch)
        expected.push_back(ch);
    for (int ch = 0; ch < 8; ++ch)
        expected.insert(expected.end(), ch < 2 ? 5 : 7, ch);
    EXPECT_EQ(channels, expected);
    EXPECT_EQ(model.GetImage(), FactoryPresetBlock());
}

// The processor spreads each value of the stream over the link masks it holds, and the
// stream sends a channel's mask after its values: a file whose masks differ from the held
// ones (the model's) sets those first. A file with the held masks streams as ever.
TEST_F(FileTest, StreamSetsTheFilesDifferingLinkMasksFirst) {
    using Masks = std::vector<std::pair<int, int>>; // channel, mask; others factory
    struct Case {
        const char* name;
        Masks held;
        Masks file;
        std::vector<std::string> first; // the mask frames before the 132
    };
    // In "outputs regrouped", channels 2 and 3 differ between the held and file masks and get
    // frames, while channel 4 is 0 in both and gets none. The last case differs only in Out6's bit
    // 0x0100, which a mask frame does not carry, so nothing extra is sent.
    const Case cases[] = {
        {"inputs split",
         {{0, 0x03}, {1, 0}},
         {},
         {"10 02 00 01 03 3B 00 01 10 03 39", "10 02 00 01 03 3B 01 02 10 03 3B"}},
        {"inputs linked",
         {},
         {{0, 0x03}, {1, 0}},
         {"10 02 00 01 03 3B 00 03 10 03 3B", "10 02 00 01 03 3B 01 00 10 03 39"}},
        {"outputs regrouped: Out3 stays a member",
         {{2, 0x07}, {3, 0}, {4, 0}},
         {{2, 0x01}, {3, 0x06}, {4, 0}},
         {"10 02 00 01 03 3B 02 01 10 03 3B", "10 02 00 01 03 3B 03 06 10 03 3D"}},
        {"the same masks", {{2, 0x03}, {3, 0}}, {{2, 0x03}, {3, 0}}, {}},
        {"bits a mask frame does not carry", {{7, 0x0120}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink fileSink;
        LUnitControl file(fileSink);
        fileSink.bulk = true;
        // The file model is set up under bulk, since only its serialized image matters; its own
        // sink is never checked.
        for (auto [ch, mask] : c.file)
            file.SetLinkMask(ch, std::uint16_t(mask));
        const BSTM serial = file.SerializePreset();
        PresetFileBody body;
        std::copy(serial.begin() + 16, serial.end(), body.begin());

        RecordingSink s;
        LUnitControl m(s);
        s.bulk = true;
        for (auto [ch, mask] : c.held)
            m.SetLinkMask(ch, std::uint16_t(mask));
        ASSERT_TRUE(m.ApplyPresetStream(body, {}).ok());
        // Exactly the differing-mask frames come first, followed by the usual 132 frames in the
        // usual order.
        ASSERT_EQ(s.sent.size(), c.first.size() + 132);
        for (std::size_t i = 0; i < c.first.size(); ++i) {
            EXPECT_EQ(s.sent[i].wire, c.first[i]);
            EXPECT_EQ(s.sent[i].queueFlag, 1) << "appended, never replaced";
        }
        const std::vector<std::uint8_t> codes = expectedStreamCodes();
        for (std::size_t i = 0; i < codes.size(); ++i)
            EXPECT_EQ(s.sent[c.first.size() + i].code, codes[i]) << i;
        EXPECT_EQ(m.GetImage(), file.GetImage()) << "the model holds the file";
    }
}

TEST_F(FileTest, RefusedPresetFilesChangeNothingAndSendNothing) {
    editEverything(model, sink);
    BSTM good = model.SerializePreset();
    good.insert(good.end(), {0x0D, 0x0A});
    struct Case {
        const char* name;
        std::function<void(BSTM&)> damage;
        FileError expected;
    };
    // Opening checks size and tag: the file must be exactly 616 bytes, and the tag is compared
    // byte by byte, so case matters.
    const Case cases[] = {
        {"615 bytes", [](BSTM& f) { f.pop_back(); }, FileError::WrongSize},
        {"617 bytes", [](BSTM& f) { f.push_back(0); }, FileError::WrongSize},
        {"empty", [](BSTM& f) { f.clear(); }, FileError::WrongSize},
        {"tag differs in one character", [](BSTM& f) { f[15] = '#'; }, FileError::WrongTag},
        {"tag in lower case",
         [](BSTM& f) {
             f[3] = 'z';
             f[4] = 'x';
         },
         FileError::WrongTag},
    };
    // One target serves every case, so its image and sink must stay untouched across the whole
    // loop, not just in one case.
    RecordingSink s;
    LUnitControl target(s);
    const PresetImage before = target.GetImage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BSTM f = good;
        c.damage(f);
        const std::string path = tempPath(dir, "bad.prs");
        writeAll(path, f);
        const FileResult r = target.OpenPresetFile(path, {});
        EXPECT_EQ(r.error, c.expected) << r.text;
        EXPECT_FALSE(r.text.empty());
        EXPECT_EQ(target.GetImage(), before);
        EXPECT_TRUE(s.sent.empty());
    }
    // A missing file fails at open with CannotOpen and sends nothing.
    const FileResult missing = target.OpenPresetFile(tempPath(dir, "missing.prs"), {});
    EXPECT_EQ(missing.error, FileError::CannotOpen);
    EXPECT_TRUE(s.sent.empty());
    // A 597-byte stream body is refused as WrongSize before any frame goes out.
    EXPECT_EQ(target.ApplyPresetStream(BSTM(597), {}).error, FileError::WrongSize);
    EXPECT_TRUE(s.sent.empty());
}

// A processor may hold codes beyond the editor's tables, and the editor saves them as they
// are; the file must open again, with the codes as they were (the views clamp them).
TEST_F(FileTest, PresetFilesWithUnusualCodesOpenAsTheyAre) {
    editEverything(model, sink);
    BSTM good = model.SerializePreset();
    good.insert(good.end(), {0x0D, 0x0A});
    const struct {
        const char* name;
        int imageOffset;
        std::uint8_t value;
    } cases[] = {
        {"band gain 241", Preset::BandOffset(InA, 0), 241},
        {"band frequency above 300", Preset::BandOffset(Out3, 4) + 3, 45},
        {"band Q 101", Preset::BandOffset(Out6, 6) + 4, 101},
        {"band type 7", Preset::BandOffset(Out1, 1) + 5, 7},
        {"high-pass type 21", Preset::CrossoverOffset(InA) + 4, 21},
        {"low-pass frequency above 300", Preset::CrossoverOffset(Out6) + 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BSTM f = good;
        // Each case patches one image byte in the saved file, located by a Preset offset helper
        // plus the field's index and mapped through prsOffset. The value must survive opening
        // unchanged, and the full stream must still be sent.
        f[prsOffset(c.imageOffset)] = c.value;
        const std::string path = tempPath(dir, "unusual.prs");
        writeAll(path, f);
        RecordingSink s;
        LUnitControl target(s);
        const FileResult r = target.OpenPresetFile(path, {});
        ASSERT_TRUE(r.ok()) << r.text;
        EXPECT_EQ(target.GetImage()[c.imageOffset], c.value);
        EXPECT_EQ(s.sent.size(), 132u);
    }
}

// Only a final ".prs" or ".PRS" is taken as the extension, and it is written in lower case. Mixed
// case, or ".prs" earlier in the name or in a directory, gets ".prs" appended, and a bare ".prs"
// stays as it is.
TEST(FileNames, PresetNameLosesOnlyATrailingPrs) {
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"/d/show", "/d/show.prs"},
        {"/d/show.prs", "/d/show.prs"},
        {"/d/show.PRS", "/d/show.prs"},
        {"/d/show.Prs", "/d/show.Prs.prs"},
        {"/d/a.prs.bak", "/d/a.prs.bak.prs"},
        {"/d.prs/show", "/d.prs/show.prs"},
        {".prs", ".prs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(PresetFileName(c.chosen), c.written);
    }
}

// The file-name part is cut at its first dot and ".unt" is added; dots in directory names are left
// alone.
TEST(FileNames, UnitNameCutsAtTheFirstDotOfTheFileName) {
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"/d/show.old.unt", "/d/show.unt"},
        {"/d/my.dir/show", "/d/my.dir/show.unt"},
        {"/d/my.dir/show.unt", "/d/my.dir/show.unt"},
        {"show", "show.unt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(UnitFileName(c.chosen), c.written);
    }
}

TEST_F(FileTest, UnitFileWithNoStoredPresets) {
    const BSTM f = model.BuildUnitFile();
    // 18395 bytes = a 16-byte tag + 19 info bytes + 30 records of 612 bytes, so record r starts at
    // 35 + 612 * r. An empty record is 610 'd' bytes followed by CR LF.
    ASSERT_EQ(f.size(), 18395u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 16), "***ZX417V010****");
    for (int r = 0; r < 30; ++r) {
        SCOPED_TRACE(r);
        const auto rec = f.begin() + 35 + 612 * r;
        EXPECT_EQ(std::count(rec, rec + 610, 'd'), 610);
        EXPECT_EQ(rec[610], 0x0D);
        EXPECT_EQ(rec[611], 0x0A);
    }
}

namespace {

// Feeds image as stored preset n, after a parameter dump of dump.
void storePreset(LUnitControl& m, int n, const PresetImage& image) {
    // Packet k carries its number in its first byte, followed by image bytes 50k..50k+49.
    for (int k = 0; k <= LUnitControl::LastPresetPacket; ++k) {
        BSTM p{std::uint8_t(k)};
        p.insert(p.end(), image.begin() + 50 * k, image.begin() + 50 * k + 50);
        m.ReceivePresetPacket(n, p);
    }
}

BSTM rebuild(const UnitFileImage& img) {
    // Concatenates the tag, the info bytes and the records, so a parsed image can be compared with
    // the written file byte for byte.
    BSTM out(PresetFileTag, PresetFileTag + 16);
    out.insert(out.end(), img.info.begin(), img.info.end());
    for (const UnitFileRecord& r : img.records)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

} // namespace

// Upload of U02 and U07: written, read back and rebuilt byte for byte.
TEST_F(FileTest, UnitFileRoundTripsByteForByte) {
    PresetImage dump = FactoryPresetBlock();
    dump[600] = 2; // test mode and the EQ-bypass words come from the dump
    dump[608] = 0x3F;
    for (int k = 0; k <= LUnitControl::LastParameterPacket; ++k) {
        BSTM p{std::uint8_t(k)};
        // The last parameter packet is cut at Preset::Size, so it may carry fewer than 50 bytes.
        p.insert(p.end(), dump.begin() + 50 * k,
                 dump.begin() + std::min(50 * k + 50, Preset::Size));
        model.ReceiveParameterPacket(p);
    }
    // The info bytes run 0xA0..0xB2, all distinct, so a shift or truncation of the block shows in
    // info[18].
    BSTM info(19);
    for (int i = 0; i < 19; ++i)
        info[i] = std::uint8_t(0xA0 + i);
    model.SetDeviceInfo(info);
    // There is one flag byte per slot; the flags at indices 1 and 6 match slots 2 and 7, the two
    // presets stored below.
    BSTM flags(30, 0);
    flags[1] = flags[6] = 0xFF;
    model.SetPresetUsedFlags(flags);
    PresetImage stored = FactoryPresetBlock();
    stored[0] = 0xFF;
    stored[5] = 'X';
    storePreset(model, 2, stored);
    stored[5] = 'Y';
    storePreset(model, 7, stored);

    // Saving under "show.old.unt" writes "show.unt", the name UnitFileName gives.
    const FileResult saved = model.SaveUnitFile(tempPath(dir, "show.old.unt"));
    ASSERT_TRUE(saved.ok()) << saved.text;
    const BSTM file = readAll(tempPath(dir, "show.unt"));
    ASSERT_EQ(file, model.BuildUnitFile());
    ASSERT_EQ(file.size(), 18395u);

    UnitFileImage img;
    const FileResult read = ReadUnitFile(tempPath(dir, "show.unt"), img);
    ASSERT_TRUE(read.ok()) << read.text;
    EXPECT_EQ(rebuild(img), file);
    // Only the two stored slots count: record index 1 holds slot 2, and record index 6 holds slot
    // 7 with its 'Y' byte.
    EXPECT_EQ(img.StoredCount(), 2);
    EXPECT_TRUE(img.IsStored(1));
    EXPECT_TRUE(img.IsStored(6));
    EXPECT_EQ(img.SlotNumber(6), 7);
    EXPECT_EQ(img.PresetBytes(6)[5], 'Y');
    EXPECT_EQ(img.PresetBytes(1)[600], 2);
    EXPECT_EQ(img.PresetBytes(1)[608], 0x3F);
    EXPECT_EQ(img.info[18], 0xB2);
}

TEST_F(FileTest, ShortAndLongUnitFiles) {
    const BSTM full = model.BuildUnitFile();
    UnitFileImage img;
    // 18335 bytes: the last record keeps 552 of its 612 bytes; the rest reads as zeros.
    const BSTM shortFile(full.begin(), full.begin() + 18335);
    ASSERT_TRUE(ParseUnitFile(shortFile, img).ok());
    // Record index 29 starts at 35 + 612 * 29 = 17783, so a cut at 18335 leaves it 552 bytes.
    EXPECT_EQ(img.records[29][551], 'd');
    EXPECT_EQ(img.records[29][552], 0);
    EXPECT_EQ(img.records[29][611], 0);
    // A stored last record cut short is zero-padded like any other.
    BSTM stored = full;
    // This record is made a stored one: its first byte holds slot number 30, and the next 609
    // bytes hold preset data, the first of them 0xFF as in the stored presets of the round trip.
    const int rec30 = 35 + 612 * 29;
    stored[rec30] = 30;
    std::copy(FactoryPresetBlock().begin(), FactoryPresetBlock().begin() + 609,
              stored.begin() + rec30 + 1);
    stored[rec30 + 1] = 0xFF;
    ASSERT_TRUE(ParseUnitFile(BSTM(stored.begin(), stored.begin() + 18335), img).ok());
    EXPECT_TRUE(img.IsStored(29));
    EXPECT_EQ(img.records[29][551], stored[rec30 + 551]);
    EXPECT_EQ(img.records[29][552], 0);
    // Bytes past the 30th record are never read.
    BSTM longFile = full;
    longFile.insert(longFile.end(), 612, 0xFF);
    // The 612 trailing 0xFF bytes would form a 31st record; the rebuilt image still equals the
    // unextended file.
    ASSERT_TRUE(ParseUnitFile(longFile, img).ok());
    EXPECT_EQ(rebuild(img), full);
}

TEST_F(FileTest, RefusedUnitFilesLeaveTheImageUntouched) {
    BSTM good = model.BuildUnitFile();
    // Record 3 holds a stored preset numbered 3.
    const int rec3 = 35 + 612 * 2;
    good[rec3] = 3;
    std::copy(FactoryPresetBlock().begin(), FactoryPresetBlock().begin() + 609,
              good.begin() + rec3 + 1);
    good[rec3 + 1] = 0xFF;
    UnitFileImage probe;
    ASSERT_TRUE(ParseUnitFile(good, probe).ok());

    struct Case {
        const char* name;
        std::function<void(BSTM&)> damage;
        FileError expected;
    };
    // 18334 bytes is one below 18335, the shortest size the previous test accepts.
    const Case cases[] = {
        {"18334 bytes", [](BSTM& f) { f.resize(18334); }, FileError::WrongSize},
        {"empty", [](BSTM& f) { f.clear(); }, FileError::WrongSize},
        {"wrong tag", [](BSTM& f) { f[0] = '#'; }, FileError::WrongTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BSTM f = good;
        c.damage(f);
        const std::string path = tempPath(dir, "bad.unt");
        writeAll(path, f);
        UnitFileImage img;
        // info[0] is preset to 0x5A, and record index 2's slot byte, which is 3 in the good file,
        // must still read 0, so any copy from a refused file would show.
        img.info[0] = 0x5A;
        const FileResult r = ReadUnitFile(path, img);
        EXPECT_EQ(r.error, c.expected) << r.text;
        EXPECT_FALSE(r.text.empty());
        EXPECT_EQ(img.info[0], 0x5A);
        EXPECT_EQ(img.records[2][0], 0);
    }
    UnitFileImage img;
    EXPECT_EQ(ReadUnitFile(tempPath(dir, "missing.unt"), img).error, FileError::CannotOpen);
    // Beyond length and tag the records are taken as they are: empty ones, unusual codes and
    // slot numbers (a download skips a record whose slot it cannot write).
    const std::pair<int, std::uint8_t> edits[] = {
        {35 + 612 * 9 + 10, 0xEE},
        {rec3, 0},
        {rec3, 31},
        {rec3 + 1 + Preset::BandOffset(Out1, 0) + 4, 101},
        {rec3 + 1 + Preset::CrossoverOffset(Out6) + 5, 21},
    };
    // The edits put 0xEE into record 10, slot numbers 0 and 31 into record 3, and out-of-table
    // codes into a band and a crossover. Each file parses and keeps the byte, which is found again
    // by dividing the offset less 35 by 612.
    for (const auto& [offset, value] : edits) {
        SCOPED_TRACE(offset);
        BSTM f = good;
        f[offset] = value;
        ASSERT_TRUE(ParseUnitFile(f, img).ok());
        EXPECT_EQ(img.records[(offset - 35) / 612][(offset - 35) % 612], value);
    }
}

TEST_F(FileTest, FailedWritesAreReported) {
    // A path inside directories that do not exist cannot be created. Both errors name the final
    // file, with its extension added.
    const std::string noDir = tempPath(dir, "no/such/dir/show");
    const FileResult prs = model.SavePresetFile(noDir);
    EXPECT_EQ(prs.error, FileError::CannotCreate);
    EXPECT_NE(prs.text.find("show.prs"), std::string::npos) << prs.text;
    const FileResult unt = model.SaveUnitFile(noDir);
    EXPECT_EQ(unt.error, FileError::CannotCreate);
    EXPECT_NE(unt.text.find("show.unt"), std::string::npos) << unt.text;
}

namespace {

// Lowers the process's file-size limit while it lives: a write past `bytes` stops there and
// fails with EFBIG, as on a file system that fills. SIGXFSZ is ignored meanwhile, so the
// write reports the fault instead of ending the process.
class FileSizeLimit {
public:
    // The current limit is read first, so only the soft limit is lowered and the destructor can
    // put the old values back.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // The limit is restored before the handler, so the default SIGXFSZ action is never back in
    // place while the lowered limit holds.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    // Copying is deleted, so the old limit and handler are restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return ok_; }

private:
    // These hold the limit and handler saved for the destructor; ok_ records only whether the
    // lowering took effect.
    rlimit old_{};
    void (*oldSignal_)(int) = SIG_DFL;
    bool ok_ = false;
};

} // namespace

// A save that fails half-way (disk full) leaves the old file as it was, no half-written file is
// left beside it, and the fault is reported.
TEST_F(FileTest, FailedSaveLeavesTheOldFileAsItWas) {
    editEverything(model, sink);
    BSTM presetBytes = model.SerializePreset();
    presetBytes.insert(presetBytes.end(), {0x0D, 0x0A});
    const struct {
        const char* name;
        const char* file;
        std::function<FileResult(const std::string&)> save;
        BSTM written;
    } cases[] = {
        {"preset file", "show.prs", [&](const std::string& p) { return model.SavePresetFile(p); },
         presetBytes},
        {"unit file", "show.unt", [&](const std::string& p) { return model.SaveUnitFile(p); },
         model.BuildUnitFile()},
    };
    constexpr rlim_t FirstBytesOnly = 100; // the new file gets this far, then the disk is full
    // The old file is 300 bytes, more than the 100-byte limit, so it survives only if the save
    // never truncates or rewrites it in place.
    const BSTM old(300, 'o');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tempPath(dir, c.file);
        writeAll(path, old);
        FileResult r;
        {
            // The limit lives only inside this block, so the checks below read and list files
            // without it.
            FileSizeLimit full(FirstBytesOnly);
            ASSERT_TRUE(full.ok()) << "the file-size limit cannot be lowered";
            r = c.save(path);
        }
        EXPECT_EQ(r.error, FileError::WriteFailed) << r.text;
        EXPECT_NE(r.text.find(c.file), std::string::npos) << r.text;
        EXPECT_NE(r.text.find(std::strerror(EFBIG)), std::string::npos) << "says why: " << r.text;
        EXPECT_EQ(readAll(path), old) << "the old file is untouched";
        // Hidden files are listed too, so a leftover temporary file whose name begins with a dot
        // would also fail this check.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{c.file})
            << "nothing half-written is left beside it";

        // With room on the disk the same save replaces the old file.
        const FileResult saved = c.save(path);
        ASSERT_TRUE(saved.ok()) << saved.text;
        EXPECT_EQ(readAll(path), c.written);
        // Removing the file leaves the directory empty for the next case's listing check.
        QFile::remove(QString::fromStdString(path));
    }
}
