// The application frame and the undo log: editors follow their documents, titles follow names and
// read-only state, undo locks nest and never go negative.
#include "KORDocumentsFixture.h"

#include "KORFrame.h"
#include "KORUndo.h"

#include <WinWindow.h>

namespace {

// Runs each test with a live application frame on top of the fixture's session and checks how
// editors, windows and undo locks follow that session. Opening an editor adds a window to the
// frame's layout, and removing the document takes both away. Titles are refreshed only on request,
// and undo locks are counted so that guards can nest. Tests that destroy the frame create one
// again before they end, which leaves TearDown the state it normally finds.
class KORFrameTest : public KORDocumentsFixture {
 protected:
  // The session comes first and the frame second; TearDown undoes them in the opposite order, so
  // the frame is destroyed while its session still exists.
  void SetUp() override {
    KORDocumentsFixture::SetUp();
    KORApplicationFrame::Create();
  }
  void TearDown() override {
    KORApplicationFrame::Destroy();
    KORDocumentsFixture::TearDown();
  }
  static KORApplicationFrame& Frame() { return *KORApplicationFrame::GetFrame(); }
};

TEST_F(KORFrameTest, TheMainWindowIsADesktopWindowOfTheUserInterfaceThread) {
  HWND own = Frame().GetMainWindowHandle();
  ASSERT_TRUE(IsWindow(own));
  EXPECT_EQ(FindWindowW(KORFrameMainWindowClass, KORFrameMainWindowTitle), own);
  EXPECT_TRUE(IsWindowVisible(own));
  EXPECT_EQ(GetWindowThreadProcessId(own, nullptr), GetCurrentThreadId());

  // A handle that is no desktop window (a headless dialog's) gets the frame a window of its own; the old
  // frame's window goes with it.
  KORApplicationFrame::Create(reinterpret_cast<HWND>(0x1234));
  // Create replaced the earlier frame without a Destroy call before it, and the window that frame
  // had made for itself was closed.
  EXPECT_FALSE(IsWindow(own));
  HWND second = Frame().GetMainWindowHandle();
  EXPECT_TRUE(IsWindow(second));

  // A desktop window given is used as it is, and left to its maker.
  HWND given = KORWinCreateWindow(u"TGivenMain", u"given", true);
  KORApplicationFrame::Create(given);
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(Frame().GetMainWindowHandle(), given);
  KORApplicationFrame::Destroy();
  EXPECT_TRUE(IsWindow(given));
  // The test made this window, and the frame left it open on Destroy, so the test has to close it.
  DestroyWindow(given);
  KORApplicationFrame::Create();
}

TEST_F(KORFrameTest, EditorsOfDocumentsAndTheCurrentOne) {
  KORDocumentRef part = New("KORPart");
  KORDocumentRef product = New("KORProduct");
  KORFrmEditorRef partEditor, productEditor, again;
  ASSERT_EQ(Frame().OpenEditor(part, partEditor), S_OK);
  ASSERT_EQ(Frame().OpenEditor(product, productEditor), S_OK);
  ASSERT_EQ(Frame().OpenEditor(part, again), S_OK);
  EXPECT_EQ(again, partEditor) << "one editor per document";
  // Asking again for the part's editor returned the existing one without making it current, so the
  // product's editor, opened last, still is.
  EXPECT_EQ(KORFrmEditor::GetCurrentEditor(), productEditor);
  ASSERT_EQ(Frame().SetCurrentEditor(partEditor), S_OK);
  EXPECT_EQ(KORFrmEditor::GetCurrentEditor(), partEditor);

  KORFrmEditorRef found;
  ASSERT_EQ(KORAfrGetEditorFromDocument(product, found), S_OK);
  EXPECT_EQ(found, productEditor);
  KORDocumentRef noEditor = New("KORDrawing");
  // A session document without an editor is no error: the call succeeds and clears found, which
  // still held the product's editor. A null document is a failure instead.
  ASSERT_EQ(KORAfrGetEditorFromDocument(noEditor, found), S_OK);
  EXPECT_FALSE(found);
  EXPECT_EQ(KORAfrGetEditorFromDocument(nullptr, found), E_FAIL);

  // A document leaving the session takes its editor and window along; the current editor moves on.
  auto desk = Frame().AddWindow("KORDeskWindow", "Desk");
  // Two document windows and the desk window make three.
  EXPECT_EQ(Frame().GetCurrentLayout().size(), 3u);
  // The part's editor is the current one here, so its removal also tests the choice of a
  // successor.
  ASSERT_EQ(KORDocumentServices::Remove(part), S_OK);
  EXPECT_EQ(Frame().GetEditors(), std::vector<KORFrmEditorRef>{productEditor});
  EXPECT_EQ(KORFrmEditor::GetCurrentEditor(), productEditor);
  const auto layout = Frame().GetCurrentLayout();
  ASSERT_EQ(layout.size(), 2u);
  // With the part's window gone the product's window is at index 0 and the desk window has moved
  // to 1.
  EXPECT_TRUE(layout[1]->IsAKindOf("KORDeskWindow"));
  EXPECT_EQ(Frame().RemoveWindow(layout[0]), E_FAIL) << "a document window goes with its editor";
  EXPECT_EQ(Frame().RemoveWindow(desk), S_OK);

  // Created directly and not through the file menu's New, so the document belongs to no session.
  KORDocumentRef outside = KORDocument::Create("KORPart");
  EXPECT_EQ(Frame().OpenEditor(outside, found), E_FAIL) << "only documents of the session get editors";
}

TEST_F(KORFrameTest, WindowNameFollowsTheDocument) {
  KORDocumentRef part = New("KORPart");
  KORFrmEditorRef editor;
  ASSERT_EQ(Frame().OpenEditor(part, editor), S_OK);
  EXPECT_EQ(editor->GetWindowTitle(), "Part1");
  ASSERT_EQ(KORDocumentServices::SaveAs(part, Path("Bracket.KORPart")), S_OK);
  EXPECT_EQ(editor->GetWindowTitle(), "Part1") << "titles change when the host is asked";
  ASSERT_EQ(KORFmuUpdateWindowName(editor), S_OK);
  EXPECT_EQ(editor->GetWindowTitle(), "Bracket.KORPart");
  part->SetReadOnly(1);
  // The read-only suffix also waits for an update call; setting the flag alone is not what the
  // test relies on.
  ASSERT_EQ(KORFmuUpdateWindowName(editor), S_OK);
  EXPECT_EQ(editor->GetWindowTitle(), std::string("Bracket.KORPart") + KORFrmWinReadOnly);
  EXPECT_EQ(KORFmuUpdateWindowName(nullptr), E_POINTER);
}

TEST_F(KORFrameTest, WithoutFrameThereAreNoEditors) {
  KORApplicationFrame::Destroy();
  KORFrmEditorRef editor;
  EXPECT_EQ(KORAfrGetEditorFromDocument(New("KORPart"), editor), E_FAIL);
  EXPECT_FALSE(KORFrmEditor::GetCurrentEditor());
  KORApplicationFrame::Create(nullptr);
}

TEST_F(KORFrameTest, UndoTransactionsLockAndEmpty) {
  KORDocumentRef part = New("KORPart");
  ASSERT_EQ(KORAfrNewTransaction(part, "Rename"), S_OK);
  {
    KORUndoRedoLock outer;
    KORUndoRedoLock inner;
    // S_FALSE means the transaction was not recorded: the list later holds two entries, "Rename"
    // and "Move", and no "PDM update".
    EXPECT_EQ(KORAfrNewTransaction(part, "PDM update"), S_FALSE);
  }
  EXPECT_FALSE(Session().Undo().IsLocked()) << "both guards unlocked";
  // An unlock too many is refused and leaves the count at zero. If it went to -1, the next lock
  // would only bring it back to zero and protect nothing.
  EXPECT_EQ(KORAfrUnlockUndoRedoTransactions(), E_FAIL) << "no unlock without its lock";
  EXPECT_FALSE(Session().Undo().IsLocked());
  ASSERT_EQ(KORAfrNewTransaction(part, "Move"), S_OK);
  ASSERT_EQ(Session().Undo().Transactions().size(), 2u);
  EXPECT_EQ(Session().Undo().Transactions()[1].name, "Move");
  ASSERT_EQ(KORAfrEmptyUndo(), S_OK);
  EXPECT_TRUE(Session().Undo().Transactions().empty());
  // A guard taken with no session does not unlock the next one's log.
  KORSession::End();
  {
    KORUndoRedoLock none;
    // The new session starts inside the block, so the guard's destructor runs while a session
    // exists that it never locked.
    KORSession::Create();
  }
  EXPECT_FALSE(Session().Undo().IsLocked());
}

}  // namespace
