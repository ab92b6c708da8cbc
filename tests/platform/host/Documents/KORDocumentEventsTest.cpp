// Events: the host's order around opens, modifications, renames and new-from, as a module's subscriber
// receives them, and the process-wide publishers a module subscribes to while it loads.
#include "KORDocumentsFixture.h"

#include "KORDisconnectionManager.h"
#include "KORDocInterfaces.h"
#include "KORDocumentObject.h"

namespace {

// As a module's static subscriber does: subscribes while the library loads, before any session exists.
class LoadTimeSubscriber : public KOREventSubscriber {
 public:
  // Runs during static initialisation, so the disconnection manager has to be available before
  // main and before any session.
  LoadTimeSubscriber() {
    AddCallback(KORDisconnectionManager::GetManager(), "KORDisconnectionNotification",
                &LoadTimeSubscriber::OnDisconnection, nullptr);
  }
  int disconnections = 0;

 private:
  void OnDisconnection(KORBaseUnknown*, KORNotification*, void*) { ++disconnections; }
};
// Never destroyed while tests run, so its subscription is present in each of them and accounts for
// one of the callbacks Disconnect counts.
LoadTimeSubscriber loadTimeSubscriber;

class KORDocumentEventsTest : public KORDocumentsFixture {
 protected:
  void SetUp() override {
    KORDocumentsFixture::SetUp();
    // Made after the fixture is set up and released before it is torn down, so the recorder's
    // callbacks are gone before the fixture's own clean-up starts.
    _recorder = NewRecorder();
  }
  void TearDown() override {
    _recorder = nullptr;
    KORDocumentsFixture::TearDown();
  }
  // Refers into the recorder, so it must not be used once _recorder has been cleared.
  std::vector<std::string>& Log() { return _recorder->lines; }
  KORNotificationRecorder_var _recorder;
};

TEST_F(KORDocumentEventsTest, OpenAnnouncesPointedDocumentsFirstThenEndsTheTransaction) {
  SaveAssemblyOfTwoParts();
  _recorder->ListenToSession(KORSession::GetPtrSession());
  Open(Path("Asm.KORProduct"));
  // The assembly comes last because the parts it points to are loaded on its behalf first. open=0
  // marks a creation inside an open; a document made by New outside one is logged with -1. The
  // single closing event lists the documents in the order of their creation.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "KORCreateDocumentNotification A.KORPart open=0",
                       "KORCreateDocumentNotification B.KORPart open=0",
                       "KORCreateDocumentNotification Asm.KORProduct open=0",
                       "KOREndOpenTransactionNotification [A.KORPart] [B.KORPart] [Asm.KORProduct]",
                   }));
}

TEST_F(KORDocumentEventsTest, NestedOpensEndOnceAtTheOutermostBracket) {
  SaveAssemblyOfTwoParts();
  _recorder->ListenToSession(KORSession::GetPtrSession());
  EXPECT_EQ(KORIsOpenStarted(), -1);
  {
    // KORIsOpenStarted goes from -1 to 0 with the first bracket. The two opens inside it then
    // leave their documents to this bracket, so the log holds two creations and no end until the
    // scope closes.
    KOROpenBracket outer;
    EXPECT_EQ(KORIsOpenStarted(), 0);
    Open(Path("A.KORPart"));
    Open(Path("B.KORPart"));
    EXPECT_EQ(Log().size(), 2u) << "no end while the outer bracket is open";
  }
  EXPECT_EQ(KORIsOpenStarted(), -1);
  ASSERT_EQ(Log().size(), 3u);
  EXPECT_EQ(Log()[2], "KOREndOpenTransactionNotification [A.KORPart] [B.KORPart]");
  // The unmatched call returns -1 and must not push the nesting count below its resting value, or
  // later opens would no longer find their outermost level.
  EXPECT_EQ(KOREndOpen(), -1) << "an end without its start changes nothing";
}

TEST_F(KORDocumentEventsTest, ADocumentRemovedInsideTheBracketIsNotAnnouncedAtItsEnd) {
  SaveAssemblyOfTwoParts();
  _recorder->ListenToSession(KORSession::GetPtrSession());
  {
    KOROpenBracket bracket;
    KORDocumentRef a = Open(Path("A.KORPart"));
    Open(Path("B.KORPart"));
    // Removal has to take the document off the list the bracket is gathering, or the closing event
    // would hand subscribers a document that has left the session.
    ASSERT_EQ(KORDocumentServices::Remove(a), S_OK);
  }
  EXPECT_EQ(Log().back(), "KOREndOpenTransactionNotification [B.KORPart]");
}

