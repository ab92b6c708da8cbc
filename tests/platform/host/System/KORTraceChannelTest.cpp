// Trace channels: registry by name, on/off, KOR_TRACE, buffered file output and captures.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>

#include "KORTestEnv.h"
#include "KORTestFiles.h"
#include "KORTestFolder.h"
#include "KORTraceChannel.h"
#include "KORTestLabel.h"

namespace {

// Drives trace channels through their life: making one enters it by name in a process-wide
// registry, destroying it takes it out, and in between Write passes lines to the output and to
// live captures while the channel is on. A line for a file can wait in the channel's buffer until
// that fills, is flushed or the channel goes. Registry, captures and KOR_TRACE are shared by the
// whole process, so channels and captures live in narrow scopes.
TEST(KORTraceChannel, RegistryListsLiveChannelsByName) {
  // Other channels of the process may be registered already, so the sizes are compared with this
  // one and not with fixed numbers.
  const auto before = KORTraceChannel::List().size();
  {
    KORTraceChannel dia("KORTest_Dia", "Test (dialog traces)", 0, "STDERR", 1024);
    EXPECT_EQ(KORTraceChannel::Find("KORTest_Dia"), &dia);
    EXPECT_EQ(dia.GetDescription(), KORString("Test (dialog traces)"));
    EXPECT_EQ(dia.GetOutput(), KORString("STDERR"));
    EXPECT_EQ(dia.GetBufferSize(), 1024);
    EXPECT_FALSE(dia.IsOn());
    EXPECT_EQ(KORTraceChannel::List().size(), before + 1);
  }
  EXPECT_EQ(KORTraceChannel::Find("KORTest_Dia"), nullptr) << "a destroyed channel leaves the registry";
  EXPECT_EQ(KORTraceChannel::List().size(), before);
}

TEST(KORTraceChannel, OffChannelsWriteNothingOnChannelsAreCaptured) {
  KORTraceChannel off("KORTest_Off", "off", 0);
  KORTraceChannel on("KORTest_On", "on", 1);
  // A capture without a name takes lines from all channels, a named one from that channel alone.
  KORTraceCapture all;
  KORTraceCapture onlyOn("KORTest_On");
  // This line is lost for good: switching the channel on later does not bring it back, so two
  // lines are captured and not three.
  off.Write(4, "hidden");
  on.Write(4, "--> KORVtiRecord::Start");
  off.SetOn(true);
  off.Write(2, "now visible");
  ASSERT_EQ(all.Lines().size(), 2u);
  EXPECT_EQ(all.Lines()[0].channel, KORString("KORTest_On"));
  EXPECT_EQ(all.Lines()[0].level, 4);
  EXPECT_EQ(all.Lines()[0].text, KORString("--> KORVtiRecord::Start"));
  EXPECT_EQ(all.Lines()[1].text, KORString("now visible"));
  ASSERT_EQ(onlyOn.Lines().size(), 1u);
}

struct ForceCase {
  const char* variable;
  bool forcedOn;
};

class TraceFromEnvironment : public ::testing::TestWithParam<ForceCase> {};

TEST_P(TraceFromEnvironment, KorTraceForcesNamedChannelsOn) {
  // The variable is set before the channel is made, since the channel picks it up on construction.
  // The channel asks to be off, so being on can only come from the variable.
  KORTestEnv env("KOR_TRACE", GetParam().variable);
  KORTraceChannel channel("KORTest_Env", "env", 0);
  EXPECT_EQ(channel.IsOn(), GetParam().forcedOn) << GetParam().variable;
}

// The list is split at commas, blanks around a name are ignored, and names have to match whole:
// neither the longer KORTest_Envx nor the shorter KORTest switches the channel on. A star stands
// for all channels.
INSTANTIATE_TEST_SUITE_P(Lists, TraceFromEnvironment,
                         ::testing::Values(ForceCase{"KORTest_Env", true}, ForceCase{"a, KORTest_Env ,b", true},
                                           ForceCase{"*", true}, ForceCase{"KORTest_Envx", false},
                                           ForceCase{"KORTest", false}, ForceCase{"", false}),
                         [](const auto& info) { return KORTestLabel(info.param.variable); });

TEST(KORTraceChannel, EnvironmentAppliedAtRunTimeOnlySwitchesOn) {
  KORTraceChannel named("KORTest_Late", "late", 0);
  KORTraceChannel other("KORTest_Other", "other", 1);
  // Set after both channels exist, so their construction has not seen it and ApplyEnvironment has
  // to do the work.
  KORTestEnv env("KOR_TRACE", "KORTest_Late");
  KORTraceChannel::ApplyEnvironment();
  EXPECT_TRUE(named.IsOn());
  EXPECT_TRUE(other.IsOn()) << "a channel not named keeps its state";
}

TEST(KORTraceChannel, FileOutputIsBufferedAndCaptureChangesNothing) {
  KORTestFolder dir;
  const std::string plain = dir.File("plain.log");
  const std::string captured = dir.File("captured.log");
  // Both runs write the same lines, so the two files can be compared byte for byte, one made
  // without a capture and one with it.
  auto writeLines = [](KORTraceChannel& channel) {
    channel.Write(4, "first");
    channel.Write(1, KORUnicodeString("\xC3\xA9t\xC3\xA9"));
  };
  {
    KORTraceChannel channel("KORTest_File", "file", 1, plain.c_str(), 1024);
    writeLines(channel);
    EXPECT_EQ(KORTestReadFile(plain), "") << "held in the buffer until it fills or is flushed";
  }
  {
    KORTraceChannel channel("KORTest_File", "file", 1, captured.c_str(), 1024);
    KORTraceCapture capture;
    writeLines(channel);
    channel.Flush();
    EXPECT_EQ(capture.Lines().size(), 2u);
  }
  // The first channel was never flushed by hand; its destructor wrote the buffer at the end of the
  // block.
  EXPECT_EQ(KORTestReadFile(plain), "KORTest_File(4): first\nKORTest_File(1): \xC3\xA9t\xC3\xA9\n");
  EXPECT_EQ(KORTestReadFile(captured), KORTestReadFile(plain));
}

TEST(KORTraceChannel, SmallBufferWritesWhenFull) {
  KORTestFolder dir;
  const std::string log = dir.File("small.log");
  KORTraceChannel channel("KORTest_Small", "small", 1, log.c_str(), 30);
  channel.Write(0, "0123456789");  // 27 bytes with its prefix: held
  EXPECT_EQ(KORTestReadFile(log), "");
  channel.Write(0, "abc");  // would overflow: the first line goes out
  // Only the first line is in the file: the second has taken its place in the buffer and waits
  // there.
  EXPECT_EQ(KORTestReadFile(log), "KORTest_Small(0): 0123456789\n");
}

TEST(KORTraceChannel, UnwritableOutputFallsBackToStderr) {
  KORTraceChannel channel("KORTest_Bad", "bad", 1, "/nonexistent-folder/x/trace.log", 0);
  KORTraceCapture capture;
  testing::internal::CaptureStderr();
  // The channel is neither flushed nor destroyed before the error text is collected, so with a
  // buffer size of 0 the line has to go out at once.
  channel.Write(3, "kept");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("KORTest_Bad(3): kept"), std::string::npos) << err;
  EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST(KORTraceChannel, StaticLifetimeInAnyOrder) {
  // Channels made and destroyed in either order relative to a capture leave the registry consistent.
  auto capture = std::make_unique<KORTraceCapture>();
  auto channel = std::make_unique<KORTraceChannel>("KORTest_Order", "order", 1);
  // The capture goes first, so the write that follows must no longer reach for it.
  capture.reset();
  channel->Write(0, "after the capture went");
  channel.reset();
  EXPECT_EQ(KORTraceChannel::Find("KORTest_Order"), nullptr);
}

TEST(KORTraceChannel, StaticChannelOfALoadedLibraryComesAndGoesWithIt) {
  const std::string path = std::string(KOR_TEST_LIB_DIR) + "/libKORSystemTestPlugin.so";
  for (int round = 0; round < 2; ++round) {  // a library unloaded can be loaded again
    // On the second round this also shows that the first unload left no entry behind, which would
    // point into memory no longer mapped.
    ASSERT_EQ(KORTraceChannel::Find("KORTest_Plugin"), nullptr);
    // The library's static channel is constructed inside this call, which is why it can be found
    // straight afterwards.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    KORTraceChannel* channel = KORTraceChannel::Find("KORTest_Plugin");
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->IsOn());
    KORTraceCapture capture;
    auto write = reinterpret_cast<void (*)(const char*)>(dlsym(library, "KORTestPluginWrite"));
    ASSERT_NE(write, nullptr);
    // The error output is collected across the dlclose, because the line may sit in the 1024-byte
    // buffer until the channel's destructor runs there.
    testing::internal::CaptureStderr();
    write("--> KORVtiRecord::Init");
    ASSERT_EQ(dlclose(library), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    // From the dlclose on, channel and write point into a library that is gone and must not be
    // used; the capture has to hold the text by itself.
    EXPECT_TRUE(capture.Contains("--> KORVtiRecord::Init"));
    EXPECT_NE(err.find("KORTest_Plugin(4): --> KORVtiRecord::Init"), std::string::npos)
        << "the buffer is written out when the library unloads";
    EXPECT_EQ(KORTraceChannel::Find("KORTest_Plugin"), nullptr);
  }
}

}  // namespace
