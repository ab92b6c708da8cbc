// Host errors: catalogue messages, kinds along the class chain, and error contexts that flush or rethrow.
#include <gtest/gtest.h>

#include <stdexcept>

#include "KORError.h"
#include "KORMsgCatalog.h"
#include "KORTestEnv.h"
#include "KORTestFolder.h"
#include "KORTraceChannel.h"

namespace {

// A module-level error class, as later code derives them.
class KORTestGRError : public KORError {
  // Gives the class its name and its place below KORError, which ClassName, IsAKindOf, Clone and
  // Throw rely on in the tests below.
  KOR_DECLARE_ERROR_CLASS(KORTestGRError, KORError)
 public:
  explicit KORTestGRError(const KORString& key) : KORError("KORTestGlobalRefresh", key) {}
};

// Switches the error channel on for the scope and records what it writes.
class ErrorTraceScope {
 public:
  // The capture member is constructed before this body runs, so it is already listening when the
  // channel goes on.
  ErrorTraceScope() : _channel(KORTraceChannel::Find("KORError")) { _channel->SetOn(true); }
  // Leaves the channel off whatever its state was before, so these scopes are not meant to be
  // nested.
  ~ErrorTraceScope() { _channel->SetOn(false); }
  KORTraceCapture capture{"KORError"};

 private:
  KORTraceChannel* _channel;
};

TEST(KORError, MessageComesFromTheCatalogueWithParameters) {
  KORTestFolder dir;
  dir.Write("KORTestCatalog.KORNLS", "Locked = \"Document /p1 is locked by /p2\";\n");
  KORTestEnv path("KORMsgCatalogPath", dir.Path());
  // Drops catalogues cached by earlier tests, so that the lookup goes to the folder set just
  // above.
  KORMsgCatalog::ResetCache();
  KORError error("KORTestCatalog", "Locked", KORErrorType::Warning, "fallback");
  error.AddParameter("Part1");
  error.AddParameter("\xC3\xA9mile");
  // Parameters fill the places in the order they were added: /p1 becomes Part1 and /p2 the second
  // one.
  EXPECT_EQ(error.GetMessageText(), KORUnicodeString("Document Part1 is locked by \xC3\xA9mile"));
  EXPECT_STREQ(error.what(), "Document Part1 is locked by \xC3\xA9mile");
  EXPECT_EQ(error.GetType(), KORErrorType::Warning);
  // The catalogue came from a temporary folder and must not stay cached for later tests.
  KORMsgCatalog::ResetCache();
}

TEST(KORError, MessageFallsBackToDefaultThenKey) {
  KORError withDefault("NoCatalog", "Key.Text", KORErrorType::Error, "Cannot save /p1");
  // Parameters are filled into the default text just as into a catalogue text.
  withDefault.AddParameter("x");
  EXPECT_EQ(withDefault.GetMessageText(), KORUnicodeString("Cannot save x"));
  EXPECT_EQ(KORError("NoCatalog", "Key.Text").GetMessageText(), KORUnicodeString("Key.Text"));
}

TEST(KORError, KindsFollowTheClassChain) {
  const KORTestGRError gr("Interrupted");
  EXPECT_TRUE(gr.IsAKindOf("KORTestGRError"));
  EXPECT_TRUE(gr.IsAKindOf("KORError"));
  EXPECT_TRUE(gr.IsAKindOf("KORException"));
  EXPECT_FALSE(gr.IsAKindOf("KORInternalError"));
  EXPECT_FALSE(gr.IsAKindOf(nullptr));
  const KORInternalError internal("c", "k");
  // KORInternalError stands beside KORError and not below it, so code that handles only KORError
  // does not take it in.
  EXPECT_FALSE(internal.IsAKindOf("KORError"));
  EXPECT_STREQ(gr.Clone()->ClassName(), "KORTestGRError");
  EXPECT_THROW(gr.Throw(), KORTestGRError) << "Throw raises the most derived class";
}

TEST(KORErrorContext, HoldsTheErrorItCaughtAndLetsOthersThrough) {
  KORErrorContext context;
  EXPECT_TRUE(context.Run([] {}));
  EXPECT_EQ(context.GetError(), nullptr);
  // Run reports a host error by returning false and keeps a copy, which outlives the thrown
  // object.
  EXPECT_FALSE(context.Run([] { throw KORTestGRError("Stopped"); }));
  ASSERT_NE(context.GetError(), nullptr);
  EXPECT_EQ(context.GetError()->GetKey(), KORString("Stopped"));
  EXPECT_TRUE(context.GetError()->IsAKindOf("KORTestGRError")) << "the copy keeps its class";
  context.Release();
  // An exception from outside the host error classes is not held: it passes through Run to the
  // caller.
  EXPECT_THROW(context.Run([] { throw std::runtime_error("not a host error"); }), std::runtime_error);
}

TEST(KORErrorContext, FlushTracesAndDiscards) {
  ErrorTraceScope trace;
  KORErrorContext context;
  context.Run([] { throw KORError("Cat", "Gone", KORErrorType::Error, "the message"); });
  context.Flush();
  EXPECT_EQ(context.GetError(), nullptr);
  // Exactly one line: a flush writes the error once.
  ASSERT_EQ(trace.capture.Lines().size(), 1u);
  EXPECT_TRUE(trace.capture.Contains("Cat.Gone: the message"));
}

TEST(KORErrorContext, RethrowRaisesTheSameKind) {
  KORErrorContext context;
  // Run holds internal errors too, unlike KORRunFlushingErrors, which raises them again.
  context.Run([] { throw KORInternalError("c", "k"); });
  EXPECT_THROW(context.Rethrow(), KORInternalError);
  // Rethrow empties the context. The second call below therefore raises a new KORInternalError of
  // its own, which the type alone would not tell from the first.
  EXPECT_EQ(context.GetError(), nullptr);
  EXPECT_THROW(context.Rethrow(), KORInternalError) << "rethrow without an error is itself a fault, reported";
}

TEST(KORErrorContext, AnErrorLeftUnhandledIsFlushedNotLost) {
  ErrorTraceScope trace;
  {
    // The inner block ends the context's life while the trace scope is still alive, so the line
    // its destructor writes can be captured.
    KORErrorContext context;
    context.Run([] { throw KORError("Cat", "Forgotten"); });
  }
  EXPECT_TRUE(trace.capture.Contains("Cat.Forgotten"));
}

TEST(KORRunFlushingErrors, HostErrorsBecomeFailureOthersAreRaisedAgain) {
  ErrorTraceScope trace;
  // Without an error the callable's result comes back as it is, and S_FALSE is not turned into
  // S_OK.
  EXPECT_EQ(KORRunFlushingErrors([] { return S_FALSE; }), S_FALSE);
  // A KORError, derived classes included, is traced and becomes E_FAIL; the two exceptions below
  // leave the function instead.
  EXPECT_EQ(KORRunFlushingErrors([]() -> HRESULT { throw KORTestGRError("Failed"); }), E_FAIL);
  EXPECT_TRUE(trace.capture.Contains("Failed"));
  EXPECT_THROW(KORRunFlushingErrors([]() -> HRESULT { throw KORInternalError("c", "k"); }), KORInternalError);
  EXPECT_THROW(KORRunFlushingErrors([]() -> HRESULT { throw std::logic_error("x"); }), std::logic_error);
}

}  // namespace