TEST_F(KORDocumentEventsTest, FirstModificationOncePerSavedState) {
  KORDocumentRef part = SavedPart("A.KORPart", "A");
  _recorder->ListenToDocument(part);
  // The first change since the save is announced; the description and the parameter that follow
  // find the document already modified and stay silent.
  part->GetRootProduct()->SetRevision("B");
  part->GetRootProduct()->SetDescription("again");
  part->Parameters().Add({"p", "String", "1", true, false, ""});
  EXPECT_EQ(Log(), std::vector<std::string>{"KORFirstModificationNotification A.KORPart"});
  // Saving arms the event again. Setting B once more is no change and logs nothing; C is one, and
  // brings the log to 2 lines.
  ASSERT_EQ(KORDocumentServices::Save(part), S_OK);
  part->GetRootProduct()->SetRevision("B");  // same value: no change
  EXPECT_EQ(Log().size(), 1u);
  part->GetRootProduct()->SetRevision("C");
  EXPECT_EQ(Log().size(), 2u);
}

TEST_F(KORDocumentEventsTest, RenameCarriesOldAndNewNames) {
  KORDocumentRef part = SavedPart("A.KORPart", "A");
  _recorder->ListenToDocument(part);
  ASSERT_EQ(KORDocumentServices::SaveAs(part, Path("Renamed.KORPart")), S_OK);
  // The document already answers to its new name when the event arrives, so a subscriber that
  // needs the old one has to take it from the notification.
  EXPECT_EQ(Log(), std::vector<std::string>{"KORNameModificationNotification Renamed.KORPart A.KORPart->Renamed.KORPart"});
}

TEST_F(KORDocumentEventsTest, NewFromCreatesThenReplacesUUIDs) {
  SavedPart("A.KORPart", "A");
  // Drops the part from the session, so that the new document can come only from the file.
  FreshSession();
  _recorder->ListenToSession(KORSession::GetPtrSession());
  KORDocumentRef copy;
  ASSERT_EQ(KORFileMenuMethods::NewFrom(Path("A.KORPart"), copy), S_OK);
  // The copy is a document in its own right, named Part1 and not A. Its identifiers are replaced
  // after the open transaction has ended, so a subscriber sees the creation before the
  // replacement.
  EXPECT_EQ(Log(), (std::vector<std::string>{"KORCreateDocumentNotification Part1 open=0",
                                             "KOREndOpenTransactionNotification [Part1]",
                                             "KORReplaceUUIDsNotification [Part1]"}));
}

TEST_F(KORDocumentEventsTest, PropertySignalsAreCountedPerDocumentAndRedrawsRecorded) {
  KORDocumentRef a = New("KORPart");
  KORDocumentRef drawing = New("KORDrawing");
  _recorder->ListenToDocument(a);
  _recorder->ListenToDocument(drawing);
  a->SignalDBPropertyModification();
  a->SignalDBPropertyModification();
  drawing->SignalDBPropertyModification();
  drawing->Redraw();
  // The signals are tallied on the document that sent them, two and one, while the redraw is
  // recorded by the session under the document's name.
  EXPECT_EQ(a->GetDBPropertyModificationCount(), 2);
  EXPECT_EQ(drawing->GetDBPropertyModificationCount(), 1);
  EXPECT_EQ(Session().GetRecordedRedraws(), std::vector<std::string>{"Drawing1"});
  EXPECT_EQ(Log(), (std::vector<std::string>{"KORDBPropertyModificationNotification Part1",
                                             "KORDBPropertyModificationNotification Part1",
                                             "KORDBPropertyModificationNotification Drawing1",
                                             "KORRedrawNotification Drawing1"}));
  // A document outside the session tells nobody.
  KORDocumentRef loose = KORDocument::Create("KORPart");
  // Create alone does not put the document into the session. Listening to it works, but its signal
  // goes nowhere and the log stays at 4 lines.
  _recorder->ListenToDocument(loose);
  loose->SignalDBPropertyModification();
  EXPECT_EQ(Log().size(), 4u);
}

TEST_F(KORDocumentEventsTest, SubscriberGoneBeforeItsPublisherAndPublisherBeforeItsSubscriber) {
  KORDocumentRef part = New("KORPart");
  {
    // Lives for this block alone. Its end must take its callbacks off both publishers, or the
    // signal after the block would call into a destroyed object.
    KORNotificationRecorder_var shortLived = NewRecorder();
    shortLived->ListenToDocument(part);
    shortLived->ListenToSession(KORSession::GetPtrSession());
  }
  part->SignalDBPropertyModification();  // nobody left to call
  _recorder->ListenToDocument(part);
  _recorder->ListenToSession(KORSession::GetPtrSession());
  EXPECT_EQ(_recorder->CountCallbacks(), 8);
  // Now the other order: the session ends and the last reference to the part is dropped while the
  // recorder lives on. Its count must fall from 8 to 0, since callbacks left behind would refer to
  // publishers that no longer exist.
  KORSession::End();
  part.reset();
  EXPECT_EQ(_recorder->CountCallbacks(), 0) << "the publishers went and took the callbacks with them";
  // Leaves a session in place again, as the test found it.
  KORSession::Create();
}

TEST_F(KORDocumentEventsTest, DocumentObjectCarriesTheTypeAndLeadsBackToTheDocument) {
  KORDocumentRef part = New("KORPart");
  KORBaseUnknown_var object(part->GetObject());
  EXPECT_EQ(object->GetLateType(), "KORPart");
  EXPECT_TRUE(object->IsAKindOf("KORDocumentObject"));
  EXPECT_EQ(KORDocumentObject::DocumentOf(object.get()), part);
  // The session is an object too, but no document object, so the lookup answers null instead of
  // failing.
  EXPECT_EQ(KORDocumentObject::DocumentOf(KORSession::GetPtrSession()), nullptr);
  ASSERT_EQ(KORDocumentServices::Remove(part), S_OK);
  // Both steps are needed: Remove takes the document out of the session, and reset drops the
  // test's own reference. The object still held does not keep the document alive, so it leads to
  // null from here on.
  part.reset();
  EXPECT_EQ(KORDocumentObject::DocumentOf(object.get()), nullptr) << "a handle may outlive the document";
}

// As the module subscribes: the events are those the interfaces name, on the objects that answer them.
TEST_F(KORDocumentEventsTest, InterfacesNameTheEventsTheirObjectsSend) {
  KORDocumentRef part = SavedPart("A.KORPart", "A");
  KORIDocLifeEvents_var life(static_cast<KORBaseUnknown*>(KORSession::GetPtrSession()));
  ASSERT_TRUE(life);
  KORIDocModificationEvents_var modification(part->GetObject());
  ASSERT_TRUE(modification);
  KORIDBProperty_var property(part->GetObject());
  ASSERT_TRUE(property);
  KORIRedrawEvent_var redraw(part->GetObject());
  ASSERT_TRUE(redraw);
  // The event name is asked of the interface and the subscription made on that same pointer, so
  // this also checks that a callback set through an interface reaches the object behind it.
  _recorder->Listen(life.get(), life->GetCreateDocumentEvent());
  _recorder->Listen(life.get(), life->GetCloseDocTransactionEvent());
  _recorder->Listen(modification.get(), modification->GetFirstModificationEvent());
  _recorder->Listen(modification.get(), modification->GetNameChangeEvent());
  _recorder->Listen(property.get(), property->GetModificationEvent());

  ASSERT_EQ(property->SignalModification(), S_OK);
  part->GetRootProduct()->SetRevision("B");
  ASSERT_EQ(KORDocumentServices::SaveAs(part, Path("B.KORPart")), S_OK);
  ASSERT_EQ(redraw->Redraw(), S_OK);
  New("KORDrawing");
  // No redraw line appears because that event was not subscribed to; the redraw shows in the
  // session's record instead, under the name given by the save.
  EXPECT_EQ(Log(), (std::vector<std::string>{"KORDBPropertyModificationNotification A.KORPart",
                                             "KORFirstModificationNotification A.KORPart",
                                             "KORNameModificationNotification B.KORPart A.KORPart->B.KORPart",
                                             "KORCreateDocumentNotification Drawing1 open=-1"}));
  EXPECT_EQ(part->GetDBPropertyModificationCount(), 1);
  EXPECT_EQ(Session().GetRecordedRedraws(), std::vector<std::string>{"B.KORPart"});
  ASSERT_EQ(KORDocumentServices::Remove(part), S_OK);
  part.reset();
  // The interface pointer is still valid, but the document behind it is gone, so the call reports
  // E_FAIL.
  EXPECT_EQ(property->SignalModification(), E_FAIL) << "the document is gone, its handle stays safe";
}

TEST_F(KORDocumentEventsTest, DisconnectionReachesTheSubscriberOfLoadTime) {
  // The subscriber outlives single tests, so its counter may already hold calls from elsewhere;
  // the difference is checked, not the total.
  const int before = loadTimeSubscriber.disconnections;
  // Disconnect returns how many callbacks it reached: 1 for the load-time subscriber, 2 once the
  // recorder listens as well, and 1 again after the recorder is released and its callback has gone
  // with it.
  EXPECT_EQ(KORDisconnectionManager::GetManager()->Disconnect(), 1);
  EXPECT_EQ(loadTimeSubscriber.disconnections, before + 1);
  _recorder->Listen(KORDisconnectionManager::GetManager(), "KORDisconnectionNotification");
  EXPECT_EQ(KORDisconnectionManager::GetManager()->Disconnect(), 2);
  _recorder = nullptr;
  EXPECT_EQ(KORDisconnectionManager::GetManager()->Disconnect(), 1);
}

}  // namespace
